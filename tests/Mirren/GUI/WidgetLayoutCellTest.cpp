// Widget layout cells over a windowed test widget on the headless desktop and a small light
// widget: visibility from the tree and from the cell, placing and sizing with scaling, a widget
// resized from outside, resizable widgets within their limits, and the frame allowance.
#include "LightWidgetTestSupport.h"
#include "WidgetBaseTestSupport.h"

#include "Mirren/GUI/LightWidgetLayoutCell.h"
#include "Mirren/GUI/WidgetLayoutCell.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Platform/Styles.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::GUI
{
namespace WidgetLayoutCellTestDetail
{

using Core::C2DPoint;
using Core::C2DSize;

// Chooses which widget and cell pair a test works on. MakeWidgetCell and WidgetOf branch on it,
// and tests that loop over kKinds put the windowed and the light pair through the same steps and
// the same expected numbers.
enum class EWidgetKind
{
    kWindowed,
    kLight,
};

// Both kinds run inside one test body, so this label goes into SCOPED_TRACE to show which pass a
// failure belongs to.
const char* NameOf(EWidgetKind kind)
{
    return kind == EWidgetKind::kWindowed ? "windowed widget" : "light widget";
}

// A group that keeps its default size, without margins or spacing.
Layout::ILayoutCell* AddFixedCell(Layout::IGroupLayoutCell& group, const C2DSize& size)
{
    // The returned pointer is for reading the cell's position later; the caller neither deletes it
    // nor uses it after the group is gone.
    auto* cell = new Layout::CGroupLayoutCell(size, 0, 0, 0, Layout::kHorizontal);
    // The cell has no content to be measured from, so automatic sizing is turned off and the given
    // size stands.
    cell->SetAutoSize(false);
    group.AddCell(cell, Layout::CLayoutOptions(), 1);
    return cell;
}

// The test owns the root through this pointer. Declared inside a loop body, it takes its cells
// with it at the end of the pass, before the next pass replaces the widget those cells point to.
std::unique_ptr<Layout::CGroupLayoutCell> MakeRow()
{
    return std::make_unique<Layout::CGroupLayoutCell>(0, 0, 0, 0, 0, Layout::kHorizontal);
}

} // namespace WidgetLayoutCellTestDetail

using namespace WidgetLayoutCellTestDetail;

// One windowed widget (a child of a top-level window) and one light widget per test, made on
// request with their cells.
class WidgetLayoutCellTest : public Testing::WidgetBaseTest
{
protected:
    void SetUp() override
    {
        WidgetBaseTest::SetUp();
        top = MakeWindow(Platform::Style::Popup | Platform::Style::Visible, Platform::kNoWindow,
            0, 0, 800, 600);
        ASSERT_NE(top, Platform::kNoWindow);
    }

    void TearDown() override
    {
        // As fixture members the widgets would otherwise live on until after TearDown, so they are
        // released here, while the base fixture is still set up.
        windowed.reset();
        light.reset();
        WidgetBaseTest::TearDown();
    }

    // A new widget of the kind at (0, 0), of the size, and a new cell for it that the caller
    // hands to a group.
    CBaseWidgetLayoutCell* MakeWidgetCell(EWidgetKind kind, const C2DSize& size,
        std::uint32_t extraStyle = 0)
    {
        // Cells get a plain pointer to the widget, and making another widget of the same kind
        // destroys the previous one. The earlier cell must therefore be gone, or no longer in use,
        // before this is called again for that kind.
        if (kind == EWidgetKind::kLight)
        {
            light = std::make_unique<Testing::CBoxWidget>(size);
            return new CLightWidgetLayoutCell(light.get(), 0, 0, 0, Layout::kHorizontal);
        }
        windowed = std::make_unique<Testing::CTestWidget>();
        // The handle returned is not needed: the widget travels as the creation parameter, and
        // AttachingProcedure attaches it while the creation message is handled. It therefore has
        // its window by the time the cell is made.
        CreateAttached(*windowed, Platform::Style::Child | Platform::Style::Visible | extraStyle,
            top, 0, 0, size.width, size.height);
        return new CWidgetLayoutCell(windowed.get(), 0, 0, 0, Layout::kHorizontal);
    }

    // Gives the tests one interface for both kinds. MakeWidgetCell must have run for the kind
    // first, since the pointer dereferenced here is null until then.
    IObject& WidgetOf(EWidgetKind kind)
    {
        if (kind == EWidgetKind::kLight)
            return *light;
        return *windowed;
    }

    static constexpr EWidgetKind kKinds[] = {EWidgetKind::kWindowed, EWidgetKind::kLight};

    Platform::WindowHandle top{};
    std::unique_ptr<Testing::CTestWidget> windowed;
    std::unique_ptr<Testing::CBoxWidget> light;
};

TEST_F(WidgetLayoutCellTest, AHiddenGroupHidesTheWidgetAndShowingItShowsItAgain)
{
    for (const EWidgetKind kind : kKinds)
    {
        SCOPED_TRACE(NameOf(kind));
        auto root = MakeRow();
        auto* group = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kVertical);
        root->AddCell(group, Layout::CLayoutOptions(), 1);
        CBaseWidgetLayoutCell* cell = MakeWidgetCell(kind, {40, 20});
        group->AddCell(cell, Layout::CLayoutOptions(), 1);
        // Automatic layout is turned on after the tree is complete. From here on a change to a
        // cell shows in the widgets without an explicit layout call, which is what the checks
        // below rely on.
        root->SetAutoLayout(true, true);
        IObject& widget = WidgetOf(kind);
        ASSERT_TRUE(widget.IsVisible());

        group->SetDisplayed(false);
        EXPECT_FALSE(widget.IsVisible());
        // The cell's own visibility setting is separate from that of the tree above it. Because
        // hiding the group leaves it true, showing the group is enough to bring the widget back.
        EXPECT_TRUE(cell->IsWidgetVisible());

        group->SetDisplayed(true);
        EXPECT_TRUE(widget.IsVisible());
    }
}

TEST_F(WidgetLayoutCellTest, SetWidgetVisibleFalseHidesTheWidgetAndKeepsItsPlace)
{
    for (const EWidgetKind kind : kKinds)
    {
        SCOPED_TRACE(NameOf(kind));
        auto root = MakeRow();
        CBaseWidgetLayoutCell* cell = MakeWidgetCell(kind, {40, 20});
        root->AddCell(cell, Layout::CLayoutOptions(), 1);
        Layout::ILayoutCell* after = AddFixedCell(*root, {30, 20});
        root->SetAutoLayout(true, true);
        // The widget's cell takes its width of 40 from the widget, so the next cell in the row
        // starts at x = 40.
        ASSERT_EQ(after->GetPosition().x, 40);

        cell->SetWidgetVisible(false);
        EXPECT_FALSE(WidgetOf(kind).IsVisible());
        // A new layout keeps the widget hidden and its cell in the row.
        root->Relayout();
        EXPECT_FALSE(WidgetOf(kind).IsVisible());
        EXPECT_EQ(after->GetPosition().x, 40);
        // The hidden widget still counts: 40 + 30 gives the width of 70, and the taller of the two
        // equal heights is 20.
        EXPECT_EQ(root->GetSize(), C2DSize(70, 20));

        cell->SetWidgetVisible(true);
        EXPECT_TRUE(WidgetOf(kind).IsVisible());
    }
}

TEST_F(WidgetLayoutCellTest, WithoutPlacingTheWidgetIsSizedButNeverMoved)
{
    auto root = MakeRow();
    AddFixedCell(*root, {25, 30});
    // The cast holds because the windowed kind is made with a CWidgetLayoutCell; SetPlacesWidget
    // is called through that type.
    auto* cell = static_cast<CWidgetLayoutCell*>(MakeWidgetCell(EWidgetKind::kWindowed, {10, 10}));
    // A position that no layout of this row would produce, so a move by the cell could not go
    // unnoticed.
    windowed->SetPosition({7, 9});
    cell->SetPlacesWidget(false);
    cell->SetDefaultSize({60, 30});
    root->AddCell(cell, Layout::CLayoutOptions(), 1);
    root->SetAutoLayout(true, true);

    // The cell itself is still placed, right after the fixed cell of width 25; just the widget's
    // position is left alone.
    EXPECT_EQ(cell->GetPosition(), C2DPoint(25, 0));
    EXPECT_EQ(windowed->GetSize(), C2DSize(60, 30));
    EXPECT_EQ(windowed->GetPosition(), C2DPoint(7, 9));
}

TEST_F(WidgetLayoutCellTest, AWidgetResizedByCodeChangesTheDefaultSize)
{
    const struct
    {
        int32_t explicitWidth;  // -1: none
        C2DSize cellSize;
    } kCases[] = {
        {-1, {120, 40}},
        // Only the height follows the widget; the widget is given the cell's width back.
        {100, {100, 40}},
    };
    for (const EWidgetKind kind : kKinds)
    {
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(NameOf(kind));
            SCOPED_TRACE(c.explicitWidth);
            auto root = MakeRow();
            CBaseWidgetLayoutCell* cell = MakeWidgetCell(kind, {50, 20});
            root->AddCell(cell, Layout::CLayoutOptions(), 1);
            Layout::ILayoutCell* after = AddFixedCell(*root, {10, 10});
            root->SetAutoLayout(true, true);
            // Set after the first layout, so the widget already goes from 50 to 100 wide here,
            // before the test resizes it.
            if (c.explicitWidth >= 0)
                cell->SetDefaultWidth(c.explicitWidth);
            IObject& widget = WidgetOf(kind);

            // The widget is resized directly, with no call to a cell. With an explicit width of
            // 100 the requested 120 x 40 ends as 100 x 40 on cell and widget alike, and the
            // neighbour moves to x = 100; without one it moves to 120.
            widget.SetSize({120, 40});
            EXPECT_EQ(cell->GetSize(), c.cellSize);
            EXPECT_EQ(widget.GetSize(), c.cellSize);
            EXPECT_EQ(after->GetPosition().x, c.cellSize.width);
        }
    }
}

TEST_F(WidgetLayoutCellTest, AResizableWidgetStaysWithinTheCellLimits)
{
    const struct
    {
        // Each dimension is limited by itself: against the maximum of 150 x 100, a request for 300
        // x 80 loses width but keeps its height of 80.
        C2DSize requested;
        C2DSize result;
    } kCases[] = {
        {{120, 60}, {120, 60}},
        {{300, 300}, {150, 100}},
        {{300, 80}, {150, 80}},
    };
    for (const EWidgetKind kind : kKinds)
    {
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(NameOf(kind));
            SCOPED_TRACE(::testing::Message() << c.requested.width << " x " << c.requested.height);
            auto root = MakeRow();
            CBaseWidgetLayoutCell* cell = MakeWidgetCell(kind, {50, 20});
            cell->SetResizable(true);
            // The limit is in place before the cell joins the row, and the widget's starting size
            // of 50 x 20 lies within it, so the later request is what meets the limit.
            cell->SetMaxSize({150, 100});
            root->AddCell(cell, Layout::CLayoutOptions(), 1);
            root->SetAutoLayout(true, true);
            IObject& widget = WidgetOf(kind);

            widget.SetSize(c.requested);
            EXPECT_EQ(widget.GetSize(), c.result);
            EXPECT_EQ(cell->GetSize(), c.result);
            // The root has no other cell and no margins, so its size must follow the limited size
            // exactly.
            EXPECT_EQ(root->GetSize(), c.result);
        }
    }
}

TEST_F(WidgetLayoutCellTest, GlobalScalingTwoDoublesTheWidgetAndItsPosition)
{
    const struct
    {
        Core::C2DVector offset;
        // Worked out as (cell position + offset) x 2: (30 + 0) x 2 = 60 without an offset, and (30
        // + 5) x 2 = 70 with -3 x 2 = -6 for the other case.
        C2DPoint widgetPosition;
    } kCases[] = {
        {{0, 0}, {60, 0}},
        // The offset is in the parent's units and scales with them.
        {{5, -3}, {70, -6}},
    };
    for (const EWidgetKind kind : kKinds)
    {
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(NameOf(kind));
            SCOPED_TRACE(c.offset.x);
            auto root = MakeRow();
            root->SetScaling(2.0);
            AddFixedCell(*root, {30, 50});
            CBaseWidgetLayoutCell* cell = MakeWidgetCell(kind, {10, 10});
            cell->SetDefaultSize({100, 50});
            cell->SetOffset(c.offset);
            root->AddCell(cell, Layout::CLayoutOptions(), 1);
            root->SetAutoLayout(true, true);

            // Cells keep unscaled units, and the offset does not show in the cell's position, so
            // these two values are the same in both cases. Scaling and offset take effect where
            // the widget is sized and placed.
            EXPECT_EQ(cell->GetSize(), C2DSize(100, 50));
            EXPECT_EQ(cell->GetPosition(), C2DPoint(30, 0));
            EXPECT_EQ(WidgetOf(kind).GetSize(), C2DSize(200, 100));
            EXPECT_EQ(WidgetOf(kind).GetPosition(), c.widgetPosition);
        }
    }
}

TEST_F(WidgetLayoutCellTest, AFramedWidgetInAnAutomaticCellGetsTheFrameAllowance)
{
    const struct
    {
        std::uint32_t style;
        bool isFramed;
    } kCases[] = {
        {0, false},
        {Platform::Style::Border, true},
        {Platform::Style::Caption, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.style);
        auto root = MakeRow();
        auto* cell = static_cast<CWidgetLayoutCell*>(
            MakeWidgetCell(EWidgetKind::kWindowed, {10, 10}, c.style));
        cell->SetAutoSize(true);
        // A widget cell is also a group, so it can hold content of its own; this 80 x 40 cell is
        // what the automatic size is measured from.
        AddFixedCell(*cell, {80, 40});
        root->AddCell(cell, Layout::CLayoutOptions(), 1);
        root->SetAutoLayout(true, true);

        // The client area holds the content exactly.
        EXPECT_EQ(windowed->GetClientSize(), C2DSize(80, 40));
        const C2DSize outer = windowed->GetSize();
        // The frame's thickness is not written down as a number: a framed window just has to be
        // larger than its content in both dimensions, while the client size check above pins the
        // inside.
        EXPECT_EQ(outer.width > 80 && outer.height > 40, c.isFramed);
        EXPECT_EQ(cell->GetSize(), outer);

        // Measured again, by itself or by its parent, the cell does not take the frame twice.
        cell->Invalidate();
        // If the allowance were added to a size that already contained it, the window would grow
        // with each of these two calls.
        root->Invalidate();
        EXPECT_EQ(windowed->GetSize(), outer);
        EXPECT_EQ(root->GetSize(), outer);
    }
}

TEST_F(WidgetLayoutCellTest, ChildCellsAreLaidOutInTheWidgetsOwnCoordinates)
{
    // Declared before the root so that it is destroyed after the cell that points to it.
    Testing::CBoxWidget outerWidget({10, 10});
    auto root = MakeRow();
    AddFixedCell(*root, {30, 10});
    auto* outerCell = new CLightWidgetLayoutCell(&outerWidget, 4, 6, 0, Layout::kHorizontal);
    outerCell->SetAutoSize(true);
    outerCell->SetOffset({3, 0});
    root->AddCell(outerCell, Layout::CLayoutOptions(), 1);
    CBaseWidgetLayoutCell* innerCell = MakeWidgetCell(EWidgetKind::kLight, {20, 10});
    outerCell->AddCell(innerCell, Layout::CLayoutOptions(), 1);
    root->SetAutoLayout(true, true);

    // Margins count on both sides: 20 + 2 x 4 = 28 wide and 10 + 2 x 6 = 22 high. The x position
    // below is the fixed cell's 30 plus the offset of 3.
    EXPECT_EQ(outerWidget.GetSize(), C2DSize(28, 22));
    EXPECT_EQ(outerWidget.GetPosition(), C2DPoint(33, 0));
    // Inside the outer widget, past its margins; its offset moves the widget, not the content.
    EXPECT_EQ(light->GetPosition(), C2DPoint(4, 6));
    EXPECT_EQ(light->GetSize(), C2DSize(20, 10));
}

// Resizing the widget is the probe at each stage: the cell must ignore it while automatic layout
// is off, follow it once layout is on again, and be out of reach after its destruction. The
// fixture owns the widget, so it outlives the root here.
TEST_F(WidgetLayoutCellTest, AWidgetNoLongerReachesACellWithoutAutoLayoutOrDestroyed)
{
    for (const EWidgetKind kind : kKinds)
    {
        SCOPED_TRACE(NameOf(kind));
        auto root = MakeRow();
        CBaseWidgetLayoutCell* cell = MakeWidgetCell(kind, {50, 20});
        root->AddCell(cell, Layout::CLayoutOptions(), 1);
        root->SetAutoLayout(true, true);
        IObject& widget = WidgetOf(kind);

        root->SetAutoLayout(false, false);
        widget.SetSize({70, 30});
        EXPECT_EQ(cell->GetSize(), C2DSize(50, 20));

        root->SetAutoLayout(true, true);
        widget.SetSize({80, 35});
        EXPECT_EQ(cell->GetSize(), C2DSize(80, 35));
        // The cell goes first; the widget's next size change must not reach it (ASan).
        root.reset();
        widget.SetSize({90, 40});
        EXPECT_EQ(widget.GetSize(), C2DSize(90, 40));
    }
}

} // namespace Mirren::GUI
