// A light widget that shows a text of its own: labels of skins and dialogs.
#pragma once

#include "Mirren/DataModel/CaptureText.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::GUI::LightWidgets
{

// The text starts empty and is written through GetText().SetValue; the drawer lays it out again
// at each change. GUI thread only.
class CTextLightWidget final : public CLightWidget
{
public:
    // isTransparent: only the text is painted, else the background first over the whole area.
    // fitsText: the widget takes the size of its text at each change, else keeps the size given.
    CTextLightWidget(bool isTransparent, bool fitsText);
    ~CTextLightWidget() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &textDrawer; }

    [[nodiscard]] DataModel::CCaptureText& GetText() { return text; }
    // For the caller's font, colour and alignment settings.
    [[nodiscard]] Graphics::CTextDrawer& GetTextDrawer() { return textDrawer; }

private:
    DataModel::CCaptureText text;
    Graphics::CTextDrawer textDrawer;
};

} // namespace Mirren::GUI::LightWidgets
