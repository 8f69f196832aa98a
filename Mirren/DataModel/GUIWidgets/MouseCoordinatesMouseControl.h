// Publishes where the pointer is over a widget: each move sets an x and a y position, 0 at the
// left and bottom edges, 1 at the right and top edges, without opening a gesture.
#pragma once

#include "Mirren/GUI/MouseTarget.h"

namespace Mirren::Graphics
{
class IConst2DSize;
}

namespace Mirren::DataModel::Controls
{
class IParamControl;
}

namespace Mirren::DataModel::GUIWidgets
{

// Only the move is its own; every other event passes on. The size source (the widget's drawer)
// and the controls are not owned and outlive the control. GUI thread only.
class CMouseCoordinatesMouseControl : public GUI::CMouseTarget
{
public:
    CMouseCoordinatesMouseControl(GUI::IMouseTarget* next, const Graphics::IConst2DSize& size,
        Controls::IParamControl& x, Controls::IParamControl& y);
    CMouseCoordinatesMouseControl(const CMouseCoordinatesMouseControl&) = delete;
    CMouseCoordinatesMouseControl& operator=(const CMouseCoordinatesMouseControl&) = delete;
    ~CMouseCoordinatesMouseControl() override;

    // Passes on, then sets the positions of a point inside the widget; a point outside, or an
    // axis one pixel long, sets nothing on that axis.
    void OnMouseMove(const GUI::IMouseEvent& event) override;

protected:
    [[nodiscard]] const Graphics::IConst2DSize& GetSizeSource() const { return size; }

private:
    const Graphics::IConst2DSize& size;
    Controls::IParamControl& x;
    Controls::IParamControl& y;
};

} // namespace Mirren::DataModel::GUIWidgets
