// The edit box's creation, its message handling, the writes into its value and its colours.
#include "Mirren/GUI/Widgets/TextEditBoxBase.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/Cursors.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/SharedCursor.h"

#include "Platform/Brush.h"
#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Types.h"
#include "Platform/Window.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace Mirren::GUI::Widgets
{

namespace TextEditBoxDetail
{
// Messages the parent sends back to the control (the reflection base plus the message).
constexpr std::uint32_t kReflectedCommand = 0xBC00 + Platform::Msg::Command;
constexpr std::uint32_t kReflectedColorEdit = 0xBC00 + Platform::Msg::CtlColorEdit;
constexpr std::uint32_t kReflectedColorStatic = 0xBC00 + Platform::Msg::CtlColorStatic;

constexpr Platform::WParam kDeleteKey = 0x2E;
constexpr Platform::WParam kEnterCharacter = 13;
constexpr Platform::WParam kEscapeCharacter = 27;
constexpr Platform::WParam kEscapeKey = 0x1B;
constexpr Platform::WParam kTabCharacter = 9;
// Ctrl+C copies without changing the text.
constexpr Platform::WParam kCopyCharacter = 3;

constexpr int kDefaultWidth = 75;
constexpr int kDefaultHeight = 23;

// A ColorRef keeps red in the lowest byte: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
Graphics::CRGBColor FromColorRef(Platform::ColorRef color)
{
    return {static_cast<std::uint8_t>(color & 0xFFu), static_cast<std::uint8_t>((color >> 8) & 0xFFu),
        static_cast<std::uint8_t>((color >> 16) & 0xFFu)};
}

Platform::ColorRef ToColorRef(Graphics::CRGBColor color)
{
    return Platform::MakeRgb(color.red, color.green, color.blue);
}

bool IsSameColor(Graphics::CRGBColor left, Graphics::CRGBColor right)
{
    return left.red == right.red && left.green == right.green && left.blue == right.blue;
}

// Null and a text differ; two texts differ by their bytes.
bool TextsDiffer(const char* left, const char* right)
{
    if (left == nullptr || right == nullptr)
        return left != right;
    return std::strcmp(left, right) != 0;
}
} // namespace TextEditBoxDetail

// The value may be null; the methods here test for it. The box listens to the value but does not
// delete it.
CTextEditBoxBase::CTextEditBoxBase(DataModel::TICaptureValue<const char*>* value)
    : textValue(value),
      textColor(TextEditBoxDetail::FromColorRef(Platform::GetSysColor(Platform::SysColor::WindowText))),
      backgroundColor(TextEditBoxDetail::FromColorRef(Platform::GetSysColor(Platform::SysColor::Window))),
      editBackgroundColor(backgroundColor)
{
    if (textValue != nullptr)
        textValue->GetValueChangedEvent().AddListener(valueListener);
    const std::unique_ptr<ICursor> beam(
        CreateSystemCursor(static_cast<int>(ECursorType::kIBeam)));
    CWidgetRoot::SetCursor(beam.get());
    CWidget::SetSize({TextEditBoxDetail::kDefaultWidth, TextEditBoxDetail::kDefaultHeight});
}

CTextEditBoxBase::~CTextEditBoxBase()
{
    // An open capture must be closed while the value is still at hand, otherwise its BeginCapture
    // would stay unmatched.
    EndFocusGesture();
    if (textValue != nullptr)
        textValue->GetValueChangedEvent().RemoveListener(valueListener);
    DeleteBrush();
}

bool CTextEditBoxBase::CreateInParent(IWidget* parent)
{
    Platform::InitCommonControls();
    const std::uint32_t exStyle = showEdges ? Platform::ExStyle::ClientEdge : 0u;
    const std::uint32_t style =
        Platform::Style::Child | Platform::Style::TabStop | Platform::Es::AutoHScroll;
    // The size read back from the control is its client area, inside the edge: the box keeps
    // the size it was given, so that creating it again does not shrink it.
    const Core::C2DSize requested = size;
    if (CreateControl(exStyle, "Edit", nullptr, style, parent))
        size = requested;
    font.ApplyToWindow(window);
    SetTabStop(true);
    // The limit is state of the native control, so the stored one is sent to each new control.
    SetMaxLength(maxLength);
    // Goes through WriteControlText so that the control's update notification is not taken for
    // typing.
    WriteControlText(textValue != nullptr ? textValue->GetValue() : nullptr);
    return window != Platform::kNoWindow;
}

void CTextEditBoxBase::SetMaxLength(int bytes)
{
    // Negative lengths become 0, which the control understands as its largest possible limit
    // rather than as no text.
    maxLength = bytes > 0 ? bytes : 0;
    if (window != Platform::kNoWindow)
        Platform::SendMessage(window, Platform::Em::SetLimitText,
            static_cast<Platform::WParam>(maxLength), 0);
}

void CTextEditBoxBase::WritePending()
{
    if (!isModified)
        return;
    // Cleared before the write: if a listener of the value makes the box lose the focus, the
    // nested call finds nothing left to write.
    isModified = false;
    WriteValue(GetText());
}

void CTextEditBoxBase::WriteValue(const char* text)
{
    if (textValue == nullptr)
        return;
    // Tells CancelEdit that the value itself may have to be taken back, not just the text on
    // screen.
    isWrittenSinceFocus = true;
    // With a write gesture each write is a capture of its own. Without one, the capture opened
    // when the box got the focus surrounds the writes.
    if (writeGesture != nullptr)
        writeGesture->BeginCapture();
    textValue->SetValue(text);
    if (writeGesture != nullptr)
        writeGesture->EndCapture();
}

// Sets the point Escape returns to. A null value is remembered as an empty text.
void CTextEditBoxBase::RememberFocusText()
{
    isWrittenSinceFocus = false;
    focusText = textValue != nullptr && textValue->GetValue() != nullptr ? textValue->GetValue()
                                                                         : "";
}

void CTextEditBoxBase::EndFocusGesture()
{
    if (!isFocusGestureOpen)
        return;
    // The flag pairs each BeginCapture with one EndCapture although focus loss, Destroy and the
    // destructor all call this. It is cleared first so that a nested call does not end the capture
    // twice.
    isFocusGestureOpen = false;
    if (textValue != nullptr)
        textValue->EndCapture();
}

void CTextEditBoxBase::CancelEdit()
{
    // Text typed but not yet written is dropped here, so a later loss of focus does not write it.
    isModified = false;
    // Needed when typing has already reached the value: if the box got the focus with "abc" and
    // "abcd" was written since, "abc" is written back. Without such a write the value is left
    // alone.
    if (textValue != nullptr && isWrittenSinceFocus &&
        TextEditBoxDetail::TextsDiffer(textValue->GetValue(), focusText.c_str()))
    {
        // Copied because the write notifies listeners, and a focus change among them would replace
        // focusText during the call.
        const std::string original = focusText;
        WriteValue(original.c_str());
    }
    // WriteValue has just set this flag, so it is cleared after the write.
    isWrittenSinceFocus = false;
    WriteControlText(textValue != nullptr ? textValue->GetValue() : nullptr);
    CWidget::InvalidateAll();
    escapeEvent.Notify();
}

void CTextEditBoxBase::HandleMessage(INativeEvent& event)
{
    switch (event.GetMessageId())
    {
    case Platform::Msg::SetFocus:
        RememberFocusText();
        // A write gesture brackets each write itself, so the capture spanning the whole focus is
        // opened only without one. The flag keeps a repeated SetFocus from opening a second
        // capture.
        if (textValue != nullptr && writeGesture == nullptr && !isFocusGestureOpen)
        {
            isFocusGestureOpen = true;
            textValue->BeginCapture();
        }
        CWidget::HandleMessage(event);
        event.SetResult(0);
        if (selectsOnFocus)
        {
            SelectAll();
            // When a mouse click brought the focus, the control places the caret and drops this
            // selection; the flag has the button's release select again.
            isFocusClickPending = true;
        }
        return;
    case Platform::Msg::LButtonUp:
        CWidget::HandleMessage(event);
        if (isFocusClickPending)
        {
            isFocusClickPending = false;
            std::uint32_t start = 0;
            std::uint32_t end = 0;
            Platform::SendMessage(window, Platform::Em::GetSel,
                                  reinterpret_cast<Platform::WParam>(&start),
                                  reinterpret_cast<Platform::LParam>(&end));
            // Equal ends mean a plain click. A range the user dragged is kept.
            if (start == end)
                SelectAll();
        }
        return;
    case Platform::Msg::KillFocus:
        isFocusClickPending = false;
        // The pending text is written while the focus capture is still open, so that it belongs to
        // that capture; only then is the capture ended.
        WritePending();
        EndFocusGesture();
        CWidget::HandleMessage(event);
        return;
    case Platform::Msg::Destroy:
        // Gone with the focus (its window closed around it, so no loss of focus comes): the
        // gesture the focus began ends; what was typed and not yet written is not written, as
        // closing a window is not the user's leaving the box.
        isFocusClickPending = false;
        isModified = false;
        EndFocusGesture();
        CWidget::HandleMessage(event);
        return;
    case Platform::Msg::Paint:
        CWidget::HandleMessage(event);
        // The brush is needed only during painting; HandleControlColor makes another on the next
        // request.
        DeleteBrush();
        return;
    case Platform::Msg::KeyDown:
        // Keys before the click's end: the click then places the caret as usual.
        isFocusClickPending = false;
        if (cancelsOnEscape && event.GetWParam() == TextEditBoxDetail::kEscapeKey)
        {
            // The key ends here and does not reach the base class.
            event.SetResult(0);
            CancelEdit();
            return;
        }
        // Delete produces no Char message, so HandleCharacter would not notice this edit.
        if (event.GetWParam() == TextEditBoxDetail::kDeleteKey)
            isModified = true;
        CWidget::HandleMessage(event);
        return;
    case Platform::Msg::Char:
        HandleCharacter(event);
        return;
    case Platform::Msg::DpiChanged:
    case Platform::Msg::DpiChangedAfterParent:
        font.ApplyToWindow(window);
        CWidget::HandleMessage(event);
        return;
    case TextEditBoxDetail::kReflectedCommand:
        // The notification code sits in the high word of the parameter.
        if (static_cast<unsigned>(Platform::HighWord(static_cast<Platform::LParam>(
                event.GetWParam()))) == Platform::En::Update)
            HandleTextUpdate();
        CWidget::HandleMessage(event);
        return;
    case TextEditBoxDetail::kReflectedColorEdit:
    case TextEditBoxDetail::kReflectedColorStatic:
        HandleControlColor(event);
        return;
    default:
        CWidget::HandleMessage(event);
        return;
    }
}

void CTextEditBoxBase::HandleCharacter(INativeEvent& event)
{
    const Platform::WParam character = event.GetWParam();
    if (character == TextEditBoxDetail::kEnterCharacter)
    {
        WritePending();
        // What Enter took stays: Escape takes back only what is typed after it.
        RememberFocusText();
        // Closing and reopening splits the focus capture at Enter: what was entered so far is
        // complete, and later typing falls into a new capture.
        if (isFocusGestureOpen)
        {
            textValue->EndCapture();
            textValue->BeginCapture();
        }
        event.SetResult(0);
        // Redrawn before the listeners run: one of them may close what holds the box.
        CWidget::InvalidateAll();
        enterEvent.Notify();
        return;
    }
    // Escape, with cancel-on-escape, was handled as a key; its character changes nothing.
    if (character == TextEditBoxDetail::kTabCharacter ||
        (cancelsOnEscape && character == TextEditBoxDetail::kEscapeCharacter))
    {
        // Neither character is passed on, so the control inserts nothing for it.
        event.SetResult(0);
        CWidget::InvalidateAll();
        return;
    }
    isModified = character != TextEditBoxDetail::kCopyCharacter;
    CWidget::HandleMessage(event);
    // The base version only repaints. The override in this class would also compare with the value
    // and overwrite typed text that has not been written yet.
    CWidget::InvalidateAll();
}

void CTextEditBoxBase::HandleTextUpdate()
{
    // The box's own writes also raise this notification. Without the test, showing a value would
    // mark it as edited and could write it straight back.
    if (isWritingControl)
        return;
    isModified = true;
    // With changeOnType the value follows every change; otherwise the text waits for Enter or the
    // loss of focus.
    if (changeOnType)
        WriteValue(GetText());
}

void CTextEditBoxBase::HandleControlColor(INativeEvent& event)
{
    // The parameter names the control that asks for colours; a request for another window gets 0
    // and no brush.
    if (Platform::WindowFromParam(event.GetLParam()) != window)
    {
        event.SetResult(0);
        return;
    }
    const auto dc = static_cast<Platform::DcHandle>(event.GetWParam());
    if (dc != Platform::DcHandle{})
    {
        Platform::SetTextColor(dc, TextEditBoxDetail::ToColorRef(textColor));
        // This colour lies directly behind the characters, while the brush below fills the rest of
        // the control, so the two may differ.
        Platform::SetBkColor(dc, TextEditBoxDetail::ToColorRef(editBackgroundColor));
    }
    if (backgroundBrush == Platform::kNoGdiObject)
        backgroundBrush = Platform::CreateSolidBrush(TextEditBoxDetail::ToColorRef(backgroundColor));
    // The control only borrows the brush; the box keeps it and frees it in DeleteBrush.
    event.SetResult(static_cast<Platform::LResult>(backgroundBrush));
}

void CTextEditBoxBase::InvalidateAll()
{
    CWidget::InvalidateAll();
    // Writing the control can lead back here. A nested call still repaints but does not start a
    // second comparison.
    if (isUpdating)
        return;
    isUpdating = true;
    const char* const shown = GetText();
    const char* const value = textValue != nullptr ? textValue->GetValue() : nullptr;
    // Rewriting an equal text would needlessly reset the caret and the selection. A null value
    // always differs from the shown text, which is never null, so the control is then emptied.
    if (TextEditBoxDetail::TextsDiffer(shown, value))
        WriteControlText(value);
    isUpdating = false;
}

void CTextEditBoxBase::SetTextColor(Graphics::CRGBColor color)
{
    if (TextEditBoxDetail::IsSameColor(color, textColor))
        return;
    textColor = color;
    InvalidateAll();
}

void CTextEditBoxBase::SetBackgroundColor(Graphics::CRGBColor color)
{
    if (TextEditBoxDetail::IsSameColor(color, backgroundColor))
        return;
    backgroundColor = color;
    // The cached brush still has the old colour; the next colour request creates one with the new
    // colour.
    DeleteBrush();
    InvalidateAll();
}

void CTextEditBoxBase::SetEditBackgroundColor(Graphics::CRGBColor color)
{
    if (TextEditBoxDetail::IsSameColor(color, editBackgroundColor))
        return;
    editBackgroundColor = color;
    // No brush depends on this colour, as HandleControlColor sets it directly on the device
    // context.
    InvalidateAll();
}

void CTextEditBoxBase::SetFont(const Graphics::IFont* newFont)
{
    font.SetFont(newFont, window);
}

Graphics::IFont* CTextEditBoxBase::GetFont()
{
    return font.GetFont(window);
}

const char* CTextEditBoxBase::GetText()
{
    // The result points into textCopy and holds only until the next call. Without a window it is
    // an empty text, not null.
    textCopy = window != Platform::kNoWindow ? Platform::GetWindowText(window) : std::string();
    return textCopy.c_str();
}

void CTextEditBoxBase::SetControlText(const char* text)
{
    if (window == Platform::kNoWindow)
        return;
    // Null is shown as an empty text.
    Platform::SendMessage(window, Platform::Msg::SetText, 0,
        reinterpret_cast<Platform::LParam>(text != nullptr ? text : ""));
}

void CTextEditBoxBase::WriteControlText(const char* text)
{
    // The previous state is restored instead of false, so that a write nested in another does not
    // end the outer one's protection.
    const bool wasWriting = isWritingControl;
    isWritingControl = true;
    SetControlText(text);
    isWritingControl = wasWriting;
}

void CTextEditBoxBase::SelectAll()
{
    if (textValue == nullptr || window == Platform::kNoWindow)
        return;
    // The length comes from the value's text: "abc" selects from 0 to 3. A null value selects
    // nothing.
    const char* const text = textValue->GetValue();
    if (text == nullptr)
        return;
    Platform::SendMessage(window, Platform::Em::SetSel, 0,
        static_cast<Platform::LParam>(std::strlen(text)));
}

void CTextEditBoxBase::DeleteBrush()
{
    if (backgroundBrush == Platform::kNoGdiObject)
        return;
    Platform::DeleteObject(backgroundBrush);
    // Resetting the handle makes a second call harmless and tells HandleControlColor to create a
    // new brush.
    backgroundBrush = Platform::kNoGdiObject;
}

} // namespace Mirren::GUI::Widgets
