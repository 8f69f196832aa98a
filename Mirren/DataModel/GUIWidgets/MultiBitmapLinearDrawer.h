// A bar that shows a position as a lit part: a normal (unlit) and a selected (lit) image cut at
// the fill boundary, with margins outside the travel at both ends.
#pragma once

#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/ImageCatalog.h"

#include <cstdint>

namespace Mirren::DataModel::GUIWidgets
{

// Its size is the bar's. A horizontal bar lights from the left, a vertical one from the bottom;
// reverse lights from the other end. Owns its catalogs and the images in them. Every setter that
// changes something redraws the whole bar. GUI thread only.
class CMultiBitmapLinearDrawer final : public Graphics::C2DGraphicsBase
{
public:
    CMultiBitmapLinearDrawer() = default;

    // The four bands: start margin, the two parts of the travel, end margin.
    void Draw(Graphics::IDrawSurface& surface) override;
    // The lit or the unlit image at the point, cut at the position along the normal image;
    // margins and reverse are not considered.
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // Given to the current normal and selected images; true only when both take it.
    bool SetOpacity(double alpha) override;
    // True when the current normal or selected image is missing or transparent itself.
    [[nodiscard]] bool IsTransparent() override;

    [[nodiscard]] Graphics::CDynamicImageCatalog& GetNormalImages() { return normalImages; }
    [[nodiscard]] Graphics::CDynamicImageCatalog& GetSelectedImages() { return selectedImages; }

    // A NaN never replaces the stored position.
    void SetPosition(float newPosition);
    [[nodiscard]] float GetPosition() const { return position; }
    void SetReverse(bool isReversed);
    [[nodiscard]] bool IsReversed() const { return isReverse; }
    void SetHorizontal(bool isHorizontalBar);
    [[nodiscard]] bool IsHorizontal() const { return isHorizontal; }
    void SetImageIndex(int index);
    [[nodiscard]] int GetImageIndex() const { return imageIndex; }
    // Left, or bottom when vertical.
    void SetMarginBefore(int pixels);
    [[nodiscard]] int GetMarginBefore() const { return marginBefore; }
    // Right, or top when vertical.
    void SetMarginAfter(int pixels);
    [[nodiscard]] int GetMarginAfter() const { return marginAfter; }

    // The largest width and the largest height of all images of both catalogs.
    void FitToImages();
    // The lit area in the bar's coordinates; empty when nothing is lit.
    [[nodiscard]] Core::C2DRectangle GetFillRect() const;
    // The travel: the bar's length less both margins (may be 0 or less).
    [[nodiscard]] int GetTravelLength() const;

private:
    // The lit length of the travel.
    [[nodiscard]] int GetLitLength() const;

    Graphics::CDynamicImageCatalog normalImages;
    Graphics::CDynamicImageCatalog selectedImages;
    float position = 0.0F;
    std::int32_t imageIndex = 0;
    bool isReverse = false;
    bool isHorizontal = false;
    std::int32_t marginBefore = 0;
    std::int32_t marginAfter = 0;
};

} // namespace Mirren::DataModel::GUIWidgets
