// The slider's press: the jump to the pointer before the knob's relative drag.
#include "Mirren/DataModel/GUIWidgets/ParamSliderMouseTarget.h"

#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/LightWidget.h"

namespace Mirren::DataModel::GUIWidgets
{

// The base keeps its widget and binding private, so this class holds its own references to the
// same objects. The base takes state before binding.
CParamSliderMouseTarget::CParamSliderMouseTarget(GUI::IMouseTarget* next,
    GUI::ILightWidget& widget, Controls::IParamControl& binding, CPushableWidgetState& state,
    SliderMeterGraphics* sliderDrawer, System::ITimerProvider* timerProvider)
    : CParamKnobMouseControl(next, widget, state, binding, timerProvider), widget(widget),
      binding(binding), sliderDrawer(sliderDrawer)
{
}

void CParamSliderMouseTarget::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    const bool isReset =
        event.IsModifierDown(static_cast<GUI::ModifierKey>(GetResetModifierKey()));
    const Core::C2DPoint at = event.GetPosition();
    if (!isReset)
    {
        if (sliderDrawer != nullptr)
            JumpOnBar(at);
        else
            JumpOnWidget(at);
    }
    // The jump must come first: the knob's press stores the binding's position as the start of the
    // drag, and a value from before the jump would return with the first motion.
    CParamKnobMouseControl::OnLeftButtonDown(event);
}

void CParamSliderMouseTarget::JumpOnBar(const Core::C2DPoint& at)
{
    const Core::C2DPoint thumbAt = sliderDrawer->GetThumbPosition();
    // The thumb is tested in its own coordinates. A press on it keeps the value, so it can be
    // grabbed off centre without a jump.
    if (sliderDrawer->GetThumb().HitTest(Core::C2DPoint(at.x - thumbAt.x, at.y - thumbAt.y)))
        return;
    binding.BeginCapture();
    const CMultiBitmapLinearDrawer& bar = sliderDrawer->GetBar();
    const Core::C2DPoint origin = sliderDrawer->GetBarOrigin();
    const Core::C2DSize size = bar.GetSize();
    const int before = bar.GetMarginBefore();
    const int after = bar.GetMarginAfter();
    double position = 0.0;
    if (bar.IsHorizontal())
    {
        // A width of 120 with margins of 10 leaves a travel of 100. With the bar at x = 5, a press
        // at x = 40 gives (40 - 10 - 5) / 100 = 0.25. With no travel left the position stays 0,
        // and nothing is divided by zero.
        const int travel = size.width - after - before;
        if (travel >= 1)
            position = static_cast<double>(at.x - before - origin.x) / travel;
    }
    else
    {
        const int travel = size.height - before - after;
        // The top is the high end, so the margin after the travel is the one subtracted from y.
        // With a travel of 100, that margin 8 and the bar at y = 0, a press at y = 33 gives 0.75.
        if (travel >= 1)
            position = 1.0 - static_cast<double>(at.y - after - origin.y) / travel;
    }
    binding.SetPosition(position);
}

void CParamSliderMouseTarget::JumpOnWidget(const Core::C2DPoint& at)
{
    binding.BeginCapture();
    const Graphics::I2DGraphics* const graphics =
        static_cast<const GUI::ILightWidget&>(widget).GetGraphics();
    // A widget without graphics counts as 0 by 0, which skips both divisions and sets position 0.
    const Core::C2DSize size = graphics != nullptr ? graphics->GetSize() : Core::C2DSize(0, 0);
    double position = 0.0;
    if (IsHorizontal())
    {
        if (size.width >= 1)
            position = static_cast<double>(at.x) / size.width;
    }
    else if (size.height >= 1)
    {
        // Measured from the top and inverted: y = 50 on a height of 200 gives 0.75.
        position = 1.0 - static_cast<double>(at.y) / size.height;
    }
    binding.SetPosition(position);
}

} // namespace Mirren::DataModel::GUIWidgets
