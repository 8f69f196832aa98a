// The skin parser's handler registry, its directives and the element pipeline that orders the
// preprocessing steps.
#include "Mirren/AppEngine/SkinParser.h"

#include "Mirren/AppEngine/DefineParser.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinParserState.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/System/NamedAttributesPath.h"

#include <algorithm>

namespace Mirren::AppEngine
{

namespace
{

// Drives skin elements from their start and end events to the handlers registered for them. A
// start goes through StartElement, which applies the parse limits, to StartPipeline, where an open
// REPEAT, DEFINE, TEMPLATE or UNDEFINE takes it first; otherwise it is root-checked, resolved,
// expanded and then instantiated, recorded or dispatched. OnElementEnd and EndPipeline undo this
// in step, matching ends to starts by the nesting count in the shared CState. Directives are
// ordinary handlers in the same registry. Parse brackets a run with PrepareParse and CleanUpParse,
// and template instances play their elements back into the same pipeline.
constexpr const char* kTemplateDirective = "TEMPLATE";

using CStartMember =
    Core::TArgReturnCommand<CSkinParser, bool, const Containers::IConstNamedAttributes&>;
using CEndMember = Core::TReturnCommand<CSkinParser, bool>;

} // namespace

CSkinParser::CSkinParser(Core::IMessageLog* log) : log(log), state(std::make_unique<CState>(log))
{
    // The directives go through the same registry as the owner's handlers, so registering a name
    // such as INCLUDE again replaces the directive.
    RegisterDirectives();
    // Every parser of a program that carries the scripting layer reads build-time scripts, the
    // skin's, its sub-skins', its collections' and its worker models' alike.
    if (const BuildTimeScriptEngineMaker maker = GetBuildTimeScriptEngineMaker())
        SetBuildTimeScriptEngine(maker(), true);
}

CSkinParser::~CSkinParser()
{
    // Suspended template instances are held as raw pointers in templateElements; they are deleted
    // here while the state and its templates still exist.
    CleanUpParse();
}

bool CSkinParser::RegisterElementHandler(const char* name, IStartCommand* command)
{
    // Ownership is taken before the name is checked, so the command is deleted on the null-name
    // path too.
    std::unique_ptr<IStartCommand> owned(command);
    if (name == nullptr)
        return false;
    // emplace leaves an existing entry untouched, so without the erase the earlier handler would
    // stay and the new command would be dropped.
    state->startHandlers.erase(Core::CCharString(name));
    state->startHandlers.emplace(Core::CCharString(name), std::move(owned));
    return true;
}

bool CSkinParser::RegisterElementEndHandler(const char* name, IEndCommand* command)
{
    std::unique_ptr<IEndCommand> owned(command);
    if (name == nullptr)
        return false;
    state->endHandlers.erase(Core::CCharString(name));
    state->endHandlers.emplace(Core::CCharString(name), std::move(owned));
    return true;
}

void CSkinParser::UnregisterElementHandler(const char* name)
{
    if (name != nullptr)
        state->startHandlers.erase(Core::CCharString(name));
}

void CSkinParser::UnregisterElementEndHandler(const char* name)
{
    if (name != nullptr)
        state->endHandlers.erase(Core::CCharString(name));
}

void CSkinParser::ClearElementHandlers()
{
    // The directives go as well: until ResetElementHandlers runs, INCLUDE or TEMPLATE is treated
    // like an unknown tag.
    state->startHandlers.clear();
    state->endHandlers.clear();
}

void CSkinParser::ResetElementHandlers()
{
    ClearElementHandlers();
    RegisterDirectives();
}

void CSkinParser::RegisterDirectives()
{
    RegisterElementHandler("INCLUDE", new CStartMember(this, &CSkinParser::OnInclude));
    RegisterElementEndHandler("INCLUDE", new CEndMember(this, &CSkinParser::OnDirectiveEnd));
    RegisterElementHandler("INCLUDE_ONCE", new CStartMember(this, &CSkinParser::OnIncludeOnce));
    RegisterElementEndHandler("INCLUDE_ONCE", new CEndMember(this, &CSkinParser::OnDirectiveEnd));
    RegisterElementHandler("DEFINE", new CStartMember(this, &CSkinParser::OnDefine));
    RegisterElementEndHandler("DEFINE", new CEndMember(this, &CSkinParser::OnDefineEnd));
    RegisterElementHandler("UNDEFINE", new CStartMember(this, &CSkinParser::OnUndefine));
    RegisterElementEndHandler("UNDEFINE", new CEndMember(this, &CSkinParser::OnUndefineEnd));
    RegisterElementHandler(kTemplateDirective, new CStartMember(this, &CSkinParser::OnTemplate));
    RegisterElementEndHandler(kTemplateDirective,
                              new CEndMember(this, &CSkinParser::OnTemplateEnd));
    // It has no end handler: all its work is done at the start, and DispatchEndHandler accepts an
    // end without one.
    RegisterElementHandler("TEMPLATE_UNLOAD",
                           new CStartMember(this, &CSkinParser::OnTemplateUnload));
    RegisterElementHandler("VARIABLE", new CStartMember(this, &CSkinParser::OnVariable));
    RegisterElementEndHandler("VARIABLE", new CEndMember(this, &CSkinParser::OnDirectiveEnd));
    RegisterElementHandler("LOCAL_VARIABLE",
                           new CStartMember(this, &CSkinParser::OnLocalVariable));
    RegisterElementEndHandler("LOCAL_VARIABLE",
                              new CEndMember(this, &CSkinParser::OnDirectiveEnd));
    RegisterElementHandler("REPEAT", new CStartMember(this, &CSkinParser::OnRepeat));
    RegisterElementEndHandler("REPEAT", new CEndMember(this, &CSkinParser::OnRepeatEnd));
}

void CSkinParser::SetRootElementName(const char* name)
{
    state->rootElementName.Assign(name);
}

void CSkinParser::SetVariable(const char* name, const char* value)
{
    // PrepareParse leaves the variables and the base directory alone while CleanUpParse clears
    // both, so a value set between parses holds for the next parse and must be set again for the
    // one after.
    state->context.variables.SetValue(name, value);
}

void CSkinParser::SetBaseDirectory(const char* path)
{
    state->context.baseDirectory.Assign(path);
}

const char* CSkinParser::GetBaseDirectory() const
{
    return state->context.baseDirectory.c_str();
}

void CSkinParser::SetIncludeRoot(const char* path)
{
    // Kept apart from the include root in the context, which CleanUpParse clears; this one
    // survives from parse to parse.
    state->ownerIncludeRoot.Assign(path);
}

const char* CSkinParser::GetIncludeRoot() const
{
    return state->ownerIncludeRoot.c_str();
}

void CSkinParser::SetBuildTimeScriptEngine(IBuildTimeScriptEngine* engine, bool takeOwnership)
{
    // The engine owned so far is deleted here, so the new engine must not be that same object. A
    // borrowed engine leaves the owning pointer empty and has to outlive its use by the parser.
    state->ownedScriptEngine.reset(takeOwnership ? engine : nullptr);
    state->scriptEngine = engine;
}

bool CSkinParser::OnDirectiveEnd()
{
    return true;
}

bool CSkinParser::OnInclude(const Containers::IConstNamedAttributes& attributes)
{
    // Inline content wins over a file when both are given, and empty content still counts as
    // given.
    const char* content = attributes.GetValue("content");
    if (content != nullptr)
        return IncludeString(content);
    const std::unique_ptr<char[]> path(GetAttributePath(attributes, "file"));
    // An absent file attribute is passed on as an empty path, not as null.
    return IncludeAttributeFile(attributes, path != nullptr ? path.get() : "");
}

bool CSkinParser::IncludeAttributeFile(const Containers::IConstNamedAttributes& attributes,
                                       const char* file)
{
    // The existence check runs only with ignore_missing set to true. Its answers are cached for
    // the parser's life, so a file once found absent is still skipped here if it is created later.
    if (attributes.IsValue("ignore_missing", "true") && !FileExistsCached(file))
        return true;
    return IncludeFile(file);
}

bool CSkinParser::OnTemplate(const Containers::IConstNamedAttributes& attributes)
{
    // Set even when BeginTemplate fails, so that the content up to the closing tag goes to the
    // template parser and not to the element handlers.
    state->isInTemplate = true;
    return state->context.templates->BeginTemplate(attributes);
}

bool CSkinParser::OnTemplateEnd()
{
    const bool isEnded = state->context.templates->EndTemplate();
    state->isInTemplate = false;
    return isEnded;
}

bool CSkinParser::OnTemplateUnload(const Containers::IConstNamedAttributes& attributes)
{
    // An absent or empty id, like an unknown one below, is no error and changes nothing.
    const char* id = attributes.GetValue("template_id");
    if (id == nullptr || *id == 0)
        return true;
    auto& store = state->context.templates->GetTemplatesMap();
    IParsedTemplate* found = store.FindTemplate(id);
    if (found == nullptr)
        return true;
    // A live instance plays from the template's nodes: they must stay until it is gone.
    if (found->GetInstancesCount() > 0)
    {
        Core::CCharString message;
        message.Format("Line %d:'%s: TEMPLATE_UNLOAD directive ignored. Cannot undefine a "
                       "template from within itself.",
                       GetCurrentLine(), id);
        // This is a warning only: the directive answers true, so the parse does not fail because
        // of it.
        Log(Core::kMessageTypeWarning, message.c_str());
        return true;
    }
    // Detaching takes the template out of the map, so later elements of that name no longer find
    // it, and leaves its deletion to this method.
    delete store.DetachTemplate(id);
    return true;
}

bool CSkinParser::DispatchStartHandler(const char* name,
                                       const Containers::IConstNamedAttributes& attributes,
                                       bool& handled)
{
    handled = false;
    const auto found = Core::FindText(state->startHandlers, name);
    if (found != state->startHandlers.end())
    {
        // Tells that a handler exists, whatever it answers; success is the return value alone.
        handled = true;
        return found->second->Execute(attributes);
    }
    if (isUnhandledReported && log != nullptr)
    {
        Core::CCharString message("Skipping '");
        message.Append(name);
        message.Append("': unknown tag");
        Log(Core::kMessageTypeInformation, message.c_str());
    }
    // An unknown element is not a failure, and its children still go through the pipeline.
    return true;
}

bool CSkinParser::DispatchEndHandler(const char* name, bool& handled)
{
    handled = false;
    // An end without a handler is silent, since the start is where an unknown tag is reported.
    const auto found = Core::FindText(state->endHandlers, name);
    if (found == state->endHandlers.end())
        return true;
    handled = true;
    return found->second->Execute();
}

bool CSkinParser::OnElementStart(const char* name,
                                 const Containers::IConstNamedAttributes& attributes)
{
    return StartElement(name, attributes, nullptr);
}

bool CSkinParser::OnPlayedElementStart(const char* name, Containers::CNamedAttributes& attributes)
{
    return StartElement(name, attributes, &attributes);
}

// Applies the per-parse limits before the pipeline sees the element. A false answer marks the
// parse as failed, but unless the element was refused or a budget was spent, its content and its
// end are still handled normally.
bool CSkinParser::StartElement(const char* name,
                               const Containers::IConstNamedAttributes& attributes,
                               Containers::CNamedAttributes* owned)
{
    CState& s = *state;
    if (s.isBudgetSpent)
        return false;
    // Counts the open elements within a refused one so that their ends can be paired. From a depth
    // of 1, a child's start makes it 2 and its end 1 again; the refused element's own end brings
    // it to 0 and the next sibling is handled normally.
    if (s.skippedDepth > 0)
    {
        ++s.skippedDepth;
        return true;
    }
    // A value that a template instance could not expand within the budget fails its element.
    if (TakeExpansionRefusal())
        return false;
    // Elements inside a skipped one have already returned, so they do not use up the element
    // budget.
    if (!CountElement())
        return false;
    // Checked before the increment: with 1024 elements open, the 1025th level is refused and
    // leaves no count to undo.
    if (s.nesting >= kMaxSkinElementNesting)
    {
        Core::CCharString message;
        message.Format("elements nested deeper than %d: '%s' and its content are skipped",
                       kMaxSkinElementNesting, name);
        Refuse(message.c_str());
        return false;
    }
    // Raised before the pipeline runs, so the steps inside it see the element's own level; the
    // first element of a parse runs at 1.
    ++s.nesting;
    const bool isDone = StartPipeline(name, attributes, owned);
    // A refusal inside the pipeline skips the element, whose end then never reaches EndPipeline.
    if (s.skippedDepth > 0 || s.isBudgetSpent)
    {
        --s.nesting;
        DropLocalVariables(s.nesting);
    }
    s.isSuccessful = s.isSuccessful && isDone;
    return isDone;
}

bool CSkinParser::CountElement()
{
    // The 1000000th element still passes; the next one spends the budget.
    if (++state->elementCount <= kMaxSkinElementsPerParse)
        return true;
    Core::CCharString message;
    message.Format("more than %lld elements read and replayed: the rest of the skin is skipped",
                   static_cast<long long>(kMaxSkinElementsPerParse));
    SpendBudget(message.c_str());
    return false;
}

bool CSkinParser::TakeExpansionRefusal()
{
    // TakeRefusal hands over a pending refusal, which is then acted on here. This is called both
    // before an element, for values expanded by a template instance, and right after a failed
    // ExpandAll.
    Core::CCharString refusal;
    if (!state->expansionBudget.TakeRefusal(refusal))
        return false;
    // An exhausted budget ends the whole parse, while a single value over its limit costs only the
    // element that carries it.
    if (state->expansionBudget.IsExhausted())
        SpendBudget(refusal.c_str());
    else
        Refuse(refusal.c_str());
    return true;
}

bool CSkinParser::StartPipeline(const char* name,
                                const Containers::IConstNamedAttributes& attributes,
                                Containers::CNamedAttributes* owned)
{
    CState& s = *state;
    // Tested first, so a DEFINE, TEMPLATE or variable directive inside a REPEAT body is stored as
    // written and takes effect when the body is replayed.
    if (s.repeat.isRecording)
    {
        s.repeatRecorder.RecordElementStart(name, attributes);
        return true;
    }
    if (s.isInDefine)
        return Declare(name, attributes);
    // Recorded as written, before definitions and variables are applied, so these are resolved
    // when an instance plays the element.
    if (s.isInTemplate)
    {
        s.context.templates->RecordElementStart(name, attributes);
        return true;
    }
    // Inside UNDEFINE the child's name is the definition to remove; the result is ignored, so an
    // unknown name does no harm to the parse.
    if (s.isInUndefine)
    {
        (void)s.context.definitions->Undefine(name);
        return true;
    }
    if (!CheckRoot(name, attributes))
        return false;
    // A played element's set is the caller's to drop: it is expanded where it is.
    Containers::CNamedAttributes copy;
    if (owned == nullptr)
        copy.CopyFrom(attributes);
    Containers::CNamedAttributes& expanded = owned != nullptr ? *owned : copy;
    // Definitions come before expansion, so variables in attributes that a definition added are
    // expanded too. The local copy is needed because name points into it for the rest of the
    // method.
    Core::CCharString resolved(name);
    if (!ResolveDefinitions(resolved, expanded))
        return false;
    name = resolved.c_str();
    if (!s.expansionBudget.ExpandAll(s.context.variables, expanded))
    {
        (void)TakeExpansionRefusal();
        return false;
    }
    // Looked up by the resolved name, so a definition may lead to a template, and a template takes
    // precedence over a handler of the same name.
    IParsedTemplate* found = s.context.templates->GetTemplatesMap().FindTemplate(name);
    if (found != nullptr)
        return Instantiate(found, name, expanded);
    // Unlike template content, this is recorded after definitions, variables and templates were
    // applied. Directives reaching this point are stored as well and are not run now. The level
    // counts the open recorded elements for EndPipeline.
    if (s.recorder != nullptr)
    {
        ++s.recordingLevel;
        s.recorder->RecordElementStart(name, expanded);
        return true;
    }
    bool handled = false;
    return DispatchStartHandler(name, expanded, handled);
}

bool CSkinParser::CheckRoot(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    CState& s = *state;
    // Without a root name nothing is checked, and the root's build-time script attribute is not
    // read here either.
    if (s.rootElementName.IsEmpty())
        return true;
    if (!s.isRootSeen)
    {
        // Set before the comparison, so a wrong root is reported once and its children are not
        // each taken for the root.
        s.isRootSeen = true;
        if (!s.rootElementName.Equals(name))
        {
            Core::CCharString message("Invalid file: root element must be '");
            message.Append(s.rootElementName);
            message.Append("'");
            Log(Core::kMessageTypeError, message.c_str());
            return false;
        }
        // Runs before the root's attributes are expanded, so the attribute is taken as written,
        // and before the root's content is handled.
        ReadBuildTimeScript(attributes);
        return true;
    }
    if (s.rootElementName.Equals(name))
    {
        Core::CCharString message("Invalid file: '");
        message.Append(s.rootElementName);
        message.Append("' is reserved for root element");
        Log(Core::kMessageTypeError, message.c_str());
        return false;
    }
    return true;
}

void CSkinParser::ReadBuildTimeScript(const Containers::IConstNamedAttributes& attributes)
{
    const char* value = attributes.GetValue("build_time_script_include");
    if (value == nullptr || *value == 0)
        return;
    CState& s = *state;
    // Without an engine the skin is still read: the message is a warning and the root element is
    // accepted.
    if (s.scriptEngine == nullptr)
    {
        Core::CCharString message("build_time_script_include '");
        message.Append(value);
        message.Append("' was not read: no script engine");
        LogAtPosition(Core::kMessageTypeWarning, message.c_str());
        return;
    }
    const std::unique_ptr<char[]> path(GetAttributePath(attributes, "build_time_script_include"));
    char* realPath = nullptr;
    if (!IsUnderIncludeRoot(path.get(), realPath))
        return;
    // The check hands over a new array. The script is added under this resolved path, the very one
    // that was checked, and the results of adding and building are ignored, so a script that fails
    // to build does not fail the element.
    const std::unique_ptr<char[]> ownedRealPath(realPath);
    (void)s.scriptEngine->AddScriptFile(realPath, log);
    (void)s.scriptEngine->BuildScriptModule(log);
}

// Plays a template in place of the element. Play answers true when the template is finished;
// otherwise the instance is suspended while the element's own content is read, and EndPipeline
// plays the rest at the closing tag.
bool CSkinParser::Instantiate(IParsedTemplate* parsedTemplate, const char* name,
                              const Containers::IConstNamedAttributes& attributes)
{
    CState& s = *state;
    if (parsedTemplate->GetInstancesCount() >= kMaxTemplateInstances)
    {
        // emplace succeeds only for a new name, so the recursion is logged once per name in a
        // parse.
        if (s.recursionReported.emplace(Core::CCharString(name), true).second)
        {
            Core::CCharString message;
            message.Format("Recursion detected: '%s has been recursively instantiated more "
                           "than %d times.",
                           name, kMaxTemplateInstances);
            Log(Core::kMessageTypeWarning, message.c_str());
        }
        // The entry without an instance makes EndPipeline swallow this element's end, which would
        // otherwise reach an end handler although no start handler ran.
        s.templateElements.push_back({s.nesting, nullptr});
        return false;
    }
    std::unique_ptr<IParsedTemplateInstance> instance(
        parsedTemplate->CreateInstance(attributes, this));
    instance->SetExpansionBudget(&s.expansionBudget);
    // Each instance is entered with a separator before it, and RemoveActiveInstance takes out
    // both. It is entered before Play, as its parameters are needed while its elements are
    // expanded.
    s.activeInstances.push_back(nullptr);
    s.activeInstances.push_back(instance.get());
    const bool isPlayed = instance->Play();
    // One level less than usual, so variables scoped to the current level go too: at nesting 5,
    // scopes 5 and deeper are dropped.
    DropLocalVariables(s.nesting - 1);
    if (isPlayed)
    {
        RemoveActiveInstance(instance.get());
        instance.reset();
    }
    // Nesting is read after Play on purpose: a suspended instance may have left its own elements
    // open. If the element started at 1 and its template opened one more, the entry holds 2, which
    // is the level at which the closing tag arrives. A finished instance leaves a null entry.
    s.templateElements.push_back({s.nesting, instance.release()});
    return true;
}

void CSkinParser::RemoveActiveInstance(IParsedTemplateInstance* instance)
{
    auto& instances = state->activeInstances;
    // Searched from the newest entry, because an instance need not be the last one when it is
    // removed.
    const auto found = std::find(instances.rbegin(), instances.rend(), instance);
    if (found == instances.rend())
        return;
    // The separator comes right before the instance.
    const auto position = found.base() - 1;
    // For separator, A, separator, B, removing A erases the first two entries and leaves the pair
    // of B. An instance at the very front has no separator to take along.
    const auto first = position == instances.begin() ? position : position - 1;
    instances.erase(first, position + 1);
}

bool CSkinParser::OnElementEnd(const char* name)
{
    CState& s = *state;
    if (s.isBudgetSpent)
        return false;
    if (s.skippedDepth > 0)
    {
        --s.skippedDepth;
        return true;
    }
    // The end runs at the element's own level, which the comparisons in EndPipeline rely on; the
    // count drops only afterwards, and then the variables scoped deeper than the parent go.
    const bool isDone = EndPipeline(name);
    --s.nesting;
    DropLocalVariables(s.nesting);
    s.isSuccessful = s.isSuccessful && isDone;
    return isDone;
}

bool CSkinParser::EndPipeline(const char* name)
{
    CState& s = *state;
    CTemplateParser& templates = *s.context.templates;
    // At depth 1 the end is that of the REPEAT itself and must go on to its handler, which closes
    // the recording; deeper ends belong to the body.
    if (s.repeat.isRecording && s.repeatRecorder.GetRecordingDepth() > 1)
    {
        s.repeatRecorder.RecordElementEnd(name);
        return true;
    }
    // The ends of declarations are dropped here; only an end at the level of the DEFINE itself
    // passes on to its handler. UNDEFINE works alike.
    if (s.isInDefine && s.nesting != s.defineNesting)
        return true;
    if (s.isInUndefine && s.nesting != s.undefineNesting)
        return true;
    if (s.isInTemplate)
    {
        // The template ends when the recording is back at its outermost level, or when a TEMPLATE
        // end comes with no nested template open. Other ends, a nested TEMPLATE's among them, are
        // part of the recorded content.
        const bool isTemplateEnd = templates.GetRecordingDepth() == 1 ||
                                   (templates.GetNestedTemplateDepth() == 0 &&
                                    Core::CCharString(kTemplateDirective).Equals(name));
        if (!isTemplateEnd)
        {
            templates.RecordElementEnd(name);
            return true;
        }
    }
    Core::CCharString resolved(name);
    // The end carries the name as written, so the definitions are followed again to reach the
    // handler its start used. If A is based on B and B on C, the end of A is dispatched as C. The
    // bound also stops a circular chain.
    for (int chain = 0; chain < kMaxDefinitionChain && !s.isInDefine && !s.isInUndefine; ++chain)
    {
        const char* base = s.context.definitions->GetBaseType(resolved.c_str());
        if (base == nullptr)
            break;
        resolved.Assign(base);
    }
    name = resolved.c_str();
    if (!s.templateElements.empty() && s.templateElements.back().nesting == s.nesting)
    {
        std::unique_ptr<IParsedTemplateInstance> instance(s.templateElements.back().instance);
        // The entry is popped before the rest is played, because that may close template elements
        // of its own whose entries lie below this one.
        s.templateElements.pop_back();
        if (instance != nullptr)
        {
            (void)instance->Play();
            // The instance stays active until its remaining elements are played, then it is
            // removed from the list before its owner here deletes it.
            DropLocalVariables(s.nesting - 1);
            RemoveActiveInstance(instance.get());
        }
        return true;
    }
    // At level 0 the end belongs to the element whose handler began the recording, so it falls
    // through to the end handler that stops it.
    if (s.recorder != nullptr && s.recordingLevel > 0)
    {
        --s.recordingLevel;
        s.recorder->RecordElementEnd(name);
        return true;
    }
    bool handled = false;
    return DispatchEndHandler(name, handled);
}

void CSkinParser::PrepareParse()
{
    CState& s = *state;
    s.isParsing = true;
    s.isSuccessful = true;
    s.isRootSeen = false;
    s.isInTemplate = false;
    s.nesting = 0;
    s.skippedDepth = 0;
    s.elementCount = 0;
    s.isBudgetSpent = false;
    s.expansionBudget.Reset();
    s.recursionReported.clear();
    s.documentDepth = 0;
    s.repeat = CState::CRepeat();
    s.repeatRecorder.Reset();
    s.isInDefine = false;
    s.isInUndefine = false;
    s.includedOnce.clear();
    s.localVariables.clear();
    // Paired with ReleaseEngine in CleanUpParse.
    if (s.scriptEngine != nullptr)
        (void)s.scriptEngine->Initialize(log);
    // CleanUpParse clears all variables, so the built-in ones have to be set again for each parse.
    SetBuiltInVariables();
}

void CSkinParser::CleanUpParse()
{
    // Also run by the destructor, so it has to work when no parse is in progress.
    CState& s = *state;
    // Suspended instances play from the templates' nodes: they go first.
    for (auto& entry : s.templateElements)
        delete entry.instance;
    s.templateElements.clear();
    s.activeInstances.clear();
    s.recorder.reset();
    // Only forgotten, not deleted: the parser does not own these attributes.
    s.recordedAttributes = nullptr;
    s.recordingLevel = 0;
    s.context.templates->Reset();
    s.context.variables.Clear();
    s.context.definitions->Clear();
    s.repeat = CState::CRepeat();
    s.repeatRecorder.Reset();
    s.isInDefine = false;
    s.isInUndefine = false;
    s.includedOnce.clear();
    s.localVariables.clear();
    s.context.baseDirectory.Clear();
    s.context.includeRoot.Clear();
    s.isRootSeen = false;
    s.isInTemplate = false;
    s.nesting = 0;
    s.skippedDepth = 0;
    s.locator = nullptr;
    // The flag makes sure that the engine is released only after a PrepareParse, not when the
    // destructor cleans up an idle parser.
    if (s.isParsing && s.scriptEngine != nullptr)
        s.scriptEngine->ReleaseEngine();
    s.isParsing = false;
}

bool CSkinParser::Parse(const char* path, const char* text)
{
    // A handler that calls Parse during a parse gets false and the running state stays untouched;
    // further documents are read with IncludeFile or IncludeString.
    if (state->isParsing)
        return false;
    PrepareParse();
    // The path decides which source is read; the text counts only when the path is null. A null
    // text gives false, and the cleanup still runs.
    const bool isRead = path != nullptr ? IncludeFile(path) : IncludeString(text);
    CleanUpParse();
    return isRead;
}

bool CSkinParser::ParseString(const char* text)
{
    return Parse(nullptr, text);
}

char* CSkinParser::GetAttributePath(const Containers::IConstNamedAttributes& attributes,
                                    const char* name) const
{
    const char* const value = attributes.GetValue(name);
    if (value == nullptr)
        return nullptr;
    // One picture is looked for under each of its states' names, and many elements name the
    // same: a value made a path against the folder is kept until the folder changes.
    CState& s = *state;
    // The cached paths hold for one base folder. After a change the same relative value may name
    // another file, so the whole cache is dropped.
    if (!s.resolvedPathsFolder.Equals(s.context.baseDirectory))
    {
        s.resolvedPaths.clear();
        s.resolvedPathsFolder = s.context.baseDirectory;
    }
    // The key is the attribute's value and not its name, so different attributes with the same
    // value share an entry. Callers delete the result, hence a duplicate for each of them.
    const auto found = Core::FindText(s.resolvedPaths, value);
    if (found != s.resolvedPaths.end())
        return found->second.Duplicate();
    char* const path = System::GetPathValue(attributes, name, s.context.baseDirectory.c_str());
    s.resolvedPaths.emplace(Core::CCharString(value), Core::CCharString(path));
    return path;
}

} // namespace Mirren::AppEngine
