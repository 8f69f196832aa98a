// The image group box: a frame drawn from nine images. The four corners keep their size; the
// four edges and the centre fill what lies between them, repeating their image or stretching it.
#pragma once

#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/ImageGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

#include <array>
#include <cstdint>

namespace Mirren::DataModel::GUIWidgets
{

// Pieces are numbered in rows: 0 top-left, 1 top, 2 top-right, 3 left, 4 centre, 5 right,
// 6 bottom-left, 7 bottom, 8 bottom-right. GUI thread only.
class CImageGroupBoxGraphics final : public Graphics::C2DGraphicsBase
{
public:
    static constexpr int kPieceCount = 9;

    CImageGroupBoxGraphics();

    // The piece takes the image (owned from now on) and its mouse mask (owned, may be null); a
    // full redraw is asked. The pieces keep the layout of the last size change until the next.
    // An index outside 0 to 8 takes nothing and changes nothing.
    void SetPieceImage(int piece, Graphics::ISharedImageResource* image,
                       Graphics::I2DDrawer* mask = nullptr);
    // CImageGraphics::kTile (the initial mode) or kStretch, for the edges and the centre; a
    // redraw when it changes.
    void SetFillMode(int mode);
    [[nodiscard]] int GetFillMode() const { return fillMode; }

    // Stores the size, then lays the pieces out from their image sizes.
    void SetSize(const Core::C2DSize& newSize) override;
    void Draw(Graphics::IDrawSurface& surface) override;
    // True when a piece, asked in order, hits the point relative to its own position.
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // Given to every piece; true only when all nine take it.
    bool SetOpacity(double alpha) override;
    // True when a piece with an image is transparent, when no piece has an image, or when a row
    // or a column mixes pieces with and without an image; an opaque centre alone covers the box.
    [[nodiscard]] bool IsTransparent() override;
    // The whole box when it is opaque; otherwise piece by piece within the box's area.
    void ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                           const Core::C2DRectangle& area) override;

    [[nodiscard]] Core::C2DPoint GetPiecePosition(int piece) const;
    [[nodiscard]] Core::C2DSize GetPieceSize(int piece) const;
    [[nodiscard]] Graphics::CImageGraphics& GetPiece(int piece);

private:
    void LayOut();
    [[nodiscard]] bool IsPieceEmpty(int piece) const;

    std::array<Graphics::CImageGraphics, kPieceCount> pieces;
    std::array<Core::C2DPoint, kPieceCount> positions{};
    std::array<Core::C2DSize, kPieceCount> sizes{};
    std::int32_t fillMode = Graphics::CImageGraphics::kTile;
};

// The group box widget; takes no mouse input until made sensitive.
class CGUIImageGroupBox final : public GUI::CLightWidget
{
public:
    CGUIImageGroupBox();
    ~CGUIImageGroupBox() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &graphics; }
    [[nodiscard]] CImageGroupBoxGraphics& GetBoxGraphics() { return graphics; }

private:
    CImageGroupBoxGraphics graphics;
};

} // namespace Mirren::DataModel::GUIWidgets
