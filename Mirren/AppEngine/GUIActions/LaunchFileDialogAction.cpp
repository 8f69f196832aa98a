// The file dialog actions: where the dialog opens, what it proposes, and how the choice reaches
// the model.
#include "Mirren/AppEngine/GUIActions/LaunchFileDialogAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/GUIActions/GUIActionPaths.h"
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/GUI/Dialogs/FileOpenDialog.h"
#include "Mirren/GUI/Dialogs/FileSaveDialog.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/Path.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine::GUIActions
{

namespace
{

// Runs the open and save dialogs for a model: the factory builds the concrete action and fills in
// the shared attributes, Bind turns the ids into handles, and Execute creates the dialog and
// passes it to RunFileDialog. That method lets PlaceInitialFile choose the starting point, runs
// the dialog modally and hands an accepted path to WriteChoice. Ids left empty leave their handles
// null, and each later step tests the handles it uses, so an action works with whichever objects
// it was given. The handles are borrowed from the model and dropped in Unbind.
constexpr const char* kWritableStringWord = "writable string";
constexpr const char* kWritableParameterWord = "writable parameter";

// The parameter's value truncated toward zero when it indexes folders; -1 otherwise.
int ReadRootIndex(const DataModel::ParamObject* param, const System::CFolderList& folders)
{
    if (param == nullptr)
        return -1;
    const double value = std::trunc(param->GetValue());
    // The negated test also turns NaN away, and the upper bound is checked before the cast so that
    // a huge value cannot overflow the int. With two folders 1.9 gives 1 and 2.0 gives -1; without
    // folders the result is -1 for every value.
    if (!(value >= 0.0) || value >= static_cast<double>(folders.size()))
        return -1;
    return static_cast<int>(value);
}

// True when the folder that the path's last component lies in exists.
bool ParentFolderExists(const Core::CCharString& path)
{
    // The returned buffer is a new array that the caller owns. A bare name such as "take.wav" has
    // an empty parent, which stands for the current folder, hence the ".".
    const std::unique_ptr<char[]> parent(System::GetParentFolder(path));
    return System::DirectoryExists(parent[0] != 0 ? parent.get() : ".");
}

} // namespace

CLaunchFileDialogAction::CLaunchFileDialogAction(const char* filePathStringId,
                                                 const char* fileTypes, bool fileMustExist)
    : filePathStringId(filePathStringId), fileTypes(fileTypes), fileMustExist(fileMustExist)
{
}

void CLaunchFileDialogAction::ReadCommonAttributes(
    const Containers::IConstNamedAttributes& attributes)
{
    opensBundles = !attributes.IsFalse("open_bundles");
    title = ModelActions::ReadAttributeText(attributes, "title");
    rootFolders = ReadRootFolders(attributes);
    defaultPath = ModelActions::NormalizedPathText(attributes.GetValue("default_path"));
    fileNameStringId = ModelActions::ReadAttributeText(attributes, "file_name_string_id");
    resultParamId = ModelActions::ReadAttributeText(attributes, "result_param_id");
    rootIndexParamId = ModelActions::ReadAttributeText(attributes, "root_path_index_param_id");
}

// An empty id means the object is not wanted and does not count as a failure. The lookups carry on
// after a miss, and a later success cannot turn the result back to true.
bool CLaunchFileDialogAction::Bind(IAppModelConnect* connector)
{
    bool isBound = true;
    const auto findString = [&](const Core::CCharString& id, DataModel::StringObject*& handle)
    {
        if (id.IsEmpty())
            return;
        handle = FindStringObject(*connector, id.c_str(), GetLog(), kWritableStringWord);
        isBound = isBound && handle != nullptr;
    };
    const auto findParam = [&](const Core::CCharString& id, DataModel::ParamObject*& handle)
    {
        if (id.IsEmpty())
            return;
        handle = FindParamObject(*connector, id.c_str(), GetLog(), kWritableParameterWord);
        isBound = isBound && handle != nullptr;
    };
    findString(filePathStringId, filePathString);
    findString(fileNameStringId, fileNameString);
    findParam(resultParamId, resultParam);
    findParam(rootIndexParamId, rootIndexParam);
    return isBound;
}

void CLaunchFileDialogAction::Unbind()
{
    filePathString = nullptr;
    fileNameString = nullptr;
    resultParam = nullptr;
    rootIndexParam = nullptr;
}

// Needs a non-null filePathString, which RunFileDialog checks, and a rootIndex that is -1 or valid
// for rootFolders, which ReadRootIndex ensures. The stored path is used when its parent folder
// exists; otherwise the dialog gets a fallback folder and, for saving, a proposed name.
void CLaunchFileDialogAction::PlaceInitialFile(GUI::Dialogs::CFileDialog& dialog, int rootIndex,
                                               const Core::CCharString& proposedName)
{
    Core::CCharString path = ModelActions::NormalizedPathText(filePathString->GetValue());
    bool isFound = false;
    if (!path.IsEmpty())
    {
        if (System::IsAbsolutePath(path))
        {
            // Only the parent folder has to exist, so the path of a file not yet written can still
            // be offered.
            isFound = ParentFolderExists(path);
        }
        else if (!ClimbsOutOfFolder(path))
        {
            const auto tryFolder = [&](const Core::CCharString& folder)
            {
                // Works on a copy, so a folder that does not fit leaves path relative for the next
                // attempt.
                Core::CCharString candidate(path);
                System::MakeAbsolutePath(candidate, folder.c_str());
                if (!ParentFolderExists(candidate))
                    return false;
                path = std::move(candidate);
                return true;
            };
            // The folder chosen by the index parameter goes first. With index 1 the order is
            // folder 1, then 0, 1, 2 and so on until one fits; trying folder 1 again merely
            // repeats a failed test.
            if (rootIndex >= 0)
                isFound = tryFolder(rootFolders[static_cast<std::size_t>(rootIndex)]);
            for (std::size_t i = 0; !isFound && i < rootFolders.size(); ++i)
                isFound = tryFolder(rootFolders[i]);
        }
    }
    if (isFound)
    {
        dialog.SetFileName(path.c_str());
        return;
    }
    // The default path takes precedence over the root folders; with neither, the dialog keeps its
    // own starting folder.
    Core::CCharString initialFolder(defaultPath);
    if (initialFolder.IsEmpty() && !rootFolders.empty())
        initialFolder = System::GetFolder(rootFolders, rootIndex);
    if (!initialFolder.IsEmpty())
    {
        // The fallback folder is created when missing, so that the dialog has a place to open in.
        // The result is ignored and the folder is passed on either way.
        if (!System::DirectoryExists(initialFolder.c_str()))
            (void)System::CreateDirectoryPath(initialFolder.c_str());
        dialog.SetInitialFolder(initialFolder.c_str());
    }
    // When the file must exist, no name is proposed here, since the stored path led to no existing
    // folder.
    if ((path.IsEmpty() && proposedName.IsEmpty()) || fileMustExist)
        return;
    // Only the last component of the stored path is kept: "old/take.wav" is proposed as "take.wav"
    // in the initial folder. The proposed name steps in when that component is empty.
    const std::unique_ptr<char[]> lastName(System::GetFileName(path));
    Core::CCharString file = ModelActions::JoinedPath(
        initialFolder, lastName[0] != 0 ? lastName.get() : proposedName.c_str());
    System::NormalizePath(file);
    dialog.SetFileName(file.c_str());
}

void CLaunchFileDialogAction::WriteChoice(const Core::CCharString& chosen)
{
    if (filePathString != nullptr || rootIndexParam != nullptr)
    {
        // MakePathRelativeToFolders rewrites its argument, so it gets a copy and chosen stays
        // whole for the file name below.
        Core::CCharString relative(chosen);
        const int index = System::MakePathRelativeToFolders(rootFolders, relative);
        // The index is written before the path, so by the time the path string changes the index
        // already matches it.
        if (rootIndexParam != nullptr)
            ModelActions::SetCaptured(*rootIndexParam, index);
        if (filePathString != nullptr)
            ModelActions::SetCaptured(*filePathString, relative.c_str());
    }
    if (fileNameString != nullptr)
    {
        // The name loses its folder and extension: "C:/a/take.wav" is stored as "take".
        const std::unique_ptr<char[]> name(System::GetFileNameWithoutExtension(chosen));
        ModelActions::SetCaptured(*fileNameString, name.get());
    }
}

// The model is read before the dialog opens and written after it closes. WriteChoice and the
// result step test the member handles after the modal loop, so handles cleared by an Unbind during
// the dialog are skipped.
void CLaunchFileDialogAction::RunFileDialog(GUI::Dialogs::CFileDialog& dialog)
{
    dialog.SetFileMustExist(fileMustExist);
    const int rootIndex = ReadRootIndex(rootIndexParam, rootFolders);
    const Core::CCharString proposedName(fileNameString != nullptr ? fileNameString->GetValue()
                                                                   : "");
    if (filePathString != nullptr)
        PlaceInitialFile(dialog, rootIndex, proposedName);
    // The file types serve both as the filter's visible text and as its pattern.
    dialog.AddFilter(fileTypes.c_str(), fileTypes.c_str());
    dialog.SetTitle(title.IsEmpty() ? nullptr : title.c_str());
    char* result = nullptr;
    const bool isChosen = dialog.Run(nullptr, &result);
    // Takes ownership before the outcome is tested, so the buffer is freed whether or not a file
    // was chosen.
    const std::unique_ptr<char[]> chosen(result);
    if (isChosen && chosen != nullptr)
        WriteChoice(Core::CCharString(chosen.get()));
    // Written last, after the path, index and name, so a change of this parameter finds them
    // already in place. A cancel writes 0, which clears the 1 of an earlier run.
    if (resultParam != nullptr)
        ModelActions::SetCaptured(*resultParam, isChosen && chosen != nullptr ? 1.0 : 0.0);
}

CLaunchFileOpenDialogAction::CLaunchFileOpenDialogAction(const char* filePathStringId,
                                                         const char* fileTypes)
    : CLaunchFileDialogAction(filePathStringId, fileTypes, true)
{
}

void CLaunchFileOpenDialogAction::Execute()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    RunFileDialog(dialog);
}

CLaunchFileSaveDialogAction::CLaunchFileSaveDialogAction(const char* filePathStringId,
                                                         const char* fileTypes)
    : CLaunchFileDialogAction(filePathStringId, fileTypes, false)
{
}

bool CLaunchFileSaveDialogAction::Bind(IAppModelConnect* connector)
{
    // "*.wav;*.aif" gives "wav". For "*" the text is empty, and Execute then sets no default
    // extension.
    defaultExtension = DefaultExtensionOfFileTypes(GetFileTypes());
    return CLaunchFileDialogAction::Bind(connector);
}

void CLaunchFileSaveDialogAction::Execute()
{
    GUI::Dialogs::CFileSaveDialog dialog;
    if (!defaultExtension.IsEmpty())
        dialog.SetDefaultExtension(defaultExtension.c_str());
    RunFileDialog(dialog);
}

ICustomAction*
CLaunchFileDialogActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    // Without "file_types" the filter accepts every name.
    const char* const fileTypes = attributes.GetValue("file_types");
    // The id's temporary text lives until this full expression ends, so the pointer is valid
    // throughout CreateFileDialogAction but not after it.
    CLaunchFileDialogAction* const action = CreateFileDialogAction(
        ModelActions::ReadAttributeText(attributes, "file_path_string_id").c_str(),
        fileTypes != nullptr ? fileTypes : "*");
    action->ReadCommonAttributes(attributes);
    return action;
}

// The factory holds no state, so a fresh instance is a full copy; the caller receives a newly
// allocated object.
ICustomActionFactory* CLaunchFileOpenDialogActionFactory::Clone() const
{
    return new CLaunchFileOpenDialogActionFactory();
}

CLaunchFileDialogAction*
CLaunchFileOpenDialogActionFactory::CreateFileDialogAction(const char* filePathStringId,
                                                           const char* fileTypes)
{
    return new CLaunchFileOpenDialogAction(filePathStringId, fileTypes);
}

ICustomActionFactory* CLaunchFileSaveDialogActionFactory::Clone() const
{
    return new CLaunchFileSaveDialogActionFactory();
}

CLaunchFileDialogAction*
CLaunchFileSaveDialogActionFactory::CreateFileDialogAction(const char* filePathStringId,
                                                           const char* fileTypes)
{
    return new CLaunchFileSaveDialogAction(filePathStringId, fileTypes);
}

} // namespace Mirren::AppEngine::GUIActions
