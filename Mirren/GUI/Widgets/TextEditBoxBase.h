// The single-line system edit control ("Edit") as a widget bound to a writable text value: it
// shows the value's text and writes the edited text back on Enter, on focus loss or, with
// change-on-type, on every change. The focus brackets one gesture on the value, unless each write
// is made a gesture of its own; a box destroyed with the focus ends that gesture. Where asked,
// Escape takes back what was typed since the box took the focus.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureValue.h"
#include "Mirren/Graphics/Bitmap.h"
#include "Mirren/GUI/ChildWindowWidget.h"
#include "Mirren/GUI/Widgets/NativeControlFont.h"

#include <string>

namespace Mirren::GUI::Widgets
{

// GUI thread only; the value's changes must arrive on the GUI thread. The value is not owned and
// must outlive the box.
class CTextEditBoxBase : public CWidget
{
public:
    explicit CTextEditBoxBase(DataModel::TICaptureValue<const char*>* textValue);
    CTextEditBoxBase(const CTextEditBoxBase&) = delete;
    CTextEditBoxBase& operator=(const CTextEditBoxBase&) = delete;
    ~CTextEditBoxBase() override;

    // Creates the control (an existing one is replaced) with the stored font, edge and the
    // value's text; whether a window exists afterwards.
    bool CreateInParent(IWidget* parent) override;
    void HandleMessage(INativeEvent& event) override;
    // Redraws, then brings the control's text up to the value's when they differ (a text already
    // shown is left alone, so the caret and selection stay).
    void InvalidateAll() override;

    // An equal colour does nothing; another is stored and shown.
    void SetTextColor(Graphics::CRGBColor color);
    void SetBackgroundColor(Graphics::CRGBColor color);
    void SetEditBackgroundColor(Graphics::CRGBColor color);
    [[nodiscard]] Graphics::CRGBColor GetTextColor() const { return textColor; }
    [[nodiscard]] Graphics::CRGBColor GetBackgroundColor() const { return backgroundColor; }
    [[nodiscard]] Graphics::CRGBColor GetEditBackgroundColor() const
    {
        return editBackgroundColor;
    }
    // The sunken edge; takes effect at the next creation.
    void SetShowEdges(bool isShown) { showEdges = isShown; }
    void SetChangeOnType(bool isOn) { changeOnType = isOn; }
    [[nodiscard]] bool IsChangeOnType() const { return changeOnType; }
    // The whole text selected whenever the box takes the focus, so that typing replaces it: a
    // click that brings the focus selects it once its button is up, unless it dragged a
    // selection of its own; the clicks after place the caret as usual. Off by default.
    void SetSelectOnFocus(bool isOn) { selectsOnFocus = isOn; }
    [[nodiscard]] bool IsSelectOnFocus() const { return selectsOnFocus; }
    // The most bytes of UTF-8 typing and pasting may bring the text to (0, the default, for no
    // limit); a text the value brings is shown whole. Takes effect at once and at each creation.
    void SetMaxLength(int bytes);
    [[nodiscard]] int GetMaxLength() const { return maxLength; }
    // Null sets the default font.
    void SetFont(const Graphics::IFont* font);
    [[nodiscard]] Graphics::IFont* GetFont();

    [[nodiscard]] DataModel::TICaptureValue<const char*>* GetTextValue() const { return textValue; }
    // The control's text (empty without a window); valid until the next call.
    [[nodiscard]] const char* GetText();
    // Null shows an empty text.
    void SetControlText(const char* text);
    // Selects the whole text; nothing when the value has no text.
    void SelectAll();
    // Non-null: each write into the value is one gesture on gesture, begun before and ended after
    // it, and the focus brackets none (a box that writes only what the user typed makes one
    // gesture per edit and none for a visit that changed nothing). Null, the default: the focus
    // brackets one gesture on the value. Not owned; must outlive the box or be reset first.
    void SetWriteGesture(Core::ICapture* gesture) { writeGesture = gesture; }

    // Takes back the edit: the text the value held when the box took the focus (or at the last
    // Enter) goes back into the value if a write changed it since, the control shows the value's
    // text again, and escapeEvent fires. What Escape does with cancel-on-escape on.
    void CancelEdit();
    // Escape cancels the edit (CancelEdit) instead of reaching the window around the box (a
    // dialog that closes on it, keeping what was typed). Off by default.
    void SetCancelOnEscape(bool isOn) { cancelsOnEscape = isOn; }

    // Fired after each Enter was handled (the text written and the gesture restarted).
    Core::CEventProvider enterEvent;
    // Fired after each Escape was handled (the edit taken back).
    Core::CEventProvider escapeEvent;

private:
    // The pending edit, if any, goes into the value.
    void WritePending();
    // Ends the gesture the focus began on the value, when one is open.
    void EndFocusGesture();
    // The value's text becomes the one an edit is taken back to; no write since.
    void RememberFocusText();
    // text into the value, inside a gesture of its own when the box has a write gesture.
    void WriteValue(const char* text);
    void HandleCharacter(INativeEvent& event);
    void HandleControlColor(INativeEvent& event);
    // An update of the control's text: the box's own writes change nothing; any other change is
    // the user's, marks the box and, with change-on-type, goes into the value.
    void HandleTextUpdate();
    // The control's text set by the box itself.
    void WriteControlText(const char* text);
    void DeleteBrush();

    DataModel::TICaptureValue<const char*>* textValue;
    Core::TCommand<CTextEditBoxBase> valueListener{this, &CTextEditBoxBase::InvalidateAll};
    std::string textCopy;
    bool isUpdating = false;
    // Set while the box writes the control's text: the update it causes is not the user's.
    bool isWritingControl = false;
    bool changeOnType = true;
    bool selectsOnFocus = false;
    // Set from the focus's arrival to the end of the click that brought it.
    bool isFocusClickPending = false;
    int maxLength = 0;
    bool isModified = false;
    Core::ICapture* writeGesture = nullptr;
    bool cancelsOnEscape = false;
    // The value's text when the box took the focus or at the last Enter, and whether a write went
    // into the value since.
    std::string focusText;
    bool isWrittenSinceFocus = false;
    // Set while the focus holds a gesture open on the value (null write gesture only).
    bool isFocusGestureOpen = false;
    Graphics::CRGBColor textColor;
    Graphics::CRGBColor backgroundColor;
    Graphics::CRGBColor editBackgroundColor;
    Platform::GdiHandle backgroundBrush{};
    CNativeControlFont font;
    bool showEdges = true;
};

} // namespace Mirren::GUI::Widgets
