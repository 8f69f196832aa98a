// The elements of computed model values read from fixtures with the real parser, factory and
// creators, each without and with a pre-parse pass: value parameters over curves and surfaces,
// recordings over time and parameter animators on a timer provider and clock driven by hand, and
// the formula parameter, curve and surface; their bindings, defaults and messages.
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureParamAnimation.h"
#include "Mirren/DataModel/CaptureSurfaceFromCurveOverTime.h"
#include "Mirren/DataModel/CurveFromParamOverTime.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"

#include "tests/Mirren/AppEngine/ParsedModelTestSupport.h"
#include "tests/Mirren/DataModel/ConvertedText.h"

namespace Mirren::AppEngine::Testing
{
namespace
{

using CStrings = std::vector<std::string>;
using DataModel::Objects::TakenText;
using ConstParam = ISkinModel::ConstParam;
using ConstCurve = ISkinModel::ConstCurve;
using ConstSurface = ISkinModel::ConstSurface;

// The registered object under id, as the creator's class.
template<typename T, typename Face>
T* FindAs(CParsedModel& parsed, const std::string& id)
{
    return dynamic_cast<T*>(parsed.Find<Face>(id));
}

TEST(ModelDerivedElementsTest, ValuesDeclaredBeforeTheirSourcesFollowThemAfterLinking)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("derived-values.xml", isPreParsing);
        EXPECT_TRUE(parsed.isParsed);
        EXPECT_EQ(parsed.Messages(), CStrings{});

        auto* const level = parsed.Find<ConstParam>("level");
        auto* const point = parsed.Find<ConstParam>("point");
        auto* const sum = parsed.Find<ConstParam>("sum");
        ASSERT_NE(level, nullptr);
        ASSERT_NE(point, nullptr);
        ASSERT_NE(sum, nullptr);
        // 2 * 3 + 1; 10 * 3 + 1; 1 + 2.
        EXPECT_EQ(level->GetValue(), 7.0);
        EXPECT_EQ(point->GetValue(), 31.0);
        EXPECT_EQ(sum->GetValue(), 3.0);
        // The curve value parameter is described by the curve's value axis.
        EXPECT_EQ(level->GetInfo().GetMax(), 100.0);
        EXPECT_STREQ(level->GetInfo().GetUnit(), "%");
        EXPECT_EQ(point->GetInfo().GetMax(), 200.0);
        EXPECT_EQ(sum->GetInfo().GetMax(), 20.0);
        EXPECT_STREQ(sum->GetInfo().GetUnit(), "dB");

        // Every source moves the values that read it, through the formulas too.
        parsed.P("knob").SetValue(4.0);
        EXPECT_EQ(level->GetValue(), 9.0);
        EXPECT_EQ(point->GetValue(), 41.0);
        parsed.P("gain").SetValue(5.0);
        EXPECT_EQ(level->GetValue(), 13.0);
        EXPECT_EQ(point->GetValue(), 45.0);
        parsed.P("a").SetValue(5.0);
        EXPECT_EQ(sum->GetValue(), 7.0);

        // "ramp" is a function of t with k bound: k * t.
        auto* const ramp = parsed.Find<ConstCurve>("ramp");
        ASSERT_NE(ramp, nullptr);
        EXPECT_EQ(ramp->GetValue().Evaluate(3.0), 6.0);
        parsed.P("k").SetValue(3.0);
        EXPECT_EQ(ramp->GetValue().Evaluate(3.0), 9.0);
        EXPECT_EQ(ramp->GetInfo().GetValueInfo().GetMax(), 50.0);

        // Names that are not the element's own variables are model objects, also "x" and "y".
        auto* const scaled = parsed.Find<ConstCurve>("scaled");
        auto* const mixed = parsed.Find<ConstSurface>("mixed");
        ASSERT_NE(scaled, nullptr);
        ASSERT_NE(mixed, nullptr);
        EXPECT_EQ(scaled->GetValue().Evaluate(2.0), 8.0);
        EXPECT_EQ(mixed->GetValue().Evaluate(2.0, 1.0), 11.0);
        parsed.P("y").SetValue(1.0);
        EXPECT_EQ(mixed->GetValue().Evaluate(2.0, 1.0), 3.0);
    }
}

TEST(ModelDerivedElementsTest, FormulaCurvesAndSurfacesHaveNoText)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("derived-values.xml", isPreParsing);
        auto* const ramp = parsed.Find<ConstCurve>("ramp");
        auto* const plane = parsed.Find<ConstSurface>("plane");
        ASSERT_NE(ramp, nullptr);
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(TakenText(ramp->GetValueAsText()), "");
        EXPECT_EQ(TakenText(plane->GetValueAsText()), "");
        parsed.P("k").SetValue(7.0);
        EXPECT_EQ(TakenText(ramp->GetValueAsText()), "");
    }
}

TEST(ModelDerivedElementsTest, FailingDerivedValuesAreReportedAndWhatWasMadeStays)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("derived-failures.xml", isPreParsing);
        EXPECT_FALSE(parsed.isParsed);
        // The formula's names are looked up parameters first, then curves, then surfaces.
        EXPECT_EQ(parsed.Messages(),
                  FailedParse({"Cannot create curve, an id field is missing.",
                               "Cannot create curve, id field is empty.",
                               "Cannot create surface, an id field is missing.",
                               "Cannot create parameter animator, id or param_id field is "
                               "empty.",
                               "p1: Unknown identifier (object does not exist).",
                               "c1: Unknown identifier (object does not exist).",
                               "s1: Unknown identifier (object does not exist)."}));

        // Registered anyway; the curve was bound, so its value axis describes the parameter.
        auto* const partial = parsed.Find<ConstParam>("partial");
        ASSERT_NE(partial, nullptr);
        EXPECT_EQ(partial->GetInfo().GetMax(), 8.0);
        EXPECT_NE(parsed.Find<ConstParam>("flat"), nullptr);
        EXPECT_NE(parsed.Find<ConstCurve>("lost"), nullptr);
        EXPECT_EQ(parsed.model.GetObjects().GetObject("aimless"), nullptr);
    }
}

TEST(ModelDerivedElementsTest, AnInvalidFormulaFailsAlsoWhenNothingRefersToIt)
{
    // Without a pre-parse every id counts as referenced; after the pre-parse of another model
    // none of these is.
    for (const char* referencing : {static_cast<const char*>(nullptr), "plain.xml"})
    {
        SCOPED_TRACE(referencing != nullptr);
        CParsedModel parsed("formulas-invalid.xml", false, referencing);
        EXPECT_FALSE(parsed.isParsed);
        EXPECT_EQ(parsed.Messages(), FailedParse({"Cannot create curve, invalid formula.",
                                                  "Cannot create param, invalid formula.",
                                                  "Cannot create surface, invalid formula."}));
        for (const char* id : {"badCurve", "badParam", "badSurface"})
            EXPECT_EQ(parsed.model.GetObjects().GetObject(id), nullptr) << id;
    }
}

TEST(ModelDerivedElementsTest, RecordingsFollowTheirSourcesOnTheTimerProvider)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("recordings.xml", isPreParsing);
        EXPECT_TRUE(parsed.isParsed);
        EXPECT_EQ(parsed.Messages(), CStrings{});
        using DataModel::Objects::CCaptureSurfaceFromCurveOverTime;
        using DataModel::Objects::CCurveFromParamOverTime;
        auto* const history = FindAs<CCurveFromParamOverTime, ConstCurve>(parsed, "history");
        auto* const held = FindAs<CCurveFromParamOverTime, ConstCurve>(parsed, "held");
        auto* const fall = FindAs<CCaptureSurfaceFromCurveOverTime, ConstSurface>(parsed, "fall");
        ASSERT_NE(history, nullptr);
        ASSERT_NE(held, nullptr);
        ASSERT_NE(fall, nullptr);
        // Only what the skin refers to is made after a pre-parse.
        EXPECT_EQ(parsed.Find<ConstCurve>("hidden") == nullptr, isPreParsing);

        // The span in seconds back from now: 5 by default.
        EXPECT_EQ(history->GetInfo().GetInputInfo().GetMin(), -5.0);
        EXPECT_EQ(held->GetInfo().GetInputInfo().GetMin(), -2.0);
        EXPECT_EQ(fall->GetInfo().GetXInfo().GetMin(), -5.0);
        EXPECT_STREQ(history->GetInfo().GetName(), "History");
        EXPECT_STREQ(history->GetInfo().GetComment(), "Level trace");
        EXPECT_STREQ(held->GetInfo().GetName(), "");
        EXPECT_EQ(TakenText(held->GetValueAsText()), "");
        EXPECT_FALSE(history->IsPaused());
        EXPECT_TRUE(held->IsPaused());

        parsed.P("level").SetValue(6.0);
        parsed.timers.AdvanceMs(200);
        EXPECT_EQ(history->GetValue().Evaluate(0.0), 6.0);
        // "shape" is its default 4 everywhere.
        EXPECT_EQ(fall->GetValue().Evaluate(0.0, 0.5), 4.0);
        // Paused: nothing recorded, the recording reads the parameter's default.
        EXPECT_EQ(held->GetValue().Evaluate(0.0), 2.0);

        // The switch is a boolean, "paused" by default as the element asked.
        ConstParam* const paused = parsed.Find<ConstParam>("held.paused");
        ASSERT_NE(paused, nullptr);
        EXPECT_EQ(paused->GetInfo().GetType(), DataModel::Objects::kParamTypeBoolean);
        EXPECT_EQ(paused->GetInfo().GetDefault(), 1.0);
        EXPECT_EQ(TakenText(paused->GetValueAsText()), "paused");
        parsed.P("held.paused").SetValue(0.0);
        EXPECT_FALSE(held->IsPaused());
        EXPECT_EQ(TakenText(paused->GetValueAsText()), "running");
        parsed.timers.AdvanceMs(200);
        EXPECT_EQ(held->GetValue().Evaluate(0.0), 6.0);
    }
}

TEST(ModelDerivedElementsTest, FailingRecordingsAreReported)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("recordings-failing.xml", isPreParsing);
        EXPECT_FALSE(parsed.isParsed);
        EXPECT_EQ(parsed.Messages(),
                  FailedParse(
                      {"CURVE_FROM_PARAM_OVER_TIME, 'param_id' is missing (" + parsed.file + ":6)",
                       "shape: Unknown read only parameter identifier (wrong object "
                       "type)."}));
        // Both are registered; neither records anything.
        EXPECT_NE(parsed.Find<ConstCurve>("wrong"), nullptr);
        EXPECT_NE(parsed.Find<ConstCurve>("unnamed"), nullptr);

        // A curve recording with an empty id fails the parse without a message of its own.
        CParsedModel empty("recording-empty-id.xml", isPreParsing);
        EXPECT_FALSE(empty.isParsed);
        EXPECT_EQ(empty.Messages(), FailedParse({}));
    }
}

TEST(ModelDerivedElementsTest, AnimatorsGlideTheirParametersAndPauseWithTheModel)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("param-animators.xml", isPreParsing);
        // The failed description read of "loose" is reported, and its element still succeeds.
        EXPECT_TRUE(parsed.isParsed);
        EXPECT_EQ(parsed.Messages(), CStrings{"0|missing wav_file_loader attribute"});
        using Animation = DataModel::Objects::CCaptureParamAnimation;
        const struct
        {
            const char* id;
            int durationMs;
        } kDurations[] = {{"glide", 400}, {"usual", 250}, {"plain", 250}, {"loose", 250}};
        for (const auto& c : kDurations)
        {
            SCOPED_TRACE(c.id);
            auto* const animation = FindAs<Animation, ConstParam>(parsed, c.id);
            ASSERT_NE(animation, nullptr);
            EXPECT_EQ(animation->GetDuration(), c.durationMs);
        }
        // Bound to its target: its description.
        EXPECT_EQ(parsed.P("glide").GetInfo().GetMax(), 100.0);

        parsed.P("glide").SetValue(60.0);
        parsed.timers.AdvanceMs(200);
        EXPECT_DOUBLE_EQ(parsed.P("target").GetValue(), 30.0);
        parsed.timers.AdvanceMs(200);
        EXPECT_EQ(parsed.P("target").GetValue(), 60.0);

        // Paused with the model's links: the movement waits for the model.
        parsed.model.SetEnabled(false);
        parsed.P("glide").SetValue(20.0);
        parsed.timers.AdvanceMs(1000);
        EXPECT_EQ(parsed.P("target").GetValue(), 60.0);
        parsed.model.SetEnabled(true);
        parsed.timers.AdvanceMs(1000);
        EXPECT_EQ(parsed.P("target").GetValue(), 20.0);
    }
}

TEST(ModelDerivedElementsTest, APinnedTypeOutlivesTheTargetsDescription)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("param-animators.xml", isPreParsing);
        const auto& info = parsed.P("stepped").GetInfo();
        EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeInteger);
        EXPECT_EQ(parsed.P("stepped").GetValue(), 2.5);
        auto* const count = dynamic_cast<DataModel::Objects::CCaptureParam*>(&parsed.P("count"));
        ASSERT_NE(count, nullptr);
        count->GetWritableInfo().SetMax(20.0);
        EXPECT_EQ(info.GetMax(), 20.0);
        EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeInteger);
        // Not pinned: the target's type.
        EXPECT_EQ(parsed.P("plain").GetInfo().GetType(), DataModel::Objects::kParamTypeReal);
    }
}

} // namespace
} // namespace Mirren::AppEngine::Testing
