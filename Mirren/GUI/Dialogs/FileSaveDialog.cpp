// The save dialog: the window system's save call, asking before an existing file is replaced.
#include "Mirren/GUI/Dialogs/FileSaveDialog.h"

#include "Platform/CommonDialogs.h"

namespace Mirren::GUI::Dialogs
{

CFileSaveDialog::CFileSaveDialog()
{
    useFileNameForFolder = true;
}

bool CFileSaveDialog::CallSystemDialog(Platform::COpenFileName& record)
{
    record.flags |= Platform::Ofn::OverwritePrompt;
    return Platform::GetSaveFileName(record);
}

} // namespace Mirren::GUI::Dialogs
