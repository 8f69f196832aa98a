// Tables: an empty table, hidden cells and their columns, ragged rows, rows of fixed and relative
// height, row flex, cell flex, removal of cells and rows, and where rows and cells are inserted.
#include "Mirren/Layout/TableLayoutCell.h"

#include "LayoutTestSupport.h"

#include <vector>

namespace Mirren::Layout
{
namespace
{

using Testing::AddProbe;
using Testing::CProbeCell;
using Testing::StartLayout;

// Absolute origins of cells laid out at the null origin, as points.
std::vector<Core::C2DPoint> OriginsOf(const std::vector<CProbeCell*>& cells)
{
    std::vector<Core::C2DPoint> origins;
    for (const CProbeCell* cell : cells)
        origins.emplace_back(static_cast<int32_t>(cell->lastOrigin.x),
                             static_cast<int32_t>(cell->lastOrigin.y));
    return origins;
}

using Points = std::vector<Core::C2DPoint>;

// A table of the size it was made with, its content centred vertically inside it.
void CentreContentVertically(CTableLayoutCell& table)
{
    table.SetAutoSize(false);
    table.SetInternalVAlign(Core::Align::kVCenter);
}

// Adds a row of the options holding one 10 x 10 cell of flex 1: a flexible cell makes the
// table measure its columns again after the cell-flex pass.
CProbeCell* AddRowWithFlexibleCell(CTableLayoutCell& table, const CTableRowOptions& row)
{
    table.AddRow(row);
    CLayoutOptions flexible;
    flexible.SetFlex(1.0f);
    return AddProbe(table, {10, 10}, flexible);
}

TEST(TableLayoutCellTest, ATableWithoutCellsKeepsItsContentSizeAndPlacesNothing)
{
    CTableLayoutCell table(0, 0, 2, 3, 4, 5);
    bool destroyed = false;
    auto* refused = new CProbeCell({10, 10}, &destroyed);
    EXPECT_EQ(table.AddCell(refused, CLayoutOptions(), 1), nullptr);  // no row yet
    delete refused;
    table.AddRow(CTableRowOptions());
    table.AddRow(CTableRowOptions());
    StartLayout(table);
    EXPECT_EQ(table.GetContentSize(), Core::C2DSize(0, 0));
    EXPECT_EQ(table.GetSize(), Core::C2DSize(0, 0));
    EXPECT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.GetColumnCount(), 0);
}

TEST(TableLayoutCellTest, AHiddenCellTakesNoColumn)
{
    CTableLayoutCell table(0, 0, 0, 0, 0, 0);
    table.AddRow(CTableRowOptions());
    CProbeCell* a = AddProbe(table, {10, 10});
    CProbeCell* hidden = AddProbe(table, {30, 10});
    CProbeCell* c = AddProbe(table, {20, 10});
    hidden->SetDisplayed(false);
    table.AddRow(CTableRowOptions());
    CProbeCell* d = AddProbe(table, {15, 10});
    CProbeCell* e = AddProbe(table, {5, 10});
    StartLayout(table);
    // c shares the second column with e; the hidden cell's width counts nowhere.
    EXPECT_EQ(table.GetSize(), Core::C2DSize(35, 20));
    EXPECT_EQ(OriginsOf({a, c, d, e}), (Points{{2, 0}, {15, 0}, {0, 10}, {22, 10}}));
    EXPECT_EQ(hidden->lastOrigin.x, 0.0);
    EXPECT_EQ(hidden->lastOrigin.y, 0.0);
}

TEST(TableLayoutCellTest, RaggedRowsLeaveTheLastColumnsEmpty)
{
    CTableLayoutCell table(0, 0, 2, 0, 1, 0);
    table.AddRow(CTableRowOptions());
    CProbeCell* a = AddProbe(table, {10, 10});
    CProbeCell* b = AddProbe(table, {10, 10});
    CProbeCell* c = AddProbe(table, {10, 10});
    table.AddRow(CTableRowOptions());
    CProbeCell* d = AddProbe(table, {20, 10});
    StartLayout(table);
    EXPECT_EQ(table.GetColumnCount(), 3);
    EXPECT_EQ(table.GetSize(), Core::C2DSize(46, 20));
    EXPECT_EQ(OriginsOf({a, b, c, d}), (Points{{7, 0}, {23, 0}, {34, 0}, {2, 10}}));
    // The position a cell keeps is relative to its row.
    EXPECT_EQ(d->GetPosition(), Core::C2DPoint(0, 0));
}

TEST(TableLayoutCellTest, RowsOfAFixedHeightAndOfHalfTheTable)
{
    CTableLayoutCell table(50, 300, 0, 0, 0, 0);
    table.SetAutoHeight(false);
    CTableRowOptions fixed;
    fixed.height = 20;
    table.AddRow(fixed);
    CProbeCell* tall = AddProbe(table, {10, 50});  // taller than its row
    CTableRowOptions half;
    half.heightFraction = 0.5;
    table.AddRow(half);
    CProbeCell* middle = AddProbe(table, {10, 10});
    table.AddRow(CTableRowOptions());
    CProbeCell* last = AddProbe(table, {10, 10});
    StartLayout(table);
    EXPECT_EQ(OriginsOf({tall, middle, last}), (Points{{0, -15}, {0, 90}, {0, 170}}));
    EXPECT_EQ(middle->GetPosition(), Core::C2DPoint(0, 70));
    EXPECT_EQ(table.GetContentSize(), Core::C2DSize(10, 180));
}

TEST(TableLayoutCellTest, RowFlexSharesTheFreeHeight)
{
    CTableLayoutCell table(0, 28, 0, 0, 0, 0);
    table.SetAutoHeight(false);
    CTableRowOptions one;
    one.flex = 1.0;
    table.AddRow(one);
    CProbeCell* first = AddProbe(table, {10, 10});
    CTableRowOptions three;
    three.flex = 3.0;
    table.AddRow(three);
    CProbeCell* second = AddProbe(table, {10, 10});
    StartLayout(table);
    // 8 free pixels: the rows become 12 and 16 high, each cell centred in its row.
    EXPECT_EQ(OriginsOf({first, second}), (Points{{0, 1}, {0, 15}}));

    // Laid out again where it is, the rows keep their shares instead of taking them twice.
    table.SetOffset({5, 0});
    EXPECT_EQ(OriginsOf({first, second}), (Points{{5, 1}, {5, 15}}));
}

TEST(TableLayoutCellTest, RowFlexSurvivesCellFlexAndCentresNothing)
{
    // A flexible cell makes the table measure its columns again; the rows keep their shares,
    // and a vertically centred table filled by its rows has nothing to centre.
    CTableLayoutCell table(40, 28, 0, 0, 0, 0);
    CentreContentVertically(table);
    CProbeCell* first = AddRowWithFlexibleCell(table, {.flex = 1.0});
    table.AddRow({.flex = 3.0});
    CProbeCell* second = AddProbe(table, {10, 10});
    StartLayout(table);
    EXPECT_EQ(first->GetSize().width, 40);
    EXPECT_EQ(OriginsOf({first, second}), (Points{{0, 1}, {15, 15}}));
}

TEST(TableLayoutCellTest, ARowOfAFractionAndAFlexCountsItsShareOnce)
{
    // Half the table plus the whole free height: the rows fill the table exactly, also when a
    // flexible cell makes the table measure its columns again.
    CTableLayoutCell table(40, 300, 0, 0, 0, 0);
    CentreContentVertically(table);
    CProbeCell* first = AddRowWithFlexibleCell(table, {.heightFraction = 0.5, .flex = 1.0});
    table.AddRow(CTableRowOptions());
    CLayoutOptions bottom;
    bottom.SetVAlign(Core::Align::kBottom);
    CProbeCell* second = AddProbe(table, {10, 10}, bottom);
    StartLayout(table);
    // Rows of 290 and 10: the first cell centred in the first row, the second at the bottom
    // (and centred in its column).
    EXPECT_EQ(table.GetContentSize().height, 300);
    EXPECT_EQ(first->GetSize().width, 40);
    EXPECT_EQ(OriginsOf({first, second}), (Points{{0, 140}, {15, 290}}));
    // Laid out again where it is: the same rows.
    table.SetOffset({5, 0});
    EXPECT_EQ(table.GetContentSize().height, 300);
    EXPECT_EQ(OriginsOf({first, second}), (Points{{5, 140}, {20, 290}}));
}

TEST(TableLayoutCellTest, AFlexibleCellTakesItsColumnAndTheFreeWidth)
{
    CTableLayoutCell table(100, 0, 0, 0, 0, 0);
    table.SetAutoWidth(false);
    table.AddRow(CTableRowOptions());
    CLayoutOptions flexible;
    flexible.SetFlex(1.0f);
    CProbeCell* a = AddProbe(table, {20, 10}, flexible);
    CProbeCell* b = AddProbe(table, {30, 10});
    table.AddRow(CTableRowOptions());
    CProbeCell* c = AddProbe(table, {40, 10});
    CProbeCell* d = AddProbe(table, {10, 10});
    StartLayout(table);
    // Columns of 40 and 30 leave 30 free: the flexible cell becomes 40 + 30 wide.
    EXPECT_EQ(a->GetSize().width, 70);
    EXPECT_EQ(table.GetContentSize().width, 100);
    EXPECT_EQ(OriginsOf({a, b, c, d}), (Points{{0, 0}, {70, 0}, {15, 10}, {80, 10}}));
}

TEST(TableLayoutCellTest, RemovingTheWidestRowsLastCellDropsAColumn)
{
    CTableLayoutCell table(0, 0, 0, 0, 2, 0);
    table.AddRow(CTableRowOptions());
    AddProbe(table, {10, 10});
    AddProbe(table, {10, 10});
    bool lastDestroyed = false;
    auto* last = new CProbeCell({10, 10}, &lastDestroyed);
    table.AddCell(last, CLayoutOptions(), 1);
    table.AddRow(CTableRowOptions());
    AddProbe(table, {10, 10});
    StartLayout(table);
    EXPECT_EQ(table.GetSize().width, 34);

    table.RemoveCell(last, true);
    EXPECT_TRUE(lastDestroyed);
    EXPECT_EQ(table.GetColumnCount(), 2);
    EXPECT_EQ(table.GetSize().width, 22);
}

TEST(TableLayoutCellTest, ARemovedRowTakesItsCellsWithIt)
{
    CTableLayoutCell table(0, 0, 0, 0, 0, 0);
    table.AddRow(CTableRowOptions());
    AddProbe(table, {10, 10});
    ITableLayoutRow* wide = table.AddRow(CTableRowOptions());
    bool destroyed = false;
    table.AddCell(new CProbeCell({40, 10}, &destroyed), CLayoutOptions(), 1);
    AddProbe(table, {10, 10});
    StartLayout(table);
    EXPECT_EQ(table.GetSize(), Core::C2DSize(50, 20));

    wide->Remove();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(table.GetRowCount(), 1);
    EXPECT_EQ(table.GetColumnCount(), 1);
    EXPECT_EQ(table.GetSize(), Core::C2DSize(10, 10));
    table.RemoveRow(wide);  // gone already: nothing
    EXPECT_EQ(table.GetRowCount(), 1);
}

TEST(TableLayoutCellTest, RowsAndCellsGoWhereTheCurrentRowAndCellSay)
{
    CTableLayoutCell table(0, 0, 0, 0, 0, 0);
    ITableLayoutRow* top = table.AddRow(CTableRowOptions());
    CProbeCell* a = AddProbe(table, {10, 10});
    CProbeCell* c = AddProbe(table, {10, 10});
    ITableLayoutRow* bottom = table.AddRow(CTableRowOptions());
    CProbeCell* d = AddProbe(table, {10, 10});
    EXPECT_EQ(table.GetCurrentRow(), bottom);
    EXPECT_EQ(table.GetCurrentCell(), d);

    table.SetCurrentCell(a);
    EXPECT_EQ(table.GetCurrentRow(), top);
    CProbeCell* b = AddProbe(table, {10, 10});
    table.SetCurrentCell(nullptr);
    CProbeCell* front = AddProbe(table, {10, 10});

    table.SetCurrentRow(nullptr);
    EXPECT_EQ(table.GetCurrentRow(), nullptr);
    CProbeCell refused({1, 1});
    EXPECT_EQ(table.AddCell(&refused, CLayoutOptions(), 0), nullptr);
    table.AddRow(CTableRowOptions());  // before the first row
    CProbeCell* above = AddProbe(table, {10, 10});
    StartLayout(table);
    EXPECT_EQ(OriginsOf({above, front, a, b, c, d}),
              (Points{{0, 0}, {0, 10}, {10, 10}, {20, 10}, {30, 10}, {0, 20}}));
}

TEST(TableLayoutCellTest, ClearEmptiesTheTable)
{
    CTableLayoutCell table(0, 0, 1, 1, 0, 0);
    table.AddRow(CTableRowOptions());
    bool destroyed = false;
    table.AddCell(new CProbeCell({10, 10}, &destroyed), CLayoutOptions(), 1);
    StartLayout(table);
    EXPECT_EQ(table.GetSize(), Core::C2DSize(12, 12));
    table.Clear();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_EQ(table.GetCurrentRow(), nullptr);
    EXPECT_EQ(table.GetCurrentCell(), nullptr);
}

} // namespace
} // namespace Mirren::Layout
