// The picture of a linear meter or slider: a bar lit up to the parameter's position, with an
// optional thumb image riding on the boundary, each in the image of the widget's state.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/ValueInterfaces.h"
#include "Mirren/DataModel/GUIWidgets/MultiBitmapLinearDrawer.h"
#include "Mirren/Graphics/MultiImageDrawer.h"

namespace Mirren::DataModel::Controls
{
class IParamViewer;
}

namespace Mirren::DataModel::GUIWidgets
{

// ImageState numbers the images (ImageCount of them in each catalog), FollowedState is the value
// of the state followed; the instance maps one to the other. A centre coordinate of -1 stands for
// the middle pixel of the bar or of the largest thumb image. The bar and the thumb are placed so
// that the thumb's centre runs over the bar's travel and lines up with the bar's centre across
// it. A position change redraws the band between the old and the new boundary and both thumb
// places. Viewer and state are not owned and outlive the drawer. The most-derived class runs
// RefreshState and Refresh at the end of its constructor. GUI thread only.
template<typename ImageState, int ImageCount, typename FollowedState>
class TGUISkinParamLinearMeterGraphics : public Graphics::C2DGraphicsBase
{
public:
    TGUISkinParamLinearMeterGraphics(Controls::IParamViewer& viewer,
        Core::TIConstValue<FollowedState>& state);
    ~TGUISkinParamLinearMeterGraphics() override;

    // The bar at its origin, then the thumb at its position.
    void Draw(Graphics::IDrawSurface& surface) override;
    // The bar, else the thumb.
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // The widget applies the opacity.
    bool SetOpacity(double) override { return false; }
    // The bar's answer, or true when the bar does not cover the preferred size.
    [[nodiscard]] bool IsTransparent() override;
    // Its own size, then the bar's length from what the thumb's overhang leaves.
    void SetSize(const Core::C2DSize& size) override;

    // Where the bar's top-left corner lies in the drawer.
    [[nodiscard]] Core::C2DPoint GetBarOrigin() const;
    // Where the thumb's top-left corner lies in the drawer, for the bar's position.
    [[nodiscard]] Core::C2DPoint GetThumbPosition() const;
    // The bar with the thumb's overhang at both ends of the travel and across it.
    [[nodiscard]] Core::C2DSize GetPreferredSize() const;

    // Position and reverse flag from the viewer; redraws what moved.
    void Refresh();
    // Image index from the state; redraws the bar and the thumb.
    void RefreshState();

    [[nodiscard]] CMultiBitmapLinearDrawer& GetBar() { return bar; }
    [[nodiscard]] Graphics::CMultiImageDrawer& GetThumb() { return thumb; }
    // As given (-1 for the default), for the builders; read once the images are in.
    [[nodiscard]] Core::C2DPoint& GetBarCentre() { return barCentre; }
    [[nodiscard]] Core::C2DPoint& GetThumbCentre() { return thumbCentre; }

protected:
    [[nodiscard]] virtual ImageState GetImageIndex(FollowedState state) const = 0;

private:
    // The centres with their defaults applied.
    [[nodiscard]] Core::C2DPoint GetEffectiveBarCentre() const;
    [[nodiscard]] Core::C2DPoint GetEffectiveThumbCentre() const;
    // How far a thumb of that length along the bar sticks out beyond the bar's two ends, the
    // margins taking up part of it; 0 without thumb.
    [[nodiscard]] int GetThumbOverhang(int thumbLength) const;
    [[nodiscard]] Core::C2DRectangle GetThumbRect() const;
    void RequestRedraw(const Core::C2DRectangle& area);

    Core::C2DPoint barCentre{-1, -1};
    Core::C2DPoint thumbCentre{-1, -1};
    CMultiBitmapLinearDrawer bar;
    Graphics::CMultiImageDrawer thumb;
    Controls::IParamViewer& viewer;
    Core::TIConstValue<FollowedState>& state;
    Core::TCommand<TGUISkinParamLinearMeterGraphics> refreshCommand{
        this, &TGUISkinParamLinearMeterGraphics::Refresh};
    Core::TCommand<TGUISkinParamLinearMeterGraphics> stateCommand{
        this, &TGUISkinParamLinearMeterGraphics::RefreshState};
};

} // namespace Mirren::DataModel::GUIWidgets
