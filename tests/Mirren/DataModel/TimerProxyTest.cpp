// Timer proxies of texts, curves, surfaces and custom properties: flags from the source turned
// into events tick by tick, the lazily taken copy, pause and update switches, writes that show
// what the source kept, and a source written by another thread.
#include "Mirren/DataModel/CaptureObjectTimerProxy.h"

#include "CaptureProbes.h"
#include "FunctionCommand.h"
#include "TimerProxySourceProbe.h"
#include "TimerProxySteppedTimer.h"

#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/MTCaptureString.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/System/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Objects::CCaptureString;
using Objects::IConstCurveInfo;
using Objects::IConstCustomPropertyInfo;
using Objects::IConstStringInfo;
using Objects::IConstSurfaceInfo;
using Testing::CEventCounter;
using Testing::CEventLog;
using Testing::RunWhileRepeating;
using Testing::CSteppedTimerProvider;
using Testing::ExpectEachRefreshTimeReplacesTheTimer;
using Testing::CPropertyProbe;
using Testing::SPropertyCounters;

using StringProxy = TCaptureObjectTimerProxy<const char*, IConstStringInfo>;
using ConstStringProxy = TConstCaptureObjectTimerProxy<const char*, IConstStringInfo>;
using CurveProxy = TCaptureObjectTimerProxy<const Math::IFunction&, IConstCurveInfo>;
using SurfaceProxy = TCaptureObjectTimerProxy<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using PropertyProxy =
    TCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&, IConstCustomPropertyInfo>;

using Log = std::vector<std::string>;

// A text whose source keeps at most three characters of what it is given.
class CShortString final : public CCaptureString
{
protected:
    // A null text is stored as an empty one, since std::string must not be built from null. A text
    // shorter than three characters passes whole, as substr stops at its end.
    void StoreValue(const char* text) override
    {
        const std::string kept = text == nullptr ? std::string() : std::string(text).substr(0, 3);
        CCaptureString::StoreValue(kept.c_str());
    }
};

TEST(TimerProxyTest, OneTickFiresBeginBeforeTheValueAndTheValueBeforeTheEnd)
{
    CSteppedTimerProvider timers;
    CCaptureString source("a");
    StringProxy proxy(&source, &timers);
    CEventLog log(proxy, proxy);

    source.BeginCapture();
    source.SetValue("b");
    // The source's listeners only leave flags; events reach the proxy's listeners here, on the
    // ticking thread. A begin comes before the value, so a listener has the gesture open when the
    // value arrives, and an end comes after it.
    timers.Tick();
    EXPECT_EQ(log.Take(), (Log{"begin", "value"}));
    EXPECT_TRUE(proxy.IsCaptured());

    source.SetValue("c");
    source.EndCapture();
    timers.Tick();
    EXPECT_EQ(log.Take(), (Log{"value", "end"}));
    EXPECT_FALSE(proxy.IsCaptured());
    EXPECT_STREQ(proxy.GetValue(), "c");

    // The tick before used up the flags, so a quiet source gives no events.
    timers.Tick();
    EXPECT_TRUE(log.Take().empty());
}

TEST(TimerProxyTest, ManyChangesBetweenTicksGiveOneNotificationAndOneCopy)
{
    // Declared first so that it outlives the source and the proxy, whose clones of the probe are
    // counted in it.
    SPropertyCounters counters;
    CSteppedTimerProvider timers;
    Objects::CCaptureCustomProperty source;
    PropertyProxy proxy(&source, &timers);
    CEventCounter changed(proxy.GetValueChangedEvent());

    for (int content = 1; content <= 10; ++content)
        source.SetValue(CPropertyProbe(counters, content));
    // The source may clone on its own writes; taking the count here leaves the later comparisons
    // to the proxy's copies.
    const int clonesBySource = counters.clones;
    timers.Tick();
    EXPECT_EQ(changed.GetCount(), 1);
    // A tick marks the copy as out of date but does not renew it, so a value nobody reads costs no
    // clone.
    EXPECT_EQ(counters.clones, clonesBySource);

    const Objects::IDynamicPropertyValue& first = proxy.GetValue();
    const Objects::IDynamicPropertyValue& second = proxy.GetValue();
    // The second read returns the copy made by the first, which is also why the clone count rises
    // by just one.
    EXPECT_EQ(&first, &second);
    EXPECT_NE(&first, &source.GetValue());
    EXPECT_EQ(Testing::GetProbeContent(first), 10);
    EXPECT_EQ(counters.clones, clonesBySource + 1);

    // The next change, once a tick has picked it up, makes the held copy stale, and the following
    // read takes a new one.
    source.SetValue(CPropertyProbe(counters, 11));
    timers.Tick();
    EXPECT_EQ(Testing::GetProbeContent(proxy.GetValue()), 11);
}

TEST(TimerProxyTest, ACaptureWithinOneTickIsNotSeenAndOneAcrossTicksIs)
{
    CSteppedTimerProvider timers;
    CCaptureString source;
    StringProxy proxy(&source, &timers);
    CEventLog log(proxy, proxy);

    // Begin and end cancel out before the tick: the source is as free as the proxy last saw it, so
    // there is nothing to report.
    source.BeginCapture();
    source.EndCapture();
    timers.Tick();
    EXPECT_TRUE(log.Take().empty());

    source.BeginCapture();
    timers.Tick();
    EXPECT_EQ(log.Take(), (Log{"begin"}));
    source.EndCapture();
    timers.Tick();
    EXPECT_EQ(log.Take(), (Log{"end"}));
}

TEST(TimerProxyTest, AProxyOfACapturedSourceStartsCapturedWithoutAnEvent)
{
    CSteppedTimerProvider timers;
    CCaptureString source;
    // Comes before the proxy is made, which reads the capture state while connecting. The gesture
    // is therefore its starting state and not a change to announce.
    source.BeginCapture();
    StringProxy proxy(&source, &timers);
    CEventLog log(proxy, proxy);

    EXPECT_TRUE(proxy.IsCaptured());
    timers.Tick();
    EXPECT_TRUE(log.Take().empty());
}

TEST(TimerProxyTest, DisabledUpdatesKeepTheChangeButNotTheCapture)
{
    CSteppedTimerProvider timers;
    CCaptureString source("a");
    StringProxy proxy(&source, &timers);
    CEventLog log(proxy, proxy);

    // Holds back value notifications alone; begins and ends still pass.
    proxy.SetUpdateEnabled(false);
    source.BeginCapture();
    source.SetValue("b");
    timers.Tick();
    // The second tick shows that the waiting change neither slips out later nor repeats the begin.
    timers.Tick();
    EXPECT_EQ(log.Take(), (Log{"begin"}));

    proxy.SetUpdateEnabled(true);
    // No new write is needed: the change kept while updates were off comes out now.
    timers.Tick();
    EXPECT_EQ(log.Take(), (Log{"value"}));
    EXPECT_STREQ(proxy.GetValue(), "b");
}

TEST(TimerProxyTest, APausedProxyDeliversEverythingOnTheFirstTickAfterResuming)
{
    CSteppedTimerProvider timers;
    CCaptureString source("a");
    StringProxy proxy(&source, &timers);
    CEventLog log(proxy, proxy);
    // This read matters, since the copy is taken on demand: it is the "a" that the proxy goes on
    // showing during the pause.
    EXPECT_STREQ(proxy.GetValue(), "a");

    proxy.SetPaused(true);
    EXPECT_TRUE(proxy.IsPaused());
    source.BeginCapture();
    source.SetValue("b");
    source.SetValue("c");
    timers.Tick();
    EXPECT_TRUE(log.Take().empty());
    // The proxy reports the capture state of its last working tick, although the source is
    // captured by now.
    EXPECT_FALSE(proxy.IsCaptured());
    // The copy taken before the pause still answers.
    EXPECT_STREQ(proxy.GetValue(), "a");

    proxy.SetPaused(false);
    timers.Tick();
    // The two writes made during the pause come out as one value event, and the read then gives
    // the later text.
    EXPECT_EQ(log.Take(), (Log{"begin", "value"}));
    EXPECT_STREQ(proxy.GetValue(), "c");
}

TEST(TimerProxyTest, AWriteShowsWhatTheSourceKeptAndFiresOnce)
{
    // A text longer than the source keeps, a shorter one and an empty one: "abcdef" must show as
    // "abc" in the proxy, not as it was written.
    const struct
    {
        const char* written;
        const char* shown;
    } kCases[] = {
        {"abcdef", "abc"},
        {"xy", "xy"},
        {"", ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.written);
        CSteppedTimerProvider timers;
        CShortString source;
        StringProxy proxy(&source, &timers);
        CEventCounter changed(proxy.GetValueChangedEvent());

        proxy.SetValue(c.written);

        EXPECT_STREQ(source.GetValue(), c.shown);
        EXPECT_STREQ(proxy.GetValue(), c.shown);
        // Compares addresses, not characters: the proxy hands out its own copy and not the
        // source's buffer.
        EXPECT_NE(proxy.GetValue(), source.GetValue());
        // No tick has run yet, so the notification comes from the write itself.
        EXPECT_EQ(changed.GetCount(), 1);
        // The source's report of the write was taken over by the write.
        timers.Tick();
        EXPECT_EQ(changed.GetCount(), 1);
    }
}

TEST(TimerProxyTest, AWriteOfTheSameValueStillFiresOnce)
{
    CSteppedTimerProvider timers;
    CCaptureString source("same");
    StringProxy proxy(&source, &timers);
    CEventCounter changed(proxy.GetValueChangedEvent());

    // A write through the proxy is announced even if the text stays the same, and without waiting
    // for a tick.
    proxy.SetValue("same");

    EXPECT_EQ(changed.GetCount(), 1);
}

TEST(TimerProxyTest, AnIgnoredTextRefreshesTheCopyAndFiresOnce)
{
    CSteppedTimerProvider timers;
    Objects::CCaptureCurve source;
    CurveProxy proxy(&source, &timers);
    CEventCounter changed(proxy.GetValueChangedEvent());
    // Written past the proxy, so a change is now waiting for a tick. The read below still gives 2,
    // because no older copy exists that could answer instead.
    source.SetValue(Math::CConstantFunction(2.0));
    EXPECT_EQ(proxy.GetValue().Evaluate(0.0), 2.0);

    // The curve takes no value from this text and stays at 2, yet the proxy reads it again and
    // notifies.
    proxy.SetValueFromText("3");

    EXPECT_EQ(source.GetValue().Evaluate(0.0), 2.0);
    EXPECT_EQ(proxy.GetValue().Evaluate(0.0), 2.0);
    EXPECT_NE(&proxy.GetValue(), &source.GetValue());
    // One event covers both the change that was waiting from the direct write and the text call;
    // the tick below finds nothing left.
    EXPECT_EQ(changed.GetCount(), 1);
    timers.Tick();
    EXPECT_EQ(changed.GetCount(), 1);
}

TEST(TimerProxyTest, GesturesThroughTheProxyFireAtOnceAndNotAgainOnTheTick)
{
    CSteppedTimerProvider timers;
    Objects::CCaptureSurface source;
    SurfaceProxy proxy(&source, &timers);
    CEventLog log(proxy, proxy);

    proxy.BeginCapture();
    // A second begin inside an open gesture adds no event.
    proxy.BeginCapture();
    EXPECT_TRUE(source.IsCaptured());
    EXPECT_EQ(log.Take(), (Log{"begin"}));
    proxy.SetValue(Math::CConstantBinaryFunction(4.0));
    EXPECT_EQ(proxy.GetValue().Evaluate(1.0, 1.0), 4.0);
    proxy.EndCapture();
    EXPECT_FALSE(source.IsCaptured());
    // Taken before any tick: writes and gestures made through the proxy are announced within the
    // call.
    EXPECT_EQ(log.Take(), (Log{"value", "end"}));

    // The source has reported these same changes to the proxy too, and the tick must not announce
    // them a second time.
    timers.Tick();
    EXPECT_TRUE(log.Take().empty());
}

TEST(TimerProxyTest, DescriptionAndTextAreTheSources)
{
    CSteppedTimerProvider timers;
    CCaptureString source("text");
    ConstStringProxy proxy(&source, &timers);

    // Addresses are compared: the description is passed through from the source, not copied like
    // the value.
    EXPECT_EQ(&proxy.GetInfo(), &source.GetInfo());
    EXPECT_EQ(&proxy.GetConstInfo(), &source.GetInfo());
    // The text comes as a new array that the caller has to free, hence the array form of
    // unique_ptr.
    const std::unique_ptr<const char[]> text(proxy.GetValueAsText());
    EXPECT_STREQ(text.get(), "text");
}

TEST(TimerProxyTest, ANewRefreshTimeReplacesTheTimerEvenWhenEqual)
{
    CSteppedTimerProvider timers;
    CCaptureString source;
    StringProxy proxy(&source, &timers);
    ASSERT_EQ(timers.GetTimers().size(), 1u);
    EXPECT_EQ(timers.GetTimers()[0].periodMs, 50);
    EXPECT_EQ(proxy.GetRefreshTime(), 50);

    // The second 20 equals the period already set and still has to replace the timer, so three
    // settings destroy three commands.
    ExpectEachRefreshTimeReplacesTheTimer(proxy, timers, {20, 20, 50});
    CEventCounter changed(proxy.GetValueChangedEvent());
    // Shows that the last replacement timer still drives the proxy.
    source.SetValue("x");
    timers.Tick();
    EXPECT_EQ(changed.GetCount(), 1);
}

TEST(TimerProxyTest, ADestroyedProxyLeavesNoListenerAndNoTimer)
{
    CSteppedTimerProvider timers;
    CCaptureString source;
    {
        StringProxy proxy(&source, &timers);
        // Leaves a gesture open on the source when the proxy goes; it is closed on the source
        // itself further down.
        proxy.BeginCapture();
    }
    EXPECT_TRUE(timers.GetTimers().empty());
    // The proxy asks the provider to delete the command along with removing the timer.
    EXPECT_EQ(timers.GetDestroyed(), 1);

    // Would reach freed listeners if any were left (the sanitizer builds catch that).
    source.SetValue("after");
    source.EndCapture();
    timers.Tick();
    EXPECT_STREQ(source.GetValue(), "after");
}

TEST(TimerProxyTest, TakesUpTheSourceInOneHoldOfItsLockAndLeavesItBeforeTheTimer)
{
    Testing::CLockProbe lock;
    CSteppedTimerProvider timers;
    Testing::TNotingSource<CCaptureString> source(lock, timers);
    {
        ConstStringProxy proxy(&source, &timers, &lock);
        // Reading the capture state and adding the listeners share one hold. With two, a gesture
        // begun in between would be missed by both the reading and the listeners.
        EXPECT_EQ(lock.GetNumLocks(), 1);
        EXPECT_EQ(lock.GetDepth(), 0);
    }
    // Compared after the proxy has gone, so the removals are in the log as well; each notes one
    // timer still registered, which shows that the listeners went first.
    EXPECT_EQ(source.GetLog(), Testing::kProxyConnectionLog);
    EXPECT_TRUE(timers.GetTimers().empty());
}

TEST(TimerProxyTest, ReadsTheSourcesTextAndDescriptionInsideItsLock)
{
    Testing::CLockProbe lock;
    CSteppedTimerProvider timers;
    Testing::TNotingSource<CCaptureString> source(lock, timers);
    ConstStringProxy proxy(&source, &timers, &lock);
    // Number of entries left by connecting, skipped below so that only the reads are compared.
    const std::size_t connection = source.GetLog().size();

    EXPECT_EQ(Testing::TakeText(proxy.GetValueAsText()), "");
    // Kept as a pointer and compared at the end, because asking the source for its own description
    // would add a log entry made outside the lock.
    const IConstStringInfo* const info = &proxy.GetInfo();
    const IConstStringInfo* const constInfo = &proxy.GetConstInfo();

    // Copied before the last two checks, whose calls to the source write to the log again.
    const Log reads(source.GetLog().begin() + static_cast<std::ptrdiff_t>(connection),
                    source.GetLog().end());
    EXPECT_EQ(reads, (Log{"text read, lock 1", "info read, lock 1", "info read, lock 1"}));
    EXPECT_EQ(lock.GetDepth(), 0);
    EXPECT_EQ(info, &source.GetInfo());
    EXPECT_EQ(constInfo, &source.GetInfo());
}

// A writer of another thread replaces the text, freeing the one before, while the GUI side ticks
// and reads the value, the text and the description: a read outside the lock would copy freed
// bytes (the address sanitizer build reports it on the first run).
TEST(TimerProxyTest, ASourceWrittenByAnotherThreadIsCopiedUnderItsLock)
{
    constexpr int kWrites = 10000;
    // The source and the proxy must be given this same lock; with separate ones the copying would
    // not keep the writer out.
    System::CCriticalSection sharedLock;
    Objects::CMTCaptureString source(&sharedLock);
    CSteppedTimerProvider timers;
    StringProxy proxy(&source, &timers, &sharedLock);
    CEventCounter changed(proxy.GetValueChangedEvent());
    const auto writes = [&] {
        for (int i = 1; i <= kWrites; ++i)
            source.SetValue(std::to_string(i).c_str());
    };
    // Accepts the empty text from before the first write, or a number from 1 to kWrites that turns
    // back into the same text. A torn "12x" is read as 12, becomes "12" and fails.
    const auto isWritten = [&](const std::string& text) {
        const int number = std::atoi(text.c_str());
        return text.empty() || (std::to_string(number) == text && number >= 1 && number <= kWrites);
    };
    RunWhileRepeating(writes, [&] {
        timers.Tick();
        EXPECT_TRUE(isWritten(proxy.GetValue()));
        EXPECT_TRUE(isWritten(Testing::TakeText(proxy.GetValueAsText())));
        EXPECT_STREQ(proxy.GetInfo().GetName(), "");
    });
    // The last write may fall after the last tick of the loop; without this one the proxy could
    // still show an older number.
    timers.Tick();

    EXPECT_STREQ(proxy.GetValue(), std::to_string(kWrites).c_str());
    EXPECT_EQ(Testing::TakeText(proxy.GetValueAsText()), std::to_string(kWrites));
    // How many writes fall between two ticks depends on the threads' timing, so just the lower
    // bound is certain.
    EXPECT_GE(changed.GetCount(), 1);
}

} // namespace
} // namespace Mirren::DataModel
