// The curve graph: one curve of the data model drawn as a line, a bar graph or a filled area, its
// input axis along the width (or the height, turned) and its value axis across, both mapped by
// the axis configurations of a curve viewer control. It only reads the curve.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/CurveViewer.h"
#include "Mirren/DataModel/GUIWidgets/GraphDrawerBase.h"
#include "Mirren/GUI/LightWidgetBase.h"

#include <cstdint>

namespace Mirren::DataModel::GUIWidgets
{

// Draws what the viewer answers; the viewer must outlive the drawer. GUI thread only.
class CCurveGraphics final : public CGraphDrawerBase
{
public:
    // Set through SetGraphStyle; other values draw nothing.
    enum EGraphStyle : std::int32_t
    {
        kLine = 0,
        kBarGraph = 1,
        kFilled = 2,
    };

    explicit CCurveGraphics(Controls::ICurveViewer& viewer);
    CCurveGraphics(const CCurveGraphics&) = delete;
    CCurveGraphics& operator=(const CCurveGraphics&) = delete;
    ~CCurveGraphics() override;

    // Only the samples inside the surface's clip extents, and one step on each side, are
    // evaluated. A position that is not finite is drawn at 2 when positive, else at -1, so that
    // it lies off the area.
    void Draw(Graphics::IDrawSurface& surface) override;
    // In widget pixels. A line graph is hit within two rows above and one below the curve; a bar
    // or filled graph between the curve and the origin row. Vertical graphs swap the axes.
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // Samples per pixel along the input axis of a continuous axis; 0 draws nothing. Asks for a
    // full redraw only when the value changes.
    void SetSampleRate(float rate);
    [[nodiscard]] float GetSampleRate() const { return sampleRate; }

    // How many pixels the zoom of the input (value) axis adds beyond the width (height).
    [[nodiscard]] double GetXExtraPixels() const;
    [[nodiscard]] double GetYExtraPixels() const;

private:
    void OnViewerChanged() { InvalidateAll(); }
    void OnExtraPixelsChanged() { NotifyExtraPixelsChanged(); }
    // The viewer's unclamped position with non-finite ones moved off the area.
    [[nodiscard]] double GetCurvePosition(double inputPosition) const;

    Controls::ICurveViewer& viewer;
    float sampleRate = 1.0f;
    Core::TCommand<CCurveGraphics> redrawOnChange{this, &CCurveGraphics::OnViewerChanged};
    Core::TCommand<CCurveGraphics> extraPixelsCommand{this, &CCurveGraphics::OnExtraPixelsChanged};
};

// The curve graph widget: takes no mouse input. A builder binds the curve through
// GetCurveConnection and configures the axes and orientation on GetViewer.
class CGUICurveViewer final : public GUI::CLightWidget
{
public:
    CGUICurveViewer();
    ~CGUICurveViewer() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &graphics; }

    [[nodiscard]] Core::TIConnect<Controls::ConstCurve>& GetCurveConnection() { return viewer; }
    [[nodiscard]] Controls::CCurveViewer& GetViewer() { return viewer; }
    [[nodiscard]] CCurveGraphics& GetCurveGraphics() { return graphics; }

private:
    Controls::CCurveViewer viewer;
    CCurveGraphics graphics;
};

} // namespace Mirren::DataModel::GUIWidgets
