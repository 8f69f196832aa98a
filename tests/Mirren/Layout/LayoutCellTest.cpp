// The base cell and its options: limits, fixed sizes, suppressed repeats, batched changes, auto
// layout switched on late, display and scaling through the tree, and how far a change climbs.
#include "Mirren/Layout/LayoutCell.h"

#include "LayoutTestSupport.h"

#include <functional>

namespace Mirren::Layout
{
namespace
{

using Testing::AddProbe;
using Testing::CCountingCommand;
using Testing::CProbeCell;
using Testing::MakeFixedGroup;
using Testing::StartLayout;

// The maximum is applied first and the minimum after it: with limits 50 and 30, a request of 40
// becomes 30 and then 50. A minimum of 0 is a real limit, unlike -1, and lifts -5 to 0.
TEST(LayoutCellTest, SizeStaysWithinTheLimitsAndTheMinimumWins)
{
    const struct
    {
        int32_t minimum;
        int32_t maximum;
        int32_t requested;
        int32_t expected;
    } kCases[] = {
        {50, 30, 10, 50},  // minimum above maximum: the minimum is applied last
        {50, 30, 40, 50},
        {-1, 30, 40, 30},  // negative minimum: no minimum
        {10, -1, 5, 10},   // negative maximum: no maximum
        {-1, -1, 7, 7},
        {10, 30, 20, 20},
        {0, 30, -5, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.minimum << " " << c.maximum << " " << c.requested);
        CProbeCell cell({0, 0});
        cell.SetMinSize({c.minimum, c.minimum});
        cell.SetMaxSize({c.maximum, c.maximum});
        cell.SetSize({c.requested, c.requested});
        EXPECT_EQ(cell.GetSize(), Core::C2DSize(c.expected, c.expected));
        // The fixed-size setters clamp the same way.
        CProbeCell fixed({0, 0});
        fixed.SetMinSize({c.minimum, c.minimum});
        fixed.SetMaxSize({c.maximum, c.maximum});
        // Each of these setters reads only its own dimension. Where no maximum applies, a 999
        // taken over by mistake would show in the result.
        fixed.SetFixedWidth({c.requested, 999});
        fixed.SetFixedHeight({999, c.requested});
        EXPECT_EQ(fixed.GetSize(), Core::C2DSize(c.expected, c.expected));
    }
}

// A fixed width holds against SetSize while the height still follows it, so 10 × 20 gives 40 × 20.
// Once the height is fixed too, SetSize changes neither.
TEST(LayoutCellTest, FixedDimensionsSurviveTheParentsSetSize)
{
    CProbeCell cell({0, 0});
    cell.SetFixedWidth({40, 999});
    EXPECT_EQ(cell.GetSize(), Core::C2DSize(40, 0));
    cell.SetSize({10, 20});
    EXPECT_EQ(cell.GetSize(), Core::C2DSize(40, 20));
    cell.SetFixedHeight({999, 30});
    cell.SetSize({1, 2});
    EXPECT_EQ(cell.GetSize(), Core::C2DSize(40, 30));

    // A flexible child of a row keeps its fixed width when the row hands out its free space.
    auto row = MakeFixedGroup({100, 20}, kHorizontal);
    CLayoutOptions flexible;
    flexible.SetFlex(1.0f);
    CProbeCell* fixedChild = AddProbe(*row, {10, 10}, flexible);
    CProbeCell* freeChild = AddProbe(*row, {10, 10}, flexible);
    // The width is fixed before the layout, so the row counts 30 + 10 and has 60 free. The fixed
    // child's share of 30 stays unused, and the two children cover 70 of the 100.
    fixedChild->SetFixedWidth({30, 0});
    StartLayout(*row);
    EXPECT_EQ(fixedChild->GetSize().width, 30);
    // The free child takes its own share (30 of 60), not the one the fixed child could not.
    EXPECT_EQ(freeChild->GetSize().width, 40);
}

// UpdateSize takes the preferred size only while the size is marked, and SetSize marks it only on
// a change. The altered preferred size makes the mark visible: it is ignored after the equal
// SetSize and taken after the one to 15 × 15.
TEST(LayoutCellTest, AnEqualSizeNeitherMarksTheSizeNorNotifies)
{
    CProbeCell cell({10, 10});
    // Settles the cell at its preferred 10 × 10 and uses up the initial mark, which would
    // otherwise let the next UpdateSize take 20 × 20.
    cell.UpdateSize();
    CCountingCommand sizeListener;
    cell.GetSizeEvents().AddListener(sizeListener);

    cell.preferred = {20, 20};
    cell.SetSize({10, 10});
    EXPECT_EQ(sizeListener.runs, 0);
    cell.UpdateSize();  // nothing marked: the preferred size is not taken
    EXPECT_EQ(cell.GetSize(), Core::C2DSize(10, 10));

    cell.SetSize({15, 15});
    EXPECT_EQ(sizeListener.runs, 1);
    cell.UpdateSize();
    EXPECT_EQ(cell.GetSize(), Core::C2DSize(20, 20));
    // The listener is declared after the cell and is destroyed first, so it has to leave the
    // cell's list beforehand.
    cell.GetSizeEvents().RemoveListener(sizeListener);
}

// A laid-out root column of 100 × 100 with one probe child.
struct CLaidOutColumn
{
    CLaidOutColumn()
    {
        root = MakeFixedGroup({100, 100}, kVertical);
        probe = new CProbeCell({10, 10});
        // These are the options the column itself works with, so a setter on them acts on the
        // laid-out tree.
        options = root->AddCell(probe, CLayoutOptions(), 1);
        StartLayout(*root);
        // The listeners join after the first layout, so their counts start at 0. The probe's
        // layout counter has already moved by then, which is why the tests compare it with a value
        // they saved.
        probe->GetSizeEvents().AddListener(sizeListener);
        probe->GetPositionEvents().AddListener(positionListener);
    }
    ~CLaidOutColumn()
    {
        // A destructor body runs before the members are destroyed, so the probe is still alive
        // here and the listeners can leave it before they go.
        probe->GetSizeEvents().RemoveListener(sizeListener);
        probe->GetPositionEvents().RemoveListener(positionListener);
    }

    std::unique_ptr<CGroupLayoutCell> root;
    CProbeCell* probe;
    ILayoutOptions* options;
    CCountingCommand sizeListener;
    CCountingCommand positionListener;
};

// Each case writes the value the column already holds, be it a default such as flex 0 and fraction
// -1 or a result such as the probe's 10 × 10. The setter has to notice this and cause neither a
// layout nor an event.
TEST(LayoutCellTest, SettingTheValueAlreadyThereLaysNothingOut)
{
    const struct
    {
        const char* what;
        std::function<void(CLaidOutColumn&)> set;
    } kCases[] = {
        {"display", [](CLaidOutColumn& t) { t.probe->SetDisplayed(true); }},
        {"scaling", [](CLaidOutColumn& t) { t.probe->SetScaling(1.0); }},
        {"offset", [](CLaidOutColumn& t) { t.root->SetOffset({0, 0}); }},
        {"minimum", [](CLaidOutColumn& t) { t.probe->SetMinSize({-1, -1}); }},
        {"maximum", [](CLaidOutColumn& t) { t.probe->SetMaxSize({-1, -1}); }},
        {"size", [](CLaidOutColumn& t) { t.probe->SetSize({10, 10}); }},
        {"fixed size", [](CLaidOutColumn& t) { t.root->SetFixedSize({100, 100}); }},
        {"flex", [](CLaidOutColumn& t) { t.options->SetFlex(0.0f); }},
        {"align", [](CLaidOutColumn& t) { t.options->SetHAlign(Core::Align::kHCenter); }},
        {"fraction", [](CLaidOutColumn& t) { t.options->SetWidthFraction(-1.0f); }},
        {"margin", [](CLaidOutColumn& t) { t.root->SetHMargin(0); }},
        {"spacing", [](CLaidOutColumn& t) { t.root->SetSpacing(0); }},
        {"internal align",
         [](CLaidOutColumn& t) { t.root->SetInternalAlign(Core::Align::kLeft, Core::Align::kTop); }},
        {"default size", [](CLaidOutColumn& t) { t.root->SetDefaultSize({100, 100}); }},
        {"reflow", [](CLaidOutColumn& t) { t.root->SetReflow(false); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // A new column for each case keeps the effect of one setter out of the next case's counts.
        CLaidOutColumn tree;
        const int layouts = tree.probe->layouts;
        c.set(tree);
        EXPECT_EQ(tree.probe->layouts, layouts);
        EXPECT_EQ(tree.sizeListener.runs, 0);
        EXPECT_EQ(tree.positionListener.runs, 0);
    }
    // The counters do see a real change.
    CLaidOutColumn tree;
    const int layouts = tree.probe->layouts;
    // Right alignment moves the probe from 45 to 100 - 10 = 90 in a single layout. Without this
    // check the cases above would also pass with counters that never move.
    tree.options->SetHAlign(Core::Align::kRight);
    EXPECT_EQ(tree.probe->layouts, layouts + 1);
    EXPECT_EQ(tree.probe->GetPosition(), Core::C2DPoint(90, 0));
    EXPECT_EQ(tree.positionListener.runs, 1);
}

// With auto layout off, setters store their values and the layout is left pending. Turning it on
// runs one layout for both changes: two margins of 5 leave 90 of the 100, and right alignment puts
// the probe at 90 - 10 = 80.
TEST(LayoutCellTest, AChangeMadeWithoutAutoLayoutWaitsUntilItIsTurnedOn)
{
    CLaidOutColumn tree;
    EXPECT_EQ(tree.probe->GetPosition(), Core::C2DPoint(45, 0));
    tree.root->SetAutoLayout(false, false);
    const int layouts = tree.probe->layouts;
    tree.options->SetHAlign(Core::Align::kRight);
    tree.root->SetHMargin(5);
    EXPECT_EQ(tree.probe->layouts, layouts);
    EXPECT_EQ(tree.probe->GetPosition(), Core::C2DPoint(45, 0));

    tree.root->SetAutoLayout(true, true);
    EXPECT_EQ(tree.probe->layouts, layouts + 1);
    EXPECT_EQ(tree.probe->GetPosition(), Core::C2DPoint(80, 0));
}

// Begin and End nest: the inner End closes only its own level, and the outermost one runs a single
// layout for both changes. The probe ends at 100 - 2 × 5 - 10 = 80.
TEST(LayoutCellTest, NestedBatchedChangesLayOutOnceAtTheOutermostEnd)
{
    CLaidOutColumn tree;
    const int layouts = tree.probe->layouts;
    tree.root->BeginLayoutChange();
    tree.root->BeginLayoutChange();
    tree.options->SetHAlign(Core::Align::kRight);
    tree.root->SetHMargin(5);
    tree.root->EndLayoutChange();
    EXPECT_EQ(tree.probe->layouts, layouts);
    tree.root->EndLayoutChange();
    EXPECT_EQ(tree.probe->layouts, layouts + 1);
    EXPECT_EQ(tree.probe->GetPosition(), Core::C2DPoint(80, 0));
    // A batch turns auto layout off while it is open and at its end restores the state it found,
    // here on.
    EXPECT_TRUE(tree.root->IsAutoLayout());

    // A batch begun while auto layout was off leaves it off and lays nothing out.
    tree.root->SetAutoLayout(false, false);
    tree.root->BeginLayoutChange();
    tree.options->SetHAlign(Core::Align::kLeft);
    tree.root->EndLayoutChange();
    EXPECT_EQ(tree.probe->layouts, layouts + 1);
    EXPECT_FALSE(tree.root->IsAutoLayout());

    // An End without its Begin does nothing.
    tree.root->SetAutoLayout(true, true);
    // Saved only after auto layout is on again, because that call can run the layout the batch
    // above left pending.
    const int settled = tree.probe->layouts;
    tree.root->EndLayoutChange();
    EXPECT_TRUE(tree.root->IsAutoLayout());
    EXPECT_EQ(tree.probe->layouts, settled);

    // ... and the next batch is still suspended until its own end.
    tree.root->BeginLayoutChange();
    tree.options->SetHAlign(Core::Align::kRight);
    tree.root->SetHMargin(0);
    EXPECT_EQ(tree.probe->layouts, settled);
    EXPECT_FALSE(tree.root->IsAutoLayout());
    tree.root->EndLayoutChange();
    EXPECT_EQ(tree.probe->layouts, settled + 1);
    EXPECT_TRUE(tree.root->IsAutoLayout());
}

// Hiding a group leaves its children's own flags alone: IsDisplayed answers for the cell itself,
// IsDisplayedInTree also takes its parents into account. The null origin of the hidden group
// passes down to the probe.
TEST(LayoutCellTest, AHiddenGroupHidesItsWholeSubtree)
{
    auto root = MakeFixedGroup({100, 100}, kVertical);
    auto* inner = new CGroupLayoutCell(0, 0, 0, 0, 0, kHorizontal);
    root->AddCell(inner, CLayoutOptions(), 1);
    CProbeCell* probe = AddProbe(*inner, {10, 10});
    StartLayout(*root);
    root->PlaceAt({30.0, 40.0});
    // The inner row is 10 wide and centred in 100, so it stands at 45, and 30 + 45 = 75.
    EXPECT_EQ(probe->lastOrigin.x, 75.0);
    EXPECT_EQ(probe->lastOrigin.y, 40.0);

    inner->SetDisplayed(false);
    EXPECT_TRUE(probe->IsDisplayed());
    EXPECT_FALSE(probe->IsDisplayedInTree());
    EXPECT_FALSE(inner->IsDisplayedInTree());
    EXPECT_TRUE(root->IsDisplayedInTree());
    EXPECT_EQ(probe->lastOrigin.x, 0.0);
    EXPECT_EQ(probe->lastOrigin.y, 0.0);

    // Showing the group again needs no new PlaceAt: the layout starts from the origin the root was
    // given before.
    inner->SetDisplayed(true);
    EXPECT_TRUE(probe->IsDisplayedInTree());
    EXPECT_EQ(probe->lastOrigin.x, 75.0);
    EXPECT_EQ(probe->lastOrigin.y, 40.0);
}

// The global factor is a cell's own scaling times those above it: 1.5 × 2 = 3 for the inner row,
// and the same for the probe, whose own scaling is still 1. It can be read before a layout has
// run.
TEST(LayoutCellTest, GlobalScalingMultipliesDownTheTree)
{
    auto root = MakeFixedGroup({100, 100}, kVertical);
    auto* inner = new CGroupLayoutCell(0, 0, 0, 0, 0, kHorizontal);
    root->AddCell(inner, CLayoutOptions(), 1);
    CProbeCell* probe = AddProbe(*inner, {10, 10});
    root->SetScaling(1.5);
    inner->SetScaling(2.0);
    EXPECT_DOUBLE_EQ(root->GetGlobalScaling(), 1.5);
    EXPECT_DOUBLE_EQ(inner->GetGlobalScaling(), 3.0);
    EXPECT_DOUBLE_EQ(probe->GetGlobalScaling(), 3.0);

    // Sizes stay unscaled; the inner row of 10 takes 20 of the column's units.
    StartLayout(*root);
    EXPECT_EQ(inner->GetSize(), Core::C2DSize(10, 10));
    // The root's own factor of 1.5 stays out of its content size; only the child's factor of 2
    // counts here.
    EXPECT_EQ(root->GetContentSize(), Core::C2DSize(20, 20));
}

// Each setter runs twice with the same value: the first call changes the options and notifies
// once, the second finds the value in place and stays silent. Whether x or y was set is part of
// the state, so setting 0 on new options is a change.
TEST(LayoutCellTest, OptionSettersNotifyOnlyOnAChange)
{
    const struct
    {
        const char* what;
        std::function<void(CLayoutOptions&)> set;
    } kCases[] = {
        {"h align", [](CLayoutOptions& o) { o.SetHAlign(Core::Align::kRight); }},
        {"v align", [](CLayoutOptions& o) { o.SetVAlign(Core::Align::kBottom); }},
        {"x", [](CLayoutOptions& o) { o.SetX(7); }},
        {"x equal to the default", [](CLayoutOptions& o) { o.SetX(0); }},  // marks it set
        {"y", [](CLayoutOptions& o) { o.SetY(0); }},
        {"width fraction", [](CLayoutOptions& o) { o.SetWidthFraction(0.25f); }},
        {"height fraction", [](CLayoutOptions& o) { o.SetHeightFraction(0.5f); }},
        {"flex", [](CLayoutOptions& o) { o.SetFlex(2.0f); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // New options for each case, because two cases set x and the one with 0 needs an x that
        // was not set before.
        CLayoutOptions options;
        CCountingCommand listener;
        options.GetChangedEvents().AddListener(listener);
        c.set(options);
        EXPECT_EQ(listener.runs, 1);
        c.set(options);
        EXPECT_EQ(listener.runs, 1);
        options.GetChangedEvents().RemoveListener(listener);
    }
}

// The copy takes over the values, including which of x and y were set, but not the listeners.
// Changing it therefore reaches neither the original's values nor the original's listener.
TEST(LayoutCellTest, ACopyOfOptionsHasItsOwnProvider)
{
    CLayoutOptions original;
    original.SetX(5);
    original.SetFlex(2.0f);
    CCountingCommand listener;
    original.GetChangedEvents().AddListener(listener);

    CLayoutOptions copy(original);
    EXPECT_TRUE(copy.HasX());
    EXPECT_EQ(copy.GetX(), 5);
    EXPECT_EQ(copy.GetFlex(), 2.0f);
    EXPECT_FALSE(copy.HasY());
    copy.SetFlex(3.0f);
    copy.SetY(1);
    EXPECT_EQ(listener.runs, 0);
    EXPECT_EQ(original.GetFlex(), 2.0f);

    // A group keeps a copy: changing the caller's options later does not reach the group.
    auto root = MakeFixedGroup({100, 100}, kVertical);
    CProbeCell* probe = AddProbe(*root, {10, 10}, original);
    StartLayout(*root);
    const int layouts = probe->layouts;
    // This changes the caller's object alone, so the probe is not laid out again.
    original.SetHAlign(Core::Align::kRight);
    EXPECT_EQ(probe->layouts, layouts);
    original.GetChangedEvents().RemoveListener(listener);
}

// A column holding a row with one probe, and a probe below the row.
struct CClimbTree
{
    explicit CClimbTree(bool isInnerFixed)
    {
        root = std::make_unique<CGroupLayoutCell>(0, 0, 0, 0, 0, kVertical);
        inner = new CGroupLayoutCell(50, 20, 0, 0, 0, kHorizontal);
        // Without auto size the row stays at the 50 × 20 from its constructor; with it, the first
        // layout brings it down to the leaf's 10 × 10.
        inner->SetAutoSize(!isInnerFixed);
        root->AddCell(inner, CLayoutOptions(), 1);
        leaf = AddProbe(*inner, {10, 10});
        sibling = AddProbe(*root, {10, 10});
        StartLayout(*root);
    }

    std::unique_ptr<CGroupLayoutCell> root;
    CGroupLayoutCell* inner;
    CProbeCell* leaf;
    CProbeCell* sibling;
};

// A new leaf size climbs as long as it changes the size of the cell above, and the layout starts
// at the highest cell reached. The sibling's counter shows whether the column took part, since the
// sibling hangs on the column and not on the row.
TEST(LayoutCellTest, AChangeClimbsToTheHighestCellWhoseSizeChanges)
{
    {
        SCOPED_TRACE("the row follows its content: the column lays out");
        CClimbTree tree(false);
        EXPECT_EQ(tree.sibling->GetPosition(), Core::C2DPoint(0, 10));
        const int siblingLayouts = tree.sibling->layouts;
        tree.leaf->SetFixedSize({30, 25});
        EXPECT_EQ(tree.inner->GetSize(), Core::C2DSize(30, 25));
        EXPECT_EQ(tree.root->GetSize(), Core::C2DSize(30, 35));
        EXPECT_EQ(tree.sibling->layouts, siblingLayouts + 1);
        // The sibling moves below the row's new height of 25 and is centred in the new column
        // width: (30 - 10) / 2 = 10.
        EXPECT_EQ(tree.sibling->GetPosition(), Core::C2DPoint(10, 25));
    }
    {
        SCOPED_TRACE("the row keeps its size: it lays out alone");
        CClimbTree tree(true);
        const int siblingLayouts = tree.sibling->layouts;
        const int leafLayouts = tree.leaf->layouts;
        tree.leaf->SetFixedSize({30, 16});
        EXPECT_EQ(tree.inner->GetSize(), Core::C2DSize(50, 20));
        EXPECT_EQ(tree.sibling->layouts, siblingLayouts);
        EXPECT_EQ(tree.leaf->layouts, leafLayouts + 1);
        // The leaf is centred in the unchanged height of the row: (20 - 16) / 2 = 2.
        EXPECT_EQ(tree.leaf->GetPosition(), Core::C2DPoint(0, 2));
    }
}

// The parent decides this width, 0.5 × 100 = 50, so a leaf of 20 must not pull it down to the
// content. The height has no fraction and follows the leaf from 10 to 14.
TEST(LayoutCellTest, AWidthTakenAsAFractionStaysAsTheParentSetIt)
{
    auto row = MakeFixedGroup({100, 20}, kHorizontal);
    auto* inner = new CGroupLayoutCell(0, 0, 0, 0, 0, kHorizontal);
    CLayoutOptions half;
    half.SetWidthFraction(0.5f);
    row->AddCell(inner, half, 1);
    CProbeCell* leaf = AddProbe(*inner, {10, 10});
    StartLayout(*row);
    EXPECT_EQ(inner->GetSize(), Core::C2DSize(50, 10));

    // The content grows in both dimensions; only the height follows it.
    leaf->SetFixedSize({20, 14});
    EXPECT_EQ(inner->GetSize(), Core::C2DSize(50, 14));
    // The row is as tall as the leaf again, so centring leaves it at 0.
    EXPECT_EQ(leaf->GetPosition(), Core::C2DPoint(0, 0));
}

// One change gives a single event for each thing that changed: the first cell reports its new
// width, and the second reports its move from 10 to 25 but no size event, since its size stays the
// same.
TEST(LayoutCellTest, ListenersHearOfAMoveOnceTheLayoutIsDone)
{
    auto row = std::make_unique<CGroupLayoutCell>(0, 0, 0, 0, 0, kHorizontal);
    CProbeCell* first = AddProbe(*row, {10, 10});
    CProbeCell* second = AddProbe(*row, {10, 10});
    StartLayout(*row);
    CCountingCommand firstSize;
    CCountingCommand secondSize;
    CCountingCommand secondPosition;
    first->GetSizeEvents().AddListener(firstSize);
    second->GetSizeEvents().AddListener(secondSize);
    second->GetPositionEvents().AddListener(secondPosition);

    first->SetFixedWidth({25, 0});
    EXPECT_EQ(second->GetPosition(), Core::C2DPoint(25, 0));
    EXPECT_EQ(firstSize.runs, 1);
    EXPECT_EQ(secondSize.runs, 0);
    EXPECT_EQ(secondPosition.runs, 1);

    // The listeners are destroyed before the row, so they leave the cells while these are still
    // alive.
    first->GetSizeEvents().RemoveListener(firstSize);
    second->GetSizeEvents().RemoveListener(secondSize);
    second->GetPositionEvents().RemoveListener(secondPosition);
}

// After Detach the row lays itself out again without the cell: its width falls from 30 to 20 and
// the second cell moves up to 0.
TEST(LayoutCellTest, ADetachedCellLeavesItsGroupAlive)
{
    auto row = std::make_unique<CGroupLayoutCell>(0, 0, 0, 0, 0, kHorizontal);
    CProbeCell* first = AddProbe(*row, {10, 10});
    CProbeCell* second = AddProbe(*row, {20, 10});
    StartLayout(*row);
    EXPECT_EQ(row->GetSize().width, 30);

    first->Detach();
    // The test takes ownership only after Detach, once the row has let go of the cell.
    const std::unique_ptr<CProbeCell> detached(first);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(row->GetSize().width, 20);
    EXPECT_EQ(second->GetPosition(), Core::C2DPoint(0, 0));
    // The insert position stays on the second cell, which was the last one added.
    EXPECT_EQ(row->GetCurrentCell(), second);
    first->Detach();  // without a parent: nothing
}

} // namespace
} // namespace Mirren::Layout
