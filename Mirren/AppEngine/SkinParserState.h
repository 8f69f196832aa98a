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
#include <vector>

namespace Mirren::AppEngine
{

struct CSkinParser::CState
{
    explicit CState(Core::IMessageLog* log) : context(log) {}

    // Owned by the parser unless noted.
    CSkinParserContext context;
    Core::TStringKeyMap<std::unique_ptr<IStartCommand>> startHandlers;
    Core::TStringKeyMap<std::unique_ptr<IEndCommand>> endHandlers;
    Core::TStringKeyMap<bool> fileExistsCache;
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
};

} // namespace Mirren::AppEngine
