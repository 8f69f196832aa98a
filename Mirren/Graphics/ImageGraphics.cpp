// An image over a graphics object's area: natural size, tiled or stretched, with device-scale
// caches for the last two.
#include "Mirren/Graphics/ImageGraphics.h"

#include "Mirren/Graphics/Bitmap.h"
#include "Mirren/Graphics/DrawSurface.h"

#include <cmath>
#include <memory>

namespace Mirren::Graphics
{

namespace ImageGraphics
{
namespace
{

// Guards the divisions by widths and heights further down. Only a zero side counts as no area; a
// negative one passes.
bool HasArea(Core::C2DSize size)
{
    return size.width != 0 && size.height != 0;
}

bool IsWhole(double value)
{
    return std::floor(value) == value;
}

// value to the nearest integer, halves away from zero.
int RoundToInt(double value)
{
    return static_cast<int>(std::round(value));
}

} // namespace
} // namespace ImageGraphics

// Moves only the edges chosen in flags onto the device pixel grid. The other edges stay where they
// are, so the rectangle may change its size as well as its place.
void SnapRectangleToDevicePixels(IDrawSurface& surface, Geometry::Rectangle<double>& rectangle,
                                 int flags)
{
    if (flags == 0)
        return;
    const Geometry::XYCoordinates scale = surface.GetDeviceScale();
    if (ImageGraphics::IsWhole(scale.x) || ImageGraphics::IsWhole(scale.y))
        return;
    double left = rectangle.origin.x;
    double top = rectangle.origin.y;
    double right = left + rectangle.size.x;
    double bottom = top + rectangle.size.y;
    double snappedLeft = left;
    double snappedTop = top;
    double snappedRight = right;
    double snappedBottom = bottom;
    // Snapping works on a coordinate pair, so both corners are snapped as copies and the wanted
    // edges picked from them afterwards.
    surface.SnapToDevicePixel(snappedLeft, snappedTop);
    surface.SnapToDevicePixel(snappedRight, snappedBottom);
    if ((flags & kSnapTop) != 0)
        top = snappedTop;
    if ((flags & kSnapLeft) != 0)
        left = snappedLeft;
    if ((flags & kSnapBottom) != 0)
        bottom = snappedBottom;
    if ((flags & kSnapRight) != 0)
        right = snappedRight;
    // The size is derived again from the edges: with left 0 kept and right moved from 10 to 10.4,
    // the width becomes 10.4 while the origin stays.
    rectangle = {{left, top}, {right - left, bottom - top}};
}

CImageGraphics::CImageGraphics()
{
    // The catalog refuses a null image, so later calls can replace this element but not empty the
    // entry. GetResource relies on that when it dereferences the pointer.
    static_cast<void>(images.SetImage(0, new CEmptyResource(), nullptr));
}

ISharedImageResource& CImageGraphics::GetResource() const
{
    // Index 0 always holds an element: the empty resource until an image is set.
    return *images.GetImage(0);
}

bool CImageGraphics::SetImage(ISharedImageResource* image, I2DDrawer* mask)
{
    // On refusal the earlier image stays, the cache remains valid, and the caller still owns both
    // arguments.
    if (!images.SetImage(0, image, mask))
        return false;
    cacheDirty = true;
    return true;
}

void CImageGraphics::SetMode(int newMode)
{
    if (newMode == mode)
        return;
    mode = newMode;
    // Tiling and stretching share one cache bitmap, so what one mode left there is wrong for the
    // other even when the size happens to match.
    cacheDirty = true;
    InvalidateAll();
}

void CImageGraphics::SetStretchX(bool stretch)
{
    if (stretch == stretchX)
        return;
    // The cache stays valid: the stretch flags only alter the transform when drawing, not the
    // cached pixels. The same holds for the snap flags.
    stretchX = stretch;
    InvalidateAll();
}

void CImageGraphics::SetStretchY(bool stretch)
{
    if (stretch == stretchY)
        return;
    stretchY = stretch;
    InvalidateAll();
}

void CImageGraphics::SetSnapFlags(int flags)
{
    if (flags == snapFlags)
        return;
    snapFlags = flags;
    InvalidateAll();
}

void CImageGraphics::FitSizeToImage()
{
    SetSize(GetImageSize());
}

Core::C2DSize CImageGraphics::GetImageSize() const
{
    return images.GetImageSize(0);
}

void CImageGraphics::Draw(IDrawSurface& surface)
{
    if (!ImageGraphics::HasArea(GetImageSize()) || !ImageGraphics::HasArea(GetSize()))
        return;
    const Core::C2DSize size = GetSize();
    Geometry::Rectangle<double> area{{0.0, 0.0}, {double(size.width), double(size.height)}};
    SnapRectangleToDevicePixels(surface, area, snapFlags);
    // The drawing methods below change transform, clip and source without undoing it; the
    // RestoreState at the end does that for them.
    surface.SaveState();
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(area.origin.x, area.origin.y, area.size.x, area.size.y);
    surface.ClipWithPath();
    // With nothing visible, drawing is skipped, which also spares rebuilding a cache.
    const Geometry::Rectangle<double> clip = surface.GetClipping().GetClipExtents();
    if (clip.size.x != 0.0 && clip.size.y != 0.0)
    {
        // From here on the drawing methods work with the area's top-left corner as (0, 0). A mode
        // other than the three draws nothing.
        surface.GetTransform().Translate(area.origin.x, area.origin.y);
        if (mode == kNaturalSize)
            DrawNatural(surface, area);
        else if (mode == kTile)
            DrawTiled(surface, area);
        else if (mode == kStretch)
            DrawStretched(surface, area);
    }
    surface.RestoreState();
}

void CImageGraphics::DrawNatural(IDrawSurface& surface, const Geometry::Rectangle<double>& area)
{
    const Core::C2DSize image = GetImageSize();
    // Each axis is scaled on its own: an image 50 wide in an area 200 wide gets factor 4
    // horizontally and keeps its natural height unless stretchY is set too.
    if (stretchX)
        surface.GetTransform().Scale(area.size.x / image.width, 1.0);
    if (stretchY)
        surface.GetTransform().Scale(1.0, area.size.y / image.height);
    ISharedImageResource& resource = GetResource();
    if (stretchX || stretchY)
        resource.SetPadEdges(true);
    resource.Draw(surface);
    // The resource outlives this call, so the setting must not leak into later unscaled draws.
    resource.SetPadEdges(false);
}

void CImageGraphics::DrawTiled(IDrawSurface& surface, const Geometry::Rectangle<double>& area)
{
    const Geometry::XYCoordinates deviceScale = surface.GetDeviceScale();
    const CDIBBitmap& tiles = UpdateTileCache(deviceScale.x, deviceScale.y);
    const Core::C2DSize cacheSize = tiles.GetSize();
    if (!ImageGraphics::HasArea(cacheSize))
        return;
    const Core::C2DSize size = GetSize();
    // Maps cache pixels back to the object's units: a cache 150 wide for an object 100 wide gives
    // 2/3.
    const double factorX = double(size.width) / cacheSize.width;
    const double factorY = double(size.height) / cacheSize.height;
    surface.GetTransform().Scale(factorX, factorY);
    double width = area.size.x;
    double height = area.size.y;
    if (stretchX)
    {
        // Takes up the difference snapping made, such as 100 to 100.5. The width then returns to
        // the unsnapped one, as the transform already contains the rest.
        surface.GetTransform().Scale(area.size.x / size.width, 1.0);
        width = size.width;
    }
    if (stretchY)
    {
        surface.GetTransform().Scale(1.0, area.size.y / size.height);
        height = size.height;
    }
    // Without stretching, a snapped area can reach slightly past the cache, and kExtendPad fills
    // that strip from the edge pixels.
    surface.GetSource().SetBitmap(tiles, 0.0, 0.0, kExtendPad, kFilterBilinear);
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0.0, 0.0, width / factorX, height / factorY);
    surface.ClipWithPath();
    if (opacity == 1.0)
        surface.Paint();
    else
        surface.PaintWithAlpha(opacity);
}

void CImageGraphics::DrawStretched(IDrawSurface& surface, const Geometry::Rectangle<double>& area)
{
    const Geometry::XYCoordinates deviceScale = surface.GetDeviceScale();
    const CDIBBitmap& stretched = UpdateStretchCache(deviceScale.x, deviceScale.y);
    const Core::C2DSize cacheSize = stretched.GetSize();
    if (!ImageGraphics::HasArea(cacheSize))
        return;
    // One factor covers both device scale and snapping: a cache 150 wide shown over 100.5 units is
    // scaled by 0.67.
    surface.GetTransform().Scale(area.size.x / cacheSize.width, area.size.y / cacheSize.height);
    surface.GetSource().SetBitmap(stretched, 0.0, 0.0, kExtendNone, kFilterBilinear);
    surface.GetPath().Rectangle(0.0, 0.0, cacheSize.width, cacheSize.height);
    surface.ClipWithPath();
    surface.PaintWithAlpha(opacity);
}

void CImageGraphics::FitCache(Core::C2DSize size)
{
    if (size == cache.GetSize())
        return;
    cache.Resize(size);
    // Resized pixels must be drawn anew. When the size is unchanged, the flag is left alone, so an
    // earlier request to redraw survives.
    cacheDirty = true;
}

const CDIBBitmap& CImageGraphics::UpdateTileCache(double sx, double sy)
{
    const double scale = sx > sy ? sx : sy;
    std::unique_ptr<ISharedBitmap> tile;
    const Core::C2DSize size = GetSize();
    // A dirty cache always enters this branch, and FitCache is called only inside it, so the tile
    // has been requested whenever the cache is repainted below.
    if (scale != cacheScale || cacheDirty || size != tiledSize)
    {
        cacheScale = scale;
        tiledSize = size;
        tile.reset(GetResource().GetBitmapForScale(scale));
        const Core::C2DSize image = GetImageSize();
        if (tile && ImageGraphics::HasArea(image))
        {
            const Core::C2DSize tileSize = tile->GetSize();
            // The cache holds the whole object at the tile's resolution: an object 100 wide with
            // an image 16 wide and a tile 24 wide needs 100 * 24 / 16 = 150 pixels.
            FitCache({ImageGraphics::RoundToInt(double(size.width) * tileSize.width / image.width),
                      ImageGraphics::RoundToInt(double(size.height) * tileSize.height /
                                                image.height)});
        }
    }
    if (cacheDirty)
    {
        const std::unique_ptr<IDrawSurface> target(cache.OpenDrawSurface());
        if (target)
        {
            // kExtendRepeat does the tiling, so a single Paint fills the whole cache.
            if (tile)
                target->GetSource().SetBitmap(*tile, 0.0, 0.0, kExtendRepeat, kFilterBilinear);
            target->Paint();
        }
        cacheDirty = false;
    }
    return cache;
}

const CDIBBitmap& CImageGraphics::UpdateStretchCache(double sx, double sy)
{
    const Core::C2DSize size = GetSize();
    // A new object size or device scale is noticed through the pixel size: 101 units at 1.5 give
    // 151.5, rounded to 152, and FitCache marks the cache dirty if that differs.
    FitCache({ImageGraphics::RoundToInt(size.width * sx),
              ImageGraphics::RoundToInt(size.height * sy)});
    if (cacheDirty)
    {
        const std::unique_ptr<IDrawSurface> target(cache.OpenDrawSurface());
        const Core::C2DSize image = GetImageSize();
        if (target && ImageGraphics::HasArea(image))
        {
            const Core::C2DSize cacheSize = cache.GetSize();
            // Makes the image fill the cache exactly, so 40 units over 152 pixels give 3.8; the
            // casts keep the division from being cut to whole numbers.
            target->GetTransform().Scale(double(cacheSize.width) / image.width,
                                         double(cacheSize.height) / image.height);
            ISharedImageResource& resource = GetResource();
            resource.SetPadEdges(true);
            resource.Draw(*target);
            resource.SetPadEdges(false);
        }
        cacheDirty = false;
    }
    return cache;
}

bool CImageGraphics::HitTest(const Core::C2DPoint& point)
{
    const Core::C2DPoint origin(0, 0);
    const Core::C2DSize image = GetImageSize();
    if (mode == kTile)
    {
        if (!ImageGraphics::HasArea(image))
            return false;
        // Folds the point into the first tile: with an image 16 wide, x 35 becomes 3. The
        // remainder keeps its sign, so -3 stays -3 and fails the bounds test of an image without
        // mask.
        return images.HitTest(0, {point.x % image.width, point.y % image.height}, origin);
    }
    if (mode == kStretch)
    {
        const Core::C2DSize size = GetSize();
        if (!ImageGraphics::HasArea(size))
            return false;
        // The reverse of the stretching: an image 50 wide shown 200 wide gives 0.25, so x 100 asks
        // the image at 25.
        const double factorX = double(image.width) / size.width;
        const double factorY = double(image.height) / size.height;
        Core::C2DPoint scaled = point;
        if (factorX != 0.0 && factorY != 0.0)
            scaled = {ImageGraphics::RoundToInt(point.x * factorX),
                      ImageGraphics::RoundToInt(point.y * factorY)};
        return images.HitTest(0, scaled, origin);
    }
    return images.HitTest(0, point, origin);
}

bool CImageGraphics::SetOpacity(double alpha)
{
    if (mode == kTile || mode == kStretch)
    {
        // Kept here and applied when the cache is painted, so a change needs no redraw of the
        // cache and the resource is not asked.
        opacity = alpha;
        return true;
    }
    const bool accepted = images.SetOpacity(0, alpha);
    // In natural size the resource draws with its own opacity. This copy matters after a switch to
    // tiling or stretching, which paints fully opaque if the resource refused.
    opacity = accepted ? alpha : 1.0;
    return accepted;
}

bool CImageGraphics::IsTransparent()
{
    const bool transparent = images.IsTransparent(0);
    if (mode != kNaturalSize)
        return transparent;
    const Core::C2DSize image = GetImageSize();
    const Core::C2DSize size = GetSize();
    // At natural size a smaller image leaves part of the object uncovered: 40 by 40 in an object
    // 50 by 40 counts as transparent even if the image itself is opaque.
    return transparent || image.width < size.width || image.height < size.height;
}

} // namespace Mirren::Graphics
