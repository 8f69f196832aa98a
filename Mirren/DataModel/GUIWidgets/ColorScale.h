// The colour scale: a strip showing, along its length, the colour each value of a parameter
// description is given, from a low colour at the minimum to a high colour at the maximum. The
// legend of colour-mapped views; positions follow the description's viewer configuration.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"
#include "Mirren/DataModel/GUIWidgets/HSVColor.h"
#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/GUI/LightWidgetBase.h"

#include <cstdint>

namespace Mirren::DataModel::GUIWidgets
{

// The colours are computed once per visible position (or per pixel of a continuous axis) into
// a strip bitmap that the surface stretches over the drawer with bilinear filtering. The
// configuration must outlive the drawer. GUI thread only.
class CColorScaleGraphics final : public Graphics::C2DGraphicsBase
{
public:
    explicit CColorScaleGraphics(Controls::IParamViewerConfig& config);
    CColorScaleGraphics(const CColorScaleGraphics&) = delete;
    CColorScaleGraphics& operator=(const CColorScaleGraphics&) = delete;
    ~CColorScaleGraphics() override;

    // Nothing while the configuration has no description or fewer than two positions are
    // visible; otherwise the strip covers the whole drawer.
    void Draw(Graphics::IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return true; }
    // Written into every pixel of the strip from the next drawing on; no redraw is asked.
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override { return false; }

    // Each asks for a full redraw.
    void SetLowColor(const Core::CColor& color);
    void SetHighColor(const Core::CColor& color);
    // Non-zero: low to high from bottom to top; 0: from left to right. A redraw when it changes.
    void SetVertical(int isVertical);

    // The computed colours: pixel i of the first row (or of the first column when vertical) is
    // sample i, alpha in the top byte over red, green and blue, not premultiplied.
    [[nodiscard]] const Graphics::CDIBBitmap& GetStrip() const { return strip; }

private:
    void OnConfigChanged() { InvalidateAll(); }
    // Fills the first count pixels of the strip, enlarging it first when it is shorter than
    // length.
    void FillStrip(int count, int length);

    Core::TCommand<CColorScaleGraphics> redrawOnChange{this,
                                                       &CColorScaleGraphics::OnConfigChanged};
    std::int32_t isVertical = 0;
    Controls::IParamViewerConfig& config;
    CHSVColor low;
    CHSVColor high{0.0, 0.0, 255.0};
    Graphics::CDIBBitmap strip{Core::C2DSize{0, 0}};
    double opacity = 1.0;
};

// The colour scale widget over a configuration of its own; takes no mouse input.
class CGUIColorScaleViewer final : public GUI::CLightWidget
{
public:
    // The description may be null; it must outlive the widget or be replaced first.
    explicit CGUIColorScaleViewer(const Objects::IConstParamInfo* info);
    ~CGUIColorScaleViewer() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &graphics; }

    [[nodiscard]] Controls::CParamViewerConfig& GetConfig() { return config; }
    [[nodiscard]] CColorScaleGraphics& GetScaleGraphics() { return graphics; }

private:
    Controls::CParamViewerConfig config;
    CColorScaleGraphics graphics;
};

} // namespace Mirren::DataModel::GUIWidgets
