// The folder selection action.
#include "Mirren/AppEngine/GUIActions/LaunchFolderSelectDialogAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/GUIActions/GUIActionPaths.h"
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/GUI/Dialogs/FolderSelectDialog.h"

#include <memory>

namespace Mirren::AppEngine::GUIActions
{

// Lets the user pick a folder and stores it in a model string. Bind finds the string; Execute
// resolves its path against the root folders to place the dialog, then writes the choice back
// relative to them. Without a bound string the dialog still runs, but its result is dropped.
CLaunchFolderSelectDialogAction::CLaunchFolderSelectDialogAction(
    const Containers::IConstNamedAttributes& attributes)
    : rootFolders(ReadRootFolders(attributes)),
      filePathStringId(ModelActions::ReadAttributeText(attributes, "file_path_string_id"))
{
}

bool CLaunchFolderSelectDialogAction::Bind(IAppModelConnect* connector)
{
    if (filePathStringId.IsEmpty())
        return true;
    filePathString =
        FindStringObject(*connector, filePathStringId.c_str(), GetLog(), "writable string");
    return filePathString != nullptr;
}

void CLaunchFolderSelectDialogAction::Execute()
{
    GUI::Dialogs::CFolderSelectDialog dialog;
    if (filePathString != nullptr)
    {
        // A path found under no root folder stays as it was and is passed on unresolved; -1 means
        // that no root is preferred.
        Core::CCharString path = ModelActions::NormalizedPathText(filePathString->GetValue());
        (void)ResolveExistingPath(rootFolders, path, -1);
        dialog.SetInitialFolder(path.IsEmpty() ? nullptr : path.c_str());
    }
    char* result = nullptr;
    const bool isChosen = dialog.Run(nullptr, &result);
    // Owns the buffer from here on, so the early return below frees it too.
    const std::unique_ptr<char[]> chosen(result);
    if (!isChosen || chosen == nullptr || filePathString == nullptr)
        return;
    Core::CCharString folder(chosen.get());
    (void)System::MakePathRelativeToFolders(rootFolders, folder);
    filePathString->SetValue(folder.c_str());
}

} // namespace Mirren::AppEngine::GUIActions
