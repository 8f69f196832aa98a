// The windowed widget base's attachment to its native window, its window procedure, the steps of
// message processing around the handler, and painting into device contexts and draw surfaces.
#include "Mirren/GUI/WindowedWidgetBase.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/RecursiveWidgetDrawer.h"
#include "Mirren/GUI/SurfaceDeviceContext.h"
#include "Mirren/GUI/Win32DragDropHelper.h"
#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WidgetDrawer.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Mirren/GUI/WindowProperties.h"

#include "Platform/DefaultProcedure.h"
#include "Platform/GdiFlags.h"
#include "Platform/GdiTypes.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

namespace WindowedWidgetBaseDetail
{
// What PaintContent asks the window to print: visible only, frame, client and background.
constexpr Platform::WParam kPrintContentFlags = Platform::Prf::CheckVisible |
                                                Platform::Prf::NonClient | Platform::Prf::Client |
                                                Platform::Prf::EraseBackground;

CWidgetBase* FindAttachedWidget(Platform::WindowHandle window)
{
    auto* const widget = dynamic_cast<CWidgetBase*>(GetWidgetFromHandle(window));
    return widget != nullptr && widget->GetNativeHandle() == window ? widget : nullptr;
}

// The procedure a detached widget's procedure passes the window's messages on to, where that
// procedure stays in the chain (another came in front of it after the attachment).
constexpr const char* kDetachedFormerProperty = "Mirren.GUI.DetachedFormerProcedure";
} // namespace WindowedWidgetBaseDetail

CWidgetBase::CWidgetBase()
    : dragDropHelper(std::make_unique<CWin32DragDropHelper>()),
      timers(*this),
      drawer(std::make_unique<CWidgetDrawer>(*this, 0)),
      recursiveDrawer(std::make_unique<CRecursiveWidgetDrawer>(*this)),
      updateCommand(this, &CWidgetBase::RunUpdate),
      eventsHandler(*this)
{
}

CWidgetBase::~CWidgetBase()
{
    const Platform::WindowHandle attached = window;
    DetachWindow();
    if (attached != Platform::kNoWindow)
        Platform::DestroyWindow(attached);
}

void CWidgetBase::Destroy()
{
    const Platform::WindowHandle attached = window;
    if (attached == Platform::kNoWindow)
        return;
    if (!Platform::DestroyWindow(attached) && window == attached)
        DetachWindow();
    window = Platform::kNoWindow;
}

Platform::LResult CWidgetBase::FrameworkProcedure(Platform::WindowHandle window,
    Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam)
{
    CWidgetBase* const widget = WindowedWidgetBaseDetail::FindAttachedWidget(window);
    if (widget == nullptr)
    {
        using WindowedWidgetBaseDetail::kDetachedFormerProperty;
        auto* const former = reinterpret_cast<Platform::WindowProcedure>(
            message == Platform::Msg::NcDestroy
                ? Platform::RemoveProp(window, kDetachedFormerProperty)
                : Platform::GetProp(window, kDetachedFormerProperty));
        return Platform::CallWindowProc(former, window, message, wParam, lParam);
    }
    CWin32NativeEvent event(window, message, wParam, lParam);
    // The widget may be gone when this returns (an adapter deletes itself after the final
    // message): only the event on the stack is read.
    widget->HandleNativeEvent(event);
    return event.GetResult();
}

void CWidgetBase::AttachWindow(Platform::WindowHandle newWindow)
{
    // Where an earlier widget's procedure stayed in the chain behind a later one, this widget
    // takes it over rather than put a second one in front.
    if (void* const detachedFormer = Platform::RemoveProp(
            newWindow, WindowedWidgetBaseDetail::kDetachedFormerProperty))
    {
        previousProcedure = reinterpret_cast<Platform::WindowProcedure>(detachedFormer);
    }
    else
    {
        const Platform::WindowProcedure former =
            Platform::SetWindowProcedure(newWindow, &CWidgetBase::FrameworkProcedure);
        if (former != &CWidgetBase::FrameworkProcedure)
            previousProcedure = former;
    }
    SetWidgetProperty(newWindow, this);
    SetNativeHandle(newWindow);
    ownerWindow = GetOwnerWindowHandle();
    parentWindow = Platform::GetParent(newWindow);
    invoker.SetWindow(newWindow);
    size = GetOuterSizeByKind(newWindow, true);
    const Core::C2DPoint childPosition = GetChildPosition(newWindow);
    const Core::C2DPoint hostOffset = host != nullptr ? host->GetPositionInWindow()
                                                      : Core::C2DPoint{};
    position = {childPosition.x - hostOffset.x, childPosition.y - hostOffset.y};
    dpi = ReadTrackedDpi();
}

void CWidgetBase::DetachWindow()
{
    if (window == Platform::kNoWindow)
        return;
    const Platform::WindowProcedure former =
        previousProcedure != nullptr ? previousProcedure : &Platform::DefWindowProc;
    if (Platform::GetWindowProcedure(window) == &CWidgetBase::FrameworkProcedure)
    {
        Platform::SetWindowProcedure(window, former);
    }
    else
    {
        // A procedure put in front of ours later (a tooltip's relay) calls ours: taking ours
        // out would cut that one out too, and it would miss the final message it lets go of
        // its state on. Ours stays and passes every message on to the one it replaced.
        static_cast<void>(Platform::SetProp(window,
            WindowedWidgetBaseDetail::kDetachedFormerProperty,
            reinterpret_cast<void*>(former)));
    }
    SetWidgetProperty(window, nullptr);
    SetNativeHandle(Platform::kNoWindow);
    previousProcedure = nullptr;
    invoker.SetWindow(Platform::kNoWindow);
    invoker.DiscardPending();
    ownerWindow = Platform::kNoWindow;
    parentWindow = Platform::kNoWindow;
}

void CWidgetBase::HandleNativeEvent(INativeEvent& event)
{
    // A reflection inside the handler of another message must not leak its answer out.
    const bool outerHasReflected = hasReflectedResult;
    const Platform::LResult outerReflected = reflectedResult;
    hasReflectedResult = false;
    Core::CEventProvider* after = nullptr;
    if (PreprocessMessage(event, after))
        HandleMessage(event);
    // The control's answer to a reflected message is the message's answer, whatever the default
    // processing that follows the reflection says.
    if (hasReflectedResult)
        event.SetResult(reflectedResult);
    hasReflectedResult = outerHasReflected;
    reflectedResult = outerReflected;
    if (after != nullptr)
        after->Notify();
    NotifyAfterHandler(event);
    const Private::CEvent nativeEvent(event);
    nativeEvents.Notify(nativeEvent);
    if (event.GetMessageId() == Platform::Msg::NcDestroy)
        DetachWindow();
}

void CWidgetBase::NotifyAfterHandler(INativeEvent& event)
{
    switch (event.GetMessageId())
    {
    case Platform::Msg::Create:
        dragDropHelper->SetWindow(window);
        timers.StartRecorded();
        createEvents.Notify();
        break;
    case Platform::Msg::Destroy:
        dragDropHelper->SetWindow(Platform::kNoWindow);
        host = nullptr;
        destroyEvents.Notify();
        break;
    case Platform::Msg::Size:
        resizeEvents.Notify();
        break;
    case Platform::Msg::SetFocus:
    case Platform::Msg::KillFocus:
        focusEvents.Notify();
        break;
    case Platform::Msg::KeyDown:
    case Platform::Msg::Char:
        keyDownManager.Notify(CWin32KeyEvent(event));
        break;
    case Platform::Msg::KeyUp:
        keyUpManager.Notify(CWin32KeyEvent(event));
        break;
    case Platform::Msg::MouseMove:
        moveEvents.Notify(CWin32MouseEvent(event).GetPosition());
        break;
    case Platform::Msg::LButtonDown:
    case Platform::Msg::LButtonUp:
    case Platform::Msg::RButtonDown:
    case Platform::Msg::RButtonUp:
    case Platform::Msg::MButtonDown:
    case Platform::Msg::MButtonUp:
        buttonEvents.Notify(CWin32MouseEvent(event));
        break;
    case Platform::Msg::LButtonDblClk:
        doubleClickEvents.Notify(CWin32MouseEvent(event));
        break;
    case Platform::Msg::MouseWheel:
        wheelEvents.Notify(CWin32MouseWheelEvent(event));
        break;
    case Platform::Msg::MouseHover:
        hoverEvents.Notify(CWin32MouseEvent(event).GetPosition());
        break;
    case Platform::Msg::MouseLeave:
        mouseOverEvents.Notify();
        break;
    default:
        break;
    }
}

void CWidgetBase::WindowProc(INativeEvent& event)
{
    if (window == Platform::kNoWindow || event.GetWindowHandle() != window)
    {
        event.SetResult(0);
        return;
    }
    event.SetResult(Platform::CallWindowProc(previousProcedure, window, event.GetMessageId(),
        event.GetWParam(), event.GetLParam()));
}

bool CWidgetBase::IsMouseCaptured() const
{
    return window != Platform::kNoWindow && Platform::GetCapture() == window;
}

bool CWidgetBase::AddDragSource(IDragDropSource* source)
{
    return dragDropHelper->AddDragSource(source);
}

bool CWidgetBase::RemoveDragSource(IDragDropSource* source)
{
    return dragDropHelper->RemoveDragSource(source);
}

bool CWidgetBase::AddDropTarget(IDragDropTarget* target)
{
    return dragDropHelper->AddDropTarget(target);
}

bool CWidgetBase::RemoveDropTarget(IDragDropTarget* target)
{
    return dragDropHelper->RemoveDropTarget(target);
}

bool CWidgetBase::IsTabStop() const
{
    return window != Platform::kNoWindow && GUI::IsTabStop(window);
}

void CWidgetBase::SetTabStop(bool isTabStop)
{
    if (window != Platform::kNoWindow)
        SetStyleBits(window, Platform::Style::TabStop, isTabStop);
}

void CWidgetBase::PaintContent(Platform::DcHandle dc)
{
    if (window == Platform::kNoWindow || dc == Platform::DcHandle{})
        return;
    Platform::SendMessage(window, Platform::Msg::Print, static_cast<Platform::WParam>(dc),
        static_cast<Platform::LParam>(WindowedWidgetBaseDetail::kPrintContentFlags));
}

Graphics::I2DDrawer& CWidgetBase::GetRecursiveDrawer()
{
    return *recursiveDrawer;
}

void CWidgetBase::PaintToSurface(Graphics::IDrawSurface& surface)
{
    Platform::DcHandle dc{};
    if (!OpenSurfaceDeviceContext(surface, dc))
        return;
    GetPrintDrawer().Draw(dc);
    CloseSurfaceDeviceContext(surface, dc);
}

} // namespace Mirren::GUI
