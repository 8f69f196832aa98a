// The curve recorded from a parameter: its value axis copies the parameter's description and
// follows it, and neither a new span nor a disconnection notifies a change of value.
#include "RecordingProbes.h"

#include "CaptureProbes.h"

#include <gtest/gtest.h>

namespace Mirren::DataModel::Testing
{
namespace
{

using Objects::CCurveFromParamOverTime;

class RecordedCurveTest : public ::testing::Test
{
protected:
    // The range, unit and default are set before a curve is built, so the first test can tell what
    // is copied at construction from what follows later.
    RecordedCurveTest()
    {
        Objects::CParamInfo& info = level.GetWritableInfo();
        info.SetName("level");
        info.SetUnit("dB");
        info.SetMin(-60.0);
        info.SetMax(6.0);
        info.SetDefault(-20.0);
        level.SetValue(-20.0);
    }

    // The timers refer to the clock, so it is declared first. The curves are locals of the tests
    // and are gone before these members are destroyed.
    CManualClock clock;
    CManualTimerProvider timers{clock};
    Objects::CCaptureParam level;
};

TEST_F(RecordedCurveTest, ValueAxisCopiesTheParameterDescriptionAndFollowsIt)
{
    CCurveFromParamOverTime curve(&level, &timers, clock);
    // Held by reference across the changes below, so the same axis object has to be updated in
    // place.
    const Objects::IConstParamInfo& axis = curve.GetInfo().GetValueInfo();
    EXPECT_STREQ(curve.GetInfo().GetName(), "");
    EXPECT_STREQ(curve.GetInfo().GetComment(), "");
    EXPECT_STREQ(axis.GetName(), "level");
    EXPECT_STREQ(axis.GetUnit(), "dB");
    EXPECT_EQ(axis.GetMin(), -60.0);
    EXPECT_EQ(axis.GetMax(), 6.0);
    EXPECT_EQ(axis.GetDefault(), -20.0);
    // Nothing has been recorded yet, so the curve answers with the axis default.
    EXPECT_EQ(curve.GetValue().Evaluate(-1.0), -20.0);

    level.GetWritableInfo().SetMax(12.0);
    level.GetWritableInfo().SetUnit("LU");
    level.GetWritableInfo().SetDefault(-30.0);
    EXPECT_EQ(axis.GetMax(), 12.0);
    EXPECT_STREQ(axis.GetUnit(), "LU");
    EXPECT_EQ(axis.GetDefault(), -30.0);
    // The parameter's value is still -20, so -30 can only come from the new default.
    EXPECT_EQ(curve.GetValue().Evaluate(-1.0), -30.0);
    // The time axis is not the parameter's business.
    EXPECT_STREQ(curve.GetInfo().GetInputInfo().GetName(), "time");
}

TEST_F(RecordedCurveTest, SpanAndDisconnectionChangeTheDescriptionWithoutNotifyingTheValue)
{
    CCurveFromParamOverTime curve(&level, &timers, clock);
    const CEventCounter valueChanges(curve.GetValueChangedEvent());
    const CEventCounter infoChanges(curve.GetInfo().GetChangedEvent());

    // The span is given in milliseconds and the axis is in seconds, hence -1.0.
    curve.SetTimeSpan(1000);
    EXPECT_EQ(curve.GetInfo().GetInputInfo().GetMin(), -1.0);
    // At least one: how many notifications a new span takes is left open.
    EXPECT_GE(infoChanges.GetCount(), 1);
    curve.Disconnect();
    EXPECT_EQ(valueChanges.GetCount(), 0);
}

} // namespace
} // namespace Mirren::DataModel::Testing
