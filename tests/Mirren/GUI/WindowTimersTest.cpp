// Window timers: timers added before the window exists start when it is created, a timer
// message runs the command its id names, removal stops the timer and may delete the command,
// and a command may remove itself while it runs.
#include "Mirren/GUI/WindowTimers.h"

#include "GuiTestSupport.h"

#include "Mirren/Core/Command.h"

#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"

#include <functional>

namespace Mirren::GUI
{
namespace
{

using Platform::WindowHandle;

// What the provider asks of its owner: the native handle, null until the window exists.
struct CTimerOwner
{
    [[nodiscard]] WindowHandle GetNativeHandle() const { return window; }
    WindowHandle window = Platform::kNoWindow;
};

// Counts its runs; an action, when given, runs after each.
class CCountingCommand final : public Core::ICommand
{
public:
    explicit CCountingCommand(int* deletions = nullptr) : deletions(deletions) {}
    ~CCountingCommand() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }
    void Execute() override
    {
        ++runs;
        if (action)
            action();
    }
    int runs = 0;
    std::function<void()> action;

private:
    int* deletions;
};

class WindowTimersTest : public Testing::CGuiTest
{
protected:
    // Lets the clock run by ms and hands every timer message to the provider; answers how many
    // it did not know.
    static int RunFor(TGUIWin32TimerProvider<CTimerOwner>& timers, std::int64_t ms)
    {
        Platform::Headless::AdvanceClock(ms);
        int unknown = 0;
        Platform::CMessage message;
        while (Platform::PeekMessage(message, Platform::kNoWindow, Platform::Msg::Timer,
                                     Platform::Msg::Timer, Platform::Peek::Remove))
        {
            if (!timers.HandleTimer(message.wParam))
                ++unknown;
        }
        return unknown;
    }

    static WindowHandle MakePopup()
    {
        return MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 50, 50);
    }
};

TEST_F(WindowTimersTest, TimersAddedBeforeTheWindowStartAtItsCreation)
{
    CTimerOwner owner;
    TGUIWin32TimerProvider<CTimerOwner> timers(owner);
    CCountingCommand command;
    EXPECT_TRUE(timers.AddTimer(40, &command));
    owner.window = MakePopup();
    EXPECT_EQ(RunFor(timers, 100), 0);
    EXPECT_EQ(command.runs, 0);

    timers.StartRecorded();
    EXPECT_EQ(RunFor(timers, 50), 0);
    EXPECT_EQ(command.runs, 1);
    EXPECT_FALSE(timers.AddTimer(40, nullptr));
}

TEST_F(WindowTimersTest, RemovalStopsTheTimerAndDeletesOnlyWhenAsked)
{
    CTimerOwner owner{MakePopup()};
    TGUIWin32TimerProvider<CTimerOwner> timers(owner);
    int deletions = 0;
    auto* kept = new CCountingCommand(&deletions);
    auto* deleted = new CCountingCommand(&deletions);
    ASSERT_TRUE(timers.AddTimer(30, kept));
    ASSERT_TRUE(timers.AddTimer(30, deleted));
    EXPECT_EQ(RunFor(timers, 40), 0);
    EXPECT_EQ(kept->runs, 1);

    timers.RemoveTimer(kept, false);
    timers.RemoveTimer(deleted, true);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(RunFor(timers, 100), 0);
    EXPECT_EQ(kept->runs, 1);
    // An id that names no recorded command does nothing.
    EXPECT_FALSE(timers.HandleTimer(reinterpret_cast<std::uintptr_t>(kept)));
    delete kept;
}

TEST_F(WindowTimersTest, ACommandMayRemoveAndDeleteItselfWhileItRuns)
{
    CTimerOwner owner{MakePopup()};
    TGUIWin32TimerProvider<CTimerOwner> timers(owner);
    int deletions = 0;
    auto* self = new CCountingCommand(&deletions);
    self->action = [&] { timers.RemoveTimer(self, true); };
    ASSERT_TRUE(timers.AddTimer(20, self));
    EXPECT_EQ(RunFor(timers, 30), 0);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(RunFor(timers, 100), 0);
}

} // namespace
} // namespace Mirren::GUI
