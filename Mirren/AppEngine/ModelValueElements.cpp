// The creators of the MODEL elements that declare stored values: parameters, strings, curves,
// surfaces, custom properties, groups, and the lists of persistent and exposed ids. Not RT: parse
// time only.
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/AppScriptEngine.h"
#include "Mirren/AppEngine/ConnectCommand.h"
#include "Mirren/AppEngine/EventConnector.h"
#include "Mirren/AppEngine/GroupModelListener.h"
#include "Mirren/AppEngine/PropertyInitLoadHandlerFactory.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/Wildcard.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"

#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;

// Adds the objects that a group's deferred bindings find, under the names they hand over.
class CGroupMemberAdder final
{
public:
    explicit CGroupMemberAdder(DataModel::CObjectsGroup& group) : group(group) {}
    void Add(const char* name, Runtime::IDynamicObject& object)
    {
        (void)group.AddObject(name, &object);
    }

private:
    DataModel::CObjectsGroup& group;
};

// The items of a ";"-separated list, empty ones included; an absent list has none.
[[nodiscard]] std::vector<std::string> SplitList(const char* text)
{
    // "a;;b" gives "a", "" and "b", "a;" gives "a" and "", and an empty text gives one empty item.
    // Keeping the empty ones matters to CreateGroup, which matches ids and aliases by position.
    std::vector<std::string> items;
    if (text == nullptr)
        return items;
    const std::string list(text);
    size_t start = 0;
    for (;;)
    {
        // For "a;b" the first search finds 1, substr(0, 1) gives "a" and start becomes 2. The next
        // search finds nothing, and npos as the length takes the rest, "b". After a trailing
        // separator start equals the length, where substr still validly returns an empty string.
        const size_t end = list.find(';', start);
        items.push_back(list.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}

using StartMember = CSkinModelFactory::StartMember;

// The member is a template argument, so each instantiation is a plain function whose address can
// be given to a registration at the end of the file.
template<StartMember Member>
bool Create(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    return (factory.*Member)(attributes);
}

} // namespace

// A null return has two meanings, told apart by result. A missing id is logged and sets result to
// false, while an id that is not wanted leaves it true. Callers return result as it is, so a
// filtered element counts as a success.
const char* CSkinModelFactory::GetCreatedId(const IConstNamedAttributes& attributes,
                                            const char* kind, bool& result)
{
    const char* const id = attributes.GetValue("id");
    result = true;
    if (id == nullptr || *id == 0)
    {
        Core::CCharString message("Cannot create ");
        message.Append(kind);
        message.Append(", id field is empty.");
        Log(message.c_str(), Core::kMessageTypeError);
        result = false;
        return nullptr;
    }
    // Without requiredIds there is no filter and every id that is not empty is accepted.
    if (requiredIds != nullptr && !requiredIds->IsExposed(id))
        return nullptr;
    return id;
}

bool CSkinModelFactory::CreateParam(const IConstNamedAttributes& attributes)
{
    bool result = true;
    const char* const id = GetCreatedId(attributes, "parameter", result);
    if (id == nullptr)
        return result;
    auto* const param = new DataModel::Objects::CCaptureParam();
    // Clamping is the default; only a clip_value of "false" turns it off.
    param->isClamping = !attributes.IsValue("clip_value", "false");
    // A failed read does not stop the creation: the parameter is still registered, the failure is
    // returned at the end and only the script is left out. The start value comes from the
    // description, so it can be set only after this read.
    result = ReadParamInfo(param->GetWritableInfo(), attributes, nullptr);
    param->SetValue(param->GetInfo().GetDefault());
    // A refusal ends the creation here, with no flags registered and no script connected. The
    // other creators in this file carry on after theirs.
    if (!model->AddCaptureParam(id, param, requiredIds, true))
        return false;
    RegisterObjectFlags(id, attributes);
    if (result)
        ConnectValueChangedScript(*param, id, attributes.GetValue("on_value_changed_script"));
    return result;
}

void CSkinModelFactory::ConnectValueChangedScript(DataModel::Objects::CCaptureParam& param,
                                                  const char* id, const char* script)
{
    if (script == nullptr || isScriptsOff)
        return;
    // A cast of null gives null, so this one test covers both a missing engine and one that cannot
    // compile script commands. In either case the parameter simply stays without its script.
    auto* const compiler = dynamic_cast<IScriptCommandCompiler*>(GetScriptEngine());
    if (compiler == nullptr)
        return;
    // The position goes along with the script: a current line of 12 is passed as 11. Without a
    // parser the file is null and the line is 0.
    Core::ICommand* const command = compiler->CreateScriptCommand(
        script, id, parser != nullptr ? parser->GetCurrentFile() : nullptr,
        parser != nullptr ? parser->GetCurrentLine() - 1 : 0);
    if (command == nullptr)
        return;
    // The connector below gets only a plain pointer to the command, so the command is first given
    // to the model, wrapped in an adapter that lets it be held as an owned object.
    model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
    model->AddDisconnect(new CEventConnector(&param.GetValueChangedEvent(), command), true);
}

bool CSkinModelFactory::CreateString(const IConstNamedAttributes& attributes)
{
    bool result = true;
    const char* const id = GetCreatedId(attributes, "string", result);
    if (id == nullptr)
        return result;
    auto* const string = new DataModel::Objects::CCaptureString();
    // The result reports only how the description was read. Whether the model accepted the string
    // is deliberately dropped below, and the flags are registered either way.
    result = ReadStringInfo(string->GetWritableInfo(), attributes, nullptr);
    string->SetValue(string->GetInfo().GetDefault());
    (void)model->AddString(id, string, requiredIds, true);
    RegisterObjectFlags(id, attributes);
    return result;
}

bool CSkinModelFactory::CreateCurve(const IConstNamedAttributes& attributes)
{
    bool result = true;
    const char* const id = GetCreatedId(attributes, "curve", result);
    if (id == nullptr)
        return result;
    auto* const curve = new DataModel::Objects::CCaptureCurve();
    auto& info = curve->GetWritableInfo();
    // In the reads that follow, the call stands to the left of && result, so each axis is read
    // even after an earlier one failed. Swapping the operands would leave the remaining axes
    // unread after the first error.
    result = ReadObjectInfo(info, attributes, nullptr);
    // The axes are read in place: their text sub-objects keep pointing at them, so that a later
    // write through one reaches the curve. The model releases the curve after it has
    // disconnected them, also when the curve's registration below is refused.
    result = ReadParamInfo(info.GetWritableInputInfo(), attributes, "x_") && result;
    CParamInfo& valueAxis = info.GetWritableValueInfo();
    result = ReadParamInfo(valueAxis, attributes, "y_") && result;
    // The curve starts out flat at the default of its value axis: with a y default of 0.5 it
    // yields 0.5 for every x. The y_ attributes must therefore be read before this line.
    const Math::CConstantFunction constant(valueAxis.GetDefault());
    curve->SetValue(constant);
    // Here a refused registration does make the result false, unlike for strings, properties and
    // groups, but the flags are still registered.
    result = model->AddCurve(id, curve, requiredIds, true) && result;
    RegisterObjectFlags(id, attributes);
    return result;
}

bool CSkinModelFactory::CreateSurface(const IConstNamedAttributes& attributes)
{
    bool result = true;
    const char* const id = GetCreatedId(attributes, "surface", result);
    if (id == nullptr)
        return result;
    auto* const surface = new DataModel::Objects::CCaptureSurface();
    auto& info = surface->GetWritableInfo();
    result = ReadObjectInfo(info, attributes, nullptr);
    // In place, as the axes of a curve.
    result = ReadParamInfo(info.GetWritableXInfo(), attributes, "x_") && result;
    result = ReadParamInfo(info.GetWritableYInfo(), attributes, "y_") && result;
    CParamInfo& z = info.GetWritableZInfo();
    result = ReadParamInfo(z, attributes, "z_") && result;
    // The surface starts at the z default for every pair of x and y, so the z_ attributes have to
    // be read first. As with a curve, a failed read does not prevent this.
    const Math::CConstantBinaryFunction constant(z.GetDefault());
    surface->SetValue(constant);
    result = model->AddSurface(id, surface, requiredIds, true) && result;
    RegisterObjectFlags(id, attributes);
    return result;
}

bool CSkinModelFactory::CreateProperty(const IConstNamedAttributes& attributes)
{
    bool result = true;
    const char* const id = GetCreatedId(attributes, "property", result);
    if (id == nullptr)
        return result;
    // Taken before the property, so that it is released after it.
    auto* const context = new CPropertyInitLoadHandlerFactory(*model);
    model->AddOwnedObject(
        new CoreUtilities::TDestroyAdapter<CPropertyInitLoadHandlerFactory>(context));
    // The property is tied to its context from construction on. No start value is set here, unlike
    // for the other value kinds, whose descriptions supply a default.
    auto* const property = new DataModel::Objects::CCaptureCustomProperty(context);
    result = ReadObjectInfo(property->GetWritableInfo(), attributes, nullptr);
    (void)model->AddProperty(id, property, requiredIds, true);
    RegisterObjectFlags(id, attributes);
    return result;
}

bool CSkinModelFactory::CreateGroup(const IConstNamedAttributes& attributes)
{
    bool result = true;
    const char* const id = GetCreatedId(attributes, "group", result);
    if (id == nullptr)
        return result;
    auto* const group = new DataModel::CObjectsGroup();
    // A description that fails to read only marks the result. The group is still registered and
    // its members are still bound.
    result = ReadObjectInfo(group->GetInfo(), attributes, nullptr);
    // Registered first, so that the group outlives the helpers below that point into it.
    (void)model->AddObjectsGroupDisconnect(id, group, requiredIds, true);
    auto* const adder = new CGroupMemberAdder(*group);
    model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CGroupMemberAdder>(adder));
    // Ids and aliases are matched by position. With ids "a;b;c" and aliases "x;y", a goes in as x,
    // b as y, and c has a null alias. Surplus aliases are ignored, and without object_ids the
    // group gets no bindings.
    const std::vector<std::string> ids = SplitList(attributes.GetValue("object_ids"));
    const std::vector<std::string> aliases = SplitList(attributes.GetValue("object_aliases"));
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const char* alias = i < aliases.size() ? aliases[i].c_str() : nullptr;
        // An empty alias inside the list, as the first one in ";y", is reported and makes the
        // result false. Its object is still bound, with a null alias as if the list had ended
        // before it.
        if (alias != nullptr && *alias == 0)
        {
            Log("Cannot create group with empty alias.", Core::kMessageTypeError);
            result = false;
            alias = nullptr;
        }
        if (ids[i].find('*') == std::string::npos)
        {
            // An id without a wildcard is bound by a queued link command, not looked up now, so
            // the object need not exist yet when the group's element is read.
            AddLinkCommand(new TConnectByRefWithIdCommand<CGroupMemberAdder, Runtime::IDynamicObject>(
                objects, adder, &CGroupMemberAdder::Add, ids[i].c_str(), alias));
            continue;
        }
        // An id with a wildcard can stand for many objects, so it gets a listener on the
        // dictionary instead of a single binding. The model takes the listener for disconnecting,
        // and its Start is queued with the other link commands, not called here.
        auto* const listener = new CGroupModelListener(objects, group, ids[i].c_str(), alias);
        model->AddDisconnect(listener, true);
        AddLinkCommand(new Core::TReturnCommand<CGroupModelListener, bool>(
            listener, &CGroupModelListener::Start));
    }
    RegisterObjectFlags(id, attributes);
    return result;
}

bool CSkinModelFactory::CreatePersistentObjects(const IConstNamedAttributes& attributes)
{
    // Two attribute names are accepted because two elements share this creator. param_ids wins
    // whenever it is present, even if empty, and object_ids is then not looked at.
    const char* const list = attributes.GetValue("param_ids");
    AddIdList(list != nullptr ? list : attributes.GetValue("object_ids"), &persistentIds);
    return true;
}

bool CSkinModelFactory::CreateExposedObjects(const IConstNamedAttributes& attributes)
{
    // When the model is already pre-parsed, or there is nowhere to collect the ids, the element is
    // accepted without effect and still counts as a success.
    if (!isPreParsed && exposedIds != nullptr)
        AddIdList(attributes.GetValue("object_ids"), exposedIds);
    return true;
}

namespace
{

// Nothing in this file reads these constants. They exist for their constructors, which run during
// static initialization and receive an element name with its creator. A new element needs a
// registration of its own here.
const CModelElementCreatorRegistration kParam("PARAM", &Create<&CSkinModelFactory::CreateParam>);
const CModelElementCreatorRegistration kString("STRING",
                                               &Create<&CSkinModelFactory::CreateString>);
const CModelElementCreatorRegistration kCurve("CURVE", &Create<&CSkinModelFactory::CreateCurve>);
const CModelElementCreatorRegistration kSurface("SURFACE",
                                                &Create<&CSkinModelFactory::CreateSurface>);
const CModelElementCreatorRegistration kProperty("PROPERTY",
                                                 &Create<&CSkinModelFactory::CreateProperty>);
const CModelElementCreatorRegistration kGroup("GROUP", &Create<&CSkinModelFactory::CreateGroup>);
const CModelElementCreatorRegistration
    kPersistentObjects("PERSISTENT_OBJECTS", &Create<&CSkinModelFactory::CreatePersistentObjects>);
// A second element name for the same creator, so both kinds of list end up in persistentIds.
const CModelElementCreatorRegistration
    kPersistentParams("PERSISTENT_PARAMS", &Create<&CSkinModelFactory::CreatePersistentObjects>);
const CModelElementCreatorRegistration
    kExposedObjects("EXPOSED_OBJECTS", &Create<&CSkinModelFactory::CreateExposedObjects>);

} // namespace

} // namespace Mirren::AppEngine
