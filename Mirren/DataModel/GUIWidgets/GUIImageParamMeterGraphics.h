// The picture of an image meter: one frame of a film strip chosen by the parameter's position,
// from the normal or the disabled strip.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Graphics/MultiFilmStripDrawer.h"

namespace Mirren::Graphics
{
class ISharedImageResource;
}

namespace Mirren::DataModel::Controls
{
class IParamViewer;
}

namespace Mirren::DataModel::GUIWidgets
{

class CInactiveWidgetState;

// The strip at image index 1 is the normal one, at 0 the disabled one, so the image index is the
// state value. Viewer and state are not owned and outlive the drawer. Drawing, hit testing,
// opacity and transparency are the film strip's. GUI thread only.
class CGUIImageParamMeterGraphics final : public Graphics::C2DGraphicsBase
{
public:
    CGUIImageParamMeterGraphics(Controls::IParamViewer& viewer, CInactiveWidgetState& state);
    ~CGUIImageParamMeterGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override;
    // Its own size, then the film strip's.
    void SetSize(const Core::C2DSize& size) override;

    // n frames per strip and n positions on the viewer; a count below 1 is taken as 1.
    void SetImagesCount(int count);
    [[nodiscard]] int GetImagesCount() const { return imagesCount; }
    // The strip at an image index (InactiveWidget::EStateValue); the drawer takes the image.
    // False, taking nothing, for an index outside the catalog or a null image.
    bool SetImage(int index, Graphics::ISharedImageResource* image);
    // The strip at an image index; null for an empty slot or an index outside the catalog.
    [[nodiscard]] Graphics::ISharedImageResource* GetImage(int index)
    {
        return filmStrip.GetImages().GetImage(index);
    }
    // True (the default): frames from top to bottom; false: left to right.
    void SetVertical(bool isVertical) { filmStrip.SetVertical(isVertical); }
    // One frame of the largest strip, for the film strip and the drawer.
    void FitToImages();
    // Shows the frame of the position in the strip of the state.
    void Refresh();

    [[nodiscard]] int GetFrameIndex() const { return frameIndex; }

private:
    void RelayRedraw(const Core::C2DRectangle& area);

    Controls::IParamViewer& viewer;
    CInactiveWidgetState& state;
    Graphics::CMultiFilmStripDrawer filmStrip;
    int imagesCount = 2;
    int frameIndex = 0;
    Core::TCommand<CGUIImageParamMeterGraphics> refreshCommand{
        this, &CGUIImageParamMeterGraphics::Refresh};
    Core::TArgCommand<CGUIImageParamMeterGraphics, const Core::C2DRectangle&> redrawRelay{
        this, &CGUIImageParamMeterGraphics::RelayRedraw};
};

} // namespace Mirren::DataModel::GUIWidgets
