// The invisible pads that move up to three parameters at once: the scratch pad, which moves x
// and y by the pointer's travel since the press, and the click pad, which first puts them at the
// point pressed. Both move z with the wheel and "+" and "-", and draw nothing.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/DataModel/GUIWidgets/ScratchPadKeyboardControl.h"
#include "Mirren/DataModel/GUIWidgets/ScratchPadMouseControl.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// The relative pad. Its pixel ranges are settings (40 each by default). The parameters may be
// null and bound later through the three bindings; the timer provider ends wheel gestures after
// their quiet period, may be null and must outlive the pad. GUI thread only.
class CParamScratchPad final : public GUI::CLightWidget
{
public:
    CParamScratchPad(Controls::Param* x, Controls::Param* y, Controls::Param* z,
        System::ITimerProvider* timerProvider);
    ~CParamScratchPad() override;

    // Pointer travel for the whole range (wheel travel for z), in both controls.
    void SetXPixelRange(int pixels);
    void SetYPixelRange(int pixels);
    void SetZPixelRange(int pixels);
    [[nodiscard]] int GetXPixelRange() const;
    [[nodiscard]] int GetYPixelRange() const;
    [[nodiscard]] int GetZPixelRange() const;
    // Off when the pad has no z parameter: the fine-edit dialog is then not offered.
    void SetZEnabled(bool isEnabled);

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return keyboardControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return mouseControl; }

    [[nodiscard]] Controls::CParamControl& GetXBinding() { return xBinding; }
    [[nodiscard]] Controls::CParamControl& GetYBinding() { return yBinding; }
    [[nodiscard]] Controls::CParamControl& GetZBinding() { return zBinding; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] CScratchPadMouseControl& GetMouseControl() { return mouseControl; }
    [[nodiscard]] CScratchPadKeyboardControl& GetKeyboardControl() { return keyboardControl; }

private:
    Controls::CParamControl xBinding;
    Controls::CParamControl yBinding;
    Controls::CParamControl zBinding;
    CPushableWidgetState state;
    Graphics::C2DEmptyGraphics drawer{true, true};
    CScratchPadMouseControl mouseControl;
    CScratchPadKeyboardControl keyboardControl;
};

// The absolute pad: its pixel ranges follow its size, so that a drag across the whole pad covers
// the whole range. Otherwise as the scratch pad.
class CGUIInvisibleParamPad final : public GUI::CLightWidget
{
public:
    CGUIInvisibleParamPad(Controls::Param* x, Controls::Param* y, Controls::Param* z,
        System::ITimerProvider* timerProvider);
    ~CGUIInvisibleParamPad() override;

    void SetZEnabled(bool isEnabled);

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return keyboardControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return mouseControl; }

    [[nodiscard]] Controls::CParamControl& GetXBinding() { return xBinding; }
    [[nodiscard]] Controls::CParamControl& GetYBinding() { return yBinding; }
    [[nodiscard]] Controls::CParamControl& GetZBinding() { return zBinding; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] CParamPadMouseTarget& GetMouseControl() { return mouseControl; }
    [[nodiscard]] CScratchPadKeyboardControl& GetKeyboardControl() { return keyboardControl; }

private:
    // The x and y ranges become the width and the height; z keeps its own.
    void OnDrawerSizeChanged();

    Controls::CParamControl xBinding;
    Controls::CParamControl yBinding;
    Controls::CParamControl zBinding;
    CPushableWidgetState state;
    Graphics::C2DEmptyGraphics drawer{true, true};
    CParamPadMouseTarget mouseControl;
    CScratchPadKeyboardControl keyboardControl;
    Core::TCommand<CGUIInvisibleParamPad> sizeListener{
        this, &CGUIInvisibleParamPad::OnDrawerSizeChanged};
};

} // namespace Mirren::DataModel::GUIWidgets
