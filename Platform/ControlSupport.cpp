// What the built-in controls share: state, reports, colours, fonts, outlines and UTF-8 steps.
#include "Platform/ControlSupport.h"

#include "Platform/Brush.h"
#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/GdiFlags.h"
#include "Platform/Gdi.h"
#include "Platform/GdiObjects.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

namespace Platform
{

namespace
{

// Keeps each control's state object as a window property and does the work the control procedures
// have in common. A state is attached, looked up by every later message that needs it, and deleted
// when dropped; the font message handler writes the font that drawing later reads. Paint requests
// and colour questions pass through here to the caller's draw function and to the parent window.
// The character steps treat text as UTF-8 bytes and share one test for bytes inside a character.
constexpr const char* kStateProperty = "Platform.ControlState";

// True for bytes of the form 10xxxxxx: in "é" (C3 A9), A9 masks to 80 and matches, while the lead
// byte C3 masks to C0 and does not.
bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

} // namespace

void AttachControlState(WindowHandle control, std::unique_ptr<CControlState> state)
{
    // The former state must go first: setting the property over it would lose the only pointer to
    // it.
    DropControlState(control);
    // The window takes ownership only once the property is set; on failure the unique_ptr still
    // deletes the state.
    if (SetProp(control, kStateProperty, state.get()))
        state.release();
}

void DropControlState(WindowHandle control)
{
    // Taking the property off first means no lookup can find the state while it is destroyed. The
    // virtual destructor frees the derived part, and a window without a state deletes null, which
    // does nothing.
    delete static_cast<CControlState*>(RemoveProp(control, kStateProperty));
}

CControlState* FindControlState(WindowHandle control)
{
    // The property holds a CControlState pointer, so it is cast back to exactly that type;
    // FindControlStateOf then checks the derived one.
    return static_cast<CControlState*>(GetProp(control, kStateProperty));
}

LResult DefaultControlAnswer(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    return DefWindowProc(window, id, wParam, lParam);
}

bool HandleFontMessage(WindowHandle control, MessageId id, WParam wParam, LParam lParam,
    LResult& result)
{
    CControlState* const state = FindControlState(control);
    if (state == nullptr || (id != Msg::SetFont && id != Msg::GetFont))
        return false;
    result = 0;
    if (id == Msg::GetFont)
    {
        result = static_cast<LResult>(state->font);
        return true;
    }
    // Only the handle is stored; the font is not deleted with the state, so it stays the sender's
    // to free.
    state->font = GdiHandle{wParam};
    if (lParam != 0)
        InvalidateRect(control, nullptr, true);
    return true;
}

bool HandlePaintMessage(WindowHandle control, MessageId id, WParam wParam,
    const std::function<void(DcHandle)>& draw)
{
    if (id == Msg::PrintClient)
    {
        draw(static_cast<DcHandle>(wParam));
        return true;
    }
    if (id != Msg::Paint)
        return false;
    CPaintStruct paint;
    const DcHandle dc = BeginPaint(control, paint);
    // EndPaint is paired only with a BeginPaint that gave a context; the message counts as handled
    // either way.
    if (dc != kNoDc)
    {
        draw(dc);
        EndPaint(control, paint);
    }
    return true;
}

GdiHandle GetControlFont(WindowHandle control)
{
    const CControlState* const state = FindControlState(control);
    if (state != nullptr && state->font != kNoGdiObject)
        return state->font;
    return CGdiTable::Get().GetStockFont();
}

void NotifyParent(WindowHandle control, unsigned code)
{
    const auto id = static_cast<unsigned>(GetWindowLongPtr(control, Gwlp::Id));
    // With id 7 and code 5, wParam is 0x00050007; an id above 16 bits loses its high part.
    SendMessage(GetParent(control), Msg::Command, MakeCommandParam(id, code), ToLParam(control));
}

std::uintptr_t AskParentColors(WindowHandle control, DcHandle dc, MessageId message,
    int backgroundIndex)
{
    const bool isEnabled = IsWindowEnabled(control);
    // The defaults are set before the parent is asked, so that colours it sets on the context in
    // its answer remain.
    SetTextColor(dc, GetSysColor(isEnabled ? SysColor::WindowText : SysColor::GrayText));
    SetBkColor(dc, GetSysColor(backgroundIndex));
    const LResult brush = SendMessage(GetParent(control), message,
        static_cast<WParam>(dc), ToLParam(control));
    if (brush != 0)
        return static_cast<std::uintptr_t>(brush);
    // The added 1 keeps system colour 0 distinct from a zero answer, which means no brush: index 5
    // gives 6.
    return static_cast<std::uintptr_t>(backgroundIndex) + 1;
}

void DrawOutline(DcHandle dc, const CRect& rect, ColorRef color)
{
    const GdiHandle brush = CreateSolidBrush(color);
    const auto value = static_cast<std::uintptr_t>(brush);
    FillRect(dc, {rect.left, rect.top, rect.right, rect.top + 1}, value);
    // Right and bottom lie outside the rectangle, so for a bottom of 10 this fills row 9.
    FillRect(dc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, value);
    FillRect(dc, {rect.left, rect.top, rect.left + 1, rect.bottom}, value);
    FillRect(dc, {rect.right - 1, rect.top, rect.right, rect.bottom}, value);
    DeleteObject(brush);
}

void DrawFocusRectangle(DcHandle dc, const CRect& rect)
{
    const ColorRef color = GetTextColor(dc);
    for (int x = rect.left; x < rect.right; x += 2)
    {
        SetPixel(dc, x, rect.top, color);
        SetPixel(dc, x, rect.bottom - 1, color);
    }
    for (int y = rect.top; y < rect.bottom; y += 2)
    {
        SetPixel(dc, rect.left, y, color);
        SetPixel(dc, rect.right - 1, y, color);
    }
}

std::size_t NextCharacter(const std::string& text, std::size_t position)
{
    if (position >= text.size())
        return text.size();
    // Steps off the current byte, then over the rest of its character: in "aé", position 1 goes to
    // 3.
    ++position;
    while (position < text.size() && IsContinuationByte(text[position]))
        ++position;
    return position;
}

std::size_t PreviousCharacter(const std::string& text, std::size_t position)
{
    // From inside a character, the step starts at its first byte: in "aé", 2 snaps to 1 and ends
    // at 0, while 3 ends at 1.
    position = SnapToCharacter(text, position);
    if (position == 0)
        return 0;
    --position;
    while (position > 0 && IsContinuationByte(text[position]))
        --position;
    return position;
}

std::size_t SnapToCharacter(const std::string& text, std::size_t position)
{
    if (position >= text.size())
        return text.size();
    while (position > 0 && IsContinuationByte(text[position]))
        --position;
    return position;
}

} // namespace Platform
