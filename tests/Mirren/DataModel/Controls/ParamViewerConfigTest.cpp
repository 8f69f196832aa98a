// Axis mapping between parameter values and positions: conversions by table, positions counts
// and their natural counts, positions zoom, response curves, the round trip over quantised
// positions, and the events of the settings and of the description.
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"

#include "ControlProbes.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/Math/FunctionsLibrary.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

namespace Mirren::DataModel::Controls
{
namespace
{

using Objects::CParamInfo;
using Objects::kParamTypeBoolean;
using Objects::kParamTypeInteger;
using Objects::kParamTypeReal;
using Objects::ParamType;
using Testing::CEventRecorder;
using Testing::Log;

// Zero and negative counts are meaningful inputs in these tables, so the mark for "do not set a
// count" has to be a number that no row passes.
constexpr int kKeepCount = INT_MIN;
// The geometric middle of 20 and 20000.
const double kLogMiddle = std::sqrt(20.0 * 20000.0);

struct SAxis
{
    ParamType type;
    double min;
    double max;
};

// What a case changes of a configuration built over its description.
struct SSettings
{
    // Left at this mark, the count is not set at all and the configuration keeps the natural count
    // it took from its description.
    int positionsCount = kKeepCount;
    bool isReversed = false;
    bool isLogScale = false;
    double zoom = 1.0;
    double offset = 0.0;
    int responseCurve = kResponseCurveLinear;
};

void Apply(CParamViewerConfig& config, const SSettings& settings)
{
    if (settings.positionsCount != kKeepCount)
        config.SetPositionsCount(settings.positionsCount);
    config.SetReverse(settings.isReversed);
    config.SetLogScale(settings.isLogScale);
    config.SetZoom(settings.zoom);
    config.SetOffset(settings.offset);
    config.SetResponseCurve(settings.responseCurve);
}

// The default value is set to the minimum. The tests that depend on the default build their
// description themselves.
CParamInfo MakeInfo(const SAxis& axis)
{
    return CParamInfo(axis.type, axis.min, axis.max, axis.min);
}

const SAxis kReal10{kParamTypeReal, 0.0, 10.0};
const SAxis kReal1{kParamTypeReal, 0.0, 1.0};
const SAxis kInteger10{kParamTypeInteger, 0.0, 10.0};
const SAxis kBoolean{kParamTypeBoolean, 0.0, 1.0};
const SAxis kLog{kParamTypeReal, 20.0, 20000.0};
// A range starting at zero has no finite logarithm at its lower end. On a log scale both
// directions then give a fixed result: position 0 for a value and the minimum for a position.
const SAxis kLogFromZero{kParamTypeReal, 0.0, 100.0};

struct SValueCase
{
    const char* what;
    SAxis axis;
    SSettings settings;
    double value;
    // Passed on to ValueToPosition. When false, a value outside the range or the zoomed view
    // yields a position below 0 or above 1 instead of the nearest end.
    bool isClamped;
    double position;
};

TEST(ParamViewerConfigTest, ValueToPositionByTable)
{
    // Snapping example: with 5 positions 3.0 lies at 0.3, which is 1.2 of 4 steps, so it goes to
    // step 1 and position 0.25. Zoom example: the position is multiplied by the zoom and reduced
    // by (zoom - 1) * offset, so 0.25 at zoom 4 and offset 0.5 gives 1.0 - 1.5 = -0.5, or 0 when
    // clamped.
    const SValueCase cases[] = {
        {"real minimum", kReal10, {}, 0.0, true, 0.0},
        {"real maximum", kReal10, {}, 10.0, true, 1.0},
        {"real quarter", kReal10, {}, 2.5, true, 0.25},
        {"real with 5 positions snaps", kReal10, {.positionsCount = 5}, 3.0, true, 0.25},
        {"integer middle", kInteger10, {}, 5.0, true, 0.5},
        {"boolean minimum", kBoolean, {}, 0.0, true, 0.0},
        {"boolean maximum", kBoolean, {}, 1.0, true, 1.0},
        {"reversed minimum at the end", kReal10, {.isReversed = true}, 0.0, true, 1.0},
        {"reversed maximum at the start", kReal10, {.isReversed = true}, 10.0, true, 0.0},
        {"zoomed middle in view", kReal1, {.zoom = 4.0, .offset = 0.5}, 0.5, true, 0.5},
        {"zoomed quarter unclamped", kReal1, {.zoom = 4.0, .offset = 0.5}, 0.25, false, -0.5},
        {"zoomed quarter clamped", kReal1, {.zoom = 4.0, .offset = 0.5}, 0.25, true, 0.0},
        {"zoomed end unclamped", kReal1, {.zoom = 4.0, .offset = 0.5}, 1.0, false, 2.5},
        {"log middle", kLog, {.isLogScale = true}, kLogMiddle, true, 0.5},
        {"log minimum", kLog, {.isLogScale = true}, 20.0, true, 0.0},
        {"log from zero", kLogFromZero, {.isLogScale = true}, 50.0, false, 0.0},
        {"below the range unclamped", kReal10, {}, -5.0, false, -0.5},
        {"above the range clamped", kReal10, {}, 15.0, true, 1.0},
    };
    for (const SValueCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        // The configuration keeps the address of the description and follows its changes, so the
        // description is declared first and is destroyed last.
        const CParamInfo info = MakeInfo(testCase.axis);
        CParamViewerConfig config(&info);
        Apply(config, testCase.settings);
        EXPECT_NEAR(config.ValueToPosition(testCase.value, testCase.isClamped),
                    testCase.position, 1e-12);
    }
}

struct SPositionCase
{
    const char* what;
    SAxis axis;
    SSettings settings;
    double position;
    double value;
};

TEST(ParamViewerConfigTest, PositionToValueByTable)
{
    // Stepped types round to the nearest step: on 0 to 10, position 0.46 is 4.6 steps and gives 5,
    // while 0.44 gives 4. A boolean at exactly 0.5 rounds up to 1. A zoomed view is undone the
    // other way round: position 0 at zoom 4 and offset 0.5 gives (0 + 1.5) / 4 = 0.375. With one
    // position each input gives the same value, the minimum, or the maximum when reversed.
    const SPositionCase cases[] = {
        {"real start", kReal10, {}, 0.0, 0.0},
        {"real end", kReal10, {}, 1.0, 10.0},
        {"real quarter", kReal10, {}, 0.25, 2.5},
        {"integer rounds through its positions", kInteger10, {}, 0.46, 5.0},
        {"integer below a half step", kInteger10, {}, 0.44, 4.0},
        {"boolean below the middle", kBoolean, {}, 0.49, 0.0},
        {"boolean at the middle", kBoolean, {}, 0.5, 1.0},
        {"boolean near the end", kBoolean, {}, 0.9, 1.0},
        {"boolean with one position", kBoolean, {.positionsCount = 0}, 0.9, 0.0},
        {"boolean with one position reversed", kBoolean,
         {.positionsCount = 0, .isReversed = true}, 0.1, 1.0},
        {"real with one position", kReal10, {.positionsCount = 0}, 0.7, 0.0},
        {"reversed start", kReal10, {.isReversed = true}, 0.0, 10.0},
        {"zoomed middle", kReal1, {.zoom = 4.0, .offset = 0.5}, 0.5, 0.5},
        {"zoomed window start", kReal1, {.zoom = 4.0, .offset = 0.5}, 0.0, 0.375},
        {"log middle", kLog, {.isLogScale = true}, 0.5, kLogMiddle},
        {"log end", kLog, {.isLogScale = true}, 1.0, 20000.0},
        {"log from zero gives the minimum", kLogFromZero, {.isLogScale = true}, 0.7, 0.0},
    };
    for (const SPositionCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        const CParamInfo info = MakeInfo(testCase.axis);
        CParamViewerConfig config(&info);
        Apply(config, testCase.settings);
        // The tolerance is wider than in the opposite direction because values here reach 20000,
        // where the rounding error of the logarithmic conversion is larger than on positions from
        // 0 to 1.
        EXPECT_NEAR(config.PositionToValue(testCase.position), testCase.value, 1e-9);
    }
}

TEST(ParamViewerConfigTest, WithoutDescriptionPositionsAndValuesAreZero)
{
    CParamViewerConfig config;
    // Reverse is switched on so that a mirrored zero would show up as 1. Without a description the
    // results must be plain zeros, whatever the settings are.
    config.SetReverse(true);
    EXPECT_EQ(config.GetNaturalPositionsCount(), -1);
    EXPECT_EQ(config.PositionToValue(0.7), 0.0);
    EXPECT_EQ(config.GetDefaultPosition(true), 0.0);
    EXPECT_EQ(config.GetStartPosition(false), 0.0);
    EXPECT_EQ(config.GetEndPosition(false), 0.0);
}

TEST(ParamViewerConfigTest, StartEndAndDefaultPositionsFollowReverse)
{
    // The default of 2.0 lies off the middle of the range, so mirroring can be seen: it sits at
    // 0.2, and at 0.8 once reversed.
    const CParamInfo info(kParamTypeReal, 0.0, 10.0, 2.0);
    CParamViewerConfig config(&info);
    EXPECT_EQ(config.GetStartPosition(true), 0.0);
    EXPECT_EQ(config.GetEndPosition(true), 1.0);
    EXPECT_DOUBLE_EQ(config.GetDefaultPosition(true), 0.2);
    config.SetReverse(true);
    EXPECT_EQ(config.ValueToPosition(0.0, true), 1.0);
    // The start of the travel is the maximum's position.
    EXPECT_EQ(config.GetStartPosition(true), 0.0);
    EXPECT_EQ(config.GetEndPosition(true), 1.0);
    EXPECT_DOUBLE_EQ(config.GetDefaultPosition(true), 0.8);
}

// Each response-curve number against the pair of library curves it stands for: positions go
// through the curve to values, values through the inverse to positions.
TEST(ParamViewerConfigTest, EachResponseCurveMapsThroughItsPair)
{
    using namespace Math::FunctionsLibrary;
    using Curve = double (*)(double) noexcept;
    struct SCurveCase
    {
        int id;
        Curve curve;
        Curve inverse;
    };
    // The table is symmetric around 6: number n and number 12 - n swap curve and inverse, as 0 and
    // 12 do with NormLog3 and NormExp3. 3, 6 and 9 are straight lines, and 13, beyond the last
    // curve, is treated as a straight line too.
    const SCurveCase cases[] = {
        {0, &NormLog3, &NormExp3},   {1, &NormLog2, &NormExp2},     {2, &NormLog1, &NormExp1},
        {3, &Identity, &Identity},   {4, &SquareRoot, &Square},     {5, &NormLog, &NormExp},
        {6, &Identity, &Identity},   {7, &NormExp, &NormLog},       {8, &Square, &SquareRoot},
        {9, &Identity, &Identity},   {10, &NormExp1, &NormLog1},    {11, &NormExp2, &NormLog2},
        {12, &NormExp3, &NormLog3},  {13, &Identity, &Identity},
    };
    // On a range of 0 to 1 the value equals its normalised form, so results can be compared
    // directly with what the library curve returns.
    const CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.0);
    for (const SCurveCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.id);
        CParamViewerConfig config(&info);
        config.SetResponseCurve(testCase.id);
        // The samples stay away from 0 and 1, where curves such as Identity, Square and SquareRoot
        // coincide and a mixed-up pair would not be noticed.
        for (const double x : {0.1, 0.35, 0.8})
        {
            EXPECT_DOUBLE_EQ(config.PositionToValue(x), testCase.curve(x));
            EXPECT_DOUBLE_EQ(config.ValueToPosition(x, false), testCase.inverse(x));
        }
    }
}

struct SCountCase
{
    const char* what;
    SAxis axis;
    int given;
    int stored;
};

TEST(ParamViewerConfigTest, PositionsCountsByTable)
{
    // An integer range of 0 to 10 has 11 values, which is both its natural count and its upper
    // limit, so 100 is stored as 11. Zero becomes one position for each type tried. A negative
    // count means the natural one: 11 for the integer, and -1, continuous, for the real.
    const SCountCase cases[] = {
        {"real natural count", kReal10, kKeepCount, -1},
        {"integer natural count", kInteger10, kKeepCount, 11},
        {"boolean natural count", kBoolean, kKeepCount, 2},
        {"integer cannot exceed its natural count", kInteger10, 100, 11},
        {"integer takes a smaller count", kInteger10, 5, 5},
        {"integer negative count is its natural count", kInteger10, -3, 11},
        {"boolean zero count is one", kBoolean, 0, 1},
        {"real takes any count", kReal10, 100, 100},
        {"real zero count is one", kReal10, 0, 1},
        {"real negative count is continuous", kReal10, -7, -1},
    };
    for (const SCountCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        const CParamInfo info = MakeInfo(testCase.axis);
        CParamViewerConfig config(&info);
        if (testCase.given != kKeepCount)
            config.SetPositionsCount(testCase.given);
        EXPECT_EQ(config.GetPositionsCount(), testCase.stored);
    }
}

TEST(ParamViewerConfigTest, DescriptionChangeRestoresSteppedCountsButKeepsRealOnes)
{
    CParamInfo integer(kParamTypeInteger, 0.0, 10.0, 0.0);
    CParamViewerConfig integerConfig(&integer);
    integerConfig.SetPositionsCount(5);
    // Changing the default leaves the range as it was, yet the count goes from 5 back to 11. A
    // reduced count on a stepped parameter therefore has to be set again after a change of the
    // description.
    integer.SetDefault(3.0);
    EXPECT_EQ(integerConfig.GetPositionsCount(), 11);

    CParamInfo real(kParamTypeReal, 0.0, 10.0, 0.0);
    CParamViewerConfig realConfig(&real);
    realConfig.SetPositionsCount(5);
    // A real parameter's count does not come from its range, so the chosen 5 survives the new
    // maximum. In the check below 10 of 20 falls on step 2 of 4, so snapping does not move it from
    // 0.5.
    real.SetMax(20.0);
    EXPECT_EQ(realConfig.GetPositionsCount(), 5);
    // The new range is in use.
    EXPECT_DOUBLE_EQ(realConfig.ValueToPosition(10.0, true), 0.5);

    realConfig.SetPositionsCount(9);
    realConfig.ResetPositionsCount();
    EXPECT_EQ(realConfig.GetPositionsCount(), -1);
}

struct SZoomCase
{
    const char* what;
    bool isEnabled;
    int baseFactor;
    // A limit of -1 leaves the multiplier unbounded, as the rows that pass it show.
    int maxZoom;
    double zoom;
    double multiplier;
};

// With 11 positions, the effective and visible counts follow the multiplier.
TEST(ParamViewerConfigTest, PositionsZoomByTable)
{
    // The multiplier is the largest whole power of the base that does not exceed the zoom: base 2
    // at zoom 5 gives 4, and a limit of 3 cuts that to 3. Base 3 at zoom 2.5 has not reached its
    // first power and stays at 1. Base 1 has no useful powers and takes the zoom itself. Zoom 8
    // must give exactly 8, not fall back to 4.
    const SZoomCase cases[] = {
        {"base 2 at zoom 5", true, 2, -1, 5.0, 4.0},
        {"base 2 held at 3", true, 2, 3, 5.0, 3.0},
        {"base 1 at zoom 5", true, 1, -1, 5.0, 5.0},
        {"base 2 at a whole power", true, 2, -1, 8.0, 8.0},
        {"base 3 below its first power", true, 3, -1, 2.5, 1.0},
        {"off", false, 2, -1, 5.0, 1.0},
    };
    const CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.0);
    for (const SZoomCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        CParamViewerConfig config(&info);
        config.SetPositionsCount(11);
        config.EnablePositionsZoom(testCase.isEnabled);
        config.SetPositionsZoomBaseFactor(testCase.baseFactor);
        config.SetMaxPositionsZoom(testCase.maxZoom);
        config.SetZoom(testCase.zoom);
        EXPECT_EQ(config.GetPositionsZoomMultiplier(), testCase.multiplier);
        // The steps between positions are multiplied, not the positions, so both ends stay in
        // place. 11 positions are 10 steps, and a multiplier of 4 gives 41 positions. At zoom 5
        // the view spans 40 / 5 = 8 of those steps, which is 9 visible positions.
        EXPECT_EQ(config.GetEffectivePositionsCount(),
                  static_cast<int>(10 * testCase.multiplier + 1));
        EXPECT_DOUBLE_EQ(config.GetVisiblePositionsCount(),
                         testCase.multiplier * 10 / testCase.zoom + 1.0);
    }
}

TEST(ParamViewerConfigTest, ZoomBelowOneIsOneAndContinuousCountsStayContinuous)
{
    const CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.0);
    CParamViewerConfig config(&info);
    config.SetZoom(0.5);
    EXPECT_EQ(config.GetZoom(), 1.0);
    // Not-a-number fails every ordered comparison, so a simple test for "less than one" would let
    // it through. It has to end up as 1 as well, or each later conversion would be spoilt.
    config.SetZoom(std::nan(""));
    EXPECT_EQ(config.GetZoom(), 1.0);
    config.EnablePositionsZoom(true);
    // The count of -1 marks a continuous axis and must not enter the step arithmetic. Even with
    // positions zoom on at zoom 4 it is returned unchanged.
    config.SetZoom(4.0);
    EXPECT_EQ(config.GetEffectivePositionsCount(), -1);
    EXPECT_EQ(config.GetVisiblePositionsCount(), -1.0);
}

struct SRoundTripCase
{
    const char* what;
    SAxis axis;
    SSettings settings;
};

// Every quantised position comes back to itself through its value.
TEST(ParamViewerConfigTest, QuantisedPositionsSurviveTheRoundTrip)
{
    std::vector<SRoundTripCase> cases = {
        {"integer", kInteger10, {}},
        {"integer reversed", kInteger10, {.isReversed = true}},
        {"boolean", kBoolean, {}},
        {"real with 11 positions", kReal10, {.positionsCount = 11}},
        {"real reversed", kReal10, {.positionsCount = 11, .isReversed = true}},
        {"real zoomed", kReal10, {.positionsCount = 11, .zoom = 4.0, .offset = 0.5}},
        {"integer zoomed", kInteger10, {.zoom = 2.0, .offset = 0.25}},
        {"log with 11 positions", kLog, {.positionsCount = 11, .isLogScale = true}},
    };
    // The response curve rows are added in a loop, so each curve number from 0 to 12 has to be a
    // usable inverse of itself at every one of the 11 steps.
    for (int curve = 0; curve <= 12; ++curve)
        cases.push_back({"real with a response curve", kReal10,
                         {.positionsCount = 11, .responseCurve = curve}});
    for (const SRoundTripCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        SCOPED_TRACE(testCase.settings.responseCurve);
        const CParamInfo info = MakeInfo(testCase.axis);
        CParamViewerConfig config(&info);
        Apply(config, testCase.settings);
        const int count = config.GetEffectivePositionsCount();
        // The step size below divides by count - 1, so a continuous axis or a single position must
        // not get past here. A failure leaves the whole test, not just this row.
        ASSERT_GT(count, 1);
        const double zoom = testCase.settings.zoom;
        // The same shift the configuration applies to a zoomed view, for example (4 - 1) * 0.5 =
        // 1.5.
        const double shift = (zoom - 1.0) * testCase.settings.offset;
        for (int step = 0; step < count; ++step)
        {
            // Steps are laid out on the whole axis and then moved into the zoomed view, so many
            // lie outside 0 to 1. At zoom 4 and offset 0.5, step 0 of 11 is at -1.5 and step 5 at
            // 0.5. That is why the conversion back is asked not to clamp.
            const double position = static_cast<double>(step) / (count - 1) * zoom - shift;
            // The comparison is exact on purpose. Snapping to the nearest step has to remove the
            // rounding error picked up on the way through the value; an error that survived would
            // let a control drift on repeated updates.
            EXPECT_EQ(config.ValueToPosition(config.PositionToValue(position), false), position)
                << "step " << step;
        }
    }
}

// Each setter against the events it fires, in order, when it changes something, and that a
// second identical call fires nothing.
TEST(ParamViewerConfigTest, SettersFireTheirEventsOnlyOnChange)
{
    struct SSetterCase
    {
        const char* what;
        std::function<void(CParamViewerConfig&)> set;
        Log events;
    };
    // Each row sets something other than the initial setting, otherwise the first call would fire
    // nothing. Reverse, zoom and offset have an event of their own, which comes before the general
    // one; the other setters fire the general one alone.
    const SSetterCase cases[] = {
        {"reverse", [](CParamViewerConfig& c) { c.SetReverse(true); }, {"reverse", "config"}},
        {"zoom", [](CParamViewerConfig& c) { c.SetZoom(2.0); }, {"zoom", "config"}},
        {"offset", [](CParamViewerConfig& c) { c.SetOffset(0.5); }, {"offset", "config"}},
        {"log scale", [](CParamViewerConfig& c) { c.SetLogScale(true); }, {"config"}},
        {"parameter curve", [](CParamViewerConfig& c) { c.SetUseParameterCurve(false); },
         {"config"}},
        {"positions count", [](CParamViewerConfig& c) { c.SetPositionsCount(7); }, {"config"}},
        {"positions zoom", [](CParamViewerConfig& c) { c.EnablePositionsZoom(true); },
         {"config"}},
        {"base factor", [](CParamViewerConfig& c) { c.SetPositionsZoomBaseFactor(2); },
         {"config"}},
        {"max positions zoom", [](CParamViewerConfig& c) { c.SetMaxPositionsZoom(4); },
         {"config"}},
    };
    const CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.0);
    for (const SSetterCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        CParamViewerConfig config(&info);
        CEventRecorder recorder;
        recorder.Watch(config.GetReverseChangedEvent(), "reverse");
        recorder.Watch(config.GetZoomChangedEvent(), "zoom");
        recorder.Watch(config.GetOffsetChangedEvent(), "offset");
        recorder.Watch(config.GetConfigChangedEvent(), "config");
        // No row expects this event. It is watched to prove that changing a setting is not
        // reported as a new description.
        recorder.Watch(config.GetParamInfoChangedEvent(), "info");
        testCase.set(config);
        EXPECT_EQ(recorder.Take(), testCase.events);
        // The second call passes the same argument to the same configuration, so a setter has to
        // compare with its stored state before it fires.
        testCase.set(config);
        EXPECT_EQ(recorder.Take(), Log{});
    }
}

TEST(ParamViewerConfigTest, SetZoomBelowOneWhileAtOneFiresNothing)
{
    CParamViewerConfig config;
    CEventRecorder recorder;
    recorder.Watch(config.GetZoomChangedEvent(), "zoom");
    recorder.Watch(config.GetConfigChangedEvent(), "config");
    // The zoom is raised to 1 before it is compared with the current one. As it already is 1,
    // nothing has changed, although the argument differs from the stored zoom.
    config.SetZoom(0.5);
    EXPECT_EQ(recorder.Take(), Log{});
}

TEST(ParamViewerConfigTest, NewDescriptionFiresConfigThenInfoAndNullFiresNothing)
{
    CParamInfo first(kParamTypeReal, 0.0, 1.0, 0.0);
    const CParamInfo second(kParamTypeInteger, 0.0, 4.0, 0.0);
    CParamViewerConfig config(&first);
    CEventRecorder recorder;
    recorder.Watch(config.GetConfigChangedEvent(), "config");
    recorder.Watch(config.GetParamInfoChangedEvent(), "info");

    // The general event comes first and the description's own event second. The count is taken
    // over as well: an integer range of 0 to 4 gives 5 positions.
    config.SetParamInfo(&second);
    EXPECT_EQ(recorder.Take(), (Log{"config", "info"}));
    EXPECT_EQ(config.GetPositionsCount(), 5);
    // The previous description is no longer followed.
    first.SetMax(3.0);
    EXPECT_EQ(recorder.Take(), Log{});

    // Setting null drops the description without any event, so a listener that caches something
    // from it is not told and has to ask for the pointer again.
    config.SetParamInfo(nullptr);
    EXPECT_EQ(recorder.Take(), Log{});
    EXPECT_EQ(config.GetParamInfo(), nullptr);
}

TEST(ParamViewerConfigTest, DescriptionChangeFiresConfigAndDisconnectForgetsItSilently)
{
    CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.0);
    CParamViewerConfig config(&info);
    CEventRecorder recorder;
    recorder.Watch(config.GetConfigChangedEvent(), "config");
    recorder.Watch(config.GetParamInfoChangedEvent(), "info");
    // The description is still the same object, only its content differs, so the general event
    // fires and the one for a new description does not.
    info.SetMax(2.0);
    EXPECT_EQ(recorder.Take(), Log{"config"});

    config.Disconnect();
    EXPECT_EQ(config.GetParamInfo(), nullptr);
    // The description outlives the connection here. Its change must not reach the configuration
    // after Disconnect, which itself fired nothing.
    info.SetMax(3.0);
    EXPECT_EQ(recorder.Take(), Log{});
}

// The parameter's own mapper is used unless switched off or overridden by log scale.
TEST(ParamViewerConfigTest, ParameterCurveNormalisesThroughTheDescriptionsMapper)
{
    // The two conversions must undo each other: value 0.5 goes to position 0.25, and position 0.25
    // returns to 0.5. The square is far enough from a straight line to show whether the mapper was
    // used.
    class CSquareMapper final : public Objects::IParamPositionMapper
    {
    public:
        double ValueToPosition(double value) const override { return value * value; }
        double PositionToValue(double position) const override { return std::sqrt(position); }
        // Returns a new object that the caller has to take over. The mapper has no state, so a
        // fresh one is a full copy.
        IParamPositionMapper* Clone() const override { return new CSquareMapper; }
    };
    CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.0);
    CParamViewerConfig config(&info);
    // The mapper is set after the configuration was built, so the configuration has to use the
    // description's present mapper and not what it found at construction.
    info.SetPositionMapper(new CSquareMapper, true);
    EXPECT_DOUBLE_EQ(config.ValueToPosition(0.5, true), 0.25);
    EXPECT_DOUBLE_EQ(config.PositionToValue(0.25), 0.5);
    // With the mapper switched off the axis is a straight line again and 0.5 maps to itself,
    // although the description still holds the mapper.
    config.SetUseParameterCurve(false);
    EXPECT_DOUBLE_EQ(config.ValueToPosition(0.5, true), 0.5);
}

} // namespace
} // namespace Mirren::DataModel::Controls
