// Loading and saving one model object: where its file lies, and the dialogs that choose it.
#include "Mirren/AppEngine/GUIActions/ObjectFileActions.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/GUIActions/GUIActionPaths.h"
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/GUI/Dialogs/FileOpenDialog.h"
#include "Mirren/GUI/Dialogs/FileSaveDialog.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/ModuleFolders.h"
#include "Mirren/System/Path.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine::GUIActions
{

namespace
{

// Loads and saves one model object through a file whose path is either configured or chosen in a
// dialog. CObjectFilePlace turns attributes and bound objects into a path; the load and save
// actions resolve it on each Execute and pass it to CObjectFileLoader or SaveObjectToFile. The
// dialog actions wrap an inner load or save action, give it the chosen path and run it, then
// report through an optional parameter whether a file was chosen. Attributes must be read before
// Bind, which uses the ids found there.
constexpr const char* kObjectFileStringWord = "object";
constexpr const char* kObjectFileRootIndexWord = "parameter";
constexpr const char* kObjectFileResultWord = "writable parameter";

// The parameter's value truncated toward zero; -1 when it is none or out of the int range.
int ReadPreferredRoot(const DataModel::ConstParamObject* param)
{
    if (param == nullptr)
        return -1;
    // 2.9 gives 2 and -0.5 gives 0, while -1.2, 2e9 and a NaN give -1. The limit of 1e9 keeps the
    // cast within a 32-bit int.
    const double value = std::trunc(param->GetValue());
    return value >= 0.0 && value <= 1e9 ? static_cast<int>(value) : -1;
}

Core::CCharString ModuleDataFolder()
{
    char* folder = nullptr;
    System::GetModuleDataFolderPath(&folder);
    // The returned array is owned here and freed with delete[]; a null one becomes an empty
    // folder, which Resolve does not join.
    const std::unique_ptr<char[]> owned(folder);
    return Core::CCharString(owned != nullptr ? owned.get() : "");
}

} // namespace

void CObjectFilePlace::ReadAttributes(const Containers::IConstNamedAttributes& attributes)
{
    filePath = ModelActions::NormalizedPathText(attributes.GetValue("file_path"));
    filePathStringId = ModelActions::ReadAttributeText(attributes, "file_path_string_id");
    rootIndexParamId = ModelActions::ReadAttributeText(attributes, "root_path_index_param_id");
    rootFolders = ReadRootFolders(attributes);
}

// An empty id asks for no lookup and cannot fail the binding; a given id that finds nothing does.
bool CObjectFilePlace::Bind(IAppModelConnect& connector, Core::IMessageLog* log)
{
    bool isBound = true;
    if (!filePathStringId.IsEmpty())
    {
        filePathString = FindConnectedObject<ConstStringValue>(
            connector, filePathStringId.c_str(), log, kObjectFileStringWord);
        isBound = filePathString != nullptr;
    }
    if (!rootIndexParamId.IsEmpty())
    {
        rootIndexParam =
            FindConstParamObject(connector, rootIndexParamId.c_str(), log, kObjectFileRootIndexWord);
        // The second lookup has run even if the first failed, so one Bind can report both missing
        // ids.
        isBound = isBound && rootIndexParam != nullptr;
    }
    return isBound;
}

void CObjectFilePlace::Unbind()
{
    filePathString = nullptr;
    rootIndexParam = nullptr;
}

// A bound string overrides the fixed path. Empty and absolute paths are finished once normalized;
// a relative one goes through the root folders and then the base folder. True does not mean that
// the path is filled or that the file exists.
bool CObjectFilePlace::Resolve(Core::CCharString& path, bool mustExist) const
{
    path = filePathString != nullptr ? ModelActions::NormalizedPathText(filePathString->GetValue())
                                     : filePath;
    System::NormalizePath(path);
    if (path.IsEmpty() || System::IsAbsolutePath(path))
        return true;
    if (ClimbsOutOfFolder(path))
        return false;
    if (!rootFolders.empty())
    {
        const int preferred = ReadPreferredRoot(rootIndexParam);
        // A load searches the folders for an existing file, while a save, whose file may not exist
        // yet, takes the folder GetFolder picks. What counts is whether the path became absolute:
        // if it is still relative, the base folder below is used.
        if (mustExist)
            (void)System::ResolvePathInFolders(rootFolders, path, true, preferred);
        else
            System::MakeAbsolutePath(path, System::GetFolder(rootFolders, preferred));
        if (System::IsAbsolutePath(path))
            return true;
    }
    // The module's data folder is used only if no base folder was given. If both are empty, the
    // path stays relative.
    const Core::CCharString base = baseFolder.IsEmpty() ? ModuleDataFolder() : baseFolder;
    if (!base.IsEmpty())
        System::MakeAbsolutePath(path, base.c_str());
    return true;
}

CLoadObjectAction::CLoadObjectAction(const char* objectId, const char* baseFolder)
    : objectId(objectId)
{
    place.baseFolder = baseFolder;
}

void CLoadObjectAction::ReadAttributes(const Containers::IConstNamedAttributes& attributes)
{
    place.ReadAttributes(attributes);
    loader.applicativeType = ModelActions::ReadAttributeText(attributes, "applicative_type");
    loader.loadContext = ModelActions::ReadAttributeText(attributes, "load_context");
}

bool CLoadObjectAction::Bind(IAppModelConnect* connector)
{
    loader.object = FindExchangedObject(*connector, objectId, GetLog());
    // Kept in a variable, so that the place is looked up even when the object is missing.
    const bool isPlaceBound = place.Bind(*connector, GetLog());
    // A missing alive parameter does not fail this Bind, unlike the one of CPasteObjectAction; the
    // gesture accepts null.
    loader.alive = FindAliveParam(*connector, GetLog());
    return loader.object != nullptr && isPlaceBound;
}

void CLoadObjectAction::Unbind()
{
    loader.Disconnect();
    place.Unbind();
}

void CLoadObjectAction::Execute()
{
    Core::CCharString path;
    // The path is resolved anew on each run, so a changed path string or root index takes effect
    // without binding again.
    if (place.Resolve(path, true) && loader.LoadFromFile(path.c_str()))
        return;
    (void)GUI::ShowErrorBox(Platform::WindowHandle{}, "Could not load data from file.",
                            "Load File Error");
}

CSaveObjectAction::CSaveObjectAction(const char* objectId, const char* baseFolder)
    : objectId(objectId)
{
    place.baseFolder = baseFolder;
}

void CSaveObjectAction::ReadAttributes(const Containers::IConstNamedAttributes& attributes)
{
    place.ReadAttributes(attributes);
    applicativeType = ModelActions::ReadAttributeText(attributes, "applicative_type");
    saveContext = ModelActions::ReadAttributeText(attributes, "save_context");
}

bool CSaveObjectAction::Bind(IAppModelConnect* connector)
{
    object = FindExchangedObject(*connector, objectId, GetLog());
    const bool isPlaceBound = place.Bind(*connector, GetLog());
    return object != nullptr && isPlaceBound;
}

void CSaveObjectAction::Unbind()
{
    object = nullptr;
    place.Unbind();
}

void CSaveObjectAction::Execute()
{
    Core::CCharString path;
    // Resolve answers true for an empty path, so emptiness is tested apart. Failures end without a
    // message here, unlike in CLoadObjectAction.
    if (object == nullptr || !place.Resolve(path, false) || path.IsEmpty())
        return;
    (void)SaveObjectToFile(object, path.c_str(), applicativeType.c_str(), saveContext.c_str());
}

CLaunchObjectFileDialogAction::CLaunchObjectFileDialogAction(
    const Containers::IConstNamedAttributes& attributes)
    : opensBundles(!attributes.IsFalse("open_bundles")),
      title(ModelActions::ReadAttributeText(attributes, "title")),
      defaultPath(ModelActions::NormalizedPathText(attributes.GetValue("default_path"))),
      resultParamId(ModelActions::ReadAttributeText(attributes, "result_param_id"))
{
    const char* const types = attributes.GetValue("file_types");
    fileTypes = types != nullptr ? types : "*";
}

bool CLaunchObjectFileDialogAction::BindResult(IAppModelConnect& connector)
{
    // Without an id no result is wanted, which counts as bound; WriteResult then does nothing.
    if (resultParamId.IsEmpty())
        return true;
    resultParam = FindParamObject(connector, resultParamId.c_str(), GetLog(),
                                  kObjectFileResultWord);
    return resultParam != nullptr;
}

void CLaunchObjectFileDialogAction::Unbind()
{
    resultParam = nullptr;
}

Core::CCharString CLaunchObjectFileDialogAction::RunDialog(GUI::Dialogs::CFileDialog& dialog)
{
    if (!defaultPath.IsEmpty())
    {
        // A missing start folder is created before the dialog is pointed at it; a failure to
        // create it is ignored.
        if (!System::DirectoryExists(defaultPath.c_str()))
            (void)System::CreateDirectoryPath(defaultPath.c_str());
        dialog.SetInitialFolder(defaultPath.c_str());
    }
    dialog.SetTitle(title.IsEmpty() ? nullptr : title.c_str());
    dialog.AddFilter(fileTypes.c_str(), fileTypes.c_str());
    char* result = nullptr;
    const bool isChosen = dialog.Run(nullptr, &result);
    // The array is taken over whatever Run answered, so it is freed on a cancel too. A cancel, a
    // null and an empty string all come back as the empty string, which the callers read as no
    // choice.
    const std::unique_ptr<char[]> chosen(result);
    const bool hasChoice = isChosen && chosen != nullptr && chosen[0] != 0;
    return Core::CCharString(hasChoice ? chosen.get() : "");
}

void CLaunchObjectFileDialogAction::WriteResult(bool isChosen)
{
    if (resultParam != nullptr)
        resultParam->SetValue(isChosen ? 1.0 : 0.0);
}

CLaunchObjectLoadDialogAction::CLaunchObjectLoadDialogAction(
    const Containers::IConstNamedAttributes& attributes)
    : CLaunchObjectFileDialogAction(attributes),
      inner(ModelActions::ReadAttributeText(attributes, "object_id").c_str(), nullptr)
{
    // The fields are set directly and the inner ReadAttributes is not called, so path and root
    // attributes do not reach the inner action; its path comes from the dialog.
    CObjectFileLoader& loader = inner.GetLoader();
    loader.applicativeType = ModelActions::ReadAttributeText(attributes, "applicative_type");
    loader.loadContext = ModelActions::ReadAttributeText(attributes, "load_context");
}

bool CLaunchObjectLoadDialogAction::Bind(IAppModelConnect* connector)
{
    const bool isInnerBound = inner.Bind(connector);
    // BindResult stands first in the condition, so that it runs even when the inner binding
    // failed.
    return BindResult(*connector) && isInnerBound;
}

void CLaunchObjectLoadDialogAction::Unbind()
{
    inner.Unbind();
    CLaunchObjectFileDialogAction::Unbind();
}

void CLaunchObjectLoadDialogAction::Execute()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetFileMustExist(true);
    const Core::CCharString chosen = RunDialog(dialog);
    if (!chosen.IsEmpty())
    {
        inner.SetFilePath(chosen.c_str());
        inner.Execute();
    }
    // Reports the choice, not the outcome: 0 after a cancel, but still 1 after a chosen file that
    // fails to load, for which the inner action shows its error box. Written last, so the load is
    // over when the parameter changes.
    WriteResult(!chosen.IsEmpty());
}

CLaunchObjectSaveDialogAction::CLaunchObjectSaveDialogAction(
    const Containers::IConstNamedAttributes& attributes)
    : CLaunchObjectFileDialogAction(attributes),
      inner(ModelActions::ReadAttributeText(attributes, "object_id").c_str(), nullptr)
{
    inner.applicativeType = ModelActions::ReadAttributeText(attributes, "applicative_type");
    inner.saveContext = ModelActions::ReadAttributeText(attributes, "save_context");
}

bool CLaunchObjectSaveDialogAction::Bind(IAppModelConnect* connector)
{
    defaultExtension = DefaultExtensionOfFileTypes(GetFileTypes());
    const bool isInnerBound = inner.Bind(connector);
    return BindResult(*connector) && isInnerBound;
}

void CLaunchObjectSaveDialogAction::Unbind()
{
    inner.Unbind();
    CLaunchObjectFileDialogAction::Unbind();
}

void CLaunchObjectSaveDialogAction::Execute()
{
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetFileMustExist(false);
    if (!defaultExtension.IsEmpty())
        dialog.SetDefaultExtension(defaultExtension.c_str());
    const Core::CCharString chosen = RunDialog(dialog);
    if (!chosen.IsEmpty())
    {
        inner.SetFilePath(chosen.c_str());
        inner.Execute();
    }
    // As in the load dialog, 1 stands for a chosen file even if the inner save then fails, which
    // shows no message.
    WriteResult(!chosen.IsEmpty());
}

CLoadObjectActionFactory::CLoadObjectActionFactory(const char* baseFolder)
    : baseFolder(baseFolder)
{
}

ICustomAction*
CLoadObjectActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    auto* const action = new CLoadObjectAction(
        ModelActions::ReadAttributeText(attributes, "object_id").c_str(), baseFolder.c_str());
    // The constructor takes only the object id and the base folder, so the other attributes have
    // to be read before the action is bound. The caller takes over the action.
    action->ReadAttributes(attributes);
    return action;
}

ICustomActionFactory* CLoadObjectActionFactory::Clone() const
{
    return new CLoadObjectActionFactory(baseFolder.c_str());
}

CSaveObjectActionFactory::CSaveObjectActionFactory(const char* baseFolder)
    : baseFolder(baseFolder)
{
}

ICustomAction*
CSaveObjectActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    auto* const action = new CSaveObjectAction(
        ModelActions::ReadAttributeText(attributes, "object_id").c_str(), baseFolder.c_str());
    // Without this step the action would have no configured path, applicative type or save
    // context.
    action->ReadAttributes(attributes);
    return action;
}

ICustomActionFactory* CSaveObjectActionFactory::Clone() const
{
    return new CSaveObjectActionFactory(baseFolder.c_str());
}

} // namespace Mirren::AppEngine::GUIActions
