// The "ComboBox" class as a drop-down list: entries added by message, a selection, and a list
// that opens as a popup of its own under the control. A pick sends Cbn::SelEndOk then
// Cbn::SelChange (also for the entry already selected); Escape, a click outside or the control
// losing the focus send Cbn::SelEndCancel; Up and Down on the closed control change the
// selection and send Cbn::SelChange alone. While the list is open the control asks for Escape and
// Enter in its dialog code. It answers Msg::PrintClient with its picture.
#include "Platform/ControlSupport.h"

#include "Platform/Brush.h"
#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Focus.h"
#include "Platform/Font.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Text.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Platform
{

namespace
{

// Rows a list shows before it scrolls.
constexpr int kVisibleRows = 8;
constexpr int kScrollStripWidth = 12;
constexpr int kArrowWidth = 16;
constexpr int kTextMargin = 3;
// Entries beyond this are refused, so that a caller cannot grow the list without bound.
constexpr std::size_t kMaxEntries = 32767;
// The key that opens the closed list (F4).
constexpr unsigned kOpenKey = Vk::F1 + 3;

// What the closed control and its open list share: DropListProcedure works on this state too,
// found through the combo's handle.
struct CComboState : CControlState
{
    std::vector<std::string> entries;
    // Index into entries, -1 for none. It stays as it was while the highlight moves in the open
    // list; Pick moves it there.
    int selection = -1;
    // Also the mark of being open: kNoWindow means closed, and the code tests this rather than a
    // flag of its own.
    WindowHandle list = kNoWindow;
    // The row Enter would pick, -1 for none. OpenList starts it at the selection, and it has no
    // meaning while the list is closed.
    int highlight = -1;
    // Index of the first entry shown. Painting and hit testing both count from it, so they have to
    // use the same value.
    int topRow = 0;
};

// The list window's own state is just the way back to its control; entries, highlight and scroll
// position stay with the combo.
struct CListState : CControlState
{
    WindowHandle combo = kNoWindow;
};

// Height of one row: the control font's height plus 2 pixels. It is at least 1 because RowAt
// divides by it. The former font goes back into the device context before that is released.
int ItemHeight(WindowHandle combo)
{
    const DcHandle dc = GetDC(combo);
    const GdiHandle former = SelectObject(dc, GetControlFont(combo));
    CTextMetrics metrics;
    GetTextMetrics(dc, metrics);
    SelectObject(dc, former);
    ReleaseDC(combo, dc);
    return std::max(1, metrics.height + 2);
}

int Count(const CComboState& state)
{
    return static_cast<int>(state.entries.size());
}

// Closes without telling the parent; Pick and CancelDropDown add their own notifications.
void CloseList(CComboState& state)
{
    const WindowHandle list = state.list;
    // Cleared before the capture is released and the window destroyed. A Msg::CaptureChanged that
    // reaches the list meanwhile then finds state->list different from its window and goes to the
    // default procedure, so a pick does not also send Cbn::SelEndCancel.
    state.list = kNoWindow;
    if (list == kNoWindow)
        return;
    if (GetCapture() == list)
        ReleaseCapture();
    DestroyWindow(list);
}

// Does nothing on a closed control, so losing the focus or resetting the content sends
// Cbn::SelEndCancel only when a list was really open.
void CancelDropDown(WindowHandle combo, CComboState& state)
{
    if (state.list == kNoWindow)
        return;
    CloseList(state);
    InvalidateRect(combo, nullptr, true);
    NotifyParent(combo, Cbn::SelEndCancel);
}

// The state may be gone once the parent has been told.
void Pick(WindowHandle combo, CComboState& state, int index)
{
    // The list is closed and the selection stored before the parent hears of it, so a parent that
    // asks for Cb::GetCurSel in its handler gets the new index. After the first notification only
    // the window handle is used, and only once IsWindow confirms it.
    CloseList(state);
    state.selection = index;
    InvalidateRect(combo, nullptr, true);
    NotifyParent(combo, Cbn::SelEndOk);
    if (IsWindow(combo))
        NotifyParent(combo, Cbn::SelChange);
}

// Scrolls by the least that brings the highlight into view. With topRow 0 and highlight 10, topRow
// becomes 10 - 8 + 1 = 3 and rows 3 to 10 show. A highlight of -1 gives topRow 0.
void KeepHighlightVisible(CComboState& state)
{
    if (state.highlight < state.topRow)
        state.topRow = std::max(0, state.highlight);
    if (state.highlight >= state.topRow + kVisibleRows)
        state.topRow = state.highlight - kVisibleRows + 1;
}

void OpenList(WindowHandle combo, CComboState& state)
{
    if (state.list != kNoWindow || !IsWindowEnabled(combo))
        return;
    // The control takes the focus and keeps it while the list is open: keys arrive at KeyDown, and
    // Msg::KillFocus is what closes the list when the user goes elsewhere.
    SetFocus(combo);
    CRect rect;
    GetWindowRect(combo, rect);
    // An empty list still opens one blank row high. The 2 pixels added to the height are the
    // outline's top and bottom lines, which RowAt and PaintList leave out again.
    const int rows = std::clamp(Count(state), 1, kVisibleRows);
    const int height = rows * ItemHeight(combo) + 2;
    // NoActivate here and ShowNA below show the popup without activating it. Were it to take the
    // focus, the control's Msg::KillFocus would close it at once.
    const WindowHandle list = CreateWindowEx(ExStyle::TopMost | ExStyle::NoActivate |
            ExStyle::ToolWindow, kDropListClass, "", Style::Popup, rect.left, rect.bottom,
        rect.GetWidth(), height, combo, 0, nullptr, nullptr);
    if (list == kNoWindow)
        return;
    // Both links, the list's to its combo and the combo's to its list, must be set before
    // DropListProcedure handles input or painting; until then it passes messages to the default
    // procedure.
    if (auto* listState = FindControlStateOf<CListState>(list))
        listState->combo = combo;
    state.list = list;
    state.highlight = state.selection;
    state.topRow = 0;
    // A selection further down is scrolled into view from the top: selection 20 opens with topRow
    // 13.
    KeepHighlightVisible(state);
    ShowWindow(list, Show::ShowNA);
    // With the capture, clicks outside the popup reach the list as well. RowAt answers -1 for
    // them, and that cancels.
    SetCapture(list);
    InvalidateRect(combo, nullptr, true);
}

void MoveClosedSelection(WindowHandle combo, CComboState& state, int step)
{
    // The clamp keeps the keys from wrapping round: at the first or last entry next equals the
    // selection and nothing is sent. From no selection (-1), Up and Down both lead to entry 0.
    const int next = std::clamp(state.selection + step, 0, Count(state) - 1);
    if (Count(state) == 0 || next == state.selection)
        return;
    state.selection = next;
    InvalidateRect(combo, nullptr, true);
    NotifyParent(combo, Cbn::SelChange);
}

// Keys reach the control whether or not the list is open. Closed, an arrow changes the selection
// at once; open, it moves only the highlight, and the selection waits for Enter.
void KeyDown(WindowHandle combo, CComboState& state, unsigned key)
{
    const bool isOpen = state.list != kNoWindow;
    // 0 stands for any key but the two arrows.
    const int step = key == Vk::Up ? -1 : key == Vk::Down ? 1 : 0;
    if (!isOpen)
    {
        if (step != 0)
            MoveClosedSelection(combo, state, step);
        else if (key == kOpenKey)
            OpenList(combo, state);
        return;
    }
    if (key == Vk::Escape)
    {
        CancelDropDown(combo, state);
    }
    else if (key == Vk::Return)
    {
        // Enter with nothing highlighted has no entry to pick and counts as a cancel.
        if (state.highlight >= 0)
            Pick(combo, state, state.highlight);
        else
            CancelDropDown(combo, state);
    }
    else if (step != 0 && Count(state) > 0)
    {
        // From no highlight, either arrow goes to entry 0. Only the list needs repainting, as the
        // control shows the selection, which has not changed.
        state.highlight = std::clamp(state.highlight + step, 0, Count(state) - 1);
        KeepHighlightVisible(state);
        InvalidateRect(state.list, nullptr, true);
    }
}

// A triangle pointing down, built from four bars one pixel high and 8, 6, 4 and 2 pixels wide,
// centred in the arrow strip at the right edge.
void DrawArrow(DcHandle dc, const CRect& client, ColorRef color)
{
    const GdiHandle brush = CreateSolidBrush(color);
    const int centreX = client.right - kArrowWidth / 2;
    const int top = client.top + client.GetHeight() / 2 - 2;
    for (int row = 0; row < 4; ++row)
        FillRect(dc, {centreX - 4 + row, top + row, centreX + 4 - row, top + row + 1},
            static_cast<std::uintptr_t>(brush));
    DeleteObject(brush);
}

// The closed control's whole client area.
void DrawCombo(WindowHandle combo, const CComboState& state, DcHandle dc)
{
    CRect client;
    GetClientRect(combo, client);
    const bool isEnabled = IsWindowEnabled(combo);
    // FillRect takes a system colour's index plus one in place of a brush handle; the one added
    // keeps index 0 apart from a null brush.
    FillRect(dc, client, (isEnabled ? SysColor::Window : SysColor::ButtonFace) + 1);
    DrawOutline(dc, client, GetSysColor(SysColor::ButtonShadow));
    const ColorRef textColor = GetSysColor(isEnabled ? SysColor::WindowText : SysColor::GrayText);
    DrawArrow(dc, client, textColor);
    CRect textRect{client.left + 2, client.top + 2, client.right - kArrowWidth, client.bottom - 2};
    // While the list is open the highlight is shown there, so the control itself is drawn plain
    // even though it has the focus.
    const bool hasFocus = GetFocus() == combo && state.list == kNoWindow;
    if (hasFocus)
        FillRect(dc, textRect, SysColor::Highlight + 1);
    SetTextColor(dc, hasFocus ? GetSysColor(SysColor::HighlightText) : textColor);
    SetBkMode(dc, BackgroundMode::Transparent);
    const GdiHandle former = SelectObject(dc, GetControlFont(combo));
    // Without a selection the field stays empty; the index is checked before it reaches entries.
    if (state.selection >= 0 && state.selection < Count(state))
    {
        CRect rect{textRect.left + kTextMargin, textRect.top, textRect.right, textRect.bottom};
        DrawText(dc, state.entries[static_cast<std::size_t>(state.selection)].c_str(), -1, rect,
            Dt::Left | Dt::VCenter | Dt::SingleLine | Dt::NoPrefix);
    }
    SelectObject(dc, former);
    if (hasFocus)
        DrawFocusRectangle(dc, textRect);
}

// Returns the entry's length without its zero, for both messages. The text is copied with its zero
// and no size is known here, so the caller's buffer must hold length + 1 bytes: 4 for "abc". A
// null lParam copies nothing and still gives the length.
LResult AnswerEntryText(const CComboState& state, WParam wParam, LParam lParam, bool isLength)
{
    // Taken as signed, so that a caller's -1 falls under the index < 0 test.
    const auto index = static_cast<std::int64_t>(wParam);
    if (index < 0 || index >= Count(state))
        return Cb::Error;
    const std::string& entry = state.entries[static_cast<std::size_t>(index)];
    if (!isLength && lParam != 0)
        std::memcpy(reinterpret_cast<char*>(lParam), entry.c_str(), entry.size() + 1);
    return static_cast<LResult>(entry.size());
}

// The messages of entries and selection; false for any other.
bool HandleEntryMessage(WindowHandle combo, CComboState& state, MessageId id, WParam wParam,
    LParam lParam, LResult& result)
{
    switch (id)
    {
    // Entries are kept in the order they are added, and the answer is the new entry's index. A
    // null text or a full list answers Cb::Error and adds nothing.
    case Cb::AddString:
        if (lParam == 0 || state.entries.size() >= kMaxEntries)
        {
            result = Cb::Error;
            return true;
        }
        state.entries.emplace_back(reinterpret_cast<const char*>(lParam));
        result = Count(state) - 1;
        return true;
    case Cb::ResetContent:
        // The open list goes first, as its highlight and topRow refer to the entries about to be
        // cleared.
        CancelDropDown(combo, state);
        state.entries.clear();
        state.selection = -1;
        InvalidateRect(combo, nullptr, true);
        result = 0;
        return true;
    // Nothing is reserved; the answer is the fixed limit, whatever the caller asked for.
    case Cb::InitStorage:
        result = static_cast<LResult>(kMaxEntries);
        return true;
    case Cb::GetCount:
        result = Count(state);
        return true;
    case Cb::GetCurSel:
        result = state.selection;
        return true;
    case Cb::SetCurSel:
    {
        const auto index = static_cast<std::int64_t>(wParam);
        // An index outside the entries, -1 included, clears the selection and answers Cb::Error,
        // so a caller that clears on purpose gets that answer too. The parent is not notified of a
        // selection set by message.
        state.selection = index >= 0 && index < Count(state) ? static_cast<int>(index) : -1;
        InvalidateRect(combo, nullptr, true);
        result = index >= 0 && index < Count(state) ? index : Cb::Error;
        return true;
    }
    case Cb::GetLbText:
    case Cb::GetLbTextLen:
        result = AnswerEntryText(state, wParam, lParam, id == Cb::GetLbTextLen);
        return true;
    default:
        return false;
    }
}

// The entry under a point of the list's client area; -1 for none.
int RowAt(const CComboState& state, WindowHandle combo, WindowHandle list, LParam lParam)
{
    CRect client;
    GetClientRect(list, client);
    const int x = SignedLowWord(lParam);
    const int y = SignedHighWord(lParam);
    // The first and last pixel rows belong to the outline. Points outside the window arrive as
    // well because the list holds the capture, with negative coordinates to the left or above.
    if (x < 0 || x >= client.right || y < 1 || y >= client.bottom - 1)
        return -1;
    // With rows 18 pixels high and topRow 3, y = 40 gives 39 / 18 = 2 and so entry 5. The blank
    // row of an empty list gives -1.
    const int row = state.topRow + (y - 1) / ItemHeight(combo);
    return row < Count(state) ? row : -1;
}

// Draws the outline, the visible rows and, for more than kVisibleRows entries, a strip with a
// thumb. The strip only shows the position: a click on it picks the row beside it, since RowAt
// tests the full width.
void PaintList(WindowHandle list, WindowHandle combo, const CComboState& state)
{
    CPaintStruct paint;
    const DcHandle dc = BeginPaint(list, paint);
    if (dc == kNoDc)
        return;
    CRect client;
    GetClientRect(list, client);
    FillRect(dc, client, SysColor::Window + 1);
    DrawOutline(dc, client, GetSysColor(SysColor::WindowFrame));
    const bool isLong = Count(state) > kVisibleRows;
    const int right = client.right - 1 - (isLong ? kScrollStripWidth : 0);
    const int rowHeight = ItemHeight(combo);
    const GdiHandle former = SelectObject(dc, GetControlFont(combo));
    SetBkMode(dc, BackgroundMode::Transparent);
    for (int row = state.topRow; row < Count(state) && row < state.topRow + kVisibleRows; ++row)
    {
        // The 1 skips the outline; RowAt takes off the same pixel, so a click lands on the row
        // drawn there.
        const int top = 1 + (row - state.topRow) * rowHeight;
        CRect rect{1, top, right, top + rowHeight};
        const bool isHighlighted = row == state.highlight;
        if (isHighlighted)
            FillRect(dc, rect, SysColor::Highlight + 1);
        SetTextColor(dc, GetSysColor(isHighlighted ? SysColor::HighlightText : SysColor::WindowText));
        rect.left += kTextMargin;
        DrawText(dc, state.entries[static_cast<std::size_t>(row)].c_str(), -1, rect,
            Dt::Left | Dt::VCenter | Dt::SingleLine | Dt::NoPrefix);
    }
    SelectObject(dc, former);
    if (isLong)
    {
        const CRect strip{right, 1, client.right - 1, client.bottom - 1};
        FillRect(dc, strip, SysColor::ScrollBar + 1);
        // The thumb's share of the strip is the visible share of the entries, but no less than 8
        // pixels. For a strip of 144 pixels and 32 entries it is 144 * 8 / 32 = 36 high.
        const int thumbHeight = std::max(8, strip.GetHeight() * kVisibleRows / Count(state));
        // The thumb travels over the strip's height less its own as topRow goes from 0 to Count -
        // kVisibleRows. In that example topRow 24 gives 108 * 24 / 24 = 108, so the thumb ends at
        // the strip's bottom.
        const int thumbTop = strip.top + (strip.GetHeight() - thumbHeight) * state.topRow /
            std::max(1, Count(state) - kVisibleRows);
        FillRect(dc, {strip.left + 2, thumbTop, strip.right - 2, thumbTop + thumbHeight},
            SysColor::ButtonShadow + 1);
    }
    EndPaint(list, paint);
}

} // namespace

LResult ComboBoxProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    // The popup is closed through the combo's state before EnterControl gets this message.
    // CloseList is used rather than CancelDropDown, so a control being destroyed sends no
    // Cbn::SelEndCancel.
    if (id == Msg::NcDestroy)
        if (auto* const closing = FindControlStateOf<CComboState>(window))
            CloseList(*closing);
    if (id == Msg::NcCreate)
    {
        // The scroll bar styles are meant for the open list, which scrolls by itself: the closed
        // control shows no bar.
        const LongPtr style = GetWindowLongPtr(window, Gwlp::Style);
        SetWindowLongPtr(window, Gwlp::Style,
            style & ~static_cast<LongPtr>(Style::VScroll | Style::HScroll));
    }
    LResult result = 0;
    CComboState* const state = EnterControl<CComboState>(window, id, wParam, lParam, result);
    // Messages about entries and the selection are answered first, with the value left in result;
    // the switch below deals with the window's own behaviour.
    if (state == nullptr || HandleEntryMessage(window, *state, id, wParam, lParam, result))
        return result;
    switch (id)
    {
    case Msg::GetDlgCode:
        // The open list takes Escape and Enter itself, before a dialog or the window around
        // treats them as cancel or default.
        if (state->list != kNoWindow && (wParam == Vk::Escape || wParam == Vk::Return))
            return Dlgc::WantArrows | Dlgc::WantChars | Dlgc::WantAllKeys;
        return Dlgc::WantArrows | Dlgc::WantChars;
    // Reported as done without drawing, since DrawCombo fills the whole client area itself.
    case Msg::EraseBackground:
        return 1;
    case Msg::Paint:
    case Msg::PrintClient:
        HandlePaintMessage(window, id, wParam,
            [&](DcHandle dc) { DrawCombo(window, *state, dc); });
        return 0;
    case Msg::Enable:
    case Msg::SetFocus:
        InvalidateRect(window, nullptr, true);
        return 0;
    case Msg::KillFocus:
        CancelDropDown(window, *state);
        // The parent may have destroyed the control while handling Cbn::SelEndCancel. The repaint
        // takes away the focus colours, also when no list was open.
        if (IsWindow(window))
            InvalidateRect(window, nullptr, true);
        return 0;
    case Msg::LButtonDown:
        OpenList(window, *state);
        return 0;
    case Msg::KeyDown:
        KeyDown(window, *state, static_cast<unsigned>(wParam));
        return 0;
    // wParam says whether to open or close; asking for the state the control is already in changes
    // nothing.
    case Cb::ShowDropDown:
        if (wParam != 0)
            OpenList(window, *state);
        else
            CancelDropDown(window, *state);
        return 1;
    case Msg::MouseWheel:
        // The wheel goes to the focus, which stays here while the list is open.
        if (state->list != kNoWindow)
            SendMessage(state->list, id, wParam, lParam);
        return 0;
    case Cb::GetDroppedState:
        return state->list != kNoWindow ? 1 : 0;
    case Cb::GetComboBoxInfo:
        if (auto* info = reinterpret_cast<CComboBoxInfo*>(lParam))
        {
            // kNoWindow while the list is closed, as the popup exists only while it is open.
            info->list = state->list;
            info->itemHeight = ItemHeight(window);
            return 1;
        }
        return 0;
    default:
        return DefWindowProc(window, id, wParam, lParam);
    }
}

// Turns the mouse into highlight, pick, scroll or cancel on the combo's state. Keys do not come
// here, since the focus stays with the control.
LResult DropListProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    LResult result = 0;
    const CListState* const listState =
        EnterControl<CListState>(window, id, wParam, lParam, result);
    if (listState == nullptr)
        return result;
    const WindowHandle combo = listState->combo;
    CComboState* const state = FindControlStateOf<CComboState>(combo);
    // Also true while CloseList is destroying this window, for the combo has dropped its handle by
    // then. What arrives during that time gets default handling only.
    if (state == nullptr || state->list != window)
        return DefWindowProc(window, id, wParam, lParam);
    switch (id)
    {
    case Msg::EraseBackground:
        return 1;
    case Msg::Paint:
        PaintList(window, combo, *state);
        return 0;
    case Msg::MouseMove:
    {
        const int row = RowAt(*state, combo, window, lParam);
        // Off the rows the last highlight stays, so Enter still picks it. Repainting only on a
        // change spares a redraw for each mouse move within one row.
        if (row >= 0 && row != state->highlight)
        {
            state->highlight = row;
            InvalidateRect(window, nullptr, true);
        }
        return 0;
    }
    case Msg::LButtonDown:
    {
        const int row = RowAt(*state, combo, window, lParam);
        // Both branches close this window and may end the combo's state as well, so neither is
        // used afterwards.
        if (row >= 0)
            Pick(combo, *state, row);
        else
            CancelDropDown(combo, *state);
        return 0;
    }
    case Msg::MouseWheel:
    {
        // The signed high word is the wheel's movement; positive is away from the user and scrolls
        // towards the first entry. Each message moves one row, whatever the size of the movement.
        const int step = static_cast<std::int16_t>(HighWord(static_cast<LParam>(wParam))) > 0
            ? -1 : 1;
        // With 20 entries topRow stays within 0 to 12, and with 8 or fewer it stays 0. The
        // highlight is left alone and may scroll out of view until an arrow key brings it back.
        state->topRow = std::clamp(state->topRow + step, 0,
            std::max(0, Count(*state) - kVisibleRows));
        InvalidateRect(window, nullptr, true);
        return 0;
    }
    // lParam names the window that gains the capture. If it is another one, clicks outside would
    // no longer arrive here, so the list closes as cancelled.
    case Msg::CaptureChanged:
        if (WindowFromParam(lParam) != window)
            CancelDropDown(combo, *state);
        return 0;
    default:
        return DefWindowProc(window, id, wParam, lParam);
    }
}

} // namespace Platform
