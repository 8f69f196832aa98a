// The common widget exposure and the pushed-state exposure: per value, whether the skin refers
// to it, its description, its wrapper and its registration; the input listeners made on demand.
// Not RT: skin build time only.
#include "Mirren/AppEngine/WidgetExposure.h"

#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinUIConstruction.h"
#include "Mirren/AppEngine/WidgetInputListeners.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/NumberText.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/DataModel/ValueWrapperForms.h"
#include "Mirren/GUI/DragDropSourceBase.h"
#include "Mirren/GUI/DragDropTargetBase.h"
#include "Mirren/GUI/WidgetBase.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Mirren::AppEngine
{
namespace
{

using Containers::IConstNamedAttributes;
using Core::CCharString;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::ParamType;

using CDraggingWrapper = DataModel::TConstParamValueWrapper<GUI::CDragDropSourceBase, bool>;
using CDragOperationWrapper =
    DataModel::TConstParamValueWrapper<GUI::CDragDropSourceBase, std::int32_t>;
using CDroppingWrapper = DataModel::TConstParamValueWrapper<GUI::CDragDropTargetBase, bool>;
using CDropOperationWrapper =
    DataModel::TConstParamValueWrapper<GUI::CDragDropTargetBase, std::int32_t>;
using CMousePositionValueWrapper =
    DataModel::TConstParamValueWrapper<CWidgetMousePositionWrapper, double>;
using CMouseButtonsValueWrapper =
    DataModel::TConstParamValueWrapper<CWidgetMouseButtonsState, double>;
// A template because the pressed and released listeners are separate classes, and ExposeKeys needs
// a wrapper type for whichever one it is given.
template<typename Listener>
using TKeyCharactersWrapper = DataModel::TConstStringValueWrapper<Listener>;
// The third argument is the class through which ExposeKeys names the getter,
// CWidgetKeyEventsWrapper, while the wrapped object is the concrete listener.
template<typename Listener>
using TKeyValueWrapper =
    DataModel::TConstParamValueWrapper<Listener, GUI::Keys::EVirtualKey, CWidgetKeyEventsWrapper>;
using CMouseOverWrapper = DataModel::TConstParamValueWrapper<GUI::IWidgetBase, bool>;
using CFocusWrapper = DataModel::TParamValueWrapper<GUI::IObject, bool>;
using COpacityWrapper = DataModel::TParamValueWrapper<GUI::IObject, float>;
using CPushedWrapper =
    DataModel::TConstParamValueWrapper<DataModel::GUIWidgets::CPushableWidgetState, bool>;

// Used with both signs as the range of the mouse positions, which leaves them practically
// unlimited. The negative end has to be this value negated, as numeric_limits min() is the
// smallest positive double.
constexpr double kLargestDouble = std::numeric_limits<double>::max();
// Upper end of the range of both drag_operation and drop_operation.
constexpr std::int32_t kLastDragOperation = GUI::kDragDropLink;

// The state of one run of the common widget exposure: the element's id prefix, the result so
// far and the listeners made so far.
class CWidgetValueExposer
{
public:
    // Keeps references to everything but the scale, so an exposer must not outlive the call that
    // made it. ExposeCommonWidgetValues holds one as a local.
    CWidgetValueExposer(CSkinModelFactory& factory, GUI::IWidgetBase& widget,
                        const IConstNamedAttributes& attributes, double scale)
        : factory(factory), widget(widget), attributes(attributes), scale(scale)
    {
    }

    [[nodiscard]] bool IsOk() const { return isOk; }
    // A failure sticks: after the steps true, false, true the result is still false.
    void Note(bool isStepOk) { isOk = isOk && isStepOk; }

    // The value's id when the skin refers to it.
    [[nodiscard]] bool IsWanted(const char* suffix, CCharString& id) const
    {
        // The id is written whatever the answer is. Callers reuse one variable for several values,
        // so it holds the right id only until the next call.
        id = GetExposedValueId(attributes, suffix);
        return IsExposedValueReferred(factory, id);
    }

    // A description named by the value's id.
    static CParamInfo Describe(const CCharString& id, ParamType type, double min, double max,
                               double defaultValue)
    {
        // Starts as an empty real description carrying just the id; the range, default and wanted
        // type are then set one by one.
        CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
        info.SetMin(min);
        info.SetMax(max);
        info.SetDefault(defaultValue);
        info.SetType(type);
        return info;
    }

    // The same, then the element's "<name>.name" ... attributes, which can rename it.
    CParamInfo DescribeWithAttributes(const CCharString& id, ParamType type, double min, double max,
                                      const char* attributeName)
    {
        // The attributes are read last here, so they have the final word over what Describe set.
        // ExposeFocusAndOpacity does it the other way round to keep its ranges fixed.
        CParamInfo info = Describe(id, type, min, max, 0.0);
        Note(factory.ReadSubObjectInfo(info, attributes, attributeName));
        return info;
    }

    // Registers a read-only number and notes the outcome, so most callers can ignore the returned
    // value. Without filtering the model gets null in place of the factory's required ids.
    bool AddConstParam(const CCharString& id, ISkinModel::ConstParam* value, bool isFiltered = true)
    {
        const bool isAdded = factory.GetModel()->AddConstParam(
            id.c_str(), value, isFiltered ? factory.GetRequiredIds() : nullptr, true);
        Note(isAdded);
        return isAdded;
    }
    // The writable counterpart of AddConstParam. The final true, in contrast to the false in
    // AddEvent, leaves the wrapper to the model.
    bool AddParam(const CCharString& id, ISkinModel::Param* value)
    {
        const bool isAdded =
            factory.GetModel()->AddParam(id.c_str(), value, factory.GetRequiredIds(), true);
        Note(isAdded);
        return isAdded;
    }
    bool AddConstString(const CCharString& id, ISkinModel::ConstString* value)
    {
        const bool isAdded =
            factory.GetModel()->AddConstString(id.c_str(), value, factory.GetRequiredIds(), true);
        Note(isAdded);
        return isAdded;
    }
    // The event under the id when the skin refers to it; its provider stays its owner's.
    bool AddEvent(const char* suffix, Core::IEventProvider& event)
    {
        CCharString id;
        // An event that nobody refers to counts as success and is not noted. A caller that must
        // know whether the event was wanted has to ask IsWanted itself, as ExposeKeys does.
        if (!IsWanted(suffix, id))
            return true;
        const bool isAdded =
            factory.GetModel()->AddEvent(id.c_str(), &event, factory.GetRequiredIds(), false);
        Note(isAdded);
        return isAdded;
    }

    // A listener made now and owned by the model from here on.
    template<typename Listener, typename... Arguments>
    Listener* MakeListener(Arguments&&... arguments)
    {
        // Each listener takes the widget as its first constructor argument, followed by whatever
        // the caller passes.
        auto* const listener = new Listener(widget, std::forward<Arguments>(arguments)...);
        (void)AdoptWithAdapter(*factory.GetModel(), listener);
        // The pointer returned does not own the listener. Wrappers and events registered later
        // refer to the listener through it, and the outcome of the adoption is not noted in the
        // result.
        return listener;
    }

    void ExposeDragSource(GUI::CDragDropSourceBase& source);
    void ExposeDropTarget(GUI::CDragDropTargetBase& target);
    void ExposeMouseOver();
    void ExposeMousePositions();
    void ExposeMouseButtons();
    void ExposeWheel();
    void ExposeDoubleClick();
    template<typename Listener>
    void ExposeKeys(const char* suffix);
    // Plain members around the template, so that both key groups fit in the table of member
    // function pointers that ExposeCommonWidgetValues walks.
    void ExposeKeyPressed() { ExposeKeys<CWidgetKeyDownEventsWrapper>("key_pressed"); }
    void ExposeKeyReleased() { ExposeKeys<CWidgetKeyUpEventsWrapper>("key_released"); }
    void ExposeFocusAndOpacity();

private:
    CSkinModelFactory& factory;
    GUI::IWidgetBase& widget;
    const IConstNamedAttributes& attributes;
    // Passed on to the mouse position listener only.
    double scale;
    // Changed only through Note; once false, ExposeCommonWidgetValues starts no further group.
    bool isOk = true;
};

void CWidgetValueExposer::ExposeDragSource(GUI::CDragDropSourceBase& source)
{
    // The enabled value's own result does not count.
    (void)factory.SetupEnabledState(source, attributes, "drag_");
    // Reused for both values below; each IsWanted call overwrites it just before it is needed.
    CCharString id;
    if (IsWanted("dragging", id))
        AddConstParam(id, DataModel::CreateConstCaptureValueWrapper<CDraggingWrapper>(
                              &source, Describe(id, DataModel::Objects::kParamTypeBoolean, 0, 1, 0),
                              &GUI::CDragDropSourceBase::IsDragging, &source.GetDraggingEvents(),
                              nullptr));
    // Tried even when registering "dragging" failed, as only the groups that come later depend on
    // the result so far.
    if (IsWanted("drag_operation", id))
        AddConstParam(
            id,
            DataModel::CreateConstCaptureValueWrapper<CDragOperationWrapper>(
                &source,
                Describe(id, DataModel::Objects::kParamTypeInteger, 0, kLastDragOperation, 0),
                &GUI::CDragDropSourceBase::GetOperation, &source.GetOperationEvents(), nullptr));
}

// Mirrors ExposeDragSource for the receiving side, with one addition: the "dropped" event, which
// belongs to the target and is only referred to by the model.
void CWidgetValueExposer::ExposeDropTarget(GUI::CDragDropTargetBase& target)
{
    (void)factory.SetupEnabledState(target, attributes, "drop_");
    CCharString id;
    if (IsWanted("dropping", id))
        AddConstParam(id, DataModel::CreateConstCaptureValueWrapper<CDroppingWrapper>(
                              &target, Describe(id, DataModel::Objects::kParamTypeBoolean, 0, 1, 0),
                              &GUI::CDragDropTargetBase::IsDropping, &target.GetDroppingEvents(),
                              nullptr));
    if (IsWanted("drop_operation", id))
        AddConstParam(
            id,
            DataModel::CreateConstCaptureValueWrapper<CDropOperationWrapper>(
                &target,
                Describe(id, DataModel::Objects::kParamTypeInteger, 0, kLastDragOperation, 0),
                &GUI::CDragDropTargetBase::GetOperation, &target.GetOperationEvents(), nullptr));
    (void)AddEvent("dropped", target.GetDroppedEvents());
}

// Needs no listener, because the widget itself has both the state and the event that tells of its
// changes.
void CWidgetValueExposer::ExposeMouseOver()
{
    CCharString id;
    if (!IsWanted("mouse_over", id))
        return;
    AddConstParam(id, DataModel::CreateConstCaptureValueWrapper<CMouseOverWrapper>(
                          &widget, Describe(id, DataModel::Objects::kParamTypeBoolean, 0, 1, 0),
                          &GUI::IWidgetBase::IsMouseOver, &widget.GetMouseOverEvents(), nullptr));
}

// Four values share one listener. Each row names the getter, and its isX picks one of the two
// change events, so the widget and screen positions of the same axis are told by the same event.
void CWidgetValueExposer::ExposeMousePositions()
{
    struct CPositionValue
    {
        const char* suffix;
        double (CWidgetMousePositionWrapper::*getter)() const;
        // True for the rows that follow the X event, false for those that follow the Y event. A
        // row whose flag did not match its getter would announce changes of the wrong axis.
        bool isX;
    };
    static constexpr CPositionValue kPositions[] = {
        {"mouse_position.x", &CWidgetMousePositionWrapper::GetMouseX, true},
        {"mouse_position.y", &CWidgetMousePositionWrapper::GetMouseY, false},
        {"mouse_screen_position.x", &CWidgetMousePositionWrapper::GetMouseScreenX, true},
        {"mouse_screen_position.y", &CWidgetMousePositionWrapper::GetMouseScreenY, false},
    };
    // Made at the first position that the skin refers to. If only "mouse_screen_position.y" is
    // referred to, the first three rows are skipped and the listener is made at the fourth; if
    // none is, there is no listener at all.
    CWidgetMousePositionWrapper* listener = nullptr;
    for (const CPositionValue& value : kPositions)
    {
        CCharString id;
        if (!IsWanted(value.suffix, id))
            continue;
        if (listener == nullptr)
            listener = MakeListener<CWidgetMousePositionWrapper>(scale);
        // The row's suffix doubles as the attribute name, so every position can be described
        // separately in the element.
        const CParamInfo info = DescribeWithAttributes(
            id, DataModel::Objects::kParamTypeReal, -kLargestDouble, kLargestDouble, value.suffix);
        AddConstParam(id,
                      DataModel::CreateConstCaptureValueWrapper<CMousePositionValueWrapper>(
                          listener, info, value.getter,
                          value.isX ? &listener->GetXChangedEvent() : &listener->GetYChangedEvent(),
                          nullptr));
    }
}

void CWidgetValueExposer::ExposeMouseButtons()
{
    CCharString id;
    if (!IsWanted("mouse_down", id))
        return;
    // Made only after the referral test, so a widget whose skin does not read the buttons carries
    // no listener for them.
    auto* const listener = MakeListener<CWidgetMouseButtonsState>();
    const CParamInfo info =
        DescribeWithAttributes(id, DataModel::Objects::kParamTypeReal, 0, 4, "mouse_down");
    AddConstParam(id, DataModel::CreateConstCaptureValueWrapper<CMouseButtonsValueWrapper>(
                          listener, info, &CWidgetMouseButtonsState::GetButtons,
                          &listener->GetButtonsChangedEvent(), nullptr));
}

void CWidgetValueExposer::ExposeWheel()
{
    CCharString upId;
    CCharString downId;
    // Both directions are tested before anything is made, because one listener serves the two of
    // them.
    const bool isUpWanted = IsWanted("mouse_wheel_up", upId);
    const bool isDownWanted = IsWanted("mouse_wheel_down", downId);
    if (!isUpWanted && !isDownWanted)
        return;
    // From here on both events can be offered without a further condition: AddEvent repeats the
    // referral test and registers only the one that is wanted.
    auto* const listener = MakeListener<CWidgetMouseWheelEventsWrapper>();
    (void)AddEvent("mouse_wheel_up", listener->GetWheelUpEvent());
    (void)AddEvent("mouse_wheel_down", listener->GetWheelDownEvent());
}

void CWidgetValueExposer::ExposeDoubleClick()
{
    // Needed only for the test; AddEvent works out the same id again from the suffix.
    CCharString id;
    if (!IsWanted("mouse_double_clicked", id))
        return;
    auto* const listener = MakeListener<CWidgetMouseDoubleClickEventWrapper>();
    (void)AddEvent("mouse_double_clicked", listener->GetDoubleClickEvent());
}

// Exposes one kind of key event and the two values that go with it, under ids built from the
// event's own. For the suffix "key_pressed" these are the event's id, then that id with
// ".characters" and with ".key". The two values are reached only when the skin refers to the event
// itself, and a failed registration ends the group early.
template<typename Listener>
void CWidgetValueExposer::ExposeKeys(const char* suffix)
{
    CCharString eventId;
    if (!IsWanted(suffix, eventId))
        return;
    // The listener gets the element's "handled_keys" as read, which is null when the attribute is
    // absent.
    auto* const listener = MakeListener<Listener>(attributes.GetValue("handled_keys"));
    if (!AddEvent(suffix, listener->GetKeyEvent()))
        return;
    // Copied because eventId is needed again below as the base of the second id.
    CCharString id(eventId);
    id.Append(".characters");
    if (IsExposedValueReferred(factory, id))
    {
        CStringInfo info(id.c_str());
        if (!AddConstString(
                id, DataModel::CreateConstCaptureValueWrapper<TKeyCharactersWrapper<Listener>>(
                        listener, info, &Listener::GetCharacters,
                        &listener->GetCharactersChangedEvent(), nullptr)))
            return;
    }
    // Back to the event's id first; appending to the old text would give an id ending in
    // ".characters.key".
    id = eventId;
    id.Append(".key");
    // The attribute is named by the suffix alone, "key_pressed.key" for instance, while the id
    // above comes from GetExposedValueId.
    CCharString attributeName(suffix);
    attributeName.Append(".key");
    CParamInfo info = Describe(id, DataModel::Objects::kParamTypeInteger, 0, GUI::Keys::kOther, 0);
    // Lets the key be shown by its name in kExposedKeyNames instead of by its number.
    info.SetValueToText(new DataModel::Objects::CEnumToText(kExposedKeyNames, 0, false), true);
    Note(factory.ReadSubObjectInfo(info, attributes, attributeName.c_str()));
    // Like every other value, only when the skin refers to it.
    AddConstParam(id, DataModel::CreateConstCaptureValueWrapper<TKeyValueWrapper<Listener>>(
                          listener, info, &CWidgetKeyEventsWrapper::GetKey,
                          &listener->GetKeyChangedEvent(), nullptr));
}

// The last group, and the only one whose values the skin can write. Both are wrapped over the
// widget's IObject part, which is where the getters, setters and events used here are declared.
void CWidgetValueExposer::ExposeFocusAndOpacity()
{
    GUI::IObject& object = widget;
    CCharString id;
    if (IsWanted("focus", id))
    {
        CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
        // Attributes are read before the range and type are set, so the element can add to the
        // description but cannot make the focus anything other than a boolean from 0 to 1.
        Note(factory.ReadSubObjectInfo(info, attributes, "focus"));
        info.SetMin(0.0);
        info.SetMax(1.0);
        info.SetDefault(0.0);
        info.SetType(DataModel::Objects::kParamTypeBoolean);
        AddParam(id, DataModel::CreateCaptureValueWrapper<CFocusWrapper>(
                         &object, info, &GUI::IObject::HasFocus, &GUI::IObject::SetFocus,
                         &object.GetFocusEvents(), nullptr));
        // A failure so far, whether from reading the attributes or from registering the focus,
        // leaves the opacity unexposed.
        if (!isOk)
            return;
    }
    if (IsWanted("opacity", id))
    {
        CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
        Note(factory.ReadSubObjectInfo(info, attributes, "opacity"));
        info.SetMin(0.0);
        info.SetMax(1.0);
        // The default is the opacity the object has at this moment, so it reflects anything
        // applied to the widget before the exposure.
        info.SetDefault(object.GetOpacity());
        info.SetType(DataModel::Objects::kParamTypeReal);
        AddParam(id, DataModel::CreateCaptureValueWrapper<COpacityWrapper>(
                         &object, info, &GUI::IObject::GetOpacity, &GUI::IObject::SetOpacity,
                         &object.GetOpacityEvents(), nullptr));
    }
}

} // namespace

// Turns an opacity text into a number from 0 to 1. "0.25" gives 0.25, "50%" is read as 50 and
// scaled to 0.5, and "150%" becomes 1.5 and is cut to 1. The words "true" and "false" give 1 and
// 0.
bool ReadOpacityText(const char* text, double& opacity)
{
    // The one case that reports false; opacity is then left untouched, so the caller's value
    // stands.
    if (text == nullptr || *text == 0)
        return false;
    const bool isPercent = std::strchr(text, '%') != nullptr;
    // What an unreadable text amounts to: fully opaque. A lone "%" starts at 100 and is scaled to
    // 1 below, and an unknown word stays at 1.
    double value = isPercent ? 100.0 : 1.0;
    const char* end = nullptr;
    const double number = Core::ParseDoubleInCLocale(text, &end);
    // A moved end pointer means that a number was found at the start of the text. What follows it
    // is ignored, which is how the percent sign gets past.
    if (end != text)
        value = number;
    else if (std::strcmp(text, "true") == 0)
        value = 1.0;
    else if (std::strcmp(text, "false") == 0)
        value = 0.0;
    if (isPercent)
        value *= 0.01;
    opacity = std::clamp(value, 0.0, 1.0);
    return true;
}

// Exposes the drag source and the drop target first, if there are any, and then runs the groups in
// table order until one fails. Values registered before a failure stay registered, and the caller
// learns of it only through the result.
bool ExposeCommonWidgetValues(CSkinModelFactory& factory, GUI::IWidgetBase& widget,
                              const IConstNamedAttributes& attributes, double scale,
                              GUI::CDragDropSourceBase* dragSource,
                              GUI::CDragDropTargetBase* dropTarget)
{
    // Without an id of its own the element exposes nothing here, not even the enabled states of
    // the drag source and drop target, and this counts as success.
    if (const char* const elementId = attributes.GetValue("id");
        elementId == nullptr || *elementId == 0)
        return true;
    CWidgetValueExposer exposer(factory, widget, attributes, scale);
    if (dragSource != nullptr)
        exposer.ExposeDragSource(*dragSource);
    // The drop target's values follow whatever became of the drag source's.
    if (dropTarget != nullptr)
        exposer.ExposeDropTarget(*dropTarget);
    using Step = void (CWidgetValueExposer::*)();
    // The order decides what is lost after a failure: a group that fails keeps all those after it
    // from running. Each entry must be a member without parameters.
    static constexpr Step kGroups[] = {
        &CWidgetValueExposer::ExposeMouseOver,    &CWidgetValueExposer::ExposeMousePositions,
        &CWidgetValueExposer::ExposeMouseButtons, &CWidgetValueExposer::ExposeWheel,
        &CWidgetValueExposer::ExposeDoubleClick,  &CWidgetValueExposer::ExposeKeyPressed,
        &CWidgetValueExposer::ExposeKeyReleased,  &CWidgetValueExposer::ExposeFocusAndOpacity,
    };
    for (const Step group : kGroups)
    {
        // Tested before each group, the first included, so a failed drag or drop value already
        // keeps all of them from running.
        if (!exposer.IsOk())
            break;
        (exposer.*group)();
    }
    return exposer.IsOk();
}

// Exposes a pushable widget's state as a read-only boolean. Skins can follow it through the
// state's change event but cannot push the widget by writing to it.
bool ExposePushedState(CSkinModelFactory& factory,
                       DataModel::GUIWidgets::CPushableWidgetState& state,
                       const IConstNamedAttributes& attributes)
{
    const CCharString id = GetExposedValueId(attributes, "pushed");
    if (!IsExposedValueReferred(factory, id))
        return true;
    // The description carries the fixed name "Pushed"; the element's id is used only for the
    // registration below.
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, "Pushed");
    info.SetMin(0.0);
    info.SetMax(1.0);
    // The texts follow the order of the values, "up" for 0 and "down" for 1, which agrees with the
    // default chosen on the next line.
    info.SetValueToText(new DataModel::Objects::CEnumToText("up;down", 0, false), true);
    // Taken from the state as it is now, so a widget that is already pushed when the skin is built
    // gets 1 as its default.
    info.SetDefault(state.IsPushed() ? 1.0 : 0.0);
    info.SetType(DataModel::Objects::kParamTypeBoolean);
    return factory.GetModel()->AddConstParam(
        id.c_str(),
        DataModel::CreateConstCaptureValueWrapper<CPushedWrapper>(
            &state, info, &DataModel::GUIWidgets::CPushableWidgetState::IsPushed,
            &state.GetPushedChangedEvent(), nullptr),
        factory.GetRequiredIds(), true);
}

} // namespace Mirren::AppEngine
