// The light widget that shows a parameter as text: a parameter text viewer drawn by a text drawer.
// It takes no mouse input, so clicks reach what lies below it.
#pragma once

#include "Mirren/DataModel/Controls/ParamTextViewer.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Built unbound or bound; a builder binds it later through GetViewer's connection face and sets
// the text attributes on GetTextDrawer and the format on the viewer's converter. GUI thread only.
class CGUIParamTextWidget final : public GUI::CLightWidget
{
public:
    // param may be null. fitsText: the widget takes the size of its text at each change.
    CGUIParamTextWidget(Controls::ConstParam* param, bool fitsText);
    ~CGUIParamTextWidget() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &textDrawer; }

    [[nodiscard]] Controls::CParamTextViewer& GetViewer() { return viewer; }
    [[nodiscard]] Graphics::CTextDrawer& GetTextDrawer() { return textDrawer; }

private:
    Controls::CParamTextViewer viewer;
    Graphics::CTextDrawer textDrawer;
};

} // namespace Mirren::DataModel::GUIWidgets
