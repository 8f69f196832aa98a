/*
 * Turns a pointer move inside the widget into x and y positions from 0 to 1, after the event has
 * been passed on.
 */
#include "Mirren/DataModel/GUIWidgets/MouseCoordinatesMouseControl.h"

#include "Mirren/DataModel/2DSize.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/GUI/Events.h"

namespace Mirren::DataModel::GUIWidgets
{

CMouseCoordinatesMouseControl::CMouseCoordinatesMouseControl(GUI::IMouseTarget* next,
    const Graphics::IConst2DSize& size, Controls::IParamControl& x, Controls::IParamControl& y)
    : CMouseTarget(next), size(size), x(x), y(y)
{
}

CMouseCoordinatesMouseControl::~CMouseCoordinatesMouseControl() = default;

void CMouseCoordinatesMouseControl::OnMouseMove(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnMouseMove(event);
    const Core::C2DSize area = size.GetSize();
    const Core::C2DPoint at = event.GetPosition();
    if (at.x < 0 || at.y < 0 || at.x >= area.width || at.y >= area.height)
        return;
    // Dividing by width - 1 lets the last column reach exactly 1; a width of 1 would divide by
    // zero.
    if (area.width > 1)
        x.SetPosition(static_cast<double>(at.x) / (area.width - 1));
    // Rows count downwards, so y is flipped: at height 101, row 0 gives 1.0 and row 100 gives 0.0.
    if (area.height > 1)
        y.SetPosition(static_cast<double>(area.height - 1 - at.y) / (area.height - 1));
}

} // namespace Mirren::DataModel::GUIWidgets
