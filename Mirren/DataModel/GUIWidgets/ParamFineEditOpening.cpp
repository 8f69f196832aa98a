/*
 * Replaces the caller's fine-edit dialog with a new one that is set up while hidden and shown
 * last.
 */
#include "Mirren/DataModel/GUIWidgets/ParamFineEditOpening.h"

#include "Mirren/DataModel/GUIWidgets/GUISysParamFineEditDialog.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/Widget.h"

namespace Mirren::DataModel::GUIWidgets
{

void OpenParamFineEditDialog(std::unique_ptr<CGUISysParamFineEditDialog>& dialog,
    GUI::ILightWidget& widget, Controls::IParamControl& binding, Core::C2DPoint at,
    const char* title)
{
    // Destroys the old dialog first; the assignment below alone would construct the new one while
    // the old still existed.
    dialog.reset();
    dialog = std::make_unique<CGUISysParamFineEditDialog>(binding);
    dialog->SetTitleText(title);
    if (GUI::IWidget* const parent = widget.GetParentWidget())
        dialog->SetAnchorWindow(parent->GetNativeHandle());
    dialog->SetVisible(false);
    dialog->Create(widget.GetOwnerWindowHandle());
    Core::C2DPoint origin;
    widget.GetScreenPosition(origin);
    // The point is relative to the widget: an origin of (200, 100) and a point (5, 5) give (205,
    // 105).
    dialog->SetPosition({origin.x + at.x, origin.y + at.y});
    dialog->SetTopMost();
    dialog->SetVisible(true);
}

} // namespace Mirren::DataModel::GUIWidgets
