// Inside the window system: what the built-in controls share: their state kept with the window,
// reports to the parent, colours asked of the parent, the font, painting on screen or into a
// given context, outlines and focus rectangles, and steps through UTF-8 text. Not for use outside
// Platform.
#pragma once

#include "Platform/GdiTypes.h"
#include "Platform/Messages.h"

#include <functional>
#include <memory>
#include <string>

namespace Platform
{

// What a control keeps between messages; each class derives its own.
struct CControlState
{
    virtual ~CControlState() = default;
    // Msg::SetFont's font; null draws with the stock font.
    GdiHandle font{};
};

// Gives the window its state (replacing any); dropped by DropControlState.
void AttachControlState(WindowHandle control, std::unique_ptr<CControlState> state);
void DropControlState(WindowHandle control);
[[nodiscard]] CControlState* FindControlState(WindowHandle control);
template <typename T>
[[nodiscard]] T* FindControlStateOf(WindowHandle control)
{
    return dynamic_cast<T*>(FindControlState(control));
}

// The default procedure's answer (kept here so that this header stays light).
LResult DefaultControlAnswer(WindowHandle window, MessageId id, WParam wParam, LParam lParam);
// Answers Msg::SetFont and Msg::GetFont from the state; false for any other message.
bool HandleFontMessage(WindowHandle control, MessageId id, WParam wParam, LParam lParam,
    LResult& result);
// What every control procedure does first: gives the window a new T on Msg::NcCreate, drops it
// on Msg::NcDestroy and answers the font messages. Answers the state to handle the message with,
// or null with result set: the font message's answer, or the default procedure's for a window
// without a state.
template <typename T>
[[nodiscard]] T* EnterControl(WindowHandle window, MessageId id, WParam wParam, LParam lParam,
    LResult& result)
{
    if (id == Msg::NcCreate)
        AttachControlState(window, std::make_unique<T>());
    if (id == Msg::NcDestroy)
        DropControlState(window);
    T* const state = FindControlStateOf<T>(window);
    if (state == nullptr)
    {
        result = DefaultControlAnswer(window, id, wParam, lParam);
        return nullptr;
    }
    return HandleFontMessage(window, id, wParam, lParam, result) ? nullptr : state;
}

// Answers Msg::Paint (drawing between BeginPaint and EndPaint) and Msg::PrintClient (drawing into
// the context given) with draw, which paints the whole client area; false for any other message.
bool HandlePaintMessage(WindowHandle control, MessageId id, WParam wParam,
    const std::function<void(DcHandle)>& draw);

// The font to draw with: the state's, or the stock font.
[[nodiscard]] GdiHandle GetControlFont(WindowHandle control);

// Sends the parent Msg::Command with the control's id and the code.
void NotifyParent(WindowHandle control, unsigned code);

// Sets the context's colours to the defaults of a control (text in SysColor::WindowText, or
// GrayText when disabled, on backgroundIndex), then sends the parent the colour message. The
// answer is the brush to fill with: the parent's, or the system colour backgroundIndex + 1.
[[nodiscard]] std::uintptr_t AskParentColors(WindowHandle control, DcHandle dc, MessageId message,
    int backgroundIndex);

// A one-pixel outline inside the rectangle.
void DrawOutline(DcHandle dc, const CRect& rect, ColorRef color);
// A dotted one-pixel outline inside the rectangle, in the text colour.
void DrawFocusRectangle(DcHandle dc, const CRect& rect);

// Byte steps through UTF-8 text that never land inside a character.
[[nodiscard]] std::size_t NextCharacter(const std::string& text, std::size_t position);
[[nodiscard]] std::size_t PreviousCharacter(const std::string& text, std::size_t position);
// The position, kept within the text, moved back to the first byte of its character.
[[nodiscard]] std::size_t SnapToCharacter(const std::string& text, std::size_t position);

// The procedures of the built-in classes.
LResult ButtonProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam);
LResult EditProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam);
LResult StaticProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam);
LResult ComboBoxProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam);
LResult TabControlProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam);
LResult TooltipProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam);
LResult DropListProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam);
// The dialog class's: the dialog procedure first, then DefDlgProc (Dialog.h).
LResult DialogWindowProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam);
// The class of a combo box's open list.
inline constexpr const char* kDropListClass = "Platform.DropList";

} // namespace Platform
