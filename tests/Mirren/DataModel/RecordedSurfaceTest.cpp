// The surface recorded from a curve: its y and z axes copy the curve's axes and follow them, the
// recorded curves are its own copies read at y, and a new span or a disconnection notifies.
#include "RecordingProbes.h"

#include "CaptureProbes.h"

#include <gtest/gtest.h>

namespace Mirren::DataModel::Testing
{
namespace
{

using Objects::CCaptureSurfaceFromCurveOverTime;
using Objects::CParamInfo;

constexpr int kPeriodMs = CCaptureSurfaceFromCurveOverTime::kDefaultRefreshTimeMs;
// Times are the clock's in double precision. A read exactly at the oldest curve's time may land a
// rounding's width before it, where the default answers; such a read looks a nanosecond later.
constexpr double kRecordedSurfaceTimeTolerance = 1e-6;
constexpr double kRecordedSurfaceJustInside = 1e-9;

// A spectrum: level in dB over frequency.
class RecordedSurfaceTest : public ::testing::Test
{
protected:
    RecordedSurfaceTest()
    {
        spectrum.GetWritableInfo().SetInputInfo(
            CParamInfo(Objects::kParamTypeReal, 20.0, 20000.0, 1000.0, "frequency", "Hz"));
        spectrum.GetWritableInfo().SetValueInfo(
            CParamInfo(Objects::kParamTypeReal, -60.0, 0.0, -60.0, "level", "dB"));
    }

    void RecordSlope(double slope)
    {
        spectrum.SetValue(CSlopeFunction(slope));
        timers.AdvanceMs(kPeriodMs);
    }

    CManualClock clock;
    CManualTimerProvider timers{clock};
    Objects::CCaptureCurve spectrum;
};

TEST_F(RecordedSurfaceTest, AxesCopyTheCurveAxesAndFollowThem)
{
    CCaptureSurfaceFromCurveOverTime surface(&spectrum, &timers, clock);
    const Objects::IConstSurfaceInfo& info = surface.GetInfo();
    EXPECT_STREQ(info.GetName(), "");
    EXPECT_STREQ(info.GetXInfo().GetName(), "time");
    EXPECT_STREQ(info.GetYInfo().GetName(), "frequency");
    EXPECT_EQ(info.GetYInfo().GetMax(), 20000.0);
    EXPECT_STREQ(info.GetZInfo().GetUnit(), "dB");
    EXPECT_EQ(info.GetZInfo().GetMin(), -60.0);
    // No curve yet: flat at the value axis's default.
    EXPECT_EQ(surface.GetValue().Evaluate(-1.0, 500.0), -60.0);

    spectrum.GetWritableInfo().SetInputInfo(
        CParamInfo(Objects::kParamTypeReal, 0.0, 1.0, 0.0, "position"));
    spectrum.GetWritableInfo().SetValueInfo(
        CParamInfo(Objects::kParamTypeReal, -90.0, 6.0, -90.0, "level", "dB"));
    EXPECT_STREQ(info.GetYInfo().GetName(), "position");
    EXPECT_EQ(info.GetZInfo().GetMin(), -90.0);
    EXPECT_EQ(surface.GetValue().Evaluate(-1.0, 500.0), -90.0);
    EXPECT_EQ(info.GetXInfo().GetMin(), -10.0);
}

TEST_F(RecordedSurfaceTest, RecordedCurvesAreOwnCopiesReadAtY)
{
    CCaptureSurfaceFromCurveOverTime surface(&spectrum, &timers, clock);
    RecordSlope(1.0);
    RecordSlope(2.0);
    RecordSlope(3.0);
    // The curve set last is replaced (and deleted) by the input: the history keeps its copies.
    spectrum.SetValue(CSlopeFunction(100.0));

    const double period = kPeriodMs / 1000.0;
    const struct
    {
        double x;
        double y;
        double z;
    } kReads[] = {
        {0.0, 2.0, 6.0},
        {-period, 2.0, 4.0},
        {-2.0 * period + kRecordedSurfaceJustInside, 2.0, 2.0}, // the oldest curve
        {-0.5 * period, 4.0, 10.0},                             // halfway between 2 y and 3 y
        {-2.5 * period, 4.0, -60.0},                            // before the oldest: the default
    };
    for (const auto& read : kReads)
    {
        SCOPED_TRACE(read.x);
        EXPECT_NEAR(surface.GetValue().Evaluate(read.x, read.y), read.z,
                    kRecordedSurfaceTimeTolerance);
    }
}

TEST_F(RecordedSurfaceTest, SpanAndDisconnectionNotifyTheValue)
{
    CCaptureSurfaceFromCurveOverTime surface(&spectrum, &timers, clock);
    RecordSlope(1.0);
    const CEventCounter valueChanges(surface.GetValueChangedEvent());

    surface.SetTimeSpan(1000);
    EXPECT_EQ(valueChanges.GetCount(), 1);
    EXPECT_EQ(surface.GetInfo().GetXInfo().GetMin(), -1.0);

    RecordSlope(2.0);
    surface.Disconnect();
    EXPECT_EQ(valueChanges.GetCount(), 3);
    // The curve stays; the default is flat at 0 again.
    EXPECT_EQ(surface.GetValue().Evaluate(0.0, 3.0), 6.0);
    EXPECT_EQ(surface.GetValue().Evaluate(-1.0, 3.0), 0.0);
}

} // namespace
} // namespace Mirren::DataModel::Testing
