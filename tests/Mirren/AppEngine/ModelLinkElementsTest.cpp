// The link and connection elements read from fixtures with the real parser, factory and creators,
// each without and with a pre-parse pass: their attributes, what the linked values do after the
// linking step, the multiple links' combinations and the links' sub-objects.
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/Math/Function.h"

#include "tests/Mirren/AppEngine/ParsedModelTestSupport.h"
#include "tests/Mirren/DataModel/CaptureProbes.h"
#include "tests/Mirren/DataModel/ConvertedText.h"

#include <cmath>
#include <memory>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CStrings = std::vector<std::string>;

// Reads links and connections that each lack one end. Every such element must be reported by its
// tag and the missing attribute, and the messages must contain nothing more.
TEST(ModelLinkElementsTest, AMissingEndIsNamedAndNothingIsQueued)
{
    // The order matters, because the whole message list is compared, not just its contents.
    const CStrings kFullPass = {"PARAM_LINK: invalid link, missing to attribute.",
                                "PARAM_LINK: invalid link, missing from attribute.",
                                "CURVE_LINK: invalid link, missing to attribute.",
                                "PARAM_CONNECTION: invalid connection, missing id2 attribute.",
                                "PARAM_CONNECTION: invalid connection, missing id1 attribute.",
                                "STRING_MULTI_LINK: invalid link, missing to attribute."};
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("link-ends.xml", isPreParsing);
        EXPECT_FALSE(parsed.isParsed);
        // The pre-parse pass reports the same ends before the full pass does.
        CStrings errors = isPreParsing ? kFullPass : CStrings{};
        // With a pre-parse pass the list holds the six errors twice, 12 in all; without one it
        // holds them once.
        errors.insert(errors.end(), kFullPass.begin(), kFullPass.end());
        EXPECT_EQ(parsed.Messages(), FailedParse(errors));
    }
}

// Reads one fixture of numbered links, where link n joins source "sn" to target "tn", and checks
// each target first as binding left it and then after its source has moved.
TEST(ModelLinkElementsTest, ParamLinkAttributesByTable)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("param-links.xml", isPreParsing);
        EXPECT_FALSE(parsed.isParsed);
        // The two messages stand for the invalid formulas of links 9 and 10. Unlike missing ends
        // they appear once in both modes, so the pre-parse pass does not report them.
        EXPECT_EQ(parsed.Messages(),
                  FailedParse({"Cannot create curve for link, invalid formula.",
                               "Cannot create curve for link, invalid formula."}));

        // After binding, every source at 4.
        const struct
        {
            int link;
            double bound;
        } kBound[] = {
            {1, 4.0},             // plain: the target takes the source at binding
            {2, 0.0},             // "modify": not until the source changes
            {3, 4.0},             // "Modify" is not the word
            {4, 4.0},             // "DIFF": the normal mode
            {5, 0.0},             // "diff": moves only by changes
            {6, 4.0},             // normalized "yes": raw values
            {7, 40.0},            // normalized "true": the same position
            {8, 9.0},             // 2 * v + 1
            {9, 4.0},             // invalid formula: identity, the square curve ignored
            {10, 0.0},            // invalid formula, disabled
            {11, 4.0}, {12, 0.0}, // disabled
        };
        // Must run before any source is written, since it checks the state that binding alone
        // produced.
        for (const auto& c : kBound)
        {
            SCOPED_TRACE(c.link);
            EXPECT_EQ(parsed.P("t" + std::to_string(c.link)).GetValue(), c.bound);
        }

        // After each source moves to 6 (the diff target started at 0 and moves by 2).
        const struct
        {
            int link;
            // For example, link 8 computes 2 * 6 + 1 = 13, link 5 adds the change 6 - 4 = 2 to its
            // 0, and link 7 goes to the same relative position, 60. Disabled links 10 and 12 stay
            // at 0.
            double changed;
        } kChanged[] = {{2, 6.0}, {5, 2.0}, {7, 60.0}, {8, 13.0}, {10, 0.0}, {12, 0.0}};
        for (const auto& c : kChanged)
        {
            SCOPED_TRACE(c.link);
            const std::string index = std::to_string(c.link);
            // Each source moves just before its own target is checked, so a wrong value points to
            // that one link.
            parsed.P("s" + index).SetValue(6.0);
            EXPECT_EQ(parsed.P("t" + index).GetValue(), c.changed);
        }

        // The failed element kept its link, its bindings and its enabled state.
        parsed.P("l10.enabled").SetValue(1.0);
        EXPECT_EQ(parsed.P("t10").GetValue(), 6.0);
    }
}

// Beginning a capture on a source must begin one on its target, and ending it must end that too,
// unless the link is disabled.
TEST(ModelLinkElementsTest, SourceGesturesReachTheTargetOnlyWhileTheLinkIsEnabled)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        // This is the fixture with the two invalid formulas, so the parse result is false here as
        // well; the links tried below are not affected by it.
        CParsedModel parsed("param-links.xml", isPreParsing);
        // Link 1 is enabled, 11 forwards although capture_enabled is "no", 12 is disabled.
        for (const char* index : {"1", "11", "12"})
            parsed.P(std::string("s") + index).BeginCapture();
        EXPECT_TRUE(parsed.P("t1").IsCaptured());
        EXPECT_TRUE(parsed.P("t11").IsCaptured());
        EXPECT_FALSE(parsed.P("t12").IsCaptured());
        parsed.P("s1").EndCapture();
        EXPECT_FALSE(parsed.P("t1").IsCaptured());
    }
}

// For each curve name in the fixture, the bound target must equal the forward function of that
// curve at 0.3, the value the sources hold.
TEST(ModelLinkElementsTest, EachResponseCurveNameMapsTheSource)
{
    // The last case is spelled with a capital and must fall back to the linear curve, so the names
    // are matched by case.
    const struct
    {
        const char* name;
        DataModel::ResponseCurve curve;
    } kCases[] = {
        {"exp", DataModel::kResponseCurveExp},
        {"log", DataModel::kResponseCurveLog},
        {"exp1", DataModel::kResponseCurveExp1},
        {"log1", DataModel::kResponseCurveLog1},
        {"exp2", DataModel::kResponseCurveExp2},
        {"log2", DataModel::kResponseCurveLog2},
        {"exp3", DataModel::kResponseCurveExp3},
        {"log3", DataModel::kResponseCurveLog3},
        {"square", DataModel::kResponseCurveSquare},
        {"square_root", DataModel::kResponseCurveSquareRoot},
        {"Square", DataModel::kResponseCurveLinear},
    };
    for (const bool isPreParsing : kPreParseModes)
    {
        CParsedModel parsed("response-curves.xml", isPreParsing);
        EXPECT_TRUE(parsed.isParsed);
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(std::string(c.name) + (isPreParsing ? " pre-parsed" : ""));
            // The expectation comes from the same function table that the program offers, so the
            // loop checks which curve a name selects and not the shape of the curve.
            const double expected =
                DataModel::GetResponseCurveFunctions(c.curve).forward->Evaluate(0.3);
            EXPECT_DOUBLE_EQ(parsed.P(std::string("c_") + c.name).GetValue(), expected);
        }
        // The names give distinct curves: the linear one leaves the value.
        EXPECT_DOUBLE_EQ(parsed.P("c_Square").GetValue(), 0.3);
        EXPECT_NE(parsed.P("c_square").GetValue(), 0.3);
    }
}

// One link names a text object where a parameter is needed. The error names that object, the
// target keeps its own 3, and the element that follows is still created.
TEST(ModelLinkElementsTest, ASourceOfTheWrongKindIsReportedAndLeftUnbound)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("link-wrong-kind.xml", isPreParsing);
        EXPECT_FALSE(parsed.isParsed);
        // The kind of the source is checked once only: the message is single even when a pre-parse
        // pass came first.
        EXPECT_EQ(parsed.Messages(),
                  FailedParse({"label: Unknown read only parameter identifier (wrong object "
                               "type)."}));
        EXPECT_EQ(parsed.P("gain").GetValue(), 3.0);
        EXPECT_NE(parsed.Find<CParsedModel::Param>("after"), nullptr);
    }
}

// Writes to either end must reach the other. The ends have different ranges, which shows whether a
// value limited at one end is written back to the end it came from.
TEST(ModelLinkElementsTest, ConnectionsWorkBothWaysAndWriteBackClampedValues)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("param-connections.xml", isPreParsing);
        EXPECT_TRUE(parsed.isParsed);
        EXPECT_EQ(parsed.Messages(), CStrings{});

        // Goes from the second end to the first; the cases below go the opposite way.
        parsed.P("plain2").SetValue(3.0);
        EXPECT_EQ(parsed.P("plain1").GetValue(), 3.0);
        // 8 is beyond the second end's range: it takes 5, which the constraint writes back.
        const struct
        {
            const char* prefix;
            // The value the first end is left with after 8 is written to it. "plain" and "no" are
            // pulled back to the 5 the second end could take, while "free" keeps its 8.
            double first;
        } kCases[] = {{"plain", 5.0}, {"free", 8.0}, {"no", 5.0}};
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(c.prefix);
            parsed.P(std::string(c.prefix) + "1").SetValue(8.0);
            EXPECT_EQ(parsed.P(std::string(c.prefix) + "2").GetValue(), 5.0);
            EXPECT_EQ(parsed.P(std::string(c.prefix) + "1").GetValue(), c.first);
        }

        // The difference mode moves the other end by the change, within its range.
        parsed.P("moved1").SetValue(8.0);
        EXPECT_EQ(parsed.P("moved2").GetValue(), 5.0);
        parsed.P("moved1").SetValue(6.0);
        EXPECT_EQ(parsed.P("moved2").GetValue(), 3.0);
    }
}

// The timers are driven by hand through AdvanceMs, so the glides can be checked at exact moments
// without waiting.
TEST(ModelLinkElementsTest, TextLinkFollowsItsTemplateAndAnimatedLinksGlide)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("text-and-animated-links.xml", isPreParsing);
        EXPECT_TRUE(parsed.isParsed);
        EXPECT_EQ(parsed.Messages(), CStrings{});
        auto* const shown = parsed.Find<CParsedModel::String>("shown");
        ASSERT_NE(shown, nullptr);
        EXPECT_STREQ(shown->GetValue(), "Level 1.50 dB");

        // Both animated links tick at their 20 ms period.
        EXPECT_EQ(parsed.timers.GetTimerCount(), 2);
        parsed.P("goal").SetValue(60.0);
        // Both targets glide from 0 to 60. After 100 ms the slow one has done a third, 60 * 100 /
        // 300 = 20, and the usual one 60 * 100 / 250 = 24.
        parsed.timers.AdvanceMs(100);
        // 100 of 300 ms, and of the link's own 250 ms.
        EXPECT_DOUBLE_EQ(parsed.P("slow").GetValue(), 20.0);
        EXPECT_DOUBLE_EQ(parsed.P("usual").GetValue(), 24.0);
        // Brings the total to 260 ms, the first 20 ms tick past 250, so one glide is complete
        // while the 300 ms one is still short of its goal.
        parsed.timers.AdvanceMs(160);
        EXPECT_EQ(parsed.P("usual").GetValue(), 60.0);
        EXPECT_LT(parsed.P("slow").GetValue(), 60.0);
        // At 300 ms in total the slow glide ends, exactly on the goal and not merely near it,
        // hence the plain EXPECT_EQ.
        parsed.timers.AdvanceMs(40);
        EXPECT_EQ(parsed.P("slow").GetValue(), 60.0);
    }
}

// Each target combines the same three sources by a different rule. Relations give 1 or 0 and must
// hold between all neighbours in binding order, so swapping 1, 2, 3 for 3, 2, 1 turns "<" from 1
// to 0.
TEST(ModelLinkElementsTest, ParamMultiLinkCombinesItsSourcesInBindingOrder)
{
    // The position of a name here selects its column in expected, so both lists have to be changed
    // together. "unknown" and "none" give the mean.
    const char* const kNames[] = {"mean", "max", "min", "-max", "-min",    "-mean", "<",
                                  "<=",   ">",   ">=",  "=",    "unknown", "none"};
    const struct
    {
        double a, b, c;
        // For 2, 2, 5 the mean is 9 / 3 = 3, and "<" gives 0 because 2 < 2 fails, while "<=" gives
        // 1. "=" needs all three alike, so only the 4, 4, 4 row has a 1 there.
        double expected[13];
    } kCases[] = {
        {1, 2, 3, {2, 3, 1, -3, -1, -2, 1, 1, 0, 0, 0, 2, 2}},
        {3, 2, 1, {2, 3, 1, -3, -1, -2, 0, 0, 1, 1, 0, 2, 2}},
        {2, 2, 5, {3, 5, 2, -5, -2, -3, 0, 1, 0, 0, 0, 3, 3}},
        {4, 4, 4, {4, 4, 4, -4, -4, -4, 0, 1, 0, 1, 1, 4, 4}},
    };
    for (const bool isPreParsing : kPreParseModes)
    {
        CParsedModel parsed("param-multi-links.xml", isPreParsing);
        EXPECT_TRUE(parsed.isParsed);
        EXPECT_EQ(parsed.Messages(), CStrings{});
        for (const auto& c : kCases)
        {
            // The sources change one at a time and the targets may pass through mixed results, so
            // nothing is checked until all three are set.
            parsed.P("a").SetValue(c.a);
            parsed.P("b").SetValue(c.b);
            parsed.P("c").SetValue(c.c);
            for (size_t i = 0; i < std::size(kNames); ++i)
            {
                SCOPED_TRACE(std::string(kNames[i]) + " over " + std::to_string(c.a) + ";" +
                             std::to_string(c.b) + ";" + std::to_string(c.c) +
                             (isPreParsing ? " pre-parsed" : ""));
                EXPECT_DOUBLE_EQ(parsed.P(std::string("r_") + kNames[i]).GetValue(), c.expected[i]);
            }
            // A single source stands in every order relation to itself.
            for (const char* relation : {"<", "<=", ">", ">=", "="})
                EXPECT_EQ(parsed.P(std::string("one_") + relation).GetValue(), 1.0) << relation;
        }
    }
}

// A source value outside the trigger bounds must leave the target as it was. For "gated" the
// values 8 and 1 are ignored and 4 stays, until 6 gets through.
TEST(ModelLinkElementsTest, TriggerBoundsGateTheUpdates)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("param-multi-links.xml", isPreParsing);
        // The steps build on each other within one model, since an ignored write is recognised by
        // the value the step before left behind. Their order cannot be changed freely.
        const struct
        {
            const char* source;
            double written;
            const char* target;
            double expected;
        } kSteps[] = {
            {"g", 4.0, "gated", 4.0}, {"g", 8.0, "gated", 4.0}, {"g", 1.0, "gated", 4.0},
            {"g", 6.0, "gated", 6.0}, {"h", -3.0, "low", 5.0},  {"h", 3.0, "low", 3.0},
            {"h", 0.0, "low", 0.0},
        };
        for (const auto& step : kSteps)
        {
            SCOPED_TRACE(std::string(step.source) + " " + std::to_string(step.written));
            parsed.P(step.source).SetValue(step.written);
            EXPECT_EQ(parsed.P(step.target).GetValue(), step.expected);
        }
    }
}

// Covers the curve operators, including division by zero, and texts joined with and without a
// separator. Two sources in the fixture do not exist, so the parse fails, but the rest must still
// work.
TEST(ModelLinkElementsTest, CurveAndStringMultiLinksCombineTheirSources)
{
    // The figures fit sources of 6, 2 and 1 taken from left to right: 6 + 2 + 1 = 9, 6 - 2 - 1 =
    // 3, 6 * 2 * 1 = 12 and 6 / 2 / 1 = 3. An unknown operator gives the sum, and k_none evaluates
    // to 0.
    const struct
    {
        const char* target;
        double expected;
    } kCurves[] = {
        {"k_+", 9.0},       {"k_-", 3.0},         {"k_*", 12.0},   {"k_/", 3.0},
        {"k_unknown", 9.0}, {"k_zero", INFINITY}, {"k_none", 0.0},
    };
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("curve-and-string-multi-links.xml", isPreParsing);
        EXPECT_FALSE(parsed.isParsed);
        EXPECT_EQ(parsed.Messages(),
                  FailedParse({"nothing1: Unknown identifier (object does not exist).",
                               "nothing2: Unknown identifier (object does not exist)."}));
        for (const auto& c : kCurves)
        {
            SCOPED_TRACE(c.target);
            auto* const curve = parsed.Find<CParsedModel::Curve>(c.target);
            ASSERT_NE(curve, nullptr);
            // Two positions are tried, as the expected result is the same at each.
            for (const double x : {0.0, 0.5})
                EXPECT_EQ(curve->GetValue().Evaluate(x), c.expected);
        }
        // Kept out of the table because NaN is unequal to itself, so EXPECT_EQ could never pass
        // for it; infinity does compare equal and can stay there.
        auto* const undefined = parsed.Find<CParsedModel::Curve>("k_nan");
        ASSERT_NE(undefined, nullptr);
        EXPECT_TRUE(std::isnan(undefined->GetValue().Evaluate(0.5)));

        EXPECT_STREQ(parsed.Find<CParsedModel::String>("dashed")->GetValue(), "ab-cd");
        EXPECT_STREQ(parsed.Find<CParsedModel::String>("joined")->GetValue(), "abcd");
    }
}

// A multiple link follows its sources from its binding on, as a single link does, unless its
// trigger condition is exactly "modify": then its target keeps its own value until a source
// changes.
TEST(ModelLinkElementsTest, MultiLinksWaitForAChangeOnlyWithTheModifyCondition)
{
    // The bound values tell the two behaviours apart: 3 and "abcd" are combinations of the
    // sources, while 7 and "x" are what the "modify" targets held by themselves. Any other word,
    // as in "other", acts like no condition.
    const struct
    {
        const char* name;
        double boundParam;
        const char* boundText;
    } kCases[] = {
        {"plain", 3.0, "abcd"},
        {"modify", 7.0, "x"},
        {"other", 3.0, "abcd"},
    };
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("multi-link-triggers.xml", isPreParsing);
        EXPECT_TRUE(parsed.isParsed);
        EXPECT_EQ(parsed.Messages(), CStrings{});
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(parsed.P(std::string("p_") + c.name).GetValue(), c.boundParam);
            EXPECT_STREQ(parsed.Find<CParsedModel::String>(std::string("s_") + c.name)->GetValue(),
                         c.boundText);
        }
        // Once a source moves, every link has pushed the combination.
        parsed.P("a").SetValue(6.0);
        parsed.Find<CParsedModel::String>("first")->SetValue("ef");
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(parsed.P(std::string("p_") + c.name).GetValue(), 5.0);
            EXPECT_STREQ(parsed.Find<CParsedModel::String>(std::string("s_") + c.name)->GetValue(),
                         "efcd");
        }
    }
}

// None of the sources a, b and c exists, so each attempt to bind one leaves an error, and the
// order of those errors shows the order of binding.
TEST(ModelLinkElementsTest, MultiLinkSourcesAreBoundInTheirOrder)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("multi-link.xml", isPreParsing);
        // This error comes from both passes, but the unknown identifiers only once, after it, as
        // the sources are not looked up during the pre-parse pass.
        const CStrings missingTo = {"PARAM_MULTI_LINK: invalid link, missing to attribute."};
        CStrings errors = isPreParsing ? missingTo : CStrings{};
        errors.insert(errors.end(), missingTo.begin(), missingTo.end());
        for (const char* id : {"a", "b", "c"})
            errors.push_back(std::string(id) + ": Unknown identifier (object does not exist).");
        EXPECT_EQ(parsed.Messages(), FailedParse(errors));
    }
}

// Links and connections offer their settings as parameters under their own id, such as "pl.mode"
// and "pl.enabled". The test writes these and watches the linked values, and each step starts from
// the state the previous one left.
TEST(ModelLinkElementsTest, LinkSubObjects)
{
    for (const bool isPreParsing : kPreParseModes)
    {
        SCOPED_TRACE(isPreParsing);
        CParsedModel parsed("link-sub-objects.xml", isPreParsing);
        EXPECT_TRUE(parsed.isParsed);
        EXPECT_EQ(parsed.Messages(), CStrings{});
        // Only what the skin refers to, once a pre-parse pass has said what that is.
        EXPECT_EQ(parsed.Find<CParsedModel::Param>("quiet.mode") != nullptr, !isPreParsing);

        CParsedModel::Param& mode = parsed.P("pl.mode");
        EXPECT_STREQ(mode.GetInfo().GetName(), "Link mode");
        EXPECT_EQ(mode.GetInfo().GetType(), DataModel::Objects::kParamTypeBoolean);
        EXPECT_EQ(mode.GetInfo().GetDefault(), 0.0);
        // This link is set to the difference mode, so its switch has 1 both as default and as
        // value, unlike the 0 of "pl.mode".
        EXPECT_EQ(parsed.P("pd.mode").GetInfo().GetDefault(), 1.0);
        EXPECT_EQ(parsed.P("pd.mode").GetValue(), 1.0);
        EXPECT_EQ(DataModel::Objects::TakenText(mode.GetValueAsText()), "normal");

        // Writing 1 switches to the difference mode: the target moves by the change only.
        EXPECT_EQ(parsed.P("t").GetValue(), 4.0);
        // In difference mode the target can be set apart from its source. It goes to 50, and the
        // source's step from 4 to 6 then adds 2, which gives 52.
        mode.SetValue(1.0);
        parsed.P("t").SetValue(50.0);
        parsed.P("s").SetValue(6.0);
        EXPECT_EQ(parsed.P("t").GetValue(), 52.0);
        // Back in normal mode the target must take the source's 6 at once, with no new change of
        // the source.
        mode.SetValue(0.0);
        EXPECT_EQ(parsed.P("t").GetValue(), 6.0);

        // Reversing takes effect at once too: 94 is 100 - 6, the source's value counted from the
        // other end of a range of 0 to 100.
        parsed.P("pl.reverse").SetValue(1.0);
        EXPECT_EQ(parsed.P("t").GetValue(), 94.0);
        // Each link has a switch of its own: turning this one off must leave "ml.enabled" on.
        parsed.P("pl.enabled").SetValue(0.0);
        EXPECT_EQ(parsed.P("ml.enabled").GetValue(), 1.0);
        parsed.P("ml.enabled").SetValue(0.0);
        // Both links are now disabled, so the source's 1 reaches neither: t keeps the reversed 94
        // and w the 6 it had followed before.
        parsed.P("s").SetValue(1.0);
        EXPECT_EQ(parsed.P("t").GetValue(), 94.0);
        EXPECT_EQ(parsed.P("w").GetValue(), 6.0);

        // The connection's switch shows its mode: differences, limited to the narrow end, until
        // 0 sets the normal mode.
        CParsedModel::Param& connectionMode = parsed.P("pc.mode");
        EXPECT_EQ(connectionMode.GetValue(), 1.0);
        // The write of 80 takes c2 to its upper limit, and the step of -10 down to 70 then brings
        // it to 40, so the limit is 50. Copying 70 would have left it at 50.
        parsed.P("c1").SetValue(80.0);
        parsed.P("c1").SetValue(70.0);
        EXPECT_EQ(parsed.P("c2").GetValue(), 40.0);
        // In normal mode c2 takes the value itself, 20; the change of -50 from 70 to 20 no longer
        // counts.
        connectionMode.SetValue(0.0);
        parsed.P("c1").SetValue(20.0);
        EXPECT_EQ(parsed.P("c2").GetValue(), 20.0);
    }
}

} // namespace
} // namespace Mirren::AppEngine::Testing
