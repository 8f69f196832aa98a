// The "Edit" class, single line: a caret blinking on the backend clock, selection by mouse and
// Shift with the keys, words by Ctrl with the arrows and Backspace and by a double click, typing
// and deleting within an optional limit (what goes past it refused with a mark on the box and
// En::MaxText), Ctrl+A/C/X/V with the process clipboard, and En::Update to the parent after every
// change of the text, typed or set. A text is measured once however long it is, and only its
// visible part is drawn.
#include "Platform/ControlSupport.h"

#include "Platform/Brush.h"
#include "Platform/CodePoints.h"
#include "Platform/Controls.h"
#include "Platform/Cursor.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/EditText.h"
#include "Platform/Focus.h"
#include "Platform/Font.h"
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

#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/System/Clipboard.h"
#include "Mirren/System/ClipboardFormats.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace Platform
{

namespace
{

constexpr std::uintptr_t kCaretTimer = 1;
constexpr unsigned kCaretBlinkMs = 530;
constexpr int kMarginPixels = 2;
// How long the box shows that the limit refused what was typed or pasted.
constexpr std::uintptr_t kRefusalTimer = 2;
constexpr unsigned kRefusalMarkMs = 600;
// A text up to this long is drawn whole; of a longer one only the part in view, with a few
// characters either side for the letters that join across its edges.
constexpr std::size_t kWholeDrawBytes = 4096;
constexpr int kDrawContextCharacters = 8;

struct CEditState : CControlState
{
    // Byte positions at character starts; the selection runs between them.
    std::size_t anchor = 0;
    std::size_t caret = 0;
    // How far the text is scrolled left, in pixels.
    int scrollPixels = 0;
    bool isCaretShown = true;
    bool isMouseSelecting = false;
    // The first half of a character typed as two UTF-16 units.
    char16_t pendingHighSurrogate = 0;
    // The most bytes typing and pasting may bring the text to; 0 for no limit.
    std::size_t limitBytes = 0;
    // The limit refused some of what came last: the box shows it until the refusal timer.
    bool isRefusalShown = false;
    CEditMeasure measure;
};

std::size_t SelectionStart(const CEditState& state)
{
    return std::min(state.anchor, state.caret);
}

std::size_t SelectionEnd(const CEditState& state)
{
    return std::max(state.anchor, state.caret);
}

bool IsKeyDown(unsigned virtualKey)
{
    return GetKeyState(static_cast<int>(virtualKey)) < 0;
}

bool IsReadOnly(WindowHandle edit)
{
    return (static_cast<std::uint32_t>(GetWindowLongPtr(edit, Gwlp::Style)) & Es::ReadOnly) != 0;
}

// Where the caret stands before the byte, from the text's left edge, in pixels.
int MeasurePrefix(WindowHandle edit, CEditState& state, const std::string& text,
    std::size_t bytes)
{
    const std::vector<double>& offsets = state.measure.GetOffsets(GetControlFont(edit), text);
    return static_cast<int>(offsets[std::min(bytes, text.size())] + 0.5);
}

// The character boundary nearest to a client x coordinate.
std::size_t PositionFromX(WindowHandle edit, CEditState& state, int x)
{
    return state.measure.FindPosition(GetControlFont(edit), GetWindowText(edit),
        x - kMarginPixels + state.scrollPixels);
}

void ShowCaretNow(WindowHandle edit, CEditState& state)
{
    state.isCaretShown = true;
    if (GetFocus() == edit)
        SetTimer(edit, kCaretTimer, kCaretBlinkMs);
    InvalidateRect(edit, nullptr, false);
}

void MoveCaret(WindowHandle edit, CEditState& state, std::size_t position, bool isExtending)
{
    state.caret = position;
    if (!isExtending)
        state.anchor = position;
    ShowCaretNow(edit, state);
}

// Stores the text, tells the parent, then leaves the repaint to come.
void ChangeText(WindowHandle edit, CEditState& state, const std::string& text,
    std::size_t caret)
{
    DefWindowProc(edit, Msg::SetText, 0, reinterpret_cast<LParam>(text.c_str()));
    state.caret = caret;
    state.anchor = caret;
    state.isCaretShown = true;
    NotifyParent(edit, En::Update);
    if (IsWindow(edit))
        InvalidateRect(edit, nullptr, true);
}

// The longest start of text of at most bytes bytes that ends between two characters.
std::string CutAtCharacter(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t length = bytes;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return text.substr(0, length);
}

// Shows for a moment that the limit refused what came, and tells the parent.
void ShowRefusal(WindowHandle edit, CEditState& state)
{
    state.isRefusalShown = true;
    SetTimer(edit, kRefusalTimer, kRefusalMarkMs);
    InvalidateRect(edit, nullptr, false);
    NotifyParent(edit, En::MaxText);
}

void ReplaceSelection(WindowHandle edit, CEditState& state, const std::string& typed)
{
    const std::string text = GetWindowText(edit);
    const std::size_t start = SelectionStart(state);
    const std::size_t end = SelectionEnd(state);
    std::string inserted = typed;
    if (state.limitBytes > 0)
    {
        const std::size_t kept = text.size() - (end - start);
        inserted = CutAtCharacter(typed, kept < state.limitBytes ? state.limitBytes - kept : 0);
        if (inserted.size() < typed.size())
            ShowRefusal(edit, state);
        // Nothing of it fits: the text and the selection stay as they are.
        if (inserted.empty() && !typed.empty())
            return;
    }
    if (inserted.empty() && start == end)
        return;
    ChangeText(edit, state, text.substr(0, start) + inserted + text.substr(end),
        start + inserted.size());
}

void CopySelection(WindowHandle edit, const CEditState& state)
{
    const std::size_t start = SelectionStart(state);
    const std::size_t end = SelectionEnd(state);
    if (start == end)
        return;
    const std::string selected = GetWindowText(edit).substr(start, end - start);
    Mirren::System::IClipboard* const clipboard = Mirren::System::GetSystemClipboard();
    clipboard->Clear();
    (void)clipboard->SetData(selected.c_str(), static_cast<int>(selected.size() + 1),
        Mirren::Win32::GetUnicodeTextFormatName());
}

// The clipboard's text up to its first line end; empty when it holds none (a paste then changes
// nothing).
std::string ReadClipboardLine()
{
    Mirren::System::IClipboard* const clipboard = Mirren::System::GetSystemClipboard();
    const std::unique_ptr<Mirren::Core::IConstBuffer> data(
        clipboard->GetData(Mirren::Win32::GetUnicodeTextFormatName()));
    if (data == nullptr)
        return {};
    const char* const bytes = static_cast<const char*>(data->GetData());
    const std::size_t size = data->GetSize();
    std::size_t length = 0;
    while (length < size && bytes[length] != '\0' && bytes[length] != '\r' &&
        bytes[length] != '\n')
        ++length;
    return std::string(bytes, length);
}

void TypeUnit(WindowHandle edit, CEditState& state, char16_t unit)
{
    if (unit >= 0xD800 && unit < 0xDC00)
    {
        state.pendingHighSurrogate = unit;
        return;
    }
    char32_t code = unit;
    if (unit >= 0xDC00 && unit < 0xE000)
    {
        if (state.pendingHighSurrogate == 0)
            return;
        code = 0x10000 + ((static_cast<char32_t>(state.pendingHighSurrogate) - 0xD800) << 10) +
            (unit - 0xDC00);
    }
    state.pendingHighSurrogate = 0;
    if (code < 0x20 || code == 0x7F || IsReadOnly(edit))
        return;
    std::string inserted;
    AppendCodePoint(inserted, code);
    ReplaceSelection(edit, state, inserted);
}

// Deletes the selection, else the character (with isWord the word) before or after the caret.
void DeleteKey(WindowHandle edit, CEditState& state, bool isBackward, bool isWord)
{
    if (IsReadOnly(edit))
        return;
    if (state.anchor == state.caret)
    {
        const std::string text = GetWindowText(edit);
        if (isWord)
            state.anchor = isBackward ? PreviousWordStart(text, state.caret)
                                      : NextWordStart(text, state.caret);
        else
            state.anchor = isBackward ? PreviousCharacter(text, state.caret)
                                      : NextCharacter(text, state.caret);
    }
    ReplaceSelection(edit, state, {});
}

void KeyDown(WindowHandle edit, CEditState& state, unsigned key)
{
    const bool isShift = IsKeyDown(Vk::Shift);
    const bool isControl = IsKeyDown(Vk::Control);
    const std::string text = GetWindowText(edit);
    const bool hasSelection = state.anchor != state.caret;
    switch (key)
    {
    case Vk::Left:
        if (isControl)
            MoveCaret(edit, state, PreviousWordStart(text, state.caret), isShift);
        else if (hasSelection && !isShift)
            MoveCaret(edit, state, SelectionStart(state), false);
        else
            MoveCaret(edit, state, PreviousCharacter(text, state.caret), isShift);
        return;
    case Vk::Right:
        if (isControl)
            MoveCaret(edit, state, NextWordStart(text, state.caret), isShift);
        else if (hasSelection && !isShift)
            MoveCaret(edit, state, SelectionEnd(state), false);
        else
            MoveCaret(edit, state, NextCharacter(text, state.caret), isShift);
        return;
    case Vk::Home:
        MoveCaret(edit, state, 0, isShift);
        return;
    case Vk::End:
        MoveCaret(edit, state, text.size(), isShift);
        return;
    case Vk::Back:
        DeleteKey(edit, state, true, isControl);
        return;
    case Vk::Delete:
        DeleteKey(edit, state, false, false);
        return;
    default:
        break;
    }
    if (!isControl)
        return;
    if (key == 'A')
    {
        state.anchor = 0;
        MoveCaret(edit, state, text.size(), true);
    }
    else if (key == 'C')
    {
        CopySelection(edit, state);
    }
    else if (key == 'X' && !IsReadOnly(edit))
    {
        CopySelection(edit, state);
        ReplaceSelection(edit, state, {});
    }
    else if (key == 'V' && !IsReadOnly(edit))
    {
        const std::string line = ReadClipboardLine();
        if (!line.empty())
            ReplaceSelection(edit, state, line);
    }
}

void SetSelection(WindowHandle edit, CEditState& state, WParam wParam, LParam lParam)
{
    const std::string text = GetWindowText(edit);
    const auto start = static_cast<std::int32_t>(wParam);
    const auto end = static_cast<std::int32_t>(lParam);
    if (start == -1)
    {
        state.anchor = state.caret;
    }
    else
    {
        const auto clamp = [&](std::int32_t value)
        {
            if (value < 0 || static_cast<std::size_t>(value) > text.size())
                return text.size();
            return SnapToCharacter(text, static_cast<std::size_t>(value));
        };
        state.anchor = clamp(start);
        state.caret = clamp(end);
    }
    ShowCaretNow(edit, state);
}

LResult GetSelection(const CEditState& state, WParam wParam, LParam lParam)
{
    const auto start = static_cast<std::uint32_t>(SelectionStart(state));
    const auto end = static_cast<std::uint32_t>(SelectionEnd(state));
    if (auto* const startOut = reinterpret_cast<std::uint32_t*>(wParam))
        *startOut = start;
    if (auto* const endOut = reinterpret_cast<std::uint32_t*>(lParam))
        *endOut = end;
    return static_cast<LResult>((start & 0xFFFFu) | ((end & 0xFFFFu) << 16));
}

// Keeps the caret inside the visible width.
void ScrollToCaret(CEditState& state, int caretX, int width)
{
    const int visible = std::max(1, width - 2 * kMarginPixels);
    if (caretX - state.scrollPixels > visible)
        state.scrollPixels = caretX - visible;
    if (caretX < state.scrollPixels)
        state.scrollPixels = caretX;
}

// Draws the part of the text in view (all of a short text) with its left edge at originX.
void DrawVisibleText(DcHandle dc, const std::string& text, const std::vector<double>& offsets,
    int originX, const CRect& client)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    if (text.size() > kWholeDrawBytes)
    {
        const auto find = [&](double x)
        {
            const auto at = std::lower_bound(offsets.begin(), offsets.end(), x);
            return std::min(static_cast<std::size_t>(at - offsets.begin()), text.size());
        };
        first = SnapToCharacter(text, find(client.left - originX - 1.0));
        last = find(client.right - originX + 1.0);
        for (int step = 0; step < kDrawContextCharacters; ++step)
        {
            first = PreviousCharacter(text, first);
            last = NextCharacter(text, last);
        }
    }
    const int left = originX + static_cast<int>(offsets[first] + 0.5);
    CRect rect{left, client.top, client.right + 0x4000, client.bottom};
    DrawText(dc, text.c_str() + first, static_cast<int>(last - first), rect,
        Dt::Left | Dt::VCenter | Dt::SingleLine | Dt::NoPrefix);
}

void Paint(WindowHandle edit, CEditState& state)
{
    CPaintStruct paint;
    const DcHandle dc = BeginPaint(edit, paint);
    if (dc == kNoDc)
        return;
    CRect client;
    GetClientRect(edit, client);
    const bool isEnabled = IsWindowEnabled(edit);
    const bool isStatic = !isEnabled || IsReadOnly(edit);
    const std::uintptr_t brush = AskParentColors(edit, dc,
        isStatic ? Msg::CtlColorStatic : Msg::CtlColorEdit,
        isStatic ? SysColor::ButtonFace : SysColor::Window);
    FillRect(dc, client, brush);
    const std::string text = GetWindowText(edit);
    const GdiHandle former = SelectObject(dc, GetControlFont(edit));
    const std::vector<double>& offsets = state.measure.GetOffsets(GetControlFont(edit), text);
    // The characters stand on the background colour the parent set, as the text colour it set.
    SetBkMode(dc, BackgroundMode::Opaque);
    const int caretX = MeasurePrefix(edit, state, text, state.caret);
    ScrollToCaret(state, caretX, client.GetWidth());
    const int originX = kMarginPixels - state.scrollPixels;
    DrawVisibleText(dc, text, offsets, originX, client);
    const bool hasFocus = GetFocus() == edit;
    const std::size_t start = SelectionStart(state);
    const std::size_t end = SelectionEnd(state);
    CTextMetrics metrics;
    GetTextMetrics(dc, metrics);
    const int textTop = client.top + (client.GetHeight() - metrics.height) / 2;
    if (hasFocus && start != end)
    {
        const int left = originX + MeasurePrefix(edit, state, text, start);
        const int right = originX + MeasurePrefix(edit, state, text, end);
        FillRect(dc, {left, textTop, right, textTop + metrics.height}, SysColor::Highlight + 1);
        SetTextColor(dc, GetSysColor(SysColor::HighlightText));
        SetBkMode(dc, BackgroundMode::Transparent);
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, left, client.top, right, client.bottom);
        DrawVisibleText(dc, text, offsets, originX, client);
        RestoreDC(dc, saved);
    }
    else if (hasFocus && state.isCaretShown)
    {
        FillRect(dc, {originX + caretX, textTop, originX + caretX + 1, textTop + metrics.height},
            SysColor::WindowText + 1);
    }
    if (state.isRefusalShown)
        DrawOutline(dc, client, GetSysColor(SysColor::Highlight));
    SelectObject(dc, former);
    EndPaint(edit, paint);
}

LResult HandleMouse(WindowHandle edit, CEditState& state, MessageId id, LParam lParam)
{
    const int x = SignedLowWord(lParam);
    switch (id)
    {
    case Msg::LButtonDown:
        SetFocus(edit);
        SetCapture(edit);
        state.isMouseSelecting = true;
        MoveCaret(edit, state, PositionFromX(edit, state, x), IsKeyDown(Vk::Shift));
        return 0;
    case Msg::LButtonDblClk:
    {
        // The word (or the run of spaces or punctuation) under the pointer.
        SetFocus(edit);
        std::size_t start = 0;
        std::size_t end = 0;
        FindWordAt(GetWindowText(edit), PositionFromX(edit, state, x), start, end);
        state.anchor = start;
        MoveCaret(edit, state, end, true);
        return 0;
    }
    case Msg::MouseMove:
        if (state.isMouseSelecting)
            MoveCaret(edit, state, PositionFromX(edit, state, x), true);
        return 0;
    default:
        if (state.isMouseSelecting)
        {
            state.isMouseSelecting = false;
            ReleaseCapture();
        }
        return 0;
    }
}

} // namespace

LResult EditProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    LResult result = 0;
    CEditState* const state = EnterControl<CEditState>(window, id, wParam, lParam, result);
    if (state == nullptr)
        return result;
    switch (id)
    {
    case Msg::GetDlgCode:
        return Dlgc::WantChars | Dlgc::HasSetSel | Dlgc::WantArrows;
    case Msg::SetCursor:
        if (static_cast<long>(LowWord(lParam)) != HitTest::Client)
            return DefWindowProc(window, id, wParam, lParam);
        SetCursor(LoadCursor(nullptr, Idc::IBeam));
        return 1;
    case Msg::EraseBackground:
        return 1;
    case Msg::Paint:
        Paint(window, *state);
        return 0;
    case Msg::SetText:
    {
        const char* const text = reinterpret_cast<const char*>(lParam);
        ChangeText(window, *state, text != nullptr ? text : "", 0);
        return 1;
    }
    case Msg::Enable:
        InvalidateRect(window, nullptr, true);
        return 0;
    case Msg::SetFocus:
        ShowCaretNow(window, *state);
        return 0;
    case Msg::KillFocus:
        KillTimer(window, kCaretTimer);
        InvalidateRect(window, nullptr, false);
        return 0;
    case Msg::Timer:
        if (wParam == kRefusalTimer)
        {
            KillTimer(window, kRefusalTimer);
            state->isRefusalShown = false;
            InvalidateRect(window, nullptr, false);
            return 0;
        }
        if (wParam != kCaretTimer)
            return 0;
        state->isCaretShown = !state->isCaretShown;
        InvalidateRect(window, nullptr, false);
        return 0;
    case Msg::KeyDown:
        KeyDown(window, *state, static_cast<unsigned>(wParam));
        return 0;
    case Msg::Char:
        TypeUnit(window, *state, static_cast<char16_t>(wParam));
        return 0;
    case Msg::LButtonDown:
    case Msg::LButtonDblClk:
    case Msg::MouseMove:
    case Msg::LButtonUp:
    case Msg::CaptureChanged:
        return HandleMouse(window, *state, id, lParam);
    case Em::GetSel:
        return GetSelection(*state, wParam, lParam);
    case Em::SetSel:
        SetSelection(window, *state, wParam, lParam);
        return 0;
    case Em::SetLimitText:
        state->limitBytes = static_cast<std::size_t>(wParam);
        return 0;
    case Em::GetLimitText:
        return static_cast<LResult>(state->limitBytes);
    default:
        return DefWindowProc(window, id, wParam, lParam);
    }
}

} // namespace Platform
