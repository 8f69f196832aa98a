// Parameters computed from a curve at one parameter or a surface at two: the value follows every
// source, the description follows the function's value axis, and the sources' gestures merge into
// one.
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCurveValueParam.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/CaptureSurfaceValueParam.h"
#include "Mirren/Math/BinaryFunctionsLibrary.h"
#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include "CaptureProbes.h"
#include "ConvertedText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Mirren::Core::ICapture;
using Mirren::DataModel::Objects::CCaptureCurve;
using Mirren::DataModel::Objects::CCaptureCurveValueParam;
using Mirren::DataModel::Objects::CCaptureParam;
using Mirren::DataModel::Objects::CCaptureSurface;
using Mirren::DataModel::Objects::CCaptureSurfaceValueParam;
using Mirren::DataModel::Objects::CParamInfo;
using Mirren::DataModel::Objects::kParamTypeInteger;
using Mirren::DataModel::Objects::kParamTypeReal;
using Mirren::DataModel::Testing::CEventCounter;
namespace FunctionsLibrary = Mirren::Math::FunctionsLibrary;

using Square = Mirren::Math::TFunction<&FunctionsLibrary::Square>;
using Difference = Mirren::Math::TBinaryFunction<&FunctionsLibrary::Difference>;

// A parameter from -10 to 10 at value.
std::unique_ptr<CCaptureParam> MakeInput(double value)
{
    // The limits go in before the value, so the value is stored under the range it is meant for.
    // Values used by the tests should stay within -10 to 10.
    auto input = std::make_unique<CCaptureParam>();
    input->GetWritableInfo().SetMin(-10.0);
    input->GetWritableInfo().SetMax(10.0);
    input->SetValue(value);
    return input;
}

// The value axis the tests give their functions: an integer from -100 to 100 at 7, in "dB".
CParamInfo MakeValueAxis()
{
    // The default of 7 differs from the 0.0 that a parameter without a function reads, so a test
    // can tell which default it got.
    return CParamInfo(kParamTypeInteger, -100.0, 100.0, 7.0, "level", "dB");
}

// The caller owns the array that GetValueAsText returns. The unique_ptr frees it with delete[]
// after the returned string has copied the characters.
std::string TextOf(const Mirren::DataModel::TIConstCaptureObject<
                   double, Mirren::DataModel::Objects::IConstParamInfo>& value)
{
    const std::unique_ptr<const char[]> text(value.GetValueAsText());
    return text.get();
}

TEST(CaptureCurveValueParamTest, WithoutBothSourcesReadsTheDefault)
{
    CCaptureCurveValueParam empty(nullptr, nullptr);
    EXPECT_EQ(empty.GetValue(), 0.0);
    EXPECT_EQ(empty.GetInfo().GetType(), kParamTypeReal);
    EXPECT_FALSE(empty.IsCaptured());

    CCaptureCurve curve;
    curve.GetWritableInfo().SetValueInfo(MakeValueAxis());
    CCaptureCurveValueParam withoutInput(&curve, nullptr);
    // The curve alone is enough to supply the description, so the fallback is the default of its
    // value axis, 7, and not 0.0.
    EXPECT_EQ(withoutInput.GetValue(), 7.0);

    const auto input = MakeInput(3.0);
    CCaptureCurveValueParam withoutCurve(nullptr, input.get());
    // Without a curve there is no value axis to copy. The input's value of 3.0 is not passed
    // through either; the result is the plain default of 0.0.
    EXPECT_EQ(withoutCurve.GetValue(), 0.0);
}

TEST(CaptureCurveValueParamTest, FollowsTheCurveAtTheInput)
{
    CCaptureCurve curve;
    const auto input = MakeInput(3.0);
    CCaptureCurveValueParam value(&curve, input.get());
    // Attached after construction, so the counts below cover only changes that come from the
    // sources.
    CEventCounter changes(value.GetValueChangedEvent());
    // A new curve starts as the identity.
    EXPECT_EQ(value.GetValue(), 3.0);

    input->SetValue(-2.0);
    EXPECT_EQ(value.GetValue(), -2.0);
    EXPECT_EQ(changes.GetCount(), 1);

    curve.SetValue(Square());
    // The held input is still -2, so replacing the identity by the square turns -2 into 4. A
    // change of the function notifies in the same way as a change of the input.
    EXPECT_EQ(value.GetValue(), 4.0);
    EXPECT_EQ(changes.GetCount(), 2);

    // Connecting and releasing notify nothing; the value falls back to the default.
    value.SetInput(nullptr);
    EXPECT_EQ(value.GetValue(), 0.0);
    // Moves the input while it is released. The value must not hear of it, and reconnecting must
    // read the new 1.0 instead of a remembered -2.0.
    input->SetValue(1.0);
    EXPECT_EQ(changes.GetCount(), 2);
    value.SetInput(input.get());
    // The square of 1 is 1, so the value has moved from 0 to 1 without an event. Code that relies
    // on the value-changed event alone will not notice a reconnection.
    EXPECT_EQ(value.GetValue(), 1.0);
    EXPECT_EQ(changes.GetCount(), 2);
}

TEST(CaptureCurveValueParamTest, DescriptionFollowsTheCurveValueAxis)
{
    CCaptureCurve curve;
    curve.GetWritableInfo().SetValueInfo(MakeValueAxis());
    const auto input = MakeInput(4.0);
    CCaptureCurveValueParam value(&curve, input.get());
    EXPECT_EQ(value.GetInfo().GetType(), kParamTypeInteger);
    EXPECT_EQ(value.GetInfo().GetMin(), -100.0);
    EXPECT_EQ(value.GetInfo().GetMax(), 100.0);
    EXPECT_EQ(value.GetInfo().GetDefault(), 7.0);
    EXPECT_STREQ(value.GetInfo().GetUnit(), "dB");
    // The identity passes the input's 4 through, and the copied description formats it: an integer
    // without decimals, followed by the unit.
    EXPECT_EQ(TextOf(value), "4 dB");

    CParamInfo wider = MakeValueAxis();
    wider.SetMax(500.0);
    wider.SetUnit("Hz");
    // Changing the axis after the connection must reach the parameter too, so the description is
    // followed and not just copied once at construction.
    curve.GetWritableInfo().SetValueInfo(wider);
    EXPECT_EQ(value.GetInfo().GetMax(), 500.0);
    EXPECT_STREQ(value.GetInfo().GetUnit(), "Hz");

    // A released curve's description is no longer followed; the copy stays.
    value.SetCurve(nullptr);
    curve.GetWritableInfo().SetValueInfo(MakeValueAxis());
    EXPECT_EQ(value.GetInfo().GetMax(), 500.0);
    // With no curve the value reads the default of the kept description. That is still 7, because
    // the wider axis changed only the maximum and the unit.
    EXPECT_EQ(value.GetValue(), 7.0);
}

// The order in which sources begin and end their gestures, and the begin and end counts of the
// merged gesture after each step.
struct SGestureStep
{
    // Index into the sources passed to ExpectGestureSteps, so the steps and that list must agree
    // on the order.
    int source;
    bool isBegin;
    // Both counts are running totals since the start of the sequence, not the events of this step
    // alone.
    int begins;
    int ends;
    bool isCaptured;
};

// Runs the steps on the sources and checks, after each, the merged events and state.
void ExpectGestureSteps(const std::vector<ICapture*>& sources,
                        Mirren::DataModel::TIConstCaptureValue<double>& merged,
                        const std::vector<SGestureStep>& steps)
{
    // The counters start at zero on each call, so the expected totals hold only if the merged
    // value is not captured when the steps begin.
    CEventCounter begins(merged.GetBeginCaptureEvent());
    CEventCounter ends(merged.GetEndCaptureEvent());
    int stepIndex = 0;
    for (const SGestureStep& step : steps)
    {
        // Adds the index of the step, counted from 0, to each failure message, since all steps
        // share the same checks.
        SCOPED_TRACE(stepIndex++);
        ICapture* const source = sources[static_cast<size_t>(step.source)];
        if (step.isBegin)
            source->BeginCapture();
        else
            source->EndCapture();
        // Checked after each step and not just at the end, because an event that comes too early
        // could still leave the right totals.
        EXPECT_EQ(begins.GetCount(), step.begins);
        EXPECT_EQ(ends.GetCount(), step.ends);
        EXPECT_EQ(merged.IsCaptured(), step.isCaptured);
    }
}

TEST(CaptureCurveValueParamTest, OverlappingGesturesMergeIntoOne)
{
    constexpr int kInput = 0;
    constexpr int kCurve = 1;
    // The first two cases overlap in either order: the second begin leaves the count at 1, and the
    // end fires when the last open source closes. In the third case the input closes before the
    // curve begins, so two separate gestures are reported and the totals reach 2 and 2.
    const std::vector<std::vector<SGestureStep>> kCases = {
        {{kInput, true, 1, 0, true},
         {kCurve, true, 1, 0, true},
         {kInput, false, 1, 0, true},
         {kCurve, false, 1, 1, false}},
        {{kCurve, true, 1, 0, true},
         {kInput, true, 1, 0, true},
         {kCurve, false, 1, 0, true},
         {kInput, false, 1, 1, false}},
        {{kInput, true, 1, 0, true},
         {kInput, false, 1, 1, false},
         {kCurve, true, 2, 1, true},
         {kCurve, false, 2, 2, false}},
    };
    for (size_t i = 0; i < kCases.size(); ++i)
    {
        SCOPED_TRACE(i);
        // New objects for each case, so no gesture or connection carries over from the case
        // before.
        CCaptureCurve curve;
        const auto input = MakeInput(0.0);
        CCaptureCurveValueParam value(&curve, input.get());
        // The input comes first and the curve second, to match kInput as 0 and kCurve as 1.
        ExpectGestureSteps({input.get(), &curve}, value, kCases[i]);
    }
}

TEST(CaptureCurveValueParamTest, SourceReleasedMidGestureKeepsItCaptured)
{
    CCaptureCurve curve;
    const auto input = MakeInput(0.0);
    const auto otherInput = MakeInput(0.0);
    CCaptureCurveValueParam value(&curve, input.get());
    CEventCounter ends(value.GetEndCaptureEvent());

    input->BeginCapture();
    // Swaps the input while its gesture is open. The old input's end can no longer reach the
    // value, and the swap itself does not close the merged gesture.
    value.SetInput(otherInput.get());
    input->EndCapture();
    EXPECT_TRUE(value.IsCaptured());
    EXPECT_EQ(ends.GetCount(), 0);

    otherInput->BeginCapture();
    // The merged gesture closes only when a source that is still connected ends one of its own.
    // Until then the value stays captured, although no connected source is in a gesture.
    otherInput->EndCapture();
    EXPECT_FALSE(value.IsCaptured());
    EXPECT_EQ(ends.GetCount(), 1);
}

TEST(CaptureCurveValueParamTest, DisconnectReleasesBothSources)
{
    // The sources are on the heap so that the test can destroy them before the value, which a
    // plain declaration order would not allow.
    auto curve = std::make_unique<CCaptureCurve>();
    auto input = MakeInput(2.0);
    CCaptureCurveValueParam value(curve.get(), input.get());
    CEventCounter changes(value.GetValueChangedEvent());
    CEventCounter begins(value.GetBeginCaptureEvent());
    value.Disconnect();
    EXPECT_EQ(value.GetValue(), value.GetInfo().GetDefault());

    // Changes and gestures on both sources after the release must go unheard, so both counters
    // stay at 0 and the value does not become captured.
    input->SetValue(5.0);
    curve->SetValue(Square());
    input->BeginCapture();
    curve->BeginCapture();
    EXPECT_EQ(changes.GetCount(), 0);
    EXPECT_EQ(begins.GetCount(), 0);
    EXPECT_FALSE(value.IsCaptured());
    // The sources may go first once released.
    curve.reset();
    input.reset();
    // Reading after the sources are gone must use only the parameter's own description; a pointer
    // kept to either source would dangle here.
    EXPECT_EQ(value.GetValue(), 0.0);
}

TEST(CaptureSurfaceValueParamTest, FollowsTheSurfaceAtBothInputs)
{
    CCaptureSurface surface;
    surface.SetValue(Difference());
    const auto x = MakeInput(5.0);
    const auto y = MakeInput(2.0);
    CCaptureSurfaceValueParam value(&surface, x.get(), y.get());
    CEventCounter changes(value.GetValueChangedEvent());
    EXPECT_EQ(value.GetValue(), 3.0);

    x->SetValue(1.0);
    // Only x has moved: 1 - 2 gives -1. With y at -4 the next result is 1 - (-4) = 5, so the
    // inputs are not exchanged.
    EXPECT_EQ(value.GetValue(), -1.0);
    y->SetValue(-4.0);
    EXPECT_EQ(value.GetValue(), 5.0);
    surface.SetValue(Mirren::Math::TBinaryFunction<&FunctionsLibrary::Average>());
    // The average of 1 and -4 is -1.5. The total of 3 changes below is one for x, one for y and
    // one for the new surface.
    EXPECT_EQ(value.GetValue(), -1.5);
    EXPECT_EQ(changes.GetCount(), 3);
}

TEST(CaptureSurfaceValueParamTest, AnyMissingSourceGivesTheDefault)
{
    CCaptureSurface surface;
    surface.GetWritableInfo().SetZInfo(MakeValueAxis());
    surface.SetValue(Difference());
    const auto x = MakeInput(5.0);
    const auto y = MakeInput(2.0);
    const struct
    {
        bool hasSurface;
        bool hasX;
        bool hasY;
        // The complete case gives 5 - 2 = 3. With a surface but a missing input the result is the
        // z axis default of 7; without a surface no axis is known, so it is 0.0.
        double expected;
    } kCases[] = {
        {true, true, true, 3.0},  {true, true, false, 7.0},   {true, false, true, 7.0},
        {false, true, true, 0.0}, {false, false, false, 0.0},
    };
    for (const auto& c : kCases)
    {
        // Labels a failing case with three digits for surface, x and y: 110 means that only y is
        // missing.
        SCOPED_TRACE(std::to_string(c.hasSurface) + std::to_string(c.hasX) +
                     std::to_string(c.hasY));
        // Destroyed at the end of each pass, while the surface and both inputs live on and serve
        // the next case.
        CCaptureSurfaceValueParam value(c.hasSurface ? &surface : nullptr,
                                        c.hasX ? x.get() : nullptr, c.hasY ? y.get() : nullptr);
        EXPECT_EQ(value.GetValue(), c.expected);
    }
}

TEST(CaptureSurfaceValueParamTest, DescriptionFollowsTheZAxis)
{
    CCaptureSurface surface;
    surface.GetWritableInfo().SetZInfo(MakeValueAxis());
    // No inputs are needed for the description: it follows the surface alone, and the text shows
    // the default of 7 with the copied unit.
    CCaptureSurfaceValueParam value(&surface, nullptr, nullptr);
    EXPECT_EQ(value.GetInfo().GetMin(), -100.0);
    EXPECT_STREQ(value.GetInfo().GetUnit(), "dB");
    EXPECT_EQ(TextOf(value), "7 dB");

    CParamInfo narrow = MakeValueAxis();
    narrow.SetMin(-1.0);
    surface.GetWritableInfo().SetZInfo(narrow);
    EXPECT_EQ(value.GetInfo().GetMin(), -1.0);
}

TEST(CaptureSurfaceValueParamTest, ThreeGesturesMergeIntoOne)
{
    CCaptureSurface surface;
    const auto x = MakeInput(0.0);
    const auto y = MakeInput(0.0);
    CCaptureSurfaceValueParam value(&surface, x.get(), y.get());
    constexpr int kSurface = 0;
    constexpr int kX = 1;
    constexpr int kY = 2;
    // The surface begins second and ends last, so the merged gesture must outlast x, which opened
    // it. Its single end comes when no source is left open. The last two steps show that y alone
    // can then start a second gesture.
    ExpectGestureSteps({&surface, x.get(), y.get()}, value,
                       {{kX, true, 1, 0, true},
                        {kSurface, true, 1, 0, true},
                        {kY, true, 1, 0, true},
                        {kX, false, 1, 0, true},
                        {kY, false, 1, 0, true},
                        {kSurface, false, 1, 1, false},
                        {kY, true, 2, 1, true},
                        {kY, false, 2, 2, false}});
}

TEST(CaptureSurfaceValueParamTest, OneParameterMayServeAsBothInputs)
{
    CCaptureSurface surface;
    surface.SetValue(Mirren::Math::TBinaryFunction<&FunctionsLibrary::Average>());
    const auto xy = MakeInput(3.0);
    CCaptureSurfaceValueParam value(&surface, xy.get(), xy.get());
    CEventCounter begins(value.GetBeginCaptureEvent());
    CEventCounter ends(value.GetEndCaptureEvent());
    EXPECT_EQ(value.GetValue(), 3.0);

    xy->BeginCapture();
    xy->EndCapture();
    // The parameter is connected twice, but its single gesture must appear as one begin and one
    // end, not one for each input.
    EXPECT_EQ(begins.GetCount(), 1);
    EXPECT_EQ(ends.GetCount(), 1);

    value.SetXInput(nullptr);
    xy->SetValue(4.0);
    // Releasing x must leave the same parameter connected as y. The value falls back to the
    // default because x is missing.
    EXPECT_EQ(value.GetValue(), 0.0);
    value.SetXInput(xy.get());
    // The average of 4 and 4 is 4, which needs both inputs: a y connection lost along with x would
    // still give the default of 0.0.
    EXPECT_EQ(value.GetValue(), 4.0);
}

} // namespace
