// The menu button elements through the builder: the wheel on the menu control and the default
// keys on the button's own control (Enter),
// the item text format, the binding of the parameter and of the display description when the
// model is linked, the failures of a missing or wrong binding, the values exposed under the
// element's id, and the invisible button's size.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamDropDownList.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamDropDownList.h"
#include "Mirren/DataModel/ParamDataToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::GUIWidgets::CGUIImageParamDropDownList;
using DataModel::GUIWidgets::CGUIInvisibleParamDropDownList;

// The two menu button elements are built side by side and should agree in most of what they read.
// A button has several parts that take settings: its own user control, the menu control, the
// parameter control and the menu action with its display configuration. The tests check which part
// each attribute reaches, then link the model and check which parameters were bound.
class SkinUIParamMenuButtonElementsTest : public ::testing::Test,
                                          protected Testing::CSkinUIBuilderTestBase
{
protected:
    // Binding errors have to land in the fixture's log, because the link tests read them back
    // through Messages.
    SkinUIParamMenuButtonElementsTest() { Model().GetObjects().SetMessageLog(&log); }
    ~SkinUIParamMenuButtonElementsTest() override { skinData.Unload(); }

    CGUIImageParamDropDownList* BuildImageMenuButton(const Containers::CNamedAttributes& attributes,
                                                     bool* result = nullptr)
    {
        // The start handler and the widget type are fixed together here, since a mismatch would
        // compile and only show up as a null widget.
        return BuildElementWidget<CGUIImageParamDropDownList>(
            &CSkinUIElementsHandler::StartImageParamMenuButton, attributes, result);
    }
    CGUIInvisibleParamDropDownList*
    BuildInvisibleMenuButton(const Containers::CNamedAttributes& attributes,
                             bool* result = nullptr)
    {
        return BuildElementWidget<CGUIInvisibleParamDropDownList>(
            &CSkinUIElementsHandler::StartInvisibleParamMenuButton, attributes, result);
    }

    // Resolves the ids that the built buttons were given; until then their parameter controls hold
    // no parameter.
    bool LinkMenuButtons() { return handler.GetModelFactory().BuildModel(); }
    // Takes the maximum from the caller, as the menu tests use ranges such as 0 to 3 and 0 to 200.
    // Uses EXPECT, since ASSERT does not compile in a function that returns a value.
    DataModel::Objects::CCaptureParam* AddMenuButtonParam(const char* id, double max)
    {
        auto* const param = new DataModel::Objects::CCaptureParam();
        param->GetWritableInfo().SetMax(max);
        EXPECT_TRUE(Model().AddCaptureParam(id, param, nullptr, true));
        return param;
    }
};

TEST_F(SkinUIParamMenuButtonElementsTest,
       BothButtonsHandTheWheelToTheMenuControlAndTheDefaultKeysToEnter)
{
    struct CCase
    {
        CAttributeVector values;
        bool isReversed;
        int wheelDelay;
        bool areKeysEnabled;
    };
    // The flags do not share one rule. The wheel is reversed by the exact word "true" alone, so
    // "1" and "True" do nothing, while the default keys stay on unless the value is "0" or
    // "false". A delay of "0" is a real value and does not fall back to 200.
    const CCase cases[] = {
        {{}, false, 200, true},
        {{{"reverse_mouse_wheel", "true"}}, true, 200, true},
        {{{"reverse_mouse_wheel", "1"}}, false, 200, true},
        {{{"reverse_mouse_wheel", "True"}}, false, 200, true},
        {{{"mouse_wheel_end_capture_delay_ms", "0"}}, false, 0, true},
        {{{"mouse_wheel_end_capture_delay_ms", "350"}}, false, 350, true},
        {{{"default_keys_enabled", "0"}}, false, 200, false},
        {{{"default_keys_enabled", "false"}}, false, 200, false},
        {{{"default_keys_enabled", "no"}}, false, 200, true},
    };
    for (const CCase& c : cases)
    {
        // Rows hold at most one attribute, so the first pair is enough to name the failing case;
        // the empty row has none to read.
        const std::string trace = c.values.empty() ? std::string("(none)")
                                                   : std::string(c.values[0].first) + "=" +
                                                         c.values[0].second;
        SCOPED_TRACE(trace);
        const Containers::CNamedAttributes attributes = BuilderAttributes(c.values);
        bool imageResult = false;
        bool invisibleResult = false;
        auto* const image = BuildImageMenuButton(attributes, &imageResult);
        auto* const invisible = BuildInvisibleMenuButton(attributes, &invisibleResult);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(invisible, nullptr);
        EXPECT_TRUE(imageResult);
        EXPECT_TRUE(invisibleResult);
        // Both elements have the same type of menu control, so one loop can hold them to the same
        // expectations.
        for (DataModel::GUIWidgets::CSkinParamDropDownUserControl* control :
             {&image->GetMenuControl(), &invisible->GetMenuControl()})
        {
            EXPECT_EQ(control->IsMouseWheelReversed(), c.isReversed);
            EXPECT_EQ(control->wheelEndCaptureDelayMs, c.wheelDelay);
            // "+", "-", the arrows and "d" stay on whatever the default keys say.
            EXPECT_TRUE(control->GetKeysEnabled().IsEnabled());
        }
        // The attribute acts on the button's own control. With "default_keys_enabled" at "0" this
        // one is off while the menu control checked above is still on.
        EXPECT_EQ(image->GetUserControl().GetKeysEnabled().IsEnabled(), c.areKeysEnabled);
        EXPECT_EQ(invisible->GetUserControl().GetKeysEnabled().IsEnabled(), c.areKeysEnabled);
    }
}

TEST_F(SkinUIParamMenuButtonElementsTest, TheItemTextsTakeTheElementsTextFormat)
{
    bool result = false;
    auto* const button = BuildImageMenuButton(
        BuilderAttributes({{"content", "{value} Hz"}, {"value_format", ".2"}}), &result);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(result);
    // The format ends up in the converter behind the menu action's text viewer, which is where the
    // texts of the items come from.
    const DataModel::Objects::CParamDataToText& converter =
        button->GetMenuAction().GetTextViewer().GetConverter();
    EXPECT_STREQ(converter.GetTemplate(), "{value} Hz");
    EXPECT_STREQ(converter.GetNumberFormat().GetValueFormat(), ".2");
}

TEST_F(SkinUIParamMenuButtonElementsTest, ParameterAndDisplayDescriptionAreBoundAtLink)
{
    // The description named by "display_param_info_id" belongs to the model's values, so it is
    // referred to here before the link looks for it.
    Refer({"mode.info"});
    DataModel::Objects::CCaptureParam* const filter = AddMenuButtonParam("filter", 3.0);
    // The ranges of the two parameters differ, 3 against 7, and the button is bound to one while
    // it takes its display description from the other.
    DataModel::Objects::CCaptureParam* const mode = AddMenuButtonParam("mode", 7.0);
    auto* const image = BuildImageMenuButton(BuilderAttributes(
        {{"param_id", "filter"}, {"display_param_info_id", "mode.info"}, {"positions_count", "4"}}));
    auto* const invisible = BuildInvisibleMenuButton(
        BuilderAttributes({{"param_id", "filter"}, {"positions_count", "4"}}));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(invisible, nullptr);
    // Nothing is bound while the element is being built, so a parameter could also be added to the
    // model after the button that names it.
    EXPECT_EQ(image->GetParamControl().GetParam(), nullptr);
    EXPECT_TRUE(LinkMenuButtons());
    EXPECT_TRUE(Messages(Core::kMessageTypeError).empty());
    EXPECT_EQ(image->GetParamControl().GetParam(), filter);
    EXPECT_EQ(invisible->GetParamControl().GetParam(), filter);
    // The settings reach the display configuration only with a display description.
    const DataModel::Controls::CParamViewerConfig& shown = image->GetMenuAction().GetDisplayConfig();
    const DataModel::Controls::CParamViewerConfig& notShown =
        invisible->GetMenuAction().GetDisplayConfig();
    // The pointer is compared, not the contents: the configuration has to refer to the description
    // inside the "mode" parameter itself.
    EXPECT_EQ(shown.GetParamInfo(), &mode->GetInfo());
    EXPECT_EQ(shown.GetPositionsCount(), 4);
    EXPECT_EQ(notShown.GetParamInfo(), nullptr);
    // Without a description the count of 4 must not arrive here. The exact value is left open,
    // since only the difference matters.
    EXPECT_NE(notShown.GetPositionsCount(), 4);
    // The parameter control gets the positions count as well, so stepping and display agree on 4
    // positions.
    EXPECT_EQ(image->GetParamControl().GetPositionsCount(), 4);
}

// "max_param_id" binds the largest value offered at link, and refers to its parameter for the
// model's exposure; without it nothing is bound.
TEST_F(SkinUIParamMenuButtonElementsTest, TheLargestValueOfferedIsBoundAtLink)
{
    // The bound is an ordinary parameter of its own with the same maximum of 200, so the check
    // below can tell the two apart only by their addresses.
    DataModel::Objects::CCaptureParam* const zoom = AddMenuButtonParam("zoom", 200.0);
    DataModel::Objects::CCaptureParam* const largest = AddMenuButtonParam("zoom.largest", 200.0);
    auto* const bounded = BuildInvisibleMenuButton(BuilderAttributes(
        {{"param_id", "zoom"}, {"max_param_id", "zoom.largest"}, {"positions_count", "14"}}));
    auto* const unbounded = BuildInvisibleMenuButton(
        BuilderAttributes({{"param_id", "zoom"}, {"positions_count", "14"}}));
    ASSERT_NE(bounded, nullptr);
    ASSERT_NE(unbounded, nullptr);
    EXPECT_TRUE(LinkMenuButtons());
    EXPECT_TRUE(Messages(Core::kMessageTypeError).empty());
    EXPECT_EQ(bounded->GetParamControl().GetParam(), zoom);
    // The largest value has a viewer separate from the button's parameter control, so binding it
    // leaves the main binding to "zoom" untouched.
    EXPECT_EQ(bounded->GetMenuAction().GetMaxViewer().GetParam(), largest);
    EXPECT_EQ(unbounded->GetMenuAction().GetMaxViewer().GetParam(), nullptr);
}

TEST_F(SkinUIParamMenuButtonElementsTest, AMissingOrWrongBindingFailsTheLinkAfterEveryBinding)
{
    // The button that can be bound is built last, after the two that fail, so its binding shows
    // that the link does not stop at the first error.
    DataModel::Objects::CCaptureParam* const filter = AddMenuButtonParam("filter", 3.0);
    auto* const text = new DataModel::Objects::CCaptureString();
    ASSERT_TRUE(Model().AddString("label", text, nullptr, true));
    auto* const unbound = BuildImageMenuButton(BuilderAttributes({}));
    auto* const onString = BuildInvisibleMenuButton(BuilderAttributes({{"param_id", "label"}}));
    auto* const bound = BuildInvisibleMenuButton(BuilderAttributes({{"param_id", "filter"}}));
    ASSERT_NE(unbound, nullptr);
    ASSERT_NE(onString, nullptr);
    ASSERT_NE(bound, nullptr);
    // One failure is enough to make the result false, whatever else was bound.
    EXPECT_FALSE(LinkMenuButtons());
    EXPECT_EQ(unbound->GetParamControl().GetParam(), nullptr);
    EXPECT_EQ(onString->GetParamControl().GetParam(), nullptr);
    EXPECT_EQ(bound->GetParamControl().GetParam(), filter);
    const std::vector<std::string> errors = Messages(Core::kMessageTypeError);
    // One error for each failing button, in the order they were built: first the one without an
    // id, then the one whose id names a string. The fixed size also shows that the good button
    // adds no message.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], ": Unknown identifier (object does not exist).");
    EXPECT_NE(errors[1].find("label: Unknown parameter identifier"), std::string::npos)
        << errors[1];
}

TEST_F(SkinUIParamMenuButtonElementsTest, AnIdExposesValuePushedStateAndDefaultKeys)
{
    // No "default_keys_enabled" attribute is given below, so its value is exposed because the skin
    // refers to it and not because the element sets it.
    const char* const ids[] = {"m.value", "m.capturing", "m.pushed", "m.default_keys_enabled"};
    for (const char* id : ids)
        Refer({id});
    AddMenuButtonParam("filter", 3.0);
    bool result = false;
    auto* const button = BuildImageMenuButton(
        BuilderAttributes({{"id", "m"}, {"param_id", "filter"}}), &result);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(result);
    for (const char* id : ids)
        EXPECT_TRUE(HasObject(id)) << id;
    // Without an id nothing is exposed and the element still succeeds.
    const char* const bareIds[] = {".value", ".capturing", ".pushed", ".default_keys_enabled"};
    // Referred to only now, for the second button: these are the ids that would appear if the
    // value names were joined to a missing id.
    for (const char* id : bareIds)
        Refer({id});
    auto* const plain =
        BuildInvisibleMenuButton(BuilderAttributes({{"id", ""}, {"param_id", "filter"}}), &result);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(result);
    for (const char* id : bareIds)
        EXPECT_EQ(Model().GetObjects().GetObject(id), nullptr) << id;
}

TEST_F(SkinUIParamMenuButtonElementsTest, TheInvisibleButtonTakesItsScaledSize)
{
    // Set before the button is built, because the size is scaled while the element is read: 40 by
    // 15 at a zoom of 2 becomes 80 by 30.
    skinData.SetZoom(2.0);
    auto* const sized =
        BuildInvisibleMenuButton(BuilderAttributes({{"width", "40"}, {"height", "15"}}));
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->GetSize().width, 80);
    EXPECT_EQ(sized->GetSize().height, 30);
}

} // namespace
} // namespace Mirren::AppEngine
