// A graphics object that shows one frame of a film strip, an image of equal frames one after the
// other, chosen by an image index and a frame index: knobs and sliders.
#pragma once

#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/ImageCatalog.h"

#include <cstdint>

namespace Mirren::Graphics
{

// Owns its catalog of strips, one per image index, and the images in it; the owner fills it
// through GetImages and sets the frame layout after construction. Its size is normally one
// frame's. Used on the GUI thread.
class CMultiFilmStripDrawer : public C2DGraphicsBase
{
public:
    CMultiFilmStripDrawer() = default;

    // The frame's part of the current strip, cut to the drawer's size.
    void Draw(IDrawSurface& surface) override;
    // False outside the drawer's area; inside, the strip decides at the point in the frame.
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // Only the current strip's resource receives the alpha; true for an index without image.
    bool SetOpacity(double alpha) override;
    // True for an index without image.
    [[nodiscard]] bool IsTransparent() override;

    [[nodiscard]] CDynamicImageCatalog& GetImages() { return images; }
    // The number of frames in every strip; below 1 counts as 1. Set before showing: nothing is
    // redrawn.
    void SetFrameCount(int count) { frameCount = count > 1 ? count : 1; }
    [[nodiscard]] int GetFrameCount() const { return frameCount; }
    // True (the default): frames stacked top to bottom; false: left to right. Set before
    // showing: nothing is redrawn.
    void SetVertical(bool isVertical) { vertical = isVertical ? 1 : 0; }
    // A change is redrawn unless both indices show the same image.
    void SetImageIndex(int index);
    // A change is stored and redrawn.
    void SetFrameIndex(int index);
    // One frame of the largest strip: its height (vertical) or width divided by the frame count.
    void FitSizeToFrames();

private:
    // How far along its strip the current frame starts, in double or in integer arithmetic.
    [[nodiscard]] double GetFrameOffset() const;
    [[nodiscard]] std::int64_t GetWholeFrameOffset() const;
    [[nodiscard]] std::int32_t GetStripLength() const;

    CDynamicImageCatalog images;
    std::int32_t frameCount = 1;
    std::int32_t vertical = 1;
    std::int32_t imageIndex = 0;
    std::int32_t frameIndex = 0;
};

} // namespace Mirren::Graphics
