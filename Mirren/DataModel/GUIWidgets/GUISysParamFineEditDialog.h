// The small frame window in which the user types the value of one parameter in a system edit
// box: Enter, or the focus leaving the box or the window, commits and closes it; Escape closes it
// without a change. A commit that changes the text is one gesture on the widget's parameter
// binding, as a drag of the widget is; a visit that commits nothing makes none.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamTextEditBox.h"
#include "Mirren/DataModel/GUIWidgets/SysFineEditDialogBase.h"

namespace Mirren::DataModel::Controls
{
class IParamControl;
}

namespace Mirren::DataModel::GUIWidgets
{

// The box follows the binding's parameter, also when the binding is bound to another one while
// the window is open. The binding is not owned and must outlive the dialog. GUI thread only.
class CGUISysParamFineEditDialog final : public CSysFineEditDialogBase
{
public:
    explicit CGUISysParamFineEditDialog(Controls::IParamControl& binding);
    ~CGUISysParamFineEditDialog() override;

    [[nodiscard]] CGUISysParamTextEditBox& GetEditBox() { return editBox; }
    // The title the window takes when it is created, as the editor names the control; null or
    // empty for the parameter's display name.
    void SetTitleText(const char* title) { titleText = title != nullptr ? title : ""; }

    // Connects the box to the binding's parameter, titles the window (the title given, else the
    // parameter's display name) and builds the box in the window's content, focused, its text
    // selected. False, with no box, without a content widget.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // Disconnects the box.
    void OnDestroy(const GUI::IEvent& event) override;

private:
    void OnBindingParamChanged();

    CGUISysParamTextEditBox editBox;
    Core::TCommand<CGUISysParamFineEditDialog> paramChangeCommand{this,
        &CGUISysParamFineEditDialog::OnBindingParamChanged};
    Controls::IParamControl& binding;
    Core::CCharString titleText;
};

} // namespace Mirren::DataModel::GUIWidgets
