// The child window widget's input: mouse messages to its mouse target with enter, click and
// capture bookkeeping, key messages to its keyboard target or key listeners (unwanted keys go on
// to the parent window), hit testing and the dialog code.
#include "Mirren/GUI/ChildWindowWidget.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/Keys.h"
#include "Mirren/GUI/MouseTarget.h"
#include "Mirren/GUI/Win32DragDropHelper.h"
#include "Mirren/GUI/Win32Events.h"

#include "Platform/Controls.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

namespace ChildWindowInputDetail
{
// WM_HOTKEY, which the window system never sends on its own: a host may.
constexpr Platform::MessageId kHotKeyMessage = 0x0312;

// The screen point of a hit-test message: signed 16-bit x and y.
Platform::CPoint ScreenPointOf(Platform::LParam lParam)
{
    // The low word is x and the high word y. Going through int16_t keeps the sign, which points on
    // a monitor left of or above the primary one need: 0xFFF60014 gives x = 20 and y = -10.
    const auto bits = static_cast<std::uint32_t>(lParam);
    return {static_cast<std::int16_t>(bits & 0xFFFFu), static_cast<std::int16_t>(bits >> 16)};
}
} // namespace ChildWindowInputDetail

// True means the message was dealt with here; false leaves it to the caller, as for unknown
// messages and for a hit test that lands on the widget.
bool CWidget::HandleMouseMessage(INativeEvent& event)
{
    IMouseTarget& target = GetMouseTarget();
    switch (event.GetMessageId())
    {
    case Platform::Msg::MouseMove:
        HandleMouseMove(event);
        return true;
    case Platform::Msg::LButtonDown:
    {
        // The flag goes up before any callback, so that code reached from the focus change or the
        // target already sees the button as held. The target hears of the press before the drag
        // helper does.
        isLeftDown = true;
        CheckMouseEnter(event);
        PrepareForPress();
        const CWin32MouseEvent mouseEvent(event);
        target.OnLeftButtonDown(mouseEvent);
        GetDragDropHelper().OnLeftButtonDown(mouseEvent);
        return true;
    }
    case Platform::Msg::LButtonUp:
    {
        // Read before it is cleared: a release is a click only when the press came here too. A
        // button pressed elsewhere and released over the widget gives OnLeftButtonUp alone, and so
        // does the release after a double click, because the double-click message does not set the
        // flag.
        const bool wasDown = isLeftDown;
        isLeftDown = false;
        // Must follow the clearing of the flag, since capture is kept while a button still counts
        // as held. It also comes before the callbacks, so the target runs with the capture already
        // given up.
        ReleaseCaptureAfterRelease();
        const CWin32MouseEvent mouseEvent(event);
        target.OnLeftButtonUp(mouseEvent);
        if (wasDown)
            target.OnLeftClick(mouseEvent);
        GetDragDropHelper().OnLeftButtonUp();
        return true;
    }
    case Platform::Msg::LButtonDblClk:
        target.OnLeftDoubleClick(CWin32MouseEvent(event));
        return true;
    case Platform::Msg::RButtonDown:
        isRightDown = true;
        CheckMouseEnter(event);
        PrepareForPress();
        target.OnRightButtonDown(CWin32MouseEvent(event));
        return true;
    case Platform::Msg::RButtonUp:
    {
        const bool wasDown = isRightDown;
        isRightDown = false;
        ReleaseCaptureAfterRelease();
        const CWin32MouseEvent mouseEvent(event);
        target.OnRightButtonUp(mouseEvent);
        if (wasDown)
            target.OnRightClick(mouseEvent);
        return true;
    }
    case Platform::Msg::RButtonDblClk:
        target.OnRightDoubleClick(CWin32MouseEvent(event));
        return true;
    case Platform::Msg::MButtonDown:
        isMiddleDown = true;
        CheckMouseEnter(event);
        PrepareForPress();
        return true;
    case Platform::Msg::MButtonUp:
        isMiddleDown = false;
        ReleaseCaptureAfterRelease();
        return true;
    case Platform::Msg::MouseWheel:
        target.OnMouseWheel(CWin32MouseWheelEvent(event));
        return true;
    case Platform::Msg::MouseHover:
        target.OnMouseHover(CWin32MouseEvent(event));
        return true;
    case Platform::Msg::MouseLeave:
        isMouseOver = false;
        target.OnMouseLeave(Private::CEvent(event));
        return true;
    case Platform::Msg::NcHitTest:
    {
        // The message carries screen coordinates while HitTestPoint takes logical client ones,
        // hence the two conversions.
        Platform::CPoint point = ChildWindowInputDetail::ScreenPointOf(event.GetLParam());
        Platform::ScreenToClient(window, point);
        if (HitTestPoint(PhysicalToLogical(window, Core::C2DPoint{point.x, point.y})))
            return false;
        // Transparent makes the window system go on to the windows of the same thread that lie
        // beneath this one.
        event.SetResult(Platform::HitTest::Transparent);
        return true;
    }
    default:
        return false;
    }
}

// A plain move ends after OnMouseMove. With a button held the target gets the first say through
// OnMouseDrag, and only when it declines is the drag helper asked whether to start a drag.
void CWidget::HandleMouseMove(INativeEvent& event)
{
    CheckMouseEnter(event);
    IMouseTarget& target = GetMouseTarget();
    const CWin32MouseEvent mouseEvent(event);
    target.OnMouseMove(mouseEvent);
    if (!isLeftDown && !isRightDown && !isMiddleDown)
        return;
    if (target.OnMouseDrag(mouseEvent) || !GetDragDropHelper().OnMouseMove(mouseEvent))
        return;
    // The drag loop ran and kept the button's release to itself.
    isLeftDown = false;
    // The drag loop may have taken the capture for itself. When this window no longer holds it,
    // and is not giving it up on its own, the loss is handled here.
    if (Platform::GetCapture() != window && !isReleasingCapture)
        OnCaptureLost();
}

// Presses call this as well as moves, because a press can arrive before any move. The flag is set
// before the callbacks so that a message they cause does not report a second enter; MouseLeave
// clears it.
void CWidget::CheckMouseEnter(INativeEvent& event)
{
    if (isMouseOver)
        return;
    isMouseOver = true;
    GetMouseTarget().OnMouseEnter(CWin32MouseEvent(event));
    mouseOverEvents.Notify();
}

void CWidget::PrepareForPress()
{
    if (AcceptsFocus())
        SetFocus(true);
    // Capture brings the release here even when the pointer has left the window. A native mouse
    // target is left out here and in ReleaseCaptureAfterRelease, which keeps taking and releasing
    // paired.
    if (!IsNativeMouseTarget())
        Platform::SetCapture(window);
}

void CWidget::ReleaseCaptureAfterRelease()
{
    // ReleaseCapture notifies the window before it returns, so the flag must be up around the call
    // to tell this release from a capture lost to another window. With left and right held,
    // letting go of left keeps the capture until right is up too.
    isReleasingCapture = true;
    if (!IsNativeMouseTarget() && !isLeftDown && !isRightDown && !isMiddleDown)
        Platform::ReleaseCapture();
    isReleasingCapture = false;
}

bool CWidget::HandleKeyMessage(INativeEvent& event)
{
    IKeyboardTarget& target = GetKeyboardTarget();
    switch (event.GetMessageId())
    {
    case Platform::Msg::SetFocus:
        target.OnSetFocus(Private::CEvent(event));
        return true;
    case Platform::Msg::KillFocus:
        target.OnKillFocus(Private::CEvent(event));
        return true;
    case Platform::Msg::GetDlgCode:
        // The native control gives its own dialog code. For another target, WantAllKeys keeps
        // dialog navigation from swallowing Tab, Return and the arrow keys.
        if (&target == &nativeKeyboardTarget)
            return false;
        event.SetResult(Platform::Dlgc::WantAllKeys);
        return true;
    case Platform::Msg::KeyDown:
    case Platform::Msg::Char:
    case Platform::Msg::SysKeyDown:
        HandleKeyDown(event);
        return true;
    case Platform::Msg::KeyUp:
    case Platform::Msg::SysKeyUp:
        HandleKeyUp(event);
        return true;
    case ChildWindowInputDetail::kHotKeyMessage:
        target.OnHotKey(CWin32HotKeyEvent(event));
        return true;
    default:
        return false;
    }
}

// The listeners are a fallback: a key the target wants goes to it alone and counts as handled,
// otherwise the answer is whether a listener accepted it.
bool CWidget::DeliverKey(const IKeyEvent& keyEvent, bool isDown)
{
    IKeyboardTarget& target = GetKeyboardTarget();
    if (!target.WantsKey(keyEvent))
        return isDown ? keyDownManager.Accept(keyEvent) : keyUpManager.Accept(keyEvent);
    if (isDown)
        target.OnKeyDown(keyEvent);
    else
        target.OnKeyUp(keyEvent);
    return true;
}

void CWidget::HandleKeyDown(INativeEvent& event)
{
    IKeyboardTarget& target = GetKeyboardTarget();
    bool isHandled = DeliverKey(CWin32KeyEvent(event), true);
    const Platform::WindowHandle parentWindow = Platform::GetParent(window);
    // Only a plain KeyDown can travel on to the parent. Char and SysKeyDown share this method for
    // delivery but stop here, handled or not.
    if (event.GetMessageId() != Platform::Msg::KeyDown || isHandled ||
        parentWindow == Platform::kNoWindow)
        return;
    // A key nobody here wants may still give a character someone wants.
    char16_t unit = 0;
    if (GetTypedUnit(event.GetWParam(), event.GetLParam(), unit))
    {
        // This message is built but never sent; it only lets the character be asked about as a key
        // event like the others.
        CWin32NativeEvent charMessage(window, Platform::Msg::Char,
            static_cast<Platform::WParam>(unit), event.GetLParam());
        const CWin32KeyEvent charEvent(charMessage);
        if (target.WantsKey(charEvent))
            isHandled = keyDownManager.Accept(charEvent);
    }
    if (!isHandled)
        Platform::PostMessage(parentWindow, event.GetMessageId(), event.GetWParam(),
            event.GetLParam());
}

// As with key presses, only the plain KeyUp is passed on; an unhandled SysKeyUp ends here.
void CWidget::HandleKeyUp(INativeEvent& event)
{
    const bool isHandled = DeliverKey(CWin32KeyEvent(event), false);
    const Platform::WindowHandle parentWindow = Platform::GetParent(window);
    if (event.GetMessageId() == Platform::Msg::KeyUp && !isHandled &&
        parentWindow != Platform::kNoWindow)
        Platform::PostMessage(parentWindow, event.GetMessageId(), event.GetWParam(),
            event.GetLParam());
}

} // namespace Mirren::GUI
