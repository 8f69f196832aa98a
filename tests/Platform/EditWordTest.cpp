// Words in single-line edit boxes: Ctrl with the arrows moves by word (with Shift it selects),
// Ctrl+Backspace deletes the word before the caret, a double click selects the word under the
// pointer; and a text of 100,000 characters is clicked, typed in and drawn as a short one is.
#include "ControlTestSupport.h"
#include "PaintTestSupport.h"

#include "Platform/ControlSupport.h"
#include "Platform/EditText.h"
#include "Platform/Focus.h"
#include "Platform/Font.h"
#include "Platform/FontFallback.h"

#include <cairo.h>

#include <string>

namespace Platform::Testing
{
namespace EditWordTestLocal
{

constexpr std::uintptr_t kEditId = 14;
// The space the box leaves left of its text.
constexpr int kMarginPixels = 2;

class CEditWordTest : public CControlTest
{
protected:
    WindowHandle MakeEdit(const std::string& text) const
    {
        const WindowHandle edit = MakeControl(kEditClass, text.c_str(), Es::AutoHScroll, kEditId);
        SetFocus(edit);
        return edit;
    }

    static void PlaceCaret(WindowHandle edit, std::size_t position)
    {
        SendMessage(edit, Em::SetSel, position, static_cast<LParam>(position));
    }

    static std::pair<std::size_t, std::size_t> GetSelection(WindowHandle edit)
    {
        const auto snapshot = Headless::GetControlSnapshot(edit);
        return {snapshot.selectionStart, snapshot.selectionEnd};
    }

    // Where the character at the byte stands in the box, halfway into it.
    static int XOfCharacter(WindowHandle edit, const std::string& text, std::size_t position)
    {
        cairo_surface_t* const scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* const context = cairo_create(scratch);
        SelectFontIntoCairo(GetControlFont(edit), context);
        const std::vector<double> offsets = GetCaretOffsets(context, text);
        cairo_destroy(context);
        cairo_surface_destroy(scratch);
        const double middle =
            (offsets[position] + offsets[NextCharacter(text, position)]) / 2.0;
        return kMarginPixels + static_cast<int>(middle);
    }
};

TEST_F(CEditWordTest, ControlArrowsMoveByWord)
{
    struct CCase
    {
        const char* text;
        std::size_t from;
        unsigned key;
        std::size_t to;
    };
    // "Grüße" is 7 bytes, "مرحبا" 10.
    const CCase cases[] = {
        {"one two,three  four", 0, Vk::Right, 4},
        {"one two,three  four", 4, Vk::Right, 7},
        {"one two,three  four", 7, Vk::Right, 8},
        {"one two,three  four", 8, Vk::Right, 15},
        {"one two,three  four", 15, Vk::Right, 19},
        {"one two,three  four", 19, Vk::Right, 19},
        {"one two,three  four", 19, Vk::Left, 15},
        {"one two,three  four", 15, Vk::Left, 8},
        {"one two,three  four", 8, Vk::Left, 7},
        {"one two,three  four", 7, Vk::Left, 4},
        {"one two,three  four", 4, Vk::Left, 0},
        {"one two,three  four", 2, Vk::Left, 0},
        {"one two,three  four", 0, Vk::Left, 0},
        {"Gr\xC3\xBC\xC3\x9F" "e Welt", 0, Vk::Right, 8},
        {"Gr\xC3\xBC\xC3\x9F" "e Welt", 12, Vk::Left, 8},
        {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83", 0, Vk::Right, 11},
        {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83", 15, Vk::Left, 11},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(std::string(test.text) + " from " + std::to_string(test.from));
        const WindowHandle edit = MakeEdit(test.text);
        PlaceCaret(edit, test.from);
        Chord(Vk::Control, test.key);
        EXPECT_EQ(GetSelection(edit), std::make_pair(test.to, test.to));
        DestroyWindow(edit);
    }

    // With Shift the word steps select.
    const WindowHandle edit = MakeEdit("one two three");
    PlaceCaret(edit, 0);
    PressKey(Vk::Shift, true);
    Chord(Vk::Control, Vk::Right);
    Chord(Vk::Control, Vk::Right);
    PressKey(Vk::Shift, false);
    PumpTranslated();
    EXPECT_EQ(GetSelection(edit), std::make_pair(std::size_t{0}, std::size_t{8}));
}

TEST_F(CEditWordTest, ControlBackspaceDeletesTheWordBeforeTheCaret)
{
    const WindowHandle edit = MakeEdit("one two,three  four");
    PlaceCaret(edit, 19);
    Chord(Vk::Control, Vk::Back);
    EXPECT_EQ(GetWindowText(edit), "one two,three  ");
    Chord(Vk::Control, Vk::Back);
    EXPECT_EQ(GetWindowText(edit), "one two,");
    // Inside a word: its part before the caret.
    PlaceCaret(edit, 6);
    Chord(Vk::Control, Vk::Back);
    EXPECT_EQ(GetWindowText(edit), "one o,");
    EXPECT_EQ(GetSelection(edit), std::make_pair(std::size_t{4}, std::size_t{4}));
    // Backspace alone still takes one character.
    Tap(Vk::Back);
    EXPECT_EQ(GetWindowText(edit), "oneo,");
}

TEST_F(CEditWordTest, ADoubleClickSelectsTheWordUnderThePointer)
{
    const std::string text = "Main Out, \xD8\xA8\xD9\x8A\xD8\xAA 2";
    struct CCase
    {
        std::size_t at;
        std::size_t start;
        std::size_t end;
    };
    // A word, the punctuation after it, the space, an Arabic word.
    for (const CCase& test : {CCase{6, 5, 8}, CCase{8, 8, 9}, CCase{9, 9, 10}, CCase{12, 10, 16}})
    {
        SCOPED_TRACE(test.at);
        const WindowHandle edit = MakeEdit(text);
        PlaceCaret(edit, 0);
        const int x = XOfCharacter(edit, text, test.at);
        Headless::ClickAt(edit, x, 10);
        Headless::ClickAt(edit, x, 10);
        PumpTranslated();
        EXPECT_EQ(GetSelection(edit), std::make_pair(test.start, test.end));
        DestroyWindow(edit);
    }
}

// A click lands on the character under the pointer however long the text, keys and drawing go
// on from there, and the box draws the characters in view.
TEST_F(CEditWordTest, AVeryLongTextIsClickedAndEditedAsAShortOne)
{
    std::string text;
    while (text.size() < 100'000)
        text += "Bus host-" + std::to_string(text.size()) + " ";
    text.resize(100'000);
    const WindowHandle edit = MakeEdit(text);
    UpdateWindow(edit);
    const int x = XOfCharacter(edit, text, 5);
    Headless::ClickAt(edit, x, 10);
    PumpTranslated();
    EXPECT_EQ(GetSelection(edit), std::make_pair(std::size_t{5}, std::size_t{5}));
    Headless::TypeText("X");
    PumpTranslated();
    EXPECT_EQ(GetWindowText(edit).substr(0, 8), "Bus hXos");
    Tap(Vk::End);
    UpdateWindow(edit);
    // Scrolled to the end: the text is drawn there, in the text colour.
    const CCapture capture(edit);
    bool hasInk = false;
    for (int column = 0; column < 110 && !hasInk; ++column)
        for (int row = 0; row < 24 && !hasInk; ++row)
            hasInk = capture.At(column, row) == SysWord(SysColor::WindowText);
    EXPECT_TRUE(hasInk) << "nothing of the text's end is drawn";
    EXPECT_EQ(GetSelection(edit), std::make_pair(text.size() + 1, text.size() + 1));
}

} // namespace EditWordTestLocal
} // namespace Platform::Testing
