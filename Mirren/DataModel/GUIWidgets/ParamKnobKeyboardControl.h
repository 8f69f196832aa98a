// The keys of a knob: arrows step the position, pages step five times as far, "+" and "-" move
// the value whatever the binding's direction, "D" resets to the default. A held key is one
// gesture until its release.
#pragma once

#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/KeyboardTarget.h"

#include <memory>
#include <string>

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

// Key handling runs only while enabled; disabled, every key only passes on. Widget and binding
// are not owned and outlive the control. GUI thread only.
class CParamKnobKeyboardControl : public GUI::CKeyboardTarget, public virtual Core::IEnable
{
public:
    CParamKnobKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget& widget,
        Controls::IParamControl& binding);
    CParamKnobKeyboardControl(const CParamKnobKeyboardControl&) = delete;
    CParamKnobKeyboardControl& operator=(const CParamKnobKeyboardControl&) = delete;
    ~CParamKnobKeyboardControl() override;

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    [[nodiscard]] bool WantsKey(const GUI::IKeyEvent& event) override;
    void OnKillFocus(const GUI::IEvent& event) override;

    [[nodiscard]] bool IsEnabled() const override { return isEnabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enabledChanged; }
    void SetEnabled(bool isEnabled) override;

    // Steps per whole range when the binding has no positions.
    void SetPixelRange(int pixels) { pixelRange = pixels; }

    // Begins the gesture and moves the position by n steps.
    void StepParam(int n);
    // Begins the gesture and moves the position by n pages of the binding's page ratio.
    void PageStepParam(int n);
    // One position when the binding has positions, else a pixel's share of the range (a tenth of
    // that in fine mode); 0 with a pixel range of 0.
    [[nodiscard]] double GetStepSize() const;

    // The dialog opened last; null before the first.
    [[nodiscard]] CGUISysParamFineEditDialog* GetFineEditDialog() const { return dialog.get(); }

    // The "E" key opens the fine-edit dialog.
    bool isFineEditEnabled = true;
    // The dialog's title; empty for the parameter's display name.
    std::string fineEditTitle;

private:
    [[nodiscard]] bool IsKnobKey(const GUI::IKeyEvent& event) const;

    bool isEnabled = true;
    Core::CEventProvider enabledChanged;
    Controls::IParamControl& binding;
    double pixelRange = 60.0;
    std::unique_ptr<CGUISysParamFineEditDialog> dialog;
    GUI::ILightWidget& widget;
};

} // namespace Mirren::DataModel::GUIWidgets
