// Parameter timer proxies: the eager copy, capture and value changes taken over by Update in
// the order begin, value, end, polling, the pause and update switches, writes that show the
// limited value, and a parameter written by another thread.
#include "Mirren/DataModel/CaptureParamTimerProxy.h"

#include "CaptureProbes.h"
#include "FunctionCommand.h"
#include "TimerProxySourceProbe.h"
#include "TimerProxySteppedTimer.h"

#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/System/CriticalSection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CEventCounter;
using Testing::CEventLog;
using Testing::RunWhileRepeating;
using Testing::CSteppedTimerProvider;
using Testing::ExpectEachRefreshTimeReplacesTheTimer;
using Log = std::vector<std::string>;

// A parameter from 0 to 10 at value.
class CRangeParam final : public CCaptureParam
{
public:
    explicit CRangeParam(double value)
    {
        // The maximum must be raised before the value is written, because SetValue limits its
        // argument to the range in force at that moment. Tests rely on the resulting range: 15 is
        // kept as 10 and -3 as 0.
        GetWritableInfo().SetMax(10.0);
        SetValue(value);
    }
};

// Changes the parameter without telling its listeners, as a value that is only ever polled does.
void SetSilently(CCaptureParam& param, double value)
{
    // The cast is to a reference, so an event that is not a CEventProvider throws std::bad_cast
    // here instead of yielding a null pointer. The event is switched on again after the write, so
    // later writes to the same parameter report as usual.
    auto& changed = dynamic_cast<Core::CEventProvider&>(param.GetValueChangedEvent());
    changed.SetEnabled(false);
    param.SetValue(value);
    changed.SetEnabled(true);
}

TEST(ParamTimerProxyTest, StartsWithTheSourcesValueAndReadsItOnlyOnUpdate)
{
    CSteppedTimerProvider timers;
    CRangeParam source(3.0);
    // The capture has to begin before the proxy is built. The proxy then copies the captured state
    // along with the value, which is why the log at the end holds no "begin".
    source.BeginCapture();
    CConstCaptureParamTimerProxy proxy(&source, &timers);
    CEventLog log(proxy, proxy);

    EXPECT_EQ(proxy.GetValue(), 3.0);
    EXPECT_TRUE(proxy.IsCaptured());
    // The source now holds 4.0 while the proxy still answers 3.0: GetValue returns the proxy's own
    // mirror and does not ask the source. Only the tick below moves the new value across.
    source.SetValue(4.0);
    EXPECT_EQ(proxy.GetValue(), 3.0);

    timers.Tick();
    EXPECT_EQ(proxy.GetValue(), 4.0);
    // Captured from the start: no begin-capture of its own.
    EXPECT_EQ(log.Take(), (Log{"value"}));
}

TEST(ParamTimerProxyTest, OneUpdateFiresBeginBeforeTheValueAndTheValueBeforeTheEnd)
{
    CSteppedTimerProvider timers;
    CRangeParam source(0.0);
    CConstCaptureParamTimerProxy proxy(&source, &timers);
    CEventLog log(proxy, proxy);

    // Both changes are left waiting and then taken over by one direct call to Update, without the
    // timer. A tick has the same effect, as the next step shows.
    source.BeginCapture();
    source.SetValue(1.0);
    proxy.Update();
    EXPECT_EQ(log.Take(), (Log{"begin", "value"}));

    source.SetValue(2.0);
    source.EndCapture();
    timers.Tick();
    EXPECT_EQ(log.Take(), (Log{"value", "end"}));

    // A capture that begins and ends between two updates leaves the source as the proxy last saw
    // it. The update fires for the difference in state, not for each step in between, so neither
    // "begin" nor "end" appears.
    source.BeginCapture();
    source.EndCapture();
    timers.Tick();
    EXPECT_TRUE(log.Take().empty());
}

TEST(ParamTimerProxyTest, ReportsAndPollsFireAsTheModeSays)
{
    const struct
    {
        const char* name;
        bool isPolling;
        // A silent change is made with the source's event switched off, so no report reaches the
        // proxy and only polling can find it.
        bool isSilent;
        double newValue;
        // Expected count after the first tick. It must be the same after the second one, since
        // nothing changes in between.
        int notifications;
        double shown;
    } kCases[] = {
        // A report fires even when the value read back equals the mirror.
        {"report, value back to the mirror", false, false, 2.0, 1, 2.0},
        {"poll, value back to the mirror", true, false, 2.0, 0, 2.0},
        {"report, new value", false, false, 5.0, 1, 5.0},
        {"poll, new value", true, false, 5.0, 1, 5.0},
        {"silent change, not polled", false, true, 5.0, 0, 2.0},
        {"silent change, polled", true, true, 5.0, 1, 5.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSteppedTimerProvider timers;
        CRangeParam source(2.0);
        CConstCaptureParamTimerProxy proxy(&source, &timers);
        // The mode decides what the first tick acts on. Without polling a waiting report is enough
        // to fire; with polling the source's value is compared with the mirror, and equal values
        // fire nothing.
        proxy.SetPollEveryTick(c.isPolling);
        CEventCounter changed(proxy.GetValueChangedEvent());

        if (c.isSilent)
        {
            SetSilently(source, c.newValue);
        }
        else
        {
            // The detour over 7 makes sure that the source reports even when it ends where it
            // started. For 2 to 7 to 2 a report is waiting although the mirror already holds 2.
            // For 2 to 7 to 5 two reports are waiting, yet a single notification is expected.
            source.SetValue(7.0);
            source.SetValue(c.newValue);
        }
        timers.Tick();

        EXPECT_EQ(changed.GetCount(), c.notifications);
        EXPECT_EQ(proxy.GetValue(), c.shown);
        // A second tick without a new change must stay quiet, which shows that the first one used
        // up the waiting report and brought the mirror level with the source.
        timers.Tick();
        EXPECT_EQ(changed.GetCount(), c.notifications);
    }
}

TEST(ParamTimerProxyTest, DisabledUpdatesKeepValueAndCaptureChangesPending)
{
    CSteppedTimerProvider timers;
    CRangeParam source(0.0);
    CConstCaptureParamTimerProxy proxy(&source, &timers);
    CEventLog log(proxy, proxy);

    // The switch holds back the timer's tick and the direct call to Update alike, so the mirror
    // stays at 0.0 and uncaptured while the source is captured at 6.0.
    proxy.SetUpdateEnabled(false);
    source.BeginCapture();
    source.SetValue(6.0);
    timers.Tick();
    proxy.Update();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_FALSE(proxy.IsCaptured());
    EXPECT_EQ(proxy.GetValue(), 0.0);

    // The changes made while updates were off are not lost. They arrive after switching on, in the
    // same order as in an ordinary update.
    proxy.SetUpdateEnabled(true);
    timers.Tick();
    EXPECT_EQ(log.Take(), (Log{"begin", "value"}));
    EXPECT_EQ(proxy.GetValue(), 6.0);
}

TEST(ParamTimerProxyTest, APausedProxyIgnoresTicksAndTypedTextUntilItResumes)
{
    CSteppedTimerProvider timers;
    CRangeParam source(1.0);
    CCaptureParamTimerProxy proxy(&source, &timers);
    CEventLog log(proxy, proxy);

    proxy.SetPaused(true);
    EXPECT_TRUE(proxy.IsPaused());
    source.SetValue(2.0);
    // Typed text still goes through to the source during the pause, so the source moves to 3.0.
    // Only the mirror and its events stand still, at 1.0.
    proxy.SetValueFromText("3");
    timers.Tick();
    EXPECT_EQ(source.GetValue(), 3.0);
    EXPECT_EQ(proxy.GetValue(), 1.0);
    EXPECT_TRUE(log.Take().empty());

    // The source changed twice during the pause, to 2 and then to 3. The first tick after it shows
    // the last value and fires one "value", not two.
    proxy.SetPaused(false);
    EXPECT_FALSE(proxy.IsPaused());
    timers.Tick();
    EXPECT_EQ(proxy.GetValue(), 3.0);
    EXPECT_EQ(log.Take(), (Log{"value"}));
}

TEST(ParamTimerProxyTest, TypedTextIsTakenOverAtOnce)
{
    const struct
    {
        const char* text;
        double shown;
        int notifications;
    } kCases[] = {
        {"4", 4.0, 1},
        {"40", 10.0, 1},
        // Unreadable: the source reports nothing, so nothing fires.
        {"four", 1.0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        CSteppedTimerProvider timers;
        CRangeParam source(1.0);
        CCaptureParamTimerProxy proxy(&source, &timers);
        CEventCounter changed(proxy.GetValueChangedEvent());

        // There is no tick in this loop: the expectations hold as soon as the call returns. "40"
        // is read as 40, limited by the source to 10, and the mirror shows that 10.
        proxy.SetValueFromText(c.text);

        EXPECT_EQ(proxy.GetValue(), c.shown);
        EXPECT_EQ(changed.GetCount(), c.notifications);
    }
}

TEST(ParamTimerProxyTest, AWriteShowsTheValueTheSourceKept)
{
    const struct
    {
        const char* name;
        double initial;
        // When set, the source is moved from 2 to 8 and back before the write, so its value equals
        // the mirror while a report is still waiting.
        bool isReportPending;
        double written;
        double shown;
        int notifications;
    } kCases[] = {
        {"new value", 2.0, false, 4.0, 4.0, 1},
        {"above the range", 2.0, false, 15.0, 10.0, 1},
        {"below the range", 2.0, false, -3.0, 0.0, 1},
        {"the value the mirror holds", 2.0, false, 2.0, 2.0, 0},
        {"limited to the value the mirror holds", 10.0, false, 12.0, 10.0, 0},
        {"the value the mirror holds, a report pending", 2.0, true, 2.0, 2.0, 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSteppedTimerProvider timers;
        CRangeParam source(c.initial);
        CCaptureParamTimerProxy proxy(&source, &timers);
        CEventCounter changed(proxy.GetValueChangedEvent());
        if (c.isReportPending)
        {
            source.SetValue(8.0);
            source.SetValue(2.0);
        }

        // After the write the mirror takes the value the source kept, and a notification follows
        // if that differs from the mirror or a report was waiting. Writing 12 to a source at 10 is
        // limited to 10, which changes nothing and fires nothing. Writing 2 over a waiting report
        // fires once, although 2 was shown before and after.
        proxy.SetValue(c.written);

        EXPECT_EQ(source.GetValue(), c.shown);
        EXPECT_EQ(proxy.GetValue(), c.shown);
        EXPECT_EQ(changed.GetCount(), c.notifications);
        // The source's report of the write was taken over by the write.
        timers.Tick();
        EXPECT_EQ(changed.GetCount(), c.notifications);
    }
}

TEST(ParamTimerProxyTest, GesturesThroughTheProxyFireAtOnceAndNotAgainOnTheTick)
{
    CSteppedTimerProvider timers;
    CRangeParam source(0.0);
    CCaptureParamTimerProxy proxy(&source, &timers);
    CEventLog log(proxy, proxy);

    // Begin and end are each called twice, and still only one event of each kind may reach the
    // listeners.
    proxy.BeginCapture();
    proxy.BeginCapture();
    EXPECT_TRUE(source.IsCaptured());
    proxy.SetValue(5.0);
    proxy.EndCapture();
    proxy.EndCapture();
    EXPECT_FALSE(source.IsCaptured());
    EXPECT_EQ(log.Take(), (Log{"begin", "value", "end"}));

    timers.Tick();
    EXPECT_TRUE(log.Take().empty());
}

TEST(ParamTimerProxyTest, DescriptionAndTextAreTheSources)
{
    CSteppedTimerProvider timers;
    CRangeParam source(7.0);
    source.GetWritableInfo().SetUnit("dB");
    CConstCaptureParamTimerProxy proxy(&source, &timers);

    // The addresses are compared, not the contents: the proxy hands out the source's own
    // description, so a later change to it is seen through both.
    EXPECT_EQ(&proxy.GetInfo(), &source.GetInfo());
    EXPECT_EQ(&proxy.GetConstInfo(), &source.GetInfo());
    // The text is an array that the caller has to release, hence the array form of unique_ptr.
    const std::unique_ptr<const char[]> proxyText(proxy.GetValueAsText());
    const std::unique_ptr<const char[]> sourceText(source.GetValueAsText());
    EXPECT_STREQ(proxyText.get(), sourceText.get());
}

TEST(ParamTimerProxyTest, ANewRefreshTimeReplacesTheTimerEvenWhenEqual)
{
    CSteppedTimerProvider timers;
    CRangeParam source(0.0);
    CConstCaptureParamTimerProxy proxy(&source, &timers);
    ASSERT_EQ(timers.GetTimers().size(), 1u);
    EXPECT_EQ(timers.GetTimers()[0].periodMs, 50);

    // The proxy starts with a period of 50 ms. The list repeats 50 first, so setting the time
    // already in use has to replace the timer as well.
    ExpectEachRefreshTimeReplacesTheTimer(proxy, timers, {50, 20});
    // The timer put in last must still drive the proxy, so a change has to arrive through it.
    source.SetValue(9.0);
    timers.Tick();
    EXPECT_EQ(proxy.GetValue(), 9.0);
}

TEST(ParamTimerProxyTest, ADestroyedProxyLeavesNoListenerAndNoTimer)
{
    CSteppedTimerProvider timers;
    CRangeParam source(0.0);
    {
        // The proxy is destroyed in the middle of a capture that was begun through it, while the
        // source and the timer provider live on.
        CCaptureParamTimerProxy proxy(&source, &timers);
        proxy.BeginCapture();
    }
    EXPECT_TRUE(timers.GetTimers().empty());
    EXPECT_EQ(timers.GetDestroyed(), 1);

    // Would reach freed listeners if any were left (the sanitizer builds catch that).
    source.SetValue(3.0);
    source.EndCapture();
    timers.Tick();
    EXPECT_EQ(source.GetValue(), 3.0);
}

TEST(ParamTimerProxyTest, TakesUpTheSourceInOneHoldOfItsLockAndLeavesItBeforeTheTimer)
{
    Testing::CLockProbe lock;
    CSteppedTimerProvider timers;
    Testing::TNotingSource<CCaptureParam> source(lock, timers);
    {
        CConstCaptureParamTimerProxy proxy(&source, &timers, &lock);
        // One lock for the whole construction means that the copy and the connection form one
        // step. With separate locks another thread could change the source between them, and the
        // proxy would miss it.
        EXPECT_EQ(lock.GetNumLocks(), 1);
        EXPECT_EQ(lock.GetDepth(), 0);
    }
    // The log is compared after the block has closed, so calls that the proxy's destructor makes
    // on the source count too.
    EXPECT_EQ(source.GetLog(), Testing::kProxyConnectionLog);
    EXPECT_TRUE(timers.GetTimers().empty());
}

TEST(ParamTimerProxyTest, ReadsTheSourcesTextAndDescriptionInsideItsLock)
{
    Testing::CLockProbe lock;
    CSteppedTimerProvider timers;
    Testing::TNotingSource<CCaptureParam> source(lock, timers);
    CConstCaptureParamTimerProxy proxy(&source, &timers, &lock);
    // The construction has already written entries to the log. Its length is kept here so that
    // only the reads made below are compared.
    const std::size_t connection = source.GetLog().size();

    EXPECT_FALSE(Testing::TakeText(proxy.GetValueAsText()).empty());
    const IConstParamInfo* const info = &proxy.GetInfo();
    const IConstParamInfo* const constInfo = &proxy.GetConstInfo();

    const Log reads(source.GetLog().begin() + static_cast<std::ptrdiff_t>(connection),
                    source.GetLog().end());
    // The parameter's own text reads its description once more, still inside the lock.
    EXPECT_EQ(reads, (Log{"text read, lock 1", "info read, lock 1", "info read, lock 1",
                          "info read, lock 1"}));
    EXPECT_EQ(lock.GetDepth(), 0);
    // These direct calls come after the entries were copied into reads, so they cannot disturb the
    // comparison above.
    EXPECT_EQ(info, &source.GetInfo());
    EXPECT_EQ(constInfo, &source.GetInfo());
}

TEST(ParamTimerProxyTest, AParameterOfAnotherThreadIsReadAndWrittenUnderItsLock)
{
    // The writer's values end at 2000, far below the maximum of 1.0e6. A reading of exactly kMax
    // can therefore only come from the proxy's own write.
    constexpr int kWrites = 2000;
    constexpr double kMax = 1.0e6;
    // Declared before the source and the proxy, which both hold its address, so that it is
    // destroyed after them.
    System::CCriticalSection sharedLock;
    CMTCaptureParam source(&sharedLock);
    source.GetWritableInfo().SetMax(kMax);
    CSteppedTimerProvider timers;
    CCaptureParamTimerProxy proxy(&source, &timers, &sharedLock);
    proxy.SetPollEveryTick(true);
    const auto writes = [&] {
        for (int i = 1; i <= kWrites; ++i)
        {
            source.BeginCapture();
            source.SetValue(i);
            source.EndCapture();
        }
    };
    // The GUI side keeps ticking and writing out of range while the writer runs: each write
    // shows the value the source kept, never the one written.
    // Its text and description are read from the source, as the writer leaves them.
    RunWhileRepeating(writes, [&] {
        timers.Tick();
        proxy.SetValue(2.0 * kMax);
        // The writer may have changed the source again by now. The mirror still holds kMax,
        // because it moves only in a tick or a write through the proxy, and both happen on this
        // side.
        EXPECT_EQ(proxy.GetValue(), kMax);
        EXPECT_FALSE(Testing::TakeText(proxy.GetValueAsText()).empty());
        EXPECT_EQ(proxy.GetInfo().GetMax(), kMax);
    });
    // The writer has finished, so this tick takes over whatever it left behind. The last value may
    // be 2000 or kMax, depending on which side wrote last, so it is compared with the source and
    // not with a constant.
    timers.Tick();

    EXPECT_EQ(proxy.GetValue(), source.GetValue());
    EXPECT_FALSE(proxy.IsCaptured());
}

} // namespace
} // namespace Mirren::DataModel::Objects
