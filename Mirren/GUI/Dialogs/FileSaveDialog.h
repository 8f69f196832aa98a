// The dialog that asks where to save a file, confirming before it replaces one.
#pragma once

#include "Mirren/GUI/Dialogs/FileDialog.h"

namespace Mirren::GUI::Dialogs
{

// The must-exist flag starts set, as for the open dialog: a dialog meant for new files clears it
// with SetFileMustExist(false).
class CFileSaveDialog final : public CFileDialog
{
public:
    CFileSaveDialog();

protected:
    bool CallSystemDialog(Platform::COpenFileName& record) override;
};

} // namespace Mirren::GUI::Dialogs
