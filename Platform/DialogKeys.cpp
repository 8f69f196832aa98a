// The keyboard of a dialog: the tab order of its controls, and the keys IsDialogMessage turns
// into focus moves and commands.
#include "Platform/Dialog.h"

#include "Platform/Controls.h"
#include "Platform/Focus.h"
#include "Platform/Keyboard.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <algorithm>
#include <vector>

namespace Platform
{

namespace
{

// Turns key presses meant for a dialog into focus moves and commands. IsDialogMessage asks the
// focused control, through Msg::GetDlgCode, which keys it keeps for itself. Tab then goes to
// GetNextDlgTabItem, which walks the direct children that are tab stops, Enter to the default
// button and Escape to the Cancel command. Other messages, and keys the control claims, are
// translated and dispatched. No state is kept here: the tab order is read from the window tree at
// each call.
bool IsTabStop(WindowHandle control)
{
    // The control's own styles: a dialog is still hidden while Msg::InitDialog names its first
    // tab stop.
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtr(control, Gwlp::Style));
    // Masking three bits and comparing with two checks at once that TabStop and Visible are set
    // and Disabled is clear.
    return (style & (Style::TabStop | Style::Visible | Style::Disabled)) ==
        (Style::TabStop | Style::Visible);
}

// The dialog's direct children in tab order (their order of creation).
std::vector<WindowHandle> GetTabStops(WindowHandle dialog)
{
    std::vector<WindowHandle> stops;
    for (WindowHandle child = GetWindow(dialog, Gw::Child); child != kNoWindow;
         child = GetWindow(child, Gw::HwndNext))
        if (IsTabStop(child))
            stops.push_back(child);
    return stops;
}

// The dialog's child that is or holds the window; null when it lies outside.
WindowHandle GetDialogChild(WindowHandle dialog, WindowHandle window)
{
    // Climbing lets focus inside a composite control count as that control. Starting from the
    // dialog itself finds no match and ends at null.
    while (window != kNoWindow && GetParent(window) != dialog)
        window = GetParent(window);
    return window;
}

LResult AskDialogCode(WindowHandle control, const CMessage& message)
{
    // Without a focused control no key is claimed, so the dialog handles them.
    if (control == kNoWindow)
        return 0;
    return SendMessage(control, Msg::GetDlgCode, message.wParam,
        reinterpret_cast<LParam>(&message));
}

bool IsEnabledButton(WindowHandle control)
{
    return control != kNoWindow && IsWindowEnabled(control) && IsWindowVisible(control);
}

// The default button: the one Dm::GetDefId names, else the first Bs::DefPushButton child.
WindowHandle FindDefaultButton(WindowHandle dialog)
{
    const LResult defId = SendMessage(dialog, Dm::GetDefId, 0, 0);
    // A default the dialog names is final: the children are not searched even if GetDlgItem finds
    // no such control.
    if (static_cast<unsigned>(HighWord(defId)) == Dm::kHasDefaultId)
        return GetDlgItem(dialog, LowWord(defId));
    for (WindowHandle child = GetWindow(dialog, Gw::Child); child != kNoWindow;
         child = GetWindow(child, Gw::HwndNext))
    {
        const LResult code = SendMessage(child, Msg::GetDlgCode, 0, 0);
        if ((code & Dlgc::DefPushButton) != 0)
            return child;
    }
    return kNoWindow;
}

void SendCommand(WindowHandle dialog, int id)
{
    SendMessage(dialog, Msg::Command, MakeCommandParam(static_cast<unsigned>(id), Bn::Clicked),
        ToLParam(GetDlgItem(dialog, id)));
}

void PressEnter(WindowHandle dialog)
{
    const WindowHandle button = FindDefaultButton(dialog);
    // A disabled or hidden default button swallows Enter; Ok is sent just when there is no default
    // button.
    if (IsEnabledButton(button))
        SendMessage(button, Bm::Click, 0, 0);
    else if (button == kNoWindow)
        SendCommand(dialog, DialogId::Ok);
}

} // namespace

WindowHandle GetNextDlgTabItem(WindowHandle dialog, WindowHandle control, bool previous)
{
    const std::vector<WindowHandle> stops = GetTabStops(dialog);
    if (stops.empty())
        return kNoWindow;
    const auto found = std::find(stops.begin(), stops.end(), GetDialogChild(dialog, control));
    // Focus on the dialog itself or on a child that is no tab stop enters the order at one end.
    if (found == stops.end())
        return previous ? stops.back() : stops.front();
    const std::size_t index = static_cast<std::size_t>(found - stops.begin());
    const std::size_t count = stops.size();
    // Adding count before subtracting keeps the unsigned index from wrapping below 0: of 3 stops,
    // index 0 goes back to (0 + 3 - 1) % 3 = 2, and index 2 goes on to 0.
    return stops[previous ? (index + count - 1) % count : (index + 1) % count];
}

bool IsDialogMessage(WindowHandle dialog, const CMessage& message)
{
    // False leaves the message to the caller; true means it was handled or already dispatched, so
    // the caller must not dispatch it again.
    if (!IsWindow(dialog) || (message.window != dialog && !IsChild(dialog, message.window)))
        return false;
    if (message.id == Msg::KeyDown)
    {
        const WindowHandle focus = GetFocus();
        const LResult code = AskDialogCode(focus, message);
        const bool wantsAll = (code & Dlgc::WantAllKeys) != 0;
        switch (message.wParam)
        {
        case Vk::Tab:
            // A claimed key leaves the switch and is dispatched below. WantTab holds back Tab
            // alone; Enter and Escape yield just to WantAllKeys.
            if ((code & Dlgc::WantTab) != 0 || wantsAll)
                break;
            // A negative key state means Shift is down, which reverses the direction.
            if (const WindowHandle next = GetNextDlgTabItem(dialog, focus,
                    GetKeyState(static_cast<int>(Vk::Shift)) < 0);
                next != kNoWindow)
                SetFocus(next);
            return true;
        case Vk::Return:
            if (wantsAll)
                break;
            PressEnter(dialog);
            return true;
        case Vk::Escape:
            if (wantsAll)
                break;
            SendCommand(dialog, DialogId::Cancel);
            return true;
        default:
            break;
        }
    }
    TranslateMessage(message);
    DispatchMessage(message);
    return true;
}

} // namespace Platform
