// The values of parameter widgets as model values, on real controls, viewers, configurations,
// curve viewers, buttons and a scratch pad: positions written through a control, what is told,
// descriptions and their attributes, attributes applied before exposing, and what is left out.
#include "Mirren/AppEngine/ParamWidgetExposure.h"

#include "Mirren/DataModel/Controls/CurveViewer.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/Controls/ParamViewer.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamButton.h"
#include "Mirren/DataModel/GUIWidgets/ParamScratchPad.h"

#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::AppEngine
{

// Ties model values to real objects and checks both directions: a write through the value reaches
// the object, and a change on the object shows in the value. Each test builds its object, names
// ids with Refer, calls an Expose function with an attribute table and then looks the value up by
// id. Refer has to come before exposing, because an id that nobody refers to gets no value and the
// Expose call still returns true.
class ParamWidgetExposureTest : public Testing::PropertyExposureTestBase
{
protected:
    // On this range of 0 to 10 a position is the value divided by 10, so the start value 5 is
    // position 0.5 and a value of 2.5 is position 0.25.
    Corvex::Testing::CRecordingParam param{DataModel::Objects::kParamTypeReal, 0.0, 10.0, 5.0};
};

TEST_F(ParamWidgetExposureTest, AControlValueMovesTheBoundEnabledControlOnly)
{
    DataModel::Controls::CParamControl control(&param.Get());
    Refer({"k.value", "pad.x_value", "pad.y_value"});
    ASSERT_TRUE(ExposeParamControlValue(
        *factory, Attributes({{"id", "k"}, {"value.name", "Knob"}}), nullptr, control));
    Param* const value = FindParam("k.value");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value->GetInfo().GetName(), "Knob");
    // The integer type only describes the value: fractional positions such as 0.25 come back
    // unrounded further down.
    EXPECT_EQ(value->GetInfo().GetType(), DataModel::Objects::kParamTypeInteger);
    EXPECT_EQ(value->GetInfo().GetMax(), 1.0);
    // Matches the control's position at the time of exposing: 5 on 0 to 10 gives 0.5.
    EXPECT_EQ(value->GetInfo().GetDefault(), 0.5);
    Testing::CExposureCountingCommand told;
    value->GetValueChangedEvent().AddListener(told);

    // 1.5 lies above the maximum, so the position stops at 1.0 and the parameter lands on 10.
    value->SetValue(1.5);
    EXPECT_EQ(control.GetPosition(), 1.0);
    EXPECT_EQ(param.Get().GetValue(), 10.0);
    // The number of notifications for one write is left open; the count so far serves as the
    // baseline for the next check.
    const int afterWrite = told.runs;
    EXPECT_GE(afterWrite, 1);
    // The parameter's own change reaches the value through the control's position.
    param.Get().SetValue(2.5);
    EXPECT_EQ(value->GetValue(), 0.25);
    EXPECT_GT(told.runs, afterWrite);

    // With the control disabled a write is dropped entirely: the parameter stays at 2.5 and
    // listeners hear nothing.
    control.SetEnabled(false);
    const int beforeDisabled = told.runs;
    value->SetValue(0.75);
    EXPECT_EQ(param.Get().GetValue(), 2.5);
    EXPECT_EQ(told.runs, beforeDisabled);
    // Detached while the local listener still exists, since the value is reached through the
    // fixture and not owned by this test body.
    value->GetValueChangedEvent().RemoveListener(told);

    // A control without a parameter can still be exposed, but a write to its value notifies
    // nobody.
    DataModel::Controls::CParamControl unbound;
    ASSERT_TRUE(ExposeParamControlValue(*factory, Attributes({{"id", "pad"}, {"value.name", "P"}}),
                                        "x_", unbound));
    ASSERT_TRUE(ExposeParamControlValue(*factory, Attributes({{"id", "pad"}, {"value.name", "P"}}),
                                        "y_", control));
    // The axes share the value.* attributes; the id carries the prefix.
    EXPECT_STREQ(FindParam("pad.x_value")->GetInfo().GetName(), "P");
    EXPECT_STREQ(FindParam("pad.y_value")->GetInfo().GetName(), "P");
    Testing::CExposureCountingCommand unboundTold;
    FindParam("pad.x_value")->GetValueChangedEvent().AddListener(unboundTold);
    FindParam("pad.x_value")->SetValue(0.5);
    EXPECT_EQ(unboundTold.runs, 0);
    FindParam("pad.x_value")->GetValueChangedEvent().RemoveListener(unboundTold);
}

TEST_F(ParamWidgetExposureTest, AMeterShowsItsPositionReadOnly)
{
    DataModel::Controls::CParamViewer viewer(&param.Get());
    Refer({"m.value"});
    ASSERT_TRUE(ExposeParamViewerValue(*factory, Attributes({{"id", "m"}}), viewer));
    // The lookup for a writable parameter must fail while the const lookup below succeeds; that is
    // what makes the meter read-only for the model.
    EXPECT_EQ(FindParam("m.value"), nullptr);
    ConstParam* const value = FindConstParam("m.value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetInfo().GetType(), DataModel::Objects::kParamTypeReal);
    Testing::CExposureValueRecorder recorder(*value);
    // A jump from 5 to 10 is position 1.0, and the recorder must hold exactly that one entry, so a
    // repeated notification would fail.
    param.Get().SetValue(10.0);
    EXPECT_EQ(value->GetValue(), 1.0);
    EXPECT_EQ(recorder.values, std::vector<double>{1.0});
}

TEST_F(ParamWidgetExposureTest, ConfigurationValuesTakeTheirRangesAndEvents)
{
    DataModel::Controls::CParamViewerConfig config(&param.Get().GetInfo());
    config.SetPositionsCount(5);
    Refer({"g.x_positions_count", "g.x_zoom", "g.x_offset"});
    // Two limits compete for the zoom: x_zoom.max with 8 wins over x_max_zoom with 4. The offset
    // maximum of 5 is cut back to 1.
    ASSERT_TRUE(ExposeViewerConfigValues(*factory,
                                         Attributes({{"id", "g"},
                                                     {"x_max_zoom", "4"},
                                                     {"x_zoom.max", "8"},
                                                     {"x_offset.max", "5"}}),
                                         "x_", config));
    Param* const count = FindParam("g.x_positions_count");
    Param* const zoom = FindParam("g.x_zoom");
    Param* const offset = FindParam("g.x_offset");
    ASSERT_TRUE(count != nullptr && zoom != nullptr && offset != nullptr);
    // Without a max attribute the count may go up to the largest 32-bit signed integer, while its
    // default is the 5 set on the configuration before exposing.
    EXPECT_EQ(count->GetInfo().GetMax(), 2147483647.0);
    EXPECT_EQ(count->GetInfo().GetDefault(), 5.0);
    EXPECT_EQ(zoom->GetInfo().GetMin(), 1.0);
    EXPECT_EQ(zoom->GetInfo().GetMax(), 8.0);
    EXPECT_EQ(offset->GetInfo().GetMax(), 1.0);

    Testing::CExposureCountingCommand countTold, zoomTold;
    count->GetValueChangedEvent().AddListener(countTold);
    zoom->GetValueChangedEvent().AddListener(zoomTold);
    // The count's event is its own: a change made on the configuration is not told.
    config.SetPositionsCount(7);
    EXPECT_EQ(countTold.runs, 0);
    EXPECT_EQ(count->GetValue(), 7.0);
    count->SetValue(9.0);
    EXPECT_EQ(countTold.runs, 1);
    EXPECT_EQ(config.GetPositionsCount(), 9);
    // Unlike the count, the zoom value follows the configuration's own changes, so a direct
    // SetZoom is told to its listener.
    config.SetZoom(2.0);
    EXPECT_GE(zoomTold.runs, 1);
    EXPECT_EQ(zoom->GetValue(), 2.0);
    count->GetValueChangedEvent().RemoveListener(countTold);
    zoom->GetValueChangedEvent().RemoveListener(zoomTold);

    Refer({"h.zoom"});
    ASSERT_TRUE(ExposeViewerConfigValues(*factory, Attributes({{"id", "h"}}), nullptr, config));
    // With neither a zoom.max nor a max_zoom attribute the upper limit is 10.
    EXPECT_EQ(FindParam("h.zoom")->GetInfo().GetMax(), 10.0);
}

TEST_F(ParamWidgetExposureTest, TheCurveOrientationIsAppliedThenExposed)
{
    DataModel::Controls::CCurveViewer viewer;
    Refer({"c.orientation", "xy.x_curve.orientation"});
    ASSERT_TRUE(ExposeCurveOrientation(
        *factory, Attributes({{"id", "c"}, {"orientation", "vertical"}}), nullptr, viewer));
    EXPECT_TRUE(viewer.IsVertical());
    Param* const orientation = FindParam("c.orientation");
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(orientation->GetInfo().GetType(), DataModel::Objects::kParamTypeBoolean);
    EXPECT_EQ(orientation->GetValue(), 1.0);
    EXPECT_EQ(TextOf(orientation->GetInfo(), 0.0), "horizontal");
    EXPECT_EQ(TextOf(orientation->GetInfo(), 1.0), "vertical");
    orientation->SetValue(0.0);
    EXPECT_FALSE(viewer.IsVertical());

    DataModel::Controls::CCurveViewer horizontal;
    // The prefix goes between the id's dot and the property name, and brings its own dot here:
    // "xy." + "x_curve." + "orientation".
    ASSERT_TRUE(ExposeCurveOrientation(
        *factory, Attributes({{"id", "xy"}, {"orientation", "horizontal"}}), "x_curve.",
        horizontal));
    EXPECT_FALSE(horizontal.IsVertical());
    EXPECT_EQ(FindParam("xy.x_curve.orientation")->GetValue(), 0.0);
}

// Only the exact word turns a curve viewer upright; a viewer that starts upright is laid flat
// when the attribute is absent.
TEST_F(ParamWidgetExposureTest, OnlyTheExactWordVerticalTurnsTheCurveUpright)
{
    const struct
    {
        const char* orientation;
        bool isVertical;
    } kCases[] = {
        {nullptr, false},       {"vertical", true}, {"horizontal", false},
        {"Vertical", false},    {"", false},        {"1", false},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.orientation != nullptr ? row.orientation : "(absent)");
        DataModel::Controls::CCurveViewer viewer;
        // Starts from the opposite of the expected result, so every row needs a real change and a
        // call that did nothing would fail.
        viewer.SetVertical(!row.isVertical);
        // No id is given, so nothing can be exposed, yet the orientation still has to be applied
        // to the viewer.
        ASSERT_TRUE(ExposeCurveOrientation(
            *factory,
            row.orientation != nullptr ? Attributes({{"orientation", row.orientation}})
                                       : Attributes({}),
            nullptr, viewer));
        EXPECT_EQ(viewer.IsVertical(), row.isVertical);
    }
}

TEST_F(ParamWidgetExposureTest, AButtonsLoopIsAppliedThenExposed)
{
    DataModel::GUIWidgets::CGUIImageParamButton image(&param.Get());
    DataModel::GUIWidgets::CGUIInvisibleParamButton invisible(&param.Get());
    Refer({"b.loop", "i.loop"});
    ASSERT_TRUE(ExposeParamButtonLoop(*factory, Attributes({{"id", "b"}, {"loop", "true"}}), image));
    ASSERT_TRUE(ExposeParamButtonLoop(*factory, Attributes({{"id", "i"}}), invisible));
    EXPECT_TRUE(image.GetLoop());
    Param* const loop = FindParam("b.loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_STREQ(loop->GetInfo().GetName(), "Loop");
    // The default is 1 because the loop attribute was applied to the button before its value was
    // described.
    EXPECT_EQ(loop->GetInfo().GetDefault(), 1.0);
    EXPECT_EQ(TextOf(loop->GetInfo(), 1.0), "true");
    // The second button had no loop attribute; its value exists all the same and can switch
    // looping on.
    FindParam("i.loop")->SetValue(1.0);
    EXPECT_TRUE(invisible.GetLoop());
}

TEST_F(ParamWidgetExposureTest, PixelRangesAreScaledThenExposed)
{
    Corvex::Testing::CRecordingParam y{DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0};
    Corvex::Testing::CRecordingParam z{DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0};
    DataModel::GUIWidgets::CParamScratchPad pad(&param.Get(), &y.Get(), &z.Get(), &timers);
    Refer({"s.x_pixel_range", "s.z_pixel_range"});
    // The scale applies to the range itself: 101 * 1.5 = 151.5, rounded to 152. The z maximum of
    // 50 is taken as written, not scaled to 75.
    ASSERT_TRUE(ExposeScratchPadPixelRanges(
        *factory, Attributes({{"id", "s"}, {"x_pixel_range", "101"}, {"z_pixel_range.max", "50"}}),
        1.5, pad));
    EXPECT_EQ(pad.GetXPixelRange(), 152);
    EXPECT_EQ(FindParam("s.x_pixel_range")->GetValue(), 152.0);
    EXPECT_EQ(FindParam("s.x_pixel_range")->GetInfo().GetType(),
              DataModel::Objects::kParamTypeInteger);
    EXPECT_EQ(FindParam("s.z_pixel_range")->GetInfo().GetMax(), 50.0);
    // Null because this id was not referred to, although the pad has a y parameter.
    EXPECT_EQ(FindParam("s.y_pixel_range"), nullptr);
    // Writes through the value are not scaled: 40 arrives at the pad as 40.
    FindParam("s.z_pixel_range")->SetValue(40.0);
    EXPECT_EQ(pad.GetZPixelRange(), 40);
}

TEST_F(ParamWidgetExposureTest, NothingWithoutIdOrReferences)
{
    DataModel::Controls::CParamControl control(&param.Get());
    DataModel::Controls::CParamViewerConfig config(&param.Get().GetInfo());
    // ".value" is what an absent id would produce by plain concatenation, so referring to it shows
    // that a missing id stops the exposure and not merely a missing reference.
    Refer({".value", "k.zoom"});
    EXPECT_TRUE(ExposeParamControlValue(*factory, Attributes({}), nullptr, control));
    // The id is present, but the prefix makes it "k.x_value", which nobody refers to.
    EXPECT_TRUE(ExposeParamControlValue(*factory, Attributes({{"id", "k"}}), "x_", control));
    EXPECT_TRUE(ExposeViewerConfigValues(*factory, Attributes({{"id", ""}}), nullptr, config));
    // Having nothing to expose counts as success in all three calls, and no object may be
    // registered.
    EXPECT_TRUE(ObjectIds().empty());
}

} // namespace Mirren::AppEngine
