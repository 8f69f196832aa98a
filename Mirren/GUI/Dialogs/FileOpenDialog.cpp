// The open dialog: the window system's open call.
#include "Mirren/GUI/Dialogs/FileOpenDialog.h"

#include "Platform/CommonDialogs.h"

namespace Mirren::GUI::Dialogs
{

CFileOpenDialog::CFileOpenDialog()
{
    useFileNameForFolder = true;
}

bool CFileOpenDialog::CallSystemDialog(Platform::COpenFileName& record)
{
    return Platform::GetOpenFileName(record);
}

} // namespace Mirren::GUI::Dialogs
