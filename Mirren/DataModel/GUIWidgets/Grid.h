// The grid: vertical and horizontal lines at the positions two axis configurations give to even
// steps from their descriptions' defaults, with distinct origin lines and optional subdivisions,
// so that it lines up with knobs, sliders, rulers and graphs configured the same way.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"
#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/GUI/LightWidgetBase.h"

#include <cstdint>

namespace Mirren::DataModel::GUIWidgets
{

// The configurations must outlive the drawer. Pen styles are stored; every line is solid.
// GUI thread only.
class CGridGraphics final : public Graphics::C2DGraphicsBase
{
public:
    // x gives the columns of the vertical lines, y the rows of the horizontal ones.
    CGridGraphics(Controls::IParamViewerConfig& xConfig, Controls::IParamViewerConfig& yConfig);
    CGridGraphics(const CGridGraphics&) = delete;
    CGridGraphics& operator=(const CGridGraphics&) = delete;
    ~CGridGraphics() override;

    // The y origin line first, then the horizontal lines, then the vertical lines, and the x
    // origin line last, on top. An axis with fewer than two visible positions draws no lines; one
    // visible x position still draws the x origin line.
    void Draw(Graphics::IDrawSurface& surface) override;
    // The whole rectangle is the grid.
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return true; }
    // Stored for the next drawing; no redraw is asked.
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override { return true; }

    // Each setter asks for a full redraw only when the value changes.
    void SetShowXLines(bool isShown);
    void SetShowYLines(bool isShown);
    void SetColor(const Core::CColor& newColor);
    void SetOriginColor(const Core::CColor& newColor);
    void SetSubdivColor(const Core::CColor& newColor);
    // EPenStyle values.
    void SetPenStyle(int style);
    void SetOriginPenStyle(int style);
    void SetSubdivPenStyle(int style);
    void SetLineWidth(double width);
    void SetOriginLineWidth(double width);
    void SetSubdivLineWidth(double width);
    [[nodiscard]] Core::CColor GetColor() const { return mainStyle.color; }
    [[nodiscard]] Core::CColor GetOriginColor() const { return originStyle.color; }
    [[nodiscard]] Core::CColor GetSubdivColor() const { return subdivStyle.color; }
    [[nodiscard]] double GetLineWidth() const { return mainStyle.width; }
    [[nodiscard]] double GetOriginLineWidth() const { return originStyle.width; }
    [[nodiscard]] double GetSubdivLineWidth() const { return subdivStyle.width; }
    // Lines between two main lines.
    void SetXSubdivCount(int count);
    void SetYSubdivCount(int count);
    [[nodiscard]] int GetXSubdivCount() const { return xSubdivCount; }
    [[nodiscard]] int GetYSubdivCount() const { return ySubdivCount; }

    // How many pixels the zoom of the x (y) configuration adds beyond the width (height).
    [[nodiscard]] double GetXExtraPixels() const;
    [[nodiscard]] double GetYExtraPixels() const;
    // Fires on a zoom change of either configuration and on a resize.
    [[nodiscard]] Core::IEventProvider& GetExtraPixelsChangedEvent() { return extraPixelsChanged; }

private:
    // What a kind of line is drawn with.
    struct CLineStyle
    {
        Core::CColor color{0, 0, 0};
        std::int32_t penStyle = 0;
        double width = 1.0;
    };

    void OnConfigChanged() { InvalidateAll(); }
    void OnExtraPixelsChanged() { extraPixelsChanged.Notify(); }
    void SetStyleColor(CLineStyle& style, const Core::CColor& newColor);
    void SetStylePen(CLineStyle& style, int penStyle);
    void SetStyleWidth(CLineStyle& style, double width);
    void DrawVerticalLines(Graphics::IDrawSurface& surface, double count, double origin);
    void DrawHorizontalLines(Graphics::IDrawSurface& surface, double count, double origin);
    void DrawColumn(Graphics::IDrawSurface& surface, const CLineStyle& style, int column);
    void DrawRow(Graphics::IDrawSurface& surface, const CLineStyle& style, int row);

    Controls::IParamViewerConfig& xConfig;
    Controls::IParamViewerConfig& yConfig;
    bool isShowingXLines = true;
    bool isShowingYLines = true;
    CLineStyle mainStyle;
    CLineStyle originStyle;
    CLineStyle subdivStyle;
    Core::CEventProvider extraPixelsChanged;
    std::int32_t xSubdivCount = 0;
    std::int32_t ySubdivCount = 0;
    Core::TCommand<CGridGraphics> extraPixelsCommand{this, &CGridGraphics::OnExtraPixelsChanged};
    Core::TCommand<CGridGraphics> redrawOnChange{this, &CGridGraphics::OnConfigChanged};
    double opacity = 1.0;
};

// The grid widget over two configurations of its own; takes no mouse input.
class CGUIGrid final : public GUI::CLightWidget
{
public:
    // Either description may be null; each must outlive the widget or be replaced first.
    CGUIGrid(const Objects::IConstParamInfo* xInfo, const Objects::IConstParamInfo* yInfo);
    ~CGUIGrid() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &graphics; }

    [[nodiscard]] Controls::CParamViewerConfig& GetXConfig() { return xConfig; }
    [[nodiscard]] Controls::CParamViewerConfig& GetYConfig() { return yConfig; }
    [[nodiscard]] CGridGraphics& GetGridGraphics() { return graphics; }

private:
    Controls::CParamViewerConfig xConfig;
    Controls::CParamViewerConfig yConfig;
    CGridGraphics graphics;
};

} // namespace Mirren::DataModel::GUIWidgets
