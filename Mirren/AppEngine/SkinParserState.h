// The reading state of a skin parser, shared by the parser's sources only (no other file
// includes this).
#pragma once

#include "Mirren/AppEngine/BuildTimeScriptEngine.h"
#include "Mirren/AppEngine/ExpansionBudget.h"
#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinParserContext.h"
#include "Mirren/AppEngine/TemplateParser.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/StringKeyMap.h"

#include <xercesc/sax/Locator.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{

struct CSkinParser::CState
{
    explicit CState(Core::IMessageLog* log) : context(log), repeatRecorder("REPEAT", "", log) {}

    // Owned by the parser unless noted.
    CSkinParserContext context;
    Core::TStringKeyMap<std::unique_ptr<IStartCommand>> startHandlers;
    Core::TStringKeyMap<std::unique_ptr<IEndCommand>> endHandlers;
    Core::TStringKeyMap<bool> fileExistsCache;
    // Attribute values made paths against resolvedPathsFolder (GetAttributePath).
    Core::TStringKeyMap<Core::CCharString> resolvedPaths;
    Core::CCharString resolvedPathsFolder;
    Core::CCharString rootElementName;
    Core::CCharString ownerIncludeRoot;
    IBuildTimeScriptEngine* scriptEngine = nullptr;
    std::unique_ptr<IBuildTimeScriptEngine> ownedScriptEngine;

    // One parse.
    bool isSuccessful = true;
    bool isParsing = false;
    Core::CCharString currentElementName;
    bool isRootSeen = false;
    bool isInTemplate = false;
    // Not owned: the position of the document being read, null between documents.
    const XERCES_CPP_NAMESPACE::Locator* locator = nullptr;
    int documentDepth = 0;

    // The content recorder between StartRecording and StopRecording.
    std::unique_ptr<CTemplateParser> recorder;
    const Containers::IConstNamedAttributes* recordedAttributes = nullptr;
    int recordingLevel = 0;

    // One entry per open element that names a template: its nesting level and its suspended
    // instance (owned), or null.
    struct CTemplateElement
    {
        int nesting;
        IParsedTemplateInstance* instance;
    };
    std::vector<CTemplateElement> templateElements;
    // Instances whose parameters apply, each after a null separator; not owned here.
    std::vector<IParsedTemplateInstance*> activeInstances;

    // Limits of one parse.
    int nesting = 0;
    // Open elements of a refused element (itself included) still to come.
    int skippedDepth = 0;
    int64_t elementCount = 0;
    // Templates whose recursion has been reported in this parse: a template that plays itself
    // several times per level meets the bound again and again.
    Core::TStringKeyMap<bool> recursionReported;
    bool isBudgetSpent = false;
    CExpansionBudget expansionBudget;

    // A REPEAT from its start to its end: its body goes to the recorder unexpanded.
    struct CRepeat
    {
        int count = 0;
        int start = 0;
        bool hasIndexList = false;
        Core::CCharString indexList;
        Core::CCharString indexName;
        bool isRecording = false;
    };
    CRepeat repeat;
    CTemplateParser repeatRecorder;
    // Between DEFINE's (UNDEFINE's) start and end: the nesting level of that element.
    bool isInDefine = false;
    int defineNesting = 0;
    bool isInUndefine = false;
    int undefineNesting = 0;
    // Paths INCLUDE_ONCE has read in this parse.
    std::set<std::string> includedOnce;
    // LOCAL_VARIABLE names with the nesting level of their enclosing element, deepest last.
    struct CLocalVariable
    {
        int nesting;
        Core::CCharString name;
    };
    std::vector<CLocalVariable> localVariables;
};

} // namespace Mirren::AppEngine
