// Accelerator tables: key presses with their modifiers turned into commands by a message loop,
// other keys passed on.
#include "Platform/Accelerator.h"
#include "Platform/Focus.h"
#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace Platform
{
namespace
{

// Feeds key presses into the headless input queue, runs them through a message loop with a
// two-entry table, and compares the commands and the key presses that reach the window. The
// fixture makes the focused window and the table; Press queues the keys, and RunLoop then drains
// the queue. A spy on the window must exist before the loop runs, since it collects the commands
// the table sends.
constexpr std::uint16_t kSaveCommand = 16200;
constexpr std::uint16_t kSaveAsCommand = 16201;

class AcceleratorTest : public Testing::CInputTest
{
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        window = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
        // Keyboard input goes to the window with the focus, so without this the presses would not
        // reach it.
        SetFocus(window);
        // Both entries share the key 'S' and differ only in Shift, so a match has to compare the
        // modifiers exactly.
        const CAccel entries[] = {
            {Fv::VirtKey | Fv::Control, 'S', kSaveCommand},
            {Fv::VirtKey | Fv::Control | Fv::Shift, 'S', kSaveAsCommand},
        };
        table = CreateAcceleratorTable(entries, 2);
        ASSERT_NE(table, kNoAccelerators);
    }

    void TearDown() override
    {
        EXPECT_TRUE(DestroyAcceleratorTable(table));
        CInputTest::TearDown();
    }

    // Runs the queue as a message loop with the table does; answers the key presses that reached
    // the window.
    std::vector<WParam> RunLoop()
    {
        std::vector<WParam> keysDelivered;
        CMessage message;
        while (PeekMessage(message, kNoWindow, 0, 0, Peek::Remove))
        {
            // A translated press skips the rest of the loop; otherwise the window would get both
            // the command and the key.
            if (TranslateAccelerator(window, table, message))
                continue;
            if (message.id == Msg::KeyDown)
                keysDelivered.push_back(message.wParam);
            TranslateMessage(message);
            DispatchMessage(message);
        }
        return keysDelivered;
    }

    static void Press(std::initializer_list<unsigned> keys)
    {
        for (const unsigned key : keys)
            Headless::Key(key, 0, true);
        // Released in reverse order, as a hand lets go of a chord. The releases are fed in before
        // RunLoop reads the first press, so modifiers have to be judged as of each message.
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            Headless::Key(*it, 0, false);
    }

    WindowHandle window = kNoWindow;
    AcceleratorHandle table = kNoAccelerators;
};

TEST_F(AcceleratorTest, MatchingKeysBecomeCommandsAndOthersPass)
{
    // A command's wParam carries 1 in its high word, marking an accelerator, and the command in
    // the low word: 65536 + 16200 = 81736 for Ctrl+S. The modifier presses match no entry and are
    // still delivered.
    const struct
    {
        const char* what;
        std::initializer_list<unsigned> keys;
        std::vector<WParam> commands;
        std::vector<WParam> keysDelivered;
    } kCases[] = {
        {"Ctrl+S", {Vk::Control, 'S'}, {(1u << 16) | kSaveCommand}, {Vk::Control}},
        {"Ctrl+Shift+S", {Vk::Control, Vk::Shift, 'S'}, {(1u << 16) | kSaveAsCommand},
            {Vk::Control, Vk::Shift}},
        {"S", {'S'}, {}, {'S'}},
        {"Shift+S", {Vk::Shift, 'S'}, {}, {Vk::Shift, 'S'}},
        {"Ctrl+D", {Vk::Control, 'D'}, {}, {Vk::Control, 'D'}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so commands of an earlier case are not counted again.
        Headless::CMessageSpy spy(window);
        Press(c.keys);
        EXPECT_EQ(RunLoop(), c.keysDelivered);
        std::vector<WParam> commands;
        for (const auto& message : Only(spy, Msg::Command))
        {
            EXPECT_EQ(message.lParam, 0);
            commands.push_back(message.wParam);
        }
        EXPECT_EQ(commands, c.commands);
    }
}

TEST_F(AcceleratorTest, TablesAreCopiedAndRefusedWhenEmpty)
{
    CAccel copy[3] = {};
    // A null destination asks for the number of entries; with room for three, the call below still
    // answers the two it copied.
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 2);
    ASSERT_EQ(CopyAcceleratorTable(table, copy, 3), 2);
    EXPECT_EQ(copy[1].flags, Fv::VirtKey | Fv::Control | Fv::Shift);
    EXPECT_EQ(copy[1].command, kSaveAsCommand);
    EXPECT_EQ(CreateAcceleratorTable(copy, 0), kNoAccelerators);
    EXPECT_EQ(CreateAcceleratorTable(nullptr, 1), kNoAccelerators);
    EXPECT_FALSE(DestroyAcceleratorTable(kNoAccelerators));
    const CMessage press{window, Msg::KeyDown, 'S'};
    EXPECT_FALSE(TranslateAccelerator(window, kNoAccelerators, press));
}

} // namespace
} // namespace Platform
