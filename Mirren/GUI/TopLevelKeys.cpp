// Keys in a top-level window: the keyboard target's share, Tab moving the focus among the
// window's tab stops, and the keys nobody here takes going on to the owner window.
#include "Mirren/GUI/TopLevelWindow.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Keys.h"
#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WindowAttributes.h"

#include "Platform/Focus.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

namespace TopLevelKeysDetail
{
// The bits of GetKeyState that say a key is down.
constexpr std::int16_t kKeyDownBits = static_cast<std::int16_t>(0xFF80);

bool IsShiftDown()
{
    return (Platform::GetKeyState(static_cast<int>(Platform::Vk::LShift)) & kKeyDownBits) != 0 ||
           (Platform::GetKeyState(static_cast<int>(Platform::Vk::RShift)) & kKeyDownBits) != 0;
}

// The sibling in the step direction, or the one at the end of the wrap direction.
Platform::WindowHandle GetTabNeighbour(Platform::WindowHandle window, unsigned step,
    unsigned wrap)
{
    const Platform::WindowHandle next = Platform::GetWindow(window, step);
    return next != Platform::kNoWindow ? next : Platform::GetWindow(window, wrap);
}

bool IsTabTarget(Platform::WindowHandle window)
{
    return window != Platform::kNoWindow && Platform::IsWindowEnabled(window) && IsTabStop(window);
}
} // namespace TopLevelKeysDetail

void CWindow::HandleKeyDown(INativeEvent& event)
{
    IKeyboardTarget& target = GetKeyboardTarget();
    const CWin32KeyEvent keyEvent(event);
    if (keyEvent.GetKey() == Keys::kTab)
    {
        MoveFocusByTab();
        return;
    }
    if (target.WantsKey(keyEvent))
    {
        target.OnKeyDown(keyEvent);
        return;
    }
    const Platform::WindowHandle owner = GetOwnerWindowHandle();
    if (owner == Platform::kNoWindow || event.GetMessageId() != Platform::Msg::KeyDown)
    {
        CWindowBase::HandleMessage(event);
        return;
    }
    // The character the key types may still be wanted here; it then arrives on its own.
    char16_t unit = 0;
    if (GetTypedUnit(event.GetWParam(), event.GetLParam(), unit))
    {
        CWin32NativeEvent charMessage(event.GetWindowHandle(), Platform::Msg::Char,
            static_cast<Platform::WParam>(unit), event.GetLParam());
        if (target.WantsKey(CWin32KeyEvent(charMessage)))
            return;
    }
    Platform::PostMessage(owner, event.GetMessageId(), event.GetWParam(), event.GetLParam());
}

void CWindow::HandleKeyUp(INativeEvent& event)
{
    IKeyboardTarget& target = GetKeyboardTarget();
    const CWin32KeyEvent keyEvent(event);
    if (target.WantsKey(keyEvent))
    {
        target.OnKeyUp(keyEvent);
        return;
    }
    const Platform::WindowHandle owner = GetOwnerWindowHandle();
    if (owner != Platform::kNoWindow)
        Platform::PostMessage(owner, event.GetMessageId(), event.GetWParam(), event.GetLParam());
    else
        CWindowBase::HandleMessage(event);
}

void CWindow::MoveFocusByTab()
{
    const bool isBackward = TopLevelKeysDetail::IsShiftDown();
    const unsigned step = isBackward ? Platform::Gw::HwndNext : Platform::Gw::HwndPrev;
    const unsigned wrap = isBackward ? Platform::Gw::HwndFirst : Platform::Gw::HwndLast;
    const Platform::WindowHandle focused = Platform::GetFocus();
    const Platform::WindowHandle first =
        focused == window ? Platform::GetWindow(window, Platform::Gw::Child)
                          : TopLevelKeysDetail::GetTabNeighbour(focused, step, wrap);
    Platform::WindowHandle candidate = first;
    while (!TopLevelKeysDetail::IsTabTarget(candidate))
    {
        const Platform::WindowHandle next =
            TopLevelKeysDetail::GetTabNeighbour(candidate, step, wrap);
        if (next == first)
        {
            candidate = first;
            break;
        }
        candidate = next;
    }
    if (candidate != Platform::kNoWindow)
        Platform::SetFocus(candidate);
}

} // namespace Mirren::GUI
