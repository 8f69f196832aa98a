// Opening a parameter fine-edit dialog over a widget, as the knob's double click and "E" key do.
#pragma once

#include "Mirren/Core/Geometry.h"

#include <memory>

namespace Mirren::GUI
{
class ILightWidget;
}

namespace Mirren::DataModel::Controls
{
class IParamControl;
}

namespace Mirren::DataModel::GUIWidgets
{

class CGUISysParamFineEditDialog;

// Deletes the dialog opened before, then opens a new one on the binding, owned by the widget's
// top-level window, top-most, at a point of the widget (its coordinates) on the screen, titled
// title (null or empty: the parameter's display name).
void OpenParamFineEditDialog(std::unique_ptr<CGUISysParamFineEditDialog>& dialog,
    GUI::ILightWidget& widget, Controls::IParamControl& binding, Core::C2DPoint at,
    const char* title = nullptr);

} // namespace Mirren::DataModel::GUIWidgets
