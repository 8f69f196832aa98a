// The cross-thread event proxy on two real message-loop threads: each source notification is
// repeated once on the proxy's thread, at once when there is no other thread to go to, and never
// after the proxy is gone.
#include "Mirren/DataModel/EventProviderMTProxy.h"

#include "FunctionCommand.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/MessageLoopThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace Mirren::DataModel
{
namespace
{

// Long enough never to end a wait that a correct proxy ends by itself.
constexpr int kWaitTimeoutMs = 10'000;

using Testing::CFunctionCommand;
using Testing::RunOn;

// Returns once everything posted to the loop before has run: the loop runs commands in order.
void Drain(System::IThreadInvoker& loop)
{
    RunOn(loop, [] {});
}

// A listener of the proxy that counts its calls and those made on the expected thread.
class CThreadCheckingListener : public Core::ICommand
{
public:
    explicit CThreadCheckingListener(const System::IThreadInvoker& expectedThread)
        : expectedThread(expectedThread)
    {
    }

    void Execute() override
    {
        if (expectedThread.IsInvokerThread())
            ++onExpectedThread;
        {
            const std::lock_guard lock(mutex);
            ++count;
        }
        changed.notify_all();
    }

    [[nodiscard]] int GetCount()
    {
        const std::lock_guard lock(mutex);
        return count;
    }

    // False when the timeout passes first.
    [[nodiscard]] bool WaitForCount(int value)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(kWaitTimeoutMs),
                                [&] { return count >= value; });
    }

    std::atomic<int> onExpectedThread{0};

private:
    const System::IThreadInvoker& expectedThread;
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

// Two threads: the source's provider lives on one, the proxy's listeners on the other.
class EventProviderMTProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(proxyLoop.IsRunning());
        ASSERT_TRUE(sourceLoop.IsRunning());
    }

    void FireSource(int times)
    {
        RunOn(sourceLoop,
              [&]
              {
                  for (int i = 0; i < times; ++i)
                      source.Notify();
              });
    }

    // Keeps the proxy's thread busy until Release, so that notifications queue up behind.
    void HoldProxyThread(std::function<void()> whenReleased = {})
    {
        static_cast<void>(proxyLoop.Post(new CFunctionCommand(
                                             [this, whenReleased]
                                             {
                                                 holding.Set();
                                                 static_cast<void>(release.Wait(kWaitTimeoutMs));
                                                 if (whenReleased)
                                                     whenReleased();
                                             }),
                                         true));
        ASSERT_TRUE(holding.Wait(kWaitTimeoutMs));
    }

    void Release() { release.Set(); }

    System::CMessageLoopThread proxyLoop;
    System::CMessageLoopThread sourceLoop;
    Core::CEventProvider source;
    System::CEvent holding{false};
    System::CEvent release{false};
};

TEST_F(EventProviderMTProxyTest, EachSourceNotificationIsRepeatedOnceOnTheProxyThread)
{
    CEventProviderMTProxy proxy(&source, &proxyLoop, &sourceLoop);
    CThreadCheckingListener listener(proxyLoop);
    proxy.AddListener(listener);

    FireSource(1);
    Drain(proxyLoop);
    EXPECT_EQ(listener.GetCount(), 1);

    // Notifications made while the proxy's thread is busy are not merged.
    HoldProxyThread();
    FireSource(3);
    EXPECT_EQ(listener.GetCount(), 1) << "nothing runs on the source's thread";
    Release();
    Drain(proxyLoop);
    EXPECT_EQ(listener.GetCount(), 4);
    EXPECT_EQ(listener.onExpectedThread.load(), 4);

    proxy.RemoveListener(listener);
}

TEST_F(EventProviderMTProxyTest, SourceFiringOnTheProxyThreadNotifiesBeforeItReturns)
{
    // Both ends on one thread, and a second proxy of the same source on the other thread.
    CEventProviderMTProxy local(&source, &sourceLoop, &sourceLoop);
    CEventProviderMTProxy remote(&source, &proxyLoop, &sourceLoop);
    CThreadCheckingListener localListener(sourceLoop);
    CThreadCheckingListener remoteListener(proxyLoop);
    local.AddListener(localListener);
    remote.AddListener(remoteListener);

    HoldProxyThread();
    int countWhenReturned = -1;
    RunOn(sourceLoop,
          [&]
          {
              source.Notify();
              countWhenReturned = localListener.GetCount();
          });
    EXPECT_EQ(countWhenReturned, 1);
    EXPECT_EQ(remoteListener.GetCount(), 0) << "the other thread's listeners wait for it";
    Release();
    Drain(proxyLoop);
    EXPECT_EQ(remoteListener.GetCount(), 1);
    EXPECT_EQ(localListener.onExpectedThread.load(), 1);
    EXPECT_EQ(remoteListener.onExpectedThread.load(), 1);

    local.RemoveListener(localListener);
    remote.RemoveListener(remoteListener);
}

TEST_F(EventProviderMTProxyTest, WithoutProxyInvokerListenersRunInTheSourceNotification)
{
    CEventProviderMTProxy proxy(&source, nullptr, &sourceLoop);
    CThreadCheckingListener listener(sourceLoop);
    proxy.AddListener(listener);

    int countWhenReturned = -1;
    RunOn(sourceLoop,
          [&]
          {
              source.Notify();
              source.Notify();
              countWhenReturned = listener.GetCount();
          });
    EXPECT_EQ(countWhenReturned, 2);
    EXPECT_EQ(listener.onExpectedThread.load(), 2);

    proxy.RemoveListener(listener);
}

TEST_F(EventProviderMTProxyTest, NotificationsStillQueuedWhenTheProxyGoesNeverRun)
{
    CThreadCheckingListener listener(proxyLoop);
    auto* proxy = new CEventProviderMTProxy(&source, &proxyLoop, &sourceLoop);
    proxy->AddListener(listener);

    // The proxy is destroyed on its own thread while three notifications wait behind.
    HoldProxyThread(
        [&proxy]
        {
            delete proxy;
            proxy = nullptr;
        });
    FireSource(3);
    Release();
    Drain(proxyLoop);
    EXPECT_EQ(proxy, nullptr);
    EXPECT_EQ(listener.GetCount(), 0);

    FireSource(1);
    Drain(proxyLoop);
    EXPECT_EQ(listener.GetCount(), 0) << "the source no longer reaches the proxy";
}

TEST_F(EventProviderMTProxyTest, ProxyDestroyedOnAnotherThreadDropsWhatIsQueued)
{
    CThreadCheckingListener listener(proxyLoop);
    {
        CEventProviderMTProxy proxy(&source, &proxyLoop, &sourceLoop);
        proxy.AddListener(listener);
        HoldProxyThread();
        FireSource(2);
    }
    Release();
    Drain(proxyLoop);
    FireSource(1);
    Drain(proxyLoop);
    EXPECT_EQ(listener.GetCount(), 0);
}

TEST_F(EventProviderMTProxyTest, SourceThreadThatRunsNoLoopIsReachedFromTheCallingThread)
{
    sourceLoop.Stop();
    CThreadCheckingListener listener(proxyLoop);
    {
        CEventProviderMTProxy proxy(&source, &proxyLoop, &sourceLoop);
        proxy.AddListener(listener);
        source.Notify();
        ASSERT_TRUE(listener.WaitForCount(1));
        EXPECT_EQ(listener.onExpectedThread.load(), 1);
        proxy.RemoveListener(listener);
    }
    // The forwarder left the source with the proxy, although the source's loop never ran.
    source.Notify();
    Drain(proxyLoop);
    EXPECT_EQ(listener.GetCount(), 1);
}

TEST_F(EventProviderMTProxyTest, ListenersMayWaitForTheSourceThreadWhileItKeepsFiring)
{
    CEventProviderMTProxy proxy(&source, &proxyLoop, &sourceLoop);
    std::atomic<int> readsOnSourceThread{0};
    CThreadCheckingListener counted(proxyLoop);
    // Each repeated notification reads back from the source's thread, as a proxy of a value
    // reads its source; the source's thread only ever posts to the proxy's, so nobody waits in
    // a circle.
    CFunctionCommand readBack(
        [&]
        {
            RunOn(sourceLoop,
                  [&]
                  {
                      if (sourceLoop.IsInvokerThread())
                          ++readsOnSourceThread;
                  });
        });
    proxy.AddListener(readBack);
    proxy.AddListener(counted);

    constexpr int kNotifications = 20;
    for (int i = 0; i < kNotifications; ++i)
        static_cast<void>(sourceLoop.Post(new CFunctionCommand([this] { source.Notify(); }), true));
    ASSERT_TRUE(counted.WaitForCount(kNotifications));
    EXPECT_EQ(readsOnSourceThread.load(), kNotifications);
    EXPECT_EQ(counted.onExpectedThread.load(), kNotifications);

    proxy.RemoveListener(readBack);
    proxy.RemoveListener(counted);
}

} // namespace
} // namespace Mirren::DataModel
