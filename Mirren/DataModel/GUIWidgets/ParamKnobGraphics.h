// The picture of an image knob: one frame of a film strip chosen by the parameter's position,
// from one of five strips chosen by the widget state.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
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

// Viewer and state are not owned and outlive the drawer. Drawing, hit testing and opacity are
// the film strip's. GUI thread only.
class CParamKnobGraphics final : public Graphics::C2DGraphicsBase
{
public:
    static constexpr int kStateCount = 5;

    CParamKnobGraphics(Controls::IParamViewer& viewer, CPushableWidgetState& state);
    ~CParamKnobGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override;
    // The film strip's size, then its own.
    void SetSize(const Core::C2DSize& size) override;

    // n frames per strip, and n positions on the viewer; the frame shown follows at once (redrawn
    // when it changes), the size does not.
    void SetImagesCount(int count);
    [[nodiscard]] int GetImagesCount() const { return imagesCount; }
    // The strip shown in a state (PushableWidget::EStateValue); the drawer takes the image. False,
    // taking nothing, for a state outside the five or a null image.
    bool SetImage(int stateIndex, Graphics::ISharedImageResource* image);
    // The strip of a state; null for an empty slot or a state outside the five.
    [[nodiscard]] Graphics::ISharedImageResource* GetImage(int stateIndex)
    {
        return filmStrip.GetImages().GetImage(stateIndex);
    }
    // True (the default): frames from top to bottom; false: left to right.
    void SetVertical(bool isVertical) { filmStrip.SetVertical(isVertical); }
    // One frame of the largest strip.
    void FitToImages();
    // Shows the frame of the position in the strip of the state.
    void Refresh();

private:
    void RelayRedraw(const Core::C2DRectangle& area);

    Controls::IParamViewer& viewer;
    CPushableWidgetState& state;
    Graphics::CMultiFilmStripDrawer filmStrip;
    Core::TCommand<CParamKnobGraphics> refreshCommand{this, &CParamKnobGraphics::Refresh};
    Core::TArgCommand<CParamKnobGraphics, const Core::C2DRectangle&> redrawRelay{
        this, &CParamKnobGraphics::RelayRedraw};
    int imagesCount = 2;
};

} // namespace Mirren::DataModel::GUIWidgets
