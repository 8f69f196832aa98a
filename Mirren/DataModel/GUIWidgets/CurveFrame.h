// The widgets that frame a curve graph with the same axis mapping: a grid over both axes of a
// curve, a scale labelling its input axis along the width and one labelling its value axis up
// the height. Each holds its own curve viewer control bound to the graph's curve.
#pragma once

#include "Mirren/DataModel/Controls/CurveViewer.h"
#include "Mirren/DataModel/GUIWidgets/Grid.h"
#include "Mirren/DataModel/GUIWidgets/Ruler.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Grid lines at the curve's input (x) and value (y) axis positions; takes no mouse input.
class CGUICurveGridViewer final : public GUI::CLightWidget
{
public:
    // curve may be null and be bound later.
    explicit CGUICurveGridViewer(Controls::ConstCurve* curve);
    ~CGUICurveGridViewer() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &graphics; }

    [[nodiscard]] Core::TIConnect<Controls::ConstCurve>& GetCurveConnection() { return viewer; }
    [[nodiscard]] Controls::CCurveViewer& GetViewer() { return viewer; }
    [[nodiscard]] CGridGraphics& GetGridGraphics() { return graphics; }

private:
    Controls::CCurveViewer viewer;
    CGridGraphics graphics;
};

// Labels of a curve's input axis along the width; nothing until a curve is bound.
class CGUIXCurveRuler final : public GUI::CLightWidget
{
public:
    explicit CGUIXCurveRuler(Controls::ConstCurve* curve);
    ~CGUIXCurveRuler() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &graphics; }

    [[nodiscard]] Core::TIConnect<Controls::ConstCurve>& GetCurveConnection() { return viewer; }
    [[nodiscard]] Controls::CCurveViewer& GetViewer() { return viewer; }
    [[nodiscard]] CGUIRulerGraphics& GetRulerGraphics() { return graphics; }

private:
    Controls::CCurveViewer viewer;
    CGUIRulerGraphics graphics;
};

// Labels of a curve's value axis up the height; nothing until a curve is bound.
class CGUIYCurveRuler final : public GUI::CLightWidget
{
public:
    explicit CGUIYCurveRuler(Controls::ConstCurve* curve);
    ~CGUIYCurveRuler() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &graphics; }

    [[nodiscard]] Core::TIConnect<Controls::ConstCurve>& GetCurveConnection() { return viewer; }
    [[nodiscard]] Controls::CCurveViewer& GetViewer() { return viewer; }
    [[nodiscard]] CGUIRulerGraphics& GetRulerGraphics() { return graphics; }

private:
    Controls::CCurveViewer viewer;
    CGUIRulerGraphics graphics;
};

} // namespace Mirren::DataModel::GUIWidgets
