// The windowed widget base: takes a native window over by replacing its procedure, processes each
// of its messages in three steps (bookkeeping, the handler, notifications), and adds the timers,
// the invoker, drag and drop, redraws that know about translucent widgets stacked over each other
// and painting into draw surfaces to the widget state layer.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/GUI/NativeWidgetEventsHandler.h"
#include "Mirren/GUI/WidgetRoot.h"
#include "Mirren/GUI/Win32WindowThreadInvoker.h"
#include "Mirren/GUI/WindowTimers.h"

#include <memory>

namespace Platform
{
enum class DcHandle : std::uint64_t;
}

namespace Mirren::Graphics
{
class I2DDrawer;
class IDrawSurface;
} // namespace Mirren::Graphics

namespace Mirren::GUI
{

class CRecursiveWidgetDrawer;
class CWidgetDrawer;
class CWin32DragDropHelper;

// GUI thread only; other threads reach the widget through GetThreadInvoker. Abstract: the child
// window widget and the widget adapter derive from it. The widget is found from its window
// through the widget property (WindowProperties.h), which holds it as an IWidgetBase.
class CWidgetBase : public CWidgetRoot
{
public:
    CWidgetBase();
    // Detaches a window still attached and destroys it without the framework seeing its messages.
    ~CWidgetBase() override;
    // Destroys the window; a window that cannot be destroyed here (its parent's destruction holds
    // it, or another thread owns it) is let go of, so that its own procedure receives the
    // messages still to come, the final one among them.
    void Destroy() override;

    // The procedure installed on every attached window: a window whose property names a widget
    // attached to it goes to that widget's HandleNativeEvent, any other to the default procedure.
    static Platform::LResult FrameworkProcedure(Platform::WindowHandle window,
        Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam);

    // The drawer used when the widget is painted into a draw surface.
    [[nodiscard]] virtual CWidgetDrawer& GetPrintDrawer() { return *drawer; }
    // The drawer used by native painting.
    [[nodiscard]] virtual CWidgetDrawer& GetPaintDrawer() { return *drawer; }
    // Sends the print message for the client, frame and background to the window, drawing into
    // the device context; nothing without a window or a device context.
    virtual void PaintContent(Platform::DcHandle dc);
    // Draws the widget into the surface's device context at the surface's translation and clip;
    // nothing when the surface has no device context.
    virtual void PaintToSurface(Graphics::IDrawSurface& surface);
    // Whether the widget's graphics apply its opacity themselves.
    [[nodiscard]] virtual bool PassOpacityToGraphics() { return false; }
    // The three steps of message processing, ending with the detach at the final message.
    virtual void HandleNativeEvent(INativeEvent& event);
    // The message handler; here the default processing.
    virtual void HandleMessage(INativeEvent& event) { WindowProc(event); }
    [[nodiscard]] virtual IWidgetEventsTarget& GetWidgetEventsTarget() { return eventsHandler; }
    // Bookkeeping before the handler; after may be set to a provider notified after it. False
    // skips the handler (the event's result then stands).
    virtual bool PreprocessMessage(INativeEvent& event, Core::CEventProvider*& after);

    [[nodiscard]] bool IsMouseCaptured() const override;
    bool AddDragSource(IDragDropSource* source) override;
    bool RemoveDragSource(IDragDropSource* source) override;
    bool AddDropTarget(IDragDropTarget* target) override;
    bool RemoveDropTarget(IDragDropTarget* target) override;
    void Invalidate(const Core::C2DRectangle& rectangle) override;
    [[nodiscard]] System::ITimerProvider& GetTimerProvider() override { return timers; }
    [[nodiscard]] System::IThreadInvoker& GetThreadInvoker() override { return invoker; }
    void Redraw(const Core::C2DRectangle& physicalRectangle, bool includeChildren) override;
    [[nodiscard]] bool IsTabStop() const override;
    void SetTabStop(bool isTabStop) override;
    void SetSynchronousUpdate(bool isSynchronous) override { isSynchronousUpdate = isSynchronous; }
    void WindowProc(INativeEvent& event) override;

    // Paints the widget and its whole native window tree into a draw surface.
    [[nodiscard]] Graphics::I2DDrawer& GetRecursiveDrawer() override;
    void SetPaintingChild(bool isPainting) override { isPaintingChild = isPainting; }
    // Whether a native child raised the flag while it paints.
    [[nodiscard]] bool IsPaintingChild() const { return isPaintingChild; }

    // The widget's part in drag and drop.
    [[nodiscard]] CWin32DragDropHelper& GetDragDropHelper() { return *dragDropHelper; }

protected:
    // Installs the framework procedure and the widget property, binds the window invoker and
    // reads the size, position and DPI from the window. The window must not be attached to
    // another widget.
    void AttachWindow(Platform::WindowHandle newWindow);
    // Gives the window its former procedure back, removes the property, unbinds the window
    // invoker and drops its pending commands unrun; nothing without a window.
    void DetachWindow();

private:
    // PreprocessMessage's message-specific part; false skips the handler.
    bool PreprocessByMessage(INativeEvent& event, Core::CEventProvider*& after);
    // The reflection of a control's message back to the control, with its result.
    void ReflectToControl(INativeEvent& event, Platform::WindowHandle control);
    void HandleDpiChangeBeforeParent();
    void HandleDpiChangeAfterParent();
    // The DPI check after every message but the DPI and destruction ones.
    void TrackDpi(std::uint32_t message);
    void CheckOwner(INativeEvent& event);
    void NotifyAfterHandler(INativeEvent& event);
    void RunUpdate();
    // The DPI to store for the attached window: its own while changes are tracked for it, else 0.
    [[nodiscard]] int ReadTrackedDpi() const;
    // Redraws the framework child widgets under the rectangle (physical, window coordinates).
    void RedrawChildren(const Core::C2DRectangle& physicalRectangle, bool includeChildren);
    // Redraws the translucent framework widgets above this one and above each framework
    // ancestor, over the rectangle (physical, window coordinates).
    void RedrawTranslucentAbove(const Core::C2DRectangle& physicalRectangle);

    std::unique_ptr<CWin32DragDropHelper> dragDropHelper;
    // Null stands for the default procedure.
    Platform::WindowProcedure previousProcedure = nullptr;
    TGUIWin32TimerProvider<IWidget> timers;
    CWin32WindowThreadInvoker invoker;
    // Draws the widget with its opacity.
    std::unique_ptr<CWidgetDrawer> drawer;
    std::unique_ptr<CRecursiveWidgetDrawer> recursiveDrawer;
    // The hover delay given to mouse tracking; -1 is the system's.
    std::int32_t hoverTimeMs = -1;
    bool isUpdatePending = false;
    bool isSynchronousUpdate = false;
    bool isPaintingChild = false;
    Core::TCommand<CWidgetBase> updateCommand;
    Platform::WindowHandle ownerWindow{};
    Platform::WindowHandle parentWindow{};
    CNativeWidgetEventsHandler eventsHandler;
    std::int32_t dpi = 0;
    std::int32_t dpiChangeDepth = 0;
    // Set while a reflected message is handled: the control's answer outlives the handler.
    bool hasReflectedResult = false;
    Platform::LResult reflectedResult = 0;
};

} // namespace Mirren::GUI
