// The builder's layout attributes on real cells and a real skin model: the placement options of a
// cell in its group, the settings and values of group cells (scaling formulas, ranges, read-only
// positions, layout brackets), and the cells made around light widgets (sizes, layout types,
// visibility).
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/LightWidgetLayoutCell.h"
#include "Mirren/GUI/WidgetLayoutCell.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"
#include "tests/Mirren/Layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace Mirren::AppEngine
{
namespace SkinUILayoutAttributesTestDetail
{

using Core::C2DSize;
using Core::Align::EHAlign;
using Core::Align::EVAlign;

// The maximum that length and position values report when nothing narrows it. A double holds the
// largest int32_t exactly, so the range checks can compare with EXPECT_EQ.
constexpr double kLargestCellLength = std::numeric_limits<int32_t>::max();

} // namespace SkinUILayoutAttributesTestDetail

using namespace SkinUILayoutAttributesTestDetail;

// The cells and the widget outlive the skin, whose values hold them: a base of their own, made
// before the skin and gone after it.
struct CSkinUILayoutTestObjects
{
    // Made first and gone last: the cells listen to it.
    Testing::CExposureColorBoxWidget widget{C2DSize(100, 40)};
    // The parent group for the cells of the tests, 200 wide and 100 high. Cells made with new are
    // handed over to it, and the tests never delete them directly.
    std::unique_ptr<Layout::CGroupLayoutCell> column =
        std::make_unique<Layout::CGroupLayoutCell>(C2DSize(200, 100), 0, 0, 0, Layout::kVertical);
};

// The order of the bases matters. They are built from left to right and destroyed from right to
// left, so the builder base with its skin goes first and the column and widget after it. Swapping
// the last two would leave skin values holding cells that are already gone.
class SkinUILayoutAttributesTest : public ::testing::Test,
                                   protected CSkinUILayoutTestObjects,
                                   protected Testing::CSkinUIBuilderTestBase
{
protected:
    // A cell placed in the column by the handler, with its options.
    Layout::ILayoutOptions* PlaceInColumn(Layout::IGroupLayoutCell* cell)
    {
        // The column has to be the current group before PlaceCell runs, because the handler puts
        // the new cell in whichever group is on top of its stack.
        handler.PushGroupCell(column.get());
        Layout::ILayoutOptions* options = handler.PlaceCell(cell);
        // PlaceCell leaves an entry for the cell above the one for the column, so two pops bring
        // the stack back to where it was and the helper can be called in a loop.
        handler.PopCellAndText();
        handler.PopCellAndText();
        return options;
    }
    // The cell the handler makes for the widget in the column.
    GUI::CLightWidgetLayoutCell* MakeWidgetCell(CAttributeList attributes, bool isAutoSize,
                                                bool isInitialWidth)
    {
        handler.PushGroupCell(column.get());
        GUI::CLightWidgetLayoutCell* cell = handler.CreateLightWidgetCell(
            &widget, BuilderAttributes(attributes), isAutoSize, isInitialWidth, false);
        // Creating the cell also pushes it, so the top entry is no longer the column. The two pops
        // below remove first the cell and then the column.
        EXPECT_NE(handler.GetCurrentGroupCell(), column.get());
        handler.PopCellAndText();
        handler.PopCellAndText();
        return cell;
    }
};

TEST_F(SkinUILayoutAttributesTest, PlacementOptionsFollowTheElement)
{
    using enum Core::Align::EHAlign;
    using enum Core::Align::EVAlign;
    // Markers for an absent value. kNoX makes the loop check that HasX() is false and skip GetX(),
    // while kNone is the number the options really return for a fraction that was not set.
    constexpr int32_t kNoX = -1;
    constexpr float kNone = -1.0f;
    // clang-format off
    const struct
    {
        const char* what;
        CAttributeList attributes;
        EHAlign hAlign;
        EVAlign vAlign;
        int32_t x;
        // Fractions are of one, not of a hundred: "50%" is read as 0.5 and "12.5%" as 0.125. A
        // plain "50" sets no fraction and leaves the -1.
        float widthFraction;
        float heightFraction;
        float flex;
    } kCases[] = {
        {"nothing", {}, kHCenter, kVCenter, kNoX, kNone, kNone, 0.0f},
        {"per cent", {{"width", "50%"}, {"height", "12.5%"}}, kHCenter, kVCenter, kNoX, 0.5f,
         0.125f, 0.0f},
        {"pixels are the creator's", {{"width", "50"}}, kHCenter, kVCenter, kNoX, kNone, kNone,
         0.0f},
        {"a lone per-cent sign", {{"width", "%"}}, kHCenter, kVCenter, kNoX, kNone, kNone, 0.0f},
        {"edges", {{"h_align", "right"}, {"v_align", "top"}}, kRight, kTop, kNoX, kNone, kNone,
         0.0f},
        {"words compared exactly", {{"h_align", "Left"}, {"v_align", "middle"}}, kHCenter,
         kVCenter, kNoX, kNone, kNone, 0.0f},
        {"fixed position and flex", {{"h_position", "12px"}, {"flex", "3"}}, kHCenter, kVCenter,
         12, kNone, kNone, 3.0f},
    };
    // clang-format on
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // A new cell for each row gives fresh options, so an alignment or x left by one row cannot
        // satisfy the next. The earlier cells simply stay in the column until the fixture goes.
        Layout::ILayoutOptions* options = PlaceInColumn(
            new Layout::CGroupLayoutCell(C2DSize(10, 10), 0, 0, 0, Layout::kVertical));
        ASSERT_NE(options, nullptr);
        // A flex left from before: the element's flex is applied when it is absent too.
        options->SetFlex(7.0f);
        // Words the handler does not know, such as "Left" with a capital or "middle", are no
        // error: the call still returns true and the alignment is centre.
        EXPECT_TRUE(handler.ApplyLayoutOptions(options, BuilderAttributes(c.attributes)));
        EXPECT_EQ(options->GetHAlign(), c.hAlign);
        EXPECT_EQ(options->GetVAlign(), c.vAlign);
        // Whether an x was set is asked of the concrete options class. The cast is to a reference,
        // so options of another type would throw here instead of passing unnoticed.
        EXPECT_EQ(dynamic_cast<Layout::CLayoutOptions&>(*options).HasX(), c.x != kNoX);
        if (c.x != kNoX)
        {
            EXPECT_EQ(options->GetX(), c.x);
        }
        EXPECT_FLOAT_EQ(options->GetWidthFraction(), c.widthFraction);
        EXPECT_FLOAT_EQ(options->GetHeightFraction(), c.heightFraction);
        EXPECT_FLOAT_EQ(options->GetFlex(), c.flex);
    }
    // Null options are accepted: the call succeeds although there is nothing to apply the flex to.
    EXPECT_TRUE(handler.ApplyLayoutOptions(nullptr, BuilderAttributes({{"flex", "2"}})));
}

TEST_F(SkinUILayoutAttributesTest, PlacementValuesAreDescribedAndWritable)
{
    // The ids are named before the attributes are applied, since applying them is the step that
    // registers the values looked up below.
    Refer({"box.h_align", "box.v_align", "box.flex"});
    Layout::ILayoutOptions* options =
        PlaceInColumn(new Layout::CGroupLayoutCell(C2DSize(10, 10), 0, 0, 0, Layout::kVertical));
    ASSERT_TRUE(handler.ApplyLayoutOptions(
        options, BuilderAttributes({{"id", "box"}, {"h_align", "left"}, {"flex", "2"}})));
    auto* hAlign = FindParam("box.h_align");
    auto* flex = FindParam("box.flex");
    ASSERT_NE(hAlign, nullptr);
    ASSERT_NE(flex, nullptr);
    ASSERT_NE(FindParam("box.v_align"), nullptr);
    EXPECT_STREQ(hAlign->GetInfo().GetName(), "H Align");
    // The alignment value counts from the left: 0 is left and 2 is right, with centre between them
    // as the default. The same numbers are used for writing further down.
    EXPECT_EQ(hAlign->GetValue(), 0.0);
    EXPECT_EQ(DescribedText(hAlign->GetInfo(), 2.0), "right");
    EXPECT_EQ(flex->GetInfo().GetMax(), 100.0);
    EXPECT_EQ(flex->GetValue(), 2.0);
    // Writing goes through to the options of the cell: 2.0 becomes kRight and 5.0 becomes the
    // flex, with no second call to the handler.
    hAlign->SetValue(2.0);
    flex->SetValue(5.0);
    EXPECT_EQ(options->GetHAlign(), Core::Align::kRight);
    EXPECT_FLOAT_EQ(options->GetFlex(), 5.0f);
}

TEST_F(SkinUILayoutAttributesTest, InternalAlignmentIsSetFromScratch)
{
    // Unlike the placement options, these attributes align the content inside the group. "Top" is
    // not "top", so the vertical alignment of the second row ends at centre and not at the top.
    const struct
    {
        const char* what;
        CAttributeList attributes;
        EHAlign hAlign;
        EVAlign vAlign;
    } kCases[] = {
        {"absent resets to centre", {}, Core::Align::kHCenter, Core::Align::kVCenter},
        {"unknown words keep centre",
         {{"internal_h_align", "centre"}, {"internal_v_align", "Top"}},
         Core::Align::kHCenter,
         Core::Align::kVCenter},
        {"left and bottom",
         {{"internal_h_align", "left"}, {"internal_v_align", "bottom"}},
         Core::Align::kLeft,
         Core::Align::kBottom},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // All rows share the column, so it is first set to an alignment that no row expects. A row
        // expecting centre can then pass only if the handler really resets it.
        column->SetInternalAlign(Core::Align::kRight, Core::Align::kTop);
        EXPECT_TRUE(handler.ApplyCellAttributes(*column, BuilderAttributes(c.attributes)));
        EXPECT_EQ(column->GetInternalHAlign(), c.hAlign);
        EXPECT_EQ(column->GetInternalVAlign(), c.vAlign);
    }
}

TEST_F(SkinUILayoutAttributesTest, ScalingIsANumberOrAFormula)
{
    Refer({"col.scaling", "col.h_margin"});
    ASSERT_TRUE(handler.ApplyGroupCellAttributes(
        *column, BuilderAttributes({{"id", "col"}, {"scaling", "2*3"}})));
    // The formula is evaluated, 2*3 giving 6, and the result is set on the cell as its scaling.
    EXPECT_EQ(column->GetScaling(), 6.0);
    EXPECT_TRUE(HasObject("col.scaling"));
    EXPECT_TRUE(HasObject("col.h_margin"));
    // An absent scaling means 1, not "leave as it is": the 6 set above is overwritten by a call
    // with no attributes at all.
    EXPECT_TRUE(handler.ApplyCellAttributes(*column, BuilderAttributes({})));
    EXPECT_EQ(column->GetScaling(), 1.0);
}

TEST_F(SkinUILayoutAttributesTest, AnInvalidScalingBuildsNoValueButAppliesTheRest)
{
    Refer({"col.h_margin", "col.scaling", "col.width", "col.BeginLayoutChange", "col.layout_type",
           "col.spacing", "col.reflow"});
    // "2*" lacks its second operand, which makes it the one bad attribute here. The others are
    // valid and are there to show what a failing call still does.
    const auto attributes = BuilderAttributes({{"id", "col"},
                                               {"scaling", "2*"},
                                               {"min_width", "20"},
                                               {"h_offset", "5"},
                                               {"display", "false"},
                                               {"internal_h_align", "right"},
                                               {"reflow", "true"},
                                               {"spacing_flex", "2"}});
    // The cell had another scaling: the invalid formula leaves it at 1, not at that one.
    column->SetScaling(3.0);
    EXPECT_FALSE(handler.ApplyGroupCellAttributes(*column, attributes));
    // The message carries the line the parser is at, so the expected text is built from the parser
    // and not from a fixed number.
    EXPECT_TRUE(IsLogged(Core::kMessageTypeError, "Line " +
                                                      std::to_string(parser.GetCurrentLine()) +
                                                      ":'2*' is an invalid formula."));
    // One bad formula holds back every id referred to above, including those that have nothing to
    // do with scaling, such as the spacing and the bracket action.
    for (const char* id : {"col.h_margin", "col.scaling", "col.width", "col.BeginLayoutChange",
                           "col.layout_type", "col.spacing", "col.reflow"})
        EXPECT_FALSE(HasObject(id)) << id;
    EXPECT_EQ(column->GetScaling(), 1.0);
    // The plain attributes do reach the cell although the call returned false, so a caller must
    // not take false to mean that the cell is unchanged.
    EXPECT_EQ(column->GetMinSize().GetWidth(), 20);
    EXPECT_EQ(column->GetOffset().GetX(), 5);
    EXPECT_FALSE(column->IsDisplayed());
    EXPECT_EQ(column->GetInternalHAlign(), Core::Align::kRight);
    EXPECT_TRUE(column->GetReflow());
}

TEST_F(SkinUILayoutAttributesTest, RangesFollowTheCellAndTheDescriptionAttributes)
{
    // The range of a value depends on its cell. A scaling of 250 lifts the usual maximum of 100 to
    // 250, and a width between limits of 20 and 300 gets exactly these, while limits of -1 count
    // as none and give 0 up to the largest length. A margin's range can be replaced by its own
    // attributes, but an alignment stays at 0 to 2 even when a maximum of 9 is asked for.
    const struct
    {
        const char* what;
        CAttributeList attributes;
        // The part of the id after the dot. The first row looks up "cell0.scaling", the second
        // "cell1.scaling", and so on.
        const char* suffix;
        double min;
        double max;
    } kCases[] = {
        {"scaling above 100", {{"scaling", "250"}}, "scaling", 0.0, 250.0},
        {"scaling 1", {}, "scaling", 0.0, 100.0},
        {"width without limits",
         {{"min_width", "-1"}, {"max_width", "-1"}},
         "width",
         0.0,
         kLargestCellLength},
        {"width within limits", {{"min_width", "20"}, {"max_width", "300"}}, "width", 20.0, 300.0},
        {"margin", {}, "h_margin", -100.0, 100.0},
        {"margin limits of the element",
         {{"min_h_margin", "-5"}, {"max_h_margin", "7"}},
         "h_margin",
         -5.0,
         7.0},
        {"margin range described",
         {{"h_margin.min", "-3"}, {"h_margin.max", "40"}},
         "h_margin",
         -3.0,
         40.0},
        {"alignment keeps its range",
         {{"internal_h_align.max", "9"}},
         "internal_h_align",
         0.0,
         2.0},
    };
    int index = 0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // The cells of earlier rows stay alive with their values registered, so each row needs an
        // id of its own to find its own value.
        const std::string id = "cell" + std::to_string(index++);
        const std::string valueId = id + "." + c.suffix;
        Refer({valueId.c_str()});
        auto* cell = new Layout::CGroupLayoutCell(C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
        column->AddCell(cell, Layout::CLayoutOptions(), 1);
        auto attributes = BuilderAttributes(c.attributes);
        // The id is added to the row's attributes here, which keeps the table free of it.
        attributes.SetValue("id", id.c_str());
        ASSERT_TRUE(handler.ApplyCellAttributes(*cell, attributes));
        auto* const value = FindConstParam(valueId.c_str());
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetInfo().GetMin(), c.min);
        EXPECT_EQ(value->GetInfo().GetMax(), c.max);
    }
}

TEST_F(SkinUILayoutAttributesTest, APositionIsReadOnlyAndFollowsTheCell)
{
    Refer({"leaf.h_position", "leaf.v_position"});
    // The leaf is 40 wide in a column of 200. It needs that free room, or changing its alignment
    // from centre to left below would not move it.
    column->SetAutoSize(false);
    auto* above = new Layout::CGroupLayoutCell(C2DSize(30, 10), 0, 0, 0, Layout::kVertical);
    column->AddCell(above, Layout::CLayoutOptions(), 1);
    auto* leaf = new Layout::CGroupLayoutCell(C2DSize(40, 10), 0, 0, 0, Layout::kVertical);
    Layout::ILayoutOptions* options = column->AddCell(leaf, Layout::CLayoutOptions(), 1);
    ASSERT_TRUE(handler.ApplyCellAttributes(*leaf, BuilderAttributes({{"id", "leaf"}})));
    // Layout is switched on once both cells are in and the values are registered, so the positions
    // read from here on are laid out ones.
    column->SetAutoLayout(true, true);
    // Registered read-only: there is nothing to write through.
    EXPECT_EQ(FindParam("leaf.h_position"), nullptr);
    auto* hPosition = FindConstParam("leaf.h_position");
    auto* vPosition = FindConstParam("leaf.v_position");
    ASSERT_NE(hPosition, nullptr);
    ASSERT_NE(vPosition, nullptr);
    // The values are compared with the position the cell itself reports, not with fixed numbers,
    // so the test does not depend on how the column centres its cells.
    const Core::C2DPoint start = leaf->GetPosition();
    EXPECT_EQ(hPosition->GetValue(), start.GetX());
    EXPECT_EQ(vPosition->GetValue(), start.GetY());
    EXPECT_EQ(hPosition->GetInfo().GetMax(), kLargestCellLength);

    options->SetHAlign(Core::Align::kLeft);
    options->SetY(33);
    const Core::C2DPoint moved = leaf->GetPosition();
    // Both coordinates must really have changed. Without these two checks, values stuck at the old
    // position would pass the comparison that follows.
    EXPECT_NE(moved.GetX(), start.GetX());
    EXPECT_NE(moved.GetY(), start.GetY());
    EXPECT_EQ(hPosition->GetValue(), moved.GetX());
    EXPECT_EQ(vPosition->GetValue(), moved.GetY());
}

TEST_F(SkinUILayoutAttributesTest, ValuesChangedInsideALayoutBracketAreLaidOutOnce)
{
    Refer({"col.h_margin", "col.v_margin", "col.spacing", "col.BeginLayoutChange",
           "col.EndLayoutChange"});
    // The probe counts how often it is laid out. Watching one of the two cells is enough to count
    // the passes of the column.
    auto* first = new Layout::Testing::CProbeCell(C2DSize(10, 10));
    column->AddCell(first, Layout::CLayoutOptions(), 1);
    column->AddCell(new Layout::Testing::CProbeCell(C2DSize(10, 10)), Layout::CLayoutOptions(), 1);
    ASSERT_TRUE(handler.ApplyGroupCellAttributes(*column, BuilderAttributes({{"id", "col"}})));
    column->SetAutoLayout(true, true);
    auto* begin = FindAction("col.BeginLayoutChange");
    auto* end = FindAction("col.EndLayoutChange");
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(end, nullptr);

    // Switching on the layout may already have laid out the probe, so the counts below are
    // relative to this one.
    const int passes = first->layouts;
    begin->Execute();
    FindParam("col.h_margin")->SetValue(3.0);
    FindParam("col.v_margin")->SetValue(4.0);
    FindParam("col.spacing")->SetValue(5.0);
    // Three writes inside the bracket cause no pass at all. Ending the bracket then causes a
    // single one for all of them, and the spacing of 5 is in place.
    EXPECT_EQ(first->layouts, passes);
    end->Execute();
    EXPECT_EQ(first->layouts, passes + 1);
    EXPECT_EQ(column->GetSpacing(), 5);

    // Without the bracket, each write is laid out.
    FindParam("col.h_margin")->SetValue(6.0);
    // One pass from the bracket and one for each of these two margin writes make three since the
    // baseline.
    FindParam("col.v_margin")->SetValue(7.0);
    EXPECT_EQ(first->layouts, passes + 3);
}

TEST_F(SkinUILayoutAttributesTest, AWidgetCellTakesItsShapeFromTheElement)
{
    // In the last row "margin" gives 4 to both directions and "v_margin" then wins for the
    // vertical one, hence 4 and 6. A missing layout type and the word "vertical" both end as a
    // column.
    const struct
    {
        const char* what;
        CAttributeList attributes;
        Layout::ELayoutType layoutType;
        int32_t hMargin;
        int32_t vMargin;
        int32_t spacing;
    } kCases[] = {
        {"absent", {}, Layout::kVertical, 0, 0, 0},
        {"row", {{"layout_type", "row"}}, Layout::kHorizontal, 0, 0, 0},
        {"layer stack", {{"layout_type", "layer_stack"}}, Layout::kStack, 0, 0, 0},
        {"vertical is a column", {{"layout_type", "vertical"}}, Layout::kVertical, 0, 0, 0},
        {"margins and spacing",
         {{"margin", "4"}, {"v_margin", "6"}, {"spacing", "3"}},
         Layout::kVertical,
         4,
         6,
         3},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        GUI::CLightWidgetLayoutCell* cell = MakeWidgetCell(c.attributes, false, false);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetParent(), column.get());
        EXPECT_EQ(cell->GetLayoutType(), c.layoutType);
        EXPECT_EQ(cell->GetHMargin(), c.hMargin);
        EXPECT_EQ(cell->GetVMargin(), c.vMargin);
        EXPECT_EQ(cell->GetSpacing(), c.spacing);
        // The cell leaves the column before the next row makes another one for the same widget.
        column->RemoveCell(cell, true);
    }
}

TEST_F(SkinUILayoutAttributesTest, AWidgetCellSizesFollowTheFlags)
{
    const struct
    {
        const char* what;
        CAttributeList attributes;
        // The flag is the input and the three fields after it are what is expected. With the flag
        // set, a direction is automatic if its size is absent or -1: a width of 120 fixes the
        // width and leaves the height automatic. With it clear, neither direction is.
        bool isAutoSize;
        bool isAutoWidth;
        bool isAutoHeight;
        bool isResizable;
    } kCases[] = {
        {"width given, height automatic", {{"width", "120"}}, true, false, true, false},
        {"both automatic", {}, true, true, true, false},
        {"height given", {{"height", "30"}, {"width", "-1"}}, true, true, false, false},
        {"no automatic sizes", {}, false, false, false, false},
        {"resizable", {{"enable_resize", "1"}}, false, false, false, true},
        {"resize is true-only", {{"enable_resize", "yes"}}, false, false, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        GUI::CLightWidgetLayoutCell* cell = MakeWidgetCell(c.attributes, c.isAutoSize, false);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->IsAutoWidth(), c.isAutoWidth);
        EXPECT_EQ(cell->IsAutoHeight(), c.isAutoHeight);
        EXPECT_EQ(cell->IsResizable(), c.isResizable);
        column->RemoveCell(cell, true);
    }
}

TEST_F(SkinUILayoutAttributesTest, AnInitialWidthIsTheWidgetsWidthInSkinUnits)
{
    // 100 pixels at a pixel scale factor of 1.5: 66.67 rounds to 67.
    handler.SetScaling(1.5);
    // The last argument asks for the initial width. No width is given in the attributes, so the
    // default width comes from the widget itself.
    GUI::CLightWidgetLayoutCell* cell = MakeWidgetCell({}, false, true);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetDefaultSize().GetWidth(), 67);
    handler.SetScaling(1.0);
}

TEST_F(SkinUILayoutAttributesTest, AWidgetCellsVisibleValueKeepsItsRangeAndHidesTheWidget)
{
    Refer({"knob.visible", "knob.h_align", "knob.layout_type"});
    // The element tries to change two things about the visible value. The name is taken over, but
    // the maximum of 5 is not: the value stays a switch between 0 and 1.
    GUI::CLightWidgetLayoutCell* cell = MakeWidgetCell({{"id", "knob"},
                                                        {"h_align", "right"},
                                                        {"visible.max", "5"},
                                                        {"visible.name", "Knob Shown"}},
                                                       true, false);
    ASSERT_NE(cell, nullptr);
    column->SetAutoLayout(true, true);
    EXPECT_TRUE(HasObject("knob.h_align"));
    EXPECT_TRUE(HasObject("knob.layout_type"));
    auto* visible = FindParam("knob.visible");
    ASSERT_NE(visible, nullptr);
    EXPECT_STREQ(visible->GetInfo().GetName(), "Knob Shown");
    EXPECT_EQ(visible->GetInfo().GetMin(), 0.0);
    EXPECT_EQ(visible->GetInfo().GetMax(), 1.0);
    EXPECT_EQ(DescribedText(visible->GetInfo(), 0.0), "Hide");
    EXPECT_EQ(visible->GetValue(), 1.0);

    visible->SetValue(0.0);
    // Writing 0 changes both the wish kept in the cell and the widget itself. The two are checked
    // apart because they differ once the column is hidden.
    EXPECT_FALSE(cell->IsWidgetVisible());
    EXPECT_FALSE(widget.IsVisible());
    // Under a hidden column the widget stays hidden, while the value reads the cell's wish.
    column->SetDisplayed(false);
    visible->SetValue(1.0);
    EXPECT_FALSE(widget.IsVisible());
    EXPECT_EQ(visible->GetValue(), 1.0);
    // Nothing writes the value again here. The cell kept the 1 written while the column was
    // hidden, so showing the column is enough to show the widget.
    column->SetDisplayed(true);
    EXPECT_TRUE(widget.IsVisible());
}

TEST_F(SkinUILayoutAttributesTest, AFailedWidgetCellStaysInItsGroup)
{
    Refer({"knob.visible"});
    handler.PushGroupCell(column.get());
    // "1+" lacks an operand, so the result is null. The cell had by then been placed in the column
    // and pushed, and a caller has to pop its entry after a failure just as after a success.
    GUI::CLightWidgetLayoutCell* cell = handler.CreateLightWidgetCell(
        &widget, BuilderAttributes({{"id", "knob"}, {"scaling", "1+"}}), true, false, false);
    EXPECT_EQ(cell, nullptr);
    // The entry pushed is the cell all the same.
    ASSERT_NE(handler.GetCurrentGroupCell(), column.get());
    EXPECT_EQ(handler.GetCurrentGroupCell()->GetParent(), column.get());
    handler.PopCellAndText();
    handler.PopCellAndText();
    EXPECT_FALSE(HasObject("knob.visible"));
}

TEST_F(SkinUILayoutAttributesTest, AWindowedWidgetGetsTheSameKindOfCell)
{
    Refer({"pane.visible", "pane.h_margin"});
    // The adapter wraps the fixture's widget and is local to this test, so it is destroyed before
    // the column. That is why the cell is removed by hand at the end.
    GUI::CLightWidgetAdapter adapter(&widget, 0);
    handler.PushGroupCell(column.get());
    GUI::CWidgetLayoutCell* cell = handler.CreateWidgetCell(
        &adapter,
        BuilderAttributes(
            {{"id", "pane"}, {"layout_type", "row"}, {"h_margin", "5"}, {"height", "30"}}),
        true, false, false);
    EXPECT_EQ(handler.GetCurrentGroupCell(), cell);
    // The pops come before the null check, which would leave the test at once and skip them.
    handler.PopCellAndText();
    handler.PopCellAndText();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetParent(), column.get());
    EXPECT_EQ(cell->GetLayoutType(), Layout::kHorizontal);
    EXPECT_EQ(cell->GetHMargin(), 5);
    // The sizing rule is that of a light widget's cell: no width is given, so it is automatic,
    // while the height of 30 is fixed.
    EXPECT_TRUE(cell->IsAutoWidth());
    EXPECT_FALSE(cell->IsAutoHeight());
    auto* visible = FindParam("pane.visible");
    ASSERT_NE(visible, nullptr);
    visible->SetValue(0.0);
    EXPECT_FALSE(cell->IsWidgetVisible());
    EXPECT_EQ(FindParam("pane.h_margin")->GetValue(), 5.0);
    // The cell goes before the adapter, which it listens to.
    column->RemoveCell(cell, true);
}

} // namespace Mirren::AppEngine
