// Cells that hold children: the group interface, and the base that groups and tables share
// (margins, default size, internal alignment, automatic sizes, and the rules by which a parent
// measures, sizes and places a child).
#pragma once

#include "Mirren/Core/Align.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Layout/LayoutCell.h"

#include <cstdint>

namespace Mirren::Layout
{

// A cell with children. Every setter lays out again (through Invalidate) only when it changes
// the value. GUI thread only.
class IGroupLayoutCell : public virtual ILayoutCell
{
public:
    // Adds cell at the insert position with a copy of options; with owned 1 the group destroys
    // the cell when it removes it or is destroyed. Returns the group's own copy, through which
    // the options can be changed later; null (and nothing added) for a null cell.
    virtual ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options,
                                    int32_t owned) = 0;
    // Removes the first entry of cell, destroying it when the group owns it and destroy is set.
    // A cell that is not a child changes nothing but the insert position, which returns to the
    // end in every case. The child's parent pointer is left to Detach.
    virtual void RemoveCell(ILayoutCell* cell, bool destroy) = 0;
    // Later AddCell calls insert right after cell; null inserts at the front; a cell that is not
    // a child makes them append.
    virtual void SetCurrentCell(ILayoutCell* cell) = 0;
    // The child just before the insert position, or null.
    [[nodiscard]] virtual ILayoutCell* GetCurrentCell() const = 0;
    virtual void SetAutoWidth(bool isAuto) = 0;
    virtual void SetAutoHeight(bool isAuto) = 0;
    // The size in each dimension that does not follow the content.
    virtual void SetDefaultSize(const Core::C2DSize& size) = 0;
    virtual void SetDefaultWidth(int32_t width) = 0;
    virtual void SetDefaultHeight(int32_t height) = 0;
    // Both alignments of the content block at once, with one layout.
    virtual void SetInternalAlign(Core::Align::EHAlign hAlign, Core::Align::EVAlign vAlign) = 0;
    virtual void SetInternalHAlign(Core::Align::EHAlign hAlign) = 0;
    [[nodiscard]] virtual Core::Align::EHAlign GetInternalHAlign() const = 0;
    virtual void SetInternalVAlign(Core::Align::EVAlign vAlign) = 0;
    [[nodiscard]] virtual Core::Align::EVAlign GetInternalVAlign() const = 0;
    virtual void SetHMargin(int32_t margin) = 0;
    [[nodiscard]] virtual int32_t GetHMargin() const = 0;
    virtual void SetVMargin(int32_t margin) = 0;
    [[nodiscard]] virtual int32_t GetVMargin() const = 0;
};

// What groups and tables share. The content size includes the margins; the cell's own size
// follows it in each automatic dimension and is the default size in the others.
class CBaseGroupLayoutCell : public CLayoutCell, public virtual IGroupLayoutCell
{
public:
    CBaseGroupLayoutCell(const Core::C2DSize& defaultSize, int32_t hMargin, int32_t vMargin);

    void UpdateSize() override;

    void SetAutoWidth(bool isAuto) override;
    void SetAutoHeight(bool isAuto) override;
    void SetDefaultSize(const Core::C2DSize& size) override;
    void SetDefaultWidth(int32_t width) override;
    void SetDefaultHeight(int32_t height) override;
    void SetInternalAlign(Core::Align::EHAlign hAlign, Core::Align::EVAlign vAlign) override;
    void SetInternalHAlign(Core::Align::EHAlign hAlign) override;
    [[nodiscard]] Core::Align::EHAlign GetInternalHAlign() const override;
    void SetInternalVAlign(Core::Align::EVAlign vAlign) override;
    [[nodiscard]] Core::Align::EVAlign GetInternalVAlign() const override;
    void SetHMargin(int32_t margin) override;
    [[nodiscard]] int32_t GetHMargin() const override { return hMargin; }
    void SetVMargin(int32_t margin) override;
    [[nodiscard]] int32_t GetVMargin() const override { return vMargin; }

    // Sets both automatic flags.
    virtual void SetAutoSize(bool isAuto);
    // Measures the content into contentSize; with recurse the children bring their own sizes
    // up to date first.
    virtual void ComputeContentSize(bool recurse) = 0;
    // The child's size in this cell's units: its size times its scaling, rounded. With recurse
    // the child updates its size first, and a dimension it takes as a fraction of this cell
    // counts only its minimum.
    virtual Core::C2DSize& GetCellSize(Core::C2DSize& out, const CLayoutElement& element,
                                       bool recurse);

    [[nodiscard]] Core::C2DSize GetContentSize() const { return contentSize; }
    [[nodiscard]] Core::C2DSize GetDefaultSize() const { return defaultSize; }
    [[nodiscard]] bool IsAutoWidth() const { return autoWidth; }
    [[nodiscard]] bool IsAutoHeight() const { return autoHeight; }

protected:
    // Sets a child's size from one in this cell's units (divided by the child's scaling; (0, 0)
    // when that is not positive); the child keeps its fixed dimensions and limits.
    static void ImposeSize(ILayoutCell& child, const Core::C2DSize& size);
    // Lays a child out at the null origin, where widget cells hide their widgets.
    static void LayOutHidden(ILayoutCell& child);
    // The absolute origin of a child at position (measured inside the margins): scaled by the
    // global scaling and shifted by this cell's offset.
    [[nodiscard]] Geometry::XYCoordinates GetChildOrigin(const Core::C2DPoint& position) const;
    // The box of the content inside the margins, which fractions are taken of.
    [[nodiscard]] Core::C2DSize GetInnerSize() const;
    // Where a content block of contentSize starts inside a cell of the current size.
    [[nodiscard]] Core::C2DPoint GetContentShift() const;
    // Adopts element's cell, subscribes to its options and lays out again.
    void AdoptElement(CLayoutElement& element);
    // The setters' pattern: stores a different value and lays out again.
    template<typename T>
    void StoreAndInvalidate(T& member, T value)
    {
        if (member == value)
            return;
        member = value;
        Invalidate();
    }
    // Unsubscribes from element's options and, when owned and destroy is set, destroys its cell.
    void ReleaseElement(CLayoutElement& element, bool destroy);

    // Subscribed to the options of every child: a changed option lays this cell out again.
    Core::TCommand<CBaseGroupLayoutCell> childChangedCommand;
    int32_t hMargin;
    int32_t vMargin;
    Core::C2DSize defaultSize;
    int32_t internalHAlign = Core::Align::kLeft;
    int32_t internalVAlign = Core::Align::kTop;
    bool autoWidth = true;
    bool autoHeight = true;
    Core::C2DSize contentSize;
};

} // namespace Mirren::Layout
