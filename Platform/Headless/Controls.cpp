// Finding, clicking, typing into and reading the built-in controls from tests.
#include "Platform/Headless/Controls.h"

#include "Platform/Controls.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Input.h"
#include "Platform/MessageQueue.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

namespace Platform::Headless
{

namespace
{

// Lets tests use controls as a person would. Controls are found by walking a parent's direct
// children in sibling order, where the first match wins and grandchildren are not searched. Clicks
// and typing go in as simulated mouse and keyboard input rather than as messages to the control,
// while its state is read back with the control's own messages.
template <typename Predicate>
WindowHandle FindChild(WindowHandle parent, Predicate isWanted)
{
    for (WindowHandle child = GetWindow(parent, Gw::Child); child != kNoWindow;
         child = GetWindow(child, Gw::HwndNext))
        if (isWanted(child))
            return child;
    return kNoWindow;
}

} // namespace

WindowHandle FindChildById(WindowHandle parent, std::uintptr_t id)
{
    return FindChild(parent, [id](WindowHandle child)
        { return static_cast<std::uintptr_t>(GetWindowLongPtr(child, Gwlp::Id)) == id; });
}

WindowHandle FindChildByClass(WindowHandle parent, const char* className)
{
    return FindChild(parent,
        [className](WindowHandle child) { return GetClassName(child) == className; });
}

void ClickAt(WindowHandle window, int x, int y)
{
    CPoint point{x, y};
    ClientToScreen(window, point);
    // The button calls carry no position, so the pointer must be moved first, in screen
    // coordinates.
    MouseMove(point.x, point.y);
    MouseButton(EMouseButton::Left, true);
    MouseButton(EMouseButton::Left, false);
}

void Click(WindowHandle window)
{
    CRect client;
    GetClientRect(window, client);
    // Aims at the middle of the client area: 80 by 25 gives (40, 12).
    ClickAt(window, client.GetWidth() / 2, client.GetHeight() / 2);
}

void ClickListEntry(WindowHandle comboBox, int index)
{
    CComboBoxInfo info;
    SendMessage(comboBox, Cb::GetComboBoxInfo, 0, reinterpret_cast<LParam>(&info));
    // Without a list window there is nothing to click, and the call does nothing.
    if (info.list == kNoWindow)
        return;
    // Aims at the middle of a row, counted from 0 at the top of the list window: with an item
    // height of 16, index 2 gives y = 1 + 32 + 8 = 41.
    ClickAt(info.list, 4, 1 + index * info.itemHeight + info.itemHeight / 2);
}

void TypeInto(WindowHandle window, const char* text)
{
    // TypeText names no window, so the focus must be set before it.
    SetFocus(window);
    TypeText(text);
}

// Text is read for every control; the other fields keep their defaults unless the class matches.
CControlSnapshot GetControlSnapshot(WindowHandle control)
{
    CControlSnapshot snapshot;
    snapshot.text = GetWindowText(control);
    const std::string className = GetClassName(control);
    if (className == kEditClass)
        SendMessage(control, Em::GetSel, reinterpret_cast<WParam>(&snapshot.selectionStart),
            reinterpret_cast<LParam>(&snapshot.selectionEnd));
    // Any answer other than Checked counts as not checked.
    if (className == kButtonClass)
        snapshot.isChecked = SendMessage(control, Bm::GetCheck, 0, 0) == Bst::Checked;
    if (className == kComboBoxClass)
    {
        snapshot.selectedEntry = static_cast<int>(SendMessage(control, Cb::GetCurSel, 0, 0));
        snapshot.isListOpen = SendMessage(control, Cb::GetDroppedState, 0, 0) != 0;
    }
    return snapshot;
}

} // namespace Platform::Headless
