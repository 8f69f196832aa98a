// The table cell: rows and their insert positions, column and row measurement, row and cell
// flex, and placement of each cell in its column and row box.
#include "Mirren/Layout/TableLayoutCell.h"

#include "Mirren/Layout/LayoutArithmetic.h"

#include <algorithm>

namespace Mirren::Layout
{
namespace
{

// Where an extent starts inside a box: at its start, centred, or at its end.
int32_t AlignInTableBox(int32_t align, int32_t boxExtent, int32_t extent)
{
    // The result is negative when the extent is larger than its box: 20 units of box and 31 of
    // extent give -11 / 2 = -5 centred and -11 at the end. Other align values mean the start.
    if (align == 1)
        return (boxExtent - extent) / 2;
    if (align == 2)
        return boxExtent - extent;
    return 0;
}

} // namespace

CTableLayoutCell::CRow::CRow(CTableLayoutCell& table, const CTableRowOptions& options)
    : heightFraction(options.heightFraction),
      height(options.height),
      flex(options.flex),
      table(table)
{
}

// The row is destroyed before this returns, so neither the caller nor code added after the call
// may touch it.
void CTableLayoutCell::CRow::Remove()
{
    table.RemoveRow(this);
}

CTableLayoutCell::CTableLayoutCell(int32_t defaultWidth, int32_t defaultHeight, int32_t hMargin,
                                   int32_t vMargin, int32_t hSpacing, int32_t vSpacing)
    : CBaseGroupLayoutCell(Core::C2DSize(defaultWidth, defaultHeight), hMargin, vMargin),
      hSpacing(hSpacing),
      vSpacing(vSpacing),
      rowInsertPosition(rows.end())
{
}

// Releases the cells as Clear does, but without the Invalidate that ends Clear, since a table
// being destroyed must not start a layout.
CTableLayoutCell::~CTableLayoutCell()
{
    for (const std::unique_ptr<CRow>& row : rows)
        DestroyRow(*row);
}

void CTableLayoutCell::DestroyRow(CRow& row)
{
    // Each element has to exist while it is released, because the options its child was given live
    // inside it; the list is emptied afterwards.
    for (CLayoutElement& element : row.cells)
        ReleaseElement(element, true);
    row.cells.clear();
}

// Inserts after the current row and makes the new row current. With rows A and C and A current,
// the new row B lands between them, and a further call inserts between B and C. The count is
// raised before Invalidate because a layout started there compares it with the measured heights.
ITableLayoutRow* CTableLayoutCell::AddRow(const CTableRowOptions& options)
{
    const auto inserted = rows.insert(rowInsertPosition, std::make_unique<CRow>(*this, options));
    CRow& row = **inserted;
    cellInsertPosition = row.cells.end();
    rowInsertPosition = std::next(inserted);
    ++rowCount;
    Invalidate();
    return &row;
}

CTableLayoutCell::Rows::iterator CTableLayoutCell::FindRow(const ITableLayoutRow* row)
{
    return std::find_if(rows.begin(), rows.end(),
                        [row](const std::unique_ptr<CRow>& entry) { return entry.get() == row; });
}

// Hidden cells count too, so columnCount is an upper bound for the column indexes that measuring
// and placing give to displayed cells.
void CTableLayoutCell::RecountColumns()
{
    columnCount = 0;
    for (const std::unique_ptr<CRow>& row : rows)
        columnCount = std::max(columnCount, row->cellCount);
}

// Whether or not the row is found, the last remaining row becomes current, with new cells going to
// its end. The old insert position cannot be kept, as it may point at the erased row.
void CTableLayoutCell::RemoveRow(ITableLayoutRow* row)
{
    const auto found = FindRow(row);
    const bool isFound = found != rows.end();
    if (isFound)
    {
        // Ownership moves out before the erase, so the row outlives its place in the list and its
        // cells can still be released once the counts are right.
        const std::unique_ptr<CRow> removed = std::move(*found);
        rows.erase(found);
        --rowCount;
        // A row narrower than the widest cannot lower the maximum: with 2, 5 and 3 cells, removing
        // the row of 3 leaves 5 columns and needs no recount.
        if (removed->cellCount >= columnCount)
            RecountColumns();
        DestroyRow(*removed);
    }
    rowInsertPosition = rows.end();
    if (!rows.empty())
        cellInsertPosition = rows.back()->cells.end();
    if (isFound)
        Invalidate();
}

void CTableLayoutCell::SetCurrentRow(ITableLayoutRow* row)
{
    // Selecting the row that is already current keeps the insert position inside it, which the
    // code below would move to the row's end.
    if (row == GetCurrentRow())
        return;
    if (row == nullptr)
    {
        // Null puts the insert position before the first row: the next AddRow goes to the top, and
        // until a row is added or selected AddCell returns null.
        rowInsertPosition = rows.begin();
        return;
    }
    const auto found = FindRow(row);
    if (found == rows.end())
        return;
    rowInsertPosition = std::next(found);
    cellInsertPosition = (*found)->cells.end();
}

// The current row is the one just before the insert position, so there is none when the table is
// empty or the position is at the start. cellInsertPosition has a meaning only while this returns
// a row, and its readers check that first.
CTableLayoutCell::CRow* CTableLayoutCell::GetCurrentRowEntry() const
{
    if (rows.empty() || rowInsertPosition == rows.begin())
        return nullptr;
    return std::prev(Rows::const_iterator(rowInsertPosition))->get();
}

ITableLayoutRow* CTableLayoutCell::GetCurrentRow() const
{
    return GetCurrentRowEntry();
}

ILayoutOptions* CTableLayoutCell::AddCell(ILayoutCell* cell, const CLayoutOptions& options,
                                          int32_t owned)
{
    CRow* row = GetCurrentRowEntry();
    // On null the cell has not been adopted and stays with the caller.
    if (cell == nullptr || row == nullptr)
        return nullptr;
    // The insert position is not moved: it still points behind the new element, so cells added one
    // after another keep their order. The options returned below are the copy inside this element
    // and last as long as it does.
    CLayoutElement& element = *row->cells.emplace(cellInsertPosition, cell, options, owned);
    ++row->cellCount;
    columnCount = std::max(columnCount, row->cellCount);
    AdoptElement(element);
    return &element.options;
}

// Removes the first entry that holds the cell; an unknown cell changes nothing and starts no
// layout.
void CTableLayoutCell::RemoveCell(ILayoutCell* cell, bool destroy)
{
    for (const std::unique_ptr<CRow>& row : rows)
    {
        const auto found =
            std::find_if(row->cells.begin(), row->cells.end(),
                         [cell](const CLayoutElement& element) { return element.cell == cell; });
        if (found == row->cells.end())
            continue;
        ReleaseElement(*found, destroy);
        row->cells.erase(found);
        --row->cellCount;
        RecountColumns();
        // The insert position may have pointed at the erased element, so it moves to the end of
        // the row. When another row is current, its position is unaffected.
        if (row.get() == GetCurrentRowEntry())
            cellInsertPosition = row->cells.end();
        Invalidate();
        return;
    }
}

// New cells go right after the given one, whose row becomes current. Null selects the start of the
// current row, and a cell the table does not hold selects the end of the last row.
void CTableLayoutCell::SetCurrentCell(ILayoutCell* cell)
{
    if (cell == GetCurrentCell())
        return;
    if (cell == nullptr)
    {
        if (CRow* row = GetCurrentRowEntry())
            cellInsertPosition = row->cells.begin();
        return;
    }
    for (auto row = rows.begin(); row != rows.end(); ++row)
    {
        Elements& cells = (*row)->cells;
        const auto found =
            std::find_if(cells.begin(), cells.end(),
                         [cell](const CLayoutElement& element) { return element.cell == cell; });
        if (found == cells.end())
            continue;
        rowInsertPosition = std::next(row);
        cellInsertPosition = std::next(found);
        return;
    }
    rowInsertPosition = rows.end();
    if (!rows.empty())
        cellInsertPosition = rows.back()->cells.end();
}

ILayoutCell* CTableLayoutCell::GetCurrentCell() const
{
    const CRow* row = GetCurrentRowEntry();
    if (row == nullptr || Elements::const_iterator(cellInsertPosition) == row->cells.begin())
        return nullptr;
    return std::prev(Elements::const_iterator(cellInsertPosition))->cell;
}

void CTableLayoutCell::Clear()
{
    for (const std::unique_ptr<CRow>& row : rows)
        DestroyRow(*row);
    rows.clear();
    rowInsertPosition = rows.end();
    columnCount = 0;
    rowCount = 0;
    // The measured sizes go together with the counts, as Layout compares the two to decide whether
    // it must measure again.
    columnWidths.clear();
    rowHeights.clear();
    Invalidate();
}

void CTableLayoutCell::UpdateVisibility()
{
    for (const std::unique_ptr<CRow>& row : rows)
    {
        for (CLayoutElement& element : row->cells)
            element.cell->UpdateVisibility();
    }
}

void CTableLayoutCell::SetAutoLayout(bool enable, bool update)
{
    for (const std::unique_ptr<CRow>& row : rows)
    {
        // The children are switched with update false, so that a pending change is laid out once
        // from the table by the base call below and not child by child.
        for (CLayoutElement& element : row->cells)
            element.cell->SetAutoLayout(enable, false);
    }
    CLayoutCell::SetAutoLayout(enable, update);
}

// Only the table's own previous state is returned; those of the cells are lost. Layout therefore
// switches each cell itself and remembers its state.
bool CTableLayoutCell::EnableNotifications(bool isOn)
{
    const bool previous = CLayoutCell::EnableNotifications(isOn);
    for (const std::unique_ptr<CRow>& row : rows)
    {
        for (CLayoutElement& element : row->cells)
            element.cell->EnableNotifications(isOn);
    }
    return previous;
}

// Measures columns, rows and contentSize from the displayed cells. A row's fixed height comes
// before its fraction, and the fraction before the height of its cells. With recurse false, rows
// of a fraction keep the height ApplyFractions gave them; with true they drop to 0. Without
// columns nothing is written.
void CTableLayoutCell::ComputeContentSize(bool recurse)
{
    if (columnCount == 0)
        return;
    // Widths restart from 0, but heights are only resized, because the heights of fraction rows
    // must survive a pass with recurse false.
    columnWidths.assign(static_cast<size_t>(columnCount), 0);
    rowHeights.resize(static_cast<size_t>(rowCount));
    size_t rowIndex = 0;
    for (const std::unique_ptr<CRow>& row : rows)
    {
        const bool isSizedByCells = row->height < 0 && row->heightFraction < 0.0;
        if (isSizedByCells)
            rowHeights[rowIndex] = 0;
        size_t column = 0;
        for (const CLayoutElement& element : row->cells)
        {
            // A hidden cell takes no column, so the next displayed cell moves up into its place.
            // ApplyFractions, ApplyCellFlex and PlaceCells must number columns in the same way, or
            // they would read another column's width.
            if (!element.cell->IsDisplayed())
                continue;
            Core::C2DSize size;
            GetCellSize(size, element, recurse);
            columnWidths[column] = std::max(columnWidths[column], size.width);
            if (isSizedByCells)
                rowHeights[rowIndex] = std::max(rowHeights[rowIndex], size.height);
            ++column;
        }
        if (row->height >= 0)
            rowHeights[rowIndex] = row->height;
        else if (row->heightFraction >= 0.0 && recurse)
            rowHeights[rowIndex] = 0;  // the next layout takes the fraction
        ++rowIndex;
    }

    // Three columns of 50 with a spacing of 5 and a margin of 10 give 2 * 5 + 2 * 10 + 150 = 180.
    // Spacing is counted for columns left empty by hidden cells too.
    int32_t width = (columnCount - 1) * hSpacing + 2 * hMargin;
    for (const int32_t columnWidth : columnWidths)
        width += columnWidth;
    int32_t height = (rowCount - 1) * vSpacing + 2 * vMargin;
    rowIndex = 0;
    for (const std::unique_ptr<CRow>& row : rows)
    {
        if (row->height >= 0)
            height += row->height;
        else if (row->heightFraction < 0.0 || (!recurse && row->heightFraction != 0.0))
            height += rowHeights[rowIndex];
        ++rowIndex;
    }
    contentSize = Core::C2DSize(width, height);
}

void CTableLayoutCell::Layout(const Geometry::XYCoordinates& origin,
                              const Core::C2DPoint& position)
{
    // A hidden table passes the hidden state on to its cells and keeps the origin and position it
    // had.
    if (!IsDisplayedInTree())
    {
        for (const std::unique_ptr<CRow>& row : rows)
        {
            for (CLayoutElement& element : row->cells)
                LayOutHidden(*element.cell);
        }
        return;
    }
    StoreOrigin(origin);
    SetPosition(position, true);
    // Cells may be resized twice below, for fractions and then for flex. With their events off,
    // listeners hear at most one change of size, at the end. The states are kept in row order,
    // which the loop at the end repeats.
    std::vector<bool> wereNotificationsOn;
    for (const std::unique_ptr<CRow>& row : rows)
    {
        for (CLayoutElement& element : row->cells)
            wereNotificationsOn.push_back(element.cell->EnableNotifications(false));
    }

    const auto isMeasured = [this] {
        return columnWidths.size() == static_cast<size_t>(columnCount) &&
               rowHeights.size() == static_cast<size_t>(rowCount);
    };
    // The vectors no longer match the counts when rows or columns came or went since the last
    // measure. Rows without any cell stay unmeasured, and then nothing is placed.
    if (!isMeasured())
        ComputeContentSize(true);
    if (isMeasured())
    {
        std::vector<double> columnFlex(static_cast<size_t>(columnCount), 0.0);
        double rowFlexSum = 0.0;
        // The measure must not recurse here, as that would reset the row heights just taken from
        // the fractions.
        if (ApplyFractions(columnFlex, rowFlexSum))
            ComputeContentSize(false);
        const std::vector<int32_t> unflexedHeights = rowHeights;
        // Rows take their shares before the cells, because ApplyCellFlex derives heights from the
        // final row heights.
        const int32_t flexHeight = ApplyRowFlex(rowFlexSum);
        if (ApplyCellFlex(columnFlex))
        {
            // Measuring again starts from the heights without the shares, so that a row of a
            // fraction of the table, whose height the measure takes as it finds it, does not
            // count its share into the content; the shares the rows were just given stay.
            const std::vector<int32_t> flexedHeights = rowHeights;
            rowHeights = unflexedHeights;
            ComputeContentSize(false);
            KeepRowFlex(flexedHeights);
        }
        // The content now holds the shares, so that a layout in place does not hand them out a
        // second time and the internal alignment sees a filled table.
        contentSize.height += flexHeight;
        PlaceCells();
    }

    auto wasOn = wereNotificationsOn.begin();
    for (const std::unique_ptr<CRow>& row : rows)
    {
        for (CLayoutElement& element : row->cells)
        {
            // A cell whose events were already off before the layout stays silent.
            if (*wasOn++)
                element.cell->EnableNotifications(true);
        }
    }
}

bool CTableLayoutCell::ApplyFractions(std::vector<double>& columnFlex, double& rowFlexSum)
{
    const Core::C2DSize inner = GetInnerSize();
    bool isContentOutOfDate = false;
    size_t rowIndex = 0;
    for (const std::unique_ptr<CRow>& row : rows)
    {
        if (row->heightFraction >= 0.0 && row->height < 0)
        {
            // This precedes the cells because their height fractions refer to it: an inner height
            // of 300 and a row fraction of 0.5 give 150, and a cell with 0.5 in that row gets 75.
            rowHeights[rowIndex] = TruncateLayout(inner.height * row->heightFraction);
            isContentOutOfDate = true;
        }
        rowFlexSum += row->flex;
        size_t column = 0;
        for (CLayoutElement& element : row->cells)
        {
            const bool isDisplayed = element.cell->IsDisplayed();
            Core::C2DSize current;
            GetCellSize(current, element, false);
            Core::C2DSize relative = current;
            const double widthFraction = element.options.GetWidthFraction();
            const double heightFraction = element.options.GetHeightFraction();
            if (widthFraction >= 0.0)
                relative.width = TruncateLayout(inner.width * widthFraction);
            if (heightFraction >= 0.0)
                relative.height = TruncateLayout(rowHeights[rowIndex] * heightFraction);
            if (relative != current)
            {
                ImposeSize(*element.cell, relative);
                // A hidden cell is resized as well, but the measure skips it, so it gives no
                // reason to measure again.
                isContentOutOfDate = isContentOutOfDate || isDisplayed;
            }
            if (!isDisplayed)
                continue;
            // A column weighs as much as its largest flex. Starting from 0, a column with only
            // negative values stays at 0.
            columnFlex[column] =
                std::max(columnFlex[column], static_cast<double>(element.options.GetFlex()));
            ++column;
        }
        ++rowIndex;
    }
    return isContentOutOfDate;
}

// Shares the height the content leaves free among the rows by flex: 100 free units and flexes of 1
// and 3 give 25 and 75. Content higher than the table makes the shares negative, so those rows
// shrink. Returns the sum handed out, for Layout to add to the content height.
int32_t CTableLayoutCell::ApplyRowFlex(double rowFlexSum)
{
    const int32_t freeHeight = GetSize().height - contentSize.height;
    if (freeHeight == 0 || rowFlexSum == 0.0)
        return 0;
    const double unit = freeHeight / rowFlexSum;
    double carry = 0.0;
    int32_t added = 0;
    size_t rowIndex = 0;
    for (const std::unique_ptr<CRow>& row : rows)
    {
        if (row->flex != 0.0)
        {
            const int32_t share = TakeCarriedShare(unit * row->flex, carry);
            rowHeights[rowIndex] += share;
            added += share;
        }
        ++rowIndex;
    }
    return added;
}

// Puts the shared heights back after a new measure. Rows without flex keep what was just measured,
// as their cells may have changed height.
void CTableLayoutCell::KeepRowFlex(const std::vector<int32_t>& flexedHeights)
{
    size_t rowIndex = 0;
    for (const std::unique_ptr<CRow>& row : rows)
    {
        if (row->flex != 0.0)
            rowHeights[rowIndex] = flexedHeights[rowIndex];
        ++rowIndex;
    }
}

bool CTableLayoutCell::ApplyCellFlex(const std::vector<double>& columnFlex)
{
    double columnFlexSum = 0.0;
    for (const double flex : columnFlex)
        columnFlexSum += flex;
    // The spare width is taken from contentSize, so the measure must be current before this runs.
    // It is negative when the columns are too wide, and flexible cells then shrink.
    const double unit =
        columnFlexSum == 0.0 ? 0.0 : (GetSize().width - contentSize.width) / columnFlexSum;
    bool isAnyResized = false;
    size_t rowIndex = 0;
    for (const std::unique_ptr<CRow>& row : rows)
    {
        // The carry starts afresh in each row, since every row spreads the same spare width over
        // the columns again.
        double carry = 0.0;
        size_t column = 0;
        for (CLayoutElement& element : row->cells)
        {
            if (!element.cell->IsDisplayed())
                continue;
            // The column advances before the flex test, so that a cell without flex still occupies
            // its column.
            const size_t cellColumn = column++;
            const double flex = element.options.GetFlex();
            // A column whose largest flex is not positive has nothing to share out (a negative
            // flex would divide by it).
            if (flex == 0.0 || !(columnFlex[cellColumn] > 0.0))
                continue;
            const int32_t rounded = TakeCarriedShare(unit * flex, carry);
            Core::C2DSize current;
            GetCellSize(current, element, false);
            // The cell gets its share plus its part of the measured column, both in proportion to
            // its flex. With 40 units spare, one flexible column 60 wide and a largest flex of 2,
            // unit is 20: a cell of flex 2 gets 40 + 60 = 100, one of flex 1 gets 20 + 30 = 50.
            Core::C2DSize flexed(
                rounded + RoundLayout(columnWidths[cellColumn] * flex / columnFlex[cellColumn]),
                current.height);
            const double heightFraction = element.options.GetHeightFraction();
            if (heightFraction >= 0.0)
                flexed.height = TruncateLayout(rowHeights[rowIndex] * heightFraction);
            if (flexed != current)
            {
                ImposeSize(*element.cell, flexed);
                isAnyResized = true;
            }
        }
        ++rowIndex;
    }
    return isAnyResized;
}

// Walks the boxes with the measured widths and heights. From a shift of 10, columns of 50 and 80
// with a spacing of 5 start at 10 and 65. A row with nothing displayed still takes its height and
// spacing, matching the content height.
void CTableLayoutCell::PlaceCells()
{
    const Core::C2DPoint shift = GetContentShift();
    int32_t y = shift.y;
    size_t rowIndex = 0;
    for (const std::unique_ptr<CRow>& row : rows)
    {
        const int32_t rowHeight = rowHeights[rowIndex++];
        int32_t x = shift.x;
        size_t column = 0;
        for (CLayoutElement& element : row->cells)
        {
            ILayoutCell& cell = *element.cell;
            if (!cell.IsDisplayed())
            {
                // A hidden cell advances neither x nor the column.
                LayOutHidden(cell);
                continue;
            }
            const int32_t columnWidth = columnWidths[column++];
            Core::C2DSize size;
            GetCellSize(size, element, false);
            const Core::C2DPoint placed(
                x + AlignInTableBox(element.options.GetHAlign(), columnWidth, size.width),
                y + AlignInTableBox(element.options.GetVAlign(), rowHeight, size.height));
            // The vertical part of the position a cell keeps is relative to its row.
            cell.Layout(GetChildOrigin(placed), Core::C2DPoint(placed.x, placed.y - y));
            x += hSpacing + columnWidth;
        }
        y += rowHeight + vSpacing;
    }
}

} // namespace Mirren::Layout
