// The parameter link: what the target receives in each mode, when it receives it, and that the
// link comes apart cleanly whatever is destroyed first.
#include "Mirren/DataModel/CaptureParamLink.h"

#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/LogPositionMapper.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/FunctionsLibrary.h"

#include "CaptureProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CEventCounter;
namespace Library = Math::FunctionsLibrary;

// For results that come out of subtractions or curves, where rounding can differ a little from the
// literal: 5.0 + (0.5 - 0.2) need not be the same double as 5.3.
constexpr double kParamLinkTolerance = 1e-9;

// Changes the description that the parameter itself holds, so a link already connected to the
// parameter can react to it.
void ParamLinkSetRange(CCaptureParam& param, double min, double max)
{
    param.GetWritableInfo().SetMin(min);
    param.GetWritableInfo().SetMax(max);
}

// A 0..1 source at 0.2 and a 0..10 target at 5.
struct SParams
{
    // Ranges come before values: a target that clamps limits what it is given, so 5.0 has to be
    // set when the maximum is already 10.
    SParams()
    {
        ParamLinkSetRange(source, 0.0, 1.0);
        ParamLinkSetRange(target, 0.0, 10.0);
        source.SetValue(0.2);
        target.SetValue(5.0);
    }
    // The tests declare their link after this struct, so the link is destroyed first and both
    // values outlive it.
    CCaptureParam source;
    CCaptureParam target;
};

// y = 2x; counts its deletions so that ownership shows.
class CDoubling final : public Math::IFunction
{
public:
    // The counter is held by reference and has to outlive each instance, including one that a link
    // deletes in its own destructor.
    explicit CDoubling(int& deletions) : deletions(deletions) {}
    ~CDoubling() override { ++deletions; }
    [[nodiscard]] double Evaluate(double x) const override { return 2.0 * x; }
    // A clone shares the counter, so the deletion of a copy would show up in the count as well.
    [[nodiscard]] IFunction* Clone() const override { return new CDoubling(deletions); }
    [[nodiscard]] const char* GetTypeId() const override { return nullptr; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }

private:
    int& deletions;
};

TEST(ParamLinkTest, EnablingWritesUnlessTriggeringOnModificationOnly)
{
    // Enabling normally copies the source's 0.2 at once; with the flag set, the target keeps its
    // own 5.0 until the source changes.
    const struct
    {
        bool isTriggerOnModifyOnly;
        double expectedAfterEnable;
    } kCases[] = {{false, 0.2}, {true, 5.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.isTriggerOnModifyOnly);
        SParams params;
        CCaptureParamLink link(&params.source, &params.target);
        link.SetTriggerOnModifyOnly(c.isTriggerOnModifyOnly);
        // Neither building the link nor setting the flag may write: the link is still disabled,
        // and 5.0 holds in both cases.
        EXPECT_DOUBLE_EQ(params.target.GetValue(), 5.0);
        link.SetEnabled(true);
        EXPECT_DOUBLE_EQ(params.target.GetValue(), c.expectedAfterEnable);
        // Settings and a new target leave a trigger-on-modify link alone too.
        link.SetReverse(true);
        // Each setting is changed and then put back, so the mapping ends where it began. An
        // ordinary link may write in between (reversed it gives 10 - 0.2 = 9.8) but ends at 0.2
        // again. A trigger-on-modify link that wrote even once would no longer show 5.0.
        link.SetReverse(false);
        link.SetNormalized(true);
        link.SetNormalized(false);
        link.SetResponseCurve(kResponseCurveSquare);
        link.SetResponseCurve(kResponseCurveLinear);
        // Connecting the same target again is a full connect call, which would be another occasion
        // to write.
        link.ConnectTarget(&params.target);
        EXPECT_DOUBLE_EQ(params.target.GetValue(), c.expectedAfterEnable);
        // A real change always goes through.
        params.source.SetValue(0.7);
        EXPECT_DOUBLE_EQ(params.target.GetValue(), 0.7);
    }
}

// Disabled and paused differ in what was written before: a disabled link leaves the target's own
// 5.0, a paused one leaves the last value it passed on.
TEST(ParamLinkTest, DisabledOrPausedLinksIgnoreTheSource)
{
    SParams params;
    CCaptureParamLink link(&params.source, &params.target);
    params.source.SetValue(0.3);
    EXPECT_DOUBLE_EQ(params.target.GetValue(), 5.0);
    // Enabling catches up with the 0.3 that was set while the link was disabled, which is why 0.3
    // is the value held during the pause.
    link.SetEnabled(true);
    link.Pause(true);
    params.source.SetValue(0.4);
    EXPECT_DOUBLE_EQ(params.target.GetValue(), 0.3);
    // Resuming writes the current source value by itself; no further change of the source is
    // needed.
    link.Pause(false);
    EXPECT_DOUBLE_EQ(params.target.GetValue(), 0.4);
}

TEST(ParamLinkTest, DiffModeMovesTheTargetByTheSourcesChange)
{
    // The source starts at 0.2 and the target moves by the difference. To 0.5 that is +0.3, so 5.0
    // becomes 5.3; to 0.0 it is -0.2, so 5.0 becomes 4.8. The last two cases would reach 10.2 and
    // -0.1 and have to stop at the ends of the 0..10 range.
    const struct
    {
        const char* name;
        double targetStart;
        double sourceEnd;
        double expectedTarget;
    } kCases[] = {
        {"up", 5.0, 0.5, 5.3},
        {"down", 5.0, 0.0, 4.8},
        {"limited above", 9.9, 0.5, 10.0},
        {"limited below", 0.1, 0.0, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SParams params;
        params.target.SetValue(c.targetStart);
        // The limits must come from the link itself.
        params.target.isClamping = false;
        CCaptureParamLink link(&params.source, &params.target);
        link.SetDiffMode(true);
        link.SetEnabled(true);
        // Enabling takes the source as the starting point: the target does not jump.
        EXPECT_DOUBLE_EQ(params.target.GetValue(), c.targetStart);
        params.source.SetValue(c.sourceEnd);
        EXPECT_NEAR(params.target.GetValue(), c.expectedTarget, kParamLinkTolerance);
    }
}

// In diff mode the two values drift apart by design, here 0.2 against 5.0. Switching back must
// write the absolute value at once, without waiting for the source to change.
TEST(ParamLinkTest, LeavingDiffModeResynchronises)
{
    SParams params;
    CCaptureParamLink link(&params.source, &params.target);
    link.SetDiffMode(true);
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(params.target.GetValue(), 5.0);
    link.SetDiffMode(false);
    EXPECT_DOUBLE_EQ(params.target.GetValue(), 0.2);
}

TEST(ParamLinkTest, ReverseOnRawValuesMirrorsWithinTheTargetRange)
{
    // The expected value is target maximum - source + target minimum: 10 - 2.5 + 0 = 7.5 and 10 -
    // 3 + 2 = 9. The source's own range plays no part in this.
    const struct
    {
        double targetMin;
        double source;
        bool isTargetClamping;
        double expectedTarget;
    } kCases[] = {
        {0.0, 0.0, true, 10.0},
        {0.0, 2.5, true, 7.5},
        {2.0, 3.0, true, 9.0},
        // 10 - 1 + 2 lies above the range: the link leaves limiting to the target.
        {2.0, 1.0, true, 10.0},
        {2.0, 1.0, false, 11.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.targetMin << " " << c.source << " "
                                        << c.isTargetClamping);
        SParams params;
        // The source range is widened before the value is set, since 2.5 or 3.0 would not fit into
        // the 0..1 that SParams gives it.
        ParamLinkSetRange(params.source, 0.0, 10.0);
        ParamLinkSetRange(params.target, c.targetMin, 10.0);
        params.target.isClamping = c.isTargetClamping;
        params.source.SetValue(c.source);
        CCaptureParamLink link(&params.source, &params.target);
        // The counter has to be attached before the first SetReverse to see its event. The second
        // call repeats the same value and must not raise another, hence a count of 1.
        const CEventCounter reverseChanged(link.GetReverseChangedEvent());
        link.SetEnabled(true);
        link.SetReverse(true);
        link.SetReverse(true);
        EXPECT_TRUE(link.IsReversed());
        EXPECT_EQ(reverseChanged.GetCount(), 1);
        EXPECT_DOUBLE_EQ(params.target.GetValue(), c.expectedTarget);
    }
}

TEST(ParamLinkTest, NormalizedPositionsGoThroughTheCurveAndTheMappers)
{
    constexpr double kLow = 20.0;
    constexpr double kHigh = 20000.0;
    // Geometric interpolation between the two ends: position 0 gives 20, position 1 gives 20000,
    // and 0.5 gives sqrt(20 * 20000), about 632.5.
    const auto logValue = [&](double position)
    { return std::pow(kLow, 1.0 - position) * std::pow(kHigh, position); };
    const struct
    {
        // The source range is 0..1, so its value is also its position. The reversed case fixes the
        // order of steps: the curve comes first, then 1 - position, then the target's mapper.
        // Square at 0.3 therefore looks up position 0.09.
        const char* name;
        ResponseCurve curve;
        bool isReversed;
        double sourceValue;
        double expectedTarget;
    } kCases[] = {
        {"linear", kResponseCurveLinear, false, 0.5, logValue(0.5)},
        {"log3", kResponseCurveLog3, false, 0.5, logValue(Library::NormLog3(0.5))},
        {"log3 reversed", kResponseCurveLog3, true, 0.5, logValue(1.0 - Library::NormLog3(0.5))},
        {"square", kResponseCurveSquare, false, 0.3, logValue(0.09)},
        {"ends", kResponseCurveExp2, false, 1.0, kHigh},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SParams params;
        ParamLinkSetRange(params.target, kLow, kHigh);
        // The mapper gets the same ends as the range, so that positions 0 and 1 land exactly on
        // the target's limits.
        params.target.GetWritableInfo().SetPositionMapper(
            new CLogPositionMapper(kParamTypeReal, kLow, kHigh), true);
        params.source.SetValue(c.sourceValue);
        CCaptureParamLink link(&params.source, &params.target);
        link.SetNormalized(true);
        link.SetResponseCurve(c.curve);
        link.SetReverse(c.isReversed);
        link.SetEnabled(true);
        // The tolerance is relative, because the expected values reach up to 20000, where it
        // amounts to 2e-5.
        EXPECT_NEAR(params.target.GetValue(), c.expectedTarget, c.expectedTarget * 1e-9);
    }
}

// Position 0.44 in 0..10 is 4.4, which the integer type turns into 4. A raw copy of the source
// could not come near that value.
TEST(ParamLinkTest, NormalizedPositionsAreRoundedByTheTargetType)
{
    SParams params;
    params.target.GetWritableInfo().SetType(kParamTypeInteger);
    params.source.SetValue(0.44);
    CCaptureParamLink link(&params.source, &params.target);
    link.SetNormalized(true);
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(params.target.GetValue(), 4.0);
}

TEST(ParamLinkTest, EachResponseCurveShapesTheSource)
{
    // Pairs each curve number with the function it should apply. 3, 9 and 40 match none of the
    // constants in this table and are expected to pass the source through unchanged.
    const struct
    {
        ResponseCurve curve;
        double (*forward)(double);
    } kCases[] = {
        {kResponseCurveLog3, &Library::NormLog3},   {kResponseCurveLog2, &Library::NormLog2},
        {kResponseCurveLog1, &Library::NormLog1},   {3, &Library::Identity},
        {kResponseCurveSquareRoot, &Library::SquareRoot}, {kResponseCurveLog, &Library::NormLog},
        {kResponseCurveLinear, &Library::Identity}, {kResponseCurveExp, &Library::NormExp},
        {kResponseCurveSquare, &Library::Square},   {9, &Library::Identity},
        {kResponseCurveExp1, &Library::NormExp1},   {kResponseCurveExp2, &Library::NormExp2},
        {kResponseCurveExp3, &Library::NormExp3},   {40, &Library::Identity},
    };
    constexpr double kSource = 0.3;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.curve);
        SParams params;
        // The link is not normalized here, so the curve works on the raw 0.3; a 0..1 target has
        // the same scale as the source.
        ParamLinkSetRange(params.target, 0.0, 1.0);
        params.source.SetValue(kSource);
        CCaptureParamLink link(&params.source, &params.target);
        link.SetEnabled(true);
        // Set after enabling, so the setter itself has to reapply the mapping: enabling has
        // already written a plain 0.3.
        link.SetResponseCurve(c.curve);
        EXPECT_NEAR(params.target.GetValue(), c.forward(kSource), kParamLinkTolerance);
    }
}

TEST(ParamLinkTest, OwnedResponseFunctionsAreDeletedOnce)
{
    // Lives outside the inner block because the link deletes its last function when that block
    // ends, and the count is read afterwards.
    int deletions = 0;
    {
        SParams params;
        CCaptureParamLink link(&params.source, &params.target);
        link.SetEnabled(true);
        // Passing true hands the function over to the link. The result shows at once: 2 * 0.2 =
        // 0.4.
        link.SetResponseFunction(new CDoubling(deletions), true);
        EXPECT_DOUBLE_EQ(params.target.GetValue(), 0.4);
        link.SetResponseCurve(kResponseCurveSquare);
        // Choosing a built-in curve replaces the owned function, which must be deleted at that
        // moment and not only with the link.
        EXPECT_EQ(deletions, 1);
        EXPECT_NEAR(params.target.GetValue(), 0.04, kParamLinkTolerance);

        CDoubling borrowed(deletions);
        // With false the function stays the test's own. It is declared after the link and so
        // destroyed before it, which is why the link has to let go of it first.
        link.SetResponseFunction(&borrowed, false);
        link.SetResponseFunction(nullptr, false);
        // A null function is allowed and means no shaping: the target is back at the source's 0.2.
        EXPECT_DOUBLE_EQ(params.target.GetValue(), 0.2);
        link.SetResponseFunction(new CDoubling(deletions), true);
        // Still 1: neither giving up the borrowed function nor taking a new one deleted anything.
        EXPECT_EQ(deletions, 1);
    }
    // The second owned function with the link, the borrowed one with its scope.
    EXPECT_EQ(deletions, 3);
}

TEST(ParamLinkTest, SettersWriteEvenWhileDisabled)
{
    SParams params;
    CCaptureParamLink link(&params.source, &params.target);
    // The link is never enabled. Changes of the source would be ignored in this state, but a
    // changed setting is still written: 10 - 0.2 + 0 = 9.8.
    link.SetReverse(true);
    EXPECT_DOUBLE_EQ(params.target.GetValue(), 9.8);
}

TEST(ParamLinkTest, AChangeOfTheTargetRangeReappliesTheMapping)
{
    const struct
    {
        const char* name;
        bool isTargetGivenAtConstruction;
        bool isTriggerOnModifyOnly;
        double expectedBefore;
        double expectedAfter;
    } kCases[] = {
        // Reversed on raw values: 10 - 0.2 + 0, then 8 - 0.2 + 0.
        {"target connected", false, false, 9.8, 7.8},
        {"target given at construction", true, false, 9.8, 7.8},
        {"trigger on modify only", false, true, 5.0, 5.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SParams params;
        // A link may be built without a target and get one later through ConnectTarget; both ways
        // must end up listening to the target's range.
        CCaptureParamLink link(&params.source,
                               c.isTargetGivenAtConstruction ? &params.target : nullptr);
        // Comes before ConnectTarget, so that connecting already respects the flag and the target
        // stays at 5.0.
        link.SetTriggerOnModifyOnly(c.isTriggerOnModifyOnly);
        if (!c.isTargetGivenAtConstruction)
            link.ConnectTarget(&params.target);
        link.SetReverse(true);
        link.SetEnabled(true);
        EXPECT_DOUBLE_EQ(params.target.GetValue(), c.expectedBefore);
        // The new maximum tells reapplying from mere limiting: 9.8 cut down to the range would
        // give 8.0, while the mapping gives 7.8. The 5.0 of the last case fits both ranges, so
        // only a write by the link could change it.
        params.target.GetWritableInfo().SetMax(8.0);
        EXPECT_DOUBLE_EQ(params.target.GetValue(), c.expectedAfter);
    }
}

TEST(ParamLinkTest, ADisconnectedTargetIsNoLongerFollowed)
{
    SParams params;
    CCaptureParamLink link(&params.source, &params.target);
    link.SetEnabled(true);
    link.Disconnect();
    // 3.0 lies inside the old and the new range, so neither limit can alter it. The range change
    // and the source change that follow would each make a connected link write.
    params.target.SetValue(3.0);
    params.target.GetWritableInfo().SetMax(8.0);
    params.source.SetValue(0.6);
    EXPECT_DOUBLE_EQ(params.target.GetValue(), 3.0);
    // Disconnecting drops the connections but leaves the enabled state as it was.
    EXPECT_TRUE(link.IsEnabled());
}

// Runs under the address sanitizer in the sanitizer build: any order that the rules allow (a
// value outlives every connection to it) must leave nothing dangling.
TEST(ParamLinkTest, ComesApartInAnyAllowedOrder)
{
    // The pointers let each step destroy one object at a chosen time. The link is declared last,
    // so if the test returns early at the ASSERT it is still destroyed before the two values.
    struct SWorld
    {
        std::unique_ptr<CCaptureParam> source = std::make_unique<CCaptureParam>();
        std::unique_ptr<CCaptureParam> target = std::make_unique<CCaptureParam>();
        std::unique_ptr<CCaptureParamLink> link;
    };
    using Step = std::function<void(SWorld&)>;
    const Step destroyLink = [](SWorld& w) { w.link.reset(); };
    // This step and the two drop steps use the link itself, so they have to stand before
    // destroyLink in a case.
    const Step disconnect = [](SWorld& w) { w.link->Disconnect(); };
    const Step destroySource = [](SWorld& w) { w.source.reset(); };
    const Step destroyTarget = [](SWorld& w) { w.target.reset(); };
    // Releases only the source, so that it can be destroyed while the target is still connected.
    const Step dropSource = [](SWorld& w) { w.link->Connect(nullptr); };
    const Step dropTarget = [](SWorld& w) { w.link->ConnectTarget(nullptr); };
    const struct
    {
        // In each case a value is destroyed only after a step that released it: the end of the
        // link, a full disconnect, or the drop of that one side.
        const char* name;
        std::vector<Step> steps;
    } kCases[] = {
        {"link, source, target", {destroyLink, destroySource, destroyTarget}},
        {"link, target, source", {destroyLink, destroyTarget, destroySource}},
        {"disconnect, source, target, link",
         {disconnect, destroySource, destroyTarget, destroyLink}},
        {"disconnect, target, source, link",
         {disconnect, destroyTarget, destroySource, destroyLink}},
        {"disconnect, link, source, target",
         {disconnect, destroyLink, destroySource, destroyTarget}},
        {"drop source, source, drop target, target, link",
         {dropSource, destroySource, dropTarget, destroyTarget, destroyLink}},
        {"drop target, target, link, source",
         {dropTarget, destroyTarget, destroyLink, destroySource}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SWorld world;
        ParamLinkSetRange(*world.source, 0.0, 1.0);
        ParamLinkSetRange(*world.target, 0.0, 1.0);
        world.link = std::make_unique<CCaptureParamLink>(world.source.get(), world.target.get());
        world.link->SetEnabled(true);
        // The link passes the capture on to the target. The source never ends it, so the target
        // can only be freed by the link letting go, which the first step of each case brings
        // about.
        world.source->BeginCapture();
        world.source->SetValue(0.5);
        ASSERT_TRUE(world.target->IsCaptured());
        for (const Step& step : c.steps)
        {
            step(world);
            // Whatever is left keeps working and never reaches what is gone.
            if (world.source != nullptr)
                world.source->SetValue(world.source->GetValue() == 0.25 ? 0.75 : 0.25);
            if (world.target != nullptr)
            {
                world.target->GetWritableInfo().SetMax(2.0);
                EXPECT_FALSE(world.target->IsCaptured());
            }
        }
    }
}

} // namespace
} // namespace Mirren::DataModel::Objects
