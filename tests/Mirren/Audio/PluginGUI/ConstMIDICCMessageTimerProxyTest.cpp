// The last controller message carried to the GUI thread: notifications collapse per tick and
// fire on the ticking thread, a new refresh time always replaces the timer, and destruction
// unregisters the listeners before the timer.
#include "Mirren/Audio/PluginGUI/ConstMIDICCMessageTimerProxy.h"

#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "tests/Mirren/DataModel/TimerProxySteppedTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::Testing::CSteppedTimerProvider;

// Counts its runs and remembers the thread of the last one.
class CMessageProxyListener final : public Core::ICommand
{
public:
    void Execute() override
    {
        ++runs;
        thread = std::this_thread::get_id();
    }
    int runs = 0;
    std::thread::id thread;
};

// Writes to a log when a listener leaves one of its events.
class CLoggingMessageEvent final : public Core::CEventProvider
{
public:
    CLoggingMessageEvent(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
    using Core::CEventProvider::RemoveListener;
    void RemoveListener(Core::ICommand& listener) override
    {
        log.push_back(name);
        Core::CEventProvider::RemoveListener(listener);
    }

private:
    std::vector<std::string>& log;
    const char* name;
};

class CLoggingMessage final : public IConstMIDICCMessage
{
public:
    explicit CLoggingMessage(std::vector<std::string>& log)
        : changed(log, "changed"), received(log, "received")
    {
    }
    [[nodiscard]] SMIDICCMessageValues GetValues() const override { return {1, 2, 3}; }
    [[nodiscard]] int GetChannel() const override { return 1; }
    [[nodiscard]] int GetNumber() const override { return 2; }
    [[nodiscard]] int GetValue() const override { return 3; }
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() override { return changed; }
    [[nodiscard]] Core::IEventProvider& GetReceivedEvent() override { return received; }
    void NotifyBoth()
    {
        received.Notify();
        changed.Notify();
    }

private:
    CLoggingMessageEvent changed;
    CLoggingMessageEvent received;
};

// Logs the removal of timers.
class CLoggingTimerProvider final : public System::ITimerProvider
{
public:
    explicit CLoggingTimerProvider(std::vector<std::string>& log) : log(log) {}
    bool AddTimer(int periodMs, Core::ICommand* command) override
    {
        return steps.AddTimer(periodMs, command);
    }
    void RemoveTimer(Core::ICommand* command, bool destroy) override
    {
        log.push_back(destroy ? "timer destroyed" : "timer");
        steps.RemoveTimer(command, destroy);
    }

private:
    std::vector<std::string>& log;
    CSteppedTimerProvider steps;
};

TEST(ConstMIDICCMessageTimerProxyTest, MessagesOfOneTickGiveOneNotificationOfEachKindOnTheGUIThread)
{
    CMIDICCMessage message;
    CSteppedTimerProvider timers;
    CConstMIDICCMessageTimerProxy proxy(&message, &timers);
    ASSERT_EQ(timers.GetTimers().size(), 1U);
    EXPECT_EQ(timers.GetTimers()[0].periodMs, 50);
    CMessageProxyListener received;
    CMessageProxyListener changed;
    proxy.GetReceivedEvent().AddListener(received);
    proxy.GetChangedEvent().AddListener(changed);

    // Another thread stands for the audio thread.
    std::thread writer([&message] {
        message.Set({2, 7, 64}, false);
        message.Set({2, 7, 65}, false);
    });
    writer.join();
    EXPECT_EQ(received.runs, 0);
    timers.Tick();
    EXPECT_EQ(received.runs, 1);
    EXPECT_EQ(changed.runs, 1);
    EXPECT_EQ(received.thread, std::this_thread::get_id());
    EXPECT_EQ(changed.thread, std::this_thread::get_id());
    EXPECT_EQ(proxy.GetNumber(), 7);
    EXPECT_EQ(proxy.GetValue(), 65);

    // A repeated message is received but changes nothing; a quiet tick fires nothing.
    std::thread repeat([&message] { message.Set({2, 7, 65}, false); });
    repeat.join();
    timers.Tick();
    timers.Tick();
    EXPECT_EQ(received.runs, 2);
    EXPECT_EQ(changed.runs, 1);
    proxy.GetReceivedEvent().RemoveListener(received);
    proxy.GetChangedEvent().RemoveListener(changed);
}

TEST(ConstMIDICCMessageTimerProxyTest, ANewRefreshTimeReplacesTheTimerEvenWhenTheSame)
{
    CMIDICCMessage message;
    CSteppedTimerProvider timers;
    CConstMIDICCMessageTimerProxy proxy(&message, &timers);
    proxy.SetRefreshTime(50);
    EXPECT_EQ(timers.GetDestroyed(), 1);
    ASSERT_EQ(timers.GetTimers().size(), 1U);
    EXPECT_EQ(timers.GetTimers()[0].periodMs, 50);
    EXPECT_EQ(proxy.GetRefreshTime(), 50);
    proxy.SetRefreshTime(20);
    EXPECT_EQ(timers.GetDestroyed(), 2);
    EXPECT_EQ(timers.GetTimers().at(0).periodMs, 20);
    EXPECT_EQ(proxy.GetRefreshTime(), 20);
}

TEST(ConstMIDICCMessageTimerProxyTest, DestructionUnregistersListenersThenTheTimer)
{
    std::vector<std::string> log;
    CLoggingMessage message(log);
    CLoggingTimerProvider timers(log);
    {
        CConstMIDICCMessageTimerProxy proxy(&message, &timers);
    }
    const std::vector<std::string> expected = {"received", "changed", "timer destroyed"};
    EXPECT_EQ(log, expected);
    // Nothing of the proxy is left on the message.
    message.NotifyBoth();
}

} // namespace
} // namespace Mirren::Audio::Plugin
