// The x/y pad and the zoom selector through the builder: the warning of a pad bound to nothing,
// and the axes bound at link under their own prefixes.
#include "Mirren/AppEngine/ParamWidgetExposure.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamJoystick.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamMouseCoordinates.h"
#include "Mirren/DataModel/GUIWidgets/ImageJoystickGraphics.h"
#include "Mirren/DataModel/GUIWidgets/ParamScratchPad.h"
#include "Mirren/DataModel/GUIWidgets/GUIXYZoomSelector.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::GUIWidgets::CGUIParamMouseCoordinates;
using DataModel::GUIWidgets::CGUIXYZoomSelector;

// Each test hands one Start method of the handler to BuildElementWidget and then inspects the
// widget that comes back. Building and linking are separate steps: warnings about unnamed axes are
// expected right after the build, while a binding points at its parameter only once BuildModel has
// run.
class SkinUIParamPadElementsTest : public ::testing::Test,
                                   protected Testing::CSkinUIBuilderTestBase
{
protected:
    using CAttributes = Containers::IConstNamedAttributes;

    // Messages from the model's objects go into the same log that the tests read through Messages,
    // so an expectation of no messages covers the model as well as the handler.
    SkinUIParamPadElementsTest() { Model().GetObjects().SetMessageLog(&log); }
    // The body of a derived destructor runs before the base class is destroyed, so the skin data
    // is unloaded while everything inherited from CSkinUIBuilderTestBase still exists.
    ~SkinUIParamPadElementsTest() override { skinData.Unload(); }

    // Registers a parameter with a maximum of 1.0 under the given id and returns it, so that a
    // test can compare a binding with it by address. The tests never delete it. A failed
    // registration is recorded without stopping the test, and the pointer is returned all the
    // same.
    DataModel::Objects::CCaptureParam* AddPadParam(const char* id)
    {
        auto* const param = new DataModel::Objects::CCaptureParam();
        param->GetWritableInfo().SetMax(1.0);
        EXPECT_TRUE(Model().AddCaptureParam(id, param, nullptr, true));
        return param;
    }

    // Counts messages, not occurrences, and matches only the tail of the text, so whatever
    // precedes the comma does not matter. The three-axis wording, "(x, y or z)", does not match.
    [[nodiscard]] int CountNotConnected() const
    {
        int count = 0;
        for (const std::string& message : Messages(1))
            count += message.find(", not connected to any parameter (x or y)") != std::string::npos
                         ? 1
                         : 0;
        return count;
    }
};

TEST_F(SkinUIParamPadElementsTest, AnXYPadWarnsOnlyWhenNoAxisIsNamed)
{
    AddPadParam("p");
    struct CCase
    {
        CAttributeVector attributes;
        int warnings;
    };
    // One named axis is enough to silence the warning, whichever it is. Only the build is tested:
    // BuildModel is not called, so the case with the empty id passes here.
    const CCase cases[] = {
        {{}, 1},
        {{{"x_param_id", "p"}}, 0},
        {{{"y_param_id", "p"}}, 0},
        // An empty id is present: no warning, and the link fails on it.
        {{{"x_param_id", ""}}, 0},
    };
    for (const CCase& testCase : cases)
    {
        // The first case has no attributes, so it must be told apart before attributes[0] is read
        // for the trace.
        SCOPED_TRACE(testCase.attributes.empty() ? "(none)" : testCase.attributes[0].first);
        // Without this, the warning of the first case would still be in the log and the second
        // case would count 1 instead of 0.
        log.Clear();
        bool result = false;
        ASSERT_NE(BuildElementWidget<CGUIParamMouseCoordinates>(&CSkinUIElementsHandler::StartXYParamPad,
                                                      BuilderAttributes(testCase.attributes),
                                                      &result),
                  nullptr);
        // A missing binding is only a warning: the element is still created and its start method
        // still reports success.
        EXPECT_TRUE(result);
        EXPECT_EQ(CountNotConnected(), testCase.warnings);
    }
}

TEST_F(SkinUIParamPadElementsTest, AnXYPadBindsOnlyItsNamedAxes)
{
    DataModel::Objects::CCaptureParam* const y = AddPadParam("y");
    auto* const pad = BuildElementWidget<CGUIParamMouseCoordinates>(
        &CSkinUIElementsHandler::StartXYParamPad, BuilderAttributes({{"y_param_id", "y"}}));
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
    // The unnamed x axis stays unbound without failing the link, and with y named nothing is
    // logged either.
    EXPECT_EQ(pad->GetXBinding().GetParam(), nullptr);
    EXPECT_EQ(pad->GetYBinding().GetParam(), y);
    EXPECT_TRUE(Messages(1).empty());
}

TEST_F(SkinUIParamPadElementsTest, TheZoomSelectorBindsItsSixAxesAndNeverWarns)
{
    // The order matters: params[i] belongs to ids[i], and the checks below rely on x, y, x zoom, y
    // zoom, x offset, y offset. For example, "xz" is index 2 and must end up in the x zoom
    // binding.
    const char* const ids[] = {"x", "y", "xz", "yz", "xo", "yo"};
    DataModel::Objects::CCaptureParam* params[6] = {};
    for (int i = 0; i < 6; ++i)
        params[i] = AddPadParam(ids[i]);
    bool result = false;
    auto* const empty = BuildElementWidget<CGUIXYZoomSelector>(
        &CSkinUIElementsHandler::StartXYZoomSelectPad, BuilderAttributes({}), &result);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(result);
    // Stricter than counting one known text: a selector without a single attribute must leave no
    // message at all in this list.
    EXPECT_TRUE(Messages(1).empty());
    auto* const selector = BuildElementWidget<CGUIXYZoomSelector>(
        &CSkinUIElementsHandler::StartXYZoomSelectPad,
        BuilderAttributes({{"x_param_id", "x"},
                           {"y_param_id", "y"},
                           {"x_zoom_param_id", "xz"},
                           {"y_zoom_param_id", "yz"},
                           {"x_offset_param_id", "xo"},
                           {"y_offset_param_id", "yo"},
                           {"color", "#FF0000"}}));
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
    EXPECT_EQ(selector->GetXBinding().GetParam(), params[0]);
    EXPECT_EQ(selector->GetYBinding().GetParam(), params[1]);
    EXPECT_EQ(selector->GetXZoomBinding().GetParam(), params[2]);
    EXPECT_EQ(selector->GetYZoomBinding().GetParam(), params[3]);
    EXPECT_EQ(selector->GetXOffsetBinding().GetParam(), params[4]);
    EXPECT_EQ(selector->GetYOffsetBinding().GetParam(), params[5]);
    // Both selectors were linked by the same BuildModel call, so this shows that the ids given to
    // the second one did not reach the first.
    EXPECT_EQ(empty->GetXBinding().GetParam(), nullptr);
}

} // namespace
} // namespace Mirren::AppEngine

namespace Mirren::AppEngine
{
namespace
{

// Reuses the parameter helper and the log set-up of the two-axis fixture, but needs its own
// counter because three-axis elements word their warning differently. The TEST_F cases of the base
// fixture are not run again for this class.
class SkinUIXYZPadElementsTest : public SkinUIParamPadElementsTest
{
protected:
    [[nodiscard]] int CountXYZNotConnected() const
    {
        int count = 0;
        for (const std::string& message : Messages(1))
            count += message.find(", not connected to any parameter (x, y or z)") !=
                             std::string::npos
                         ? 1
                         : 0;
        return count;
    }
};

TEST_F(SkinUIXYZPadElementsTest, ThreeAxisPadsWarnOnceWithoutAnyIdAndStillSucceed)
{
    using Start = bool (CSkinUIElementsHandler::*)(const CAttributes&);
    // The three start methods share one signature, so a single loop covers them. The widgets are
    // requested as ILightWidget because nothing specific to their concrete types is checked.
    for (const Start start : {&CSkinUIElementsHandler::StartXYZParamClickPad,
                              &CSkinUIElementsHandler::StartXYZImageParamJoystick,
                              &CSkinUIElementsHandler::StartXYZParamScratchPad})
    {
        log.Clear();
        bool result = false;
        ASSERT_NE(BuildElementWidget<GUI::ILightWidget>(start, BuilderAttributes({}), &result), nullptr);
        EXPECT_TRUE(result);
        EXPECT_EQ(CountXYZNotConnected(), 1);
        // The first half of the iteration has just logged one warning, which would otherwise be
        // counted again below.
        log.Clear();
        // No parameter called "z" is registered. The warning depends on an id being named, not on
        // its resolving, and no link is made that would look it up.
        ASSERT_NE(BuildElementWidget<GUI::ILightWidget>(start, BuilderAttributes({{"z_param_id", "z"}})),
                  nullptr);
        EXPECT_EQ(CountXYZNotConnected(), 0);
    }
}

TEST_F(SkinUIXYZPadElementsTest, OnlyTheClickPadAndJoystickDisableTheirUnnamedAxes)
{
    DataModel::Objects::CCaptureParam* const x = AddPadParam("x");
    AddPadParam("y");
    auto* const click = BuildElementWidget<DataModel::GUIWidgets::CGUIInvisibleParamPad>(
        &CSkinUIElementsHandler::StartXYZParamClickPad,
        BuilderAttributes({{"x_param_id", "x"}, {"y_param_id", "y"}}));
    // Here x is named and also switched off explicitly, which separates the two questions: whether
    // an axis is enabled and whether it is bound.
    auto* const joystick = BuildElementWidget<DataModel::GUIWidgets::CGUIImageParamJoystick>(
        &CSkinUIElementsHandler::StartXYZImageParamJoystick,
        BuilderAttributes({{"x_param_id", "x"}, {"x_enabled", "0"}}));
    auto* const scratch = BuildElementWidget<DataModel::GUIWidgets::CParamScratchPad>(
        &CSkinUIElementsHandler::StartXYZParamScratchPad, BuilderAttributes({{"y_param_id", "y"}}));
    ASSERT_NE(click, nullptr);
    ASSERT_NE(joystick, nullptr);
    ASSERT_NE(scratch, nullptr);
    EXPECT_TRUE(click->GetXBinding().IsEnabled());
    EXPECT_TRUE(click->GetYBinding().IsEnabled());
    // The click pad was given x and y but no z id, so z alone is disabled.
    EXPECT_FALSE(click->GetZBinding().IsEnabled());
    EXPECT_FALSE(joystick->GetXBinding().IsEnabled());
    EXPECT_FALSE(joystick->GetYBinding().IsEnabled());
    EXPECT_FALSE(joystick->GetZBinding().IsEnabled());
    // The scratch pad names only y, yet its x axis stays enabled, unlike an unnamed axis of the
    // other two elements.
    EXPECT_TRUE(scratch->GetXBinding().IsEnabled());
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
    EXPECT_EQ(click->GetXBinding().GetParam(), x);
    // Disabling an axis does not drop its binding: x_enabled is "0", but the link still attaches
    // the parameter.
    EXPECT_EQ(joystick->GetXBinding().GetParam(), x);
    EXPECT_EQ(scratch->GetXBinding().GetParam(), nullptr);
    EXPECT_EQ(CountXYZNotConnected(), 0);
}

TEST_F(SkinUIXYZPadElementsTest, AScratchPadTakesItsPixelRangesAndMinusOneKeepsItsOwn)
{
    // A pad without range attributes serves as the reference, so the test does not have to repeat
    // the widget's own default as a number.
    auto* const kept = BuildElementWidget<DataModel::GUIWidgets::CParamScratchPad>(
        &CSkinUIElementsHandler::StartXYZParamScratchPad, BuilderAttributes({}));
    auto* const pad = BuildElementWidget<DataModel::GUIWidgets::CParamScratchPad>(
        &CSkinUIElementsHandler::StartXYZParamScratchPad,
        BuilderAttributes({{"x_pixel_range", "200"}, {"y_pixel_range", "-1"}}));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetXPixelRange(), 200);
    EXPECT_EQ(pad->GetYPixelRange(), kept->GetYPixelRange());
}

TEST_F(SkinUIXYZPadElementsTest, AHugePadLengthIsHeldNotWrapped)
{
    // With a scaling of 2, 2000000000 becomes 4000000000, beyond the 2147483647 a 32-bit int can
    // hold, and 1e300 is far outside any integer type. Both must end at the limit instead of
    // wrapping to a negative or arbitrary length.
    auto* const pad = BuildElementWidget<DataModel::GUIWidgets::CParamScratchPad>(
        &CSkinUIElementsHandler::StartXYZParamScratchPad,
        BuilderAttributes({{"scaling", "2"},
                           {"x_pixel_range", "2000000000"},
                           {"y_pixel_range", "1e300"}}));
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetXPixelRange(), kMaxSkinPixelLength);
    EXPECT_EQ(pad->GetYPixelRange(), kMaxSkinPixelLength);
}

TEST_F(SkinUIXYZPadElementsTest, PadLengthsFollowThePixelScaleFactor)
{
    // The name joins the id given to the pad below, "s", and the attribute; the same name is used
    // later to find the parameter.
    Refer({"s.x_pixel_range"});
    auto* const pad = BuildElementWidget<DataModel::GUIWidgets::CParamScratchPad>(
        &CSkinUIElementsHandler::StartXYZParamScratchPad,
        BuilderAttributes({{"id", "s"}, {"scaling", "2"}, {"x_pixel_range", "200"}}));
    auto* const joystick = BuildElementWidget<DataModel::GUIWidgets::CGUIImageParamJoystick>(
        &CSkinUIElementsHandler::StartXYZImageParamJoystick,
        BuilderAttributes({{"scaling", "2"}, {"h_margin", "20"}, {"thumb_width", "20"}}));
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(pad->GetXPixelRange(), 400);
    Param* const range = FindParam("s.x_pixel_range");
    ASSERT_NE(range, nullptr);
    // The parameter carries the scaled length, 200 * 2 = 400, the same value the widget holds, and
    // not the 200 written in the skin.
    EXPECT_EQ(range->GetValue(), 400.0);
    EXPECT_EQ(joystick->GetDrawer().GetHorizontalMargin(), 40);
    // Neither v_margin nor margin is given, so there is nothing to scale and the margin is 0,
    // while h_margin goes from 20 to 40.
    EXPECT_EQ(joystick->GetDrawer().GetVerticalMargin(), 0);
    // The thumb keeps the width the skin gives at every scale.
    EXPECT_EQ(joystick->GetDrawer().GetEffectiveThumbSize().width, 20);
}

TEST_F(SkinUIXYZPadElementsTest, AJoystickMarginsFallBackToMargin)
{
    auto* const joystick = BuildElementWidget<DataModel::GUIWidgets::CGUIImageParamJoystick>(
        &CSkinUIElementsHandler::StartXYZImageParamJoystick,
        BuilderAttributes({{"margin", "7"}, {"v_margin", "3"}}));
    ASSERT_NE(joystick, nullptr);
    // h_margin is absent, so margin supplies 7; v_margin is present, so its 3 takes precedence
    // over the 7.
    EXPECT_EQ(joystick->GetDrawer().GetHorizontalMargin(), 7);
    EXPECT_EQ(joystick->GetDrawer().GetVerticalMargin(), 3);
}

} // namespace
} // namespace Mirren::AppEngine
