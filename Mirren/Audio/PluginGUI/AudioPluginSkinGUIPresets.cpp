// The editor's preset commands: load, save, save as, revert, copy and paste, the user default,
// preset steps and list items, the paths a skin sets, and the refresh that mirrors the current
// preset into the editor.
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Audio/PluginGUI/PresetSaveName.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/GUI/Dialogs/FileOpenDialog.h"
#include "Mirren/GUI/Dialogs/FileSaveDialog.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/Serialization/HistoryManager.h"
#include "Mirren/Serialization/ObjectClipboard.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/System/Clipboard.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/FolderList.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/ThreadInvoker.h"

#include <memory>
#include <string>

namespace Mirren::Audio::Plugin
{

namespace
{

constexpr char kPresetFilesFilterName[] = "Presets Files (*.preset)";
constexpr char kPresetFilesPattern[] = "*.preset";
constexpr char kPresetExtension[] = "preset";
constexpr char kLoadPresetTitle[] = "Load Preset";
constexpr char kSavePresetAsTitle[] = "Save Preset As";
constexpr char kDefaultPresetFileName[] = "Preset File";
constexpr char kLoadPresetErrorCaption[] = "Load Preset Error";
constexpr char kSavePresetErrorCaption[] = "Save Preset Error";
constexpr char kPastePresetErrorCaption[] = "Paste Preset Error";
constexpr char kCopyPresetErrorCaption[] = "Copy Preset Error";
constexpr char kInvalidPresetFile[] = "Could not load preset file. Invalid preset file.";
constexpr char kCouldNotLoadPreset[] = "Could not load preset file.";
constexpr char kCouldNotSavePreset[] = "Could not save preset file.";
constexpr char kCouldNotPastePreset[] = "Could not paste preset from clipboard.";
constexpr char kCouldNotCopyPreset[] = "Failed to copy preset to clipboard.";
constexpr char kPresetTypePrefix[] = "Preset_";

// The factory presets folder, then the user presets folder.
System::CFolderList PresetFolders(const IAudioPluginDataPath& paths)
{
    return {Core::CCharString(paths.GetPresetsFolderPath()),
            Core::CCharString(paths.GetUserPresetsFolderPath())};
}

// Where a preset dialog opens: in the folder of the user preset path, its file named; else in
// the user presets folder (made when missing), name there. A plain name typed in the dialog then
// lands in that folder, never in the host's working folder.
void PlacePresetDialog(GUI::Dialogs::CFileDialog& dialog, const Core::CCharString& userPresetPath,
                       const IAudioPluginDataPath& paths, const char* name)
{
    if (!userPresetPath.IsEmpty())
    {
        const Core::CCharString folder(System::GetParentFolder(userPresetPath), true);
        const Core::CCharString file(System::GetFileName(userPresetPath), true);
        dialog.SetInitialFolder(folder.c_str());
        dialog.SetFileName(file.c_str());
        return;
    }
    const char* const folder = paths.GetUserPresetsFolderPath();
    static_cast<void>(System::CreateDirectoryPath(folder));
    dialog.SetInitialFolder(folder);
    dialog.SetFileName(name);
}

// Runs a file dialog of presets over owner; the chosen path, or false when cancelled.
bool RunPresetDialog(GUI::Dialogs::CFileDialog& dialog, const char* title, GUI::IObject* owner,
                     Core::CCharString& chosen)
{
    dialog.SetTitle(title);
    dialog.AddFilter(kPresetFilesFilterName, kPresetFilesPattern);
    char* result = nullptr;
    const bool isChosen = dialog.Run(owner, &result);
    const std::unique_ptr<char[]> owned(result);
    if (!isChosen || !owned)
        return false;
    chosen = owned.get();
    return true;
}

} // namespace

void CAudioPluginSkinGUI::ClearModified()
{
    if (isModified)
        SetModified(false);
}

void CAudioPluginSkinGUI::BeginLoadBracket()
{
    // The state before the load, its mark included, is the step Undo goes back to: recorded
    // now where nothing recorded it yet (the editor never opened), and where changes came from
    // the host or MIDI since the last step, taken into that step rather than made a step of
    // their own, which the musician never took.
    UpdateHistoryStep();
    isLoadingPreset = true;
    skinWidget.GetSkinData().BeginCapture();
}

void CAudioPluginSkinGUI::EndLoadBracket(bool isHostsState)
{
    changeNotification.Execute();
    savedChangeCount = skinWidget.GetChangeCount();
    // Before the capture's end, which would record the load as a step of its own.
    if (isHostsState && IsHistoryAtItsBeginning())
        UpdateHistoryStep();
    skinWidget.GetSkinData().EndCapture();
    isLoadingPreset = false;
    // The loaded state is the step, also where no skin counted the load's changes (the editor
    // closed); nothing is added when the capture's end recorded it already.
    RecordHistoryStep();
}

template<typename Load>
bool CAudioPluginSkinGUI::RunPresetLoad(Load&& load)
{
    BeginLoadBracket();
    ClearModified();
    const bool isLoaded = load();
    EndLoadBracket();
    return isLoaded;
}

bool CAudioPluginSkinGUI::LoadPresetFile(const char* path, const char* context)
{
    IPresetsManager* const presets = connections.presetsManager;
    if (presets == nullptr)
        return false;
    return RunPresetLoad([&] { return presets->LoadPresetFile(path, context); });
}

// The steps are recorded outside the editor's lock: writing the state takes the plug-in's
// locks, which a load on another thread may hold while it waits for the editor's.
void CAudioPluginSkinGUI::BeginStateLoad()
{
    {
        const Core::CScopedLock guard(&lock);
        // The editor's own preset commands bracket their loads themselves; a load on another
        // thread while the window exists records its step on the GUI thread (EndStateLoad).
        if (isLoadingPreset || (HasWindow() && !skinWidget.GetThreadInvoker().IsInvokerThread()))
            return;
        isStateLoadBracketed = true;
    }
    BeginLoadBracket();
}

void CAudioPluginSkinGUI::EndStateLoad(bool isHostsState)
{
    bool isBracketed = false;
    {
        const Core::CScopedLock guard(&lock);
        isBracketed = isStateLoadBracketed;
        isStateLoadBracketed = false;
        if (!isBracketed && isLoadingPreset)
            return;
    }
    if (isBracketed)
        EndLoadBracket(isHostsState);
    else if (!isHostsState)
        RequestHistoryStep();
    else
    {
        const Core::CScopedLock guard(&lock);
        if (HasWindow() && connections.historyManager != nullptr)
            static_cast<void>(skinWidget.GetThreadInvoker().Post(
                new Core::TCommand<CAudioPluginSkinGUI>(this,
                                                        &CAudioPluginSkinGUI::RecordHostsStateStep),
                true));
    }
}

void CAudioPluginSkinGUI::RecordHostsStateStep()
{
    if (IsHistoryAtItsBeginning())
        UpdateHistoryStep();
    else
        RecordHistoryStep();
}

bool CAudioPluginSkinGUI::IsHistoryAtItsBeginning() const
{
    const Serialization::IHistoryManager* const history = connections.historyManager;
    return history != nullptr && !history->CanUndo() && !history->CanRedo();
}

void CAudioPluginSkinGUI::ShowPresetError(const char* message, const char* caption)
{
    const Platform::WindowHandle window = skinWidget.GetNativeHandle();
    static_cast<void>(GUI::ShowErrorBox(window != Platform::kNoWindow ? window : parentWindow,
                                        message, caption));
}

bool CAudioPluginSkinGUI::SavePresetTo(const char* path)
{
    // The preset stays modified when its file could not be written.
    if (!connections.presetsManager->SavePreset(path, nullptr))
    {
        ShowPresetError(kCouldNotSavePreset, kSavePresetErrorCaption);
        return false;
    }
    ClearModified();
    return true;
}

void CAudioPluginSkinGUI::LoadPresetFromDialog()
{
    if (connections.presetsManager == nullptr)
        return;
    GUI::Dialogs::CFileOpenDialog dialog;
    if (const IAudioPluginDataPath* paths = connections.dataPaths)
        PlacePresetDialog(dialog, userPresetPath, *paths, kDefaultPresetFileName);
    Core::CCharString chosen;
    if (!RunPresetDialog(dialog, kLoadPresetTitle, &skinWidget, chosen))
        return;
    if (!LoadPresetFile(chosen.c_str(), nullptr))
        ShowPresetError(kInvalidPresetFile, kLoadPresetErrorCaption);
}

void CAudioPluginSkinGUI::SaveCurrentPreset()
{
    // Factory presets and presets without file are never overwritten.
    if (connections.presetsManager == nullptr || userPresetPath.IsEmpty())
        return;
    const Core::CCharString path = userPresetPath;
    static_cast<void>(SavePresetTo(path.c_str()));
}

void CAudioPluginSkinGUI::SavePresetAs()
{
    if (connections.presetsManager == nullptr)
        return;
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetDefaultExtension(kPresetExtension);
    if (const IAudioPluginDataPath* paths = connections.dataPaths)
        PlacePresetDialog(dialog, userPresetPath, *paths, presetName.c_str());
    Core::CCharString chosen;
    if (!RunPresetDialog(dialog, kSavePresetAsTitle, &skinWidget, chosen))
        return;
    // A name refused before writing changes nothing: the preset keeps its name, file and mark.
    const std::string refusal = GetPresetSaveRefusal(chosen.c_str());
    if (!refusal.empty())
    {
        ShowPresetError((std::string(kCouldNotSavePreset) + " " + refusal).c_str(),
                        kSavePresetErrorCaption);
        return;
    }
    static_cast<void>(SavePresetTo(chosen.c_str()));
    RequestHistoryStep();
}

void CAudioPluginSkinGUI::RevertCurrentPreset()
{
    IPresetsManager* const presets = connections.presetsManager;
    if (presets == nullptr || absolutePresetPath.IsEmpty())
        return;
    const Core::CCharString path = absolutePresetPath;
    if (!RunPresetLoad([&] { return presets->LoadPresetFile(path.c_str(), nullptr); }))
        ShowPresetError(kCouldNotLoadPreset, kLoadPresetErrorCaption);
}

Core::CCharString CAudioPluginSkinGUI::GetPresetClipboardType() const
{
    Core::CCharString type(kPresetTypePrefix);
    if (const IAudioPluginDataPath* paths = connections.dataPaths)
        type.Append(paths->GetUniqueName());
    else if (const DSP::IConstFilterProductInfo* info = connections.productInfo)
    {
        type.Append(info->GetVendor());
        type.Append("_");
        type.Append(info->GetProductName());
        type.Append("_");
    }
    return type;
}

bool CAudioPluginSkinGUI::IsPastePresetEnabled() const
{
    if (connections.presetStateObject == nullptr)
        return false;
    Serialization::CObjectClipboard clipboard(System::GetSystemClipboard());
    return clipboard.HasObject(GetPresetClipboardType().c_str(), nullptr);
}

void CAudioPluginSkinGUI::CopyPreset()
{
    const Serialization::ISerializable* const state = connections.presetStateObject;
    if (state == nullptr)
        return;
    Serialization::CObjectClipboard clipboard(System::GetSystemClipboard());
    if (!clipboard.Clear() ||
        !clipboard.CopyObject(*state, GetPresetClipboardType().c_str(), nullptr))
        ShowPresetError(kCouldNotCopyPreset, kCopyPresetErrorCaption);
}

void CAudioPluginSkinGUI::PastePreset()
{
    Serialization::ISerializable* const state = connections.presetStateObject;
    if (state == nullptr)
        return;
    Serialization::CObjectClipboard clipboard(System::GetSystemClipboard());
    if (!clipboard.PasteObject(*state, GetPresetClipboardType().c_str(), nullptr))
        ShowPresetError(kCouldNotPastePreset, kPastePresetErrorCaption);
    RequestHistoryStep();
}

void CAudioPluginSkinGUI::SaveAsUserDefault()
{
    IPresetsManager* const presets = connections.presetsManager;
    if (presets == nullptr)
        return;
    ClearModified();
    static_cast<void>(presets->SaveDefaultPreset());
    RequestHistoryStep();
}

void CAudioPluginSkinGUI::ClearUserDefault()
{
    if (IPresetsManager* const presets = connections.presetsManager)
        presets->DeleteDefaultPreset();
}

void CAudioPluginSkinGUI::SelectNextPreset()
{
    IPresetsManager* const presets = connections.presetsManager;
    if (presets == nullptr)
        return;
    static_cast<void>(RunPresetLoad([presets] {
        presets->SelectNextPreset();
        return true;
    }));
}

void CAudioPluginSkinGUI::SelectPreviousPreset()
{
    IPresetsManager* const presets = connections.presetsManager;
    if (presets == nullptr)
        return;
    static_cast<void>(RunPresetLoad([presets] {
        presets->SelectPreviousPreset();
        return true;
    }));
}

void CAudioPluginSkinGUI::LoadPresetItem(IPreset* preset)
{
    if (preset == nullptr)
        return;
    static_cast<void>(RunPresetLoad([preset] { return preset->Load(); }));
}

void CAudioPluginSkinGUI::RefreshPresetState()
{
    IPresetsManager* const presets = connections.presetsManager;
    if (presets == nullptr)
        return;
    userPresetPath.Clear();
    absolutePresetPath = presets->GetCurrentPresetFilePath();
    relativePresetPath.Clear();
    if (!absolutePresetPath.IsEmpty())
    {
        // Without the presets folders nothing tells a factory preset from a user one: the path
        // stays as it is and the file is not overwritten by "Save".
        relativePresetPath = absolutePresetPath;
        if (const IAudioPluginDataPath* paths = connections.dataPaths)
        {
            const int folder = System::MakePathRelativeToFolders(PresetFolders(*paths),
                                                                 relativePresetPath);
            if (folder != 0)
                userPresetPath = absolutePresetPath;
        }
    }
    const bool canSave = connections.options.storeStateInHost && !userPresetPath.IsEmpty();
    if (canSave != isSaveEnabled)
    {
        isSaveEnabled = canSave;
        saveEnabledEvent.Notify();
    }
    UpdateRevertEnabled();
    const Core::CCharString name = presets->GetCurrentPresetName();
    if (name.Differs(presetName))
    {
        presetName = name;
        presetNameEvent.Notify();
    }
    presetPathEvent.Notify();
}

void CAudioPluginSkinGUI::UpdateRevertEnabled()
{
    const bool canRevert = !absolutePresetPath.IsEmpty() && isModified &&
                           System::FileExists(absolutePresetPath.c_str());
    if (canRevert == isRevertEnabled)
        return;
    isRevertEnabled = canRevert;
    revertEnabledEvent.Notify();
}

void CAudioPluginSkinGUI::SetCurrentPresetAbsolutePath(const char* path)
{
    absolutePresetPath = path != nullptr ? path : "";
    System::NormalizePath(absolutePresetPath);
    if (connections.presetsManager != nullptr)
        connections.presetsManager->SetCurrentPresetFilePath(absolutePresetPath.c_str());
    isModified = true;
    if (!isRevertEnabled)
    {
        isRevertEnabled = true;
        revertEnabledEvent.Notify();
    }
}

void CAudioPluginSkinGUI::SetCurrentPresetPath(const char* path)
{
    const IAudioPluginDataPath* const paths = connections.dataPaths;
    if (paths == nullptr)
        return;
    Core::CCharString resolved(path != nullptr ? path : "");
    System::NormalizePath(resolved);
    static_cast<void>(System::ResolvePathInFolders(PresetFolders(*paths), resolved, true, -1));
    SetCurrentPresetAbsolutePath(resolved.c_str());
}

} // namespace Mirren::Audio::Plugin
