// The light widget that shows a model string as text, read-only.
#pragma once

#include "Mirren/DataModel/Controls/StringViewer.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Built unbound or bound; a builder binds it later through GetViewer and sets the text
// attributes on GetTextDrawer. Unbound it shows no text. GUI thread only.
class CGUIStringViewer final : public GUI::CLightWidget
{
public:
    // string may be null. transparent: no background behind the text; fitsText: the widget
    // takes the size of its text at each change.
    CGUIStringViewer(Controls::ConstString* string, bool transparent, bool fitsText);
    ~CGUIStringViewer() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &textDrawer; }

    [[nodiscard]] Controls::CStringViewer& GetViewer() { return viewer; }
    [[nodiscard]] Graphics::CTextDrawer& GetTextDrawer() { return textDrawer; }

private:
    Controls::CStringViewer viewer;
    Graphics::CTextDrawer textDrawer;
};

} // namespace Mirren::DataModel::GUIWidgets
