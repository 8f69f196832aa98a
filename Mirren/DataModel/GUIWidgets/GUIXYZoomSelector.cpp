/*
 * Turns mouse gestures on a two-dimensional pad into values of four zoom and offset parameters. A
 * left press either resets the four at once or starts a frame, which follows the drag. The release
 * hands the frame to ZoomInto, which reads the current window from the x and y bindings and writes
 * the zooms before the offsets that depend on them. BeginFour and EndFour bracket these changes,
 * so a press that opens the captures relies on its release to close them.
 */
#include "Mirren/DataModel/GUIWidgets/GUIXYZoomSelector.h"

#include "Mirren/GUI/Events.h"

#include <algorithm>

namespace Mirren::DataModel::GUIWidgets
{

namespace
{

// The rectangle that two corners span, both inside it, whichever way the drag went.
Core::C2DRectangle SpanZoomSelection(Core::C2DPoint first, Core::C2DPoint last)
{
    Core::C2DRectangle rectangle(first, last);
    rectangle.Normalize();
    return rectangle;
}

// Sets a bound parameter's value and reads back what its limits kept; unbound, value is kept.
double SetZoomParamValue(Controls::IParamControl& control, double value)
{
    Controls::Param* const param = control.GetParam();
    if (param == nullptr)
        return value;
    param->SetValue(value);
    return param->GetValue();
}

} // namespace

// The base takes the selector's drawer and bindings during construction, so the selector has to
// build those before this control.
CGUIXYZoomSelectorMouseControl::CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* next,
    CGUIXYZoomSelector& selector)
    : CMouseCoordinatesMouseControl(next, selector.GetDrawer(), selector.GetXBinding(),
          selector.GetYBinding()),
      selector(selector)
{
}

CGUIXYZoomSelectorMouseControl::~CGUIXYZoomSelectorMouseControl() = default;

void CGUIXYZoomSelectorMouseControl::BeginFour()
{
    selector.GetXZoomBinding().BeginCapture();
    selector.GetYZoomBinding().BeginCapture();
    selector.GetXOffsetBinding().BeginCapture();
    selector.GetYOffsetBinding().BeginCapture();
}

void CGUIXYZoomSelectorMouseControl::EndFour()
{
    selector.GetXZoomBinding().EndCapture();
    selector.GetYZoomBinding().EndCapture();
    selector.GetXOffsetBinding().EndCapture();
    selector.GetYOffsetBinding().EndCapture();
}

void CGUIXYZoomSelectorMouseControl::ResetFour()
{
    selector.GetXZoomBinding().ResetToDefault();
    selector.GetYZoomBinding().ResetToDefault();
    selector.GetXOffsetBinding().ResetToDefault();
    selector.GetYOffsetBinding().ResetToDefault();
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    // A reset is a whole gesture within the press. isDragging stays false, so the release neither
    // zooms nor ends the captures again.
    if (event.IsModifierDown(static_cast<GUI::ModifierKey>(resetModifierKey)))
    {
        BeginFour();
        ResetFour();
        EndFour();
    }
    else
    {
        isDragging = true;
        dragStart = event.GetPosition();
        selector.GetDrawer().SetSelection(Core::C2DRectangle(dragStart, dragStart));
        BeginFour();
    }
    CMouseCoordinatesMouseControl::OnLeftButtonDown(event);
}

bool CGUIXYZoomSelectorMouseControl::OnMouseDrag(const GUI::IMouseEvent& event)
{
    if (isDragging)
        selector.GetDrawer().SetSelection(SpanZoomSelection(dragStart, event.GetPosition()));
    CMouseCoordinatesMouseControl::OnMouseMove(event);
    return true;
}

// A pixel p shows the position (p / (width - 1) + (zoom - 1) * offset) / zoom. At zoom 2 and
// offset 0.5 the shift is 0.5, so the pad runs from 0.25 at its left edge to 0.75 at its right.
void CGUIXYZoomSelectorMouseControl::ZoomInto(Core::C2DPoint pointer)
{
    const Core::C2DSize size = GetSizeSource().GetSize();
    const double width = size.width;
    const double height = size.height;
    const Controls::IParamControl& x = selector.GetXBinding();
    const Controls::IParamControl& y = selector.GetYBinding();
    const double xZoom = x.GetZoom();
    const double yZoom = y.GetZoom();
    const double yOffset = y.GetOffset();
    const double xShift = (xZoom - 1) * x.GetOffset();
    const double yShift = (yZoom - 1) * yOffset;
    // Keep the corner on the pixels that show the parameters' whole ranges.
    pointer.x = std::max(pointer.x, static_cast<int>(0.5 - (width - 1) * xShift));
    // These limits may lie outside the pad when it is zoomed: width 101, zoom 2 and offset 0.5
    // give -49 and 150. At zoom 1 they are 0 and width - 1.
    pointer.x = std::min(pointer.x, static_cast<int>((xZoom - xShift) * (width - 1) + 0.5));
    // Rows grow downwards while positions grow upwards, hence 1 - yOffset in place of the offset.
    pointer.y =
        std::max(pointer.y, static_cast<int>(0.5 - (height - 1) * (yZoom - 1) * (1 - yOffset)));
    pointer.y = std::min(pointer.y,
        static_cast<int>((yZoom - (yZoom - 1) * (1 - yOffset)) * (height - 1) + 0.5));
    const Core::C2DRectangle frame = SpanZoomSelection(dragStart, pointer);
    selector.GetDrawer().SetSelection(frame);
    // At width 101 and zoom 1, a frame with x 25 and width 50 has its centre at pixel 50, position
    // 0.5.
    const double xCentre = ((frame.x + frame.width / 2.0) / (width - 1) + xShift) / xZoom;
    const double yCentre = (1 - (frame.y + frame.height / 2.0) / (height - 1) + yShift) / yZoom;
    // A frame 50 wide on a width of 101 multiplies the zoom by 2.02. One pixel or less keeps the
    // zoom, so a plain click on a zoomed view only recentres it.
    double newXZoom = xZoom * (frame.width > 1 ? width / frame.width : 1.0);
    double newYZoom = yZoom * (frame.height > 1 ? height / frame.height : 1.0);
    // The offsets below are worked out from the zooms the parameters kept. The requested ones
    // would misplace the centre whenever a limit cut them.
    newXZoom = SetZoomParamValue(selector.GetXZoomBinding(), newXZoom);
    newYZoom = SetZoomParamValue(selector.GetYZoomBinding(), newYZoom);
    // The frame's centre becomes the centre of the new window; at zoom 1 the offset means
    // nothing and stays.
    if (newXZoom != 1.0)
        SetZoomParamValue(selector.GetXOffsetBinding(), (newXZoom * xCentre - 0.5) / (newXZoom - 1));
    // Solves centre = ((zoom - 1) * offset + 0.5) / zoom for the offset; zoom 1 would divide by
    // zero.
    if (newYZoom != 1.0)
        SetZoomParamValue(selector.GetYOffsetBinding(), (newYZoom * yCentre - 0.5) / (newYZoom - 1));
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    if (isDragging)
    {
        isDragging = false;
        const Core::C2DSize size = GetSizeSource().GetSize();
        // ZoomInto divides by width - 1 and height - 1, so a smaller pad skips the zoom. The
        // captures from the press are still ended.
        if (size.width > 1 && size.height > 1)
            ZoomInto(event.GetPosition());
        EndFour();
        // An empty rectangle takes the place of the finished frame.
        selector.GetDrawer().SetSelection({event.GetPosition(), Core::C2DSize{0, 0}});
    }
    CMouseCoordinatesMouseControl::OnLeftButtonUp(event);
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonDown(const GUI::IMouseEvent&)
{
    BeginFour();
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonUp(const GUI::IMouseEvent&)
{
    // The reset waits for the release and falls inside the captures that the right press opened.
    ResetFour();
    EndFour();
}

CGUIXYZoomSelector::CGUIXYZoomSelector(Controls::Param* x, Controls::Param* y,
    Controls::Param* xZoom, Controls::Param* xOffset, Controls::Param* yZoom,
    Controls::Param* yOffset)
    : xBinding(x), yBinding(y), xZoomBinding(xZoom), yZoomBinding(yZoom),
      xOffsetBinding(xOffset), yOffsetBinding(yOffset),
      mouseControl(&CLightWidget::GetMouseHandler(), *this)
{
    // Connected only now that the drawer and the mouse control exist; the destructor disconnects
    // before they go.
    ConnectGraphics();
}

CGUIXYZoomSelector::~CGUIXYZoomSelector()
{
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
