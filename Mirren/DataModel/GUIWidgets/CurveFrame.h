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

// What both curve scales are: a ruler on one axis of its own curve viewer; nothing until a curve
// is bound.
class CGUICurveRuler : public GUI::CLightWidget
{
public:
    ~CGUICurveRuler() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &graphics; }

    [[nodiscard]] Core::TIConnect<Controls::ConstCurve>& GetCurveConnection() { return viewer; }
    [[nodiscard]] Controls::CCurveViewer& GetViewer() { return viewer; }
    [[nodiscard]] CGUIRulerGraphics& GetRulerGraphics() { return graphics; }

protected:
    // The value axis, labelled up the height, or the input axis, along the width.
    CGUICurveRuler(Controls::ConstCurve* curve, bool isValueAxis);

private:
    Controls::CCurveViewer viewer;
    CGUIRulerGraphics graphics;
};

// Labels of a curve's input axis along the width.
class CGUIXCurveRuler final : public CGUICurveRuler
{
public:
    // curve may be null and be bound later.
    explicit CGUIXCurveRuler(Controls::ConstCurve* curve) : CGUICurveRuler(curve, false) {}
};

// Labels of a curve's value axis up the height.
class CGUIYCurveRuler final : public CGUICurveRuler
{
public:
    // curve may be null and be bound later.
    explicit CGUIYCurveRuler(Controls::ConstCurve* curve) : CGUICurveRuler(curve, true) {}
};

} // namespace Mirren::DataModel::GUIWidgets
