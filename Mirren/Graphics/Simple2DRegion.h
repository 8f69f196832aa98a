// A window-system region for the clip and update areas of widget drawing.
#pragma once

#include "Mirren/Core/Geometry.h"
#include "Platform/GdiTypes.h"

namespace Mirren::Graphics
{

class ISimple2DRegion
{
public:
    // (0, 0, 0, 0) when the region cannot be read.
    [[nodiscard]] virtual Core::C2DRectangle GetBounds() const = 0;
    // The bounds have no width or no height.
    [[nodiscard]] virtual bool IsEmpty() const = 0;
    // A new region with a copy of this one, owned by the caller.
    [[nodiscard]] virtual ISimple2DRegion* Clone() const = 0;
    virtual void IntersectWith(const Core::C2DRectangle& rect) = 0;
    virtual void Offset(Core::C2DPoint offset) = 0;
    // The bounds of the region's common part with rect; the region stays as it is.
    [[nodiscard]] virtual Core::C2DRectangle GetIntersectionBounds(
        const Core::C2DRectangle& rect) const = 0;
    virtual ~ISimple2DRegion() {}
};

// Deletes its region when it owns it. One thread at a time.
class CSimple2DRegion : public virtual ISimple2DRegion
{
public:
    explicit CSimple2DRegion(const Core::C2DRectangle& rect);
    // Takes region, owning it when isOwned is set.
    CSimple2DRegion(Platform::GdiHandle region, bool isOwned);
    CSimple2DRegion(const CSimple2DRegion&) = delete;
    CSimple2DRegion& operator=(const CSimple2DRegion&) = delete;
    ~CSimple2DRegion() override;

    [[nodiscard]] Core::C2DRectangle GetBounds() const override;
    [[nodiscard]] bool IsEmpty() const override;
    [[nodiscard]] ISimple2DRegion* Clone() const override;
    void IntersectWith(const Core::C2DRectangle& rect) override;
    void Offset(Core::C2DPoint offset) override;
    [[nodiscard]] Core::C2DRectangle GetIntersectionBounds(
        const Core::C2DRectangle& rect) const override;

    [[nodiscard]] Platform::GdiHandle GetHandle() const { return region; }

private:
    Platform::GdiHandle region;
    bool isOwned;
};

} // namespace Mirren::Graphics
