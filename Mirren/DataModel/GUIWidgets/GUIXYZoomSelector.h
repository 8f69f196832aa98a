// A pad over a two-dimensional view: the pointer's place is published as the x and y positions,
// a left drag draws a selection frame and zooms into it on release through four zoom and offset
// parameters, and a reset press or the right button resets the four.
#pragma once

#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/MouseCoordinatesMouseControl.h"
#include "Mirren/DataModel/GUIWidgets/XYZoomSelectorGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

class CGUIXYZoomSelector;

// The four zoom and offset parameters are captured from the press to the release, in the order
// x-zoom, y-zoom, x-offset, y-offset; x and y are never captured. The selector is not owned and
// outlives the control. GUI thread only.
class CGUIXYZoomSelectorMouseControl final : public CMouseCoordinatesMouseControl
{
public:
    CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* next, CGUIXYZoomSelector& selector);
    ~CGUIXYZoomSelectorMouseControl() override;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    // Neither right handler passes the event on.
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    // Always true; the drag also moves x and y as a pointer move does.
    bool OnMouseDrag(const GUI::IMouseEvent& event) override;

    // A modifier number of GUI::ModifierKey: 0 Alt, 3 Ctrl.
    void SetResetModifierKey(int key) { resetModifierKey = key; }

private:
    void BeginFour();
    void EndFour();
    void ResetFour();
    // Zooms into the rectangle of the drag start and the pointer, clamped to the ranges.
    void ZoomInto(Core::C2DPoint pointer);

    CGUIXYZoomSelector& selector;
    Core::C2DPoint dragStart{0, 0};
    bool isDragging = false;
    int resetModifierKey = 0;
};

// Reads the current view window from the zoom and offset of its own x and y bindings and writes
// the four zoom and offset parameters as values. The parameters may be null and bound later. GUI
// thread only.
class CGUIXYZoomSelector final : public GUI::CLightWidget
{
public:
    CGUIXYZoomSelector(Controls::Param* x, Controls::Param* y, Controls::Param* xZoom,
        Controls::Param* xOffset, Controls::Param* yZoom, Controls::Param* yOffset);
    ~CGUIXYZoomSelector() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return mouseControl; }

    [[nodiscard]] Controls::CParamControl& GetXBinding() { return xBinding; }
    [[nodiscard]] Controls::CParamControl& GetYBinding() { return yBinding; }
    [[nodiscard]] Controls::CParamControl& GetXZoomBinding() { return xZoomBinding; }
    [[nodiscard]] Controls::CParamControl& GetYZoomBinding() { return yZoomBinding; }
    [[nodiscard]] Controls::CParamControl& GetXOffsetBinding() { return xOffsetBinding; }
    [[nodiscard]] Controls::CParamControl& GetYOffsetBinding() { return yOffsetBinding; }
    [[nodiscard]] CGUIXYZoomSelectorGraphics& GetDrawer() { return drawer; }
    [[nodiscard]] CGUIXYZoomSelectorMouseControl& GetMouseControl() { return mouseControl; }

private:
    Controls::CParamControl xBinding;
    Controls::CParamControl yBinding;
    Controls::CParamControl xZoomBinding;
    Controls::CParamControl yZoomBinding;
    Controls::CParamControl xOffsetBinding;
    Controls::CParamControl yOffsetBinding;
    CGUIXYZoomSelectorGraphics drawer;
    CGUIXYZoomSelectorMouseControl mouseControl;
};

} // namespace Mirren::DataModel::GUIWidgets
