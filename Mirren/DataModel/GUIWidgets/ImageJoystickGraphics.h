// The joystick's drawer: one thumb image per widget state, placed at the point that stands for
// the positions of x and y inside a travel inset by a horizontal and a vertical margin.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/ImageCatalog.h"

namespace Mirren::Graphics
{
class ISharedImageResource;
}

namespace Mirren::DataModel::Controls
{
class IParamControl;
}

namespace Mirren::DataModel::GUIWidgets
{

class CPushableWidgetState;

// The thumb's place is recomputed from the positions for every draw, hit test and move; a move
// redraws the old and the new thumb boxes only. State and controls are not owned and outlive the
// drawer. GUI thread only.
class CImageJoystickGraphics final : public Graphics::C2DGraphicsBase
{
public:
    static constexpr int kStateCount = 5;
    // A thumb size component that takes the normal image's own.
    static constexpr int kImageSide = -1;

    CImageJoystickGraphics(CPushableWidgetState& state, Controls::IParamControl& x,
        Controls::IParamControl& y);
    ~CImageJoystickGraphics() override;

    // Draws the current state's image at the thumb, placed and clipped by the normal image's
    // size; an empty slot draws nothing.
    void Draw(Graphics::IDrawSurface& surface) override;
    // Only the thumb hits: its box, or the image's own mask when the thumb takes the image's
    // size on both axes.
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // Passed to the current state's image; true when its slot is empty.
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override { return true; }

    // Takes the image (and owns it) for a state slot 0 to 4; false, taking nothing, otherwise.
    bool SetThumbImage(int stateIndex, Graphics::ISharedImageResource* image);
    // Distance from the drawer's edges to the travel of the thumb's centre.
    void SetHorizontalMargin(int pixels);
    void SetVerticalMargin(int pixels);
    [[nodiscard]] int GetHorizontalMargin() const { return horizontalMargin; }
    [[nodiscard]] int GetVerticalMargin() const { return verticalMargin; }
    // The thumb box; kImageSide takes that side of the normal image. Nothing is redrawn.
    void SetThumbSize(int width, int height) { thumbSize = {width, height}; }
    // Fires when a margin changes.
    [[nodiscard]] Core::IEventProvider& GetMarginChangedEvent() { return marginChanged; }

    // The thumb box's size as drawn: the thumb size with each kImageSide side the normal image's.
    [[nodiscard]] Core::C2DSize GetEffectiveThumbSize() const;
    // The thumb box's top-left corner for the current positions and size.
    [[nodiscard]] Core::C2DPoint GetThumbTopLeft() const;

private:
    static constexpr int kNormalSlot = 1;

    void OnThumbMoved();
    void OnStateChanged();
    [[nodiscard]] int GetStateIndex() const;

    Core::C2DPoint thumbTopLeft;
    Graphics::CDynamicImageCatalog images{kStateCount};
    CPushableWidgetState& state;
    Controls::IParamControl& x;
    Controls::IParamControl& y;
    Core::TCommand<CImageJoystickGraphics> moveListener{
        this, &CImageJoystickGraphics::OnThumbMoved};
    Core::TCommand<CImageJoystickGraphics> stateListener{
        this, &CImageJoystickGraphics::OnStateChanged};
    Core::CEventProvider marginChanged;
    int horizontalMargin = 0;
    int verticalMargin = 0;
    Core::C2DPoint thumbSize{0, 0};
};

} // namespace Mirren::DataModel::GUIWidgets
