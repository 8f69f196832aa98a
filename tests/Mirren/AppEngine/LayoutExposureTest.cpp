// The layout properties of skin elements as parameters, on real cells and a light widget: which
// values exist for the ids the skin refers to, their descriptions and the attributes that change
// them, what a write does to the cell, which writes and moves are reported, the layout-change
// brackets, and the failures that end an exposure.
#include "Mirren/AppEngine/LayoutExposure.h"

#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/GUI/LightWidgetLayoutCell.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Mirren/Layout/TableLayoutCell.h"

#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace LayoutExposureTestDetail
{

using Core::C2DSize;

// Stands for "no upper limit" in the descriptions of sizes; a double holds it exactly.
constexpr double kLargestInt = std::numeric_limits<int32_t>::max();

// A leaf that counts its layouts and keeps a preferred size.
class CCountedLayoutCell final : public Layout::CLayoutCell
{
public:
    void Clear() override {}
    void UpdateSize() override
    {
        // A clean cell keeps its size. A dirty one takes its fixed 10 x 10 and clears the flag, so
        // the next call returns here until the cell is marked dirty again.
        if (!sizeDirty.IsDirty())
            return;
        SetSize({10, 10});
        sizeDirty.ClearDirty();
    }
    void Layout(const Geometry::XYCoordinates&, const Core::C2DPoint& position) override
    {
        // Counted even if the position stays the same, so the count tells how many layout passes
        // reached the leaf, not how often it moved.
        ++layouts;
        SetPosition(position, true);
    }

    int layouts = 0;
};

// A column of 60 x 40 that keeps its size, for exposures that need no layout.
std::unique_ptr<Layout::CGroupLayoutCell> MakeColumn()
{
    auto column =
        std::make_unique<Layout::CGroupLayoutCell>(C2DSize(60, 40), 0, 0, 0, Layout::kVertical);
    // The expected positions depend on the 60 x 40 staying put: right-aligned in a root 200 wide,
    // for example, the column lies at 200 - 60 = 140.
    column->SetAutoSize(false);
    return column;
}

// The ids of every group-cell value and of the two actions under prefix.
std::vector<std::string> GroupCellIds(const std::string& prefix)
{
    // Sixteen values and two actions, in no sorted order. A caller that compares them with
    // ObjectIds has to sort them first.
    std::vector<std::string> ids;
    for (const char* suffix :
         {"h_margin", "v_margin", "internal_h_align", "internal_v_align", "display", "scaling",
          "width", "height", "min_width", "min_height", "max_width", "max_height", "h_position",
          "v_position", "h_offset", "v_offset", "BeginLayoutChange", "EndLayoutChange"})
        ids.push_back(prefix + "." + suffix);
    return ids;
}

} // namespace LayoutExposureTestDetail

using namespace LayoutExposureTestDetail;

// The tests hold their cells in local variables, so the cells normally go before the model and the
// factory of the fixture. The last test turns that order round on purpose.
class LayoutExposureTest : public Testing::PropertyExposureTestBase
{
protected:
    // Runs the group-layout exposure on a new column with the attributes.
    bool ExposeColumn(Layout::CGroupLayoutCell& column,
                      const Containers::IConstNamedAttributes& attributes)
    {
        return ExposeGroupLayoutValues(*factory, column, attributes);
    }

    void ReferAll(const std::vector<std::string>& ids)
    {
        for (const std::string& id : ids)
            model->GetRequiredIds().Add(id.c_str());
    }
};

TEST_F(LayoutExposureTest, AMarginReferredToAloneIsTheOnlyValueAndIsDescribed)
{
    Refer({"col.h_margin"});
    auto column = MakeColumn();
    ASSERT_TRUE(ExposeColumn(*column, Attributes({{"id", "col"}})));
    // The vertical margin and all other values of the column are left out because nothing refers
    // to them.
    EXPECT_EQ(ObjectIds(), std::vector<std::string>{"col.h_margin"});
    Param* margin = FindParam("col.h_margin");
    ASSERT_NE(margin, nullptr);
    const auto& info = margin->GetInfo();
    EXPECT_STREQ(info.GetName(), "H Margin");
    EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeInteger);
    // This is the range when the element gives no limits of its own; the next test replaces it.
    EXPECT_EQ(info.GetMin(), -100.0);
    EXPECT_EQ(info.GetMax(), 100.0);
    EXPECT_STREQ(info.GetUnit(), "");
    EXPECT_EQ(TextOf(info, 7.0), "7");
}

TEST_F(LayoutExposureTest, MarginLimitsComeFromTheElementAndItsDescriptionAttributesWin)
{
    const struct
    {
        // Null leaves the attribute out, and the maximum then comes from max_h_margin, 40. With
        // "60" the description attribute wins over that 40. The minimum is -20 in both cases.
        const char* maxAttribute;
        double max;
    } kCases[] = {{nullptr, 40.0}, {"60", 60.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.max);
        // Each pass needs a model in which the id is still free. The factory was given a plain
        // pointer to the old model, so it is replaced as well before anything uses it, and the
        // reference is made again because the model holds the required ids.
        model = std::make_unique<CSkinModel>(&timers, &invoker, nullptr, &log);
        factory = std::make_unique<CSkinModelFactory>(&log, &parser, model.get(), nullptr);
        Refer({"col.h_margin"});
        auto column = MakeColumn();
        auto attributes =
            Attributes({{"id", "col"}, {"min_h_margin", "-20"}, {"max_h_margin", "40"}});
        if (c.maxAttribute != nullptr)
            attributes.SetValue("h_margin.max", c.maxAttribute);
        ASSERT_TRUE(ExposeColumn(*column, attributes));
        const auto& info = FindParam("col.h_margin")->GetInfo();
        EXPECT_EQ(info.GetMin(), -20.0);
        EXPECT_EQ(info.GetMax(), c.max);
    }
}

TEST_F(LayoutExposureTest, ANamedChoiceIsRenamedButKeepsItsRange)
{
    Refer({"col.display", "col.internal_h_align"});
    auto column = MakeColumn();
    // Of the two description attributes only the name has an effect: a maximum of 5 would make no
    // sense for a choice of false and true, which stays at 1. The alignment given on the element
    // becomes the default, 2 for right, with 0 for left and 1 for center.
    ASSERT_TRUE(ExposeColumn(*column, Attributes({{"id", "col"},
                                                  {"display.name", "Shown"},
                                                  {"display.max", "5"},
                                                  {"internal_h_align", "right"}})));
    const auto& display = FindParam("col.display")->GetInfo();
    EXPECT_STREQ(display.GetName(), "Shown");
    EXPECT_EQ(display.GetMax(), 1.0);
    EXPECT_EQ(display.GetType(), DataModel::Objects::kParamTypeBoolean);
    EXPECT_EQ(TextOf(display, 0.0), "false");
    const auto& align = FindParam("col.internal_h_align")->GetInfo();
    EXPECT_STREQ(align.GetName(), "Internal H-Align");
    EXPECT_EQ(align.GetDefault(), 2.0);
    EXPECT_EQ(TextOf(align, 1.0), "center");
}

TEST_F(LayoutExposureTest, WritesAreTruncatedAndAnyNonZeroDisplays)
{
    Refer({"col.h_margin", "col.internal_v_align", "col.display"});
    auto column = MakeColumn();
    // The attribute is applied to the cell during the exposure, so the column starts hidden and
    // the write of 0.5 at the end has something to change.
    ASSERT_TRUE(ExposeColumn(*column, Attributes({{"id", "col"}, {"display", "false"}})));
    EXPECT_FALSE(column->IsDisplayed());
    Param* margin = FindParam("col.h_margin");
    margin->SetValue(2.9);
    EXPECT_EQ(column->GetHMargin(), 2);
    // Truncation goes towards zero; rounding down would give -3. The parameter then reads -2
    // because it returns the cell's margin, not the number written.
    margin->SetValue(-2.9);
    EXPECT_EQ(column->GetHMargin(), -2);
    EXPECT_EQ(margin->GetValue(), -2.0);
    FindParam("col.internal_v_align")->SetValue(2.9);
    EXPECT_EQ(column->GetInternalVAlign(), Core::Align::kBottom);
    // The display flag is compared with 0 rather than truncated, which would turn 0.5 into 0 and
    // keep the column hidden.
    FindParam("col.display")->SetValue(0.5);
    EXPECT_TRUE(column->IsDisplayed());
}

TEST_F(LayoutExposureTest, AWrittenSizeStaysWithinTheCellsLimits)
{
    // A minimum of -1 is no limit, so 150 is cut to the maximum of 100. In the other cases the
    // minimum of 120 lies above the maximum of 100 and wins, whether the written width is below it
    // or above it.
    const struct
    {
        const char* minWidth;
        double written;
        int32_t width;
    } kCases[] = {{"-1", 150.0, 100}, {"120", 50.0, 120}, {"120", 150.0, 120}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.minWidth) + " " + std::to_string(c.written));
        model = std::make_unique<CSkinModel>(&timers, &invoker, nullptr, &log);
        factory = std::make_unique<CSkinModelFactory>(&log, &parser, model.get(), nullptr);
        Refer({"col.width"});
        auto column = MakeColumn();
        ASSERT_TRUE(ExposeColumn(
            *column, Attributes({{"id", "col"}, {"min_width", c.minWidth}, {"max_width", "100"}})));
        Param* width = FindParam("col.width");
        width->SetValue(c.written);
        EXPECT_EQ(column->GetSize().width, c.width);
        // The parameter answers with the width the cell settled on, so a caller can see that its
        // value was limited.
        EXPECT_EQ(width->GetValue(), c.width);
    }
}

TEST_F(LayoutExposureTest, SizeScalingAndOffsetDescriptionsFollowTheCell)
{
    // A limit of -1 means none and is described as 0 at the lower end and as the largest integer
    // at the upper end. The maximum of the scaling is 100 unless the element starts higher: 2
    // leaves it at 100, while 150 raises it to 150. The scaling may be a formula, such as "2*3".
    const struct
    {
        const char* minWidth;
        const char* maxWidth;
        const char* scaling;
        double widthMin;
        double widthMax;
        double scalingMax;
    } kCases[] = {
        {"-1", "-1", "2", 0.0, kLargestInt, 100.0},
        {"0", "100", "150", 0.0, 100.0, 150.0},
        {"30", "-1", "2*3", 30.0, kLargestInt, 100.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.scaling);
        model = std::make_unique<CSkinModel>(&timers, &invoker, nullptr, &log);
        factory = std::make_unique<CSkinModelFactory>(&log, &parser, model.get(), nullptr);
        Refer({"col.width", "col.scaling", "col.h_offset"});
        auto column = MakeColumn();
        ASSERT_TRUE(ExposeColumn(*column, Attributes({{"id", "col"},
                                                      {"min_width", c.minWidth},
                                                      {"max_width", c.maxWidth},
                                                      {"scaling", c.scaling},
                                                      {"h_offset", "20"}})));
        const auto& width = FindParam("col.width")->GetInfo();
        EXPECT_STREQ(width.GetName(), "Width");
        EXPECT_EQ(width.GetMin(), c.widthMin);
        EXPECT_EQ(width.GetMax(), c.widthMax);
        EXPECT_EQ(FindParam("col.scaling")->GetInfo().GetMax(), c.scalingMax);
        EXPECT_EQ(FindParam("col.scaling")->GetValue(), column->GetScaling());
        Param* offset = FindParam("col.h_offset");
        EXPECT_EQ(offset->GetValue(), 20.0);
        // The offset from the element is the current value only. The default stays 0, unlike that
        // of the internal alignment, which follows its attribute.
        EXPECT_EQ(offset->GetInfo().GetDefault(), 0.0);
        EXPECT_EQ(offset->GetInfo().GetMin(), 0.0);
    }
}

TEST_F(LayoutExposureTest, PositionsAreReadOnlyAndFollowTheLayoutWithItsEvent)
{
    Refer({"col.h_position", "col.v_position", "col.width"});
    auto root =
        std::make_unique<Layout::CGroupLayoutCell>(C2DSize(200, 100), 0, 0, 0, Layout::kHorizontal);
    root->SetAutoSize(false);
    // The column is released because root takes it over in AddCell; the plain pointer can be used
    // as long as root exists.
    auto* column = MakeColumn().release();
    Layout::ILayoutOptions* options = root->AddCell(column, Layout::CLayoutOptions(), 1);
    ASSERT_TRUE(ExposeColumn(*column, Attributes({{"id", "col"}})));
    // From here on a change to a cell is laid out without a call from the test, which the
    // positions read below depend on.
    root->SetAutoLayout(true, true);
    EXPECT_EQ(FindParam("col.h_position"), nullptr);
    ConstParam* x = FindConstParam("col.h_position");
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(x->GetInfo().GetName(), "H Position");
    Testing::CExposureCountingCommand moved;
    x->GetValueChangedEvent().AddListener(moved);
    Testing::CExposureCountingCommand resized;
    FindParam("col.width")->GetValueChangedEvent().AddListener(resized);
    const double before = x->GetValue();

    // Right-aligned, the column of 60 in a root of 200 starts at 200 - 60 = 140. At the bottom of
    // the height of 100 it starts at 100 - 40 = 60.
    root->SetInternalHAlign(Core::Align::kRight);
    EXPECT_EQ(x->GetValue(), 140.0);
    EXPECT_NE(x->GetValue(), before);
    // Only a lower bound, so that the test does not fix how many moves one alignment change may
    // take.
    EXPECT_GE(moved.runs, 1);
    options->SetVAlign(Core::Align::kBottom);
    EXPECT_EQ(FindConstParam("col.v_position")->GetValue(), 60.0);

    // The current width again changes nothing and tells nothing; a new one is told.
    FindParam("col.width")->SetValue(60.0);
    EXPECT_EQ(resized.runs, 0);
    // The column stays right-aligned, so its position follows the new width: 200 - 80 = 120.
    FindParam("col.width")->SetValue(80.0);
    EXPECT_EQ(resized.runs, 1);
    EXPECT_EQ(x->GetValue(), 120.0);
}

TEST_F(LayoutExposureTest, AWrappersOwnEventTellsOfItsWritesOnly)
{
    Refer({"col.h_margin"});
    auto column = MakeColumn();
    ASSERT_TRUE(ExposeColumn(*column, Attributes({{"id", "col"}, {"h_margin", "3"}})));
    Param* margin = FindParam("col.h_margin");
    Testing::CExposureCountingCommand heard;
    margin->GetValueChangedEvent().AddListener(heard);
    // Writing the value it already has is reported too, unlike a repeated width, so the two writes
    // give two runs.
    margin->SetValue(margin->GetValue());
    margin->SetValue(5.0);
    EXPECT_EQ(heard.runs, 2);
    // A change made on the cell itself does not pass through the parameter and sends no event, but
    // the next read shows it, since the value is fetched from the cell.
    column->SetHMargin(9);
    EXPECT_EQ(heard.runs, 2);
    EXPECT_EQ(margin->GetValue(), 9.0);
}

TEST_F(LayoutExposureTest, ChangesBracketedByTheActionsAreLaidOutOnce)
{
    Refer({"col.h_margin", "col.v_margin", "col.BeginLayoutChange", "col.EndLayoutChange"});
    auto column = MakeColumn();
    auto* leaf = new CCountedLayoutCell();
    column->AddCell(leaf, Layout::CLayoutOptions(), 1);
    ASSERT_TRUE(ExposeColumn(*column, Attributes({{"id", "col"}})));
    // With automatic layout on, the two margin writes of a pass could each cause a layout of their
    // own. The bracket has to hold both back.
    column->SetAutoLayout(true, true);
    auto* begin = model->GetObjects().GetTypedObject<DataModel::Objects::IConstAction>(
        "col.BeginLayoutChange", false);
    auto* end = model->GetObjects().GetTypedObject<DataModel::Objects::IConstAction>(
        "col.EndLayoutChange", false);
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(end, nullptr);
    Param* hMargin = FindParam("col.h_margin");
    Param* vMargin = FindParam("col.v_margin");

    // One bracket, two nested brackets, and a bracket after an end that had no begin.
    const struct
    {
        // The depth is the number of begins before the writes and of ends after them.
        const char* what;
        int depth;
        bool isUnmatchedEndFirst;
    } kCases[] = {{"one", 1, false}, {"nested", 2, false}, {"after a stray end", 1, true}};
    double margin = 1.0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // An end without a begin must not take the depth below zero. Otherwise the next begin
        // would only bring it back to zero, and the margin writes that follow would be laid out at
        // once.
        if (c.isUnmatchedEndFirst)
            end->Execute();
        // Read after the stray end, so that a layout caused by that end would not be counted
        // against the bracket.
        const int layouts = leaf->layouts;
        for (int i = 0; i < c.depth; ++i)
            begin->Execute();
        hMargin->SetValue(margin);
        vMargin->SetValue(margin);
        // The margin goes 1, 2, 3 over the passes, so each write is a real change and a layout is
        // really due.
        margin += 1.0;
        for (int i = 0; i < c.depth; ++i)
        {
            // Checked before each end: in the nested case the first end must not lay out anything,
            // and only the second, which closes the outer bracket, brings the single layout for
            // both margins.
            EXPECT_EQ(leaf->layouts, layouts);
            end->Execute();
        }
        EXPECT_EQ(leaf->layouts, layouts + 1);
        // The margin was already raised for the next pass, so the value written in this one is one
        // less.
        EXPECT_EQ(column->GetHMargin(), static_cast<int32_t>(margin - 1.0));
    }
}

TEST_F(LayoutExposureTest, AWidgetsVisibilityIsItsCellsWishUnderAHiddenAncestor)
{
    Refer({"knob.visible"});
    // Declared before root, which owns the cell that points to this widget, so that the cell is
    // gone before the widget is.
    Testing::CExposureColorBoxWidget widget({20, 20});
    auto root = std::make_unique<Layout::CGroupLayoutCell>(0, 0, 0, 0, 0, Layout::kVertical);
    auto* cell = new GUI::CLightWidgetLayoutCell(&widget, 0, 0, 0, Layout::kHorizontal);
    root->AddCell(cell, Layout::CLayoutOptions(), 1);
    ASSERT_TRUE(ExposeWidgetVisibleValue(*factory, *cell, Attributes({{"id", "knob"}})));
    root->SetAutoLayout(true, true);
    Param* visible = FindParam("knob.visible");
    ASSERT_NE(visible, nullptr);
    // Without a name attribute this value is called by its full id, whereas a margin has a fixed
    // name such as "H Margin".
    EXPECT_STREQ(visible->GetInfo().GetName(), "knob.visible");
    EXPECT_EQ(TextOf(visible->GetInfo(), 0.0), "Hide");
    EXPECT_EQ(TextOf(visible->GetInfo(), 1.0), "Show");

    visible->SetValue(0.0);
    EXPECT_FALSE(widget.IsVisible());
    // The write under the hidden root is kept as a wish: the parameter reads 1 at once, but the
    // widget stays hidden until root is displayed again, and then appears without another write.
    root->SetDisplayed(false);
    visible->SetValue(1.0);
    EXPECT_FALSE(widget.IsVisible());
    EXPECT_EQ(visible->GetValue(), 1.0);
    root->SetDisplayed(true);
    EXPECT_TRUE(widget.IsVisible());
}

TEST_F(LayoutExposureTest, ATableHasTheGroupCellAndPlacementValuesOnly)
{
    std::vector<std::string> tableIds = GroupCellIds("tab");
    for (const char* suffix : {"h_align", "v_align", "flex"})
        tableIds.push_back(std::string("tab.") + suffix);
    // Referring to the type, spacing and reflow as well shows that they are missing because these
    // two exposures do not offer them, not for want of a reference. Of the 24 ids referred to, 21
    // are expected.
    std::vector<std::string> referred = tableIds;
    for (const char* suffix : {"layout_type", "spacing", "reflow"})
        referred.push_back(std::string("tab.") + suffix);
    ReferAll(referred);
    auto root = std::make_unique<Layout::CGroupLayoutCell>(0, 0, 0, 0, 0, Layout::kVertical);
    auto* table = new Layout::CTableLayoutCell(0, 0, 0, 0, 0, 0);
    Layout::ILayoutOptions* options = root->AddCell(table, Layout::CLayoutOptions(), 1);
    const auto attributes = Attributes({{"id", "tab"}, {"h_align", "left"}, {"flex", "2"}});
    // A table takes the values in two steps: those of the cell itself, and those of its place in
    // the parent, which are held by the options that AddCell returned.
    ASSERT_TRUE(ExposeGroupCellValues(*factory, *table, attributes));
    ASSERT_TRUE(ExposePlacementValues(*factory, options, attributes));
    // The ids of the model come back in ascending order, the expected ones were collected by
    // group.
    std::sort(tableIds.begin(), tableIds.end());
    EXPECT_EQ(ObjectIds(), tableIds);
    EXPECT_EQ(FindParam("tab.h_align")->GetValue(), 0.0);
    EXPECT_EQ(FindParam("tab.flex")->GetValue(), 2.0);
    FindParam("tab.v_align")->SetValue(2.0);
    EXPECT_EQ(options->GetVAlign(), Core::Align::kBottom);
}

TEST_F(LayoutExposureTest, AnElementWithoutIdExposesNothingButGetsItsAttributes)
{
    // The wildcard refers to every id, so the empty id is the only reason left for exposing
    // nothing.
    model->GetRequiredIds().Add("*");
    auto root = std::make_unique<Layout::CGroupLayoutCell>(0, 0, 0, 0, 0, Layout::kVertical);
    auto* column = MakeColumn().release();
    Layout::ILayoutOptions* options = root->AddCell(column, Layout::CLayoutOptions(), 1);
    // The attributes reach two different objects: the display, offset, maximum height and reflow
    // go to the column, while the alignment and the percentage width go to its layout options.
    // There "50%" is kept as the fraction 0.5.
    const auto attributes = Attributes({{"id", ""},
                                        {"display", "0"},
                                        {"h_offset", "5"},
                                        {"max_height", "30"},
                                        {"reflow", "true"},
                                        {"width", "50%"},
                                        {"v_align", "top"}});
    EXPECT_TRUE(ExposeColumn(*column, attributes));
    EXPECT_TRUE(ExposePlacementValues(*factory, options, attributes));
    EXPECT_TRUE(ObjectIds().empty());
    EXPECT_FALSE(column->IsDisplayed());
    EXPECT_EQ(column->GetOffset(), Core::C2DVector(5, 0));
    // Only the height was limited; the width keeps -1, which means no limit.
    EXPECT_EQ(column->GetMaxSize(), C2DSize(-1, 30));
    EXPECT_TRUE(column->GetReflow());
    EXPECT_EQ(options->GetWidthFraction(), 0.5f);
    EXPECT_EQ(options->GetVAlign(), Core::Align::kTop);
}

TEST_F(LayoutExposureTest, ARefusedRegistrationEndsTheExposure)
{
    Refer({"col.h_margin", "col.v_margin", "col.display", "col.layout_type"});
    // The id of the second margin is occupied in advance, so the exposure is refused there.
    ASSERT_TRUE(model->AddCaptureParam("col.v_margin", new DataModel::Objects::CCaptureParam(),
                                       &model->GetRequiredIds(), true));
    auto column = MakeColumn();
    EXPECT_FALSE(ExposeColumn(*column, Attributes({{"id", "col"}})));
    // The horizontal margin was registered before the refusal and stays. The vertical one listed
    // is the capture parameter added above. The display and the layout type are referred to as
    // well but are never reached.
    EXPECT_EQ(ObjectIds(), (std::vector<std::string>{"col.h_margin", "col.v_margin"}));
}

TEST_F(LayoutExposureTest, AnInvalidScalingIsReportedAndExposesNothing)
{
    Refer({"col.h_margin"});
    auto column = MakeColumn();
    // The scaling is checked before a value is registered, so even the margin that is referred to
    // does not appear, and the cell keeps its scaling of 1.
    EXPECT_FALSE(ExposeColumn(*column, Attributes({{"id", "col"}, {"scaling", "twice"}})));
    EXPECT_TRUE(ObjectIds().empty());
    EXPECT_EQ(column->GetScaling(), 1.0);
    // An assertion rather than an expectation, because calling back() on an empty list is
    // undefined.
    ASSERT_FALSE(log.GetEntries().empty());
    const std::string message(log.GetEntries().back().message.c_str());
    EXPECT_NE(message.find("'twice' is an invalid formula."), std::string::npos) << message;

    Testing::CExposureColorBoxWidget widget({20, 20});
    GUI::CLightWidgetLayoutCell cell(&widget, 0, 0, 0, Layout::kHorizontal);
    // A light widget's cell goes through the same exposure and fails on the same formula.
    EXPECT_FALSE(
        ExposeGroupLayoutValues(*factory, cell, Attributes({{"id", "w"}, {"scaling", "twice"}})));
}

TEST_F(LayoutExposureTest, TheModelReleasedFirstLeavesNoListenerOnTheCells)
{
    model->GetRequiredIds().Add("col.*");
    auto root =
        std::make_unique<Layout::CGroupLayoutCell>(C2DSize(200, 100), 0, 0, 0, Layout::kHorizontal);
    root->SetAutoSize(false);
    auto* column = MakeColumn().release();
    Layout::ILayoutOptions* options = root->AddCell(column, Layout::CLayoutOptions(), 1);
    ASSERT_TRUE(ExposeColumn(*column, Attributes({{"id", "col"}})));
    ASSERT_TRUE(ExposePlacementValues(*factory, options, Attributes({{"id", "col"}})));
    root->SetAutoLayout(true, true);
    // These values are also made persistent, so that the release below covers them in that state
    // too, for both the cell and its placement.
    for (const char* id : {"col.width", "col.h_position", "col.h_margin", "col.h_align"})
        EXPECT_TRUE(model->AddPersistentObject(id, nullptr, true)) << id;

    // The factory goes first, since it was given a plain pointer to the model.
    factory.reset();
    model.reset();
    // Each of the three changes would call a listener that was still registered on the cells, now
    // that the parameters are gone. The layout must also still work: 200 - 90 = 110 across and 100
    // - 40 = 60 down.
    column->SetFixedWidth(C2DSize(90, 0));
    root->SetInternalHAlign(Core::Align::kRight);
    options->SetVAlign(Core::Align::kBottom);
    EXPECT_EQ(column->GetPosition(), Core::C2DPoint(110, 60));
}

} // namespace Mirren::AppEngine
