// A light widget that fills its area with one colour, and so takes the mouse everywhere in it:
// the plain widget that input, drag and drop and attribute tests put in a harness.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Corvex::Testing
{

class CSolidBoxLightWidget final : public Mirren::GUI::CLightWidget
{
public:
    explicit CSolidBoxLightWidget(Mirren::Core::C2DSize size = {40, 40},
                                  Mirren::Core::CColor color = Mirren::Core::CColor(90, 90, 90))
        : drawer(color, true)
    {
        drawer.SetSize(size);
        ConnectGraphics();
    }
    ~CSolidBoxLightWidget() override { DisconnectGraphics(); }
    CSolidBoxLightWidget(const CSolidBoxLightWidget&) = delete;
    CSolidBoxLightWidget& operator=(const CSolidBoxLightWidget&) = delete;

    using CLightWidget::GetGraphics;
    Mirren::Graphics::I2DGraphics* GetGraphics() override { return &drawer; }

private:
    Mirren::Graphics::CColorDrawer drawer;
};

} // namespace Corvex::Testing
