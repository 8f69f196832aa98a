// The window exposure: the controller, the window attributes and the window values. Not RT: skin
// build time only.
#include "Mirren/AppEngine/WindowExposure.h"

#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/WidgetExposure.h"
#include "Mirren/AppEngine/WindowController.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/ValueWrapperForms.h"
#include "Mirren/GUI/Window.h"

#include <limits>

namespace Mirren::AppEngine
{
namespace
{

using Containers::IConstNamedAttributes;
using Core::CCharString;
using DataModel::Objects::CParamInfo;

using CWindowFocusWrapper = DataModel::TParamValueWrapper<GUI::IObject, bool>;
using CWindowOpacityWrapper = DataModel::TParamValueWrapper<GUI::IObject, float>;
using CWindowFlagWrapper = DataModel::TParamValueWrapper<CWindowController, bool>;
using CWindowPositionWrapper = DataModel::TParamValueWrapper<CWindowController, double>;
using CWindowTitleWrapper = DataModel::TStringValueWrapper<CWindowController>;

// A double holds this value exactly.
constexpr double kLargestWindowPosition = std::numeric_limits<int32_t>::max();

[[nodiscard]] bool IsTrueFlag(const IConstNamedAttributes& attributes, const char* name)
{
    return attributes.IsValue(name, "true") || attributes.IsValue(name, "1");
}

// The values of one window, each with the common steps.
class CWindowValueExposer
{
public:
    // Both references are kept, so the factory and the attributes must outlive the exposer.
    CWindowValueExposer(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
        : factory(factory), attributes(attributes)
    {
    }

    [[nodiscard]] bool IsOk() const { return isOk; }

    // A flag or real value named by its id, with the common attribute set of suffix right after
    // the name, then its range and default.
    template<typename Wrapper, typename Target>
    void AddValue(const char* suffix, Target& target, typename Wrapper::Getter getter,
                  typename Wrapper::Setter setter, Core::IEventProvider* changedEvent,
                  DataModel::Objects::ParamType type, double defaultValue)
    {
        // A value that nothing refers to is skipped without touching isOk: leaving it out is no
        // failure.
        const CCharString id = GetExposedValueId(attributes, suffix);
        if (!IsExposedValueReferred(factory, id))
            return;
        CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
        bool isStepOk = factory.ReadSubObjectInfo(info, attributes, suffix);
        // Set after the attributes are read, so range, default and type given by the caller win
        // over whatever the attributes put there. Flags use the same range of 0 to 1 as opacity,
        // with 1.0 for true.
        info.SetMin(0.0);
        info.SetMax(1.0);
        info.SetDefault(defaultValue);
        info.SetType(type);
        // AddParam stands left of the && so that it is called even when reading the attributes
        // failed; the failure still reaches isOk.
        isStepOk =
            factory.GetModel()->AddParam(id.c_str(),
                                         DataModel::CreateCaptureValueWrapper<Wrapper>(
                                             &target, info, getter, setter, changedEvent, nullptr),
                                         factory.GetRequiredIds(), true) &&
            isStepOk;
        // Once false, isOk stays false, whatever later steps return.
        isOk = isOk && isStepOk;
    }

    void AddTitle(CWindowController& controller, const char* currentTitle)
    {
        const CCharString id = GetExposedValueId(attributes, "title");
        if (!IsExposedValueReferred(factory, id))
            return;
        DataModel::Objects::CStringInfo info(id.c_str());
        bool isStepOk = factory.ReadSubObjectInfo(info, attributes, "title");
        // The current title replaces any default read from the attributes. The wrapper below gets
        // no change event, so a new title is not announced through it.
        info.SetDefault(currentTitle);
        isStepOk =
            factory.GetModel()->AddString(id.c_str(),
                                          DataModel::CreateCaptureValueWrapper<CWindowTitleWrapper>(
                                              &controller, info, &CWindowController::GetTitle,
                                              &CWindowController::SetTitle, nullptr, nullptr),
                                          factory.GetRequiredIds(), true) &&
            isStepOk;
        isOk = isOk && isStepOk;
    }

    // A position: "H Position" or "V Position", whole numbers from 0 to the largest int with the
    // stored coordinate as default, then the full attribute set of suffix.
    void AddPosition(const char* suffix, const char* name, CWindowController& controller,
                     CWindowPositionWrapper::Getter getter, CWindowPositionWrapper::Setter setter,
                     Core::IEventProvider& changedEvent)
    {
        const CCharString id = GetExposedValueId(attributes, suffix);
        if (!IsExposedValueReferred(factory, id))
            return;
        CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, name);
        // Here range and default are set before the attributes are read, the reverse of AddValue,
        // so the attributes can still change them. The text form and the integer type come after
        // and cannot be overridden.
        info.SetMin(0.0);
        info.SetMax(kLargestWindowPosition);
        info.SetDefault((controller.*getter)());
        bool isStepOk = factory.ReadSubParamInfo(info, attributes, suffix);
        // The format prints no decimals: 100.0 becomes "100".
        info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"),
                            true);
        info.SetType(DataModel::Objects::kParamTypeInteger);
        isStepOk = factory.GetModel()->AddParam(
                       id.c_str(),
                       DataModel::CreateCaptureValueWrapper<CWindowPositionWrapper>(
                           &controller, info, getter, setter, &changedEvent, nullptr),
                       factory.GetRequiredIds(), true) &&
                   isStepOk;
        isOk = isOk && isStepOk;
    }

private:
    CSkinModelFactory& factory;
    const IConstNamedAttributes& attributes;
    bool isOk = true;
};

} // namespace

// Applies the attributes to the window first and exposes its values afterwards, because the
// defaults of those values are read from the window and the controller as they stand by then. The
// controller is handed back even when the result is false.
bool ExposeWindowValues(CSkinModelFactory& factory, GUI::IWindow& window,
                        const IConstNamedAttributes& attributes, ISkinWidgetOpenList* openList,
                        CWindowController*& controller)
{
    controller = new CWindowController(window);
    factory.GetModel()->AddDisconnect(controller, true);

    // The controller is not ready yet, so showing creates and places nothing: the window just
    // keeps the flag until Open applies it. Without the attribute the window's own flag stays.
    if (attributes.GetValue("visible") != nullptr)
        controller->SetVisible(!attributes.IsFalse("visible"));
    if (attributes.GetValue("modal") != nullptr)
    {
        // A window made already leaves its modal state and is hidden, to be shown again as a
        // modal one; one not made yet keeps its visible flag, which the open command applies.
        const bool isModal = IsTrueFlag(attributes, "modal");
        if (isModal && window.GetNativeHandle() != Platform::WindowHandle{})
        {
            window.SetOwnerLinked(false);
            window.SetVisible(false);
        }
        // After the hide above, SetModal finds the window not visible and leaves the owner link
        // off; the next Show makes it.
        controller->SetModal(isModal);
    }
    (void)factory.SetupEnabledState(window, attributes, nullptr);
    // A missing or unreadable opacity leaves the window's own value untouched.
    if (double opacity = 1.0; ReadOpacityText(attributes.GetValue("opacity"), opacity))
        window.SetOpacity(static_cast<float>(opacity));
    const char* const title = attributes.GetValue("title");
    window.SetTitle(title != nullptr ? title : "");
    // Queued as a plain command, so the list can run Open but passes it no close or enable calls.
    // The list owns the command, not the controller, which must still exist when the list runs.
    // Without a list, nothing here makes the controller ready.
    if (openList != nullptr)
        openList->AddCommand(
            new Core::TReturnCommand<CWindowController, bool>(controller, &CWindowController::Open));
    // An absent attribute yields the unset value, which equals the initial one, so SetCoordinate
    // returns at once. With "h_position" 100 and no "v_position", the first placing centres the
    // window and then moves x to 100.
    controller->SetHPosition(attributes.GetDoubleValue("h_position", kUnsetWindowCoordinate));
    controller->SetVPosition(attributes.GetDoubleValue("v_position", kUnsetWindowCoordinate));
    controller->SetResetPositionOnClose(IsTrueFlag(attributes, "reset_position_on_close"));

    // A window without an id is fully set up but exposes no values, which counts as success.
    if (const char* const id = attributes.GetValue("id"); id == nullptr || *id == 0)
        return true;
    CWindowValueExposer exposer(factory, attributes);
    // Focus and opacity are bound to the window itself through this base; the remaining values go
    // through the controller.
    GUI::IObject& object = window;
    exposer.AddValue<CWindowFocusWrapper>("focus", object, &GUI::IObject::HasFocus,
                                          &GUI::IObject::SetFocus, &object.GetFocusEvents(),
                                          DataModel::Objects::kParamTypeBoolean, 0.0);
    // After a failure no further value is added. Those added before it are not taken back here.
    if (exposer.IsOk())
        exposer.AddValue<CWindowOpacityWrapper>(
            "opacity", object, &GUI::IObject::GetOpacity, &GUI::IObject::SetOpacity,
            &object.GetOpacityEvents(), DataModel::Objects::kParamTypeReal, object.GetOpacity());
    // Bound to the controller rather than the window, so that changing the value runs the creating
    // and placing in Show. The controller's event also leaves out the quiet hide that precedes
    // creation.
    if (exposer.IsOk())
        exposer.AddValue<CWindowFlagWrapper>(
            "visible", *controller, &CWindowController::IsVisible, &CWindowController::SetVisible,
            &controller->GetVisibilityEvent(), DataModel::Objects::kParamTypeBoolean,
            window.IsVisible() ? 1.0 : 0.0);
    // No change event is given, so a call to SetModal from elsewhere is not announced through this
    // value.
    if (exposer.IsOk())
        exposer.AddValue<CWindowFlagWrapper>(
            "modal", *controller, &CWindowController::IsModal, &CWindowController::SetModal,
            nullptr, DataModel::Objects::kParamTypeBoolean, controller->IsModal() ? 1.0 : 0.0);
    if (exposer.IsOk())
        exposer.AddTitle(*controller, controller->GetTitle());
    if (exposer.IsOk())
    {
        // Both positions share one check, so the vertical one is still tried when the horizontal
        // one fails; either failure makes the result false. Their events let the exposed values
        // follow the window as it is moved.
        exposer.AddPosition("h_position", "H Position", *controller,
                            &CWindowController::GetHPosition, &CWindowController::SetHPosition,
                            controller->GetHPositionEvent());
        exposer.AddPosition("v_position", "V Position", *controller,
                            &CWindowController::GetVPosition, &CWindowController::SetVPosition,
                            controller->GetVPositionEvent());
    }
    return exposer.IsOk();
}

} // namespace Mirren::AppEngine
