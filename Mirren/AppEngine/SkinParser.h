// The reader of TAVML skin documents: reads the XML, runs every element through the
// preprocessor (includes, variables, templates, recorded content) and hands each element that
// survives it to the handler its owner registered for the element's name.
#pragma once

#include "Mirren/AppEngine/ParserElementHandler.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"

#include <cstdint>
#include <memory>

namespace Mirren::Containers
{
class INamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::Core
{
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

class IBuildTimeScriptEngine;
class IParsedTemplate;
class IParsedTemplateInstance;
struct CSkinParserContext;

// A skin is outside input, so every parse is bounded: these limits hold per parse, for elements
// read and replayed alike. A refused element fails and what it would have produced is skipped;
// a spent budget skips the rest of the parse. Each refusal logs "<file> line <n>: ...".
inline constexpr int kMaxSkinElementNesting = 1024;
inline constexpr int64_t kMaxSkinElementsPerParse = 1000000;
inline constexpr int kMaxSkinIncludeDepth = 32;
// A template with this many instances in progress refuses the next one.
inline constexpr int kMaxTemplateInstances = 128;

// Owned by its owner (the model factory, the UI elements handler, a sub-skin) and used on one
// thread at a time; it takes no locks. Handlers, the report flag, the root element name, the
// include root and the file-existence answers are kept from parse to parse; variables, the base
// folder, templates and the other reading state last one parse.
class CSkinParser : public virtual IParserElementHandler
{
public:
    using IStartCommand = Core::TIArgReturnCommand<bool, const Containers::IConstNamedAttributes&>;
    using IEndCommand = Core::TIReturnCommand<bool>;

    // log (borrowed, null allowed) receives every message of the parser, its directives and
    // its handlers. The parser owns a build-time script engine of the registered maker's
    // (SetBuildTimeScriptEngineMaker), when there is one.
    explicit CSkinParser(Core::IMessageLog* log);
    ~CSkinParser() override;
    CSkinParser(const CSkinParser&) = delete;
    CSkinParser& operator=(const CSkinParser&) = delete;

    [[nodiscard]] Core::IMessageLog* GetMessageLog() const noexcept { return log; }

    // Handlers. The parser takes the command in every case. A null name deletes it and answers
    // false; otherwise the command replaces (and deletes) one registered under the same name.
    bool RegisterElementHandler(const char* name, IStartCommand* command);
    bool RegisterElementEndHandler(const char* name, IEndCommand* command);
    // A member of owner bound into a handler command and registered under name (as above).
    template<typename Owner>
    bool RegisterMemberStartHandler(const char* name, Owner* owner,
                                    bool (Owner::*member)(const Containers::IConstNamedAttributes&))
    {
        return RegisterElementHandler(
            name, new Core::TArgReturnCommand<Owner, bool, const Containers::IConstNamedAttributes&>(
                      owner, member));
    }
    template<typename Owner>
    bool RegisterMemberEndHandler(const char* name, Owner* owner, bool (Owner::*member)())
    {
        return RegisterElementEndHandler(name, new Core::TReturnCommand<Owner, bool>(owner, member));
    }
    void UnregisterElementHandler(const char* name);
    void UnregisterElementEndHandler(const char* name);
    void ClearElementHandlers();
    // ClearElementHandlers, then the directives again.
    void ResetElementHandlers();
    // Whether an element without handler gives the information "Skipping 'X': unknown tag".
    void SetReportUnhandledElements(bool isReported) noexcept { isUnhandledReported = isReported; }
    // The name the first element of a parse must have, and no other may; empty or null: none.
    void SetRootElementName(const char* name);

    void SetVariable(const char* name, const char* value);
    void SetBaseDirectory(const char* path);
    [[nodiscard]] const char* GetBaseDirectory() const;
    // Files are read only when their real path (links resolved) lies under this folder; when it
    // is empty, under the base folder; with neither, no file is read.
    void SetIncludeRoot(const char* path);
    [[nodiscard]] const char* GetIncludeRoot() const;
    // The folder that files are read under now: the include root, else the one of the reading
    // context, else the base folder; "" with none of them.
    [[nodiscard]] const char* GetReadRoot() const;
    // Whether the file at path may be read by an element, as INCLUDE reads: its real path lies
    // under GetReadRoot. A refusal is logged at the reader's position and fails the parse.
    [[nodiscard]] bool IsReadableFile(const char* path);
    // The engine of "build_time_script_include" and VARIABLE's "script", replacing the one the
    // parser had; null for none.
    void SetBuildTimeScriptEngine(IBuildTimeScriptEngine* engine, bool takeOwnership);

    // Reads a document; false when anything failed (reading still went as far as it could).
    bool ParseFile(const char* path);
    bool ParseString(const char* text);
    // Reads a further document into the running parse, with its state.
    bool IncludeFile(const char* path);
    // False, silently, for null.
    bool IncludeString(const char* text);

    // Where the reader stands: while recorded content is replayed, the values of the element it
    // delivered last. The file is normalised with '/'.
    [[nodiscard]] const char* GetCurrentFile() const;
    [[nodiscard]] int GetCurrentLine() const;
    [[nodiscard]] const char* GetCurrentElementName() const;
    // Also sets "_FILE_" and "_DIR_".
    void SetCurrentFile(const char* path);
    // A new char[] (the caller deletes it): text with the parameters of the active template
    // instances, then the variables, written in; null for null.
    [[nodiscard]] char* ExpandSkinText(const char* text);

    // Number attributes that may be formulas. An absent int reads 0; an absent double leaves
    // value unchanged. False, with "Line <n>:'<text>' is an invalid formula.", for text that is
    // neither a number nor a constant formula with a finite value (in the int32 range for int).
    bool GetIntAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                         int& value);
    bool GetDoubleAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                            double& value);

    // Paths of state variants of an image, a cursor or a font: new char[] texts (the caller
    // deletes them) or null. parts and suffixParts are arrays of count texts.
    [[nodiscard]] char* GetStateFilePath(const Containers::IConstNamedAttributes& attributes,
                                         const char* name, const char* attributeSuffix,
                                         const char* fileSuffix) const;
    [[nodiscard]] char* FindStateFile(const Containers::IConstNamedAttributes& attributes,
                                      const char* const* parts, int partCount);
    [[nodiscard]] char*
    FindStateFileWithSuffixes(const Containers::IConstNamedAttributes& attributes,
                              const char* const* nameParts, int namePartCount,
                              const char* const* suffixParts, int suffixPartCount);
    // Whether path names an existing file (not a folder); answers are kept for the parser's life.
    bool FileExistsCached(const char* path);

    // Records the content of the element whose start handler calls it, until the end handler of
    // the same element calls StopRecording. attributesCopy is handed back, neither used nor
    // owned.
    void StartRecording(const Containers::IConstNamedAttributes* attributesCopy);
    // The recorded content (the caller owns it), or null when nothing was recorded.
    [[nodiscard]] IParsedTemplate*
    StopRecording(const Containers::IConstNamedAttributes** attributesCopy);
    // Replays recorded content into this parser's element handling with parameters written
    // into its values, counted against the parse's budgets like a REPEAT iteration. False once
    // the budget is spent (the rest of the parse is then skipped).
    bool PlayRecordedContent(IParsedTemplate& content,
                             const Containers::IConstNamedAttributes& parameters);

    // A new context (the caller owns it) with copies of the parts flagged by kSkinContext...
    [[nodiscard]] CSkinParserContext* SaveContext(int flags) const;
    // Takes over the files, variables and templates of context.
    void RestoreContext(const CSkinParserContext& context);

    bool OnElementStart(const char* name,
                        const Containers::IConstNamedAttributes& attributes) override;
    bool OnPlayedElementStart(const char* name, Containers::CNamedAttributes& attributes) override;
    bool OnElementEnd(const char* name) override;

protected:
    // Runs the handler registered for name; handled tells whether there was one.
    virtual bool DispatchStartHandler(const char* name,
                                      const Containers::IConstNamedAttributes& attributes,
                                      bool& handled);
    virtual bool DispatchEndHandler(const char* name, bool& handled);

private:
    // The reader callbacks over Xerces-C, defined with the reading.
    class CReader;
    // Everything else of the state, defined in the sources.
    struct CState;

    void RegisterDirectives();
    bool OnDirectiveEnd();
    bool OnInclude(const Containers::IConstNamedAttributes& attributes);
    bool OnTemplate(const Containers::IConstNamedAttributes& attributes);
    bool OnTemplateEnd();
    bool OnTemplateUnload(const Containers::IConstNamedAttributes& attributes);
    bool OnIncludeOnce(const Containers::IConstNamedAttributes& attributes);
    // INCLUDE and INCLUDE_ONCE of a resolved file path.
    bool IncludeAttributeFile(const Containers::IConstNamedAttributes& attributes,
                              const char* file);
    bool OnDefine(const Containers::IConstNamedAttributes& attributes);
    bool OnDefineEnd();
    bool OnUndefine(const Containers::IConstNamedAttributes& attributes);
    bool OnUndefineEnd();
    bool OnVariable(const Containers::IConstNamedAttributes& attributes);
    bool OnLocalVariable(const Containers::IConstNamedAttributes& attributes);
    bool OnRepeat(const Containers::IConstNamedAttributes& attributes);
    bool OnRepeatEnd();
    // One replay of a REPEAT body with its index and sequence parameters.
    void PlayRepeat(IParsedTemplate& body, const char* indexName, const char* index,
                    const char* sequenceName, int sequence);
    // Removes the variables of LOCAL_VARIABLE scopes deeper than nesting.
    void DropLocalVariables(int nesting);
    void SetBuiltInVariables();
    // The element start inside DEFINE: a declaration.
    bool Declare(const char* name, const Containers::IConstNamedAttributes& attributes);
    // Follows the definitions of name, completing attributes; false (the element refused) for a
    // chain too long or a base that is the root element.
    bool ResolveDefinitions(Core::CCharString& name, Containers::INamedAttributes& attributes);

    // Fails the element (or the rest of the parse) for an expansion over the budget; false when
    // none was refused.
    bool TakeExpansionRefusal();
    // Counts one element (read or replayed) or REPEAT iteration against the parse's budget;
    // false, with the rest of the parse skipped, once it is spent.
    bool CountElement();
    // owned, when not null, is attributes itself, which the pipeline may change instead of
    // copying it.
    bool StartElement(const char* name, const Containers::IConstNamedAttributes& attributes,
                      Containers::CNamedAttributes* owned);
    bool StartPipeline(const char* name, const Containers::IConstNamedAttributes& attributes,
                       Containers::CNamedAttributes* owned);
    bool CheckRoot(const char* name, const Containers::IConstNamedAttributes& attributes);
    void ReadBuildTimeScript(const Containers::IConstNamedAttributes& attributes);
    bool Instantiate(IParsedTemplate* parsedTemplate, const char* name,
                     const Containers::IConstNamedAttributes& attributes);
    void RemoveActiveInstance(IParsedTemplateInstance* instance);
    bool EndPipeline(const char* name);
    bool ReadDocument(const char* path, const char* text);
    void CloseElementsLeftOpen(int nesting, bool wasInTemplate, bool hadRecorder);
    bool Parse(const char* path, const char* text);
    void PrepareParse();
    void CleanUpParse();
    // Logs reason at the reader's position and fails the parse.
    void ReportRefusal(const char* reason);
    // The same, and the element and its content are skipped.
    void Refuse(const char* reason);
    // Logs reason at the reader's position and skips the rest of the parse.
    void SpendBudget(const char* reason);
    // Nothing without a log.
    void Log(int32_t type, const char* text) const;
    void LogAtPosition(int32_t type, const char* text);
    // True when path's real path lies under the include root: realPath then receives it (a
    // new char[]). Otherwise the refusal is logged and the parse fails.
    [[nodiscard]] bool IsUnderIncludeRoot(const char* path, char*& realPath);
    [[nodiscard]] bool IsIncludeAllowed();
    [[nodiscard]] Core::CCharString GetDisplayedFile() const;
    [[nodiscard]] char* GetAttributePath(const Containers::IConstNamedAttributes& attributes,
                                         const char* name) const;
    [[nodiscard]] char* FindStateVariant(const Containers::IConstNamedAttributes& attributes,
                                         const char* const* parts, int count);
    bool ReadFormula(const char* text, double& value);

    Core::IMessageLog* log;
    bool isUnhandledReported = true;
    std::unique_ptr<CState> state;
};

} // namespace Mirren::AppEngine
