// The small frame window in which the user types the value of one parameter in a system edit
// box: the whole time its window is open is one gesture on the widget's parameter binding; Enter,
// or the focus leaving the box or the window, commits and closes it.
#pragma once

#include "Mirren/DataModel/GUIWidgets/GUISysParamTextEditBox.h"
#include "Mirren/DataModel/GUIWidgets/SysFineEditDialogBase.h"

namespace Mirren::DataModel::Controls
{
class IParamControl;
}

namespace Mirren::DataModel::GUIWidgets
{

// The box follows the binding's parameter, also when the binding is bound to another one while
// the window is open. Deleting the dialog while its window is open ends the gesture first. The
// binding is not owned and must outlive the dialog. GUI thread only.
class CGUISysParamFineEditDialog final : public CSysFineEditDialogBase
{
public:
    explicit CGUISysParamFineEditDialog(Controls::IParamControl& binding);
    ~CGUISysParamFineEditDialog() override;

    [[nodiscard]] CGUISysParamTextEditBox& GetEditBox() { return editBox; }

    // Connects the box to the binding's parameter, titles the window with the parameter's
    // display name, builds the box in the window's content, focused, its text selected, and
    // begins the gesture on the binding. False, with no box, without a content widget.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // Disconnects the box and ends the gesture.
    void OnDestroy(const GUI::IEvent& event) override;

private:
    void OnBindingParamChanged();
    void BeginGesture();

    CGUISysParamTextEditBox editBox;
    Core::TCommand<CGUISysParamFineEditDialog> paramChangeCommand{this,
        &CGUISysParamFineEditDialog::OnBindingParamChanged};
    Controls::IParamControl& binding;
    bool isGestureOpen = false;
};

} // namespace Mirren::DataModel::GUIWidgets
