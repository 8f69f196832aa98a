// "DisplayFileOpenDialog" and "DisplayFileSaveDialog": ask the user for a file, starting from the
// path a model string holds, and write the choice back (relative to the skin's root folders when
// inside one), with its name, its root folder's index and whether a file was chosen.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/System/FolderList.h"

namespace Mirren::GUI::Dialogs
{
class CFileDialog;
} // namespace Mirren::GUI::Dialogs

namespace Mirren::AppEngine::GUIActions
{

// Attributes: "file_path_string_id", "file_types", "open_bundles", "file_name_string_id",
// "title", "result_param_id", "root_path_index_param_id", "default_path", "root_path". Runs on
// the model's (GUI) thread, blocking it in the modal dialog.
class CLaunchFileDialogAction : public CBaseCustomAction
{
public:
    CLaunchFileDialogAction(const CLaunchFileDialogAction&) = delete;
    CLaunchFileDialogAction& operator=(const CLaunchFileDialogAction&) = delete;

    // Reads the attributes other than "file_path_string_id" and "file_types".
    void ReadCommonAttributes(const Containers::IConstNamedAttributes& attributes);

    // Finds the objects of the ids that are not empty; true when every one was found.
    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override;

protected:
    CLaunchFileDialogAction(const char* filePathStringId, const char* fileTypes,
                            bool fileMustExist);

    // Configures the dialog from the model, runs it and writes the choice.
    void RunFileDialog(GUI::Dialogs::CFileDialog& dialog);

    [[nodiscard]] const Core::CCharString& GetFileTypes() const noexcept { return fileTypes; }

private:
    // Gives the dialog its initial folder and file from the path string, the root folders and
    // the proposed name.
    void PlaceInitialFile(GUI::Dialogs::CFileDialog& dialog, int rootIndex,
                          const Core::CCharString& proposedName);
    void WriteChoice(const Core::CCharString& chosen);

    // Kept with the action; the dialogs of this system have no bundles to open.
    bool opensBundles = true;
    Core::CCharString title;
    System::CFolderList rootFolders;
    Core::CCharString defaultPath;
    Core::CCharString fileNameStringId;
    Core::CCharString resultParamId;
    Core::CCharString rootIndexParamId;
    DataModel::StringObject* filePathString = nullptr;
    DataModel::StringObject* fileNameString = nullptr;
    DataModel::ParamObject* resultParam = nullptr;
    DataModel::ParamObject* rootIndexParam = nullptr;
    Core::CCharString filePathStringId;
    Core::CCharString fileTypes;
    bool fileMustExist = false;
};

// Only existing files can be chosen.
class CLaunchFileOpenDialogAction final : public CLaunchFileDialogAction
{
public:
    CLaunchFileOpenDialogAction(const char* filePathStringId, const char* fileTypes);
    void Execute() override;
};

// A name typed without extension gets the first extension of "file_types".
class CLaunchFileSaveDialogAction final : public CLaunchFileDialogAction
{
public:
    CLaunchFileSaveDialogAction(const char* filePathStringId, const char* fileTypes);
    // Computes the default extension, then binds.
    bool Bind(IAppModelConnect* connector) override;
    void Execute() override;

private:
    Core::CCharString defaultExtension;
};

// Reads "file_path_string_id" and "file_types", has the concrete factory make the action, then
// fills the fields the two actions share.
class CLaunchFileDialogActionFactory : public CBaseCustomActionFactory
{
public:
    [[nodiscard]] ICustomAction*
    CreateAction(const Containers::IConstNamedAttributes& attributes) override;

protected:
    [[nodiscard]] virtual CLaunchFileDialogAction*
    CreateFileDialogAction(const char* filePathStringId, const char* fileTypes) = 0;
};

class CLaunchFileOpenDialogActionFactory final : public CLaunchFileDialogActionFactory
{
public:
    [[nodiscard]] ICustomActionFactory* Clone() const override;

protected:
    [[nodiscard]] CLaunchFileDialogAction*
    CreateFileDialogAction(const char* filePathStringId, const char* fileTypes) override;
};

class CLaunchFileSaveDialogActionFactory final : public CLaunchFileDialogActionFactory
{
public:
    [[nodiscard]] ICustomActionFactory* Clone() const override;

protected:
    [[nodiscard]] CLaunchFileDialogAction*
    CreateFileDialogAction(const char* filePathStringId, const char* fileTypes) override;
};

} // namespace Mirren::AppEngine::GUIActions
