// The bar-and-thumb drawer: the geometry of bar and thumb, drawing, and the redraws of a move.
#include "Mirren/DataModel/GUIWidgets/SkinParamLinearMeterGraphics.h"

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/GUIWidgets/InactiveWidgetState.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/GUI/WidgetBase.h"

#include <algorithm>

namespace Mirren::DataModel::GUIWidgets
{

namespace
{

// A centre with -1 in a coordinate replaced by the middle pixel of size in that coordinate;
// integer division truncates toward zero, so the middle of nothing is 0.
Core::C2DPoint WithMiddleDefaults(const Core::C2DPoint& centre, const Core::C2DSize& size)
{
    // A width of 21 gives 10 and a width of 20 gives 9, the left one of the two middle pixels.
    return {centre.x == -1 ? (size.width - 1) / 2 : centre.x,
        centre.y == -1 ? (size.height - 1) / 2 : centre.y};
}

} // namespace

template<typename ImageState, int ImageCount, typename FollowedState>
TGUISkinParamLinearMeterGraphics<ImageState, ImageCount, FollowedState>::
    TGUISkinParamLinearMeterGraphics(Controls::IParamViewer& viewer,
        Core::TIConstValue<FollowedState>& state)
    : viewer(viewer), state(state)
{
    // Each catalog gets one slot per image state, so the index RefreshState sets has a slot in all
    // three.
    bar.GetNormalImages().SetCount(ImageCount);
    bar.GetSelectedImages().SetCount(ImageCount);
    thumb.GetImages().SetCount(ImageCount);
    // Position and reverse flag share one command because Refresh reads both from the viewer each
    // time.
    viewer.GetPositionChangedEvent().AddListener(refreshCommand);
    viewer.GetReverseChangedEvent().AddListener(refreshCommand);
    state.GetValueChangedEvent().AddListener(stateCommand);
}

template<typename ImageState, int ImageCount, typename FollowedState>
TGUISkinParamLinearMeterGraphics<ImageState, ImageCount,
    FollowedState>::~TGUISkinParamLinearMeterGraphics()
{
    // Viewer and state live on after the drawer, and would otherwise notify commands that are gone
    // with it.
    viewer.GetPositionChangedEvent().RemoveListener(refreshCommand);
    viewer.GetReverseChangedEvent().RemoveListener(refreshCommand);
    state.GetValueChangedEvent().RemoveListener(stateCommand);
}

template<typename ImageState, int ImageCount, typename FollowedState>
Core::C2DPoint TGUISkinParamLinearMeterGraphics<ImageState, ImageCount,
    FollowedState>::GetEffectiveBarCentre() const
{
    return WithMiddleDefaults(barCentre, bar.GetSize());
}

template<typename ImageState, int ImageCount, typename FollowedState>
Core::C2DPoint TGUISkinParamLinearMeterGraphics<ImageState, ImageCount,
    FollowedState>::GetEffectiveThumbCentre() const
{
    return WithMiddleDefaults(thumbCentre, thumb.GetMaxImageSize());
}

// Adds what sticks out at each end when the thumb's centre stands on the first and on the last
// pixel of the travel. For a horizontal bar with margins 2 before and 0 after, a thumb 11 long
// with its centre at 5 sticks out by 5 - 2 = 3 and 11 - 1 - 5 = 5, together 8. A margin larger
// than the thumb's part counts as 0, not as a gain.
template<typename ImageState, int ImageCount, typename FollowedState>
int TGUISkinParamLinearMeterGraphics<ImageState, ImageCount, FollowedState>::GetThumbOverhang(
    int thumbLength) const
{
    if (thumbLength == 0)
        return 0;
    const Core::C2DPoint thumbMiddle = GetEffectiveThumbCentre();
    const int marginBefore = bar.GetMarginBefore();
    const int marginAfter = bar.GetMarginAfter();
    // Left and right, or top and bottom.
    if (bar.IsHorizontal())
        return std::max(0, thumbMiddle.x - marginBefore) +
            std::max(0, thumbLength - 1 - thumbMiddle.x - marginAfter);
    // A vertical bar has its start at the bottom, so the margin after the travel is the one at the
    // top.
    return std::max(0, thumbMiddle.y - marginAfter) +
        std::max(0, thumbLength - 1 - thumbMiddle.y - marginBefore);
}

// Moves the bar in by the thumb's overhang before it, so that the thumb never gets a negative
// coordinate at that end. Across the travel the bar moves only if the thumb's centre is the
// larger: centres of 15 and 10 push it by 5, while in the opposite case the bar stays at 0 and
// GetThumbPosition moves the thumb.
template<typename ImageState, int ImageCount, typename FollowedState>
Core::C2DPoint TGUISkinParamLinearMeterGraphics<ImageState, ImageCount,
    FollowedState>::GetBarOrigin() const
{
    const Core::C2DPoint barMiddle = GetEffectiveBarCentre();
    const Core::C2DPoint thumbMiddle = GetEffectiveThumbCentre();
    if (bar.IsHorizontal())
        return {std::max(0, thumbMiddle.x - bar.GetMarginBefore()),
            std::max(0, thumbMiddle.y - barMiddle.y)};
    return {std::max(0, thumbMiddle.x - barMiddle.x),
        std::max(0, thumbMiddle.y - bar.GetMarginAfter())};
}

// The thumb's corner is the pixel its centre stands on less the centre itself. For a bar 101 wide
// without margins and a thumb 11 wide with its centre at 5, the origin is 5; position 0 gives x =
// 0 and position 1 gives x = 100, so the thumb ends at 111, which is also the preferred width.
template<typename ImageState, int ImageCount, typename FollowedState>
Core::C2DPoint TGUISkinParamLinearMeterGraphics<ImageState, ImageCount,
    FollowedState>::GetThumbPosition() const
{
    const Core::C2DPoint origin = GetBarOrigin();
    const Core::C2DPoint barMiddle = GetEffectiveBarCentre();
    const Core::C2DPoint thumbMiddle = GetEffectiveThumbCentre();
    const Core::C2DSize size = bar.GetSize();
    const int marginBefore = bar.GetMarginBefore();
    const int marginAfter = bar.GetMarginAfter();
    // The thumb's centre runs over a travel one pixel shorter, from its first to its last pixel.
    const float position = bar.GetPosition();
    if (bar.IsHorizontal())
    {
        // Adding 0.5 before the cast rounds to the nearest pixel.
        const int along = static_cast<int>(
            static_cast<float>(size.width - marginBefore - marginAfter - 1) * position + 0.5F);
        return {along + marginBefore + origin.x - thumbMiddle.x,
            std::max(thumbMiddle.y, barMiddle.y) - thumbMiddle.y};
    }
    // Position 1 is at the top, where the coordinate is smallest, hence 1 - position.
    const int along = static_cast<int>(
        static_cast<float>(size.height - marginBefore - marginAfter - 1) * (1.0F - position) +
        0.5F);
    return {std::max(thumbMiddle.x, barMiddle.x) - thumbMiddle.x,
        along + marginAfter + origin.y - thumbMiddle.y};
}

// Along the travel this is the bar plus the overhang. Across it, the two centres are lined up, and
// the larger part before them is added to the larger part after them: a bar 10 high with its
// centre at 4 and a thumb 21 high with its centre at 10 need 10 + max(6, 11) = 21. The largest
// thumb image is used, so the result does not change with the widget's state.
template<typename ImageState, int ImageCount, typename FollowedState>
Core::C2DSize TGUISkinParamLinearMeterGraphics<ImageState, ImageCount,
    FollowedState>::GetPreferredSize() const
{
    const Core::C2DSize size = bar.GetSize();
    const Core::C2DSize thumbSize = thumb.GetMaxImageSize();
    const Core::C2DPoint barMiddle = GetEffectiveBarCentre();
    const Core::C2DPoint thumbMiddle = GetEffectiveThumbCentre();
    if (bar.IsHorizontal())
        return {size.width + GetThumbOverhang(thumbSize.width),
            std::max(thumbMiddle.y, barMiddle.y) +
                std::max(size.height - barMiddle.y, thumbSize.height - thumbMiddle.y)};
    return {std::max(thumbMiddle.x, barMiddle.x) +
            std::max(size.width - barMiddle.x, thumbSize.width - thumbMiddle.x),
        size.height + GetThumbOverhang(thumbSize.height)};
}

template<typename ImageState, int ImageCount, typename FollowedState>
void TGUISkinParamLinearMeterGraphics<ImageState, ImageCount, FollowedState>::SetSize(
    const Core::C2DSize& size)
{
    C2DGraphicsBase::SetSize(size);
    const Core::C2DSize thumbSize = thumb.GetSize();
    Core::C2DSize barSize = bar.GetSize();
    // Only the length follows the given size; the bar keeps its thickness. A width of 111 with an
    // overhang of 10 leaves a bar of 101, and a width below the overhang leaves 0.
    if (bar.IsHorizontal())
        barSize.width = std::max(0, size.width - GetThumbOverhang(thumbSize.width));
    else
        barSize.height = std::max(0, size.height - GetThumbOverhang(thumbSize.height));
    bar.SetSize(barSize);
}

template<typename ImageState, int ImageCount, typename FollowedState>
void TGUISkinParamLinearMeterGraphics<ImageState, ImageCount, FollowedState>::Draw(
    Graphics::IDrawSurface& surface)
{
    Graphics::IDrawTransform& transform = surface.GetTransform();
    const Core::C2DPoint origin = GetBarOrigin();
    transform.Translate(origin.x, origin.y);
    bar.Draw(surface);
    // Taken back at once, since the thumb's position counts from the drawer's corner and not from
    // the bar's. The last line does the same for the caller.
    transform.Translate(-origin.x, -origin.y);
    const Core::C2DPoint thumbAt = GetThumbPosition();
    transform.Translate(thumbAt.x, thumbAt.y);
    thumb.Draw(surface);
    transform.Translate(-thumbAt.x, -thumbAt.y);
}

// Bar and thumb each test in their own coordinates, so the point is moved by the same offsets that
// Draw uses.
template<typename ImageState, int ImageCount, typename FollowedState>
bool TGUISkinParamLinearMeterGraphics<ImageState, ImageCount, FollowedState>::HitTest(
    const Core::C2DPoint& point)
{
    const Core::C2DPoint origin = GetBarOrigin();
    if (bar.HitTest(Core::C2DPoint(point.x - origin.x, point.y - origin.y)))
        return true;
    const Core::C2DPoint thumbAt = GetThumbPosition();
    return thumb.HitTest(Core::C2DPoint(point.x - thumbAt.x, point.y - thumbAt.y));
}

// A thumb that needs room beyond the bar leaves pixels that neither of them paints, so even an
// opaque bar is then reported as transparent. A bar of 101 by 10 in a preferred size of 111 by 21
// is such a case.
template<typename ImageState, int ImageCount, typename FollowedState>
bool TGUISkinParamLinearMeterGraphics<ImageState, ImageCount, FollowedState>::IsTransparent()
{
    const Core::C2DSize size = bar.GetSize();
    const Core::C2DSize preferred = GetPreferredSize();
    return bar.IsTransparent() || size.width < preferred.width || size.height < preferred.height;
}

// Takes the largest image, so one rectangle covers the thumb in whichever state's image it had or
// gets.
template<typename ImageState, int ImageCount, typename FollowedState>
Core::C2DRectangle TGUISkinParamLinearMeterGraphics<ImageState, ImageCount,
    FollowedState>::GetThumbRect() const
{
    return {GetThumbPosition(), thumb.GetMaxImageSize()};
}

// Drops empty areas, so Refresh can pass its band without checking whether anything moved.
template<typename ImageState, int ImageCount, typename FollowedState>
void TGUISkinParamLinearMeterGraphics<ImageState, ImageCount, FollowedState>::RequestRedraw(
    const Core::C2DRectangle& area)
{
    if (area.width < 1 || area.height < 1)
        return;
    // The base's redraw events are a notifier as well.
    dynamic_cast<Core::TIArgNotify<const Core::C2DRectangle&>&>(GetRedrawEvents()).Notify(area);
}

template<typename ImageState, int ImageCount, typename FollowedState>
void TGUISkinParamLinearMeterGraphics<ImageState, ImageCount, FollowedState>::Refresh()
{
    // The thumb's place is computed from the bar's position, so the old place has to be requested
    // before SetPosition and the new one after it.
    RequestRedraw(GetThumbRect());
    const Core::C2DRectangle oldFill = bar.GetFillRect();
    const bool wasReversed = bar.IsReversed();
    bar.SetPosition(static_cast<float>(viewer.GetPosition()));
    bar.SetReverse(viewer.IsReversed());
    RequestRedraw(GetThumbRect());
    const Core::C2DPoint origin = GetBarOrigin();
    // After a reversal the two fills no longer start at the same edge, so their difference is not
    // one band and the whole bar is redrawn.
    if (bar.IsReversed() != wasReversed)
    {
        RequestRedraw(Core::C2DRectangle(origin, bar.GetSize()));
        return;
    }
    // Both fills start at the same edge, so the larger less the smaller is one band.
    const Core::C2DRectangle newFill = bar.GetFillRect();
    Core::C2DRectangle band = newFill;
    // Only one dimension differs, depending on the orientation, so testing both finds the smaller
    // fill either way. A horizontal fill going from 40 to 60 pixels leaves a band 20 wide, and so
    // does one going back from 60 to 40.
    if (newFill.width <= oldFill.width && newFill.height <= oldFill.height)
    {
        band = oldFill;
        band.Subtract(newFill);
    }
    else
    {
        band.Subtract(oldFill);
    }
    // The fill rectangles count from the bar's corner, while redraw requests count from the
    // drawer's.
    band.x += origin.x;
    band.y += origin.y;
    RequestRedraw(band);
}

// Position and geometry stay as they are here; only the images change, so one request for each
// part is enough.
template<typename ImageState, int ImageCount, typename FollowedState>
void TGUISkinParamLinearMeterGraphics<ImageState, ImageCount, FollowedState>::RefreshState()
{
    const int index = static_cast<int>(GetImageIndex(state.GetValue()));
    bar.SetImageIndex(index);
    thumb.SetImageIndex(index);
    RequestRedraw(GetThumbRect());
    RequestRedraw(Core::C2DRectangle(GetBarOrigin(), bar.GetSize()));
}

// The linear meter's and the slider's.
template class TGUISkinParamLinearMeterGraphics<InactiveWidget::EStateValue, 2,
    GUI::IWidgetBase::EWidgetState>;
// The member functions are defined in this source file, so a further combination of template
// arguments links only if it is instantiated here as well.
template class TGUISkinParamLinearMeterGraphics<GUI::IWidgetBase::EWidgetState, 4,
    GUI::IWidgetBase::EWidgetState>;

} // namespace Mirren::DataModel::GUIWidgets
