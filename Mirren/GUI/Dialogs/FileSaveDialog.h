// The dialog that asks where to save a file, confirming before it replaces one.
#pragma once

#include "Mirren/GUI/Dialogs/FileDialog.h"

namespace Mirren::GUI::Dialogs
{

// Like the open dialog, only existing files are accepted until the owner calls
// SetFileMustExist(false), as a dialog for new files must.
class CFileSaveDialog final : public CFileDialog
{
public:
    CFileSaveDialog();

protected:
    bool CallSystemDialog(Platform::COpenFileName& record) override;
};

} // namespace Mirren::GUI::Dialogs
