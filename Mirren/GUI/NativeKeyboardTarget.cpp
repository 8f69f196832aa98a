// The default keyboard target: messages go to the default processing, and the window's dialog
// code says which keys the window handles itself.
#include "Mirren/GUI/NativeKeyboardTarget.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WindowProc.h"

#include "Platform/Controls.h"
#include "Platform/Messages.h"

namespace Mirren::GUI
{

namespace NativeKeyboardTargetDetail
{

// The dialog-code flag of radio buttons, which Platform's list leaves out.
inline constexpr Platform::LResult kDlgcRadioButton = 0x0040;

// Whether a window answering the dialog code flags takes the key of the given code.
static bool TakesKey(Platform::LResult flags, Keys::EVirtualKey key)
{
    namespace Dlgc = Platform::Dlgc;
    if ((flags & Dlgc::WantAllKeys) != 0)
        return true;
    if ((flags & Dlgc::HasSetSel) != 0)
    {
        if (key == Keys::kReturn || key == Keys::kEscape)
            return false;
        if (key == Keys::kTab)
            return (flags & Dlgc::WantTab) != 0;
        return true;
    }
    switch (key)
    {
    case Keys::kCharacter:
        return (flags & Dlgc::WantChars) != 0;
    case Keys::kReturn:
        return (flags & Dlgc::DefPushButton) != 0;
    case Keys::kSpace:
        return (flags & (Dlgc::Button | kDlgcRadioButton | Dlgc::UndefPushButton |
                         Dlgc::DefPushButton)) != 0;
    case Keys::kTab:
        return (flags & Dlgc::WantTab) != 0;
    case Keys::kUp:
    case Keys::kDown:
    case Keys::kLeft:
    case Keys::kRight:
        return (flags & Dlgc::WantArrows) != 0;
    default:
        return false;
    }
}

} // namespace NativeKeyboardTargetDetail

void CNativeKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeKeyboardTarget::OnHotKey(const IHotKeyEvent& event)
{
    PassToWindowProc(windowProc, event);
}

bool CNativeKeyboardTarget::WantsKey(const IKeyEvent& event)
{
    const INativeEvent* const native = event.GetNativeEvent();
    if (native == nullptr)
        return false;
    CWin32NativeEvent query(native->GetWindowHandle(), Platform::Msg::GetDlgCode,
                            native->GetWParam(), 0);
    windowProc.WindowProc(query);
    return NativeKeyboardTargetDetail::TakesKey(query.GetResult(), event.GetKey());
}

void CNativeKeyboardTarget::OnSetFocus(const IEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeKeyboardTarget::OnKillFocus(const IEvent& event)
{
    PassToWindowProc(windowProc, event);
}

} // namespace Mirren::GUI
