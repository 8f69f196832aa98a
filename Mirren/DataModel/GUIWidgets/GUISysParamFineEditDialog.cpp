// The parameter fine-edit dialog: its binding, its gesture and its title.
#include "Mirren/DataModel/GUIWidgets/GUISysParamFineEditDialog.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Runtime/TypeIds.h"

#include <memory>

namespace Mirren::DataModel::GUIWidgets
{

namespace ParamFineEditDetail
{
constexpr int kEditBoxWidth = 110;

using ConstStringObject = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;

// The metadata entry "display_name" when the description has one, else its name.
Core::CCharString TitleOf(const Objects::IConstParamInfo& info)
{
    const Runtime::IClonableNamedObjectsFactory* const metadata = info.GetMetadata();
    if (metadata != nullptr)
    {
        const std::unique_ptr<ConstStringObject> entry(static_cast<ConstStringObject*>(
            metadata->CreateObject("display_name",
                Runtime::TTypeIds<ConstStringObject>::GetInterfaceId(), nullptr)));
        if (entry != nullptr)
            return Core::CCharString(entry->GetValue());
    }
    return Core::CCharString(info.GetName());
}
} // namespace ParamFineEditDetail

CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(Controls::IParamControl& paramBinding)
    : CSysFineEditDialogBase(editBox), binding(paramBinding)
{
    binding.GetParamInfoChangedEvent().AddListener(paramChangeCommand);
    SetWidth(ParamFineEditDetail::kEditBoxWidth);
}

CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog()
{
    DestroyWhileWhole();
    binding.GetParamInfoChangedEvent().RemoveListener(paramChangeCommand);
}

void CGUISysParamFineEditDialog::BeginGesture()
{
    if (isGestureOpen)
        return;
    isGestureOpen = true;
    binding.BeginCapture();
}

bool CGUISysParamFineEditDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
    if (binding.GetParam() != nullptr)
        editBox.GetParamControl().Connect(binding.GetParam());
    const Objects::IConstParamInfo* const info = binding.GetParamInfo();
    const Core::CCharString title =
        info != nullptr ? ParamFineEditDetail::TitleOf(*info) : Core::CCharString("");
    if (!OpenEditBox(event, title.c_str()))
    {
        BeginGesture();
        editBox.GetParamControl().Disconnect();
        return false;
    }
    BeginGesture();
    return true;
}

void CGUISysParamFineEditDialog::OnDestroy(const GUI::IEvent& event)
{
    editBox.GetParamControl().Disconnect();
    if (isGestureOpen)
    {
        isGestureOpen = false;
        binding.EndCapture();
    }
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
