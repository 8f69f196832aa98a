// The skin model's derived values: parameters and strings that show one property of a registered
// object (a parameter's default, range, unit and name, whether a value is within a gesture), each
// a value wrapper over the object or its description, described once at registration, and
// notifying through the event that tells of that property's changes.
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/StringLength.h"

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Destroy.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/CoreUtilities/EventProviderMux.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureParamToStringLink.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureValueWrapper.h"
#include "Mirren/DataModel/CaptureValueWrapperCreation.h"
#include "Mirren/DataModel/ConstCaptureValueWrapper.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ActionInfo.h"
#include "Mirren/DataModel/DefaultGetValueConverter.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ModelObjectWrappers.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::DefaultGetValueConverter;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IParamInfo;
using NumberConverter = DefaultGetValueConverter<double, double, double>;
using TextConverter = DefaultGetValueConverter<const char*, const char*, const char*>;

// Read from a parameter's description.
using CNumberOfInfo = DataModel::TConstCaptureValueWrapper<IConstParamInfo, IConstParamInfo,
                                                           CParamInfo, double, NumberConverter>;
using CUnitOfInfo = DataModel::TConstCaptureValueWrapper<IConstParamInfo, IConstStringInfo,
                                                         CStringInfo, const char*, TextConverter>;
using CNameOfInfo =
    DataModel::TConstCaptureValueWrapper<DataModel::IConstObjectInfo, IConstStringInfo,
                                         CStringInfo, const char*, TextConverter>;
// Read from and written to an editable parameter's description.
using CEditableNumber = DataModel::TCaptureValueWrapper<IParamInfo, IConstParamInfo, CParamInfo,
                                                        double, double, NumberConverter,
                                                        IConstParamInfo>;
using CEditableUnit = DataModel::TCaptureValueWrapper<IParamInfo, IConstStringInfo, CStringInfo,
                                                      const char*, const char*, TextConverter,
                                                      IConstParamInfo>;
using CEditableName =
    DataModel::TCaptureValueWrapper<DataModel::IObjectInfo, IConstStringInfo, CStringInfo,
                                    const char*, const char*, TextConverter,
                                    DataModel::IConstObjectInfo>;
using DataModel::CCaptureStateWrapper;

using CLengthOfString =
    DataModel::TConstCaptureValueWrapper<CStringLength, IConstParamInfo, CParamInfo, int,
                                         DefaultGetValueConverter<int, double, double>>;
using CDefaultOfString = DataModel::TConstCaptureValueWrapper<IConstStringInfo, IConstStringInfo,
                                                              CStringInfo, const char*,
                                                              TextConverter>;
using CRunningState =
    DataModel::TConstCaptureValueWrapper<DataModel::Objects::IConstAction, IConstParamInfo,
                                         CParamInfo, bool,
                                         DefaultGetValueConverter<bool, double, double>>;

// Upper end of the range that describes a ".length" value. It is description only:
// CStringLength::GetLength returns its count without comparing it with this bound.
constexpr double kLongestText = 1e16;
// The largest finite double. Used with both signs it gives a range that excludes no finite number
// and needs no infinities.
constexpr double kFullRange = std::numeric_limits<double>::max();

// A null filter admits every name. A name that the filter does not expose is skipped by the
// callers, which count that as success and not as a failed registration.
[[nodiscard]] bool IsAdmitted(const ISkinModelExposure* filter, const std::string& name)
{
    return filter == nullptr || filter->IsExposed(name.c_str());
}

// The parent's name followed by what the derived value shows of it.
[[nodiscard]] std::string DerivedName(const DataModel::IConstObjectInfo& parent,
                                      const char* what)
{
    // The name may be null, and building a std::string from null is undefined, so null counts as
    // empty text: "Gain" with " Min" gives "Gain Min", a nameless parent gives just " Min".
    const char* const name = parent.GetName();
    return std::string(name == nullptr ? "" : name) + what;
}

// A copy of parent named for what it shows.
[[nodiscard]] CParamInfo CopyNamed(const IConstParamInfo& parent, const char* what)
{
    CParamInfo info(parent);
    info.SetName(DerivedName(parent, what).c_str());
    return info;
}

// Text descriptions are made afresh instead of copied, so only the parent's name carries over. The
// callers pass as defaultText what the shown property reads at that moment, such as the present
// unit.
[[nodiscard]] CStringInfo TextInfo(const DataModel::IConstObjectInfo& parent, const char* what,
                                   const char* defaultText)
{
    return CStringInfo(DerivedName(parent, what).c_str(), nullptr, defaultText);
}

template<class T>
void Destroy(T* object)
{
    delete object;
}

} // namespace

// Makes one derived value and enters it under name. make runs only after the filter has admitted
// name, and it is not kept, so it may capture the caller's locals by reference. companion is an
// object that the value depends on, or null; the unique_ptr holds it until the entry is accepted,
// so the early returns destroy it as well. The result is false only when the entry or its event
// was refused, never because of the filter.
template<class Make>
bool CSkinModel::AddDerivedValue(const std::string& name, const Filter* filter, Make make,
                                 std::unique_ptr<Core::IDestroy> companion)
{
    if (!IsAdmitted(filter, name))
        return true;
    auto* const value = make();
    using Value = std::remove_pointer_t<decltype(value)>;
    Runtime::IDynamicObject* const entry = MakeBuilder().CreateCaptureDynamicObject(value, false, 0);
    // A refused entry is destroyed by the dictionary; the value and its companion go with it here.
    if (!objects.AddObject(name.c_str(), entry, true))
    {
        // Deleting by hand keeps the order right on this path too: the value goes first, and
        // companion, being a parameter, is destroyed only once the function is left.
        Destroy(value);
        return false;
    }
    // The companion goes first, so that it is destroyed after the value reading through it.
    if (companion != nullptr)
        AddOwnedObject(companion.release());
    // The adapter is made for the exact type that make returned, which lets the model's owned
    // objects include wrappers of many types.
    AddOwnedObject(new CoreUtilities::TDestroyAdapter<Value>(value));
    // A false result from here does not undo the steps above: the value stays entered and owned,
    // and the caller learns only that something failed.
    return AddValueChangedEvent(name.c_str(), *value, filter);
}

// Adds the read-only values of a parameter. For the id "gain" these are "gain.default",
// "gain.min", "gain.max", "gain.unit" and "gain.name", followed by "gain.text_value" and
// "gain.capturing" from the two calls at the end. The wrappers point at the parameter's own
// description, so param has to live as long as they do.
bool CSkinModel::RegisterParamSubObjects(const char* id, ConstParam& param, const Filter* filter)
{
    const std::string base(id);
    // Const is cast away to get the pointer that the wrappers and the event need; what is used
    // through it here are getters and the changed event, so the description is not modified.
    auto* const info = const_cast<IConstParamInfo*>(&param.GetInfo());
    // The description's single changed event serves all five values below; there is no separate
    // event for the minimum, the unit or the name.
    Core::IEventProvider* const changed = &info->GetChangedEvent();
    // Each number's description, a copy of the parameter's named for what it shows, is made only
    // for a number the skin uses.
    const auto number = [&](const char* what, CNumberOfInfo::Getter getter, auto adjust)
    {
        // Captures by value, because this inner callable outlives the call that makes it: what,
        // getter and adjust are parameters of the outer lambda and are gone when AddDerivedValue
        // runs make.
        return [=]
        {
            CParamInfo description = CopyNamed(*info, what);
            adjust(description);
            return DataModel::CreateConstCaptureValueWrapper<CNumberOfInfo>(
                info, description, getter, changed, nullptr);
        };
    };
    // Every entry is tried even after one was refused.
    bool result = true;
    // The call stands to the left of && on purpose. With result first, one earlier failure would
    // short-circuit the expression and the remaining values would not be registered.
    result = AddDerivedValue(base + ".default", filter,
                             number(" Default", &IConstParamInfo::GetDefault, [](CParamInfo&) {}),
                             nullptr) &&
             result;
    // The copied range is narrowed to the one number shown. For a parameter from -60 to 12, the
    // copy for ".min" already starts at -60, and setting its maximum and default to -60 makes -60
    // its whole range.
    result = AddDerivedValue(base + ".min", filter,
                             number(" Min", &IConstParamInfo::GetMin,
                                    [info](CParamInfo& minInfo)
                                    {
                                        minInfo.SetMax(info->GetMin());
                                        minInfo.SetDefault(info->GetMin());
                                    }),
                             nullptr) &&
             result;
    // The mirror case of ".min": for a parameter from -60 to 12 the copy already ends at 12, so
    // raising its minimum and default to 12 leaves just 12.
    result = AddDerivedValue(base + ".max", filter,
                             number(" Max", &IConstParamInfo::GetMax,
                                    [info](CParamInfo& maxInfo)
                                    {
                                        maxInfo.SetMin(info->GetMax());
                                        maxInfo.SetDefault(info->GetMax());
                                    }),
                             nullptr) &&
             result;
    const CStringInfo unitInfo = TextInfo(*info, " Unit", info->GetUnit());
    // Capturing by reference is enough here, unlike in number: the lambda is run, if at all,
    // inside this call, while unitInfo and the other locals still exist.
    result = AddDerivedValue(base + ".unit", filter,
                             [&]
                             {
                                 return DataModel::CreateConstCaptureValueWrapper<CUnitOfInfo>(
                                     info, unitInfo, &IConstParamInfo::GetUnit, changed,
                                     nullptr);
                             },
                             nullptr) &&
             result;
    // Two different names meet here: for a parameter called "Gain" the value's own name is "Gain
    // Name", while its default text is "Gain".
    const CStringInfo nameInfo = TextInfo(*info, " Name", info->GetName());
    result = AddDerivedValue(base + ".name", filter,
                             [&]
                             {
                                 return DataModel::CreateConstCaptureValueWrapper<CNameOfInfo>(
                                     info, nameInfo, &DataModel::IConstObjectInfo::GetName,
                                     changed, nullptr);
                             },
                             nullptr) &&
             result;
    result = RegisterTextValue(id, param, filter) && result;
    return RegisterCapturingState(id, param, filter) && result;
}

// Adds the parameter's value as text under "<id>.text_value", a string object of its own that a
// link keeps filled from param. The string gets sub-objects like a registered string, for example
// "gain.text_value.length". If the filter does not admit "<id>.text_value" itself, those are not
// tried either, even where the filter would admit them.
bool CSkinModel::RegisterTextValue(const char* id, ConstParam& param, const Filter* filter)
{
    const std::string name = std::string(id) + ".text_value";
    if (!IsAdmitted(filter, name))
        return true;
    // The unique_ptr owns the string until the dictionary has taken the entry, so the early return
    // after a refusal frees it.
    auto string = std::make_unique<DataModel::Objects::CCaptureString>();
    string->GetWritableInfo().SetName(DerivedName(param.GetInfo(), " Value").c_str());
    // Read-only through the dictionary: only the link writes it.
    ConstString* const face = string.get();
    if (!objects.AddObject(name.c_str(), MakeBuilder().CreateCaptureDynamicObject(face, false, 0),
                           true))
        return false;
    // From here the model owns the string. The steps below no longer return early: a failure in
    // one of them is only noted in result, and the link is made all the same.
    DataModel::Objects::CCaptureString* const text = string.release();
    AddOwnedObject(new CoreUtilities::TDestroyAdapter<DataModel::Objects::CCaptureString>(text));
    bool result = AddValueChangedEvent(name.c_str(), *text, filter);
    result = RegisterStringSubObjects(name.c_str(), *text, filter) && result;
    result = AddMetadataObjects(name.c_str(), text->GetInfo().GetMetadata(), filter) && result;
    // The link works between param and text and keeps neither alive, so both have to exist until
    // it is disconnected. The template is set before the link is enabled, so that it does not
    // start without one.
    auto* const link = new DataModel::Objects::CCaptureParamToStringLink(&param, text);
    link->GetText().SetTemplate("{text_value}");
    link->SetEnabled(true);
    // Paused and resumed with the model, disconnected when it is cleared.
    AddDisconnectAndPause(link, true);
    return result;
}

// The counterpart of RegisterParamSubObjects for a parameter whose description may be changed: the
// same suffixes, but ".default", ".min", ".max", ".unit" and ".name" also take a setter, so
// writing "gain.max" changes the range of the parameter itself. ".text_value" and ".capturing"
// stay read-only.
bool CSkinModel::RegisterEditableParamSubObjects(const char* id,
                                                 DataModel::Objects::CCaptureParam& param,
                                                 const Filter* filter)
{
    const std::string base(id);
    IParamInfo* const info = &param.GetWritableInfo();
    // Writes made through one of these values land in the same description that the others read,
    // and this one event is what they all notify through.
    Core::IEventProvider* const changed = &info->GetChangedEvent();
    // Each number's description, a copy of the parameter's named for what it shows and free to
    // take any value, is made only for a number the skin uses.
    const auto number = [&](const char* what, CEditableNumber::Getter getter,
                            CEditableNumber::Setter setter, auto adjust)
    {
        // By value for the same reason as in RegisterParamSubObjects: the parameters of the outer
        // lambda no longer exist when make is run.
        return [=]
        {
            CParamInfo description = CopyNamed(*info, what);
            adjust(description);
            // The copied range describes the parameter, not its bounds. With a copied range of 0
            // to 1, a new maximum of 10 would lie outside the description of ".max" itself, so
            // both ends are opened up after adjust has run.
            description.SetMin(-kFullRange);
            description.SetMax(kFullRange);
            return DataModel::CreateCaptureValueWrapper<CEditableNumber>(
                info, description, getter, setter, changed, nullptr);
        };
    };
    bool result = true;
    // Nothing to adjust: the copy already carries the parameter's default, which thus becomes the
    // default of ".default" as well.
    result = AddDerivedValue(base + ".default", filter,
                             number(" Default", &IConstParamInfo::GetDefault,
                                    &IParamInfo::SetDefault, [](CParamInfo&) {}),
                             nullptr) &&
             result;
    // The default of ".min" is the bound found at registration. If the minimum is 0 now and is
    // later set to -5, the value reads -5 while its default remains 0.
    result =
        AddDerivedValue(base + ".min", filter,
                        number(" Min", &IConstParamInfo::GetMin, &IParamInfo::SetMin,
                               [info](CParamInfo& minInfo) { minInfo.SetDefault(info->GetMin()); }),
                        nullptr) &&
        result;
    // As with ".min", the present bound is remembered as the default, so the original maximum can
    // still be read from the description after ".max" was written.
    result =
        AddDerivedValue(base + ".max", filter,
                        number(" Max", &IConstParamInfo::GetMax, &IParamInfo::SetMax,
                               [info](CParamInfo& maxInfo) { maxInfo.SetDefault(info->GetMax()); }),
                        nullptr) &&
        result;
    const CStringInfo unitInfo = TextInfo(*info, " Unit", info->GetUnit());
    result = AddDerivedValue(base + ".unit", filter,
                             [&]
                             {
                                 return DataModel::CreateCaptureValueWrapper<CEditableUnit>(
                                     info, unitInfo, &IConstParamInfo::GetUnit,
                                     &IParamInfo::SetUnit, changed, nullptr);
                             },
                             nullptr) &&
             result;
    const CStringInfo nameInfo = TextInfo(*info, " Name", info->GetName());
    // CEditableName is declared on IObjectInfo, which has both the getter and the setter of the
    // name, so the pointer is converted to that interface first.
    DataModel::IObjectInfo* const named = info;
    result = AddDerivedValue(base + ".name", filter,
                             [&]
                             {
                                 return DataModel::CreateCaptureValueWrapper<CEditableName>(
                                     named, nameInfo, &DataModel::IConstObjectInfo::GetName,
                                     &DataModel::IObjectInfo::SetName, changed, nullptr);
                             },
                             nullptr) &&
             result;
    result = RegisterTextValue(id, param, filter) && result;
    return RegisterCapturingState(id, param, filter) && result;
}

// Adds "<id>.capturing", a boolean that reads 1 while capture is within a gesture and 0 otherwise.
// Parameters and strings both come here through their IConstCapture side.
bool CSkinModel::RegisterCapturingState(const char* id, Core::IConstCapture& capture,
                                        const Filter* filter)
{
    const std::string name = std::string(id) + ".capturing";
    if (!IsAdmitted(filter, name))
        return true;
    // Named after the id, not the description: a group has no value description of its own.
    const CParamInfo info(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0,
                          (std::string(id) + " Capturing").c_str());
    // A wrapper takes a single event, but this state changes at two: the start and the end of a
    // gesture. The mux joins them into one provider; with only one of them, half of the changes
    // would go unnoticed.
    auto* const mux = new CoreUtilities::CEventProviderMux(&capture.GetBeginCaptureEvent(),
                                                           &capture.GetEndCaptureEvent());
    // The wrapper keeps using the mux, so the mux travels as the companion: it is destroyed after
    // the wrapper, and it is freed as well if the entry is refused.
    auto companion = std::make_unique<CoreUtilities::TDestroyAdapter<CoreUtilities::CEventProviderMux>>(mux);
    // AddDerivedValue asks the filter again, with the same answer; the earlier check only saves
    // making the mux for an unused name.
    return AddDerivedValue(
        name, filter,
        [&]
        {
            return DataModel::CreateConstCaptureValueWrapper<CCaptureStateWrapper>(
                &capture, info, &Core::IConstCapture::IsCaptured, mux, nullptr);
        },
        std::move(companion));
}

// Counts the bytes before the terminating zero, so a character stored in several bytes counts
// several times. Null text has length 0, the same as empty text.
int CStringLength::GetLength() const
{
    const char* const text = string->GetValue();
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

// Adds "<id>.length", "<id>.default" and "<id>.capturing" for a string, which has to outlive them.
// RegisterTextValue also calls this for the string it makes.
bool CSkinModel::RegisterStringSubObjects(const char* id, ConstString& string,
                                          const Filter* filter)
{
    const std::string base(id);
    bool result = true;
    const std::string lengthName = base + ".length";
    if (IsAdmitted(filter, lengthName))
    {
        // The model keeps the length from here on, whether its entry is then made or not.
        auto* const length = new CStringLength(&string);
        // Handed over before the wrapper that reads through it, the same order as a companion in
        // AddDerivedValue, so that the length object is destroyed after that wrapper.
        AddOwnedObject(new CoreUtilities::TDestroyAdapter<CStringLength>(length));
        const CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, kLongestText, 0.0,
                              DerivedName(string.GetInfo(), " Length").c_str());
        // The length follows the text, so it notifies through the string's value event. The
        // default below belongs to the description and uses the description's changed event
        // instead.
        result = AddDerivedValue(lengthName, filter,
                                 [&]
                                 {
                                     return DataModel::CreateConstCaptureValueWrapper<
                                         CLengthOfString>(length, info, &CStringLength::GetLength,
                                                          &string.GetValueChangedEvent(), nullptr);
                                 },
                                 nullptr) &&
                 result;
    }
    auto* const info = const_cast<IConstStringInfo*>(&string.GetInfo());
    const CStringInfo defaultInfo = TextInfo(*info, " Default", info->GetDefault());
    result = AddDerivedValue(base + ".default", filter,
                             [&]
                             {
                                 return DataModel::CreateConstCaptureValueWrapper<
                                     CDefaultOfString>(info, defaultInfo,
                                                       &IConstStringInfo::GetDefault,
                                                       &info->GetChangedEvent(), nullptr);
                             },
                             nullptr) &&
             result;
    return RegisterCapturingState(id, string, filter) && result;
}

// Adds "<id>.running" and "<id>.name" for an action. The two notify through different events:
// running through the action's execution event, the name through the changed event of its
// description.
bool CSkinModel::RegisterActionSubObjects(const char* id,
                                          DataModel::Objects::IConstAction& action,
                                          const Filter* filter)
{
    const std::string base(id);
    // GetInfo gives a pointer that is dereferenced just below without a test, so the action passed
    // in must have a description.
    auto* const info = const_cast<DataModel::Objects::IConstActionInfo*>(action.GetInfo());
    CParamInfo runningInfo(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0,
                           DerivedName(*info, " Running").c_str());
    // Gives the two states of the boolean a readable text, so that a display can show "stopped" or
    // "running" in place of a number.
    runningInfo.SetValueToText(new DataModel::Objects::CEnumToText("stopped;running", 0, false),
                               true);
    bool result = AddDerivedValue(base + ".running", filter,
                                  [&]
                                  {
                                      return DataModel::CreateConstCaptureValueWrapper<
                                          CRunningState>(
                                          &action, runningInfo,
                                          &DataModel::Objects::IConstAction::IsExecuting,
                                          &action.GetExecutionEvent(), nullptr);
                                  },
                                  nullptr);
    const CStringInfo nameInfo = TextInfo(*info, " Name", info->GetName());
    DataModel::IConstObjectInfo* const named = info;
    result = AddDerivedValue(base + ".name", filter,
                             [&]
                             {
                                 return DataModel::CreateConstCaptureValueWrapper<CNameOfInfo>(
                                     named, nameInfo, &DataModel::IConstObjectInfo::GetName,
                                     &info->GetChangedEvent(), nullptr);
                             },
                             nullptr) &&
             result;
    return result;
}

} // namespace Mirren::AppEngine
