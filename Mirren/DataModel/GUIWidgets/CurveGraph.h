// The curve graph: one curve of the data model drawn as a line, a bar graph or a filled area, its
// input axis along the width (or the height, turned) and its value axis across, both mapped by
// the axis configurations of a curve viewer control. It only reads the curve.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/Controls/CurveViewer.h"
#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/GUI/LightWidgetBase.h"

#include <cstdint>

namespace Mirren::DataModel::GUIWidgets
{

// Draws what the viewer answers; the viewer must outlive the drawer. GUI thread only.
class CCurveGraphics final : public Graphics::C2DGraphicsBase
{
public:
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
    // Stored for the next drawing; no redraw is asked.
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override { return true; }

    // Each setter asks for a full redraw only when the value changes.
    void SetColor(const Core::CColor& newColor);
    [[nodiscard]] Core::CColor GetColor() const { return color; }
    // An EPenStyle; stored, lines stay solid.
    void SetPenStyle(int style);
    [[nodiscard]] int GetPenStyle() const { return penStyle; }
    // An EGraphStyle; other values draw nothing.
    void SetGraphStyle(int style);
    [[nodiscard]] int GetGraphStyle() const { return graphStyle; }
    void SetAntiAlias(bool isOn);
    [[nodiscard]] bool GetAntiAlias() const { return isAntiAliased; }
    // The surface's antialias mode while anti-aliasing is on (1 none, 4 fast, 6 best); setting 0
    // asks for no redraw.
    void SetAntiAliasMode(int mode);
    [[nodiscard]] int GetAntiAliasMode() const { return antiAliasMode; }
    // Samples per pixel along the input axis of a continuous axis; 0 draws nothing.
    void SetSampleRate(float rate);
    [[nodiscard]] float GetSampleRate() const { return sampleRate; }
    void SetLineWidth(double width);
    [[nodiscard]] double GetLineWidth() const { return lineWidth; }

    // How many pixels the zoom of the input (value) axis adds beyond the width (height).
    [[nodiscard]] double GetXExtraPixels() const;
    [[nodiscard]] double GetYExtraPixels() const;
    // Fires on a zoom change of either axis and on a resize; listeners read the getters.
    [[nodiscard]] Core::IEventProvider& GetExtraPixelsChangedEvent() { return extraPixelsChanged; }

private:
    void OnViewerChanged() { InvalidateAll(); }
    void OnExtraPixelsChanged() { extraPixelsChanged.Notify(); }
    // The viewer's unclamped position with non-finite ones moved off the area.
    [[nodiscard]] double GetCurvePosition(double inputPosition) const;

    Controls::ICurveViewer& viewer;
    Core::CColor color{0, 0, 0};
    std::int32_t penStyle = 0;
    std::int32_t graphStyle = kLine;
    Core::CEventProvider extraPixelsChanged;
    float sampleRate = 1.0f;
    double opacity = 1.0;
    bool isAntiAliased = false;
    std::int32_t antiAliasMode = 6;
    double lineWidth = 1.0;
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
