// A parameter widget built by the light parameter widget pattern for the tests: a binding, the
// pushable state, a drawer that fills its area in a colour per state and counts its drawings, and
// mouse and keyboard controls that log what reaches them and push, capture and step the binding.
// Destruction logs the order in which the parts go.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Keys.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/LightWidgetBase.h"
#include "Mirren/GUI/MouseTarget.h"

#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets::Testing
{

using CPartLog = std::vector<std::string>;

// Fills its area with the colour of the state; redraws whole at each state or position change.
class CPushProbeDrawer final : public Graphics::C2DGraphicsBase
{
public:
    CPushProbeDrawer(Controls::IParamViewer& viewer, CPushableWidgetState& state, CPartLog& log)
        : viewer(viewer), state(state), log(log)
    {
        SetSize({40, 20});
        viewer.GetPositionChangedEvent().AddListener(changeListener);
        state.GetValueChangedEvent().AddListener(changeListener);
    }
    ~CPushProbeDrawer() override
    {
        viewer.GetPositionChangedEvent().RemoveListener(changeListener);
        state.GetValueChangedEvent().RemoveListener(changeListener);
        log.emplace_back("drawer");
    }

    void Draw(Graphics::IDrawSurface& surface) override
    {
        static constexpr double kShades[][3] = {
            {0.3, 0.3, 0.3}, {0.2, 0.4, 0.8}, {0.2, 0.7, 0.3}, {0.9, 0.7, 0.1}, {0.8, 0.1, 0.1}};
        const int index = state.GetValue();
        drawnStates.push_back(index);
        surface.GetSource().SetRGB(kShades[index][0], kShades[index][1], kShades[index][2]);
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(0, 0, GetSize().width, GetSize().height);
        surface.FillPath();
    }
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return true; }
    [[nodiscard]] bool IsTransparent() override { return false; }

    // The state each drawing showed, in order.
    std::vector<int> drawnStates;

private:
    void OnChange() { InvalidateAll(); }

    Controls::IParamViewer& viewer;
    CPushableWidgetState& state;
    CPartLog& log;
    Core::TCommand<CPushProbeDrawer> changeListener{this, &CPushProbeDrawer::OnChange};
};

// Passes each event on first, then logs it; the left button pushes and brackets a gesture.
class CPushProbeMouseControl final : public GUI::CMouseTarget
{
public:
    CPushProbeMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget& widget,
        CPushableWidgetState& state, Controls::IParamControl& control, CPartLog& log)
        : CMouseTarget(next), widget(widget), state(state), control(control), log(log)
    {
    }
    ~CPushProbeMouseControl() override { log.emplace_back("mouse control"); }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override
    {
        CMouseTarget::OnLeftButtonDown(event);
        Record("left down", event);
        SetPushed(true);
        control.BeginCapture();
    }
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override
    {
        CMouseTarget::OnLeftButtonUp(event);
        Record("left up", event);
        SetPushed(false);
        control.EndCapture();
    }
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override
    {
        CMouseTarget::OnLeftDoubleClick(event);
        Record("double click", event);
    }
    void OnMouseEnter(const GUI::IMouseEvent& event) override
    {
        CMouseTarget::OnMouseEnter(event);
        events.emplace_back("enter");
    }
    void OnMouseLeave(const GUI::IEvent& event) override
    {
        CMouseTarget::OnMouseLeave(event);
        events.emplace_back("leave");
    }
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override
    {
        CMouseTarget::OnMouseWheel(event);
        events.push_back("wheel " + std::to_string(event.GetWheelSteps()));
    }

    // What reached the control: "left down", "left up", "double click" (with " shift" when
    // Shift was held), "enter", "leave", "wheel <steps>".
    CPartLog events;

private:
    void Record(const char* name, const GUI::IMouseEvent& event)
    {
        const bool isShift = event.IsModifierDown(GUI::ModifierKey::kShift);
        events.push_back(std::string(name) + (isShift ? " shift" : ""));
    }
    void SetPushed(bool isPushed)
    {
        state.GetPushedFlag() = isPushed;
        state.Update();
        state.GetPushedChangedEvent().Notify();
    }

    GUI::ILightWidget& widget;
    CPushableWidgetState& state;
    Controls::IParamControl& control;
    CPartLog& log;
};

// Logs each key, then passes it on; the up arrow steps the binding by a tenth per repeat.
class CPushProbeKeyboardControl final : public GUI::CKeyboardTarget
{
public:
    CPushProbeKeyboardControl(GUI::IKeyboardTarget* next, Controls::IParamControl& control,
        CPartLog& log)
        : CKeyboardTarget(next), control(control), log(log)
    {
    }
    ~CPushProbeKeyboardControl() override { log.emplace_back("keyboard control"); }

    void OnKeyDown(const GUI::IKeyEvent& event) override
    {
        events.push_back("key " + std::to_string(static_cast<int>(event.GetKey())) + " x" +
            std::to_string(event.GetRepeatCount()));
        if (event.GetKey() == GUI::Keys::kUp)
        {
            control.BeginCapture();
            control.SetPosition(control.GetPosition() + 0.1 * event.GetRepeatCount());
            control.EndCapture();
        }
        CKeyboardTarget::OnKeyDown(event);
    }
    [[nodiscard]] bool WantsKey(const GUI::IKeyEvent&) override { return true; }

    // "key <number> x<repeat count>" for each key press.
    CPartLog events;

private:
    Controls::IParamControl& control;
    CPartLog& log;
};

// Logs its own end after the part declared after it is gone.
class CPushProbeMark final
{
public:
    CPushProbeMark(CPartLog& log, const char* name) : log(log), name(name) {}
    ~CPushProbeMark() { log.push_back(name); }

private:
    CPartLog& log;
    const char* name;
};

class CPushProbeBinding final : public Controls::CParamControl
{
public:
    CPushProbeBinding(Controls::Param* param, CPartLog& log) : CParamControl(param), log(log) {}
    ~CPushProbeBinding() override { log.emplace_back("binding"); }

private:
    CPartLog& log;
};

// The widget: binding, state, drawer, mouse control, keyboard control, in this order.
class CPushProbeWidget final : public GUI::CLightWidget
{
public:
    CPushProbeWidget(Controls::Param* param, CPartLog& teardown)
        : teardown(teardown), binding(param, teardown), stateMark(teardown, "state"),
          state(*this), drawer(binding, state, teardown),
          mouseControl(&CLightWidget::GetMouseHandler(), *this, state, binding, teardown),
          keyboardControl(&CLightWidget::GetKeyboardHandler(), binding, teardown)
    {
        ConnectGraphics();
        SetAutoFocus(true);
    }
    ~CPushProbeWidget() override
    {
        DisconnectGraphics();
        teardown.emplace_back("graphics disconnected");
    }

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return keyboardControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return mouseControl; }

    CPartLog& teardown;
    CPushProbeBinding binding;
    CPushProbeMark stateMark;
    CPushableWidgetState state;
    CPushProbeDrawer drawer;
    CPushProbeMouseControl mouseControl;
    CPushProbeKeyboardControl keyboardControl;
};

} // namespace Mirren::DataModel::GUIWidgets::Testing
