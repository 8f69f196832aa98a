// The GUI input module, through scripts in both bindings, with input injected into the headless
// desktop: modifiers, buttons, the pointer position and cursors.
#include "tests/Mirren/AngelScriptEngine/ScriptTestEngine.h"

#include "Mirren/GUI/Cursors.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace Mirren::AngelScriptEngine
{
namespace
{

using Testing::CScriptTestEngine;

// Runs small scripts that turn the module's answers into short strings, and compares them with
// input injected from native code or with the cursor the native GUI reports. The fixture resets
// the desktop, opens and focuses a window, and then registers the module in the script engine. The
// order of injecting, pumping and asking matters: modifiers change once the input is pumped,
// whereas buttons and the pointer position are read right after injection. The whole suite runs
// once for each binding.
constexpr const char* kScriptGUIWindowClass = "ScriptGUITestWindow";

// A fresh headless desktop with a focused window that takes the injected keys; the module is
// registered in the binding the parameter names.
class ScriptGUITest : public ::testing::TestWithParam<bool>
{
protected:
    // Base members are built before this runs, so the script engine already exists when the
    // desktop is reset. A failed ASSERT here ends the set-up, and the test body is then skipped.
    void SetUp() override
    {
        // The desktop belongs to the process and not to the fixture, so keys, pointer and cursor
        // from an earlier test would otherwise carry over.
        Platform::Headless::Reset();
        Platform::CWindowClass plain;
        plain.procedure = &Platform::DefWindowProc;
        plain.module = Platform::GetThisModule();
        plain.name = kScriptGUIWindowClass;
        ASSERT_TRUE(Platform::RegisterClass(plain));
        window = Platform::CreateWindowEx(
            0, kScriptGUIWindowClass, "", Platform::Style::Popup | Platform::Style::Visible, 0, 0,
            50, 50, Platform::kNoWindow, 0, Platform::GetThisModule(), nullptr);
        ASSERT_NE(window, Platform::kNoWindow);
        Platform::SetFocus(window);
        // Drains what creating and focusing the window queued, so the tests start with their own
        // input.
        Platform::Headless::Pump();
        ASSERT_TRUE(script.isReady) << script.Messages();
        ASSERT_TRUE(script.engine.RegisterModule("Mn::GUI"));
        // Registering a module that is already present must succeed too.
        ASSERT_TRUE(script.engine.RegisterModule("Mn::GUI"));
    }
    // Runs before the fixture's members are destroyed, so the window handle is out of use by then
    // and the script engine goes last.
    void TearDown() override { Platform::Headless::Reset(); }

    // The four modifier answers as "alt shift cmd ctrl", each 0 or 1.
    std::string Modifiers()
    {
        // The index picks the question, so the place of a digit names the key: "0100" is shift
        // alone.
        return script.Evaluate(
            "string s; for (uint i = 0; i < 4; ++i) { bool down = i == 0 ? "
            "Mn::Keyboard::IsAltKeyDown()"
            " : i == 1 ? Mn::Keyboard::IsShiftKeyDown() : i == 2 ? Mn::Keyboard::IsCmdKeyDown()"
            " : Mn::Keyboard::IsCtrlKeyDown(); s += down ? \"1\" : \"0\"; } return s;");
    }
    // The answers of IsButtonDown for 0 to 5, each 0 or 1.
    std::string Buttons()
    {
        // Index 5 is one past the last button, so the sixth digit is expected to stay 0.
        return script.Evaluate("string s; for (uint i = 0; i < 6; ++i) s += "
                               "(Mn::Mouse::IsButtonDown(i) ? \"1\" : \"0\"); return s;");
    }

    // The parameter is true for the generic binding and false for the native one, as the suite's
    // name generator at the end spells out. It can already be read while the fixture is being
    // constructed.
    CScriptTestEngine script{GetParam()};
    Platform::WindowHandle window = Platform::kNoWindow;
};

// Presses the keys one at a time, then two together. The command digit, third in the string, stays
// 0 even for the left Windows key.
TEST_P(ScriptGUITest, ModifiersAreThoseOfTheLastRetrievedInputAndTheCommandKeyIsNeverDown)
{
    EXPECT_EQ(Modifiers(), "0000");
    const struct
    {
        unsigned key;
        const char* expected;
    } cases[] = {
        {Platform::Vk::Menu, "1000"},
        {Platform::Vk::Shift, "0100"},
        {Platform::Vk::Control, "0001"},
        {Platform::Vk::LWin, "0000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        Platform::Headless::Key(c.key, 0, true);
        // Not retrieved yet: the thread's key state has not seen it.
        EXPECT_EQ(Modifiers(), "0000");
        // Retrieving the message is what updates the key state the script functions read. Without
        // it the next check would still see "0000".
        Platform::Headless::Pump();
        EXPECT_EQ(Modifiers(), c.expected) << script.Messages();
        Platform::Headless::Key(c.key, 0, false);
        Platform::Headless::Pump();
        EXPECT_EQ(Modifiers(), "0000");
    }
    // Two keys held at once must both show, giving "0101". They stay down at the end of the test,
    // and TearDown resets the desktop.
    Platform::Headless::Key(Platform::Vk::Shift, 0, true);
    Platform::Headless::Key(Platform::Vk::Control, 0, true);
    Platform::Headless::Pump();
    EXPECT_EQ(Modifiers(), "0101");
}

// The table fixes the numbering scripts rely on: 0 left, 1 right, 2 middle, 3 and 4 the extra
// buttons.
TEST_P(ScriptGUITest, ButtonsZeroToFourFollowTheirButtonsAndFiveIsNeverDown)
{
    EXPECT_EQ(Buttons(), "000000");
    using Platform::Headless::EMouseButton;
    const struct
    {
        EMouseButton button;
        const char* expected;
    } cases[] = {
        {EMouseButton::Left, "100000"},   {EMouseButton::Right, "010000"},
        {EMouseButton::Middle, "001000"}, {EMouseButton::Extra1, "000100"},
        {EMouseButton::Extra2, "000010"},
    };
    for (const auto& c : cases)
    {
        Platform::Headless::MouseButton(c.button, true);
        // Nothing is pumped between the press and this question, unlike in the modifier test, so
        // the button state must be visible at once.
        EXPECT_EQ(Buttons(), c.expected) << script.Messages();
        Platform::Headless::MouseButton(c.button, false);
        Platform::Headless::Pump();
    }
    EXPECT_EQ(Buttons(), "000000");
    // The largest uint must answer false like any index past 4, and not be used as an offset or a
    // shift count.
    EXPECT_EQ(script.Evaluate("return \"\" + Mn::Mouse::IsButtonDown(0xFFFFFFFF);"), "false");
}

// Asks straight after each move without pumping, so the position has to come from the pointer
// itself and not from the last retrieved message.
TEST_P(ScriptGUITest, PositionIsThePointersNow)
{
    const char* const code =
        "return Mn::Mouse::GetXPosition() + \",\" + Mn::Mouse::GetYPosition();";
    EXPECT_EQ(script.Evaluate(code), "0,0");
    Platform::Headless::MouseMove(321, 123);
    EXPECT_EQ(script.Evaluate(code), "321,123");
    Platform::Headless::MouseMove(1919, 7);
    EXPECT_EQ(script.Evaluate(code), "1919,7");
}

// Names are matched with their case: "system::Ibeam" loads and "system::ibeam" does not. An
// unknown name, a bare prefix, an empty string and a missing file all give a null handle, not a
// script error.
TEST_P(ScriptGUITest, SystemCursorNamesAreExact)
{
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"system::Ibeam", "cursor"},    {"system::ibeam", "null"},
        {"system::normal", "cursor"},   {"system::open_hand", "cursor"},
        {"system::Open_hand", "null"},  {"system::", "null"},
        {"system::unknown", "null"},    {"", "null"},
        {"/nonexistent/a.cur", "null"},
    };
    for (const auto& c : cases)
    {
        const std::string code = std::string("Mn::Mouse::Cursor@ c = Mn::Mouse::LoadCursor(\"") +
                                 c.name + "\"); return c is null ? \"null\" : \"cursor\";";
        EXPECT_EQ(script.Evaluate(code), c.expected) << c.name << script.Messages();
    }
}

TEST_P(ScriptGUITest, ACursorFileLoadsOnceAndANameWithTheSystemPrefixInsideIsAPath)
{
    // The folder differs per binding, so the two instances of this test cannot delete each other's
    // files when run in parallel.
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                         (GetParam() ? "script-gui-generic" : "script-gui");
    std::filesystem::create_directories(folder);
    const auto bytes = GUI::GetClosedHandCursorFile();
    // The second name holds "system::" from its second character on. Only a leading prefix selects
    // a system cursor, so this one must be opened as a file.
    for (const char* name : {"hand.cur", "asystem::hand.cur"})
    {
        SCOPED_TRACE(name);
        const std::filesystem::path path = folder / name;
        {
            // The inner block closes the stream, so the bytes are on disk before the script loads
            // the file.
            std::ofstream file(path, std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        const std::string code = "Mn::Mouse::Cursor@ c = Mn::Mouse::LoadCursor(\"" + path.string() +
                                 "\"); Mn::Mouse::SetCursor(c); return c is null ? \"null\" : "
                                 "\"cursor\";";
        EXPECT_EQ(script.Evaluate(code), "cursor") << script.Messages();
        // The script's own handle is gone once Evaluate returns, so the cursor is compared through
        // the native side.
        const Platform::CursorHandle first = GUI::GetCurrentCursor();
        EXPECT_NE(first, Platform::kNoCursor);
        // The second load is served from the cache: the file is gone by then.
        std::filesystem::remove(path);
        EXPECT_EQ(script.Evaluate(code), "cursor") << script.Messages();
        // An equal handle shows that the same cursor came back, not a second one made from the
        // same bytes.
        EXPECT_EQ(GUI::GetCurrentCursor(), first);
    }
    std::filesystem::remove_all(folder);
}

TEST_P(ScriptGUITest, SetCursorShowsTheCursorHidesItForNullAndOpenHandIsOneCursor)
{
    const char* const setOpenHand =
        "Mn::Mouse::SetCursor(Mn::Mouse::LoadCursor(\"system::open_hand\"));"
        " return \"set\";";
    ASSERT_EQ(script.Evaluate(setOpenHand), "set") << script.Messages();
    const Platform::CursorHandle openHand = GUI::GetCurrentCursor();
    EXPECT_NE(openHand, Platform::kNoCursor);
    // The script name and the native number 13 must lead to the same handle, so scripts and native
    // code share one cursor.
    EXPECT_EQ(openHand, GUI::GetStandardCursor(13));

    ASSERT_EQ(script.Evaluate("Mn::Mouse::SetCursor(null); return \"set\";"), "set");
    EXPECT_EQ(GUI::GetCurrentCursor(), Platform::kNoCursor);

    // Loads the name afresh after the cursor was hidden, and must get the handle seen the first
    // time.
    ASSERT_EQ(script.Evaluate(setOpenHand), "set");
    EXPECT_EQ(GUI::GetCurrentCursor(), openHand);
    // Set again while shown, and a cursor kept across calls.
    ASSERT_EQ(script.Evaluate("Mn::Mouse::Cursor@ c = Mn::Mouse::LoadCursor(\"system::Ibeam\");"
                              " Mn::Mouse::SetCursor(c); Mn::Mouse::SetCursor(c); "
                              "Mn::Mouse::Cursor@ d = c; @c = null; Mn::Mouse::SetCursor(d);"
                              " return \"set\";"),
              "set")
        << script.Messages();
    // The script dropped c before the last SetCursor, so the cursor was reached through d.
    // Releasing one of two handles must leave it usable.
    EXPECT_EQ(GUI::GetCurrentCursor(), GUI::GetStandardCursor(12));
}

// Bool() yields false and true, and the generator names the instances Native and Generic in the
// test output.
INSTANTIATE_TEST_SUITE_P(Bindings, ScriptGUITest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Generic" : "Native"; });

} // namespace
} // namespace Mirren::AngelScriptEngine
