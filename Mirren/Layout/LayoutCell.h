// The nodes of a layout tree: each cell has a size within limits, a position in its parent, an
// offset, a scaling and a display flag, and knows how a change in it reaches the part of the tree
// that must be laid out again. Groups and tables (their own headers) build on the base here.
#pragma once

#include "Mirren/Core/Dirty.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/2DSize.h"
#include "Mirren/Graphics/DrawGeometry.h"
#include "Mirren/Layout/LayoutOptions.h"

#include <cstdint>

namespace Mirren::Layout
{

class IGroupLayoutCell;

// A node of the layout tree. Sizes, positions and offsets are in the cell's unscaled units;
// origins are absolute points in the native window, already scaled. GUI thread only.
class ILayoutCell : public virtual Graphics::I2DSize
{
public:
    // Removes every child, destroying those the cell owns.
    virtual void Clear() = 0;
    // Lays the cell out again where it was last laid out.
    virtual void Relayout() = 0;
    // Brings the size up to date, then lays a root cell out at origin.
    virtual void PlaceAt(const Geometry::XYCoordinates& origin) = 0;
    // Brings the size up to date with the content.
    virtual void UpdateSize() = 0;
    // Re-applies visibility below this cell (widgets follow their cells' display).
    virtual void UpdateVisibility() = 0;
    // Places the content at origin and records the position the parent gave.
    virtual void Layout(const Geometry::XYCoordinates& origin, const Core::C2DPoint& position) = 0;
    // The group or table holding this cell, or null.
    [[nodiscard]] virtual ILayoutCell* GetParent() const = 0;
    // Called by the parent that adopts this cell, with the options it keeps for it.
    virtual void SetParent(IGroupLayoutCell* parent, ILayoutOptions* options) = 0;
    // Leaves the parent without being destroyed; nothing without a parent.
    virtual void Detach() = 0;
    virtual void SetDisplayed(bool isDisplayed) = 0;
    [[nodiscard]] virtual bool IsDisplayed() const = 0;
    // False when this cell or any cell above it is hidden.
    [[nodiscard]] virtual bool IsDisplayedInTree() const = 0;
    // The scaling relative to the parent.
    virtual void SetScaling(double scaling) = 0;
    [[nodiscard]] virtual double GetScaling() const = 0;
    // The product of the scalings from the root down to this cell.
    [[nodiscard]] virtual double GetGlobalScaling() const = 0;
    // With enable and update both true, a change made while auto layout was off is laid out now.
    virtual void SetAutoLayout(bool enable, bool update) = 0;
    [[nodiscard]] virtual bool IsAutoLayout() const = 0;
    // The entry of every change that may alter the layout: climbs to the highest cell whose size
    // changes and lays out from there; only marks the size while auto layout is off.
    virtual void Invalidate() = 0;
    // Returns the previous state. Turned back on, the size and position events fire once each
    // when the value differs from the one at the moment they were turned off.
    virtual bool EnableNotifications(bool isOn) = 0;
    // Balanced pairs bracket a batch of changes into one layout at the outermost end.
    virtual void BeginLayoutChange() = 0;
    virtual void EndLayoutChange() = 0;
    // The position the parent gave at the last layout, inside the parent's margins.
    [[nodiscard]] virtual Core::C2DPoint GetPosition() const = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetPositionEvents() = 0;
    // Fixes both dimensions (a parent's SetSize no longer changes them) and sets them, within
    // the limits. The fixed-width and fixed-height forms read one component of the argument.
    virtual void SetFixedSize(const Core::C2DSize& size) = 0;
    virtual void SetFixedHeight(const Core::C2DSize& size) = 0;
    virtual void SetFixedWidth(const Core::C2DSize& size) = 0;
    // A negative component is no limit. The limits apply at the next size change; the minimum
    // wins over a smaller maximum.
    virtual void SetMaxSize(const Core::C2DSize& size) = 0;
    [[nodiscard]] virtual Core::C2DSize GetMaxSize() const = 0;
    virtual void SetMinSize(const Core::C2DSize& size) = 0;
    [[nodiscard]] virtual Core::C2DSize GetMinSize() const = 0;
    [[nodiscard]] virtual Core::C2DVector GetOffset() const = 0;
    // Shifts the content (or the widget) without changing the cell's size.
    virtual void SetOffset(const Core::C2DVector& offset) = 0;
};

// The base of every cell: size rules, notifications and the climb of Invalidate. Derived cells
// supply Clear, UpdateSize and Layout. A new cell has auto layout off, so that a whole tree can
// be built before the first layout.
class CLayoutCell : public virtual ILayoutCell
{
public:
    // One child entry of a group or of a table row: the parent's own copy of the options, whose
    // address it hands out, and whether the parent destroys the child.
    struct CLayoutElement
    {
        CLayoutElement(ILayoutCell* cell, const CLayoutOptions& options, int32_t owned)
            : cell(cell), options(options), owned(owned)
        {
        }

        ILayoutCell* cell;
        CLayoutOptions options;
        int32_t owned;
    };

    CLayoutCell() = default;
    CLayoutCell(const CLayoutCell&) = delete;
    CLayoutCell& operator=(const CLayoutCell&) = delete;

    [[nodiscard]] Core::C2DSize GetSize() const override { return size; }
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override { return sizeEvents; }
    // Keeps fixed dimensions, applies the limits; a change marks the size dirty and notifies,
    // and lays nothing out.
    void SetSize(const Core::C2DSize& newSize) override;

    void Relayout() override;
    void PlaceAt(const Geometry::XYCoordinates& newOrigin) override;
    void UpdateVisibility() override {}
    [[nodiscard]] ILayoutCell* GetParent() const override;
    void SetParent(IGroupLayoutCell* newParent, ILayoutOptions* options) override;
    void Detach() override;
    void SetDisplayed(bool isDisplayed) override;
    [[nodiscard]] bool IsDisplayed() const override { return displayed; }
    [[nodiscard]] bool IsDisplayedInTree() const override;
    void SetScaling(double newScaling) override;
    [[nodiscard]] double GetScaling() const override { return scaling; }
    [[nodiscard]] double GetGlobalScaling() const override;
    void SetAutoLayout(bool enable, bool update) override;
    [[nodiscard]] bool IsAutoLayout() const override { return autoLayout; }
    void Invalidate() override;
    bool EnableNotifications(bool isOn) override;
    void BeginLayoutChange() override;
    void EndLayoutChange() override;
    [[nodiscard]] Core::C2DPoint GetPosition() const override { return position; }
    [[nodiscard]] Core::IEventProvider& GetPositionEvents() override { return positionEvents; }
    void SetFixedSize(const Core::C2DSize& newSize) override;
    void SetFixedHeight(const Core::C2DSize& newSize) override;
    void SetFixedWidth(const Core::C2DSize& newSize) override;
    void SetMaxSize(const Core::C2DSize& newMaxSize) override;
    [[nodiscard]] Core::C2DSize GetMaxSize() const override { return maxSize; }
    void SetMinSize(const Core::C2DSize& newMinSize) override;
    [[nodiscard]] Core::C2DSize GetMinSize() const override { return minSize; }
    [[nodiscard]] Core::C2DVector GetOffset() const override { return offset; }
    void SetOffset(const Core::C2DVector& newOffset) override;

protected:
    // After a fixed-size setter changed the size: tells the parent, or lays a root out.
    virtual void OnSizeChanged();
    // After the offset changed: places the content again where the cell is.
    virtual void OnOffsetChanged();

    // For the derived Layout operations: stores the position the parent gave, notifying when it
    // changed; with clearPositionDirty the content counts as placed.
    void SetPosition(const Core::C2DPoint& newPosition, bool clearPositionDirty);
    // The size within the limits: per dimension the maximum first, then the minimum.
    [[nodiscard]] Core::C2DSize Clamp(const Core::C2DSize& requested) const;
    [[nodiscard]] ILayoutOptions* GetParentOptions() const { return parentOptions; }
    [[nodiscard]] bool IsFixedWidth() const { return fixedWidth; }
    [[nodiscard]] bool IsFixedHeight() const { return fixedHeight; }
    [[nodiscard]] Geometry::XYCoordinates GetOrigin() const { return origin; }
    void StoreOrigin(const Geometry::XYCoordinates& newOrigin) { origin = newOrigin; }

    Core::CDirty sizeDirty{true};
    Core::CDirty positionDirty{false};

private:
    // Lays out now what changed while auto layout was off.
    void ApplyPendingChange();
    // Sets one dimension (width or height) of newSize within its limits.
    void SetFixedExtent(int32_t Core::C2DSize::*extent, const Core::C2DSize& newSize);

    Core::C2DVector offset;
    Geometry::XYCoordinates origin;
    Core::C2DPoint position;
    Core::C2DSize size;
    Core::C2DPoint savedPosition;
    Core::C2DSize savedSize;
    Core::CEventProvider sizeEvents;
    Core::CEventProvider positionEvents;
    bool notificationsOn = true;
    bool autoLayout = false;
    bool savedAutoLayout = false;
    int32_t changeDepth = 0;
    bool displayed = true;
    bool displayChanged = false;
    bool scalingChanged = false;
    double scaling = 1.0;
    IGroupLayoutCell* parent = nullptr;
    ILayoutOptions* parentOptions = nullptr;
    bool fixedWidth = false;
    bool fixedHeight = false;
    bool sizeChanged = false;
    Core::C2DSize maxSize{-1, -1};
    Core::C2DSize minSize{-1, -1};
};

} // namespace Mirren::Layout
