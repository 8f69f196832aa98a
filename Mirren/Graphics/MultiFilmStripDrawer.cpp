// The film strip drawer: frame offsets along the strip, drawing, hit tests and fitting.
#include "Mirren/Graphics/MultiFilmStripDrawer.h"

#include "Mirren/Graphics/DrawGeometry.h"
#include "Mirren/Graphics/MultiImageDrawer.h"

namespace Mirren::Graphics
{

// Shows one frame by turning the frame index into a distance along the strip, down it when
// vertical and across it otherwise. Drawing uses the fractional distance and hit testing the
// whole-number one, and both then ask the catalog for the strip at the current image index. The
// frame layout has to be set before either result means anything.
std::int32_t CMultiFilmStripDrawer::GetStripLength() const
{
    const Core::C2DSize strip = images.GetImageSize(imageIndex);
    return vertical != 0 ? strip.height : strip.width;
}

double CMultiFilmStripDrawer::GetFrameOffset() const
{
    // The cast makes the whole expression double, so a strip of 100 with 3 frames puts frame 1 at
    // 33.33; GetWholeFrameOffset gives 33.
    return static_cast<double>(frameIndex) * GetStripLength() / frameCount;
}

std::int64_t CMultiFilmStripDrawer::GetWholeFrameOffset() const
{
    // 64 bits: the product of a frame index and a long strip must not wrap.
    return static_cast<std::int64_t>(frameIndex) * GetStripLength() / frameCount;
}

void CMultiFilmStripDrawer::Draw(IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    Geometry::Rectangle<double> source{
        {0.0, 0.0}, {static_cast<double>(size.width), static_cast<double>(size.height)}};
    if (vertical != 0)
        source.origin.y += GetFrameOffset();
    else
        source.origin.x += GetFrameOffset();
    // The region has the drawer's size, not the frame's, so a drawer longer than one frame also
    // shows the start of the next.
    images.DrawRegion(imageIndex, surface, source, Geometry::XYCoordinates{0.0, 0.0});
}

bool CMultiFilmStripDrawer::HitTest(const Core::C2DPoint& point)
{
    const Core::C2DSize size = GetSize();
    // Checked before the offset is added, since a point past the frame would otherwise land in a
    // neighbouring frame.
    if (point.x < 0 || point.x >= size.width || point.y < 0 || point.y >= size.height)
        return false;
    const std::int64_t offset = GetWholeFrameOffset();
    Core::C2DPoint inStrip = point;
    if (vertical != 0)
        inStrip.y = static_cast<std::int32_t>(inStrip.y + offset);
    else
        inStrip.x = static_cast<std::int32_t>(inStrip.x + offset);
    return images.HitTest(imageIndex, inStrip, Core::C2DPoint(0, 0));
}

bool CMultiFilmStripDrawer::SetOpacity(double alpha)
{
    return images.SetOpacity(imageIndex, alpha);
}

bool CMultiFilmStripDrawer::IsTransparent()
{
    return images.IsTransparent(imageIndex);
}

void CMultiFilmStripDrawer::SetImageIndex(int index)
{
    if (index == imageIndex)
        return;
    // Compared before imageIndex is overwritten, while the old index is still known.
    const bool isSameImage = images.HasSameImage(imageIndex, index);
    imageIndex = index;
    if (!isSameImage)
        InvalidateAll();
}

void CMultiFilmStripDrawer::SetFrameIndex(int index)
{
    if (index == frameIndex)
        return;
    frameIndex = index;
    InvalidateAll();
}

void CMultiFilmStripDrawer::FitSizeToFrames()
{
    // The division drops the remainder: a height of 100 with 3 frames gives 33.
    Core::C2DSize frame = GetLargestImageSize(images);
    if (vertical != 0)
        frame.height /= frameCount;
    else
        frame.width /= frameCount;
    SetSize(frame);
}

} // namespace Mirren::Graphics
