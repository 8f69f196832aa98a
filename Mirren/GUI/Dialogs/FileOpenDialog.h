// The dialog that asks for an existing file to open.
#pragma once

#include "Mirren/GUI/Dialogs/FileDialog.h"

namespace Mirren::GUI::Dialogs
{

// Only existing files are accepted unless SetFileMustExist(false).
class CFileOpenDialog final : public CFileDialog
{
public:
    CFileOpenDialog();

protected:
    bool CallSystemDialog(Platform::COpenFileName& record) override;
};

} // namespace Mirren::GUI::Dialogs
