// Rows, columns and stacks: content sizes, gaps with carried remainders, flex, explicit
// positions, hidden children, reverse order, reflowed rows, fractions, and the child list.
#include "Mirren/Layout/GroupLayoutCell.h"

#include "LayoutTestSupport.h"

#include <vector>

namespace Mirren::Layout
{
namespace
{

using Testing::AddProbe;
using Testing::CProbeCell;
using Testing::MakeFixedGroup;
using Testing::PositionsOf;
using Testing::StartLayout;

using Points = std::vector<Core::C2DPoint>;

// An empty group still reports two margins along the axis it lays out on: 2 × 3 = 6 wide for the
// row, 2 × 4 = 8 tall for the column. The stack has no such axis and reports nothing. The spacing
// of 5 stays out because gaps lie between children.
TEST(GroupLayoutCellTest, EmptyGroupsMeasureTheirMarginsAlongTheirAxis)
{
    const struct
    {
        ELayoutType type;
        Core::C2DSize expected;
    } kCases[] = {
        {kHorizontal, {6, 0}},
        {kVertical, {0, 8}},
        {kStack, {0, 0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.type);
        CGroupLayoutCell group(0, 0, 3, 4, 5, c.type);
        StartLayout(group);
        EXPECT_EQ(group.GetContentSize(), c.expected);
        EXPECT_EQ(group.GetSize(), c.expected);
    }
}

// Along its axis a group sums the child sizes, the gap and two margins; across it the largest
// child plus two margins decides. The row is 10 + 4 + 20 + 2 × 2 = 38 wide and 8 + 2 × 3 = 14
// tall. The stack takes the largest child both ways.
TEST(GroupLayoutCellTest, RowsAndColumnsAddSizesGapsAndMargins)
{
    const struct
    {
        ELayoutType type;
        Core::C2DSize expectedSize;
        Points expectedPositions;
    } kCases[] = {
        // Margins 2 across and 3 down, spacing 4: children of 10 × 6 and 20 × 8, centred across.
        {kHorizontal, {38, 14}, {{0, 1}, {14, 0}}},
        {kVertical, {24, 24}, {{5, 0}, {0, 10}}},
        {kStack, {24, 14}, {{5, 1}, {0, 0}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.type);
        CGroupLayoutCell group(0, 0, 2, 3, 4, c.type);
        CProbeCell* first = AddProbe(group, {10, 6});
        CProbeCell* second = AddProbe(group, {20, 8});
        StartLayout(group);
        EXPECT_EQ(group.GetSize(), c.expectedSize);
        // Positions are relative to the area inside the margins, so the row's first child starts
        // at 0 and not at 2. Across the row it is centred at (8 - 6) / 2 = 1.
        EXPECT_EQ(PositionsOf({first, second}), c.expectedPositions);
    }
}

// A row of 35 with three children of 10 has 5 free over two gaps. The first gap of 2.5 is rounded
// to 3 and the excess of 0.5 is taken off the second, which leaves 2, so the last child ends
// exactly at 35.
TEST(GroupLayoutCellTest, SpacingFlexWidensTheGapsWithCarriedRemainders)
{
    const struct
    {
        int32_t rowWidth;
        Points expected;
    } kCases[] = {
        {35, {{0, 0}, {13, 0}, {25, 0}}},   // gaps of 2.5 become 3 and 2
        {100, {{0, 0}, {45, 0}, {90, 0}}},  // spacing flex alone fills the row
        {30, {{0, 0}, {10, 0}, {20, 0}}},   // no free space, no wider gaps
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.rowWidth);
        auto row = MakeFixedGroup({c.rowWidth, 10}, kHorizontal);
        row->SetSpacingFlex(1.0);
        std::vector<CProbeCell*> children;
        for (int i = 0; i < 3; ++i)
            children.push_back(AddProbe(*row, {10, 10}));
        StartLayout(*row);
        EXPECT_EQ(PositionsOf(children), c.expected);
        // Widened gaps count as content, so the content fills the row even where the children need
        // only 30.
        EXPECT_EQ(row->GetContentSize().width, c.rowWidth);
    }
}

// A child with flex adds its share of the free space to its own size, and what rounding leaves
// over is carried on. For 10 free over three, 3.33 gives 3, 3.33 + 0.33 gives 4 and the last gets
// 3. A shortage works the same way with negative shares: 7, 6, 7.
TEST(GroupLayoutCellTest, FlexSharesTheFreeSpaceWithCarriedRemainders)
{
    const struct
    {
        const char* what;
        ELayoutType type;
        int32_t extent;
        // With flexes 1, 0 and 3 the shares of 10 are 2.5 and 7.5: the first rounds up to 3, and
        // the carried -0.5 turns 7.5 into 7.
        std::vector<float> flexes;
        std::vector<int32_t> expected;
    } kCases[] = {
        {"10 free over 1, 1, 1", kHorizontal, 40, {1, 1, 1}, {13, 14, 13}},
        {"10 missing over 1, 1, 1", kHorizontal, 20, {1, 1, 1}, {7, 6, 7}},
        {"a child without flex keeps its size", kHorizontal, 40, {1, 0, 3}, {13, 10, 17}},
        {"columns share heights", kVertical, 40, {1, 1, 1}, {13, 14, 13}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const bool isVertical = c.type == kVertical;
        auto group = MakeFixedGroup(isVertical ? Core::C2DSize(10, c.extent)
                                               : Core::C2DSize(c.extent, 10),
                                    c.type);
        std::vector<CProbeCell*> children;
        for (const float flex : c.flexes)
        {
            CLayoutOptions options;
            options.SetFlex(flex);
            children.push_back(AddProbe(*group, {10, 10}, options));
        }
        StartLayout(*group);
        // The running end of the children seen so far; the next child has to start exactly there.
        int32_t next = 0;
        for (size_t i = 0; i < children.size(); ++i)
        {
            const Core::C2DSize size = children[i]->GetSize();
            const Core::C2DPoint position = children[i]->GetPosition();
            EXPECT_EQ(isVertical ? size.height : size.width, c.expected[i]) << i;
            EXPECT_EQ(isVertical ? position.y : position.x, next) << i;
            next += c.expected[i];
        }
        // Rounding the shares separately would give 13 + 13 + 13 = 39 in the first case, one short
        // of 40.
        EXPECT_EQ(next, c.extent);
    }
}

// With a margin of 5, x = 50 becomes position 45. The following child continues at 45 + 10 = 55,
// and the hole between 10 and 45 stays empty.
TEST(GroupLayoutCellTest, AnExplicitPositionPlacesTheChildAndTheNextFollowsIt)
{
    CGroupLayoutCell row(0, 0, 5, 0, 0, kHorizontal);
    CLayoutOptions atFifty;
    atFifty.SetX(50);
    CProbeCell* first = AddProbe(row, {10, 10});
    CProbeCell* placed = AddProbe(row, {10, 10}, atFifty);
    CProbeCell* last = AddProbe(row, {10, 10});
    StartLayout(row);
    EXPECT_EQ(PositionsOf({first, placed, last}), (Points{{0, 0}, {45, 0}, {55, 0}}));
    // The position is measured from the outer corner: the child's origin is at 50.
    EXPECT_EQ(placed->lastOrigin.x, 50.0);
    // The hole counts towards the size: the last child ends at 65, and two margins of 5 make 75.
    EXPECT_EQ(row.GetSize().width, 75);
}

// The hidden child drops out of both measures: two widths and a single gap give 10 + 4 + 10 = 24,
// and the height stays 10 although the hidden child asks for 30.
TEST(GroupLayoutCellTest, AHiddenChildTakesNoSpaceAndIsLaidOutAtTheNullOrigin)
{
    CGroupLayoutCell row(0, 0, 0, 0, 4, kHorizontal);
    CProbeCell* first = AddProbe(row, {10, 10});
    CProbeCell* hidden = AddProbe(row, {10, 30});
    CProbeCell* last = AddProbe(row, {10, 10});
    hidden->SetDisplayed(false);
    StartLayout(row);
    // Moving the row away from 0, 0 makes the null origin of the hidden child distinguishable from
    // the row's own corner. The last child lands at 100 + 14.
    row.PlaceAt({100.0, 50.0});
    EXPECT_EQ(row.GetSize(), Core::C2DSize(24, 10));
    EXPECT_EQ(last->GetPosition(), Core::C2DPoint(14, 0));
    EXPECT_EQ(last->lastOrigin.x, 114.0);
    EXPECT_EQ(hidden->lastOrigin.x, 0.0);
    EXPECT_EQ(hidden->lastOrigin.y, 0.0);
    EXPECT_EQ(hidden->GetPosition(), Core::C2DPoint(0, 0));
    EXPECT_EQ(first->GetPosition(), Core::C2DPoint(0, 0));
}

// Layout goes third, second, first: the third starts at 0, the second at 30 and the first at 30 +
// 20 = 50. The expected points are listed in the order the children were added.
TEST(GroupLayoutCellTest, ReverseWalksTheChildrenFromTheLast)
{
    CGroupLayoutCell row(0, 0, 0, 0, 0, kHorizontal);
    CProbeCell* first = AddProbe(row, {10, 10});
    CProbeCell* second = AddProbe(row, {20, 10});
    CProbeCell* third = AddProbe(row, {30, 10});
    row.SetReverse(true);
    StartLayout(row);
    EXPECT_EQ(PositionsOf({first, second, third}), (Points{{50, 0}, {30, 0}, {0, 0}}));
}

// Against an extent of 50, two children of 20 share the first line. The third would bring it to 70
// and opens a new one, and 30 + 40 sends the fourth on as well. The lines start at 0, 10 + 4 = 14
// and 14 + 10 + 4 = 28; the last line of 8 and two margins of 4 make 44 across.
TEST(GroupLayoutCellTest, ReflowedLinesAreTheCrossMarginApartAndAligned)
{
    // The same children wrapped into rows, and transposed into columns.
    const struct
    {
        ELayoutType type;
        Core::C2DSize expectedSize;
        Points expectedPositions;
        Core::C2DPoint expectedThirdOrigin;
    } kCases[] = {
        {kHorizontal, {50, 44}, {{5, 0}, {25, 0}, {10, 14}, {5, 28}}, {10, 18}},
        {kVertical, {44, 50}, {{0, 5}, {0, 25}, {14, 10}, {28, 5}}, {18, 10}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.type);
        const bool isVertical = c.type == kVertical;
        // Sizes are given as main and cross extent, so one set of numbers serves both directions.
        const auto transposed = [isVertical](int32_t main, int32_t cross) {
            return isVertical ? Core::C2DSize(cross, main) : Core::C2DSize(main, cross);
        };
        const Core::C2DSize margins = transposed(0, 4);
        CGroupLayoutCell group(transposed(50, 0), margins.width, margins.height, 0, c.type);
        // The main extent must stay at 50, because the lines are wrapped against it.
        if (isVertical)
            group.SetAutoHeight(false);
        else
            group.SetAutoWidth(false);
        group.SetReflow(true);
        // Both alignments are set so that the one along the main axis centres the lines in either
        // direction: (50 - 40) / 2 = 5 for the first line, (50 - 30) / 2 = 10 for the second.
        group.SetInternalAlign(Core::Align::kHCenter, Core::Align::kVCenter);
        CProbeCell* a = AddProbe(group, transposed(20, 10));
        CProbeCell* b = AddProbe(group, transposed(20, 10));
        CProbeCell* third = AddProbe(group, transposed(30, 10));  // does not fit after b
        CProbeCell* d = AddProbe(group, transposed(40, 8));
        StartLayout(group);
        EXPECT_EQ(group.GetSize(), c.expectedSize);
        EXPECT_EQ(PositionsOf({a, b, third, d}), c.expectedPositions);
        // The origin adds the cross margin to the position: 14 + 4 = 18.
        EXPECT_EQ(third->lastOrigin.x, c.expectedThirdOrigin.x);
        EXPECT_EQ(third->lastOrigin.y, c.expectedThirdOrigin.y);
    }
}

// A fraction applies to the size inside the margins and is cut down to whole units: 101 × 0.5 =
// 50.5 gives 50, and (104 - 2 × 2) × 0.25 gives 25. With -1 there is no fraction and the child
// keeps its own 10.
TEST(GroupLayoutCellTest, FractionsOfTheInnerSizeAreTruncated)
{
    const struct
    {
        const char* what;
        ELayoutType type;
        Core::C2DSize groupSize;
        int32_t margin;
        float widthFraction;
        float heightFraction;
        Core::C2DSize expected;
    } kCases[] = {
        {"half of 101", kHorizontal, {101, 20}, 0, 0.5f, -1.0f, {50, 10}},
        {"half of 101 down", kVertical, {20, 101}, 0, -1.0f, 0.5f, {10, 50}},
        {"inside margins", kStack, {104, 54}, 2, 0.25f, 0.5f, {25, 25}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        CGroupLayoutCell group(c.groupSize, c.margin, c.margin, 0, c.type);
        // The group has to keep the size it was given, since the expected fractions are computed
        // from it.
        group.SetAutoSize(false);
        CLayoutOptions options;
        options.SetWidthFraction(c.widthFraction);
        options.SetHeightFraction(c.heightFraction);
        CProbeCell* child = AddProbe(group, {10, 10}, options);
        StartLayout(group);
        EXPECT_EQ(child->GetSize(), c.expected);
    }
}

// The row's width follows its content while the child's width follows the row, so the content
// takes only the child's minimum: 6 + 10 = 16. The fraction is then taken of that, 16 × 0.5 = 8.
// Counting the preferred 80 would make the row 90 wide.
TEST(GroupLayoutCellTest, AFractionSizedChildCountsOnlyItsMinimumInTheContent)
{
    CGroupLayoutCell row(0, 0, 0, 0, 0, kHorizontal);
    CLayoutOptions half;
    half.SetWidthFraction(0.5f);
    CProbeCell* relative = AddProbe(row, {80, 10}, half);
    relative->SetMinSize({6, -1});
    AddProbe(row, {10, 10});
    StartLayout(row);
    EXPECT_EQ(row.GetSize().width, 16);
    EXPECT_EQ(relative->GetSize().width, 8);
}

// The factor of 2 applies where the group measures the child, as 20 × 20, so the next child starts
// at 20 and is centred at (20 - 10) / 2 = 5. The scaled child's own size stays at 10 × 10.
TEST(GroupLayoutCellTest, AScaledChildTakesItsScaledSizeInTheGroup)
{
    CGroupLayoutCell row(0, 0, 0, 0, 0, kHorizontal);
    CProbeCell* scaled = AddProbe(row, {10, 10});
    CProbeCell* next = AddProbe(row, {10, 10});
    scaled->SetScaling(2.0);
    StartLayout(row);
    EXPECT_EQ(next->GetPosition(), Core::C2DPoint(20, 5));
    EXPECT_EQ(row.GetSize(), Core::C2DSize(30, 20));
    EXPECT_EQ(scaled->GetSize(), Core::C2DSize(10, 10));
}

// Inside the margins the stack has 90 × 40, so the bottom right child stands at 90 - 10 = 80 and
// 40 - 10 = 30, and its origin adds the margin of 5. Explicit positions count from the outer
// corner, so 20 and 7 are the origins themselves.
TEST(GroupLayoutCellTest, StackedChildrenAlignOrTakeTheirPosition)
{
    CGroupLayoutCell stack({100, 50}, 5, 5, 0, kStack);
    stack.SetAutoSize(false);
    CLayoutOptions bottomRight;
    bottomRight.SetHAlign(Core::Align::kRight);
    bottomRight.SetVAlign(Core::Align::kBottom);
    CLayoutOptions placed;
    placed.SetX(20);
    placed.SetY(7);
    CProbeCell* aligned = AddProbe(stack, {10, 10}, bottomRight);
    CProbeCell* positioned = AddProbe(stack, {10, 10}, placed);
    StartLayout(stack);
    EXPECT_EQ(aligned->GetPosition(), Core::C2DPoint(80, 30));
    EXPECT_EQ(aligned->lastOrigin.x, 85.0);
    EXPECT_EQ(aligned->lastOrigin.y, 35.0);
    EXPECT_EQ(positioned->lastOrigin.x, 20.0);
    EXPECT_EQ(positioned->lastOrigin.y, 7.0);
}

// The options that AddCell returns stay connected to the row: a setter on them lays the row out
// without another StartLayout.
TEST(GroupLayoutCellTest, ChangingAChildsOptionsLaysTheGroupOutAgain)
{
    auto row = MakeFixedGroup({100, 20}, kHorizontal);
    CProbeCell* first = AddProbe(*row, {10, 10});
    CProbeCell* second = AddProbe(*row, {10, 10});
    StartLayout(*row);
    EXPECT_EQ(second->GetPosition(), Core::C2DPoint(10, 5));

    row->RemoveCell(first, false);
    // Removed with false, the child comes back alive and belongs to the test from here on.
    const std::unique_ptr<CProbeCell> removed(first);
    // Added again, not owned, behind the second child.
    ILayoutOptions* firstOptions = row->AddCell(first, CLayoutOptions(), 0);
    ASSERT_NE(firstOptions, nullptr);
    firstOptions->SetFlex(1.0f);
    // The child gets its own 10 plus the 80 left of 100 - 2 × 10. It now comes second, so the
    // other child moves to 0.
    EXPECT_EQ(first->GetSize().width, 90);
    EXPECT_EQ(second->GetPosition(), Core::C2DPoint(0, 5));
    firstOptions->SetVAlign(Core::Align::kTop);
    EXPECT_EQ(first->GetPosition(), Core::C2DPoint(10, 0));
    // The child has to leave the row here, because the pointer that deletes it is declared after
    // the row and is destroyed before it.
    row->RemoveCell(first, true);  // not owned: stays alive
}

// The insert position is the child behind which the next one goes, and adding a child moves it on
// to that child. Setting it to null means the front of the list.
TEST(GroupLayoutCellTest, TheInsertPositionDecidesWhereChildrenGo)
{
    CGroupLayoutCell row(0, 0, 0, 0, 0, kHorizontal);
    // A null cell is turned down with a null result and leaves the insert position unchanged.
    EXPECT_EQ(row.AddCell(nullptr, CLayoutOptions(), 1), nullptr);
    EXPECT_EQ(row.GetCurrentCell(), nullptr);
    CProbeCell* a = AddProbe(row, {10, 10});
    CProbeCell* c = AddProbe(row, {10, 10});
    EXPECT_EQ(row.GetCurrentCell(), c);
    row.SetCurrentCell(a);
    // This cell goes right behind a and ahead of c, although c was added earlier.
    CProbeCell* b = AddProbe(row, {10, 10});
    EXPECT_EQ(row.GetCurrentCell(), b);
    row.SetCurrentCell(nullptr);
    EXPECT_EQ(row.GetCurrentCell(), nullptr);
    CProbeCell* front = AddProbe(row, {10, 10});
    CProbeCell stranger({1, 1});
    row.SetCurrentCell(&stranger);  // not a child: later cells append
    CProbeCell* back = AddProbe(row, {10, 10});
    StartLayout(row);
    EXPECT_EQ(PositionsOf({front, a, b, c, back}),
              (Points{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}));

    row.SetCurrentCell(a);
    row.RemoveCell(&stranger, false);  // not a child: only the insert position returns to the end
    EXPECT_EQ(row.GetCurrentCell(), back);
    // Still five children of 10, so nothing was removed.
    EXPECT_EQ(row.GetSize().width, 50);
}

// The last argument of AddCell decides ownership: with 1 the group destroys the child, with 0 that
// stays with the caller. The flags turn true when their probe is destroyed, and they are declared
// before the groups so that they outlive them.
TEST(GroupLayoutCellTest, RemovalAndClearDestroyOnlyWhatTheGroupOwns)
{
    bool ownedDestroyed = false;
    bool keptDestroyed = false;
    bool innerChildDestroyed = false;
    CGroupLayoutCell row(0, 0, 0, 0, 0, kHorizontal);
    auto* owned = new CProbeCell({10, 10}, &ownedDestroyed);
    row.AddCell(owned, CLayoutOptions(), 1);
    auto* kept = new CProbeCell({10, 10}, &keptDestroyed);
    row.AddCell(kept, CLayoutOptions(), 1);
    CGroupLayoutCell borrowed(0, 0, 0, 0, 0, kVertical);
    borrowed.AddCell(new CProbeCell({5, 5}, &innerChildDestroyed), CLayoutOptions(), 1);
    // This group is a local declared after the row and is destroyed first; Clear takes it out of
    // the row before that.
    row.AddCell(&borrowed, CLayoutOptions(), 0);

    // Passing false releases even an owned child without destroying it, which leaves the delete to
    // the test.
    row.RemoveCell(kept, false);
    EXPECT_FALSE(keptDestroyed);
    delete kept;
    row.RemoveCell(owned, true);
    EXPECT_TRUE(ownedDestroyed);

    // Clear empties a borrowed subtree without destroying the borrowed group itself.
    row.Clear();
    // The probe belongs to the borrowed group, so its end shows that Clear also goes down into a
    // child the row does not own.
    EXPECT_TRUE(innerChildDestroyed);
    EXPECT_EQ(borrowed.GetCurrentCell(), nullptr);
    EXPECT_EQ(row.GetCurrentCell(), nullptr);
    StartLayout(row);
    EXPECT_EQ(row.GetSize(), Core::C2DSize(0, 0));
}

} // namespace
} // namespace Mirren::Layout

namespace Mirren::Layout
{
namespace
{

using Testing::AddProbe;
using Testing::StartLayout;

// Emptying the inner groups one after the other shrinks each and lays the group out again while
// it still lists the children it has already destroyed.
TEST(GroupLayoutCellTest, ClearingALaidOutGroupTouchesNoChildItDestroyed)
{
    CGroupLayoutCell row(0, 0, 0, 0, 0, kHorizontal);
    // With a single inner group there would be no earlier child already gone while a later one is
    // emptied.
    for (int i = 0; i < 3; ++i)
    {
        auto* inner = new CGroupLayoutCell(0, 0, 0, 0, 0, kVertical);
        AddProbe(*inner, {10, 10});
        row.AddCell(inner, CLayoutOptions(), 1);
    }
    StartLayout(row);
    ASSERT_EQ(row.GetSize(), Core::C2DSize(30, 10));
    row.Clear();
    // No further StartLayout is needed: clearing itself brings the row from 30 × 10 down to
    // nothing.
    EXPECT_EQ(row.GetSize(), Core::C2DSize(0, 0));
    EXPECT_EQ(row.GetCurrentCell(), nullptr);
}

} // namespace
} // namespace Mirren::Layout
