// The model factory's pre-parse pass: handlers that create nothing and collect the ids a model
// file refers to (required ids), the ids its scripts may reach (exposed ids) and the model's id.
#include "Mirren/AppEngine/SkinModelFactory.h"

#include "Mirren/AppEngine/CustomActionType.h"
#include "Mirren/AppEngine/FormulaVariables.h"
#include "Mirren/AppEngine/ModelFactoryOperations.h"
#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/AppEngine/SkinCollection.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Math/FormulaBuild.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

using CAttributes = Containers::IConstNamedAttributes;
using PreParseMember = CSkinModelFactory::StartMember;

// Pairs an element with its start handler. End handlers are bound apart, as just two elements need
// one.
struct CPreParseHandler
{
    const char* element;
    PreParseMember member;
};

constexpr const char* kItemIdVariable = "item_id";
constexpr const char* kItemIndexVariable = "item_index";

// The item variable names of a recorded collection: "item_id" and "item_index", or the
// "item_name" followed by "_id" and "_index".
void GetItemVariableNames(const CAttributes* attributes, std::string& idName,
                          std::string& indexName)
{
    // Without attributes or without an "item_name" the default names apply. An item_name of "row"
    // gives "row_id" and "row_index".
    const char* const itemName =
        attributes != nullptr ? attributes->GetValue("item_name") : nullptr;
    idName = itemName != nullptr ? std::string(itemName) + "_id" : kItemIdVariable;
    indexName = itemName != nullptr ? std::string(itemName) + "_index" : kItemIndexVariable;
}

// Never returns null, so callers can test the first character or build a std::string from the
// result directly.
[[nodiscard]] const char* GetText(const CAttributes* attributes, const char* name)
{
    const char* const value = attributes != nullptr ? attributes->GetValue(name) : nullptr;
    return value != nullptr ? value : "";
}

} // namespace

void CSkinModelFactory::RegisterPreParseHandlers()
{
    // No handler is bound without a parser, which is why the collection handlers below use it
    // without a check.
    if (parser == nullptr)
        return;
    // The table covers only part of the elements a model may hold, and one that is missing from it
    // is no mistake in the skin during this pass.
    parser->SetReportUnhandledElements(false);
    using F = CSkinModelFactory;
    const CPreParseHandler handlers[] = {{"MODEL", &F::PreParseModelElement},
                                         {"PARAM_LINK", &F::PreParseLink},
                                         {"PARAM_TO_STRING_LINK", &F::PreParseLink},
                                         {"PARAM_MULTI_LINK", &F::PreParseMultiLink},
                                         {"PARAM_CONNECTION", &F::PreParseConnection},
                                         {"CURVE_LINK", &F::PreParseLink},
                                         {"SURFACE_LINK", &F::PreParseLink},
                                         {"CURVE_MULTI_LINK", &F::PreParseMultiLink},
                                         {"STRING_LINK", &F::PreParseLink},
                                         {"STRING_MULTI_LINK", &F::PreParseMultiLink},
                                         {"PARAM_ANIMATED_LINK", &F::PreParseLink},
                                         {"PROPERTY_LINK", &F::PreParseLink},
                                         {"PARAM", &F::PreParseObject},
                                         {"CURVE", &F::PreParseObject},
                                         {"SURFACE", &F::PreParseObject},
                                         {"STRING", &F::PreParseObject},
                                         {"FUNCTION_INVOKE_ACTION", &F::PreParseFunctionInvoke},
                                         {"ACTION", &F::PreParseAction},
                                         {"ACTION_TRIGGER", &F::PreParseActionTrigger},
                                         {"PROPERTY", &F::PreParseObject},
                                         {"PARAM_ANIMATOR", &F::PreParseParamSource},
                                         {"CURVE_FROM_PARAM_OVER_TIME", &F::PreParseParamSource},
                                         {"CURVE_VALUE_PARAM", &F::PreParseCurveValueParam},
                                         {"SURFACE_FROM_CURVE_OVER_TIME", &F::PreParseCurveSource},
                                         {"SURFACE_VALUE_PARAM", &F::PreParseSurfaceValueParam},
                                         {"FORMULA_PARAM", &F::PreParseFormulaParam},
                                         {"FORMULA_CURVE", &F::PreParseFormulaCurve},
                                         {"FORMULA_SURFACE", &F::PreParseFormulaSurface},
                                         {"CONST_PROPERTY_SELECTOR", &F::PreParseObjectList},
                                         {"CONST_STRING_SELECTOR", &F::PreParseStringList},
                                         {"CONST_PARAM_SELECTOR", &F::PreParseObjectList},
                                         {"PROPERTY_SELECTOR", &F::PreParseObjectList},
                                         {"STRING_SELECTOR", &F::PreParseStringList},
                                         {"PARAM_SELECTOR", &F::PreParseObjectList},
                                         {"PERSISTENT_PARAMS", &F::PreParseObjectList},
                                         {"PERSISTENT_OBJECTS", &F::PreParseObjectList},
                                         {"EXPOSED_OBJECTS", &F::PreParseExposedObjects},
                                         {"REQUIRED_OBJECTS", &F::PreParseObjectList},
                                         {"COLLECTION", &F::PreParseCollectionStart},
                                         {"FOREACH", &F::PreParseCollectionStart},
                                         {"GROUP", &F::PreParseGroup},
                                         {"SCRIPT", &F::PreParseScript}};
    // COLLECTION and FOREACH share a start handler that begins a recording, so each also needs an
    // end handler to stop it and replay the content. The two ends differ in the variables they set
    // and in the number of replays.
    for (const CPreParseHandler& handler : handlers)
    {
        (void)BindStartHandler(handler.element, this, handler.member);
        if (std::strcmp(handler.element, "COLLECTION") == 0)
            (void)BindEndHandler(handler.element, this, &F::PreParseCollectionEnd);
        if (std::strcmp(handler.element, "FOREACH") == 0)
            (void)BindEndHandler(handler.element, this, &F::PreParseForEachEnd);
    }
}

// A persistent or exposed object is required even if no other element names it, while an unflagged
// one is required only through a reference. The result is always true, so that handlers can return
// it as their own.
bool CSkinModelFactory::AddObjectFlagIds(const CAttributes& attributes)
{
    const char* const id = attributes.GetValue("id");
    if (id == nullptr)
        return true;
    const bool isExposed = attributes.IsTrue("exposed");
    if ((attributes.IsTrue("persistent") || isExposed) && requiredIds != nullptr)
        requiredIds->Add(id);
    if (isExposed && exposedIds != nullptr)
        exposedIds->Add(id);
    return true;
}

// Writes to the model itself and not to an id set, and does nothing when the factory has no model.
bool CSkinModelFactory::PreParseModelElement(const CAttributes& attributes)
{
    if (model != nullptr)
        model->SetId(attributes.GetValue("id"));
    return true;
}

bool CSkinModelFactory::PreParseObject(const CAttributes& attributes)
{
    return AddObjectFlagIds(attributes);
}

// An incomplete link is logged by CheckLink but does not fail the pass; it just adds no ids, not
// even the end that is present.
bool CSkinModelFactory::PreParseLink(const CAttributes& attributes)
{
    Core::CCharString from;
    Core::CCharString to;
    if (CheckLink(attributes, from, to) && requiredIds != nullptr)
    {
        requiredIds->Add(from.c_str());
        requiredIds->Add(to.c_str());
    }
    return true;
}

// Differs from PreParseLink in that both ends are id lists: each is split, and every id in it is
// required on its own.
bool CSkinModelFactory::PreParseMultiLink(const CAttributes& attributes)
{
    Core::CCharString from;
    Core::CCharString to;
    if (CheckLink(attributes, from, to))
    {
        AddIdList(from.c_str(), nullptr);
        AddIdList(to.c_str(), nullptr);
    }
    return true;
}

// Like a link, an incomplete connection is logged, adds nothing and lets the pass go on.
bool CSkinModelFactory::PreParseConnection(const CAttributes& attributes)
{
    Core::CCharString id1;
    Core::CCharString id2;
    if (CheckConnection(attributes, id1, id2) && requiredIds != nullptr)
    {
        requiredIds->Add(id1.c_str());
        requiredIds->Add(id2.c_str());
    }
    return true;
}

// The object reads its value from another one, so that source is required whether or not this
// object is flagged itself.
bool CSkinModelFactory::PreParseParamSource(const CAttributes& attributes)
{
    RequireAttribute(attributes, "param_id");
    return AddObjectFlagIds(attributes);
}

bool CSkinModelFactory::PreParseCurveValueParam(const CAttributes& attributes)
{
    RequireAttribute(attributes, "curve_id");
    RequireAttribute(attributes, "x_param_id");
    return AddObjectFlagIds(attributes);
}

bool CSkinModelFactory::PreParseCurveSource(const CAttributes& attributes)
{
    RequireAttribute(attributes, "curve_id");
    return AddObjectFlagIds(attributes);
}

bool CSkinModelFactory::PreParseSurfaceValueParam(const CAttributes& attributes)
{
    RequireAttribute(attributes, "surface_id");
    RequireAttribute(attributes, "x_param_id");
    RequireAttribute(attributes, "y_param_id");
    return AddObjectFlagIds(attributes);
}

bool CSkinModelFactory::PreParseFormulaParam(const CAttributes& attributes)
{
    const char* const id = GetText(&attributes, "id");
    // A formula is looked at only when the object has an id; without one it adds no names and
    // cannot fail here. The built formula is a temporary that lives until the end of this
    // condition, long enough for its names to be collected.
    if (id[0] != 0 &&
        !RequireFormulaNames(id,
                             Math::BuildParametrizedConstant(attributes.GetValue("formula")).get()))
        return false;
    return AddObjectFlagIds(attributes);
}

bool CSkinModelFactory::PreParseFormulaCurve(const CAttributes& attributes)
{
    const char* const id = GetText(&attributes, "id");
    // The curve's variable is handed to the builder so that it is taken as the function's argument
    // and not as the name of an object. An invalid formula returns before the flags are read.
    if (id[0] != 0 &&
        !RequireFormulaNames(
            id, Math::BuildParametrizedFunction(attributes.GetValue("formula"),
                                                GetCurveVariable(attributes))
                    .get()))
        return false;
    return AddObjectFlagIds(attributes);
}

bool CSkinModelFactory::PreParseFormulaSurface(const CAttributes& attributes)
{
    const char* const id = GetText(&attributes, "id");
    // As for a curve, but with two argument names, one for each axis of the surface.
    if (id[0] != 0 &&
        !RequireFormulaNames(
            id,
            Math::BuildParametrizedBinaryFunction(attributes.GetValue("formula"),
                                                  GetSurfaceXVariable(attributes),
                                                  GetSurfaceYVariable(attributes))
                .get()))
        return false;
    return AddObjectFlagIds(attributes);
}

bool CSkinModelFactory::PreParseAction(const CAttributes& attributes)
{
    const char* const type = attributes.GetValue("type");
    // A script names the objects it uses in "requires". They go into both sets: required because
    // the script depends on them, and exposed because only exposed objects are handed to the
    // script engine. This type is settled here, before the lookup of action types.
    if (type != nullptr && std::strcmp(type, "Script") == 0)
    {
        AddIdList(attributes.GetValue("requires"), nullptr);
        AddIdList(attributes.GetValue("requires"), exposedIds);
        return AddObjectFlagIds(attributes);
    }
    // A found type asks its action for the ids it binds.
    CCustomActionType* const entry = FindActionType(type);
    if (entry == nullptr)
    {
        Core::CCharString message(type);
        message.Append(": unkown action type");
        Log(message.c_str(), Core::kMessageTypeError);
        return false;
    }
    // The result is kept so that the flagged ids are added even when the action rejects its
    // attributes. The handler then still returns the action's failure.
    const bool result = entry->PreProcess(attributes);
    return AddObjectFlagIds(attributes) && result;
}

bool CSkinModelFactory::PreParseActionTrigger(const CAttributes& attributes)
{
    // The action and the events may be defined anywhere in the model, so the trigger only notes
    // their ids. Both spellings of the event attribute are read as lists.
    RequireAttribute(attributes, "action_id");
    AddIdList(attributes.GetValue("event_id"), nullptr);
    AddIdList(attributes.GetValue("event_ids"), nullptr);
    const char* const condition = attributes.GetValue("condition_formula");
    // The element name stands in for an id in the error text: "ACTION_TRIGGER: cannot create
    // object (invalid formula)". Unlike the formula objects, a trigger has its formula checked
    // whether or not it has an id.
    if (condition != nullptr &&
        !RequireFormulaNames("ACTION_TRIGGER", Math::BuildParametrizedConstant(condition).get()))
        return false;
    AddIdList(attributes.GetValue("requires"), nullptr);
    AddIdList(attributes.GetValue("requires"), exposedIds);
    return true;
}

bool CSkinModelFactory::PreParseFunctionInvoke(const CAttributes& attributes)
{
    // Only OpenUrl has an argument that can name an object here; other functions add no ids.
    if (!attributes.IsValue("function", "OpenUrl"))
        return true;
    const char* const url = attributes.GetValue("arg_url");
    // A quoted url is a literal; any other names the string object that holds it.
    if (url != nullptr && !IsQuotedLiteral(url) && requiredIds != nullptr)
        requiredIds->Add(url);
    return true;
}

// Serves selectors, persistent lists and required lists alike, so it reads both attribute names
// whatever the element is.
bool CSkinModelFactory::PreParseObjectList(const CAttributes& attributes)
{
    AddIdList(attributes.GetValue("object_ids"), nullptr);
    AddIdList(attributes.GetValue("param_ids"), nullptr);
    return true;
}

bool CSkinModelFactory::PreParseStringList(const CAttributes& attributes)
{
    AddIdList(attributes.GetValue("string_ids"), nullptr);
    AddIdList(attributes.GetValue("param_ids"), nullptr);
    return true;
}

bool CSkinModelFactory::PreParseExposedObjects(const CAttributes& attributes)
{
    // The first call has no set of its own and so fills the required ids; the second fills the
    // exposed ids with the same list.
    AddIdList(attributes.GetValue("object_ids"), nullptr);
    AddIdList(attributes.GetValue("object_ids"), exposedIds);
    return true;
}

bool CSkinModelFactory::PreParseGroup(const CAttributes& attributes)
{
    // The members are required even when the group itself carries no flag.
    AddIdList(attributes.GetValue("object_ids"), nullptr);
    return AddObjectFlagIds(attributes);
}

bool CSkinModelFactory::PreParseScript(const CAttributes& attributes)
{
    AddIdList(attributes.GetValue("requires"), nullptr);
    AddIdList(attributes.GetValue("requires"), exposedIds);
    return true;
}

bool CSkinModelFactory::PreParseCollectionStart(const CAttributes& attributes)
{
    // The parser receives a plain pointer to the attributes and returns it at the end of the
    // element, after this call's argument may be gone. The factory therefore keeps a copy for as
    // long as the recording runs.
    recordedAttributes = std::make_unique<Containers::CNamedAttributes>(attributes);
    parser->StartRecording(recordedAttributes.get());
    const char* const id = GetText(&attributes, "id");
    const bool isExposed = attributes.IsTrue("exposed");
    // Only a flagged collection with an id has a count to note; for the others the recording alone
    // is enough.
    if (id[0] == 0 || !(isExposed || attributes.IsTrue("persistent")))
        return true;
    // An exposed collection "rows" adds "rows.count" to both sets; one that is only persistent
    // adds it to the required ids alone.
    const std::string countId = std::string(id) + ".count";
    if (requiredIds != nullptr)
        requiredIds->Add(countId.c_str());
    if (isExposed && exposedIds != nullptr)
        exposedIds->Add(countId.c_str());
    return true;
}

// Plays the content through the parser with the given variables, so the handlers of this pass
// collect the ids inside it. False tells the caller to stop replaying.
bool CSkinModelFactory::ReplayRecording(IParsedTemplate& content, const CAttributes& variables)
{
    return parser->PlayRecordedContent(content, variables);
}

bool CSkinModelFactory::PreParseCollectionEnd()
{
    const CAttributes* attributes = nullptr;
    const std::unique_ptr<IParsedTemplate> content(parser->StopRecording(&attributes));
    // Moved out of the member but kept alive to the end of this call, since attributes may point
    // into it. A collection nested in the replayed content can then fill the member again without
    // destroying what this call reads.
    const std::unique_ptr<Containers::CNamedAttributes> kept = std::move(recordedAttributes);
    if (content == nullptr)
        return true;
    std::string idName;
    std::string indexName;
    GetItemVariableNames(attributes, idName, indexName);
    // A value of -1 stands for no usable max_count: it triggers the first warning below and leaves
    // the loop without a single turn. Zero is valid and gives no warning, but no turns either.
    const int maxCount =
        attributes != nullptr ? attributes->GetStrictIntValue("max_count", -1) : -1;
    const bool isAllPreprocessed =
        attributes != nullptr && attributes->IsValue("preprocess_all", "true");
    if (maxCount < 0 && isAllPreprocessed)
        Log("COLLECTION: static requires valid finite max_count value. directive ignored",
            Core::kMessageTypeWarning);
    // No collection holds more items than the ceiling, so no more are replayed.
    if (maxCount > kMaxCollectionItems && isAllPreprocessed)
        Log(MakeCeilingWarning(GetText(attributes, "id"), maxCount).c_str(),
            Core::kMessageTypeWarning);
    // The first replay stands for any item. For a collection "rows" with default names, item_id is
    // "rows[]" and item_index is "0", so the ids that do not depend on the index are found even
    // without preprocess_all.
    Containers::CNamedAttributes variables;
    variables.SetValue(idName.c_str(), (std::string(GetText(attributes, "id")) + "[]").c_str());
    variables.SetValue(indexName.c_str(), "0");
    // A failed replay ends the work on this collection but does not fail the pass.
    if (!ReplayRecording(*content, variables) || !isAllPreprocessed)
        return true;
    // A huge max_count ends with the parse's element budget: each replay counts.
    const int replays = std::min(maxCount, kMaxCollectionItems);
    // Ids spelled with the index differ from item to item, so the content is played once per
    // index. With max_count 3 the indexes are 0, 1 and 2, which makes four replays together with
    // the general one. Only the index variable changes; the id variable keeps its "[]" form.
    for (int index = 0; index < replays; ++index)
    {
        variables.SetValue(indexName.c_str(), std::to_string(index).c_str());
        if (!ReplayRecording(*content, variables))
            break;
    }
    return true;
}

bool CSkinModelFactory::PreParseForEachEnd()
{
    const CAttributes* attributes = nullptr;
    const std::unique_ptr<IParsedTemplate> content(parser->StopRecording(&attributes));
    // Held for the same reason as in PreParseCollectionEnd: the replay may start another
    // recording, which assigns the member.
    const std::unique_ptr<Containers::CNamedAttributes> kept = std::move(recordedAttributes);
    if (content == nullptr)
        return true;
    std::string idName;
    std::string indexName;
    GetItemVariableNames(attributes, idName, indexName);
    Containers::CNamedAttributes variables;
    variables.SetValue(idName.c_str(), (std::string(GetText(attributes, "id")) + "[]").c_str());
    variables.SetValue(indexName.c_str(), "0");
    // Each source collection gets an id variable of its own besides the general one. With a source
    // "rows" and an item_name of "cell", "rows_cell_id" is set to "rows[]". Without an item_name
    // the variable is "rows_item_id".
    for (const Core::CCharString& source : SplitIdList(GetText(attributes, "collection_id")))
    {
        const std::string name = std::string(source.c_str()) + "_" + idName;
        variables.SetValue(name.c_str(), (std::string(source.c_str()) + "[]").c_str());
    }
    (void)ReplayRecording(*content, variables);
    // The content is played just once, with index 0, and a failure of that replay does not fail
    // the pass.
    return true;
}

} // namespace Mirren::AppEngine
