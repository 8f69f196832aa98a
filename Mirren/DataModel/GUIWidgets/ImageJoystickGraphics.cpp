/*
 * Draws a joystick's thumb as an image picked by the widget's state and placed by the positions of
 * two controls within the size less its margins. Drawing and hit testing work the place out afresh
 * on each call, so they follow the controls directly. The stored corner serves the redraws alone:
 * when a control or the size changes, the listener asks for the old and the new thumb rectangle
 * and then stores the new corner. A state or margin change redraws everything.
 */
#include "Mirren/DataModel/GUIWidgets/ImageJoystickGraphics.h"

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SharedImageResource.h"

namespace Mirren::DataModel::GUIWidgets
{

CImageJoystickGraphics::CImageJoystickGraphics(CPushableWidgetState& state,
    Controls::IParamControl& x, Controls::IParamControl& y)
    : state(state), x(x), y(y)
{
    // Taken before the listeners are added, so that the first move already has an old rectangle to
    // redraw.
    thumbTopLeft = GetThumbTopLeft();
    x.GetPositionChangedEvent().AddListener(moveListener);
    y.GetPositionChangedEvent().AddListener(moveListener);
    GetSizeEvents().AddListener(moveListener);
    state.GetValueChangedEvent().AddListener(stateListener);
}

// Removes each listener the constructor added, so the state and both controls must still exist at
// this point.
CImageJoystickGraphics::~CImageJoystickGraphics()
{
    x.GetPositionChangedEvent().RemoveListener(moveListener);
    y.GetPositionChangedEvent().RemoveListener(moveListener);
    GetSizeEvents().RemoveListener(moveListener);
    state.GetValueChangedEvent().RemoveListener(stateListener);
}

int CImageJoystickGraphics::GetStateIndex() const
{
    return static_cast<int>(state.GetValue());
}

Core::C2DSize CImageJoystickGraphics::GetEffectiveThumbSize() const
{
    // Each side is resolved on its own: a width of kImageSide and a height of 20 with a normal
    // image of 32 by 24 give 32 by 20.
    const Core::C2DSize normal = images.GetImageSize(kNormalSlot);
    return {thumbSize.x == kImageSide ? normal.width : thumbSize.x,
        thumbSize.y == kImageSide ? normal.height : thumbSize.y};
}

// The margins bound the thumb's centre, not its edges. With width 200, margin 10, thumb width 20
// and position 0.25, the travel is 180, 45.5 truncates to 45, and the left side is 45 + 10 - 10 =
// 45. The vertical position is inverted because pixel rows grow downwards: position 1 puts the
// centre on the top margin.
Core::C2DPoint CImageJoystickGraphics::GetThumbTopLeft() const
{
    const Core::C2DSize size = GetSize();
    const Core::C2DSize thumb = GetEffectiveThumbSize();
    const double xTravel = size.width - 2.0 * horizontalMargin;
    const double yTravel = size.height - 2.0 * verticalMargin;
    return {static_cast<int>(x.GetPosition() * xTravel + 0.5) + horizontalMargin - thumb.width / 2,
        static_cast<int>((1.0 - y.GetPosition()) * yTravel + 0.5) + verticalMargin -
            thumb.height / 2};
}

void CImageJoystickGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const int index = GetStateIndex();
    const Core::C2DSize thumb = GetEffectiveThumbSize();
    // Every state's image is placed and clipped as the normal one.
    const Core::C2DSize image = images.GetImageSize(kNormalSlot);
    surface.SaveState();
    Core::C2DPoint at = GetThumbTopLeft();
    if (thumb != image)
    {
        // An image smaller than the box sits in its bottom-right corner.
        at.x += thumb.width - image.width;
        at.y += thumb.height - image.height;
    }
    // Cleared first, or shapes left in the path would become part of the clip.
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(at.x, at.y, image.width, image.height);
    surface.ClipWithPath();
    const Geometry::Rectangle<double> clip = surface.GetClipping().GetClipExtents();
    // Nothing is drawn when the clip is empty, but the state saved above is still restored.
    if (clip.size.x != 0.0 && clip.size.y != 0.0)
        images.DrawRect(index, surface, {0, 0, image.width, image.height}, at);
    surface.RestoreState();
}

bool CImageJoystickGraphics::HitTest(const Core::C2DPoint& point)
{
    const Core::C2DPoint topLeft = GetThumbTopLeft();
    // Only when both sides come from the image does the current state's image decide. One fixed
    // side is enough to make the whole box count, its far sides excluded: a width of 20 takes
    // offsets 0 to 19.
    if (thumbSize.x == kImageSide && thumbSize.y == kImageSide)
        return images.HitTest(GetStateIndex(), point, topLeft);
    const Core::C2DSize thumb = GetEffectiveThumbSize();
    const int dx = point.x - topLeft.x;
    const int dy = point.y - topLeft.y;
    return dx >= 0 && dx < thumb.width && dy >= 0 && dy < thumb.height;
}

bool CImageJoystickGraphics::SetOpacity(double alpha)
{
    // Passes on the index of the current state only, so a later state change does not carry this
    // opacity to the other image.
    return images.SetOpacity(GetStateIndex(), alpha);
}

bool CImageJoystickGraphics::SetThumbImage(int stateIndex, Graphics::ISharedImageResource* image)
{
    // No mask is given, and no redraw is asked here.
    return images.SetImage(stateIndex, image, nullptr);
}

void CImageJoystickGraphics::SetHorizontalMargin(int pixels)
{
    // An unchanged margin stops here, so listeners are not notified and nothing is redrawn.
    if (horizontalMargin == pixels)
        return;
    horizontalMargin = pixels;
    marginChanged.Notify();
    InvalidateAll();
}

void CImageJoystickGraphics::SetVerticalMargin(int pixels)
{
    if (verticalMargin == pixels)
        return;
    verticalMargin = pixels;
    marginChanged.Notify();
    InvalidateAll();
}

void CImageJoystickGraphics::OnThumbMoved()
{
    const Core::C2DSize thumb = GetEffectiveThumbSize();
    const Core::C2DPoint topLeft = GetThumbTopLeft();
    auto& redraw = dynamic_cast<Core::TIArgNotify<const Core::C2DRectangle&>&>(GetRedrawEvents());
    // The old rectangle is asked first, from the stored corner, to clear the thumb where it was;
    // the corner may be overwritten only after that. The cast is to a reference, so it throws if
    // the provider lacks this interface.
    redraw.Notify(Core::C2DRectangle(thumbTopLeft, thumb));
    redraw.Notify(Core::C2DRectangle(topLeft, thumb));
    thumbTopLeft = topLeft;
}

void CImageJoystickGraphics::OnStateChanged()
{
    InvalidateAll();
}

} // namespace Mirren::DataModel::GUIWidgets
