// The creators of the MODEL elements that make selectors: model objects standing for one member,
// chosen by an index, of a list of parameters, strings or custom properties bound in the
// factory's linking step, with the index (and, for read-only parameters, whether it designates a
// bound target) exposed as sub-objects. Not RT: parse time only.
#include "Mirren/AppEngine/ConnectCommand.h"
#include "Mirren/AppEngine/ModelFactoryOperations.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ModelObjectWrappers.h"

#include <type_traits>
#include <vector>

namespace Mirren::AppEngine
{
namespace ModelSelectorElements
{
namespace
{

using Containers::IConstNamedAttributes;
using Core::CCharString;
using DataModel::Objects::CParamInfo;

// What tells the six elements apart besides their selector class.
struct SSelectorKind
{
    // The word of the messages: "param selector", "string selector", "property selector".
    const char* word;
    // The attribute naming the targets.
    const char* targetsName;
    // Whether "weak_link" may let targets go unbound silently.
    bool hasWeakLink;
};

constexpr SSelectorKind kParamSelectorKind{"param selector", "param_ids", false};
constexpr SSelectorKind kConstParamSelectorKind{"param selector", "param_ids", true};
constexpr SSelectorKind kStringSelectorKind{"string selector", "string_ids", false};
constexpr SSelectorKind kPropertySelectorKind{"property selector", "object_ids", false};

void LogMissing(CSkinModelFactory& factory, const SSelectorKind& kind, const char* field)
{
    Core::IMessageLog* const log = factory.GetMessageLog();
    if (log == nullptr)
        return;
    CCharString message("Cannot create ");
    message.Append(kind.word);
    message.Append(", ");
    message.Append(field);
    message.Append(" field is empty.");
    log->Log(Core::kMessageTypeError, message.c_str(), Core::kMessageLevelEssential);
}

// id + "." + name when the skin refers to it; empty otherwise.
[[nodiscard]] CCharString GetReferencedSubId(const CSkinModelFactory& factory, const char* id,
                                             const char* name)
{
    ISkinModelExposure* const referenced = factory.GetRequiredIds();
    CCharString subId(id);
    subId.Append(".");
    subId.Append(name);
    if (referenced != nullptr && !referenced->IsExposed(subId.c_str()))
        return {};
    return subId;
}

// Registers "<id>.selected_index" over selector, from -1 to count - 1 (its default 0 is the
// description's only: the selector keeps -1 until something selects). Sets index to the wrapper,
// or leaves it null when the skin does not refer to it. False when the registration failed.
template<typename Selector>
bool ExposeSelectedIndex(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                         const char* id, Selector& selector, int count,
                         DataModel::IParamObject*& index)
{
    index = nullptr;
    const CCharString subId(GetReferencedSubId(factory, id, "selected_index"));
    if (subId.IsEmpty())
        return true;
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, subId.c_str());
    const bool isRead = factory.ReadSubObjectInfo(info, attributes, "selected_index");
    info.SetMin(-1.0);
    info.SetMax(count - 1.0);
    info.SetDefault(0.0);
    info.SetType(DataModel::Objects::kParamTypeInteger);
    index = DataModel::CreateCaptureValueWrapper<DataModel::TSelectedIndexWrapper<Selector>>(
        &selector, info, &Selector::GetSelectedIndex, &Selector::SetSelectedIndex, nullptr,
        nullptr);
    return factory.GetModel()->AddParam(subId.c_str(), index, factory.GetRequiredIds(), true) &&
           isRead;
}

// Registers "<id>.is_target_valid" over a read-only parameter selector; it is notified, and
// shares its gesture, with index when there is one, and otherwise never signals.
bool ExposeTargetValidity(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                          const char* id, DataModel::CConstParamSelector& selector,
                          DataModel::IParamObject* index)
{
    const CCharString subId(GetReferencedSubId(factory, id, "is_target_valid"));
    if (subId.IsEmpty())
        return true;
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, subId.c_str());
    const bool isRead = factory.ReadSubObjectInfo(info, attributes, "is_target_valid");
    info.SetMin(0.0);
    info.SetMax(1.0);
    info.SetDefault(0.0);
    info.SetType(DataModel::Objects::kParamTypeBoolean);
    using DataModel::CTargetValidWrapper;
    auto* const validity = DataModel::CreateConstCaptureValueWrapper<CTargetValidWrapper>(
        &selector, info, &DataModel::CConstParamSelector::IsTargetValid,
        index != nullptr ? &index->GetValueChangedEvent() : nullptr, index);
    return factory.GetModel()->AddConstParam(subId.c_str(), validity, factory.GetRequiredIds(),
                                             true) &&
           isRead;
}

// The registration of a selector under its id, by the kind of model object it is.
template<typename Selector>
bool RegisterSelector(ISkinModel& model, const char* id, Selector* selector,
                      const ISkinModelExposure* filter)
{
    using namespace DataModel;
    if constexpr (std::is_same_v<Selector, CParamSelector>)
        return model.AddParam(id, selector, filter, true);
    else if constexpr (std::is_same_v<Selector, CConstParamSelector>)
        return model.AddConstParam(id, selector, filter, true);
    else if constexpr (std::is_same_v<Selector, CStringSelector>)
        return model.AddString(id, selector, filter, true);
    else if constexpr (std::is_same_v<Selector, CConstStringSelector>)
        return model.AddConstString(id, selector, filter, true);
    else if constexpr (std::is_same_v<Selector, CPropertySelector>)
        return model.AddProperty(id, selector, filter, true);
    else
        return model.AddConstProperty(id, selector, filter, true);
}

// Makes the selector of an element the skin refers to, queues one binding per target id (required
// unless "weak_link" is on for a kind that has it) and exposes its sub-objects. Selector is one
// of the six classes; its targets are looked up as its TargetType (writable for a writable one).
template<typename Selector, const SSelectorKind& Kind>
bool CreateSelector(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    using Target = typename Selector::TargetType;
    const char* const id = attributes.GetValue("id");
    if (id == nullptr || *id == 0)
    {
        LogMissing(factory, Kind, "id");
        return false;
    }
    ISkinModelExposure* const referenced = factory.GetRequiredIds();
    if (referenced != nullptr && !referenced->IsExposed(id))
        return true;
    auto* const selector = new Selector();
    ISkinModel& model = *factory.GetModel();
    if (!RegisterSelector(model, id, selector, referenced))
        return false;
    model.AddDisconnect(selector, false);
    const char* const targets = attributes.GetValue(Kind.targetsName);
    if (targets == nullptr || *targets == 0)
    {
        LogMissing(factory, Kind, Kind.targetsName);
        return false;
    }
    const bool isRequired = !(Kind.hasWeakLink && attributes.IsTrue("weak_link"));
    const std::vector<CCharString> ids = SplitIdList(targets);
    for (const CCharString& target : ids)
        factory.AddLinkCommand(new TConnectCommand<Selector, Target>(
            factory.GetObjects(), selector, &Selector::AddTarget, target.c_str(), isRequired));
    DataModel::IParamObject* index = nullptr;
    bool result = ExposeSelectedIndex(factory, attributes, id, *selector,
                                      static_cast<int>(ids.size()), index);
    if constexpr (std::is_same_v<Selector, DataModel::CConstParamSelector>)
        result = ExposeTargetValidity(factory, attributes, id, *selector, index) && result;
    return result;
}

using namespace DataModel;

const CModelElementCreatorRegistration
    kParamSelector("PARAM_SELECTOR", &CreateSelector<CParamSelector, kParamSelectorKind>);
const CModelElementCreatorRegistration
    kConstParamSelector("CONST_PARAM_SELECTOR",
                        &CreateSelector<CConstParamSelector, kConstParamSelectorKind>);
const CModelElementCreatorRegistration
    kStringSelector("STRING_SELECTOR", &CreateSelector<CStringSelector, kStringSelectorKind>);
const CModelElementCreatorRegistration
    kConstStringSelector("CONST_STRING_SELECTOR",
                         &CreateSelector<CConstStringSelector, kStringSelectorKind>);
const CModelElementCreatorRegistration
    kPropertySelector("PROPERTY_SELECTOR",
                      &CreateSelector<CPropertySelector, kPropertySelectorKind>);
const CModelElementCreatorRegistration
    kConstPropertySelector("CONST_PROPERTY_SELECTOR",
                           &CreateSelector<CConstPropertySelector, kPropertySelectorKind>);

} // namespace
} // namespace ModelSelectorElements
} // namespace Mirren::AppEngine
