// The dialog that asks for a folder of the file system.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::GUI
{
class IObject;
}

namespace Mirren::GUI::Dialogs
{

// Short-lived: configured, run once from the GUI thread, destroyed. Paths are UTF-8 with "/".
class CFolderSelectDialog
{
public:
    CFolderSelectDialog() = default;
    CFolderSelectDialog(const CFolderSelectDialog&) = delete;
    CFolderSelectDialog& operator=(const CFolderSelectDialog&) = delete;
    virtual ~CFolderSelectDialog() {}

    // The folder selected when the dialog opens. Null clears; otherwise stored normalised.
    void SetInitialFolder(const char* path);

    // Shows the dialog, modal to the owner's window (none for a null owner), on the GUI thread.
    // True with *result a new zero-terminated copy of the chosen folder's path, freed by the
    // caller with delete[]. False with *result null after a cancel, when the choice has no path
    // of at most 259 bytes, or at once for a null result; nothing is shown then.
    bool Run(IObject* owner, char** result);

protected:
    Core::CCharString initialFolder;
    // Shown above the folders when hasTitle.
    Core::CCharString title;
    bool hasTitle = false;
};

} // namespace Mirren::GUI::Dialogs
