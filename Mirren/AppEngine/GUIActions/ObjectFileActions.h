// "LoadObject", "SaveObject", "DisplayObjectLoadDialog" and "DisplayObjectSaveDialog": one model
// object loaded from or saved to a file that the skin names or the user chooses, as an object
// exchange record.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/GUIActions/ObjectExchange.h"
#include "Mirren/AppEngine/ModelActions/ModelActionFactory.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/System/FolderList.h"

namespace Mirren::Runtime
{
class IDynamicObject;
}

namespace Mirren::GUI::Dialogs
{
class CFileDialog;
}

namespace Mirren::AppEngine::GUIActions
{

using ConstStringValue =
    DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;

// Where the file of a load or save lies: the path (or the string's value), normalised; a
// relative path goes to the root folders (the preferred one first), else under the base folder
// (the module's data folder when empty). False when a relative path would climb above the
// folder it is placed in.
struct CObjectFilePlace
{
    Core::CCharString filePath;
    Core::CCharString rootIndexParamId;
    System::CFolderList rootFolders;
    Core::CCharString baseFolder;
    Core::CCharString filePathStringId;
    const ConstStringValue* filePathString = nullptr;
    const DataModel::ConstParamObject* rootIndexParam = nullptr;

    // Reads "file_path", "file_path_string_id", "root_path_index_param_id" and "root_path".
    void ReadAttributes(const Containers::IConstNamedAttributes& attributes);
    // Finds the string and the parameter of the ids that are not empty; true when every one was
    // found.
    [[nodiscard]] bool Bind(IAppModelConnect& connector, Core::IMessageLog* log);
    void Unbind();
    [[nodiscard]] bool Resolve(Core::CCharString& path, bool mustExist) const;
};

// Attributes: "object_id", "file_path_string_id", "file_path", "applicative_type",
// "load_context", "root_path_index_param_id", "root_path". A failed load shows an error box.
class CLoadObjectAction : public CBaseCustomAction
{
public:
    CLoadObjectAction(const char* objectId, const char* baseFolder);
    void ReadAttributes(const Containers::IConstNamedAttributes& attributes);

    // Object, string and parameter, then "alive" (its absence is logged but does not count).
    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override;
    void Execute() override;

    void SetFilePath(const char* path) { place.filePath = path; }
    [[nodiscard]] CObjectFileLoader& GetLoader() noexcept { return loader; }

private:
    CObjectFilePlace place;
    CObjectFileLoader loader;
    Core::CCharString objectId;
};

// Attributes: "object_id", "file_path_string_id", "file_path", "applicative_type",
// "save_context", "root_path_index_param_id", "root_path". A failed save is silent.
class CSaveObjectAction : public CBaseCustomAction
{
public:
    CSaveObjectAction(const char* objectId, const char* baseFolder);
    void ReadAttributes(const Containers::IConstNamedAttributes& attributes);

    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override;
    void Execute() override;

    void SetFilePath(const char* path) { place.filePath = path; }
    Core::CCharString applicativeType;
    Core::CCharString saveContext;

private:
    CObjectFilePlace place;
    Runtime::IDynamicObject* object = nullptr;
    Core::CCharString objectId;
};

// What the two object file dialogs share: attributes "file_types", "open_bundles",
// "result_param_id", "title" and "default_path", the dialog's set-up and the result parameter,
// which receives 1 for a choice (loaded or saved or not) and 0 for a cancel, without capture.
class CLaunchObjectFileDialogAction : public CBaseCustomAction
{
public:
    explicit CLaunchObjectFileDialogAction(const Containers::IConstNamedAttributes& attributes);
    void Unbind() override;

protected:
    // The result parameter when its id is not empty; true when found or not asked for.
    [[nodiscard]] bool BindResult(IAppModelConnect& connector);
    // Opens the dialog in the default folder (created when missing) with title and filter and
    // runs it; the chosen path, empty for a cancel.
    [[nodiscard]] Core::CCharString RunDialog(GUI::Dialogs::CFileDialog& dialog);
    // 1 for a choice, 0 for a cancel, into the result parameter when bound.
    void WriteResult(bool isChosen);
    [[nodiscard]] const Core::CCharString& GetFileTypes() const noexcept { return fileTypes; }

private:
    bool opensBundles = true;
    Core::CCharString title;
    Core::CCharString defaultPath;
    Core::CCharString resultParamId;
    Core::CCharString fileTypes;
    DataModel::ParamObject* resultParam = nullptr;
};

// "DisplayObjectLoadDialog": adds "object_id", "applicative_type" and "load_context"; runs a file
// open dialog and loads the chosen file.
class CLaunchObjectLoadDialogAction final : public CLaunchObjectFileDialogAction
{
public:
    explicit CLaunchObjectLoadDialogAction(const Containers::IConstNamedAttributes& attributes);
    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override;
    void Execute() override;

private:
    CLoadObjectAction inner;
};

// "DisplayObjectSaveDialog": the same with "save_context"; the first file type gives the default
// extension.
class CLaunchObjectSaveDialogAction final : public CLaunchObjectFileDialogAction
{
public:
    explicit CLaunchObjectSaveDialogAction(const Containers::IConstNamedAttributes& attributes);
    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override;
    void Execute() override;

private:
    CSaveObjectAction inner;
    Core::CCharString defaultExtension;
};

// The load and save factories place relative paths without root folder under baseFolder; null
// or empty means the module's data folder.
class CLoadObjectActionFactory final : public CBaseCustomActionFactory
{
public:
    explicit CLoadObjectActionFactory(const char* baseFolder = nullptr);
    [[nodiscard]] ICustomAction*
    CreateAction(const Containers::IConstNamedAttributes& attributes) override;
    [[nodiscard]] ICustomActionFactory* Clone() const override;

private:
    Core::CCharString baseFolder;
};

class CSaveObjectActionFactory final : public CBaseCustomActionFactory
{
public:
    explicit CSaveObjectActionFactory(const char* baseFolder = nullptr);
    [[nodiscard]] ICustomAction*
    CreateAction(const Containers::IConstNamedAttributes& attributes) override;
    [[nodiscard]] ICustomActionFactory* Clone() const override;

private:
    Core::CCharString baseFolder;
};

using CLaunchObjectLoadDialogActionFactory =
    ModelActions::TModelActionFactory<CLaunchObjectLoadDialogAction>;
using CLaunchObjectSaveDialogActionFactory =
    ModelActions::TModelActionFactory<CLaunchObjectSaveDialogAction>;

} // namespace Mirren::AppEngine::GUIActions
