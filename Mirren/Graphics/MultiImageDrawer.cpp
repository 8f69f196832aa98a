// The drawer of one image of a catalog.
#include "Mirren/Graphics/MultiImageDrawer.h"

#include <algorithm>

namespace Mirren::Graphics
{

// Shows the catalog image picked by the current index, passing drawing, hit tests, opacity and
// transparency on to the catalog with that index. The size helper scans the whole catalog, so a
// drawer fitted to it has room for whichever image is chosen.
Core::C2DSize GetLargestImageSize(const CImageCatalog& images)
{
    Core::C2DSize largest(0, 0);
    for (int index = 0; index < images.GetCount(); ++index)
    {
        const Core::C2DSize size = images.GetImageSize(index);
        // The axes are independent: images of 40 by 10 and 20 by 30 give 40 by 30, a size neither
        // has.
        largest.width = std::max(largest.width, size.width);
        largest.height = std::max(largest.height, size.height);
    }
    return largest;
}

void CMultiImageDrawer::Draw(IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    images.DrawRect(imageIndex, surface, Core::C2DRectangle(0, 0, size.width, size.height),
                    Core::C2DPoint(0, 0));
}

bool CMultiImageDrawer::HitTest(const Core::C2DPoint& point)
{
    return images.HitTest(imageIndex, point, Core::C2DPoint(0, 0));
}

bool CMultiImageDrawer::SetOpacity(double alpha)
{
    return images.SetOpacity(imageIndex, alpha);
}

bool CMultiImageDrawer::IsTransparent()
{
    return images.IsTransparent(imageIndex);
}

void CMultiImageDrawer::SetImageIndex(int index)
{
    if (index == imageIndex)
        return;
    imageIndex = index;
    InvalidateAll();
}

} // namespace Mirren::Graphics
