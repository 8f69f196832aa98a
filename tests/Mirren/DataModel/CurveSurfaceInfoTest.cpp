// Curve and surface descriptions: axes whose changes the description forwards, a constant default
// rebuilt from the value axis, explicit defaults held as clones, and copies that always end with
// an explicit default.
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"

#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"

#include "CaptureProbes.h"
#include "DescriptionProbes.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Mirren::DataModel::Objects::CCurveInfo;
using Mirren::DataModel::Objects::CParamInfo;
using Mirren::DataModel::Objects::CSurfaceInfo;
using Mirren::DataModel::Objects::IConstParamInfo;
using Mirren::DataModel::Objects::kParamTypeInteger;
using Mirren::DataModel::Objects::kParamTypeReal;
using Mirren::DataModel::Testing::CEventCounter;
using Mirren::DataModel::Testing::CMetadataProbe;
using Mirren::DataModel::Testing::GetProbeContent;
using Mirren::DataModel::Testing::SProbeCounters;
using Mirren::Math::CConstantBinaryFunction;
using Mirren::Math::CConstantFunction;

// These tests change the axes and defaults of curve and surface descriptions, then read the result
// through Evaluate and count the change events. A description starts with a constant default that
// takes its number from the value axis, which is Z for a surface. Setting a default or calling
// CopyFrom fixes that function, and later axis changes no longer alter it. AxisWithDefault
// supplies the axes: the number passed in is the one a following constant must return, so a test
// can tell from the evaluated number which axis or default it came from. The range of -10 to 10
// contains each number the tests pass.
[[nodiscard]] CParamInfo AxisWithDefault(double defaultValue)
{
    return CParamInfo(kParamTypeReal, -10.0, 10.0, defaultValue, "Axis", "u");
}

// Checks the state an axis has before anyone sets it: a real type whose minimum, maximum and
// default are all 0, with empty texts rather than null ones. The curve and surface tests share it,
// so a failure is reported here and not at the axis that caused it.
void ExpectNewAxis(const IConstParamInfo& axis)
{
    EXPECT_EQ(axis.GetType(), kParamTypeReal);
    EXPECT_EQ(axis.GetMin(), 0.0);
    EXPECT_EQ(axis.GetMax(), 0.0);
    EXPECT_EQ(axis.GetDefault(), 0.0);
    EXPECT_STREQ(axis.GetName(), "");
    EXPECT_STREQ(axis.GetUnit(), "");
}

TEST(CurveInfoTest, NewCurveHasRealAxesAndAConstantDefault)
{
    const CCurveInfo info("Curve", "Shape");
    EXPECT_STREQ(info.GetName(), "Curve");
    EXPECT_STREQ(info.GetComment(), "Shape");
    ExpectNewAxis(info.GetInputInfo());
    ExpectNewAxis(info.GetValueInfo());
    // The default is reached through its base type, so the cast is what proves that it is a
    // constant function. One matching value from Evaluate could come from another kind of curve.
    EXPECT_NE(dynamic_cast<const CConstantFunction*>(&info.GetDefault()), nullptr);
    EXPECT_EQ(info.GetDefault().Evaluate(42.0), 0.0);
}

TEST(CurveInfoTest, ValueAxisChangeRebuildsTheConstantDefaultAndNotifiesOnce)
{
    CCurveInfo info("Curve", nullptr);
    CEventCounter changes(info.GetChangedEvent());
    // Reading the default before the change makes sure that a constant of 0 has already been
    // handed out. The new axis must then replace it, not merely be in place for a first read.
    EXPECT_EQ(info.GetDefault().Evaluate(1.0), 0.0);

    info.SetValueInfo(AxisWithDefault(3.0));
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(info.GetValueInfo().GetDefault(), 3.0);
    EXPECT_STREQ(info.GetValueInfo().GetUnit(), "u");
    EXPECT_EQ(info.GetDefault().Evaluate(1.0), 3.0);

    // The input axis also notifies, but its default of 7 must not leak into the curve: the
    // constant stays at 3, the value axis's number.
    info.SetInputInfo(AxisWithDefault(7.0));
    EXPECT_EQ(changes.GetCount(), 2);
    EXPECT_EQ(info.GetInputInfo().GetDefault(), 7.0);
    EXPECT_EQ(info.GetDefault().Evaluate(1.0), 3.0);
}

TEST(CurveInfoTest, ExplicitDefaultIsAClone)
{
    CCurveInfo info;
    CEventCounter changes(info.GetChangedEvent());
    {
        const CConstantFunction curve(2.5);
        // The original curve is destroyed at the end of this block. Had the description kept only
        // a reference to it, the evaluation after the block would read a dead object.
        info.SetDefault(curve);
        EXPECT_NE(&info.GetDefault(), &curve);
    }
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(info.GetDefault().Evaluate(0.0), 2.5);
    // An explicit default no longer follows the value axis.
    info.SetValueInfo(AxisWithDefault(9.0));
    EXPECT_EQ(info.GetDefault().Evaluate(0.0), 2.5);
    // Its own default given back is kept.
    info.SetDefault(info.GetDefault());
    // The argument above refers to the very object being replaced, so it must be cloned before the
    // old default is released. Getting 2.5 back shows that the order holds.
    EXPECT_EQ(info.GetDefault().Evaluate(0.0), 2.5);
}

TEST(CurveInfoTest, ConstructorWithAxesCopiesThemAndClonesTheDefault)
{
    const CParamInfo input(kParamTypeInteger, 0.0, 8.0, 1.0, "In");
    const CParamInfo value = AxisWithDefault(4.0);
    const CConstantFunction curve(-1.0);
    const CCurveInfo withDefault("Curve", nullptr, input, value, &curve);
    // A null default selects the constant that follows the value axis, so this curve evaluates to
    // 4, while the one given a curve evaluates to -1 despite having the same axes.
    const CCurveInfo withoutDefault("Curve", nullptr, input, value, nullptr);
    EXPECT_STREQ(withDefault.GetInputInfo().GetName(), "In");
    EXPECT_EQ(withDefault.GetInputInfo().GetMax(), 8.0);
    EXPECT_NE(&withDefault.GetDefault(), &curve);
    EXPECT_EQ(withDefault.GetDefault().Evaluate(0.0), -1.0);
    EXPECT_EQ(withoutDefault.GetDefault().Evaluate(0.0), 4.0);
}

TEST(CurveInfoTest, CopyFromEndsWithAnExplicitConstantDefaultAndNotifiesOnce)
{
    SProbeCounters counters;
    const CMetadataProbe metadata(counters, 8);
    CCurveInfo source("Source", "Comment");
    source.SetMetadata(&metadata);
    source.SetValueInfo(AxisWithDefault(5.0));
    CCurveInfo target;
    CEventCounter changes(target.GetChangedEvent());

    target.CopyFrom(&source);
    // The copy replaces the texts, the metadata, both axes and the default, yet listeners hear of
    // it once. Forwarding each axis change separately would raise the count.
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_STREQ(target.GetName(), "Source");
    EXPECT_EQ(GetProbeContent(target.GetMetadata()), 8);
    EXPECT_EQ(target.GetValueInfo().GetDefault(), 5.0);
    // The source never had an explicit default: its 5 comes from the value axis. The target
    // receives the same number as a fixed curve.
    EXPECT_EQ(target.GetDefault().Evaluate(0.0), 5.0);

    // The copied default is explicit: a later axis change keeps it, and is still forwarded once.
    target.SetValueInfo(AxisWithDefault(6.0));
    EXPECT_EQ(changes.GetCount(), 2);
    EXPECT_EQ(target.GetDefault().Evaluate(0.0), 5.0);
}

// Copy construction keeps the difference between a following and an explicit default, whereas
// CopyFrom always leaves an explicit one. Replacing one by the other would change how the copy
// reacts to its axes.
TEST(CurveInfoTest, CopyConstructorFollowsItsOwnAxesUntilADefaultIsSet)
{
    CCurveInfo source("Source", nullptr);
    source.SetValueInfo(AxisWithDefault(1.0));
    CCurveInfo copy(source);
    EXPECT_EQ(copy.GetDefault().Evaluate(0.0), 1.0);
    CEventCounter changes(copy.GetChangedEvent());
    copy.SetValueInfo(AxisWithDefault(2.0));
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(copy.GetDefault().Evaluate(0.0), 2.0);
    // The source still gives 1 after the copy's axis moved to 2, so the two descriptions share
    // neither axes nor default.
    EXPECT_EQ(source.GetDefault().Evaluate(0.0), 1.0);

    // The function passed here is a temporary that dies with the statement, so the copy below can
    // only work from the source's own clone.
    source.SetDefault(CConstantFunction(-3.0));
    const CCurveInfo explicitCopy(source);
    EXPECT_NE(&explicitCopy.GetDefault(), &source.GetDefault());
    EXPECT_EQ(explicitCopy.GetDefault().Evaluate(0.0), -3.0);
}

TEST(CurveInfoTest, AssignmentAndSelfCopyKeepTheDescriptionWhole)
{
    CCurveInfo source("Source", nullptr);
    source.SetValueInfo(AxisWithDefault(4.0));
    auto target = std::make_unique<CCurveInfo>();
    *target = source;
    // Source and target are the same object, so nothing may be cleared before it has been read.
    // The name and the default of 4 must both survive.
    target->CopyFrom(target.get());
    EXPECT_STREQ(target->GetName(), "Source");
    EXPECT_EQ(target->GetDefault().Evaluate(0.0), 4.0);
    CEventCounter changes(target->GetChangedEvent());
    target->SetInputInfo(AxisWithDefault(0.0));
    // Exactly one event shows that the axes are still wired to this description after both copies:
    // a lost connection would give 0 and a doubled one 2.
    EXPECT_EQ(changes.GetCount(), 1);
}

TEST(SurfaceInfoTest, NewSurfaceHasRealAxesAndAConstantDefault)
{
    const CSurfaceInfo info("Surface", "Map");
    ExpectNewAxis(info.GetXInfo());
    ExpectNewAxis(info.GetYInfo());
    ExpectNewAxis(info.GetZInfo());
    EXPECT_NE(dynamic_cast<const CConstantBinaryFunction*>(&info.GetDefault()), nullptr);
    EXPECT_EQ(info.GetDefault().Evaluate(1.0, 2.0), 0.0);
}

TEST(SurfaceInfoTest, EveryAxisChangeIsForwardedAndZRebuildsTheDefault)
{
    CSurfaceInfo info;
    CEventCounter changes(info.GetChangedEvent());
    // As with the curve, the default is read first, so the Z change has to replace a constant that
    // was already handed out.
    EXPECT_EQ(info.GetDefault().Evaluate(0.0, 0.0), 0.0);
    info.SetZInfo(AxisWithDefault(2.0));
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(info.GetDefault().Evaluate(0.0, 0.0), 2.0);
    info.SetXInfo(AxisWithDefault(5.0));
    info.SetYInfo(AxisWithDefault(6.0));
    // X and Y add one event each to the one from Z, but the constant keeps Z's 2 and takes neither
    // 5 nor 6.
    EXPECT_EQ(changes.GetCount(), 3);
    EXPECT_EQ(info.GetXInfo().GetDefault(), 5.0);
    EXPECT_EQ(info.GetYInfo().GetDefault(), 6.0);
    EXPECT_EQ(info.GetDefault().Evaluate(0.0, 0.0), 2.0);
}

TEST(SurfaceInfoTest, ExplicitDefaultIsAClone)
{
    CSurfaceInfo info;
    CEventCounter changes(info.GetChangedEvent());
    {
        const CConstantBinaryFunction surface(1.5);
        info.SetDefault(surface);
        EXPECT_NE(&info.GetDefault(), &surface);
    }
    EXPECT_EQ(changes.GetCount(), 1);
    info.SetZInfo(AxisWithDefault(8.0));
    // Z now has a default of 8, but the explicit surface stays at 1.5, and it outlives the
    // original that was destroyed with the block.
    EXPECT_EQ(info.GetDefault().Evaluate(0.0, 0.0), 1.5);
}

TEST(SurfaceInfoTest, CopyFromEndsWithAnExplicitConstantDefaultAndNotifiesOnce)
{
    CSurfaceInfo source("Source", nullptr);
    source.SetZInfo(AxisWithDefault(-2.0));
    source.SetYInfo(AxisWithDefault(3.0));
    CSurfaceInfo target;
    CEventCounter changes(target.GetChangedEvent());
    target.CopyFrom(&source);
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(target.GetYInfo().GetDefault(), 3.0);
    // The constant comes from Z's -2 and not from Y's 3, although both axes were copied.
    EXPECT_EQ(target.GetDefault().Evaluate(0.0, 0.0), -2.0);
    target.SetZInfo(AxisWithDefault(4.0));
    EXPECT_EQ(changes.GetCount(), 2);
    EXPECT_EQ(target.GetDefault().Evaluate(0.0, 0.0), -2.0);
}

TEST(SurfaceInfoTest, CopyConstructorFollowsItsOwnAxesUntilADefaultIsSet)
{
    CSurfaceInfo source;
    source.SetZInfo(AxisWithDefault(1.0));
    CSurfaceInfo copy(source);
    CEventCounter changes(copy.GetChangedEvent());
    copy.SetZInfo(AxisWithDefault(2.0));
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(copy.GetDefault().Evaluate(0.0, 0.0), 2.0);

    source.SetDefault(CConstantBinaryFunction(7.0));
    CSurfaceInfo assigned;
    // Assignment and copy construction are separate paths, so both are checked for carrying an
    // explicit default across.
    assigned = source;
    const CSurfaceInfo explicitCopy(source);
    EXPECT_EQ(explicitCopy.GetDefault().Evaluate(0.0, 0.0), 7.0);
    EXPECT_EQ(assigned.GetDefault().Evaluate(0.0, 0.0), 7.0);
}

} // namespace
