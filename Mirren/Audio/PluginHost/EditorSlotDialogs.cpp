// The slot dialogs every plug-in editor keeps while it is connected, made through the editor
// service maker the slots register as this module loads.
#include "Mirren/Audio/PluginHost/EditorSlotDialogs.h"

#include "Mirren/Audio/Plugin/PluginGUI.h"
#include "Mirren/GUI/Dialogs/DropDownDialog.h"
#include "Mirren/GUI/Window.h"
#include "Platform/MessageBox.h"

namespace Mirren::Audio::PluginHost
{

CEditorSlotDialogs::CEditorSlotDialogs(Plugin::IPluginGUI& editor) : editor(editor)
{
    AddPluginSlotDialogs(*this);
}

CEditorSlotDialogs::~CEditorSlotDialogs()
{
    RemovePluginSlotDialogs(*this);
}

int CEditorSlotDialogs::ChooseItem(GUI::IWindow* owner, const char* title, const char* prompt,
                                   const std::vector<Core::CCharString>& items, int /*selected*/)
{
    GUI::Dialogs::CDropDownDialog dialog;
    dialog.SetTitle(title != nullptr ? title : "");
    dialog.SetLabel(prompt);
    for (const Core::CCharString& item : items)
        dialog.AddItem(item.c_str());
    if (!dialog.Create(GetOwnerHandle(owner)))
        return -1;
    int chosen = -1;
    if (!dialog.RunModal(&chosen) || chosen < 0 || static_cast<size_t>(chosen) >= items.size())
        return -1;
    return chosen;
}

void CEditorSlotDialogs::ShowError(GUI::IWindow* owner, const char* title, const char* text)
{
    static_cast<void>(Platform::MessageBox(GetOwnerHandle(owner), text, title,
                                           Platform::Mb::Ok | Platform::Mb::IconError));
}

Platform::WindowHandle CEditorSlotDialogs::GetOwnerHandle(GUI::IWindow* owner) const
{
    // The window system hangs a dialog on the top-level window of a child it is given.
    return owner != nullptr ? owner->GetNativeHandle() : editor.GetNativeHandle();
}

namespace
{

std::unique_ptr<Plugin::IHostedSlotEditorService> MakeEditorSlotDialogs(Plugin::IPluginGUI& editor)
{
    return std::make_unique<CEditorSlotDialogs>(editor);
}

const bool kEditorSlotDialogsRegistered = []
{
    Plugin::SetHostedSlotEditorServiceMaker(&MakeEditorSlotDialogs);
    return true;
}();

} // namespace

} // namespace Mirren::Audio::PluginHost
