// The parameter fine-edit dialog: its binding, its gesture and its title.
#include "Mirren/DataModel/GUIWidgets/GUISysParamFineEditDialog.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::DataModel::GUIWidgets
{

namespace ParamFineEditDetail
{
constexpr int kEditBoxWidth = 110;
} // namespace ParamFineEditDetail

// The base is constructed before the editBox member, so its constructor may keep the reference but
// must not use the box yet.
CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(Controls::IParamControl& paramBinding)
    : CSysFineEditDialogBase(editBox), binding(paramBinding)
{
    binding.GetParamInfoChangedEvent().AddListener(paramChangeCommand);
    editBox.SetWriteGesture(&binding);
    SetWidth(ParamFineEditDetail::kEditBoxWidth);
}

CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog()
{
    // Has to run in this destructor: once the base's begins, the edit box is gone and a virtual
    // call no longer reaches this class's OnDestroy.
    DestroyWhileWhole();
    binding.GetParamInfoChangedEvent().RemoveListener(paramChangeCommand);
}

bool CGUISysParamFineEditDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
    // With no parameter yet the box opens unconnected, and OnBindingParamChanged connects it
    // later.
    if (binding.GetParam() != nullptr)
        editBox.GetParamControl().Connect(binding.GetParam());
    const Objects::IConstParamInfo* const info = binding.GetParamInfo();
    const Core::CCharString title = !titleText.IsEmpty() ? titleText
                                    : info != nullptr   ? ReadDisplayName(*info)
                                                        : Core::CCharString("");
    if (!OpenEditBox(event, title.c_str()))
    {
        // The box was connected before the attempt to open it, so a failure undoes that.
        editBox.GetParamControl().Disconnect();
        return false;
    }
    return true;
}

void CGUISysParamFineEditDialog::OnDestroy(const GUI::IEvent& event)
{
    // The box lets go of the parameter before it is taken down.
    editBox.GetParamControl().Disconnect();
    CloseEditBox(event);
}

void CGUISysParamFineEditDialog::OnBindingParamChanged()
{
    if (binding.GetParam() != nullptr)
        editBox.GetParamControl().Connect(binding.GetParam());
    else
        editBox.GetParamControl().Disconnect();
}

} // namespace Mirren::DataModel::GUIWidgets
