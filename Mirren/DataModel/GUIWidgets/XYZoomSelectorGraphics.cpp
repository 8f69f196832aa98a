/*
 * Draws a selection frame at a movable position and asks for redraws when the selection changes.
 * The frame holds the size and this class the corner, so moving the selection does not touch the
 * frame. Redraw requests, its own and the frame's, leave through RequestRedraw.
 */
#include "Mirren/DataModel/GUIWidgets/XYZoomSelectorGraphics.h"

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Graphics/DrawSurface.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIXYZoomSelectorGraphics::CGUIXYZoomSelectorGraphics()
{
    frame.GetRedrawEvents().AddListener(redrawForwarder);
}

CGUIXYZoomSelectorGraphics::~CGUIXYZoomSelectorGraphics()
{
    frame.GetRedrawEvents().RemoveListener(redrawForwarder);
}

void CGUIXYZoomSelectorGraphics::Draw(Graphics::IDrawSurface& surface)
{
    surface.SaveState();
    // The shift places the frame's own origin at the selection's corner; RestoreState undoes it
    // for later drawing.
    surface.GetTransform().Translate(selectionPosition.x, selectionPosition.y);
    frame.Draw(surface);
    surface.RestoreState();
}

void CGUIXYZoomSelectorGraphics::SetSelection(const Core::C2DRectangle& selection)
{
    // Taken before any change, so that the area being left can be repainted along with the new
    // one.
    const Core::C2DRectangle old = GetSelection();
    const Core::C2DPoint corner{selection.x, selection.y};
    const Core::C2DSize size{selection.width, selection.height};
    const bool isMoved = corner != selectionPosition;
    const bool isResized = size != frame.GetSize();
    if (!isMoved && !isResized)
        return;
    if (isMoved)
        selectionPosition = corner;
    if (isResized)
        frame.SetSize(size);
    RequestRedraw(old);
    RequestRedraw(GetSelection());
}

void CGUIXYZoomSelectorGraphics::ForwardRedraw(const Core::C2DRectangle& area)
{
    RequestRedraw(area);
}

void CGUIXYZoomSelectorGraphics::RequestRedraw(const Core::C2DRectangle& area)
{
    dynamic_cast<Core::TIArgNotify<const Core::C2DRectangle&>&>(GetRedrawEvents()).Notify(area);
}

} // namespace Mirren::DataModel::GUIWidgets
