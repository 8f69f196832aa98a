// The slot menu's "Rename...": a one-line box over the slot's custom-name string.
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"

#include "Mirren/DataModel/GUIWidgets/GUISysStringFineEditDialog.h"
#include "Mirren/GUI/Widget.h"

#include <string>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr int kRenameBoxWidth = 120;

} // namespace

void CLoadAudioPluginAction::CRenameDialogDeleter::operator()(
    DataModel::GUIWidgets::CGUISysStringFineEditDialog* dialog) const
{
    delete dialog;
}

void CLoadAudioPluginAction::RenameSlot()
{
    if (customName == nullptr || widget == nullptr)
        return;
    CloseRenameDialog();
    renameDialog.reset(new DataModel::GUIWidgets::CGUISysStringFineEditDialog(customName));
    renameDialog->SetWidth(kRenameBoxWidth);
    renameDialog->SetVisible(false);
    if (!renameDialog->Create(widget->GetNativeHandle()))
    {
        renameDialog.reset();
        return;
    }
    // The box names the slot it renames, as the slot shows itself (an empty slot too, whose
    // custom-name string has no name to title the box with).
    const std::string shown = nameString != nullptr ? nameString->GetValue() : "";
    renameDialog->SetTitle(("Rename " + std::string(settings.displayPrefix.c_str()) + shown).c_str());
    renameDialog->SetPosition({menuPoint.x, menuPoint.y});
    renameDialog->SetTopMost();
    renameDialog->SetVisible(true);
    renameDialog->RunModal(true);
}

void CLoadAudioPluginAction::CloseRenameDialog()
{
    // Deleting an open box ends its gesture on the string first.
    renameDialog.reset();
}

} // namespace Mirren::Audio::PluginHost
