// The keys of the pads: arrows step x and y, page keys step y five times as far, "+" and "-"
// move z's value whatever its direction, "D" resets all three and "E" opens z's fine-edit dialog.
#pragma once

#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/KeyboardTarget.h"

#include <memory>

namespace Mirren::GUI
{
class ILightWidget;
}

namespace Mirren::DataModel::Controls
{
class IParamControl;
}

namespace Mirren::DataModel::GUIWidgets
{

class CGUISysParamFineEditDialog;

// Key handling runs only while enabled; disabled, every key only passes on. Each key is handled
// before it passes on. A held arrow or page key is one gesture until its release or the loss of
// the focus; a character ends its gesture at once, as no release of its own follows it. Widget
// and controls are not owned and outlive the control. GUI thread only.
class CScratchPadKeyboardControl : public GUI::CKeyboardTarget, public virtual Core::IEnable
{
public:
    CScratchPadKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget& widget,
        Controls::IParamControl& x, Controls::IParamControl& y, Controls::IParamControl& z);
    CScratchPadKeyboardControl(const CScratchPadKeyboardControl&) = delete;
    CScratchPadKeyboardControl& operator=(const CScratchPadKeyboardControl&) = delete;
    ~CScratchPadKeyboardControl() override;

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    [[nodiscard]] bool WantsKey(const GUI::IKeyEvent& event) override;
    // Ends the gestures of x, y and z that keys opened.
    void OnKillFocus(const GUI::IEvent& event) override;

    [[nodiscard]] bool IsEnabled() const override { return isEnabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enabledChanged; }
    void SetEnabled(bool isEnabled) override;

    // One key step is 1 / range of the travel on a parameter without positions.
    void SetXPixelRange(double pixels) { xPixelRange = pixels; }
    void SetYPixelRange(double pixels) { yPixelRange = pixels; }
    void SetZPixelRange(double pixels) { zPixelRange = pixels; }
    // Off when no z parameter is bound: "E" then opens nothing.
    void SetZEnabled(bool isEnabled) { isZEnabled = isEnabled; }

    // The dialog opened last; null before the first.
    [[nodiscard]] CGUISysParamFineEditDialog* GetFineEditDialog() const { return dialog.get(); }

private:
    [[nodiscard]] static bool IsPadKey(const GUI::IKeyEvent& event);
    // Begins the gesture of control and moves it by n steps (pages times the page ratio).
    static void Step(Controls::IParamControl& control, double pixelRange, int n, bool isPage);
    void EndAll();

    bool isEnabled = true;
    Core::CEventProvider enabledChanged;
    GUI::ILightWidget& widget;
    Controls::IParamControl& x;
    Controls::IParamControl& y;
    Controls::IParamControl& z;
    double xPixelRange = 40.0;
    double yPixelRange = 40.0;
    double zPixelRange = 40.0;
    bool isZEnabled = true;
    std::unique_ptr<CGUISysParamFineEditDialog> dialog;
};

} // namespace Mirren::DataModel::GUIWidgets
