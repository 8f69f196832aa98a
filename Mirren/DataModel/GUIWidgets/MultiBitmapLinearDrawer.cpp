// The linear bar: its bands, fill rectangle and hit test.
#include "Mirren/DataModel/GUIWidgets/MultiBitmapLinearDrawer.h"

#include "Mirren/Graphics/MultiImageDrawer.h"

#include <algorithm>

namespace Mirren::DataModel::GUIWidgets
{

namespace
{

// One band of the bar: its start and end along the axis (from the left, or from the top) and
// whether the lit image is drawn in it, before reverse.
struct CLinearBarBand
{
    int start;
    int end;
    bool isLit;
};

} // namespace

int CMultiBitmapLinearDrawer::GetTravelLength() const
{
    const Core::C2DSize size = GetSize();
    return (isHorizontal ? size.width : size.height) - marginBefore - marginAfter;
}

int CMultiBitmapLinearDrawer::GetLitLength() const
{
    // Adding 0.5 before the cast rounds to the nearest pixel: a travel of 90 at position 0.25
    // gives 22.5 + 0.5, so 23.
    return static_cast<int>(static_cast<float>(GetTravelLength()) * position + 0.5F);
}

void CMultiBitmapLinearDrawer::Draw(Graphics::IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    const int travel = GetTravelLength();
    const int lit = GetLitLength();
    // The margins lie outside the travel and switch as a whole: the start margin lights at any
    // position other than 0, the end margin only at exactly 1.
    const bool isStarted = position != 0.0F;
    const bool isFull = position == 1.0F;
    CLinearBarBand bands[4];
    if (isHorizontal)
    {
        // Width 100, both margins 10, position 0.25: the travel is 80 and 20 of it is lit, so 0 to
        // 10 and 10 to 30 are lit, 30 to 90 and 90 to 100 are not.
        bands[0] = {0, marginBefore, isStarted};
        bands[1] = {marginBefore, marginBefore + lit, true};
        bands[2] = {marginBefore + lit, size.width - marginAfter, false};
        bands[3] = {size.width - marginAfter, size.width, isFull};
    }
    else
    {
        // Coordinates run from the top but the bar fills from the bottom, so the end margin comes
        // first. Height 100, margins 10 before and 20 after, position 0.5: the travel is 70 with
        // 35 lit, so 0 to 20 and 20 to 55 are unlit, 55 to 90 and 90 to 100 are lit.
        bands[0] = {0, marginAfter, isFull};
        bands[1] = {marginAfter, marginAfter + travel - lit, false};
        bands[2] = {marginAfter + travel - lit, size.height - marginBefore, true};
        bands[3] = {size.height - marginBefore, size.height, isStarted};
    }
    for (int band = 0; band < 4; ++band)
    {
        const CLinearBarBand& part = bands[band];
        // A band is empty when its margin is 0 or when none or all of the travel is lit; margins
        // larger than the bar can even make one negative.
        if (part.end <= part.start)
            continue;
        // Reverse swaps the two images in every band, margins included; the borders between the
        // bands stay where they are.
        const Graphics::CDynamicImageCatalog& images =
            part.isLit != isReverse ? selectedImages : normalImages;
        if (isHorizontal)
        {
            const Core::C2DRectangle area(part.start, 0, part.end - part.start, size.height);
            Core::C2DRectangle source = area;
            // The lit part of a horizontal bar is cut from the image's right-hand end when the
            // image is wider than the bar.
            if (band == 1)
                source.x += std::max(0, images.GetImageSize(imageIndex).width - size.width);
            images.DrawRect(imageIndex, surface, source, Core::C2DPoint(area.x, area.y));
        }
        else
        {
            const Core::C2DRectangle area(0, part.start, size.width, part.end - part.start);
            images.DrawRect(imageIndex, surface, area, Core::C2DPoint(area.x, area.y));
        }
    }
}

Core::C2DRectangle CMultiBitmapLinearDrawer::GetFillRect() const
{
    const Core::C2DSize size = GetSize();
    // The margins are added under the same conditions as in Draw, so the rectangle matches the lit
    // bands. Width 100, both margins 10, position 0.25: 20 + 10 = 30, so the fill covers 0 to 30,
    // or 30 to 100 in reverse.
    const int lit = GetLitLength() + (position != 0.0F ? marginBefore : 0) +
        (position == 1.0F ? marginAfter : 0);
    if (isHorizontal)
        return isReverse ? Core::C2DRectangle(lit, 0, size.width - lit, size.height)
                         : Core::C2DRectangle(0, 0, lit, size.height);
    return isReverse ? Core::C2DRectangle(0, 0, size.width, size.height - lit)
                     : Core::C2DRectangle(0, size.height - lit, size.width, lit);
}

bool CMultiBitmapLinearDrawer::HitTest(const Core::C2DPoint& point)
{
    const Core::C2DSize normal = normalImages.GetImageSize(imageIndex);
    const int length = isHorizontal ? normal.width : normal.height;
    // With a normal image 100 long at position 0.25 the cut is 25: columns 0 to 24, or rows 75 and
    // below on a vertical bar, test the selected image.
    const int lit = static_cast<int>(static_cast<float>(length) * position + 0.5F);
    const bool isOnLit = isHorizontal ? point.x < lit : point.y >= normal.height - lit;
    const Graphics::CDynamicImageCatalog& images = isOnLit ? selectedImages : normalImages;
    return images.HitTest(imageIndex, point, Core::C2DPoint(0, 0));
}

bool CMultiBitmapLinearDrawer::SetOpacity(double alpha)
{
    // Both calls run before their results are combined; chained directly with &&, a refusal by the
    // normal image would leave the selected one at its old opacity.
    const bool isNormalTaken = normalImages.SetOpacity(imageIndex, alpha);
    const bool isSelectedTaken = selectedImages.SetOpacity(imageIndex, alpha);
    return isNormalTaken && isSelectedTaken;
}

bool CMultiBitmapLinearDrawer::IsTransparent()
{
    return normalImages.IsTransparent(imageIndex) || selectedImages.IsTransparent(imageIndex);
}

// Callers must keep the position within 0 to 1: it is stored unclamped, and the bands are cut from
// it directly.
void CMultiBitmapLinearDrawer::SetPosition(float newPosition)
{
    // Compared so that a NaN, neither less nor greater, is never stored.
    if (!(newPosition < position || newPosition > position))
        return;
    position = newPosition;
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetReverse(bool isReversed)
{
    if (isReversed == isReverse)
        return;
    isReverse = isReversed;
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetHorizontal(bool isHorizontalBar)
{
    if (isHorizontalBar == isHorizontal)
        return;
    isHorizontal = isHorizontalBar;
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetImageIndex(int index)
{
    // One index selects from both catalogs, so the normal and selected images that belong together
    // must sit in the same slot.
    if (index == imageIndex)
        return;
    imageIndex = index;
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetMarginBefore(int pixels)
{
    if (pixels == marginBefore)
        return;
    marginBefore = pixels;
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetMarginAfter(int pixels)
{
    if (pixels == marginAfter)
        return;
    marginAfter = pixels;
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::FitToImages()
{
    // Width and height are maximised separately, so the result may match no single image: 100 by
    // 20 and 80 by 30 give 100 by 30.
    const Core::C2DSize normal = Graphics::GetLargestImageSize(normalImages);
    const Core::C2DSize selected = Graphics::GetLargestImageSize(selectedImages);
    SetSize(Core::C2DSize(std::max(normal.width, selected.width),
                          std::max(normal.height, selected.height)));
}

} // namespace Mirren::DataModel::GUIWidgets
