// The creators of the MODEL elements that make a skin do things: named actions (a script or a
// code action by type), action triggers, built-in function actions and timers. Not RT: parse
// time only.
#include "Mirren/AppEngine/ActionTrigger.h"
#include "Mirren/AppEngine/AppEngineTimer.h"
#include "Mirren/AppEngine/AppScriptEngine.h"
#include "Mirren/AppEngine/ConnectCommand.h"
#include "Mirren/AppEngine/CustomActionType.h"
#include "Mirren/AppEngine/FormulaObjectBindings.h"
#include "Mirren/AppEngine/ModelFactoryOperations.h"
#include "Mirren/AppEngine/OpenUrlCommand.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/ParametrizedCaptureObject.h"
#include "Mirren/Math/FormulaBuild.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace Mirren::AppEngine
{
namespace ModelActionElements
{

using Containers::IConstNamedAttributes;
using DataModel::Objects::CAction;
using DataModel::Objects::IConstAction;

// Shared by CreateScriptAction, where it fails the element, and CreateTriggerScript, where the
// triggers go on with "action_id".
constexpr const char* kNoScriptEngine = "no script engine available, cannot use script actions.";

// The log is optional. Without one the text is dropped, and what the creators answer does not
// depend on it.
void LogError(const CSkinModelFactory& factory, const char* text)
{
    if (Core::IMessageLog* const log = factory.GetMessageLog(); log != nullptr)
        log->Log(Core::kMessageTypeError, text, Core::kMessageLevelEssential);
}

// Treats a missing attribute (null) and an empty one alike; the null test has to come first.
[[nodiscard]] bool IsEmptyText(const char* text)
{
    return text == nullptr || *text == 0;
}

// Without a set of required ids every id counts as referenced. A creator that skips its element on
// false still answers true, because an unreferenced element is not an error.
[[nodiscard]] bool IsReferenced(const CSkinModelFactory& factory, const char* id)
{
    const ISkinModelExposure* const required = factory.GetRequiredIds();
    return required == nullptr || required->IsExposed(id);
}

// The ids of "requires" become exposed to scripts, unless the pre-parse pass exposed them.
void ExposeRequiredIds(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    ISkinModelExposure* const exposed = factory.GetExposedIds();
    if (!factory.IsPreParsed() && exposed != nullptr)
        factory.AddIdList(attributes.GetValue("requires"), exposed);
}

// A command running script, compiled by engine for the object id (null: none) with the position
// of the element; null with the scripts off or when the engine compiles no script text.
[[nodiscard]] Core::ICommand* CompileScript(const CSkinModelFactory& factory,
                                            IAppScriptEngine& engine, const char* script,
                                            const char* id)
{
    // An engine can compile only if it also implements IScriptCommandCompiler. The cast gives null
    // for one that does not, and the test below turns that into a null command.
    auto* const compiler = dynamic_cast<IScriptCommandCompiler*>(&engine);
    if (factory.IsScriptsOff() || compiler == nullptr)
        return nullptr;
    const CSkinParser* const parser = factory.GetParser();
    return compiler->CreateScriptCommand(script != nullptr ? script : "", id,
                                         parser != nullptr ? parser->GetCurrentFile() : nullptr,
                                         parser != nullptr ? parser->GetCurrentLine() - 1 : 0);
}

bool CreateScriptAction(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    IAppScriptEngine* const engine = factory.GetScriptEngine();
    if (engine == nullptr)
    {
        LogError(factory, kNoScriptEngine);
        return false;
    }
    const char* const id = attributes.GetValue("id");
    if (IsEmptyText(id))
    {
        LogError(factory, "cannot create script action, id field is empty");
        return false;
    }
    // Comes before the reference test, so the ids in "requires" are exposed even when the action
    // itself is then skipped as unreferenced.
    ExposeRequiredIds(factory, attributes);
    if (!IsReferenced(factory, id))
        return true;
    // The action is made even when CompileScript answers null, for example with scripts off, so
    // the id is still handed to the model and objects that refer to it can be linked.
    auto* const action =
        new CAction(CompileScript(factory, *engine, attributes.GetValue("script"), id), true);
    // The element succeeds whatever the description and the registration answer.
    (void)factory.SetupEnabledState(*action, attributes, nullptr);
    (void)factory.ReadObjectInfo(action->GetWritableInfo(), attributes, nullptr);
    (void)factory.GetModel()->AddConstActionDisconnect(id, action, factory.GetRequiredIds(), true);
    factory.RegisterObjectFlags(id, attributes);
    return true;
}

// "Script" (compared case-sensitively) is handled in this file; any other type is looked up among
// the custom action types, whose entry makes the action itself.
bool CreateAction(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    const char* const type = attributes.GetValue("type");
    if (type != nullptr && std::strcmp(type, "Script") == 0)
        return CreateScriptAction(factory, attributes);
    CCustomActionType* const entry = factory.FindActionType(type);
    if (entry == nullptr)
    {
        // A missing type arrives here as null, and a std::string must not be built from null, so
        // an empty text takes its place in the message.
        LogError(factory,
                 (std::string(type != nullptr ? type : "") + ": unkown action type").c_str());
        return false;
    }
    // The answer is kept until the flags are registered, which happens for a failed creation too.
    // An element without an id has no name to register flags under and skips that step.
    const bool result = entry->CreateAction(attributes);
    if (const char* const id = attributes.GetValue("id"); !IsEmptyText(id))
        factory.RegisterObjectFlags(id, attributes);
    return result;
}

// The condition of a trigger: a formula parameter whose free names are bound in the linking step
// as those of a FORMULA_PARAM are.
using CTriggerCondition = TBoundFormulaObject<DataModel::Objects::CFormulaParam>;

// The condition object of "condition_formula", handed to the model; null without the attribute
// and for a formula that does not parse (logged, result false).
[[nodiscard]] CTriggerCondition*
CreateCondition(CSkinModelFactory& factory, const IConstNamedAttributes& attributes, bool& result)
{
    const char* const text = attributes.GetValue("condition_formula");
    // Only a missing attribute means that there is no condition. An empty one goes to the formula
    // builder like any other text.
    if (text == nullptr)
        return nullptr;
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula =
        Math::BuildParametrizedConstant(text);
    if (formula == nullptr)
    {
        LogError(factory, "Cannot create action trigger, invalid condition formula.");
        // The caller goes on to make its triggers after this; only the answer for the element
        // turns false. The flag is lowered here and not raised, so the caller must start it at
        // true.
        result = false;
        return nullptr;
    }
    // Taken before the move below: moving the unique_ptr leaves the function object where it is
    // but empties formula. The reference then depends on the condition keeping that object alive
    // until BindFormulaNames has read the names.
    const Math::TIParametrizedFunction<Math::IConstant>& names = *formula;
    auto* const condition = new CTriggerCondition(std::move(formula));
    // With true the model owns the condition, so the pointer returned to CreateActionTrigger is
    // borrowed.
    factory.GetModel()->AddDisconnect(condition, true);
    BindFormulaNames(factory, *condition, names);
    return condition;
}

// The action over "script", handed to the model; null without the attribute, and without a
// script engine (logged: the triggers then run "action_id").
[[nodiscard]] CAction* CreateTriggerScript(CSkinModelFactory& factory,
                                           const IConstNamedAttributes& attributes)
{
    const char* const script = attributes.GetValue("script");
    if (script == nullptr)
        return nullptr;
    IAppScriptEngine* const engine = factory.GetScriptEngine();
    if (engine == nullptr)
    {
        LogError(factory, kNoScriptEngine);
        return nullptr;
    }
    ExposeRequiredIds(factory, attributes);
    // The id is null because this script belongs to no named object. The one action made here
    // serves all triggers of the element.
    auto* const action = new CAction(CompileScript(factory, *engine, script, nullptr), true);
    factory.GetModel()->AddDisconnect(action, true);
    return action;
}

// Makes one trigger for each event id, so three ids give three triggers. They share a single
// script action and a single condition, which is why both are created before the loop.
bool CreateActionTrigger(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    const char* const actionId = attributes.GetValue("action_id");
    // One of the two attributes is enough; the element fails only when both are missing or empty.
    if (IsEmptyText(actionId) && IsEmptyText(attributes.GetValue("script")))
    {
        LogError(factory,
                 "Cannot create action trigger: empty 'action_id' and 'script' attributes.");
        return false;
    }
    const char* const eventIds = attributes.GetValue("event_ids");
    // "event_ids" wins when it has text, and "event_id" is read only otherwise. Both go through
    // the same split below, so the single form is just a list of one.
    const char* const events = !IsEmptyText(eventIds) ? eventIds : attributes.GetValue("event_id");
    if (IsEmptyText(events))
    {
        LogError(factory, "Cannot create action trigger: 'event_id' field is empty.");
        return false;
    }
    bool result = true;
    CAction* const scriptAction = CreateTriggerScript(factory, attributes);
    const CTriggerCondition* const condition = CreateCondition(factory, attributes, result);
    ISkinModel& model = *factory.GetModel();
    for (const Core::CCharString& event : SplitIdList(events))
    {
        auto* const trigger = new CActionTrigger(model.GetThreadInvoker(), factory.GetGuiCapture());
        // The model owns the trigger from here on. The link commands below keep only a plain
        // pointer to it, so it has to live until they have run.
        model.AddDisconnectAndPause(trigger, true);
        trigger->SetAsynchronous(attributes.IsTrue("async"));
        trigger->SetCondition(condition);
        // The script action already exists and is set at once. An "action_id" is only a name at
        // this point, so a link command finds the object later. The id can be null here when
        // "script" had text but no engine was there to run it; the command then gets an empty id.
        if (scriptAction != nullptr)
            trigger->SetAction(scriptAction);
        else
            factory.AddLinkCommand(new TConnectCommand<CActionTrigger, IConstAction>(
                factory.GetObjects(), trigger, &CActionTrigger::SetAction,
                actionId != nullptr ? actionId : "", true));
        // The event is bound by name in the same deferred way, one command per trigger, so each
        // trigger listens to its own event of the list.
        factory.AddLinkCommand(new TConnectCommand<CActionTrigger, Core::IEventProvider>(
            factory.GetObjects(), trigger, &CActionTrigger::SetEventProvider, event.c_str(), true));
    }
    return result;
}

// The open-URL command with the setter of its deferred binding.
class COpenUrlElementCommand final : public COpenUrlFunctionWrapperCommand
{
public:
    // Adapts Connect, which takes a pointer, to the reference parameter that TConnectByRefCommand
    // passes to its setter.
    void BindUrl(ConstStringObject& url) { Connect(&url); }
};

// "arg_url" comes in two forms. A quoted literal becomes a string object of its own, connected
// immediately; anything else is the id of a string, bound by a link command. The caller has
// already checked that id is not empty.
bool CreateOpenUrlAction(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                         const char* id)
{
    const char* const url = attributes.GetValue("arg_url");
    if (url == nullptr)
    {
        LogError(factory, "Cannot create action, 'arg_url' field is empty.");
        return false;
    }
    ISkinModel& model = *factory.GetModel();
    auto* const command = new COpenUrlElementCommand();
    // The action below owns the command; the model only disconnects it.
    model.AddDisconnect(command, false);
    if (IsQuotedLiteral(url))
    {
        // Drops the first and last character: a literal of 5 characters gives the 3 between its
        // quotes. The text must have at least 2 characters, or the unsigned subtraction would
        // wrap; IsQuotedLiteral has to ensure that.
        const std::string literal(url + 1, std::strlen(url) - 2);
        // The model takes the string through a destroy adapter, so it lives on after this function
        // for the command that reads it.
        auto* const text = new DataModel::Objects::CCaptureString(literal.c_str());
        (void)model.AddOwnedObject(
            new CoreUtilities::TDestroyAdapter<DataModel::Objects::CCaptureString>(text));
        command->Connect(text);
    }
    else
    {
        factory.AddLinkCommand(new TConnectByRefCommand<COpenUrlElementCommand, ConstStringObject>(
            factory.GetObjects(), command, &COpenUrlElementCommand::BindUrl, url));
    }
    (void)model.AddConstAction(id, new CAction(command, true), factory.GetRequiredIds(), true);
    return true;
}

// The reference test comes before "function" is looked at, so an unreferenced element with a
// missing or unknown function still succeeds and logs nothing.
bool CreateFunctionInvokeAction(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    const char* const id = attributes.GetValue("id");
    if (IsEmptyText(id))
    {
        LogError(factory, "Cannot create action, id field is empty.");
        return false;
    }
    if (!IsReferenced(factory, id))
        return true;
    const char* const function = attributes.GetValue("function");
    if (IsEmptyText(function))
    {
        LogError(factory, "Cannot create action, 'function' field is empty.");
        return false;
    }
    // The one built-in function, matched case-sensitively; any other name is logged and fails the
    // element.
    if (std::strcmp(function, "OpenUrl") == 0)
        return CreateOpenUrlAction(factory, attributes, id);
    LogError(factory, (std::string(function) + ": unkown function").c_str());
    return false;
}

bool CreateTimer(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    const char* const id = attributes.GetValue("id");
    if (IsEmptyText(id))
    {
        LogError(factory, "Cannot create timer, id field is empty.");
        return false;
    }
    ISkinModel& model = *factory.GetModel();
    // The model owns the timer through the adapter. The timer exists even when its elapsed event
    // is not referenced and so is not entered in the model.
    auto* const timer = new CAppEngineTimer(model.GetTimerProvider());
    (void)model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CAppEngineTimer>(timer));
    // The element succeeds whatever the state, the period and the event registration answer.
    (void)factory.SetupEnabledState(*timer, attributes, nullptr);
    (void)factory.SetupRefreshTime(*timer, attributes, nullptr);
    // The event's id is derived from the timer's: "blink" gives "blink.elapsed", and that is the
    // name a trigger has to use in "event_id".
    const std::string elapsedId = std::string(id) + ".elapsed";
    // The model enters events whatever its filter says: the reference check is made here.
    if (IsReferenced(factory, elapsedId.c_str()))
        (void)model.AddEvent(elapsedId.c_str(), timer->GetElapsedEvent(), factory.GetRequiredIds(),
                             false);
    return true;
}

// Constructing these namespace-scope objects is what ties each element name to its creator;
// nothing else in this file calls the four functions.
const CModelElementCreatorRegistration kAction("ACTION", &CreateAction);
const CModelElementCreatorRegistration kActionTrigger("ACTION_TRIGGER", &CreateActionTrigger);
const CModelElementCreatorRegistration kFunctionInvokeAction("FUNCTION_INVOKE_ACTION",
                                                             &CreateFunctionInvokeAction);
const CModelElementCreatorRegistration kTimer("TIMER", &CreateTimer);

} // namespace ModelActionElements
} // namespace Mirren::AppEngine
