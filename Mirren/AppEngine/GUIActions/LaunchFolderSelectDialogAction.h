// "DisplayFolderSelectDialog": lets the user pick a folder, starting from the one a model string
// holds, and writes the choice back relative to the skin's root folders.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/ModelActions/ModelActionFactory.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/System/FolderList.h"

namespace Mirren::AppEngine::GUIActions
{

// Attributes: "file_path_string_id", "root_path". Runs on the model's (GUI) thread, blocking it
// in the modal dialog.
class CLaunchFolderSelectDialogAction final : public CBaseCustomAction
{
public:
    explicit CLaunchFolderSelectDialogAction(const Containers::IConstNamedAttributes& attributes);

    // True when "file_path_string_id" is empty or names a writable string.
    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override { filePathString = nullptr; }
    void Execute() override;

private:
    System::CFolderList rootFolders;
    DataModel::StringObject* filePathString = nullptr;
    Core::CCharString filePathStringId;
};

using CLaunchFolderSelectDialogActionFactory =
    ModelActions::TModelActionFactory<CLaunchFolderSelectDialogAction>;

} // namespace Mirren::AppEngine::GUIActions
