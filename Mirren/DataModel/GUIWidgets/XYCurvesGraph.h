// The XY curves graph: a parametric figure of two curves sampled at the same input positions, the
// x curve's value across the width and the y curve's up the height, drawn as dots or as a chain
// of segments. Each curve is seen through its own curve viewer control.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/CurveViewer.h"
#include "Mirren/DataModel/GUIWidgets/GraphDrawerBase.h"
#include "Mirren/GUI/LightWidgetBase.h"

#include <cstdint>

namespace Mirren::DataModel::GUIWidgets
{

// The viewers must outlive the drawer. GUI thread only.
class CXYCurvesGraphics final : public CGraphDrawerBase
{
public:
    // Set through SetGraphStyle; any value but kCurve draws dots, squares as wide as the line.
    enum EGraphStyle : std::int32_t
    {
        kDots = 0,
        kCurve = 1,
    };

    CXYCurvesGraphics(Controls::ICurveViewer& xViewer, Controls::ICurveViewer& yViewer);
    CXYCurvesGraphics(const CXYCurvesGraphics&) = delete;
    CXYCurvesGraphics& operator=(const CXYCurvesGraphics&) = delete;
    ~CXYCurvesGraphics() override;

    // Evaluates both curves at every one of the positions; the points are drawn where their
    // positions fall, without any limit.
    void Draw(Graphics::IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return true; }
    // How many input positions are sampled, both ends included; fewer than 2 draw nothing. Asks
    // for a full redraw only when the value changes.
    void SetPositionsCount(int count);
    [[nodiscard]] int GetPositionsCount() const { return positionsCount; }

    // How many pixels the zoom of the x (y) curve's value axis adds beyond the width (height).
    [[nodiscard]] double GetXExtraPixels() const;
    [[nodiscard]] double GetYExtraPixels() const;

private:
    void OnViewerChanged() { InvalidateAll(); }
    void OnExtraPixelsChanged() { NotifyExtraPixelsChanged(); }

    Controls::ICurveViewer& xViewer;
    Controls::ICurveViewer& yViewer;
    std::int32_t positionsCount = 1024;
    Core::TCommand<CXYCurvesGraphics> extraPixelsCommand{this,
        &CXYCurvesGraphics::OnExtraPixelsChanged};
    Core::TCommand<CXYCurvesGraphics> redrawOnChange{this, &CXYCurvesGraphics::OnViewerChanged};
};

// The XY curves widget: two curve viewer controls and the drawer; takes no mouse input.
class CXYCurvesViewer final : public GUI::CLightWidget
{
public:
    // Either curve may be null and be bound later through its viewer.
    CXYCurvesViewer(Controls::ConstCurve* xCurve, Controls::ConstCurve* yCurve);
    ~CXYCurvesViewer() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &graphics; }

    [[nodiscard]] Controls::CCurveViewer& GetXViewer() { return xViewer; }
    [[nodiscard]] Controls::CCurveViewer& GetYViewer() { return yViewer; }
    [[nodiscard]] CXYCurvesGraphics& GetXYCurvesGraphics() { return graphics; }

private:
    Controls::CCurveViewer xViewer;
    Controls::CCurveViewer yViewer;
    CXYCurvesGraphics graphics;
};

} // namespace Mirren::DataModel::GUIWidgets
