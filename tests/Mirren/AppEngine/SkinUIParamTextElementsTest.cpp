// The parameter text and action button elements through the builder: the state colours of the
// text control, the tooltips that share a tip window, the bindings made when the model is linked
// and the ones whose absence fails the link, the native button's default look, and the bindings
// of the native check box and drop-down list.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ActionInfo.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/Controls/ParamTextViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageActionButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleActionButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamTextControl.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamTextWidget.h"
#include "Mirren/DataModel/GUIWidgets/GUISysActionButton.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamCheckBox.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamDropDownList.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/DataModel/GUIWidgets/TextControlGraphics.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/Widgets/Tooltip.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::GUIWidgets::CGUIImageActionButton;
using DataModel::GUIWidgets::CGUIInvisibleActionButton;
using DataModel::GUIWidgets::CGUIParamTextControl;
using DataModel::GUIWidgets::CGUIParamTextWidget;
using DataModel::GUIWidgets::CGUISysActionButton;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;

// Gives a CAction something to execute. The tests compare the addresses of the actions bound to
// the buttons.
class CParamTextTestCommand final : public Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

// Elements are built through BuildElementWidget, except for the tooltips, which need several
// elements inside one open widget. Most tests then call BuildModel, the step that resolves
// parameter and action ids and whose result tells whether a required one was missing.
class SkinUIParamTextElementsTest : public ::testing::Test,
                                    protected Testing::CSkinUIBuilderTestBase
{
protected:
    using CAttributes = Containers::IConstNamedAttributes;

    SkinUIParamTextElementsTest() { Model().GetObjects().SetMessageLog(&log); }
    ~SkinUIParamTextElementsTest() override { skinData.Unload(); }

    // The command is passed by address and belongs to the calling test, while the action is
    // allocated here, registered under the id and not deleted by the tests. The id is also set as
    // the action's name.
    DataModel::Objects::CAction* AddTestAction(const char* id, CParamTextTestCommand& command)
    {
        auto* const action = new DataModel::Objects::CAction(&command, false);
        action->GetWritableInfo().SetName(id);
        EXPECT_TRUE(Model().AddConstAction(id, action, nullptr, true));
        return action;
    }

    DataModel::Objects::CCaptureParam* AddTestParam(const char* id)
    {
        auto* const param = new DataModel::Objects::CCaptureParam();
        param->GetWritableInfo().SetMax(1.0);
        EXPECT_TRUE(Model().AddCaptureParam(id, param, nullptr, true));
        return param;
    }
};

// Only red, green and blue are compared, so a difference in any other component of the colour goes
// unnoticed.
bool SameParamTextColor(const Core::CColor& a, const Core::CColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(SkinUIParamTextElementsTest, TextControlStateColoursFollowTheirChain)
{
    namespace Pushable = DataModel::GUIWidgets::PushableWidget;
    const Core::CColor white(255, 255, 255);
    const Core::CColor red(255, 0, 0);
    const Core::CColor green(0, 255, 0);
    struct CCase
    {
        CAttributeVector attributes;
        Core::CColor normal, disabled, pushed;
    };
    // Each case sets the base colour and one state colour. Hover or focus alone also colours the
    // pushed state, as no pushed colour is given, but leaves disabled at the base white. A
    // disabled colour changes the disabled state only: pushed stays white in the third case.
    const CCase cases[] = {
        {{{"text_color", "#FFFFFF"}, {"text_color_hover", "#FF0000"}}, white, white, red},
        {{{"text_color", "#FFFFFF"}, {"text_color_focus", "#00FF00"}}, white, white, green},
        {{{"text_color", "#FFFFFF"}, {"text_color_disabled", "#FF0000"}}, white, red, white},
    };
    for (const CCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.attributes.size());
        auto* const text = BuildElementWidget<CGUIParamTextControl>(
            &CSkinUIElementsHandler::StartParamTextControl, BuilderAttributes(testCase.attributes));
        ASSERT_NE(text, nullptr);
        // Taken by reference, so that the flag set below acts on the widget's own state. Every
        // change is followed by Update before the state value and the drawer's colour are read.
        DataModel::GUIWidgets::CPushableWidgetState& state = text->GetPushableState();
        const Graphics::CTextDrawer& drawer = text->GetDrawer().GetTextDrawer();
        state.Update();
        EXPECT_EQ(state.GetValue(), Pushable::kNormal);
        EXPECT_TRUE(SameParamTextColor(drawer.GetTextColor(), testCase.normal));
        state.GetPushedFlag() = true;
        state.Update();
        EXPECT_EQ(state.GetValue(), Pushable::kPushed);
        EXPECT_TRUE(SameParamTextColor(drawer.GetTextColor(), testCase.pushed));
        // The flag is cleared first, so that the disabled state is tested by itself and not in
        // combination with a press.
        state.GetPushedFlag() = false;
        text->SetEnabled(false);
        state.Update();
        EXPECT_EQ(state.GetValue(), Pushable::kDisabled);
        EXPECT_TRUE(SameParamTextColor(drawer.GetTextColor(), testCase.disabled));
    }
}

TEST_F(SkinUIParamTextElementsTest, TextsAreBoundWhenTheModelIsLinked)
{
    DataModel::Objects::CCaptureParam* const gain = AddTestParam("gain");
    bool textResult = false;
    bool controlResult = false;
    auto* const text = BuildElementWidget<CGUIParamTextWidget>(
        &CSkinUIElementsHandler::StartParamText, BuilderAttributes({{"param_id", "gain"}}),
        &textResult);
    auto* const control = BuildElementWidget<CGUIParamTextControl>(
        &CSkinUIElementsHandler::StartParamTextControl,
        BuilderAttributes({{"param_id", "gain"}, {"pixel_range", "100"}}), &controlResult);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(textResult);
    EXPECT_TRUE(controlResult);
    // Building the element does not look the parameter up; the viewer stays empty until BuildModel
    // runs, even though "gain" is already registered.
    EXPECT_EQ(text->GetViewer().GetParam(), nullptr);
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
    EXPECT_EQ(text->GetViewer().GetParam(), gain);
    EXPECT_EQ(control->GetBinding().GetParam(), gain);
    // The text control holds two separate links to its parameter, one for changing it and one for
    // showing its value. A single param_id has to fill both.
    EXPECT_EQ(control->GetTextViewer().GetParam(), gain);
}

TEST_F(SkinUIParamTextElementsTest, AnInvalidValueFormatWarnsAndKeepsTheDefault)
{
    AddTestParam("gain");
    auto* const text = BuildElementWidget<CGUIParamTextWidget>(
        &CSkinUIElementsHandler::StartParamText,
        BuilderAttributes({{"param_id", "gain"}, {"value_format", "%q%q"}}));
    ASSERT_NE(text, nullptr);
    // The log may hold other messages too, so one match anywhere is enough, and the text before
    // the quoted format is left open.
    bool isWarned = false;
    for (const std::string& message : Messages(1))
        isWarned = isWarned || message.find("'%q%q' : Invalid value format. Using default.") !=
                                   std::string::npos;
    EXPECT_TRUE(isWarned);
    // A bad format must not cost the skin its text: the default replaces it and the link succeeds.
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
}

TEST_F(SkinUIParamTextElementsTest, TooltipsOfOneWidgetShareATipWindowUnlessTold)
{
    AddTestParam("gain");
    // The widget is opened by hand and stays open until OnWidgetEnd, because the three tooltips
    // must belong to the same level to be able to share a window.
    ASSERT_TRUE(handler.StartWidget(BuilderAttributes({})));
    ASSERT_EQ(handler.GetCurrentLevel().tooltip, nullptr);
    EXPECT_TRUE(handler.StartParamTooltip(BuilderAttributes({{"param_id", "gain"}})));
    GUI::Widgets::CTooltipBase* const first = handler.GetCurrentLevel().tooltip;
    ASSERT_NE(first, nullptr);
    // The tip that creates the window does not count as an added area. The count starts at 0 and
    // becomes 1 when the second tip joins.
    EXPECT_EQ(first->GetAreaCount(), 0);
    EXPECT_TRUE(handler.StartParamTooltip(BuilderAttributes({{"param_id", "gain"}})));
    EXPECT_EQ(handler.GetCurrentLevel().tooltip, first);
    EXPECT_EQ(first->GetAreaCount(), 1);
    // With sharing refused, a new window takes the place of the first one as the level's tooltip.
    // The first window keeps its count of 1, which shows that this tip was not added to it as
    // well.
    EXPECT_TRUE(
        handler.StartParamTooltip(BuilderAttributes({{"param_id", "gain"}, {"shared", "false"}})));
    GUI::Widgets::CTooltipBase* const own = handler.GetCurrentLevel().tooltip;
    EXPECT_NE(own, first);
    EXPECT_NE(own, nullptr);
    EXPECT_EQ(first->GetAreaCount(), 1);
    handler.OnWidgetEnd();
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
}

TEST_F(SkinUIParamTextElementsTest, ActionButtonsBindTheActionAttributeFirst)
{
    CParamTextTestCommand named;
    CParamTextTestCommand byId;
    CParamTextTestCommand right;
    DataModel::Objects::CAction* const namedAction = AddTestAction("named", named);
    AddTestAction("by_id", byId);
    DataModel::Objects::CAction* const rightAction = AddTestAction("right", right);
    // Both attributes are given and name different registered actions, so the binding shows which
    // one wins: "action" does, and "by_id" is ignored.
    auto* const image = BuildElementWidget<CGUIImageActionButton>(
        &CSkinUIElementsHandler::StartImageActionButton,
        BuilderAttributes({{"action", "named"}, {"action_id", "by_id"}}));
    auto* const invisible = BuildElementWidget<CGUIInvisibleActionButton>(
        &CSkinUIElementsHandler::StartInvisibleActionButton,
        BuilderAttributes({{"action_id", "by_id"}, {"right_click_action_id", "right"}}));
    auto* const system = BuildElementWidget<CGUISysActionButton>(
        &CSkinUIElementsHandler::StartSystemActionButton,
        BuilderAttributes({{"action", "named"}, {"action_id", "by_id"}}));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(invisible, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
    EXPECT_EQ(image->GetLeftActionControl().GetAction(), namedAction);
    // Only right_click_action_id feeds the right button. Without it the right control stays empty
    // and does not fall back to the left action.
    EXPECT_EQ(image->GetRightActionControl().GetAction(), nullptr);
    // With no "action" attribute present, action_id is used.
    EXPECT_EQ(invisible->GetLeftActionControl().GetAction(), FindAction("by_id"));
    EXPECT_EQ(invisible->GetRightActionControl().GetAction(), rightAction);
    EXPECT_EQ(system->GetActionControl().GetAction(), namedAction);
}

TEST_F(SkinUIParamTextElementsTest, OnlyTheSystemButtonNeedsAnAction)
{
    auto* const image = BuildElementWidget<CGUIImageActionButton>(
        &CSkinUIElementsHandler::StartImageActionButton, BuilderAttributes({}));
    auto* const invisible = BuildElementWidget<CGUIInvisibleActionButton>(
        &CSkinUIElementsHandler::StartInvisibleActionButton, BuilderAttributes({}));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(invisible, nullptr);
    // An image button without an action is still built, but disabled, and neither it nor the
    // invisible button makes the link fail or report anything in this list.
    EXPECT_FALSE(image->IsEnabled());
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
    EXPECT_TRUE(Messages(0).empty());

    // Starts afresh, so that the failure expected next can come only from the system button.
    handler.Reset();
    auto* const system = BuildElementWidget<CGUISysActionButton>(
        &CSkinUIElementsHandler::StartSystemActionButton, BuilderAttributes({}));
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(handler.GetModelFactory().BuildModel());
    bool isReported = false;
    for (const std::string& message : Messages(0))
        isReported = isReported ||
                     message.find(": Unknown identifier (object does not exist).") !=
                         std::string::npos;
    EXPECT_TRUE(isReported);
}

TEST_F(SkinUIParamTextElementsTest, ADefaultSystemButtonWithoutWindowTakesTheDefaultLook)
{
    CParamTextTestCommand command;
    AddTestAction("go", command);
    // "1" and "true" both count as true; "0" and a missing attribute, written as null here, do
    // not. The link is not needed, since the look is already decided when the element is built.
    for (const auto& [value, expected] : {std::pair<const char*, bool>{"1", true},
                                          {"true", true},
                                          {"0", false},
                                          {nullptr, false}})
    {
        SCOPED_TRACE(value != nullptr ? value : "(absent)");
        CAttributeVector values{{"action_id", "go"}};
        if (value != nullptr)
            values.push_back({"default_button", value});
        auto* const button = BuildElementWidget<CGUISysActionButton>(
            &CSkinUIElementsHandler::StartSystemActionButton, BuilderAttributes(values));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->IsDefault(), expected);
    }
}

// The drop-down list binds its parameter control and its item texts to the same parameter; the
// check box binds its control only. Either fails the link without its parameter.
TEST_F(SkinUIParamTextElementsTest, SystemParamControlsBindTheirParameter)
{
    DataModel::Objects::CCaptureParam* const mode = AddTestParam("mode");
    auto* const list = BuildElementWidget<CGUISysParamDropDownList>(
        &CSkinUIElementsHandler::StartSystemParamDropDownList,
        BuilderAttributes({{"param_id", "mode"}, {"content", "{value} st"}}));
    auto* const box = BuildElementWidget<CGUISysParamCheckBox>(
        &CSkinUIElementsHandler::StartSystemParamCheckBox,
        BuilderAttributes({{"param_id", "mode"}}));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
    // The list keeps one link for selecting and another for producing its item texts; both must
    // reach the parameter named by the single param_id.
    EXPECT_EQ(list->GetParamControl().GetParam(), mode);
    EXPECT_EQ(list->GetTextViewer().GetParam(), mode);
    EXPECT_EQ(box->GetParamControl().GetParam(), mode);
    // The text format reaches the item texts.
    const std::string itemText = list->GetTextViewer().GetValue();
    // The size is unsigned, so for a shorter text size() - 3 would wrap to a huge position and
    // substr would throw. This check ends the test first.
    ASSERT_GE(itemText.size(), 3u);
    // Only the ending is compared, because what {value} expands to depends on the parameter, while
    // " st" comes straight from the content attribute.
    EXPECT_EQ(itemText.substr(itemText.size() - 3), " st");

    for (const bool isList : {true, false})
    {
        SCOPED_TRACE(isList ? "drop-down list" : "check box");
        // Removes what was built before, so that each failed link is caused by the one control
        // built in this pass and not by a leftover from the previous one.
        handler.Reset();
        if (isList)
            EXPECT_NE(BuildElementWidget<CGUISysParamDropDownList>(
                          &CSkinUIElementsHandler::StartSystemParamDropDownList,
                          BuilderAttributes({})),
                      nullptr);
        else
            EXPECT_NE(BuildElementWidget<CGUISysParamCheckBox>(
                          &CSkinUIElementsHandler::StartSystemParamCheckBox, BuilderAttributes({})),
                      nullptr);
        // Building without param_id succeeds, as checked above; the missing parameter shows only
        // at the link, which must fail for both controls.
        EXPECT_FALSE(handler.GetModelFactory().BuildModel());
    }
}

} // namespace
} // namespace Mirren::AppEngine
