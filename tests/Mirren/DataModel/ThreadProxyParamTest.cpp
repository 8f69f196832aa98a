// The thread proxy of a parameter between two real message-loop threads: connection, posted
// updates, pull mode, the update switch, writes, gestures, bursts and destruction.
#include "tests/Mirren/DataModel/ThreadProxyProbes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Mirren::DataModel::Testing
{
namespace
{

// Checks a parameter proxy whose source lives on one message-loop thread while the proxy and its
// listeners live on another. A test changes one side inside a command run on that side's loop,
// then runs a command on the other loop. Because a loop executes commands in posting order, that
// second command also proves that notifications queued earlier have already run, so the recorder
// counts can be compared exactly. Some tests hold the proxy thread on a promise to control what
// piles up in its queue. The last test leaves the fixture and lets two threads call into each
// other.
class ThreadProxyParamTest : public ::testing::Test
{
protected:
    // A null loop gives the proxy no invoker for its own thread, which selects pull mode: nothing
    // can be posted, so changes show up only when the proxy is read.
    void MakeProxy(CLoop* proxyLoop)
    {
        System::IThreadInvoker* const proxyInvoker =
            proxyLoop == nullptr ? nullptr : &proxyLoop->GetInvoker();
        // Building and listening happen in one command, so no update posted to this thread can run
        // between them and go uncounted.
        proxyThread.Run([&] {
            proxy = std::make_unique<ParamProxy>(&source, proxyInvoker, &sourceThread.GetInvoker());
            proxy->GetValueChangedEvent().AddListener(valueChanged);
            proxy->GetBeginCaptureEvent().AddListener(beginCapture);
            proxy->GetEndCaptureEvent().AddListener(endCapture);
        });
    }

    // Returns after the source has stored the value, so an update it posted is already queued and
    // a following proxyThread.Run executes behind it.
    void SetSource(double value)
    {
        sourceThread.Run([&] { source.SetValue(value); });
    }

    // Takes ownership of the text, which must be a non-null array from new[]; the copy is made
    // before the array is freed.
    [[nodiscard]] std::string TextOf(const char* text)
    {
        const std::string copy = text;
        delete[] text;
        return copy;
    }

    // Destroys the proxy on its own thread while the recorders still exist. Left to member
    // destruction, it would go on the test's thread, after the recorders it notifies. A test that
    // already reset the proxy makes this a no-op.
    void TearDown() override
    {
        proxyThread.Run([&] { proxy.reset(); });
    }

    // Declared first and so destroyed last: both loops must outlive the source and the proxy that
    // use them.
    CLoop sourceThread;
    CLoop proxyThread;
    CWatchedParam source{0.5};
    std::unique_ptr<ParamProxy> proxy;
    CThreadRecorder valueChanged;
    CThreadRecorder beginCapture;
    CThreadRecorder endCapture;
};

TEST_F(ThreadProxyParamTest, ConnectsAndDisconnectsOnTheSourceThread)
{
    MakeProxy(&proxyThread);
    proxyThread.Run([&] { EXPECT_DOUBLE_EQ(proxy->GetValue(), 0.5); });
    proxyThread.Run([&] { proxy.reset(); });

    const std::thread::id sourceId = sourceThread.GetThreadId();
    // One entry comes from adding the proxy's listener and one from removing it, since
    // CWatchedParam records each access to its event.
    ASSERT_EQ(source.eventThreads.size(), 2u);
    EXPECT_EQ(source.eventThreads[0], sourceId);
    EXPECT_EQ(source.eventThreads[1], sourceId);
}

TEST_F(ThreadProxyParamTest, BuiltOnTheSourceThreadConnectsAtOnce)
{
    // The source thread is busy building the proxy: a connection through its queue would never
    // run.
    sourceThread.Run([&] {
        ParamProxy local(&source, &proxyThread.GetInvoker(), &sourceThread.GetInvoker());
        EXPECT_DOUBLE_EQ(local.GetValue(), 0.5);
    });
    // The second entry comes from the local proxy's destructor at the end of the lambda.
    EXPECT_EQ(source.eventThreads.size(), 2u);
}

TEST_F(ThreadProxyParamTest, SourceChangeReachesClientsOnlyThroughThePostedUpdate)
{
    MakeProxy(&proxyThread);
    double seen = 0.0;
    // Reading inside the notification shows that the new value is already available when clients
    // hear of it.
    valueChanged.onRun = [&] { seen = proxy->GetValue(); };

    SetSource(0.75);
    // An empty command serves as a barrier behind the posted update.
    proxyThread.Run([] {});

    EXPECT_EQ(valueChanged.count, 1);
    EXPECT_DOUBLE_EQ(seen, 0.75);
    ASSERT_EQ(valueChanged.threads.size(), 1u);
    EXPECT_EQ(valueChanged.threads[0], proxyThread.GetThreadId());
}

TEST_F(ThreadProxyParamTest, ProxyOnTheSourceThreadNotifiesFromTheQueueOnly)
{
    std::unique_ptr<ParamProxy> local;
    CThreadRecorder heard;
    sourceThread.Run([&] {
        local = std::make_unique<ParamProxy>(&source, &sourceThread.GetInvoker(),
                                             &sourceThread.GetInvoker());
        local->GetValueChangedEvent().AddListener(heard);
    });
    sourceThread.Run([&] {
        source.SetValue(0.25);
        // The queue cannot advance while this command runs, so a count above zero would mean that
        // SetValue called the listener directly.
        EXPECT_EQ(heard.count, 0);
    });
    sourceThread.Run([&] {
        EXPECT_EQ(heard.count, 1);
        EXPECT_DOUBLE_EQ(local->GetValue(), 0.25);
        local.reset();
    });
}

TEST_F(ThreadProxyParamTest, TenChangesInABurstGiveOneNotificationAndOneCopy)
{
    MakeProxy(&proxyThread);
    double first = 0.0;
    double second = 0.0;
    CThreadRecorder secondClient;
    valueChanged.onRun = [&] { first = proxy->GetValue(); };
    secondClient.onRun = [&] { second = proxy->GetValue(); };
    proxyThread.Run([&] { proxy->GetValueChangedEvent().AddListener(secondClient); });
    // Taken after construction so that reads made while connecting are not counted.
    const int readsBefore = source.reads.load();

    // The proxy thread is held while the burst happens, so that the burst is not split.
    std::promise<void> gate;
    // Shared because Post stores a std::function, which needs a copyable callable, and std::future
    // can only be moved.
    std::shared_future<void> opened = gate.get_future().share();
    proxyThread.Post([opened] { static_cast<void>(opened.wait_for(kWaitTimeout)); });
    sourceThread.Run([&] {
        // Gives 0.1, 0.2 up to 1.0, so each step differs from the one before and the last reaches
        // the maximum without being clamped.
        for (int i = 1; i <= 10; ++i)
            source.SetValue(i / 10.0);
    });
    gate.set_value();
    // Acts as the barrier and also detaches the local recorder before it goes out of scope, as the
    // proxy lives on until TearDown.
    proxyThread.Run([&] { proxy->GetValueChangedEvent().RemoveListener(secondClient); });

    EXPECT_EQ(valueChanged.count, 1);
    EXPECT_EQ(secondClient.count, 1);
    EXPECT_DOUBLE_EQ(first, 1.0);
    EXPECT_DOUBLE_EQ(second, 1.0);
    // Both clients read the proxy, yet the source is read once: the second is answered from the
    // copy the proxy keeps.
    EXPECT_EQ(source.reads.load() - readsBefore, 1);
}

TEST_F(ThreadProxyParamTest, PullModeFetchesAndNotifiesFromWithinTheRead)
{
    MakeProxy(nullptr);
    SetSource(0.75);
    EXPECT_EQ(valueChanged.count, 0);

    proxyThread.Run([&] {
        // The first read finds the change, fetches it and notifies before returning; the second
        // finds nothing pending, so the count stays at 1.
        EXPECT_DOUBLE_EQ(proxy->GetValue(), 0.75);
        EXPECT_EQ(valueChanged.count, 1);
        EXPECT_DOUBLE_EQ(proxy->GetValue(), 0.75);
        EXPECT_EQ(valueChanged.count, 1);
    });

    sourceThread.Run([&] { source.BeginCapture(); });
    EXPECT_EQ(beginCapture.count, 0);
    proxyThread.Run([&] { EXPECT_TRUE(proxy->IsCaptured()); });
    EXPECT_EQ(beginCapture.count, 1);
}

TEST_F(ThreadProxyParamTest, DisabledUpdatesKeepTheLastFetchedValue)
{
    MakeProxy(&proxyThread);
    proxyThread.Run([&] { proxy->SetUpdateEnabled(false); });
    SetSource(0.75);
    proxyThread.Run([&] {
        // With updates off, even an explicit Update leaves the old 0.5 in place.
        proxy->Update();
        EXPECT_DOUBLE_EQ(proxy->GetValue(), 0.5);
    });
    EXPECT_EQ(valueChanged.count, 0);

    proxyThread.Run([&] {
        // The change made while updates were off is not lost: 0.75 appears without another write
        // to the source.
        proxy->SetUpdateEnabled(true);
        EXPECT_DOUBLE_EQ(proxy->GetValue(), 0.75);
    });
}

TEST_F(ThreadProxyParamTest, WritesReachTheSourceAndShowWhatItStores)
{
    struct Case
    {
        const char* name;
        double before;
        double written;
        double stored;
        // Notifications raised before SetValue returns, not those that arrive later through the
        // queue.
        int localNotifications;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For example, 2.0 written over 0.5 is clamped to 1.0, a change and so one notification;
    // written over 1.0 it is clamped to the same 1.0 and gives none.
    const Case cases[] = {
        {"a change", 0.5, 0.75, 0.75, 1},
        {"an equal value", 0.5, 0.5, 0.5, 0},
        {"clamped to the maximum", 0.5, 2.0, 1.0, 1},
        {"clamped again to where it is", 1.0, 2.0, 1.0, 0},
        {"a NaN writes the old value back", 0.5, nan, 0.5, 0},
    };
    MakeProxy(&proxyThread);
    CThreadRecorder sets;
    sourceThread.Run([&] { source.GetSetEvent().AddListener(sets); });
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        SetSource(test.before);
        proxyThread.Run([&] {
            // Counted inside the command, so the update queued by SetSource and any left from the
            // previous case have already run and cannot blur the difference.
            const int countBefore = valueChanged.count;
            const int setsBefore = sets.count;
            proxy->SetValue(test.written);
            EXPECT_EQ(valueChanged.count - countBefore, test.localNotifications);
            // The recorder runs for the source, but its count can be compared here because
            // SetValue returns only after the source has handled the write. Even an equal value or
            // a NaN raises the set event once.
            EXPECT_EQ(sets.count - setsBefore, 1);
            EXPECT_DOUBLE_EQ(proxy->GetValue(), test.stored);
        });
        // The qualified call bypasses the counting override in CWatchedParam.
        sourceThread.Run([&] { EXPECT_DOUBLE_EQ(source.CCaptureParam::GetValue(), test.stored); });
    }
    sourceThread.Run([&] { source.GetSetEvent().RemoveListener(sets); });
}

TEST_F(ThreadProxyParamTest, ClampedWriteShowsTheSourceText)
{
    MakeProxy(&proxyThread);
    std::string expected;
    sourceThread.Run([&] {
        // A separate parameter with the same maximum supplies the expected text, so the test does
        // not depend on how numbers are formatted.
        Objects::CCaptureParam reference;
        reference.GetWritableInfo().SetMax(1.0);
        reference.SetValue(1.0);
        expected = TextOf(reference.GetValueAsText());
    });
    proxyThread.Run([&] {
        const std::string before = TextOf(proxy->GetValueAsText());
        proxy->SetValue(2.0);
        EXPECT_EQ(TextOf(proxy->GetValueAsText()), expected);
        // Without this, the comparison above would also pass if the text had never changed.
        EXPECT_NE(before, expected);
    });
}

TEST_F(ThreadProxyParamTest, WriteLeavesOneFurtherNotificationForTheNextUpdate)
{
    MakeProxy(&proxyThread);
    // Everything stays in one command so that the queued update cannot run in between. SetValue
    // notifies at once (1), the first Update handles the source's own change (2), and the second
    // finds nothing left (2).
    proxyThread.Run([&] {
        proxy->SetValue(0.75);
        EXPECT_EQ(valueChanged.count, 1);
        proxy->Update();
        EXPECT_EQ(valueChanged.count, 2);
        proxy->Update();
        EXPECT_EQ(valueChanged.count, 2);
    });
}

TEST_F(ThreadProxyParamTest, TextWritesComeBackThroughTheSource)
{
    MakeProxy(&proxyThread);
    proxyThread.Run([&] {
        proxy->SetValueFromText("0.25");
        // Unlike SetValue, a text write does not notify locally; the parsed value arrives with the
        // queued update.
        EXPECT_EQ(valueChanged.count, 0);
    });
    proxyThread.Run([] {});
    EXPECT_EQ(valueChanged.count, 1);
    proxyThread.Run([&] { EXPECT_DOUBLE_EQ(proxy->GetValue(), 0.25); });

    proxyThread.Run([&] {
        const std::string before = TextOf(proxy->GetValueAsText());
        // Text that cannot be parsed leaves value and text alone, and the barrier below shows that
        // no notification follows either.
        proxy->SetValueFromText("not a number");
        EXPECT_EQ(TextOf(proxy->GetValueAsText()), before);
        EXPECT_DOUBLE_EQ(proxy->GetValue(), 0.25);
    });
    proxyThread.Run([] {});
    EXPECT_EQ(valueChanged.count, 1);
}

TEST_F(ThreadProxyParamTest, SourceGesturesAreMirroredOnTheProxyThread)
{
    MakeProxy(&proxyThread);
    sourceThread.Run([&] { source.BeginCapture(); });
    proxyThread.Run([&] { EXPECT_TRUE(proxy->IsCaptured()); });
    sourceThread.Run([&] { source.EndCapture(); });
    proxyThread.Run([&] { EXPECT_FALSE(proxy->IsCaptured()); });

    EXPECT_EQ(beginCapture.count, 1);
    EXPECT_EQ(endCapture.count, 1);
    const std::thread::id proxyId = proxyThread.GetThreadId();
    EXPECT_EQ(beginCapture.threads.at(0), proxyId);
    EXPECT_EQ(endCapture.threads.at(0), proxyId);

    // A gesture that begins and ends while the proxy thread is busy shows nothing.
    proxyThread.Run([&] {
        // The proxy thread waits here for the source thread, so it cannot handle the begin before
        // the end has happened. When it looks, the state is unchanged and there is nothing to
        // report.
        sourceThread.Run([&] {
            source.BeginCapture();
            source.EndCapture();
        });
    });
    proxyThread.Run([] {});
    EXPECT_EQ(beginCapture.count, 1);
    EXPECT_EQ(endCapture.count, 1);
}

TEST_F(ThreadProxyParamTest, ProxyGesturesReachTheSourceAndNotifyOnce)
{
    MakeProxy(&proxyThread);
    proxyThread.Run([&] {
        proxy->BeginCapture();
        // The repeated begin and end must not notify again, nor may the source's own gesture
        // events echo back as a second notification.
        proxy->BeginCapture();
        EXPECT_TRUE(proxy->IsCaptured());
    });
    sourceThread.Run([&] { EXPECT_TRUE(source.IsCaptured()); });
    proxyThread.Run([&] {
        proxy->EndCapture();
        proxy->EndCapture();
    });
    sourceThread.Run([&] { EXPECT_FALSE(source.IsCaptured()); });
    proxyThread.Run([] {});
    EXPECT_EQ(beginCapture.count, 1);
    EXPECT_EQ(endCapture.count, 1);
}

TEST_F(ThreadProxyParamTest, BuiltDuringAGestureReportsItCaptured)
{
    // No listener is connected yet, so the proxy has to pick up the capture state while it is
    // built.
    sourceThread.Run([&] { source.BeginCapture(); });
    MakeProxy(&proxyThread);
    proxyThread.Run([&] { EXPECT_TRUE(proxy->IsCaptured()); });
    sourceThread.Run([&] { source.EndCapture(); });
    proxyThread.Run([&] { EXPECT_FALSE(proxy->IsCaptured()); });
    EXPECT_EQ(endCapture.count, 1);
}

TEST_F(ThreadProxyParamTest, DescriptionChangesArriveOnTheProxyThread)
{
    MakeProxy(&proxyThread);
    CThreadRecorder infoChanged;
    std::string nameSeen;
    infoChanged.onRun = [&] { nameSeen = proxy->GetInfo().GetName(); };
    proxyThread.Run([&] { proxy->GetInfo().GetChangedEvent().AddListener(infoChanged); });

    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    proxyThread.Post([opened] { static_cast<void>(opened.wait_for(kWaitTimeout)); });
    sourceThread.Run([&] {
        source.GetWritableInfo().SetName("Gain");
        source.GetWritableInfo().SetUnit("dB");
    });
    gate.set_value();
    proxyThread.Run([&] { proxy->GetInfo().GetChangedEvent().RemoveListener(infoChanged); });

    // Name and unit change while the proxy thread is held, so both arrive in a single
    // notification.
    EXPECT_EQ(infoChanged.count, 1);
    EXPECT_EQ(nameSeen, "Gain");
    EXPECT_EQ(infoChanged.threads.at(0), proxyThread.GetThreadId());
    proxyThread.Run([&] { EXPECT_STREQ(proxy->GetInfo().GetUnit(), "dB"); });
}

TEST_F(ThreadProxyParamTest, UpdatesStillQueuedWhenTheProxyGoesNeverRun)
{
    MakeProxy(&proxyThread);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::promise<void> blocked;
    proxyThread.Post([opened, &blocked] {
        blocked.set_value();
        static_cast<void>(opened.wait_for(kWaitTimeout));
    });
    // Makes sure the proxy thread is inside the blocking command before anything is queued behind
    // it.
    ASSERT_EQ(blocked.get_future().wait_for(kWaitTimeout), std::future_status::ready);

    // Queued behind the blocking command: an update and a gesture notice.
    sourceThread.Run([&] {
        source.SetValue(0.75);
        source.BeginCapture();
    });
    // Destroyed from the test's thread on purpose: a command on the proxy thread would wait behind
    // the blocker and run after the queued updates.
    proxy.reset();
    gate.set_value();
    proxyThread.Run([] {});

    EXPECT_EQ(valueChanged.count, 0);
    EXPECT_EQ(beginCapture.count, 0);
}

TEST_F(ThreadProxyParamTest, ReadOnlyProxyMirrorsTheValue)
{
    std::unique_ptr<ConstParamProxy> readOnly;
    proxyThread.Run([&] {
        readOnly = std::make_unique<ConstParamProxy>(&source, &proxyThread.GetInvoker(),
                                                     &sourceThread.GetInvoker());
    });
    SetSource(0.125);
    proxyThread.Run([&] {
        EXPECT_DOUBLE_EQ(readOnly->GetValue(), 0.125);
        readOnly.reset();
    });
    EXPECT_EQ(readOnly, nullptr);
}

// Thread A owns one parameter, thread B another; each thread has a proxy of the other's. A write
// from B through its proxy runs on A, where a listener reads A's proxy of B's parameter: both
// threads then wait for each other at once, in both directions.
TEST(ThreadProxyCrossCallTest, ThreadsCallingEachOtherThroughProxiesDoNotDeadlock)
{
    CLoop threadA;
    CLoop threadB;
    CWatchedParam ownedByA{0.5};
    CWatchedParam ownedByB{0.5};
    std::unique_ptr<ParamProxy> proxyOfAOnB;
    std::unique_ptr<ParamProxy> proxyOfBOnA;
    threadB.Run([&] {
        proxyOfAOnB = std::make_unique<ParamProxy>(&ownedByA, &threadB.GetInvoker(),
                                                   &threadA.GetInvoker());
    });
    threadA.Run([&] {
        proxyOfBOnA = std::make_unique<ParamProxy>(&ownedByB, &threadA.GetInvoker(),
                                                   &threadB.GetInvoker());
    });
    double seenOnA = 0.0;
    CThreadRecorder readBack;
    readBack.onRun = [&] { seenOnA = proxyOfBOnA->GetValue(); };
    threadA.Run([&] { ownedByA.GetValueChangedEvent().AddListener(readBack); });

    threadB.Run([&] {
        // Makes A's copy of this value stale, so the listener's read must cross to B instead of
        // answering with the old 0.5.
        ownedByB.SetValue(0.25);
        // B now waits for A to store 0.75, while A's listener waits for B to deliver 0.25; it
        // finishes only if a waiting thread still serves calls.
        proxyOfAOnB->SetValue(0.75);
    });
    threadA.Run([&] { ownedByA.GetValueChangedEvent().RemoveListener(readBack); });

    EXPECT_EQ(readBack.count, 1);
    EXPECT_DOUBLE_EQ(seenOnA, 0.25);
    threadA.Run([&] { EXPECT_DOUBLE_EQ(ownedByA.GetValue(), 0.75); });
    // Each proxy goes on the thread that uses it, while both loops still run and can serve the
    // disconnection.
    threadA.Run([&] { proxyOfBOnA.reset(); });
    threadB.Run([&] { proxyOfAOnB.reset(); });
}

} // namespace
} // namespace Mirren::DataModel::Testing
