// What the curve recorded from a parameter and the surface recorded from a curve share: ring
// capacities from span and period, the time axis from minus the span to 0, samples at the time
// since construction, a pause that leaves a gap, a new period or span that clears, and inputs
// that come and go.
#include "RecordingProbes.h"

#include "CaptureProbes.h"

#include "Mirren/Math/SweptRing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Mirren::DataModel::Testing
{
namespace
{

template<typename Kind>
class RecordedOverTimeTest : public ::testing::Test
{
protected:
    using Recorder = typename Kind::Recorder;

    RecordedOverTimeTest()
    {
        Kind::SetUpInput(input);
        Kind::SetUpInput(otherInput);
        recorder = std::make_unique<Recorder>(&input, &timers, clock);
    }

    [[nodiscard]] const auto& GetSweep() const { return Kind::GetSweep(*recorder); }
    [[nodiscard]] double Read(double timeSeconds) const
    {
        return Kind::Read(*recorder, timeSeconds);
    }
    // Sets each level before the next tick of the default period.
    void RecordLevels(std::initializer_list<double> levels)
    {
        for (const double level : levels)
        {
            Kind::SetLevel(input, level);
            timers.AdvanceMs(kPeriodMs);
        }
    }

    static constexpr int kPeriodMs = Kind::kDefaultRefreshTimeMs;
    static constexpr double kPeriodSeconds = kPeriodMs / 1000.0;

    CManualClock clock;
    CManualTimerProvider timers{clock};
    typename Kind::Input input;
    typename Kind::Input otherInput;
    std::unique_ptr<Recorder> recorder;
};

using Kinds = ::testing::Types<SCurveRecorderKind, SSurfaceRecorderKind>;
TYPED_TEST_SUITE(RecordedOverTimeTest, Kinds);

// Times are the clock's in double precision: what they lose is far below a sample's period. A
// read exactly at the oldest sample's time may land a rounding's width before it, where the
// default answers; such reads look kJustInside later.
constexpr double kTimeTolerance = 1e-6;
constexpr double kJustInside = 1e-9;

TYPED_TEST(RecordedOverTimeTest, NewRecorderKeepsTenSecondsAtItsDefaultPeriod)
{
    EXPECT_EQ(this->timers.GetPeriodMs(), TypeParam::kDefaultRefreshTimeMs);
    EXPECT_EQ(this->recorder->GetRefreshTime(), TypeParam::kDefaultRefreshTimeMs);
    EXPECT_EQ(this->GetSweep().GetCapacity(), TypeParam::kDefaultCapacity);
    EXPECT_EQ(this->GetSweep().GetDuration(), 10.0);
    EXPECT_EQ(this->GetSweep().GetPointsCount(), 0);

    const auto& axis = TypeParam::GetTimeAxis(*this->recorder);
    EXPECT_STREQ(axis.GetName(), "time");
    EXPECT_STREQ(axis.GetUnit(), "s");
    EXPECT_EQ(axis.GetType(), Objects::kParamTypeReal);
    EXPECT_EQ(axis.GetMin(), -10.0);
    EXPECT_EQ(axis.GetMax(), 0.0);
    EXPECT_EQ(axis.GetDefault(), 0.0);

    EXPECT_FALSE(this->recorder->IsPaused());
    EXPECT_FALSE(this->recorder->IsCaptured());
    const std::unique_ptr<const char[]> text(this->recorder->GetValueAsText());
    EXPECT_STREQ(text.get(), "");
}

TYPED_TEST(RecordedOverTimeTest, TimeSpanSizesTheRingForTheRefreshPeriodAndSetsTheTimeAxis)
{
    const struct
    {
        int spanMs;
        int periodMs;
        int32_t capacity;
        double axisMinSeconds;
    } kCases[] = {
        {1000, 50, 32, -1.0}, // 20 samples
        {10000, 50, 256, -10.0},
        {2500, 50, 64, -2.5},  // 50 samples
        {1000, 100, 16, -1.0}, // 10 samples
        {100, 50, 2, -0.1},    // the ring never holds fewer than 2
        {0, 50, 2, 0.0},
        // Far beyond what a ring may hold: capped, not overflowed into a negative count.
        {INT_MAX, 1, Math::kMaxSweptCapacity, INT_MAX * -0.001},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.spanMs);
        this->recorder->SetRefreshTime(c.periodMs);
        this->recorder->SetTimeSpan(c.spanMs);
        EXPECT_EQ(this->GetSweep().GetCapacity(), c.capacity);
        const auto& axis = TypeParam::GetTimeAxis(*this->recorder);
        EXPECT_DOUBLE_EQ(axis.GetMin(), c.axisMinSeconds);
        EXPECT_EQ(axis.GetMax(), 0.0);
    }
}

TYPED_TEST(RecordedOverTimeTest, RefreshTimeReplacesTheTimerAndSizesTheRingForTheSpan)
{
    const struct
    {
        int periodMs;
        int32_t capacity;
        int readPeriodMs;
    } kCases[] = {
        {50, 256, 50},
        {100, 128, 100},
        {20, 512, 20},
        // The timer gets the period as given; the ring is sized for 1 ms.
        {0, 16384, 1},
        {-5, 16384, 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.periodMs);
        const int destroyedBefore = this->timers.GetDestroyCount();
        this->recorder->SetRefreshTime(c.periodMs);
        // One timer, the new one; the previous command was handed back for deletion.
        EXPECT_EQ(this->timers.GetTimerCount(), 1);
        EXPECT_EQ(this->timers.GetPeriodMs(), c.periodMs);
        EXPECT_EQ(this->timers.GetDestroyCount(), destroyedBefore + 1);
        EXPECT_EQ(this->recorder->GetRefreshTime(), c.readPeriodMs);
        EXPECT_EQ(this->GetSweep().GetCapacity(), c.capacity);
    }
}

TYPED_TEST(RecordedOverTimeTest, NewPeriodOrSpanClearsTheRecordingEvenWhenUnchanged)
{
    TypeParam::SetInputDefault(this->input, -7.0);
    this->RecordLevels({1.0, 2.0, 3.0});
    ASSERT_EQ(this->GetSweep().GetPointsCount(), 3);

    this->recorder->SetRefreshTime(this->kPeriodMs);
    EXPECT_EQ(this->GetSweep().GetPointsCount(), 0);
    EXPECT_EQ(this->Read(0.0), -7.0);

    this->RecordLevels({4.0, 5.0});
    EXPECT_EQ(this->Read(0.0), 5.0);
    this->recorder->SetTimeSpan(10000);
    EXPECT_EQ(this->GetSweep().GetPointsCount(), 0);
    EXPECT_EQ(this->Read(0.0), -7.0);
}

TYPED_TEST(RecordedOverTimeTest, EachTickRecordsTheInputAtTheTimeSinceConstruction)
{
    const CEventCounter changes(this->recorder->GetValueChangedEvent());
    TypeParam::SetInputDefault(this->input, -7.0);
    this->RecordLevels({1.0, 2.0, 3.0, 4.0});
    EXPECT_EQ(changes.GetCount(), 4);

    const double p = this->kPeriodSeconds;
    const struct
    {
        double time;
        double level;
    } kReads[] = {
        {0.0, 4.0},                    // the newest sample
        {1.0, 4.0},                    // the future is the newest sample
        {-p, 3.0},                     // one period back
        {-1.5 * p, 2.5},               // a straight line between samples
        {-3.0 * p + kJustInside, 1.0}, // the oldest sample
        {-3.5 * p, -7.0},              // before the oldest: the input's default
    };
    for (const auto& read : kReads)
    {
        SCOPED_TRACE(read.time);
        EXPECT_NEAR(this->Read(read.time), read.level, kTimeTolerance);
    }

    // A late tick is recorded at the time it runs, not one period after the last sample.
    TypeParam::SetLevel(this->input, 10.0);
    this->clock.SetMs(this->clock.GetMs() + 3 * this->kPeriodMs);
    this->timers.RunAllNow();
    EXPECT_NEAR(this->Read(-3.0 * p), 4.0, kTimeTolerance);
    EXPECT_NEAR(this->Read(-1.5 * p), 7.0, kTimeTolerance);
}

TYPED_TEST(RecordedOverTimeTest, SamplesKeepTheirTimesAfterDaysOfLife)
{
    // An instance that has run for days on a studio machine still records every tick, each at
    // its time.
    constexpr int64_t kMsPerDay = 24 * 3600 * 1000;
    for (const int64_t days : {6, 30})
    {
        SCOPED_TRACE(days);
        this->clock.SetMs(days * kMsPerDay);
        // Timer and ring start afresh at that age.
        this->recorder->SetRefreshTime(this->kPeriodMs);
        constexpr int kSamples = 20;
        for (int k = 1; k <= kSamples; ++k)
        {
            TypeParam::SetLevel(this->input, k);
            this->timers.AdvanceMs(this->kPeriodMs);
        }
        EXPECT_EQ(this->GetSweep().GetPointsCount(), kSamples);
        for (int back = 0; back < kSamples; ++back)
        {
            SCOPED_TRACE(back);
            EXPECT_NEAR(this->Read(-back * this->kPeriodSeconds + kJustInside), kSamples - back,
                        kTimeTolerance);
            // Halfway between two samples: the straight line between them.
            if (back + 1 < kSamples)
            {
                EXPECT_NEAR(this->Read(-(back + 0.5) * this->kPeriodSeconds),
                            kSamples - back - 0.5, kTimeTolerance);
            }
        }
    }
}

TYPED_TEST(RecordedOverTimeTest, TwoTicksAtOneTimeKeepOneSampleAndNotifyTwice)
{
    const CEventCounter changes(this->recorder->GetValueChangedEvent());
    this->clock.SetMs(this->kPeriodMs);
    TypeParam::SetLevel(this->input, 1.0);
    this->timers.RunAllNow();
    TypeParam::SetLevel(this->input, 2.0);
    this->timers.RunAllNow();

    EXPECT_EQ(this->GetSweep().GetPointsCount(), 1);
    EXPECT_EQ(this->Read(0.0), 1.0);
    EXPECT_EQ(changes.GetCount(), 2);
}

TYPED_TEST(RecordedOverTimeTest, PauseLeavesAGapInTime)
{
    // One second of samples whose level is their number: sample k at k periods.
    const int samplesPerSecond = 1000 / this->kPeriodMs;
    for (int k = 1; k <= samplesPerSecond; ++k)
    {
        TypeParam::SetLevel(this->input, k);
        this->timers.AdvanceMs(this->kPeriodMs);
    }

    this->recorder->SetPaused(true);
    EXPECT_TRUE(this->recorder->IsPaused());
    const CEventCounter changes(this->recorder->GetValueChangedEvent());
    TypeParam::SetLevel(this->input, 500.0);
    this->timers.AdvanceMs(2000);
    EXPECT_EQ(changes.GetCount(), 0);
    EXPECT_EQ(this->timers.GetTimerCount(), 1);

    this->recorder->SetPaused(false);
    TypeParam::SetLevel(this->input, 100.0);
    this->timers.AdvanceMs(this->kPeriodMs);
    EXPECT_EQ(changes.GetCount(), 1);
    // Nothing was recorded during the two seconds.
    EXPECT_EQ(this->GetSweep().GetPointsCount(), samplesPerSecond + 1);

    // Newest sample at 3 s + one period; the last one before the pause at 1 s.
    const double newest = 3.0 + this->kPeriodSeconds;
    const double last = samplesPerSecond;
    EXPECT_NEAR(this->Read(0.0), 100.0, kTimeTolerance);
    EXPECT_NEAR(this->Read(1.0 - newest), last, kTimeTolerance);
    // Across the gap: the straight line from the last sample before to the first after.
    EXPECT_NEAR(this->Read((1.0 + newest) / 2.0 - newest), (last + 100.0) / 2.0, kTimeTolerance);
    // The samples before the pause lie two seconds further back.
    EXPECT_NEAR(this->Read(0.5 - newest), last / 2.0, kTimeTolerance);
}

TYPED_TEST(RecordedOverTimeTest, WithoutInputTicksRecordNothingAndTheValueIsZero)
{
    typename TypeParam::Recorder recorder(nullptr, &this->timers, this->clock);
    const CEventCounter changes(recorder.GetValueChangedEvent());
    this->timers.AdvanceMs(1000);
    EXPECT_EQ(changes.GetCount(), 0);
    EXPECT_EQ(TypeParam::GetSweep(recorder).GetPointsCount(), 0);
    for (const double time : {0.0, -1.0, -20.0})
        EXPECT_EQ(TypeParam::Read(recorder, time), 0.0);

    // Connected: the input's default until samples arrive, and before the oldest one.
    TypeParam::SetInputDefault(this->otherInput, -7.0);
    recorder.SetInput(&this->otherInput);
    for (const double time : {0.0, -1.0, -20.0})
        EXPECT_EQ(TypeParam::Read(recorder, time), -7.0);
    TypeParam::SetLevel(this->otherInput, 3.0);
    this->timers.AdvanceMs(TypeParam::kDefaultRefreshTimeMs);
    EXPECT_EQ(TypeParam::Read(recorder, 0.0), 3.0);
    EXPECT_EQ(TypeParam::Read(recorder, -1.0), -7.0);
}

TYPED_TEST(RecordedOverTimeTest, DisconnectStopsRecordingAndKeepsTheSamples)
{
    TypeParam::SetInputDefault(this->input, -7.0);
    this->RecordLevels({1.0, 2.0, 3.0});
    this->recorder->Disconnect();

    const CEventCounter changes(this->recorder->GetValueChangedEvent());
    TypeParam::SetLevel(this->input, 50.0);
    this->timers.AdvanceMs(1000);
    EXPECT_EQ(changes.GetCount(), 0);
    EXPECT_EQ(this->GetSweep().GetPointsCount(), 3);
    // Time is measured from the newest sample, so the recording stands still.
    EXPECT_EQ(this->Read(0.0), 3.0);
    EXPECT_NEAR(this->Read(-2.0 * this->kPeriodSeconds + kJustInside), 1.0, kTimeTolerance);
    // The default is 0 again, and the former input's description no longer reaches it.
    EXPECT_EQ(this->Read(-1.0), 0.0);
    TypeParam::SetInputDefault(this->input, -9.0);
    EXPECT_EQ(this->Read(-1.0), 0.0);
}

TYPED_TEST(RecordedOverTimeTest, NullInputOnlyDisconnects)
{
    this->RecordLevels({1.0});
    this->recorder->SetInput(nullptr);
    TypeParam::SetLevel(this->input, 50.0);
    this->timers.AdvanceMs(1000);
    EXPECT_EQ(this->GetSweep().GetPointsCount(), 1);
    EXPECT_EQ(this->Read(0.0), 1.0);
}

TYPED_TEST(RecordedOverTimeTest, NewInputReplacesTheOldOne)
{
    this->RecordLevels({1.0});
    this->recorder->SetInput(&this->otherInput);
    TypeParam::SetLevel(this->input, 50.0);
    TypeParam::SetLevel(this->otherInput, 2.0);
    this->timers.AdvanceMs(this->kPeriodMs);

    EXPECT_EQ(this->Read(0.0), 2.0);
    EXPECT_NEAR(this->Read(-this->kPeriodSeconds), 1.0, kTimeTolerance);
    // Only the new input's description counts.
    TypeParam::SetInputDefault(this->input, -9.0);
    EXPECT_EQ(this->Read(-1.0), 0.0);
    TypeParam::SetInputDefault(this->otherInput, -7.0);
    EXPECT_EQ(this->Read(-1.0), -7.0);
}

TYPED_TEST(RecordedOverTimeTest, DestroyedRecorderLeavesNoTimerAndNoListener)
{
    this->RecordLevels({1.0});
    const int destroyedBefore = this->timers.GetDestroyCount();
    this->recorder.reset();

    EXPECT_EQ(this->timers.GetTimerCount(), 0);
    EXPECT_EQ(this->timers.GetDestroyCount(), destroyedBefore + 1);
    // Would reach the destroyed recorder if it had left a listener or a timer behind.
    TypeParam::SetInputDefault(this->input, -7.0);
    TypeParam::SetLevel(this->input, 2.0);
    this->timers.AdvanceMs(1000);
}

} // namespace
} // namespace Mirren::DataModel::Testing
