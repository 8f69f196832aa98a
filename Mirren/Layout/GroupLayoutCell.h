// The group cell: children in a row, in a column or stacked on each other, optionally wrapped
// into several rows (columns), with shares of the free space handed out by flex. The inner nodes
// of every skin's layout tree.
#pragma once

#include "Mirren/Layout/BaseGroupLayoutCell.h"

#include <cstdint>
#include <list>
#include <vector>

namespace Mirren::Layout
{

enum ELayoutType : int32_t
{
    kHorizontal = 0,
    kVertical = 1,
    kStack = 2,
};

// Owns the children added with owned 1. Children that are not displayed stay in the list and
// take no space; they are laid out at (0, 0) so that the widgets below them hide. GUI thread
// only.
class CGroupLayoutCell : public CBaseGroupLayoutCell
{
public:
    CGroupLayoutCell(int32_t defaultWidth, int32_t defaultHeight, int32_t hMargin, int32_t vMargin,
                     int32_t spacing, ELayoutType layoutType);
    CGroupLayoutCell(const Core::C2DSize& defaultSize, int32_t hMargin, int32_t vMargin,
                     int32_t spacing, ELayoutType layoutType);
    // Destroys the owned children; the others keep a stale parent unless detached first.
    ~CGroupLayoutCell() override;

    ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options,
                            int32_t owned) override;
    void RemoveCell(ILayoutCell* cell, bool destroy) override;
    void SetCurrentCell(ILayoutCell* cell) override;
    [[nodiscard]] ILayoutCell* GetCurrentCell() const override;

    // Empties the whole subtree: every child is cleared, and destroyed when owned.
    void Clear() override;
    void UpdateVisibility() override;
    void Layout(const Geometry::XYCoordinates& origin, const Core::C2DPoint& position) override;
    void SetAutoLayout(bool enable, bool update) override;
    bool EnableNotifications(bool isOn) override;
    void ComputeContentSize(bool recurse) override;

    void SetLayoutType(ELayoutType type);
    [[nodiscard]] ELayoutType GetLayoutType() const { return layoutType; }
    void SetSpacing(int32_t newSpacing);
    [[nodiscard]] int32_t GetSpacing() const { return spacing; }
    // The weight of the gaps in sharing the free space: a share widens every gap alike.
    void SetSpacingFlex(double flex);
    // Wraps a row (column) into several when the children do not fit; rows are the vertical
    // margin apart (columns the horizontal margin).
    void SetReflow(bool isOn);
    [[nodiscard]] bool GetReflow() const { return reflow; }
    // Walks the children from last to first: the first child is placed last.
    void SetReverse(bool isOn);

private:
    using Elements = std::list<CLayoutElement>;

    // The children in the order every pass visits them.
    [[nodiscard]] std::vector<CLayoutElement*> GetVisitOrder();
    void ComputeLineContentSize(bool recurse);
    void ComputeStackContentSize(bool recurse);
    void ComputeReflowContentSize(bool recurse);
    // The size along the main axis that a reflowed line may fill, margins included.
    [[nodiscard]] int32_t GetWrappingExtent() const;
    // Imposes the fractions of the inner size; returns the sum (stack: the largest) of the
    // displayed children's flex plus the spacing flex.
    double ApplyRelativeSizes();
    void ApplyLineFlex(double flexSum);
    void ApplyStackFlex(double flexSum);
    void PlaceLine();
    void PlaceStack();
    // Lets a temporary tree of rows (columns) of stand-ins arrange the children, then places
    // them where their stand-ins ended.
    void PlaceReflowed();

    Elements children;
    Elements::iterator insertPosition;
    int32_t spacing;
    double spacingFlex = 0.0;
    double effectiveSpacing;
    ELayoutType layoutType;
    bool reflow = false;
    bool reverse = false;
};

} // namespace Mirren::Layout
