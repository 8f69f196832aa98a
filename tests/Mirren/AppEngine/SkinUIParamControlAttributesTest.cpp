// The attributes of parameter controls through the builder: the position mapping settings read
// under an axis prefix, the zoom values a skin refers to, a widget control's fine ratio and the
// order in which the skin and the control's own values hear of a gesture, a meter's value and
// the axes of surfaces and curves.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Command.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/Controls/CurveViewer.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/Controls/ParamViewer.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"
#include "Mirren/DataModel/Controls/SurfaceViewer.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::Controls::CParamControl;
using DataModel::Controls::CParamViewerConfig;

// Builds an attribute set from literal pairs. An absent attribute is expressed by leaving its pair
// out; the table-driven tests that use null for "absent" skip SetValue themselves instead.
Containers::CNamedAttributes
ParamControlAttributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : values)
        attributes.SetValue(name, value);
    return attributes;
}

// A configuration that keeps the settings the interface only sets.
class CRecordingParamViewerConfig final : public CParamViewerConfig
{
public:
    // Each override notes the argument and then forwards it, so the configuration still behaves as
    // the real one while the test can read what was set.
    void SetResponseCurve(int curve) override
    {
        responseCurve = curve;
        CParamViewerConfig::SetResponseCurve(curve);
    }
    void SetLogScale(bool isLog) override
    {
        isLogScale = isLog;
        CParamViewerConfig::SetLogScale(isLog);
    }
    void SetUseParameterCurve(bool isUsing) override
    {
        isUsingParameterCurve = isUsing;
        CParamViewerConfig::SetUseParameterCurve(isUsing);
    }
    void SetPositionsZoomBaseFactor(int factor) override
    {
        baseFactor = factor;
        CParamViewerConfig::SetPositionsZoomBaseFactor(factor);
    }
    void SetMaxPositionsZoom(int maxZoom) override
    {
        maxPositionsZoom = maxZoom;
        CParamViewerConfig::SetMaxPositionsZoom(maxZoom);
    }

    // The starting values differ from the defaults the tests expect, for example true against an
    // expected false for the logarithmic scale and -100 against 1 for the base factor. A setter
    // that is never called therefore shows up as a failure instead of passing by chance.
    int responseCurve = -100;
    bool isLogScale = true;
    bool isUsingParameterCurve = false;
    int baseFactor = -100;
    int maxPositionsZoom = -100;
};

// Appends its name to a shared trace each time it runs.
class CTraceListener final : public Core::ICommand
{
public:
    // Keeps a reference to the trace and the bare name pointer, so both must outlive the listener.
    // Several listeners share one trace, which is what makes their relative order visible.
    CTraceListener(std::vector<std::string>& trace, const char* name) : trace(trace), name(name)
    {
    }
    void Execute() override { trace.emplace_back(name); }

private:
    std::vector<std::string>& trace;
    const char* name;
};

// Tests call the handler's attribute functions directly on controls and configurations owned by
// the fixture or the test, without building widgets. What an element exposes is then looked up in
// the skin's model by id. The order of the members matters: the controls come first, then what the
// skin is built from, then the skin, and the handler last.
class SkinUIParamControlAttributesTest : public ::testing::Test
{
protected:
    // The handler takes pointers to the log, the parser and the skin. They are declared before it
    // and so are already constructed when it is made.
    SkinUIParamControlAttributesTest()
        : handler(std::make_unique<CSkinUIElementsHandler>(&log, &parser, &skinData, nullptr,
                                                           nullptr))
    {
    }
    // The model's values over the fixture's controls go first.
    ~SkinUIParamControlAttributesTest() override
    {
        // The handler points to the skin, so it goes before the skin is unloaded. Both steps
        // happen here, ahead of the destruction of the members, while the controls that the
        // model's values watch still exist.
        handler.reset();
        skinData.Unload();
    }

    ISkinModel& Model() { return *skinData.GetSkinModel(); }
    // Marks ids as wanted by the skin. A value that nobody refers to is not exposed, so a test has
    // to call this before it applies the attributes.
    void Refer(std::initializer_list<const char*> ids)
    {
        for (const char* id : ids)
            Model().GetRequiredIds().Add(id);
    }
    // Finds a writable value, or null. A value exposed as read-only is not found here but through
    // FindConstParam, and the meter test relies on that difference.
    ISkinModel::Param* FindParam(const char* id)
    {
        return Model().GetObjects().GetTypedObject<ISkinModel::Param>(id, false);
    }
    ISkinModel::ConstParam* FindConstParam(const char* id)
    {
        return Model().GetObjects().GetTypedObject<ISkinModel::ConstParam>(id, false);
    }

    // What the skin's values and capture sources watch: declared before the skin, which they
    // outlive.
    std::deque<CParamControl> controls;
    // Tests that expose an axis use these members and not locals, because the exposed values go on
    // watching the configuration until the skin is unloaded, which is after the test body has
    // ended.
    CParamViewerConfig xConfig;
    CParamViewerConfig yConfig;
    DataModel::Controls::CParamViewer meter;
    DataModel::Controls::CSurfaceViewer surface;
    DataModel::Controls::CCurveViewer xCurve;
    DataModel::Controls::CCurveViewer yCurve;
    System::Testing::CManualTimerProvider timers;
    System::CMutexThreadInvoker modelInvoker;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    // Takes the addresses of the timers, the invoker and the log, so it must stay below them;
    // members are destroyed in reverse order and the skin then goes before what it uses.
    CGUISkinData skinData{&timers, &modelInvoker, nullptr, nullptr, &log};
    std::unique_ptr<CSkinUIElementsHandler> handler;
};

TEST_F(SkinUIParamControlAttributesTest, PositionsCountIsAtLeastTheCallersMinimum)
{
    struct CCase
    {
        const char* count; // null: absent
        int minimum;
        int expected;
    };
    // The configuration starts at 7. A count of "1" with a minimum of 2 is raised to 2, while an
    // absent count or "-1" with a minimum of 0 leaves the 7 alone. An absent count with a minimum
    // of 2 gives 2 and not 7, so a minimum replaces the old value even when the attribute is
    // missing.
    const CCase cases[] = {
        {"5", 2, 5}, {"1", 2, 2}, {nullptr, 0, 7}, {nullptr, 2, 2}, {"-1", 0, 7}, {"12", 0, 12},
    };
    for (const CCase& c : cases)
    {
        CParamViewerConfig config;
        config.SetPositionsCount(7);
        Containers::CNamedAttributes attributes;
        if (c.count != nullptr)
            attributes.SetValue("positions_count", c.count);
        EXPECT_TRUE(handler->ApplyParamControlSettings(config, attributes, "", c.minimum));
        EXPECT_EQ(config.GetPositionsCount(), c.expected)
            << (c.count != nullptr ? c.count : "(absent)") << " minimum " << c.minimum;
    }
}

TEST_F(SkinUIParamControlAttributesTest, ResponseCurveWordsAreExact)
{
    struct CCase
    {
        const char* word; // null: absent
        int expected;
    };
    // Words are matched with their case: "log" selects its curve, but "Log" falls back to linear
    // just as a missing attribute does.
    const CCase cases[] = {
        {"log3", DataModel::kResponseCurveLog3},
        {"log2", DataModel::kResponseCurveLog2},
        {"log1", DataModel::kResponseCurveLog1},
        {"square_root", DataModel::kResponseCurveSquareRoot},
        {"log", DataModel::kResponseCurveLog},
        {"exp", DataModel::kResponseCurveExp},
        {"square", DataModel::kResponseCurveSquare},
        {"exp1", DataModel::kResponseCurveExp1},
        {"exp2", DataModel::kResponseCurveExp2},
        {"exp3", DataModel::kResponseCurveExp3},
        {"Log", DataModel::kResponseCurveLinear},
        {nullptr, DataModel::kResponseCurveLinear},
    };
    for (const CCase& c : cases)
    {
        CRecordingParamViewerConfig config;
        Containers::CNamedAttributes attributes;
        if (c.word != nullptr)
            attributes.SetValue("y_response_curve", c.word);
        // The attribute is set as "y_response_curve", so the word is found only if the prefix is
        // joined in front of the name.
        handler->ApplyParamControlSettings(config, attributes, "y_", 0);
        EXPECT_EQ(config.responseCurve, c.expected) << (c.word != nullptr ? c.word : "(absent)");
    }
}

TEST_F(SkinUIParamControlAttributesTest, SettingsTakeTheirDefaultsWithoutAttributes)
{
    CRecordingParamViewerConfig config;
    // Every setting is first moved off its default, so the checks prove that missing attributes
    // write the defaults and do not just leave the old values. The positions count behaves
    // differently and can keep its value.
    config.SetZoom(3.0);
    config.SetOffset(0.5);
    config.SetReverse(true);
    config.EnablePositionsZoom(true);
    // A null prefix is accepted and reads the plain names, as an empty one does.
    EXPECT_TRUE(handler->ApplyParamControlSettings(config, ParamControlAttributes({}), nullptr, 0));
    EXPECT_EQ(config.GetZoom(), 1.0);
    EXPECT_EQ(config.GetOffset(), 0.0);
    EXPECT_FALSE(config.IsReversed());
    EXPECT_FALSE(config.IsPositionsZoomEnabled());
    EXPECT_EQ(config.baseFactor, 1);
    EXPECT_EQ(config.maxPositionsZoom, -1);
    EXPECT_FALSE(config.isLogScale);
    EXPECT_TRUE(config.isUsingParameterCurve);
}

TEST_F(SkinUIParamControlAttributesTest, SettingsAreReadUnderThePrefixOnly)
{
    // All settings stand under "x_" except one plain "scale". Reading under "y_" must find none of
    // them, and the plain "scale" is there to show that there is no fallback to the name without
    // its prefix.
    const auto attributes = ParamControlAttributes({
        {"x_zoom", "4"},
        {"x_offset", "0.25"},
        {"x_reverse", "true"},
        {"x_enable_positions_zoom", "1"},
        {"x_positions_zoom_base_factor", "3"},
        {"x_max_positions_zoom", "8"},
        {"x_scale", "log"},
        {"x_use_parameter_curve", "false"},
        {"scale", "log"},
    });
    CRecordingParamViewerConfig x;
    CRecordingParamViewerConfig y;
    handler->ApplyParamControlSettings(x, attributes, "x_", 0);
    handler->ApplyParamControlSettings(y, attributes, "y_", 0);
    EXPECT_EQ(x.GetZoom(), 4.0);
    EXPECT_EQ(x.GetOffset(), 0.25);
    EXPECT_TRUE(x.IsReversed());
    EXPECT_TRUE(x.IsPositionsZoomEnabled());
    EXPECT_EQ(x.baseFactor, 3);
    EXPECT_EQ(x.maxPositionsZoom, 8);
    EXPECT_TRUE(x.isLogScale);
    EXPECT_FALSE(x.isUsingParameterCurve);
    // The second axis ends at the defaults although it was read from the same attributes.
    EXPECT_EQ(y.GetZoom(), 1.0);
    EXPECT_FALSE(y.IsReversed());
    EXPECT_FALSE(y.isLogScale);
    EXPECT_TRUE(y.isUsingParameterCurve);
}

TEST_F(SkinUIParamControlAttributesTest, OnlyTheExactWordLogMakesTheScaleLogarithmic)
{
    // The comparison is exact in case and length: "LOG" and "logarithmic" both leave the scale
    // linear.
    for (const auto& [word, expected] : std::vector<std::pair<const char*, bool>>{
             {"log", true}, {"Log", false}, {"LOG", false}, {"logarithmic", false}, {"", false}})
    {
        CRecordingParamViewerConfig config;
        handler->ApplyParamControlSettings(config, ParamControlAttributes({{"scale", word}}), "",
                                           0);
        EXPECT_EQ(config.isLogScale, expected) << word;
    }
}

TEST_F(SkinUIParamControlAttributesTest, TheZoomValuesOfAnAxisAreExposedUnderItsPrefix)
{
    // Five ids are asked for, and "pad.y_offset" is left out on purpose; its absence is checked
    // further down.
    Refer({"pad.x_zoom", "pad.x_offset", "pad.x_positions_count", "pad.y_zoom", "pad.x_reverse"});
    CParamViewerConfig& x = xConfig;
    CParamViewerConfig& y = yConfig;
    const auto attributes =
        ParamControlAttributes({{"id", "pad"}, {"x_zoom", "4"}, {"y_max_zoom", "20"}});
    // Both axes are read from one element. The prefix picks the attributes and also becomes part
    // of the exposed id, as in "pad" with "x_zoom" giving "pad.x_zoom".
    EXPECT_TRUE(handler->ApplyParamControlAttributes(x, attributes, "x_", 0));
    EXPECT_TRUE(handler->ApplyParamControlAttributes(y, attributes, "y_", 0));
    ISkinModel::Param* const xZoom = FindParam("pad.x_zoom");
    ISkinModel::Param* const yZoom = FindParam("pad.y_zoom");
    ASSERT_NE(xZoom, nullptr);
    ASSERT_NE(yZoom, nullptr);
    EXPECT_EQ(xZoom->GetValue(), 4.0);
    // The zoom range runs from 1 to 10 unless a "max_zoom" under the same prefix moves the top, as
    // "y_max_zoom" does here with 20.
    EXPECT_EQ(xZoom->GetInfo().GetMin(), 1.0);
    EXPECT_EQ(xZoom->GetInfo().GetMax(), 10.0);
    EXPECT_EQ(yZoom->GetValue(), 1.0);
    EXPECT_EQ(yZoom->GetInfo().GetMax(), 20.0);
    ASSERT_NE(FindParam("pad.x_offset"), nullptr);
    ASSERT_NE(FindParam("pad.x_positions_count"), nullptr);
    EXPECT_NE(Model().GetObjects().GetObject("pad.x_reverse"), nullptr);
    // Not referred to by the skin.
    EXPECT_EQ(Model().GetObjects().GetObject("pad.y_offset"), nullptr);
    // A write reaches the axis.
    xZoom->SetValue(2.0);
    // Only the axis behind the written value changes: x goes from 4 to 2 and y stays at 1.
    EXPECT_EQ(x.GetZoom(), 2.0);
    EXPECT_EQ(y.GetZoom(), 1.0);
}

TEST_F(SkinUIParamControlAttributesTest, AnElementWithoutIdExposesNothing)
{
    // These ids are what joining a missing id to the value names would give. The skin refers to
    // them, so finding none proves that exposure was skipped.
    Refer({".zoom", ".offset", ".positions_count", ".value", ".capturing"});
    CParamControl& control = controls.emplace_back();
    for (const char* id : {static_cast<const char*>(nullptr), ""})
    {
        Containers::CNamedAttributes attributes;
        if (id != nullptr)
            attributes.SetValue("id", id);
        // The call still returns true: an element without an id is valid, it just has nothing to
        // expose.
        EXPECT_TRUE(handler->ApplyParamWidgetAttributes(control, attributes, "", 0));
    }
    for (const char* id : {".zoom", ".offset", ".positions_count", ".value", ".capturing"})
        EXPECT_EQ(Model().GetObjects().GetObject(id), nullptr) << id;
}

TEST_F(SkinUIParamControlAttributesTest, AWidgetControlTakesItsFineRatio)
{
    struct CCase
    {
        const char* ratio; // null: absent
        int expected;
    };
    // The ratio is set to 2 beforehand, and both a missing attribute and the unreadable "x"
    // replace it with 10. Only "4" is taken as given.
    for (const CCase& c : {CCase{nullptr, 10}, CCase{"4", 4}, CCase{"x", 10}})
    {
        // A deque does not move its elements when one is added at the end, so references to
        // earlier controls stay valid. A vector could move them while something still watches
        // them.
        CParamControl& control = controls.emplace_back();
        control.SetFineRatio(2);
        Containers::CNamedAttributes attributes;
        if (c.ratio != nullptr)
            attributes.SetValue("z_fine_ratio", c.ratio);
        handler->ApplyParamWidgetAttributes(control, attributes, "z_", 0);
        EXPECT_EQ(control.GetFineRatio(), c.expected) << (c.ratio != nullptr ? c.ratio : "(absent)");
    }
}

TEST_F(SkinUIParamControlAttributesTest, TheSkinHearsOfAGestureBeforeAndAfterTheControlsValues)
{
    // Both ids are needed: "knob.capturing" is the value whose changes are traced, and it exists
    // only because the skin refers to it.
    Refer({"knob.value", "knob.capturing"});
    CParamControl& control = controls.emplace_back();
    ASSERT_TRUE(handler->ApplyParamWidgetAttributes(
        control, ParamControlAttributes({{"id", "knob"}}), nullptr, 0));
    ISkinModel::ConstParam* const capturing = FindConstParam("knob.capturing");
    ASSERT_NE(capturing, nullptr);
    ASSERT_NE(FindParam("knob.value"), nullptr);
    // The trace is declared before the listeners that refer to it. The checks after the listeners
    // are added do not leave the test on failure, so the removals at the end are always reached.
    std::vector<std::string> trace;
    CTraceListener skinBegin(trace, "skin begin");
    CTraceListener skinEnd(trace, "skin end");
    CTraceListener capturingChange(trace, "capturing");
    skinData.GetBeginCaptureEvent().AddListener(skinBegin);
    skinData.GetEndCaptureEvent().AddListener(skinEnd);
    capturing->GetValueChangedEvent().AddListener(capturingChange);
    // At the beginning of a gesture the skin is told first and the capturing value then turns to
    // 1.
    control.BeginCapture();
    EXPECT_TRUE(skinData.IsCaptured());
    EXPECT_EQ(capturing->GetValue(), 1.0);
    // The end runs the other way round: the capturing value changes first and the skin hears last.
    // The skin's two events thus enclose all changes of the value, which the expected trace spells
    // out.
    control.EndCapture();
    EXPECT_FALSE(skinData.IsCaptured());
    EXPECT_EQ(trace,
              (std::vector<std::string>{"skin begin", "capturing", "capturing", "skin end"}));
    // The listeners are locals while the events belong to the fixture's skin, so they are removed
    // before they go out of scope.
    capturing->GetValueChangedEvent().RemoveListener(capturingChange);
    skinData.GetBeginCaptureEvent().RemoveListener(skinBegin);
    skinData.GetEndCaptureEvent().RemoveListener(skinEnd);
}

TEST_F(SkinUIParamControlAttributesTest, AMeterExposesItsDisplayedValueReadOnly)
{
    Refer({"vu.value", "vu.zoom"});
    ASSERT_TRUE(handler->ApplyMeterAttributes(
        meter, ParamControlAttributes({{"id", "vu"}, {"zoom", "2"}, {"fine_ratio", "3"}})));
    EXPECT_EQ(meter.GetZoom(), 2.0);
    // The zoom of a meter is still a writable value; only what it displays is read-only.
    EXPECT_NE(FindParam("vu.zoom"), nullptr);
    ISkinModel::ConstParam* const value = FindConstParam("vu.value");
    ASSERT_NE(value, nullptr);
    // The same id gives null when it is asked for as a writable value, so a skin cannot move the
    // meter through it.
    EXPECT_EQ(FindParam("vu.value"), nullptr);
    EXPECT_EQ(value->GetInfo().GetMin(), 0.0);
    EXPECT_EQ(value->GetInfo().GetMax(), 1.0);
}

TEST_F(SkinUIParamControlAttributesTest, ASurfaceReadsEachAxisUnderItsOwnPrefix)
{
    DataModel::Controls::CSurfaceViewer& view = surface;
    // The plain "x_zoom" of 7 is a decoy: with the prefix "plot." the x axis has to read
    // "plot.x_zoom" and get 2.
    const auto attributes = ParamControlAttributes(
        {{"plot.x_zoom", "2"}, {"plot.y_zoom", "3"}, {"plot.z_zoom", "5"}, {"x_zoom", "7"}});
    EXPECT_TRUE(handler->ApplyXYZParamControlAttributes(view, attributes, "plot."));
    EXPECT_EQ(view.GetXAxisConfig().GetZoom(), 2.0);
    EXPECT_EQ(view.GetYAxisConfig().GetZoom(), 3.0);
    EXPECT_EQ(view.GetZAxisConfig().GetZoom(), 5.0);
}

TEST_F(SkinUIParamControlAttributesTest, EachCurveListExposesItsOwnOrientation)
{
    // The list's prefix becomes part of the id, so two curves of one element do not compete for a
    // single "graph.orientation".
    Refer({"graph.x_curve.orientation", "graph.y_curve.orientation"});
    const auto attributes = ParamControlAttributes({{"id", "graph"},
                                                    {"orientation", "horizontal"},
                                                    {"x_curve.x_zoom", "2"},
                                                    {"x_curve.y_zoom", "3"},
                                                    {"y_curve.x_zoom", "6"}});
    EXPECT_TRUE(handler->ApplyCurveAxesAttributes(xCurve, attributes, "x_curve."));
    EXPECT_TRUE(handler->ApplyCurveAxesAttributes(yCurve, attributes, "y_curve."));
    // Within a curve, "x_" configures the input axis and "y_" the value axis, so "x_curve.y_zoom"
    // ends up as the value axis zoom of the first curve.
    EXPECT_EQ(xCurve.GetInputAxisConfig().GetZoom(), 2.0);
    EXPECT_EQ(xCurve.GetValueAxisConfig().GetZoom(), 3.0);
    EXPECT_EQ(yCurve.GetInputAxisConfig().GetZoom(), 6.0);
    // No "y_curve.y_zoom" is given, so this zoom takes its default and does not borrow the 3 of
    // the other curve.
    EXPECT_EQ(yCurve.GetValueAxisConfig().GetZoom(), 1.0);
    EXPECT_FALSE(xCurve.IsVertical());
    EXPECT_FALSE(yCurve.IsVertical());
    ISkinModel::Param* const xOrientation = FindParam("graph.x_curve.orientation");
    ISkinModel::Param* const yOrientation = FindParam("graph.y_curve.orientation");
    ASSERT_NE(xOrientation, nullptr);
    ASSERT_NE(yOrientation, nullptr);
    // Writing 1.0 turns the first curve vertical and must leave the second one horizontal, which
    // shows that each value is tied to its own viewer.
    xOrientation->SetValue(1.0);
    EXPECT_TRUE(xCurve.IsVertical());
    EXPECT_FALSE(yCurve.IsVertical());
}

} // namespace
} // namespace Mirren::AppEngine
