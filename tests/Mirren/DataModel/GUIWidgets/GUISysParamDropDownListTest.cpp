// The parameter drop-down list on the headless desktop: the items filled from the parameter's
// steps, the gesture of each pick, the selection following the parameter, and the items a caller
// adds itself.
#include "Mirren/DataModel/GUIWidgets/GUISysParamDropDownList.h"

#include "Platform/Controls.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Controls.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;
using DropDownTexts = std::vector<std::string>;

// Drives the drop-down list with simulated clicks and keys, then compares its item texts, its
// selected index and the parameter's log of gestures and values. The fixture's tests share one
// harness, parameter and list, and each calls Create itself before it touches the native control.
// The halfway and caller's-items tests build their own objects per loop pass, because the
// parameter type or the fill flag differs by case. TakeLog hands over the entries since the
// previous call, so each expected log covers only the steps just before it.
DropDownTexts ItemTextsOf(CGUISysParamDropDownList& list)
{
    DropDownTexts texts;
    for (int i = 0; i < list.GetItemCount(); ++i)
    {
        const auto length = Platform::SendMessage(list.GetNativeHandle(), Platform::Cb::GetLbTextLen,
            static_cast<Platform::WParam>(i), 0);
        // The length leaves out the terminator, so the buffer is one longer: a text of 2
        // characters gets 3 bytes.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        Platform::SendMessage(list.GetNativeHandle(), Platform::Cb::GetLbText,
            static_cast<Platform::WParam>(i), reinterpret_cast<Platform::LParam>(text.data()));
        // Cuts the terminator off again; left in, it would count as a character and the comparison
        // with the expected texts would fail.
        text.resize(static_cast<std::size_t>(length));
        texts.push_back(text);
    }
    return texts;
}

// A list on a parameter of four steps (0 to 3), bound by both its binding and its text viewer.
class GUISysParamDropDownListTest : public ::testing::Test
{
protected:
    GUISysParamDropDownListTest() { list.SetPosition({10, 10}); }

    bool Create() { return list.CreateInParent(&harness.GetAdapter()); }
    // Needs a created list that is closed: the first click opens it, the second hits the entry at
    // the zero-based index.
    void Pick(int index)
    {
        Platform::Headless::Click(list.GetNativeHandle());
        harness.Paint();
        Platform::Headless::ClickListEntry(list.GetNativeHandle(), index);
        harness.Paint();
    }

    // Declaration order matters: members are destroyed in reverse, so the list goes before the
    // parameter it points to and the harness window it sits in.
    CLightWidgetHarness harness{{200, 100}};
    // With a minimum of 0 and whole steps, the index of an item equals its value; the start value
    // 2 is index 2.
    CRecordingParam param{Objects::kParamTypeInteger, 0.0, 3.0, 2.0};
    CGUISysParamDropDownList list{&param.Get(), true};
};

TEST_F(GUISysParamDropDownListTest, FillsOneItemPerStepWithItsText)
{
    ASSERT_TRUE(harness.IsShown());
    DropDownTexts expected;
    for (const double value : {0.0, 1.0, 2.0, 3.0})
    {
        // A separate parameter per value supplies the expected text, so the fixture's own
        // parameter stays at 2 with an empty log.
        CRecordingParam step(Objects::kParamTypeInteger, 0.0, 3.0, value);
        Controls::CParamTextViewer viewer(&step.Get());
        expected.emplace_back(viewer.GetValue());
    }
    ASSERT_TRUE(Create());
    EXPECT_EQ(ItemTextsOf(list), expected);
    EXPECT_EQ(list.GetSelectedIndex(), 2);
    // Creating, filling and selecting must not write to the parameter.
    EXPECT_EQ(param.TakeLog(), DropDownTexts{});

    // A change of the text format fills again.
    list.GetTextViewer().GetConverter().SetTemplate("#%s#");
    const DropDownTexts refilled = ItemTextsOf(list);
    // Still four: a refill that appended instead of replacing would give eight.
    ASSERT_EQ(refilled.size(), 4u);
    EXPECT_NE(refilled, expected);
    EXPECT_EQ(list.GetSelectedIndex(), 2);
}

TEST_F(GUISysParamDropDownListTest, EachPickOrArrowIsOneGesture)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(Create());
    Pick(1);
    EXPECT_EQ(param.TakeLog(), (DropDownTexts{"begin", "value 1", "end"}));
    // Picking the entry already selected still makes a gesture, but with no value in it.
    Pick(1);
    EXPECT_EQ(param.TakeLog(), (DropDownTexts{"begin", "end"}));

    Platform::Headless::Click(list.GetNativeHandle());
    harness.Paint();
    // Dismissed without a pick.
    Platform::SendMessage(list.GetNativeHandle(), Platform::Cb::ShowDropDown, 0, 0);
    harness.Paint();
    ASSERT_FALSE(Platform::Headless::GetControlSnapshot(list.GetNativeHandle()).isListOpen);
    EXPECT_EQ(param.TakeLog(), DropDownTexts{});
    EXPECT_DOUBLE_EQ(param->GetValue(), 1.0);
    EXPECT_FALSE(param->IsCaptured());

    // The arrows act on the closed list from index 1, so two presses go to 2 and then 3, each in
    // its own gesture.
    Platform::SetFocus(list.GetNativeHandle());
    harness.PressKey(Platform::Vk::Down);
    harness.PressKey(Platform::Vk::Down);
    EXPECT_EQ(list.GetSelectedIndex(), 3);
    EXPECT_EQ(param.TakeLog(),
        (DropDownTexts{"begin", "value 2", "end", "begin", "value 3", "end"}));
}

TEST_F(GUISysParamDropDownListTest, EscapeOnTheOpenListLeavesTheValueAndNoGesture)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(Create());
    Platform::Headless::Click(list.GetNativeHandle());
    harness.Paint();
    // Without an open list the checks after Escape would pass without proving anything.
    ASSERT_TRUE(Platform::Headless::GetControlSnapshot(list.GetNativeHandle()).isListOpen);
    harness.PressKey(Platform::Vk::Escape);
    EXPECT_FALSE(Platform::Headless::GetControlSnapshot(list.GetNativeHandle()).isListOpen);
    EXPECT_EQ(param.TakeLog(), DropDownTexts{});
    EXPECT_DOUBLE_EQ(param->GetValue(), 2.0);
    EXPECT_FALSE(param->IsCaptured());
}

// A value halfway between the second and the third of four items (position 0.5) selects the
// third: as the exact position of a continuous parameter over four items of the caller's, and as
// the parameter's own step when it has four.
TEST(GUISysParamDropDownListHalfwayTest, PositionOneHalfSelectsTheThirdOfFourItems)
{
    for (const bool hasFourSteps : {false, true})
    {
        SCOPED_TRACE(hasFourSteps ? "four steps" : "caller's items");
        CLightWidgetHarness harness({200, 100});
        ASSERT_TRUE(harness.IsShown());
        CRecordingParam param(Objects::kParamTypeReal, 0.0, 3.0, 0.0);
        CGUISysParamDropDownList list(&param.Get(), hasFourSteps);
        // The step count has to supply the items here, since this case adds none itself.
        if (hasFourSteps)
            list.GetParamControl().SetPositionsCount(4);
        ASSERT_TRUE(list.CreateInParent(&harness.GetAdapter()));
        if (!hasFourSteps)
            for (const char* text : {"a", "b", "c", "d"})
                list.AddItem(text);
        ASSERT_EQ(list.GetItemCount(), 4);
        param->SetValue(1.5);
        if (!hasFourSteps)
        {
            // 1.5 in the range 0 to 3 is 1.5 / 3 = 0.5.
            EXPECT_DOUBLE_EQ(list.GetParamControl().GetPosition(), 0.5);
        }
        // Half of the last index 3 is 1.5, and the tie goes up to index 2.
        EXPECT_EQ(list.GetSelectedIndex(), 2);
    }
}

TEST_F(GUISysParamDropDownListTest, AValueSetElsewhereMovesTheSelectionWithoutAGesture)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(Create());
    param->SetValue(0.0);
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    param->SetValue(3.0);
    EXPECT_EQ(list.GetSelectedIndex(), 3);
    // Values without begin or end around them, and each just once: the list follows the parameter
    // and does not write back.
    EXPECT_EQ(param.TakeLog(), (DropDownTexts{"value 0", "value 3"}));
}

TEST(GUISysParamDropDownListItemsTest, TheCallersItemsStayWhenTheParameterGivesNone)
{
    struct Case
    {
        const char* name;
        Objects::ParamType type;
        bool fill;
    };
    // Two ways to get no items from the parameter: a real one has no steps to list, and the
    // integer one has steps but the list is told not to fill.
    for (const Case& c : {Case{"continuous, filled", Objects::kParamTypeReal, true},
             Case{"stepped, not filled", Objects::kParamTypeInteger, false}})
    {
        CLightWidgetHarness harness({200, 100});
        ASSERT_TRUE(harness.IsShown());
        // Starts at the maximum, so the later change to 0 is a real one that must bring the
        // selection to the first item.
        CRecordingParam param(c.type, 0.0, 3.0, 3.0);
        CGUISysParamDropDownList list(&param.Get(), c.fill);
        ASSERT_TRUE(list.CreateInParent(&harness.GetAdapter()));
        list.AddItem("first");
        list.AddItem("second");
        // An explicit fill with nothing to offer must not clear the two items added above.
        list.FillFromParameter();
        EXPECT_EQ(ItemTextsOf(list), (DropDownTexts{"first", "second"})) << c.name;
        param->SetValue(0.0);
        EXPECT_EQ(list.GetSelectedIndex(), 0) << c.name;
    }
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
