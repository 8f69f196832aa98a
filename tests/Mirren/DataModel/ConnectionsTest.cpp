// The parameter connection: mapping in both directions, the constraint that settles both sides
// on a common value, diff mode, gestures, pausing, replacing a side and coming apart.
#include "Mirren/DataModel/CaptureParamConnection.h"

#include "Mirren/DataModel/CaptureParam.h"

#include "CaptureProbes.h"
#include "LinkEndsProbes.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CEventCounter;
using Testing::MakeParam;

// Links two parameters and checks what a change or gesture on one side does to the other.
// Enabling, resuming, completing the pair or changing a setting while enabled writes param1's
// mapped value to param2; after that, changes travel both ways. Diff mode carries over the change
// instead of the value, and the constraint writes back what the other side could store. The tests
// declare the parameters before the connection, so the connection is destroyed first, while both
// still exist. Values are compared with a tolerance because the mapping arithmetic can round.
constexpr double kTolerance = 1e-9;

TEST(ConnectionsTest, KeepsBothSidesInStepAfterParam1SetsTheStart)
{
    auto param1 = MakeParam(0.0, 1.0, 0.3);
    auto param2 = MakeParam(0.0, 1.0, 0.8);
    // The constructor takes the second parameter first.
    CCaptureParamConnection connection(param2.get(), param1.get());
    EXPECT_EQ(connection.GetParam1(), param1.get());
    // Building the connection moves nothing, as it starts disabled; param2 takes over 0.3 at
    // SetEnabled.
    EXPECT_NEAR(param2->GetValue(), 0.8, kTolerance);

    connection.SetEnabled(true);
    EXPECT_NEAR(param2->GetValue(), 0.3, kTolerance);
    param2->SetValue(0.6);
    EXPECT_NEAR(param1->GetValue(), 0.6, kTolerance);
    param1->SetValue(0.1);
    EXPECT_NEAR(param2->GetValue(), 0.1, kTolerance);
}

TEST(ConnectionsTest, MapsThroughCurveReverseAndPositions)
{
    const struct
    {
        const char* name;
        bool isNormalized;
        bool isReversed;
        ResponseCurve curve;
        bool isDiffMode;
        double expected;
    } kCases[] = {
        {"raw", false, false, kResponseCurveLinear, false, 4.0},
        {"raw reversed: max - x + min", false, true, kResponseCurveLinear, false, 96.0},
        {"raw squared", false, false, kResponseCurveSquare, false, 16.0},
        {"normalized", true, false, kResponseCurveLinear, false, 40.0},
        {"normalized reversed", true, true, kResponseCurveLinear, false, 60.0},
        {"normalized squared", true, false, kResponseCurveSquare, false, 16.0},
        {"diff mode takes the start and moves nothing", false, false, kResponseCurveLinear, true,
         50.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto param1 = MakeParam(0.0, 10.0, 4.0);
        auto param2 = MakeParam(0.0, 100.0, 50.0);
        CCaptureParamConnection connection(param2.get(), param1.get());
        connection.SetNormalized(c.isNormalized);
        connection.SetReverse(c.isReversed);
        // The curve works on the raw value or on the position in the range: raw 4 squared is 16,
        // and position 0.4 squared is 0.16, which is also 16 on 0..100. The two squared rows
        // therefore agree by their numbers, not because the modes are alike.
        connection.SetResponseCurve(c.curve);
        connection.SetDiffMode(c.isDiffMode);
        // Settings of a disabled connection write nothing.
        EXPECT_NEAR(param2->GetValue(), 50.0, kTolerance);
        connection.SetEnabled(true);
        // Raw reversal uses param2's range, 100 - 4 + 0 = 96. Normalized, 4 of 0..10 is position
        // 0.4, which gives 40, or 60 when reversed to 0.6.
        EXPECT_NEAR(param2->GetValue(), c.expected, kTolerance);
        EXPECT_NEAR(param1->GetValue(), 4.0, kTolerance);
    }
}

TEST(ConnectionsTest, ResponseCurveKeepsItsInverse)
{
    // Curve and inverse are available without any parameters attached. The pair must match, since
    // one direction maps through the curve and the other through its inverse: 0.25 becomes 0.5 and
    // returns to 0.25.
    CCaptureParamConnection connection;
    connection.SetResponseCurve(kResponseCurveSquareRoot);
    EXPECT_NEAR(connection.GetResponseFunction().Evaluate(0.25), 0.5, kTolerance);
    EXPECT_NEAR(connection.GetInverseFunction().Evaluate(0.5), 0.25, kTolerance);
}

TEST(ConnectionsTest, TheConstraintPushesBackWhatTheOtherSideCannotTake)
{
    const struct
    {
        const char* name;
        bool isConstraint;
        bool isDiffMode;
        double param1After;
    } kCases[] = {
        {"constraint", true, false, 5.0},
        {"no constraint", false, false, 8.0},
        {"diff mode never pushes back", true, true, 8.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto param1 = MakeParam(0.0, 10.0, 0.0);
        auto param2 = MakeParam(0.0, 5.0, 0.0);
        CCaptureParamConnection connection(param2.get(), param1.get());
        connection.SetConstraint(c.isConstraint);
        connection.SetDiffMode(c.isDiffMode);
        connection.SetEnabled(true);

        // param2 can take no more than 5, so it stores 5 in all three cases. With the constraint,
        // that 5 goes back to param1 and replaces its 8. Diff mode adds the change of 8 to
        // param2's 0 and is limited in the same way, but leaves param1 alone even with the
        // constraint on.
        param1->SetValue(8.0);
        EXPECT_NEAR(param2->GetValue(), 5.0, kTolerance);
        EXPECT_NEAR(param1->GetValue(), c.param1After, kTolerance);
    }
}

TEST(ConnectionsTest, TheConstraintAlsoSettlesTheFirstSynchronisation)
{
    auto param1 = MakeParam(0.0, 10.0, 9.0);
    auto param2 = MakeParam(0.0, 5.0, 0.0);
    CCaptureParamConnection connection(param2.get(), param1.get());
    connection.SetConstraint(true);
    // The start value of 9 is limited to 5 in param2, and that 5 then replaces the 9 in param1,
    // without a set on either side.
    connection.SetEnabled(true);
    EXPECT_NEAR(param2->GetValue(), 5.0, kTolerance);
    EXPECT_NEAR(param1->GetValue(), 5.0, kTolerance);
}

TEST(ConnectionsTest, DiffModeAddsChangesInValueSpace)
{
    auto param1 = MakeParam(0.0, 1.0, 0.2);
    auto param2 = MakeParam(0.0, 10.0, 5.0);
    CCaptureParamConnection connection(param2.get(), param1.get());
    connection.SetDiffMode(true);
    // In diff mode enabling takes both current values as the starting point, so param2 keeps its
    // 5.0.
    connection.SetEnabled(true);
    EXPECT_NEAR(param2->GetValue(), 5.0, kTolerance);

    // The change of 0.5 - 0.2 = 0.3 is added to 5.0.
    param1->SetValue(0.5);
    EXPECT_NEAR(param2->GetValue(), 5.3, kTolerance);
    // Back the other way, limited to param1's range.
    param2->SetValue(6.0);
    // The change of 6.0 - 5.3 = 0.7 would take param1 to 1.2.
    EXPECT_NEAR(param1->GetValue(), 1.0, kTolerance);
    // Counts from the limited 1.0 and not from 1.2: the change is -1.0, so param2 goes from 6.0 to
    // 5.0. What the limit cut off is not made up for later.
    param1->SetValue(0.0);
    EXPECT_NEAR(param2->GetValue(), 5.0, kTolerance);
    param1->SetValue(0.1);
    EXPECT_NEAR(param2->GetValue(), 5.1, kTolerance);

    // Leaving diff mode synchronises param2 from param1.
    connection.SetDiffMode(false);
    EXPECT_NEAR(param2->GetValue(), 0.1, kTolerance);
}

TEST(ConnectionsTest, NormalizedDiffModeAddsChangesInPositionSpace)
{
    auto param1 = MakeParam(0.0, 1.0, 0.2);
    auto param2 = MakeParam(0.0, 10.0, 5.0);
    CCaptureParamConnection connection(param2.get(), param1.get());
    connection.SetDiffMode(true);
    // Makes a change count as a share of the range: 0.3 on param1's 0..1 moves param2 by 3 on its
    // 0..10, where plain diff mode would move it by 0.3.
    connection.SetNormalized(true);
    connection.SetEnabled(true);

    // Position 0.5 + (0.5 - 0.2).
    param1->SetValue(0.5);
    EXPECT_NEAR(param2->GetValue(), 8.0, kTolerance);
    // Position 0.5 + (1.0 - 0.8).
    param2->SetValue(10.0);
    EXPECT_NEAR(param1->GetValue(), 0.7, kTolerance);
    // Limited to the top position.
    param1->SetValue(1.0);
    // The step from 0.7 to 1.0 adds 0.3 to a position already at 1.0, so the limit holds param2 at
    // 10.
    EXPECT_NEAR(param2->GetValue(), 10.0, kTolerance);
}

TEST(ConnectionsTest, GesturesCrossInBothDirections)
{
    auto param1 = MakeParam(0.0, 1.0, 0.0);
    auto param2 = MakeParam(0.0, 1.0, 0.0);
    CCaptureParamConnection connection(param2.get(), param1.get());
    connection.SetEnabled(true);

    param1->BeginCapture();
    EXPECT_TRUE(param2->IsCaptured());
    param1->EndCapture();
    EXPECT_FALSE(param2->IsCaptured());

    param2->BeginCapture();
    EXPECT_TRUE(param1->IsCaptured());
    param2->EndCapture();
    EXPECT_FALSE(param1->IsCaptured());

    // Passed on also while paused.
    connection.Pause(true);
    param1->BeginCapture();
    EXPECT_TRUE(param2->IsCaptured());
    param1->EndCapture();
    EXPECT_FALSE(param2->IsCaptured());
}

TEST(ConnectionsTest, AGestureOfTheUserOnTheOtherSideIsNeverCutShort)
{
    auto param1 = MakeParam(0.0, 1.0, 0.0);
    auto param2 = MakeParam(0.0, 1.0, 0.0);
    CCaptureParamConnection connection(param2.get(), param1.get());
    connection.SetEnabled(true);

    // The user's gesture on param2 makes the connection open one on param1, so the two sides are
    // held by different owners.
    param2->BeginCapture();
    EXPECT_TRUE(param1->IsCaptured());
    // param1's end closes the gesture the connection began there, not the user's on param2.
    param1->EndCapture();
    EXPECT_TRUE(param2->IsCaptured());
    // param1's gesture is already closed at this point, and the end coming across leaves it
    // closed.
    param2->EndCapture();
    EXPECT_FALSE(param1->IsCaptured());
}

TEST(ConnectionsTest, EnablingCatchesUpWithAGestureAndDisablingEndsIt)
{
    const struct
    {
        const char* name;
        bool isParam1Captured;
    } kCases[] = {
        {"gesture on param1", true},
        {"gesture on param2", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto param1 = MakeParam(0.0, 1.0, 0.0);
        auto param2 = MakeParam(0.0, 1.0, 0.0);
        CCaptureParam& held = c.isParam1Captured ? *param1 : *param2;
        CCaptureParam& other = c.isParam1Captured ? *param2 : *param1;
        CCaptureParamConnection connection(param2.get(), param1.get());
        // The gesture begins before the connection is enabled, so its begin event is not passed
        // on; enabling has to look at the current capture state of both sides.
        held.BeginCapture();
        connection.SetEnabled(true);
        EXPECT_TRUE(other.IsCaptured());

        // Ends the gesture that the connection opened on the other side, while the one begun
        // directly on the held parameter goes on.
        connection.SetEnabled(false);
        EXPECT_FALSE(other.IsCaptured());
        EXPECT_TRUE(held.IsCaptured());
    }
}

TEST(ConnectionsTest, PauseHoldsValuesAndResumingResynchronises)
{
    auto param1 = MakeParam(0.0, 1.0, 0.2);
    auto param2 = MakeParam(0.0, 1.0, 0.0);
    CCaptureParamConnection connection(param2.get(), param1.get());
    connection.SetEnabled(true);
    // Created after SetEnabled, so the two counted events come from pausing and resuming: both
    // announce an enabled change.
    const CEventCounter enabledChanges(connection.GetEnabledChangedEvent());

    connection.Pause(true);
    param1->SetValue(0.7);
    // Still the 0.2 from enabling; the 0.7 set during the pause arrives on resuming.
    EXPECT_NEAR(param2->GetValue(), 0.2, kTolerance);

    connection.Pause(false);
    EXPECT_NEAR(param2->GetValue(), 0.7, kTolerance);
    EXPECT_TRUE(connection.IsEnabled());
    EXPECT_EQ(enabledChanges.GetCount(), 2);
}

TEST(ConnectionsTest, ReplacingASideReconnectsAndDisconnectKeepsTheState)
{
    auto param1 = MakeParam(0.0, 1.0, 0.2);
    auto param2 = MakeParam(0.0, 1.0, 0.0);
    auto replacement = MakeParam(0.0, 1.0, 0.9);
    CCaptureParamConnection connection;
    // Enabling works with no parameters attached. The state is kept, and the first synchronisation
    // waits until both sides are set.
    connection.SetEnabled(true);
    connection.SetParam1(param1.get());
    EXPECT_NEAR(param2->GetValue(), 0.0, kTolerance);
    connection.SetParam2(param2.get());
    EXPECT_NEAR(param2->GetValue(), 0.2, kTolerance);

    connection.SetParam1(replacement.get());
    EXPECT_NEAR(param2->GetValue(), 0.9, kTolerance);
    // The replaced parameter must be let go: its 0.4 no longer reaches param2, which stays at the
    // replacement's 0.9.
    param1->SetValue(0.4);
    EXPECT_NEAR(param2->GetValue(), 0.9, kTolerance);

    // Drops both parameters but not the enabled state, so a pair set later would be linked without
    // another SetEnabled.
    connection.Disconnect();
    EXPECT_TRUE(connection.IsEnabled());
    EXPECT_EQ(connection.GetParam1(), nullptr);
    EXPECT_EQ(connection.GetParam2(), nullptr);
    replacement->SetValue(0.3);
    EXPECT_NEAR(param2->GetValue(), 0.9, kTolerance);
}

TEST(ConnectionsTest, SettingsResynchroniseAnEnabledConnection)
{
    auto param1 = MakeParam(0.0, 1.0, 0.25);
    auto param2 = MakeParam(0.0, 1.0, 0.0);
    CCaptureParamConnection connection(param2.get(), param1.get());
    connection.SetEnabled(true);
    const CEventCounter reverseChanges(connection.GetReverseChangedEvent());

    connection.SetReverse(true);
    EXPECT_NEAR(param2->GetValue(), 0.75, kTolerance);
    // Setting the same direction again fires no event, so the count stays at 1.
    connection.SetReverse(true);
    EXPECT_EQ(reverseChanges.GetCount(), 1);
    connection.SetResponseCurve(kResponseCurveSquareRoot);
    // The curve comes before the reversal: the root of 0.25 is 0.5, reversed to 1 - 0.5 = 0.5.
    // Reversing first would give the root of 0.75, about 0.87.
    EXPECT_NEAR(param2->GetValue(), 0.5, kTolerance);
}

TEST(ConnectionsTest, DestroyingAnEnabledConnectionLeavesTheParametersFree)
{
    auto param1 = MakeParam(0.0, 1.0, 0.2);
    auto param2 = MakeParam(0.0, 1.0, 0.0);
    {
        CCaptureParamConnection connection(param2.get(), param1.get());
        connection.SetEnabled(true);
        // Leaves a gesture open on both sides when the scope ends, so the destructor has to close
        // the one on param2 as well as stop listening.
        param1->BeginCapture();
    }
    EXPECT_FALSE(param2->IsCaptured());
    param1->SetValue(0.6);
    param1->EndCapture();
    // The 0.2 is from enabling; neither the 0.6 here nor the 0.1 below crosses over any more.
    EXPECT_NEAR(param2->GetValue(), 0.2, kTolerance);
    param2->SetValue(0.1);
    EXPECT_NEAR(param1->GetValue(), 0.6, kTolerance);
}

} // namespace
} // namespace Mirren::DataModel::Objects
