// The ruler: a row or column of value labels, one for each even position step of an axis
// configuration, each the text its description gives the value at that position. It draws text
// only and annotates a slider, grid or graph configured the same way.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/Controls/ParamTextViewer.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"
#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "Mirren/GUI/LightWidgetBase.h"

#include <cstdint>

namespace Mirren::Graphics
{
class IFont;
}

namespace Mirren::DataModel::GUIWidgets
{

// The configuration must outlive the drawer. GUI thread only.
class CGUIRulerGraphics final : public Graphics::C2DGraphicsBase
{
public:
    explicit CGUIRulerGraphics(Controls::IParamViewerConfig& config);
    CGUIRulerGraphics(const CGUIRulerGraphics&) = delete;
    CGUIRulerGraphics& operator=(const CGUIRulerGraphics&) = delete;
    ~CGUIRulerGraphics() override;

    // Nothing without a description or with fewer than two visible positions. Labels run from
    // the default's position outwards to half a step beyond either end; values are limited to
    // the description's range before they are written.
    void Draw(Graphics::IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return true; }
    // The labels' opacity.
    bool SetOpacity(double alpha) override { return labelDrawer.SetOpacity(alpha); }
    [[nodiscard]] bool IsTransparent() override { return labelDrawer.IsTransparent(); }

    // Each asks for a full redraw only when the value changes. Non-zero: labels along the height.
    void SetVertical(int isVertical);
    // Free pixels at both ends of the axis.
    void SetMargin(int pixels);
    [[nodiscard]] int GetMargin() const { return margin; }
    // Each label centred on its position rather than starting at it.
    void SetCenteredLabels(bool isCentered);
    [[nodiscard]] bool HasCenteredLabels() const { return isCentered; }
    void SetColor(const Core::CColor& color);
    [[nodiscard]] Core::CColor GetColor() const { return labelDrawer.GetTextColor(); }
    // Takes a copy; always redraws.
    void SetFont(const Graphics::IFont& font);
    // Still owned by the ruler.
    [[nodiscard]] Graphics::IFont* GetFont() const { return labelDrawer.GetFont(); }
    // The drawer takes the height of the current label text, keeping its width; an empty
    // measure changes nothing.
    void FitHeightToLabel();

    // The labels' text format is the description's, through this viewer's converter.
    [[nodiscard]] Controls::CParamTextViewer& GetLabelViewer() { return labelViewer; }
    // The labels' alignment and font settings.
    [[nodiscard]] Graphics::CTextDrawer& GetLabelDrawer() { return labelDrawer; }

private:
    void OnConfigChanged() { InvalidateAll(); }
    // Where the label of position goes along the axis, before centring.
    [[nodiscard]] int GetLabelPlace(double position, int length, int span) const;

    std::int32_t isVertical = 0;
    Controls::IParamViewerConfig& config;
    Objects::CCaptureParam labelParam;
    std::int32_t margin = 0;
    bool isCentered = true;
    Controls::CParamTextViewer labelViewer;
    Graphics::CTextDrawer labelDrawer;
    Core::TCommand<CGUIRulerGraphics> redrawOnChange{this, &CGUIRulerGraphics::OnConfigChanged};
};

// The ruler widget over a configuration of its own; takes no mouse input.
class CGUIRuler final : public GUI::CLightWidget
{
public:
    // info may be null; it must outlive the widget or be replaced first.
    explicit CGUIRuler(const Objects::IConstParamInfo* info);
    ~CGUIRuler() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &graphics; }

    [[nodiscard]] Controls::CParamViewerConfig& GetConfig() { return config; }
    [[nodiscard]] CGUIRulerGraphics& GetRulerGraphics() { return graphics; }

private:
    Controls::CParamViewerConfig config;
    CGUIRulerGraphics graphics;
};

} // namespace Mirren::DataModel::GUIWidgets
