// The "Button" class: push buttons, automatic check boxes and push-like check boxes, clicked by
// the mouse, the Space key or Bm::Click, reporting to the parent through Msg::Command; each
// answers Msg::PrintClient with its picture.
#include "Platform/ControlSupport.h"

#include "Platform/Brush.h"
#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Drawing.h"
#include "Platform/Focus.h"
#include "Platform/GdiFlags.h"
#include "Platform/Keyboard.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/DeviceContext.h"
#include "Platform/Text.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <string>

namespace Platform
{

namespace
{

// Runs each button as a small state machine: messages change a few flags, and painting reads them
// back. ButtonProcedure gets the window's state through EnterControl, updates it and invalidates
// the window, and the next paint has Draw choose the push or check box look from the style. Mouse,
// Space and Bm::Click all end in Click, which toggles an automatic check box and then tells the
// parent. The input handlers therefore finish their own changes before they call Click.
constexpr int kCheckBoxSide = 13;
constexpr int kCheckBoxTextGap = 4;
constexpr int kFocusInset = 3;

struct CButtonState : CControlState
{
    // Changed by Click for automatic check boxes and by Bm::SetCheck for both check box kinds; it
    // stays false for push buttons.
    bool isChecked = false;
    // A left press that began inside and holds the capture.
    bool isMousePressed = false;
    // Whether the pointer of that press is inside now.
    bool isPointerInside = false;
    // Space went down here and has not come up. Losing the focus clears it.
    bool isSpacePressed = false;
};

std::uint32_t GetKind(WindowHandle button)
{
    // The kind is a number within the style, not a set of bits, so it is masked and compared
    // whole. It is read anew each time, so a changed style takes effect at once.
    return static_cast<std::uint32_t>(GetWindowLongPtr(button, Gwlp::Style)) & Bs::TypeMask;
}

bool IsCheckBox(WindowHandle button)
{
    const std::uint32_t kind = GetKind(button);
    return kind == Bs::CheckBox || kind == Bs::AutoCheckBox;
}

bool HasStyle(WindowHandle button, std::uint32_t bits)
{
    // True when at least one of the bits is set, not necessarily all.
    return (static_cast<std::uint32_t>(GetWindowLongPtr(button, Gwlp::Style)) & bits) != 0;
}

// The state may be gone once the parent has been told: it may destroy the button.
void Click(WindowHandle button, CButtonState& state)
{
    // A plain Bs::CheckBox keeps its mark; its parent sets it with Bm::SetCheck. The automatic one
    // toggles before the parent is told, so that Bm::GetCheck from the parent's handler gives the
    // new value.
    if (GetKind(button) == Bs::AutoCheckBox)
    {
        state.isChecked = !state.isChecked;
        InvalidateRect(button, nullptr, false);
    }
    NotifyParent(button, Bn::Clicked);
}

bool IsPointInside(WindowHandle button, LParam lParam)
{
    CRect client;
    GetClientRect(button, client);
    // The words are signed because a captured pointer can be left of or above the button: a low
    // word of 0xFFFB is -5, not 65531.
    const int x = SignedLowWord(lParam);
    const int y = SignedHighWord(lParam);
    // Right and bottom are exclusive: in a client area 80 wide, x = 79 is inside and x = 80 is
    // not.
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

void DrawText(WindowHandle button, DcHandle dc, CRect rect, unsigned format)
{
    const std::string text = GetWindowText(button);
    // The former font goes back at the end, since the context belongs to the caller and must not
    // keep the control's font selected.
    const GdiHandle former = SelectObject(dc, GetControlFont(button));
    SetBkMode(dc, BackgroundMode::Transparent);
    // Qualified because the plain name would find this helper, which hides the drawing function.
    Platform::DrawText(dc, text.c_str(), -1, rect, format);
    SelectObject(dc, former);
}

void PaintPushLook(WindowHandle button, const CButtonState& state, DcHandle dc,
    const CRect& client)
{
    // Three causes draw the button down: a mouse press with the pointer still on it, a held Space,
    // and the checked state of a push-like check box.
    const bool isDown = (state.isMousePressed && state.isPointerInside) || state.isSpacePressed ||
        (IsCheckBox(button) && state.isChecked);
    // A system colour passed as a brush is its index plus 1, which keeps index 0 distinct from no
    // brush.
    FillRect(dc, client, (isDown ? SysColor::ButtonShadow : SysColor::ButtonFace) + 1);
    const bool isDefault = GetKind(button) == Bs::DefPushButton;
    const ColorRef edge = GetSysColor(isDefault ? SysColor::WindowFrame : SysColor::ButtonShadow);
    DrawOutline(dc, client, edge);
    // A second outline one pixel further in gives the default button a border two pixels wide.
    if (isDefault)
        DrawOutline(dc, {client.left + 1, client.top + 1, client.right - 1, client.bottom - 1},
            edge);
    const bool isEnabled = IsWindowEnabled(button);
    SetTextColor(dc, GetSysColor(isEnabled ? SysColor::ButtonText : SysColor::GrayText));
    DrawText(button, dc, client, Dt::Center | Dt::VCenter | Dt::SingleLine);
    if (GetFocus() == button)
        DrawFocusRectangle(dc, {client.left + kFocusInset, client.top + kFocusInset,
            client.right - kFocusInset, client.bottom - kFocusInset});
}

void PaintCheckBox(WindowHandle button, const CButtonState& state, DcHandle dc,
    const CRect& client)
{
    // Asked before the text is drawn, because the parent may also set the text colour on this
    // context while it answers.
    const std::uintptr_t brush =
        AskParentColors(button, dc, Msg::CtlColorStatic, SysColor::ButtonFace);
    FillRect(dc, client, brush);
    // Centres the box: in a height of 20 it starts at (20 - 13) / 2 = 3 and ends at 16.
    const int top = client.top + (client.GetHeight() - kCheckBoxSide) / 2;
    const CRect box{client.left, top, client.left + kCheckBoxSide, top + kCheckBoxSide};
    const bool isEnabled = IsWindowEnabled(button);
    const bool isDown = state.isMousePressed && state.isPointerInside;
    FillRect(dc, box, (isDown || !isEnabled ? SysColor::ButtonFace : SysColor::Window) + 1);
    DrawOutline(dc, box, GetSysColor(SysColor::ButtonShadow));
    // The mark is a filled square inset by 3 on each side, 7 by 7 pixels in the box of 13.
    if (state.isChecked)
        FillRect(dc, {box.left + 3, box.top + 3, box.right - 3, box.bottom - 3},
            (isEnabled ? SysColor::WindowText : SysColor::GrayText) + 1);
    CRect textRect{box.right + kCheckBoxTextGap, client.top, client.right, client.bottom};
    DrawText(button, dc, textRect, Dt::Left | Dt::VCenter | Dt::SingleLine);
    if (GetFocus() == button)
    {
        CRect measured = textRect;
        DrawText(button, dc, measured, Dt::Left | Dt::SingleLine | Dt::CalcRect);
        const int textTop = client.top + (client.GetHeight() - measured.GetHeight()) / 2;
        DrawFocusRectangle(dc, {textRect.left - 1, textTop - 1, measured.right + 1,
            textTop + measured.GetHeight() + 1});
    }
}

// The whole client area.
void Draw(WindowHandle button, const CButtonState& state, DcHandle dc)
{
    CRect client;
    GetClientRect(button, client);
    // A push-like check box takes the push look, which shows its check as a button held down.
    if (IsCheckBox(button) && !HasStyle(button, Bs::PushLike))
        PaintCheckBox(button, state, dc, client);
    else
        PaintPushLook(button, state, dc, client);
}

LResult GetDialogCode(WindowHandle button)
{
    // The answer separates the default push button from the others, which lets a dialog move the
    // default as the focus moves. Check boxes report only that they are buttons.
    switch (GetKind(button))
    {
    case Bs::PushButton:
        return Dlgc::Button | Dlgc::UndefPushButton;
    case Bs::DefPushButton:
        return Dlgc::Button | Dlgc::DefPushButton;
    default:
        return Dlgc::Button;
    }
}

} // namespace

LResult ButtonProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    LResult result = 0;
    CButtonState* const state = EnterControl<CButtonState>(window, id, wParam, lParam, result);
    // No state means the message ends here, with the answer EnterControl left in result.
    if (state == nullptr)
        return result;
    switch (id)
    {
    case Msg::GetDlgCode:
        return GetDialogCode(window);
    case Msg::EraseBackground:
        // Claims the background as erased: Draw fills the whole client area itself, and erasing
        // first would only flicker.
        return 1;
    case Msg::Paint:
    case Msg::PrintClient:
        HandlePaintMessage(window, id, wParam, [&](DcHandle dc) { Draw(window, *state, dc); });
        return 0;
    case Msg::SetText:
        // The default procedure stores the text first, so the repaint shows the new one.
        result = DefWindowProc(window, id, wParam, lParam);
        InvalidateRect(window, nullptr, true);
        return result;
    case Msg::Enable:
    case Msg::SetFocus:
        InvalidateRect(window, nullptr, true);
        return 0;
    case Msg::KillFocus:
        // The key's release will go to another window, so the press is dropped here without a
        // click; otherwise the button would stay drawn down.
        state->isSpacePressed = false;
        InvalidateRect(window, nullptr, true);
        return 0;
    case Msg::LButtonDown:
        SetFocus(window);
        // The capture keeps moves and the release coming here when the pointer leaves the button.
        SetCapture(window);
        state->isMousePressed = true;
        state->isPointerInside = true;
        InvalidateRect(window, nullptr, true);
        return 0;
    case Msg::LButtonDblClk:
        // The second press of a double click reports itself and neither presses nor toggles.
        NotifyParent(window, Bn::DoubleClicked);
        return 0;
    case Msg::MouseMove:
        // Repaints only when a pressed pointer crosses the edge, not on each move.
        if (state->isMousePressed && IsPointInside(window, lParam) != state->isPointerInside)
        {
            state->isPointerInside = !state->isPointerInside;
            InvalidateRect(window, nullptr, true);
        }
        return 0;
    case Msg::LButtonUp:
    {
        if (!state->isMousePressed)
            return 0;
        // Judged by the release's own position, so a release outside cancels the click even if no
        // move came before it.
        const bool isInside = IsPointInside(window, lParam);
        // Cleared before the capture is released, so that a Msg::CaptureChanged caused by the
        // release finds no press to cancel.
        state->isMousePressed = false;
        ReleaseCapture();
        InvalidateRect(window, nullptr, true);
        if (isInside)
            Click(window, *state);
        return 0;
    }
    case Msg::CaptureChanged:
        // Another window took the capture during a press: the press ends without a click.
        if (state->isMousePressed)
        {
            state->isMousePressed = false;
            InvalidateRect(window, nullptr, true);
        }
        return 0;
    case Msg::KeyDown:
        // Key repeat sends further key-downs while Space is held; the flag lets only the first one
        // count.
        if (wParam == Vk::Space && !state->isSpacePressed)
        {
            state->isSpacePressed = true;
            InvalidateRect(window, nullptr, true);
        }
        return 0;
    case Msg::KeyUp:
        // A Space pressed in another window and released here finds the flag false and does not
        // click.
        if (wParam == Vk::Space && state->isSpacePressed)
        {
            state->isSpacePressed = false;
            InvalidateRect(window, nullptr, true);
            Click(window, *state);
        }
        return 0;
    case Msg::Char:
        // Swallowed, since Space is already handled through its key-down and key-up.
        return 0;
    case Bm::Click:
        Click(window, *state);
        return 0;
    case Bm::GetCheck:
        return state->isChecked ? Bst::Checked : Bst::Unchecked;
    case Bm::SetCheck:
        // Push buttons ignore this, and an unchanged value causes no repaint. The parent is not
        // notified, so it can set the mark from its own click handler without starting another
        // round.
        if (IsCheckBox(window) && state->isChecked != (wParam == Bst::Checked))
        {
            state->isChecked = wParam == Bst::Checked;
            InvalidateRect(window, nullptr, true);
        }
        return 0;
    default:
        return DefWindowProc(window, id, wParam, lParam);
    }
}

} // namespace Platform
