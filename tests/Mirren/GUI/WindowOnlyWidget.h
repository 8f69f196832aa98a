// A widget for the GUI core's tests that is nothing but a native window: it answers its handle
// and stops the test program for anything else, so a test shows which widget operations the code
// under test really uses. The window's widget property points at it while it lives.
#pragma once

#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/WindowProperties.h"

#include <cstdlib>
#include <vector>

namespace Mirren::GUI::Testing
{

// The operations that return a value abort, apart from the native handle and the scale factor.
// Those returning nothing have empty bodies, so a call to them passes unnoticed, with Invalidate
// as the exception that keeps a record. A test can therefore rely on the abort only for queries.
class CWindowOnlyWidget final : public IWidget
{
public:
    // Publishes this object through the window's widget property, so code that starts from the
    // handle finds it. The result is not checked, so the caller must pass a live window. The
    // window is borrowed: this class neither creates nor destroys it.
    explicit CWindowOnlyWidget(Platform::WindowHandle window) : window(window)
    {
        SetWidgetProperty(window, this);
    }
    // A copy would share the window but not own its property, and the copy's destructor would
    // clear the property while the original was still in use.
    CWindowOnlyWidget(const CWindowOnlyWidget&) = delete;
    CWindowOnlyWidget& operator=(const CWindowOnlyWidget&) = delete;
    // Clears the property so that a later lookup on the window cannot return a pointer to a dead
    // object. It clears whatever is there, so a window should have only one such widget at a time.
    ~CWindowOnlyWidget() override { SetWidgetProperty(window, nullptr); }

    Platform::WindowHandle GetNativeHandle() const override { return window; }

    // No return statement is needed here or in the similar overrides, because Unused is declared
    // never to return.
    bool IsEnabled() const override { Unused(); }
    Core::IEventProvider& GetEnabledChangedEvent() override { Unused(); }
    // Empty, like the other setters: the value is dropped, and asking for it back through
    // IsEnabled aborts.
    void SetEnabled(bool) override {}
    Core::C2DSize GetSize() const override { Unused(); }
    Core::IEventProvider& GetSizeEvents() override { Unused(); }
    void SetSize(const Core::C2DSize&) override {}
    Platform::WindowHandle GetOwnerWindowHandle() const override { Unused(); }
    void SetVisible(bool) override {}
    bool IsVisible() const override { Unused(); }
    bool IsShown() const override { Unused(); }
    Core::IEventProvider& GetVisibilityEvents() override { Unused(); }
    void SetPosition(const Core::C2DPoint&) override {}
    void MoveBy(const Core::C2DPoint&) override {}
    Core::C2DPoint GetPosition() const override { Unused(); }
    void BringToFront() override {}
    bool IsTranslucent() const override { Unused(); }
    void SetFocus(bool) override {}
    bool HasFocus() const override { Unused(); }
    Core::IEventProvider& GetFocusEvents() override { Unused(); }
    void SetOpacity(float) override {}
    float GetOpacity() const override { Unused(); }
    Core::IEventProvider& GetOpacityEvents() override { Unused(); }
    Core::TArgEventProvider<const IEvent&>& GetNativeEvents() override { Unused(); }
    void SetAcceptFocus(bool) override {}
    bool AcceptsFocus() const override { Unused(); }
    void SetAutoFocus(bool) override {}
    bool IsAutoFocus() const override { Unused(); }
    bool IsMouseOver() const override { Unused(); }
    bool IsMouseCaptured() const override { Unused(); }
    bool HitTest(const Core::C2DPoint&) const override { Unused(); }
    Core::TArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvents() override { Unused(); }
    Core::IEventProvider& GetMouseOverEvents() override { Unused(); }
    Core::TArgEventProvider<const Core::C2DPoint&>& GetMouseMoveEvents() override { Unused(); }
    Core::TArgEventProvider<const IMouseEvent&>& GetMouseButtonEvents() override { Unused(); }
    Core::TArgEventProvider<const IMouseEvent&>& GetMouseDoubleClickEvents() override { Unused(); }
    Core::TArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvents() override { Unused(); }
    void SetMouseSensitive(bool) override {}
    bool IsMouseSensitive() const override { Unused(); }
    // Aborts instead of returning null, since the code under test could take a null pointer for a
    // valid answer and carry on.
    Core::TArgEventProvider<const IKeyEvent&>* GetKeyDownEvents(IKeyEventFilter*) override
    {
        Unused();
    }
    Core::TArgEventProvider<const IKeyEvent&>* GetKeyUpEvents(IKeyEventFilter*) override
    {
        Unused();
    }
    bool AddDragSource(IDragDropSource*) override { Unused(); }
    bool RemoveDragSource(IDragDropSource*) override { Unused(); }
    bool AddDropTarget(IDragDropTarget*) override { Unused(); }
    bool RemoveDropTarget(IDragDropTarget*) override { Unused(); }
    void Invalidate(const Core::C2DRectangle& rectangle) override
    {
        // Stores a copy, so the test can inspect the rectangle after the caller's own is gone.
        // InvalidateAll and Redraw add nothing here, so an empty list does not prove that no
        // repaint was asked for.
        invalidated.push_back(rectangle);
    }
    void InvalidateAll() override {}
    void SetCursor(ICursor*) override {}
    ICursor* GetCursor() const override { Unused(); }
    IWidget* GetParentWidget() override { Unused(); }
    Core::C2DPoint GetPositionInWindow() const override { Unused(); }
    Core::IEventProvider& GetAuxiliaryEvents() override { Unused(); }
    // Leaves both the native window and its property in place; only the destructor clears the
    // property.
    void Destroy() override {}
    Core::IEventProvider& GetCreateEvents() override { Unused(); }
    Core::IEventProvider& GetDestroyEvents() override { Unused(); }
    bool IsCreated() const override { Unused(); }
    Core::C2DSize GetClientSize() const override { Unused(); }
    Core::C2DRectangle GetClientArea() const override { Unused(); }
    System::ITimerProvider& GetTimerProvider() override { Unused(); }
    System::IThreadInvoker& GetThreadInvoker() override { Unused(); }
    // Reads a public field that the test may change at any time. With 1.5, for example, code that
    // scales by this factor should turn 10 units into 15 pixels.
    double GetScaleFactor() const override { return scaleFactor; }
    void SendNativeEvent(INativeEvent&) override {}
    void Redraw(const Core::C2DRectangle&, bool) override {}
    void SetParent(IWidget&) override {}
    Containers::IIterator<IWidget>* GetChildren(bool) override { Unused(); }
    void PlaceAbove(IWidget&) override {}
    void SendToBack() override {}
    void PlaceBelow(IWidget&) override {}
    bool IsTabStop() const override { Unused(); }
    void SetTabStop(bool) override {}
    Core::C2DPoint GetScreenPosition() const override { Unused(); }
    Core::IEventProvider& GetOwnerChangeEvents() override { Unused(); }
    void SetPaintOnEraseBackground(bool) override {}
    void SetBufferingMode(int) override {}
    void SetSynchronousUpdate(bool) override {}
    Graphics::I2DDrawer& GetRecursiveDrawer() override { Unused(); }
    void SetPaintingChild(bool) override {}

    // Every rectangle given to Invalidate, in order.
    std::vector<Core::C2DRectangle> invalidated;
    // What GetScaleFactor answers: the display scale of the window.
    double scaleFactor = 1.0;

private:
    // Ends the whole test program, not just the running test, so the failure cannot be missed. The
    // noreturn attribute is what lets overrides of any return type, references included, consist
    // of this one call.
    [[noreturn]] static void Unused() { std::abort(); }

    // Set once by the constructor and needed again by the destructor, so it should still name the
    // same window then.
    Platform::WindowHandle window;
};

} // namespace Mirren::GUI::Testing
