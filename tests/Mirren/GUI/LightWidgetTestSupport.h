// What the light widget tests share: a box widget over a graphics object that covers its whole
// size, an input manager that records what it hears, a mouse event at a chosen point and a
// counter of one event provider's notifications, a drag source, and boxes that log the input
// their handlers get.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/2DGraphics.h"
#include "Mirren/GUI/DragDrop.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/InputManager.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/MouseTarget.h"
#include "Mirren/GUI/LightWidgetBase.h"
#include "Mirren/GUI/TypeNamesIterator.h"
#include "Mirren/GUI/Win32Events.h"
#include "Platform/Messages.h"

#include <memory>
#include <string>
#include <vector>

namespace Mirren::GUI::Testing
{

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

// A rectangle of a given size that covers all of it.
class CLightBoxGraphics final : public Graphics::I2DGraphics
{
public:
    void Draw(Graphics::IDrawSurface&) override {}
    bool HitTest(const C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return false; }
    C2DSize GetSize() const override { return size; }
    Core::IEventProvider& GetSizeEvents() override { return sizeEvents; }
    void SetSize(const C2DSize& newSize) override
    {
        size = newSize;
        sizeEvents.Notify();
    }
    Core::TIArgEventProvider<const C2DRectangle&>& GetRedrawEvents() override { return redraw; }
    bool IsTransparent() override { return false; }
    void ExcludeOpaqueArea(Graphics::IDrawSurface&, const C2DPoint&, const C2DRectangle&) override
    {
    }
    void SetScaleFactor(double scale) override { scales.push_back(scale); }

    C2DSize size;
    Core::CEventProvider sizeEvents;
    Core::TArgEventProvider<const C2DRectangle&> redraw;
    // Every scale the graphics were given, in order.
    std::vector<double> scales;
};

// A box whose handler chains may be replaced by a test's own handlers.
class CBoxWidget final : public CLightWidget
{
public:
    explicit CBoxWidget(C2DSize size, bool* destroyed = nullptr) : destroyed(destroyed)
    {
        graphics.size = size;
        ConnectGraphics();
    }
    ~CBoxWidget() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }

    using CLightWidget::GetGraphics;
    Graphics::I2DGraphics* GetGraphics() override { return &graphics; }
    IMouseTarget& GetMouseHandler() override
    {
        return mouseHandler != nullptr ? *mouseHandler : CLightWidget::GetMouseHandler();
    }
    IKeyboardTarget& GetKeyboardHandler() override
    {
        return keyboardHandler != nullptr ? *keyboardHandler : CLightWidget::GetKeyboardHandler();
    }

    [[nodiscard]] const CLightBoxGraphics& GetBoxGraphics() const { return graphics; }

    IMouseTarget* mouseHandler = nullptr;
    IKeyboardTarget* keyboardHandler = nullptr;

private:
    CLightBoxGraphics graphics;
    bool* destroyed;
};

// A mouse event at a point in the receiver's coordinates over a move message of the window, with
// or without a button held.
class CPointerEvent final : public IMouseEvent
{
public:
    CPointerEvent(Platform::WindowHandle window, C2DPoint position, bool isButtonHeld = false)
        : native(window, Platform::Msg::MouseMove, 0, 0), position(position),
          isButtonHeld(isButtonHeld)
    {
    }
    INativeEvent* GetNativeEvent() const override { return &native; }
    C2DPoint GetPosition() const override { return position; }
    bool IsModifierDown(ModifierKey) const override { return false; }
    bool IsButtonDown(MouseButton button) const override
    {
        return isButtonHeld && button == MouseButton::kLeftButton;
    }
    bool IsAnyButtonDown() const override { return isButtonHeld; }

private:
    mutable CWin32NativeEvent native;
    C2DPoint position;
    bool isButtonHeld;
};

// Counts the notifications of one provider while it lives.
class CProviderCounter
{
public:
    explicit CProviderCounter(Core::IEventProvider& provider) : provider(provider)
    {
        provider.AddListener(command);
    }
    ~CProviderCounter() { provider.RemoveListener(command); }
    void Count() { ++count; }

    int count = 0;

private:
    Core::IEventProvider& provider;
    Core::TCommand<CProviderCounter> command{this, &CProviderCounter::Count};
};

// Keeps the focus it is given and records every other call.
class CRecordingInputManager final : public IInputManager
{
public:
    ILightWidget* SetFocus(ILightWidget* widget) override
    {
        ILightWidget* previous = focus;
        focus = widget;
        focusCalls.push_back(widget);
        return previous;
    }
    ILightWidget* GetFocus() override { return focus; }
    void FocusWidgetUnderMouse() override {}
    ILightWidget* SetCapture(ILightWidget* widget) override
    {
        ILightWidget* previous = capture;
        capture = widget;
        return previous;
    }
    ILightWidget* GetCapture() override { return capture; }
    bool IsCapture(const ILightWidget* widget) override { return widget == capture; }
    void EnableDragSource(bool isEnabled) override { log.push_back(isEnabled ? "+drag" : "-drag"); }
    void RegisterDropType(const char* typeName, bool isAdded) override
    {
        log.push_back((isAdded ? "+" : "-") + std::string(typeName));
    }
    void OnWidgetRemoved(ILightWidget* widget) override
    {
        removed.push_back(widget);
        if (focus == widget)
            focus = nullptr;
        if (capture == widget)
            capture = nullptr;
    }

    ILightWidget* focus = nullptr;
    ILightWidget* capture = nullptr;
    std::vector<ILightWidget*> focusCalls;
    std::vector<ILightWidget*> removed;
    std::vector<std::string> log;
};

// A drag source that accepts every point while accepting is set.
class CAcceptingSource final : public IDragDropSource
{
public:
    Containers::IConstValueIterator<const char*>* GetSupportedTypes() override
    {
        return new CTypeNamesIterator({});
    }
    bool WriteData(System::IClipboard&, const char*) override { return false; }
    bool AcceptsPoint(const C2DPoint&) override { return accepting; }
    Graphics::I2DGraphics* GetDragImage() override { return nullptr; }
    void GetDragImagePosition(C2DPoint&) override {}
    bool HasType(const char*) override { return false; }
    std::int32_t BeginDrag(const C2DPoint& pressPoint, const IMouseEvent& event) override
    {
        beginPressPoint = pressPoint;
        beginEventPosition = event.GetPosition();
        return 0;
    }
    bool SetDragOperation(DragDropOperation) override { return false; }
    void EndDrag(DragDropOperation) override {}

    bool accepting = true;
    // The press point and the event's position of the last BeginDrag.
    C2DPoint beginPressPoint{-1, -1};
    C2DPoint beginEventPosition{-1, -1};
};

using CLog = std::vector<std::string>;

// Logs every mouse and keyboard call a widget's handlers get, as "name call x,y".
class CRouteLogger final : public CMouseTarget, public CKeyboardTarget
{
public:
    CRouteLogger(CLog& log, const char* name) : log(log), name(name) {}

    void OnLeftButtonDown(const IMouseEvent& e) override { Log("down", e); }
    void OnLeftButtonUp(const IMouseEvent& e) override { Log("up", e); }
    void OnLeftClick(const IMouseEvent& e) override { Log("click", e); }
    void OnRightButtonDown(const IMouseEvent& e) override { Log("right down", e); }
    void OnRightButtonUp(const IMouseEvent& e) override { Log("right up", e); }
    void OnRightClick(const IMouseEvent& e) override { Log("right click", e); }
    void OnMouseEnter(const IMouseEvent& e) override { Log("enter", e); }
    void OnMouseMove(const IMouseEvent& e) override { Log("move", e); }
    void OnMouseLeave(const IEvent&) override { log.push_back(std::string(name) + " leave"); }
    void OnMouseWheel(const IMouseWheelEvent&) override
    {
        log.push_back(std::string(name) + " wheel");
    }
    void OnKeyDown(const IKeyEvent&) override { log.push_back(std::string(name) + " key"); }
    bool WantsKey(const IKeyEvent&) override { return true; }
    void OnSetFocus(const IEvent&) override { log.push_back(std::string(name) + " focus"); }
    void OnKillFocus(const IEvent&) override { log.push_back(std::string(name) + " unfocus"); }

private:
    void Log(const char* call, const IMouseEvent& event)
    {
        const C2DPoint p = event.GetPosition();
        log.push_back(std::string(name) + " " + call + " " + std::to_string(p.x) + "," +
                      std::to_string(p.y));
    }

    CLog& log;
    const char* name;
};

// A box that logs what its handlers get.
class CLoggedBox
{
public:
    CLoggedBox(CLog& log, const char* name, Core::C2DRectangle area)
        : widget(std::make_unique<CBoxWidget>(Core::C2DSize(area.width, area.height))),
          logger(log, name)
    {
        widget->SetPosition(C2DPoint(area.x, area.y));
        widget->mouseHandler = &logger;
        widget->keyboardHandler = &logger;
    }

    std::unique_ptr<CBoxWidget> widget;
    CRouteLogger logger;
};

} // namespace Mirren::GUI::Testing
