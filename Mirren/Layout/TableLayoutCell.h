// The table cell: rows of cells whose n-th displayed cells form the n-th column. A column is as
// wide as its widest cell, a row as high as its highest unless it has a height of its own or a
// fraction of the table's; rows share free height and cells free width by flex. Skins declare
// tables, and dialogs build them in code (a row, then its cells, then the next row).
#pragma once

#include "Mirren/Layout/BaseGroupLayoutCell.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace Mirren::Layout
{

// A row as its table hands it out. Owned by the table.
class ITableLayoutRow
{
public:
    // Asks the owning table to remove (and destroy) this row.
    virtual void Remove() = 0;
    virtual ~ITableLayoutRow() {}
};

// What a new row is given: a height of its own (negative: none), a fraction of the table's inner
// height (negative: none; the height wins when both are set) and a weight in sharing the free
// height.
struct CTableRowOptions
{
    double heightFraction = -1.0;
    int32_t height = -1;
    double flex = 0.0;
};

// Owns its rows, and the cells added with owned 1. GUI thread only.
class CTableLayoutCell : public CBaseGroupLayoutCell
{
public:
    CTableLayoutCell(int32_t defaultWidth, int32_t defaultHeight, int32_t hMargin,
                     int32_t vMargin, int32_t hSpacing, int32_t vSpacing);
    ~CTableLayoutCell() override;

    // Inserts a row behind the current one (at the end unless the current row was set) and
    // makes it current; later cells go to it. Returns the row, which the table owns.
    ITableLayoutRow* AddRow(const CTableRowOptions& options);
    // Destroys row with its owned cells. The insert positions return to the end of the table
    // in every case, also for a row that is not in the table.
    virtual void RemoveRow(ITableLayoutRow* row);
    // Later rows go behind row and later cells are appended to it; null inserts later rows
    // before the first one and leaves no current row until a row is added.
    virtual void SetCurrentRow(ITableLayoutRow* row);
    [[nodiscard]] virtual ITableLayoutRow* GetCurrentRow() const;

    // Adds to the current row; null without a current row.
    ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options,
                            int32_t owned) override;
    void RemoveCell(ILayoutCell* cell, bool destroy) override;
    // Makes the row holding cell current with later cells right after it; null inserts at the
    // start of the current row; a cell in no row appends to the last row.
    void SetCurrentCell(ILayoutCell* cell) override;
    [[nodiscard]] ILayoutCell* GetCurrentCell() const override;

    void Clear() override;
    void UpdateVisibility() override;
    void Layout(const Geometry::XYCoordinates& origin, const Core::C2DPoint& position) override;
    void SetAutoLayout(bool enable, bool update) override;
    bool EnableNotifications(bool isOn) override;
    void ComputeContentSize(bool recurse) override;

    [[nodiscard]] int32_t GetColumnCount() const { return columnCount; }
    [[nodiscard]] int32_t GetRowCount() const { return rowCount; }

private:
    using Elements = std::list<CLayoutElement>;

    class CRow : public ITableLayoutRow
    {
    public:
        CRow(CTableLayoutCell& table, const CTableRowOptions& options);
        void Remove() override;

        Elements cells;
        double heightFraction;
        int32_t height;
        double flex;
        int32_t cellCount = 0;

    private:
        CTableLayoutCell& table;
    };
    using Rows = std::list<std::unique_ptr<CRow>>;

    [[nodiscard]] CRow* GetCurrentRowEntry() const;
    [[nodiscard]] Rows::iterator FindRow(const ITableLayoutRow* row);
    void DestroyRow(CRow& row);
    void RecountColumns();
    // Steps of Layout: fractions and column flex, then row flex, cell flex and placement.
    [[nodiscard]] bool ApplyFractions(std::vector<double>& columnFlex, double& rowFlexSum);
    // Returns the height handed out.
    [[nodiscard]] int32_t ApplyRowFlex(double rowFlexSum);
    // Puts back the heights of the flexible rows after the cells were measured again.
    void KeepRowFlex(const std::vector<int32_t>& flexedHeights);
    [[nodiscard]] bool ApplyCellFlex(const std::vector<double>& columnFlex);
    void PlaceCells();

    int32_t hSpacing;
    int32_t vSpacing;
    int32_t columnCount = 0;
    int32_t rowCount = 0;
    std::vector<int32_t> columnWidths;
    std::vector<int32_t> rowHeights;
    Rows rows;
    // Where AddCell inserts: a position in the current row's cell list.
    Elements::iterator cellInsertPosition;
    // Where AddRow inserts; the current row is the one before it.
    Rows::iterator rowInsertPosition;
};

} // namespace Mirren::Layout
