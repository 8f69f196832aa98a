// Multiple links: merging parameters into several targets, thresholds, curve combination, string
// joins, gestures, pausing, and the copying links of the other kinds of value.
#include "Mirren/DataModel/MultipleCaptureParamLink.h"

#include "Mirren/Core/Value.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCurveLink.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureCustomPropertyLink.h"
#include "Mirren/DataModel/CaptureEquals.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureStringLink.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/CaptureSurfaceLink.h"
#include "Mirren/DataModel/MultipleCaptureCurveLink.h"
#include "Mirren/DataModel/MultipleCaptureStringLink.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/Function.h"

#include "CaptureProbes.h"
#include "LinkEndsProbes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CEventCounter;
using Testing::MakeParam;

// Decimal inputs such as 0.2 and 0.7 have no exact binary form, so computed merges are compared
// within this margin. Exact comparison is kept for values that no arithmetic has touched.
constexpr double kMultipleLinksTolerance = 1e-9;
constexpr double kMultipleLinksNaN = std::numeric_limits<double>::quiet_NaN();

// Sources and targets of a multiple parameter link, all 0..1 unless made otherwise.
struct SParamEnds
{
    // Targets span -1..1, unlike the sources, so that a negated merge such as -0.7 fits without
    // being limited by the parameter itself.
    explicit SParamEnds(const std::vector<double>& sourceValues, int numTargets = 2)
    {
        for (const double value : sourceValues)
            sources.push_back(MakeParam(0.0, 1.0, value));
        for (int i = 0; i < numTargets; ++i)
            targets.push_back(MakeParam(-1.0, 1.0, 0.0));
    }

    // Sources are added in the order of the given values, which the comparing merges depend on.
    // The link receives bare pointers while this struct keeps ownership, so the tests declare the
    // ends before the link.
    void Connect(CMultipleCaptureParamLink& link)
    {
        for (const auto& source : sources)
            link.AddSource(source.get());
        for (const auto& target : targets)
            link.AddTarget(target.get());
    }

    // Held by pointer so that the addresses handed to a link stay the same when the vector grows
    // or moves.
    std::vector<std::unique_ptr<CCaptureParam>> sources;
    std::vector<std::unique_ptr<CCaptureParam>> targets;
};

// The walk that a link hands to its merge function, over plain numbers (NaN included, which a
// parameter would not hold).
class CNumbers final : public MergeValues
{
public:
    // Wraps each number in a value object, because a merge function reads its input through value
    // pointers and not as plain doubles.
    explicit CNumbers(const std::vector<double>& numbers)
    {
        for (const double number : numbers)
            values.push_back(std::make_unique<Number>(number));
    }
    [[nodiscard]] bool IsDone() const override { return index >= values.size(); }
    void MoveToEnd() override { index = values.size(); }
    void First() override { index = 0; }
    // Unlike a bounded walk, this does not stop at the end by itself. Callers must check IsDone
    // before calling Next or GetCurrent.
    void Next() override { ++index; }
    [[nodiscard]] const Core::TIConstValue<double>* GetCurrent() const override
    {
        // The walk keeps ownership; the pointer is valid as long as the walk lives.
        return values[index].get();
    }

private:
    using Number = Core::TValue<double, Core::CEventProvider, ParamFloatEquals>;
    std::vector<std::unique_ptr<Number>> values;
    std::size_t index = 0;
};

// Checks the word lookup and the merge arithmetic without a link. The comparing words yield 1 or 0
// and look at neighbours in order, so {0.2, 0.2, 0.3} passes "<=" but {0.2, 0.3, 0.1} fails at its
// last pair. A single number has no pair to fail and gives 1. NaN fails "<", yet two NaNs count as
// equal for "=", unlike the built-in comparison.
TEST(MultipleLinksTest, MergeFunctionsByWord)
{
    const struct
    {
        const char* word;
        std::vector<double> values;
        double merged;
    } kCases[] = {
        {"max", {0.2, 0.7}, 0.7},
        {"max", {-3.0, -5.0, -4.0}, -3.0},
        {"min", {0.2, 0.7, 0.1}, 0.1},
        {"mean", {0.2, 0.7, 0.3}, 0.4},
        {"-max", {0.2, 0.7}, -0.7},
        {"-min", {0.2, 0.7}, -0.2},
        {"-mean", {0.2, 0.6}, -0.4},
        {"<", {0.2, 0.7}, 1.0},
        {"<", {0.7, 0.2}, 0.0},
        {"<", {0.2, 0.2}, 0.0},
        {"<", {0.5}, 1.0},
        {"<", {0.2, kMultipleLinksNaN}, 0.0},
        {"<=", {0.2, 0.2, 0.3}, 1.0},
        {"<=", {0.2, 0.3, 0.1}, 0.0},
        {">", {0.7, 0.2}, 1.0},
        {">", {0.7, 0.7}, 0.0},
        {">=", {0.7, 0.7, 0.2}, 1.0},
        {">=", {0.7, 0.8}, 0.0},
        {"=", {0.4, 0.4, 0.4}, 1.0},
        {"=", {0.4, 0.4, 0.5}, 0.0},
        {"=", {kMultipleLinksNaN, kMultipleLinksNaN}, 1.0},
        {"=", {kMultipleLinksNaN, 0.4}, 0.0},
        // Unknown and missing words merge by the mean.
        {"average", {0.2, 0.6}, 0.4},
        {"MAX", {0.2, 0.6}, 0.4},
        {nullptr, {0.2, 0.6}, 0.4},
    };
    // The fallback rows use {0.2, 0.6} because the mean, 0.4, differs from both the minimum and
    // the maximum. "MAX" falling back to 0.4 instead of 0.6 shows that words are case-sensitive.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.word == nullptr ? "(null)" : c.word);
        CNumbers numbers(c.values);
        // A walk left at its end by an earlier user is restarted.
        numbers.MoveToEnd();
        EXPECT_NEAR(GetMergeFunction(c.word)(numbers), c.merged, kMultipleLinksTolerance);
    }
}

// The two IsIncreasing rows hold the same numbers in opposite order and expect 1 and 0, so they
// fail if the link does not walk its sources in the order they were added.
TEST(MultipleLinksTest, LinkMergesItsSourcesInOrder)
{
    const struct
    {
        MergeFunction merge;
        std::vector<double> values;
        double merged;
    } kCases[] = {
        {&MergeFunctions::Max, {0.2, 0.7}, 0.7},
        {&MergeFunctions::NegatedMax, {0.2, 0.7}, -0.7},
        {&MergeFunctions::IsIncreasing, {0.2, 0.7}, 1.0},
        {&MergeFunctions::IsIncreasing, {0.7, 0.2}, 0.0},
        {&MergeFunctions::Mean, {0.2, 0.7, 0.6}, 0.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.merged);
        SParamEnds ends(c.values, 1);
        CMultipleCaptureParamLink link;
        // Set before enabling, so that the first write already uses this merge and not the default
        // maximum.
        link.SetMergeFunction(c.merge);
        ends.Connect(link);
        link.SetEnabled(true);
        EXPECT_NEAR(ends.targets[0]->GetValue(), c.merged, kMultipleLinksTolerance);
    }
}

// Follows one link through its three causes for writing: being enabled, a source change and a new
// merge function. With sources 0.2 and 0.7 the targets go from 0 to 0.7, to 0.9 and then to -0.9.
TEST(MultipleLinksTest, WritesTheMergeIntoEveryTargetOnceEnabled)
{
    SParamEnds ends({0.2, 0.7}, 3);
    CMultipleCaptureParamLink link;
    EXPECT_EQ(link.GetMergeFunction(), &MergeFunctions::Max);
    ends.Connect(link);
    // Connecting ends to a disabled link must leave the targets alone, hence the exact comparison
    // with their initial 0.
    for (const auto& target : ends.targets)
        EXPECT_EQ(target->GetValue(), 0.0);

    link.SetEnabled(true);
    for (const auto& target : ends.targets)
        EXPECT_NEAR(target->GetValue(), 0.7, kMultipleLinksTolerance);

    ends.sources[0]->SetValue(0.9);
    for (const auto& target : ends.targets)
        EXPECT_NEAR(target->GetValue(), 0.9, kMultipleLinksTolerance);

    // No source changes here; replacing the merge function of an enabled link is enough to rewrite
    // the targets.
    link.SetMergeFunction(&MergeFunctions::NegatedMax);
    for (const auto& target : ends.targets)
        EXPECT_NEAR(target->GetValue(), -0.9, kMultipleLinksTolerance);
}

// Enables the link while it is still empty, so each later step shows the effect of one added end:
// 0.2 from the first source, then max(0.2, 0.7) = 0.7 from the second.
TEST(MultipleLinksTest, AddingEndsToARunningLinkWritesAtOnce)
{
    SParamEnds ends({0.2, 0.7}, 2);
    CMultipleCaptureParamLink link;
    link.SetEnabled(true);
    link.AddTarget(ends.targets[0].get());
    // Without sources nothing is merged.
    EXPECT_EQ(ends.targets[0]->GetValue(), 0.0);

    link.AddSource(ends.sources[0].get());
    EXPECT_NEAR(ends.targets[0]->GetValue(), 0.2, kMultipleLinksTolerance);
    link.AddSource(ends.sources[1].get());
    EXPECT_NEAR(ends.targets[0]->GetValue(), 0.7, kMultipleLinksTolerance);
    link.AddTarget(ends.targets[1].get());
    EXPECT_NEAR(ends.targets[1]->GetValue(), 0.7, kMultipleLinksTolerance);
    // Null ends are ignored and not counted, so both counts stay at 2.
    link.AddSource(nullptr);
    link.AddTarget(nullptr);
    EXPECT_EQ(link.GetSourceCount(), 2u);
    EXPECT_EQ(link.GetTargetCount(), 2u);
}

// With this flag, enabling, reversing and changing the merge all leave the target at 0. The
// settings are still kept and take effect together at the next source change.
TEST(MultipleLinksTest, TriggerOnModifyOnlyWaitsForARealChange)
{
    SParamEnds ends({0.2, 0.7}, 1);
    CMultipleCaptureParamLink link;
    link.SetTriggerOnModifyOnly(true);
    ends.Connect(link);
    link.SetEnabled(true);
    link.SetReverse(true);
    link.SetMergeFunction(&MergeFunctions::Min);
    EXPECT_EQ(ends.targets[0]->GetValue(), 0.0);

    ends.sources[1]->SetValue(0.6);
    // min(0.2, 0.6), reversed.
    EXPECT_NEAR(ends.targets[0]->GetValue(), 0.8, kMultipleLinksTolerance);
}

// One value serves as both source and target, which could feed the link its own output. A change
// of that value updates the other target but must not overwrite the value just set.
TEST(MultipleLinksTest, ASourceThatIsAlsoATargetIsNotWrittenBackByItsOwnChange)
{
    auto shared = MakeParam(0.0, 1.0, 0.2);
    auto other = MakeParam(0.0, 1.0, 0.6);
    auto target = MakeParam(0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    link.SetMergeFunction(&MergeFunctions::Mean);
    link.AddSource(shared.get());
    link.AddSource(other.get());
    link.AddTarget(shared.get());
    link.AddTarget(target.get());
    link.SetEnabled(true);
    // The re-synchronisation writes both targets, the shared value included.
    EXPECT_NEAR(shared->GetValue(), 0.4, kMultipleLinksTolerance);
    EXPECT_NEAR(target->GetValue(), 0.4, kMultipleLinksTolerance);

    // The mean is now (0.0 + 0.6) / 2 = 0.3. Writing it back would turn the 0 just set on shared
    // into 0.3.
    shared->SetValue(0.0);
    EXPECT_NEAR(shared->GetValue(), 0.0, kMultipleLinksTolerance);
    EXPECT_NEAR(target->GetValue(), 0.3, kMultipleLinksTolerance);

    // Here the change comes from the other source, so shared is written like any other target:
    // (0.0 + 1.0) / 2 = 0.5.
    other->SetValue(1.0);
    EXPECT_NEAR(shared->GetValue(), 0.5, kMultipleLinksTolerance);
    EXPECT_NEAR(target->GetValue(), 0.5, kMultipleLinksTolerance);
}

// Both limits are inclusive: 0.5 and 0.8 themselves still pass. A source value beyond an enabled
// limit leaves the target at its previous value, and a limit that is set but not enabled has no
// effect.
TEST(MultipleLinksTest, ThresholdsHoldTheLinkStill)
{
    const struct
    {
        const char* name;
        bool isLowEnabled;
        bool isHighEnabled;
        double newValue;
        bool isWritten;
    } kCases[] = {
        {"below the low threshold", true, false, 0.3, false},
        {"at the low threshold", true, false, 0.5, true},
        {"above the low threshold", true, false, 0.6, true},
        {"above the high threshold", false, true, 0.9, false},
        {"at the high threshold", false, true, 0.8, true},
        {"between both", true, true, 0.6, true},
        {"thresholds set but not enabled", false, false, 0.3, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The start value 0.55 lies between both limits, so enabling writes it in each case and
        // gives a known value to compare with.
        SParamEnds ends({0.55}, 1);
        CMultipleCaptureParamLink link;
        link.SetLowThreshold(0.5);
        link.SetHighThreshold(0.8);
        link.EnableLowThreshold(c.isLowEnabled);
        link.EnableHighThreshold(c.isHighEnabled);
        ends.Connect(link);
        link.SetEnabled(true);
        ASSERT_NEAR(ends.targets[0]->GetValue(), 0.55, kMultipleLinksTolerance);

        ends.sources[0]->SetValue(c.newValue);
        // A blocked write is recognised by the target still holding 0.55, which none of the new
        // values equals.
        const double expected = c.isWritten ? ends.sources[0]->GetValue() : 0.55;
        EXPECT_NEAR(ends.targets[0]->GetValue(), expected, kMultipleLinksTolerance);
    }
}

// In the second row shared starts at 0.95, above the enabled limit of 0.9, so the
// re-synchronisation replaces it with min(0.95, 0.7) = 0.7. The plain target receives the merge in
// both rows.
TEST(MultipleLinksTest, AResynchronisationWritesAFeedingTargetOnlyOutsideTheThresholds)
{
    const struct
    {
        double sharedValue;
        double expectedShared;
    } kCases[] = {
        {0.6, 0.6},  // within: left alone
        {0.95, 0.7}, // above the high threshold: written with the merge
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.sharedValue);
        auto shared = MakeParam(0.0, 1.0, c.sharedValue);
        auto other = MakeParam(0.0, 1.0, 0.7);
        auto target = MakeParam(0.0, 1.0, 0.0);
        CMultipleCaptureParamLink link;
        link.SetMergeFunction(&MergeFunctions::Min);
        link.SetHighThreshold(0.9);
        link.EnableHighThreshold(true);
        link.AddSource(shared.get());
        link.AddSource(other.get());
        link.AddTarget(shared.get());
        link.AddTarget(target.get());
        link.SetEnabled(true);
        EXPECT_NEAR(shared->GetValue(), c.expectedShared, kMultipleLinksTolerance);
        // Computed from the table and not read from shared, because shared may have been
        // overwritten by the link.
        EXPECT_NEAR(target->GetValue(), std::min(c.sharedValue, 0.7), kMultipleLinksTolerance);
    }
}

// Shows the order of the steps. Normalized, 4 on 0..10 becomes position 0.4 and then 40 on 0..100.
// The constant curve gives 3, which is limited to position 1, or 100; reversing afterwards gives
// 0. Reversing ahead of the curve would leave 100, as the curve ignores its input.
TEST(MultipleLinksTest, CurveReverseAndNormalizedPositions)
{
    // y = 3 for every x: shows where the curve is applied and where the result is limited.
    Math::CConstantFunction three(3.0);
    const struct
    {
        const char* name;
        bool isNormalized;
        bool isReversed;
        bool isConstantCurve;
        double expected;
    } kCases[] = {
        {"raw, identity", false, false, false, 0.4},
        {"raw, reversed", false, true, false, 0.6},
        {"raw, curve not limited by the link", false, false, true, 3.0},
        {"normalized, identity", true, false, false, 40.0},
        {"normalized, reversed", true, true, false, 60.0},
        {"normalized, curve limited to the top position", true, false, true, 100.0},
        {"normalized, limited then reversed", true, true, true, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto source = MakeParam(0.0, 10.0, 4.0);
        auto rawSource = MakeParam(0.0, 1.0, 0.4);
        // Wide enough to hold 3.0, so that a limited result could come from the link alone and not
        // from the target's own range.
        auto target = MakeParam(-200.0, 200.0, 0.0);
        auto positionTarget = MakeParam(0.0, 100.0, 0.0);
        CMultipleCaptureParamLink link;
        link.AddSource(c.isNormalized ? source.get() : rawSource.get());
        link.AddTarget(c.isNormalized ? positionTarget.get() : target.get());
        link.SetNormalized(c.isNormalized);
        link.SetReverse(c.isReversed);
        // The false leaves ownership with the test: the function is shared by all rows and is
        // declared outside the loop, so it outlives each link.
        if (c.isConstantCurve)
            link.SetResponseFunction(&three, false);
        link.SetEnabled(true);
        const double written = c.isNormalized ? positionTarget->GetValue() : target->GetValue();
        EXPECT_NEAR(written, c.expected, kMultipleLinksTolerance);
    }
}

TEST(MultipleLinksTest, ResponseCurveAndOwnedResponseFunction)
{
    SParamEnds ends({0.5}, 1);
    CMultipleCaptureParamLink link;
    ends.Connect(link);
    link.SetEnabled(true);
    // Changing the curve rewrites the target of the enabled link at once: 0.5 squared is 0.25.
    link.SetResponseCurve(kResponseCurveSquare);
    EXPECT_NEAR(ends.targets[0]->GetValue(), 0.25, kMultipleLinksTolerance);

    // The response function applies even to a disabled link, and an owned one is deleted.
    link.SetEnabled(false);
    link.SetResponseFunction(new Math::CConstantFunction(-0.5), true);
    EXPECT_NEAR(ends.targets[0]->GetValue(), -0.5, kMultipleLinksTolerance);
    // Removing the function brings back the plain source value 0.5, not the 0.25 of the square
    // curve chosen earlier.
    link.SetResponseFunction(nullptr, false);
    EXPECT_NEAR(ends.targets[0]->GetValue(), 0.5, kMultipleLinksTolerance);
}

// A link starts out not reversed, so the first call changes nothing and the third repeats the
// second. That leaves one event for three calls.
TEST(MultipleLinksTest, ReverseNotifiesOnlyRealChanges)
{
    CMultipleCaptureParamLink link;
    const CEventCounter reverseChanges(link.GetReverseChangedEvent());
    link.SetReverse(false);
    link.SetReverse(true);
    link.SetReverse(true);
    EXPECT_TRUE(link.IsReversed());
    EXPECT_EQ(reverseChanges.GetCount(), 1);
}

// The first source is also a target. Its own gesture must reach the other target without being
// begun a second time on itself, which the begin counter checks.
TEST(MultipleLinksTest, GesturesReachTheTargetsButNotTheSourceItself)
{
    auto first = MakeParam(0.0, 1.0, 0.2);
    auto second = MakeParam(0.0, 1.0, 0.3);
    auto target = MakeParam(0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    link.AddSource(first.get());
    link.AddSource(second.get());
    link.AddTarget(first.get());
    link.AddTarget(target.get());
    link.SetEnabled(true);
    const CEventCounter firstBegins(first->GetBeginCaptureEvent());
    const CEventCounter targetBegins(target->GetBeginCaptureEvent());

    first->BeginCapture();
    EXPECT_TRUE(target->IsCaptured());
    EXPECT_EQ(firstBegins.GetCount(), 1);
    EXPECT_TRUE(link.IsCaptureForwarded());

    // A second gesture on another source begins nothing new on a captured target.
    second->BeginCapture();
    EXPECT_EQ(targetBegins.GetCount(), 1);

    // The forwarded gesture ends with the source that started it, even though the second source is
    // still captured.
    first->EndCapture();
    EXPECT_FALSE(target->IsCaptured());
    EXPECT_FALSE(link.IsCaptureForwarded());
    EXPECT_TRUE(second->IsCaptured());
}

// The source is captured before the link is enabled, so the link cannot rely on the begin event
// and has to look at the source's state when it is enabled.
TEST(MultipleLinksTest, EnablingCatchesUpAndDisablingEndsTheGesture)
{
    SParamEnds ends({0.2}, 2);
    CMultipleCaptureParamLink link;
    ends.Connect(link);
    ends.sources[0]->BeginCapture();
    link.SetEnabled(true);
    EXPECT_TRUE(ends.targets[0]->IsCaptured());
    EXPECT_TRUE(ends.targets[1]->IsCaptured());

    link.SetEnabled(false);
    EXPECT_FALSE(ends.targets[0]->IsCaptured());
    EXPECT_FALSE(ends.targets[1]->IsCaptured());
    // Disabling ends what the link began on the targets; the source's gesture belongs to its own
    // holder and continues.
    EXPECT_TRUE(ends.sources[0]->IsCaptured());
}

TEST(MultipleLinksTest, WithoutCaptureForwardingTargetsStayFree)
{
    SParamEnds ends({0.2}, 1);
    CMultipleCaptureParamLink link;
    link.SetForwardCapture(false);
    ends.Connect(link);
    link.SetEnabled(true);
    ends.sources[0]->BeginCapture();
    EXPECT_FALSE(ends.targets[0]->IsCaptured());
    // A gesture somebody else holds on the target survives the link being disabled.
    ends.targets[0]->BeginCapture();
    // The link began no gesture here, so it has none to end. Ending captures on all targets
    // regardless would cut off the other holder.
    link.SetEnabled(false);
    EXPECT_TRUE(ends.targets[0]->IsCaptured());
}

// Neither the value nor the gesture gets through during the pause. Resuming must pick up both from
// the source's current state, since the events themselves are not repeated.
TEST(MultipleLinksTest, PauseIgnoresChangesAndResumingResynchronises)
{
    SParamEnds ends({0.2}, 1);
    CMultipleCaptureParamLink link;
    ends.Connect(link);
    link.SetEnabled(true);
    // Created after the link is enabled, so the count of 2 below covers just the pause and the
    // resume, each of which raises the enabled-changed event.
    const CEventCounter enabledChanges(link.GetEnabledChangedEvent());

    link.Pause(true);
    ends.sources[0]->SetValue(0.6);
    ends.sources[0]->BeginCapture();
    EXPECT_NEAR(ends.targets[0]->GetValue(), 0.2, kMultipleLinksTolerance);
    EXPECT_FALSE(ends.targets[0]->IsCaptured());

    link.Pause(false);
    EXPECT_NEAR(ends.targets[0]->GetValue(), 0.6, kMultipleLinksTolerance);
    EXPECT_TRUE(ends.targets[0]->IsCaptured());
    EXPECT_TRUE(link.IsEnabled());
    EXPECT_EQ(enabledChanges.GetCount(), 2);
}

// Disconnecting differs from disabling: the ends are forgotten but the link stays enabled, so ends
// added later are served without another SetEnabled call.
TEST(MultipleLinksTest, DisconnectDropsEveryEndAndKeepsTheEnabledState)
{
    SParamEnds ends({0.2}, 1);
    auto laterSource = MakeParam(0.0, 1.0, 0.4);
    CMultipleCaptureParamLink link;
    ends.Connect(link);
    link.SetEnabled(true);
    ends.sources[0]->BeginCapture();

    link.Disconnect();
    EXPECT_TRUE(link.IsEnabled());
    EXPECT_EQ(link.GetSourceCount(), 0u);
    EXPECT_EQ(link.GetTargetCount(), 0u);
    // No target is left inside the gesture the link began.
    EXPECT_FALSE(ends.targets[0]->IsCaptured());
    // The old source no longer feeds the link, so the target keeps the 0.2 written before the
    // disconnect.
    ends.sources[0]->SetValue(0.9);
    EXPECT_NEAR(ends.targets[0]->GetValue(), 0.2, kMultipleLinksTolerance);

    // New ends resume the running link.
    link.AddSource(laterSource.get());
    link.AddTarget(ends.targets[0].get());
    EXPECT_NEAR(ends.targets[0]->GetValue(), 0.4, kMultipleLinksTolerance);
}

// The inner scope destroys the link while its ends live on and a gesture is still open. The link
// has to end that gesture and stop listening, or the later source change would call into a
// destroyed object.
TEST(MultipleLinksTest, DestroyingTheLinkFirstLeavesTheValuesUsable)
{
    SParamEnds ends({0.2, 0.3}, 2);
    {
        CMultipleCaptureParamLink link;
        ends.Connect(link);
        link.SetEnabled(true);
        ends.sources[0]->BeginCapture();
    }
    EXPECT_FALSE(ends.targets[0]->IsCaptured());
    ends.sources[0]->SetValue(0.9);
    ends.sources[0]->EndCapture();
    // 0.3 is max(0.2, 0.3) from when the link was enabled; the 0.9 set after its destruction must
    // not arrive.
    EXPECT_NEAR(ends.targets[0]->GetValue(), 0.3, kMultipleLinksTolerance);
}

// The first source is the left operand, which "-" and "/" reveal: 2 - 3 = -1 and 2 / 3. A null
// word and the unknown "%" both end in the sum, 5.
TEST(MultipleLinksTest, CurveCombinersByWord)
{
    // Sources in order: y = 2, then y = x; evaluated at x = 3.
    const struct
    {
        const char* word;
        double expected;
    } kCases[] = {
        {nullptr, 5.0}, {"+", 5.0}, {"-", -1.0}, {"*", 6.0}, {"/", 2.0 / 3.0}, {"%", 5.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.word == nullptr ? "(null)" : c.word);
        CCaptureCurve constant(new Math::CConstantFunction(2.0), true);
        CCaptureCurve identity;
        CCaptureCurve target;
        CMultipleCaptureCurveLink link;
        const std::unique_ptr<CurveCombiner> combiner(CreateCurveCombiner(c.word));
        // The factory may return null; the link then keeps the combiner it was created with.
        if (combiner != nullptr)
            link.SetCombiner(*combiner);
        link.AddSource(&constant);
        link.AddSource(&identity);
        link.AddTarget(&target);
        link.SetEnabled(true);
        EXPECT_NEAR(target.GetValue().Evaluate(3.0), c.expected, kMultipleLinksTolerance);
        // The link keeps no curve between updates.
        EXPECT_EQ(link.GetCombiner().GetCount(), 0);
    }
}

// Curves follow the same rule as parameters: a source that is also a target is written when the
// other source changes, but not by its own change.
TEST(MultipleLinksTest, CurveLinkFollowsItsSourcesAndSkipsTheChangedOne)
{
    CCaptureCurve first;
    CCaptureCurve second(new Math::CConstantFunction(1.0), true);
    CCaptureCurve target;
    CMultipleCaptureCurveLink link;
    link.AddSource(&first);
    link.AddSource(&second);
    link.AddTarget(&first);
    link.AddTarget(&target);
    link.SetEnabled(true);
    // The re-synchronisation wrote the source that is also a target: 1 + x.
    EXPECT_NEAR(first.GetValue().Evaluate(2.0), 3.0, kMultipleLinksTolerance);

    // The first curve has held 1 + x since the link was enabled, so at x = 2 the sum is 3 + 4 = 7.
    second.SetValue(Math::CConstantFunction(4.0));
    EXPECT_NEAR(target.GetValue().Evaluate(2.0), 7.0, kMultipleLinksTolerance);
    // The sum is now 0.5 + 4 = 4.5 and goes to the other target; the first curve keeps the 0.5
    // just set.
    first.SetValue(Math::CConstantFunction(0.5));
    EXPECT_NEAR(first.GetValue().Evaluate(2.0), 0.5, kMultipleLinksTolerance);
    EXPECT_NEAR(target.GetValue().Evaluate(2.0), 4.5, kMultipleLinksTolerance);
}

// Separators stand between all neighbours, empty texts included, so {"", "b", ""} gives "/b/". A
// single text gets none.
TEST(MultipleLinksTest, StringJoins)
{
    const struct
    {
        std::vector<const char*> texts;
        const char* separator;
        const char* joined;
    } kCases[] = {
        {{"a", "b"}, ", ", "a, b"},  {{"a", "b", "c"}, "", "abc"},
        {{"a"}, ", ", "a"},          {{}, ", ", ""},
        {{"", "b", ""}, "/", "/b/"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.joined);
        std::vector<std::unique_ptr<CCaptureString>> sources;
        for (const char* text : c.texts)
            sources.push_back(std::make_unique<CCaptureString>(text));
        // Starts with text so that the row without sources proves a write: the string link
        // replaces "old" with an empty string, whereas a parameter link without sources writes
        // nothing.
        CCaptureString target("old");
        CMultipleCaptureStringLink link;
        link.SetSeparator(c.separator);
        for (const auto& source : sources)
            link.AddSource(source.get());
        link.AddTarget(&target);
        link.SetEnabled(true);
        EXPECT_STREQ(target.GetValue(), c.joined);
    }
}

// Because the second source is also a target, each join becomes input for the next one and the
// text grows: "ab", then "a-ab", then "x-a-ab". The first join has no separator because none has
// been set yet.
TEST(MultipleLinksTest, StringLinkWritesEveryTargetAndFollowsItsSeparator)
{
    CCaptureString first("a");
    CCaptureString second("b");
    CCaptureString target;
    CMultipleCaptureStringLink link;
    link.AddSource(&first);
    link.AddSource(&second);
    link.AddTarget(&target);
    link.AddTarget(&second);
    link.SetEnabled(true);
    // The source that is also a target receives the join, which the link does not feed back.
    EXPECT_STREQ(second.GetValue(), "ab");
    EXPECT_STREQ(target.GetValue(), "ab");

    // A new separator rejoins at once from the current sources, "a" and "ab".
    link.SetSeparator("-");
    EXPECT_STREQ(target.GetValue(), "a-ab");
    // The second source now holds the previous join.
    first.SetValue("x");
    EXPECT_STREQ(target.GetValue(), "x-a-ab");
    EXPECT_STREQ(second.GetValue(), "x-a-ab");
}

// These links take one source and one target in the constructor and start disabled, so the target
// text stays empty until SetEnabled.
TEST(MultipleLinksTest, CopyingLinksHandTheSourceValueToTheTarget)
{
    CCaptureString sourceText("hello");
    CCaptureString targetText;
    CCaptureStringLink textLink(&sourceText, &targetText);
    EXPECT_STREQ(targetText.GetValue(), "");
    textLink.SetEnabled(true);
    EXPECT_STREQ(targetText.GetValue(), "hello");
    sourceText.SetValue("again");
    EXPECT_STREQ(targetText.GetValue(), "again");

    CCaptureCurve sourceCurve(new Math::CConstantFunction(2.5), true);
    CCaptureCurve targetCurve;
    CCaptureCurveLink curveLink(&sourceCurve, &targetCurve);
    curveLink.SetEnabled(true);
    EXPECT_NEAR(targetCurve.GetValue().Evaluate(9.0), 2.5, kMultipleLinksTolerance);
    // Different addresses show that the target holds its own copy of the function and does not
    // share the source's, which the source owns.
    EXPECT_NE(&targetCurve.GetValue(), &sourceCurve.GetValue());

    CCaptureSurface sourceSurface(new Math::CConstantBinaryFunction(-1.5), true);
    CCaptureSurface targetSurface;
    CCaptureSurfaceLink surfaceLink(&sourceSurface, &targetSurface);
    surfaceLink.SetEnabled(true);
    EXPECT_NEAR(targetSurface.GetValue().Evaluate(1.0, 2.0), -1.5, kMultipleLinksTolerance);
}

// The property is compared by content with a freshly made probe of the same number, then by
// address, so equal content in two separate objects is required.
TEST(MultipleLinksTest, CustomPropertyLinkCopiesTheValue)
{
    Testing::SPropertyCounters counters;
    CCaptureCustomProperty source;
    CCaptureCustomProperty target;
    source.SetValue(Testing::CPropertyProbe(counters, 7));
    CCaptureCustomPropertyLink link(&source, &target);
    link.SetEnabled(true);
    EXPECT_TRUE(target.GetValue().IsEqual(Testing::CPropertyProbe(counters, 7)));
    EXPECT_NE(&target.GetValue(), &source.GetValue());
}

} // namespace
} // namespace Mirren::DataModel::Objects
