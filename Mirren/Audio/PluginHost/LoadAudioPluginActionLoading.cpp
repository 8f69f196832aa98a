// The load action's operations that put a new value into its slot: loading a module chosen in a
// file dialog, relocating a missing one, emptying the slot, and the slot's options.
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"

#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/PluginHost/AudioPluginIOWindow.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/ProcessorIOMap.h"
#include "Mirren/Audio/DSP/AudioProcessingOptions.h"
#include "Mirren/Audio/PluginHost/PluginEditorWindow.h"
#include "Mirren/Audio/PluginHost/PluginFolders.h"
#include "Mirren/Audio/PluginHost/PluginReferenceInterfaces.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CustomPropertyDelayLoadHandler.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DynamicPropertyValueLoader.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/DataModel/FileObjectName.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/FileLoader.h"
#include "Mirren/DataModel/FileSaver.h"
#include "Mirren/GUI/Dialogs/FileOpenDialog.h"
#include "Mirren/GUI/Dialogs/FileSaveDialog.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/System/FolderList.h"

#include "Platform/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr const char* kLoaderSuffix = "_file_loader";
constexpr const char* kAnyLoader = "ANY_file_loader";

// The chosen path of a file dialog, or "" after a cancel.
Core::CCharString RunFileDialog(GUI::Dialogs::CFileDialog& dialog, GUI::IObject* owner)
{
    char* chosen = nullptr;
    if (!dialog.Run(owner, &chosen) || chosen == nullptr)
        return Core::CCharString();
    // The dialog returns the path as an array the caller has to free. The result string is built
    // before owned releases it.
    const std::unique_ptr<char[]> owned(chosen);
    return Core::CCharString(chosen);
}

// Opens the dialog at the last preset file when it still exists, else in the default folder, with
// the filter as both the name and the pattern.
void PreparePresetDialog(GUI::Dialogs::CFileDialog& dialog, const Core::CCharString& lastPath,
                         const IPresetFileTypes* types)
{
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code error;
    if (!lastPath.IsEmpty() && std::filesystem::is_regular_file(lastPath.c_str(), error))
        dialog.SetFileName(lastPath.c_str());
    else if (types != nullptr)
        dialog.SetInitialFolder(types->GetDefaultFolder());
    // Without types, or with types that name no pattern, the dialog gets no filter at all.
    const char* const filter = types != nullptr ? types->GetFileTypes() : nullptr;
    if (filter != nullptr)
        dialog.AddFilter(filter, filter);
}

Core::CCharString Joined(const char* first, const char* second)
{
    Core::CCharString text(first);
    text.Append(second);
    return text;
}

} // namespace

GUI::IObject* CLoadAudioPluginAction::GetDialogOwner() const
{
    return widget;
}

// Collects the host's current audio format, with a fallback for each parameter that is not bound.
// Channel counts fall back to -1, which keeps an unknown count apart from a real count of 0; the
// sample rate, block size and bus counts fall back to 0.
Plugin::CCustomPropertyProcessingSetup CLoadAudioPluginAction::GetAudioSetup() const
{
    Plugin::CCustomPropertyProcessingSetup setup;
    setup.sampleRate = sampleRate != nullptr ? sampleRate->GetValue() : 0.0;
    setup.maxBlockSize =
        maxBlockSize != nullptr ? static_cast<int32_t>(maxBlockSize->GetValue()) : 0;
    setup.inputChannels =
        connectedInputs != nullptr ? static_cast<int32_t>(connectedInputs->GetValue()) : -1;
    setup.outputChannels =
        connectedOutputs != nullptr ? static_cast<int32_t>(connectedOutputs->GetValue()) : -1;
    setup.inputBusses = inputBusses != nullptr ? static_cast<int32_t>(inputBusses->GetValue()) : 0;
    setup.outputBusses =
        outputBusses != nullptr ? static_cast<int32_t>(outputBusses->GetValue()) : 0;
    return setup;
}

// Makes the change one complete gesture on the property. Callers must have checked slotProperty,
// as it is used here without a test.
void CLoadAudioPluginAction::SetSlotInCapture(
    const DataModel::Objects::IDynamicPropertyValue& value)
{
    slotProperty->BeginCapture();
    slotProperty->SetValue(value);
    slotProperty->EndCapture();
}

void CLoadAudioPluginAction::ResetNameAndColors()
{
    if (customName != nullptr)
        customName->SetValue("");
    // Single entries may be null, so each color is tested on its own; those present return to
    // their own default, each in its own gesture.
    for (Param* color : colors)
        if (color != nullptr)
            SetInGesture(*color, color->GetInfo().GetDefault());
}

// Replaces the plug-in with a different one, so everything that belonged to the old one goes:
// mapping, bypass, custom name and colors. delayLoad receives the value before the slot does, the
// same order as in PasteSlot, ReplaceOversampling, EditIOMap and ToggleAutoScale. The caller must
// have checked slotProperty.
void CLoadAudioPluginAction::LoadNewValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
    // Execute takes a pointer to a mutable value, hence the cast.
    delayLoad->Execute(const_cast<DataModel::Objects::IDynamicPropertyValue*>(&value));
    mapping.ApplyMapping(-1);
    if (bypassParam != nullptr && IsAlive())
        SetInGesture(*bypassParam, 0.0);
    ResetNameAndColors();
    SetSlotInCapture(value);
}

// Opens the editor after a load unless a window has already been created, whether visible or not;
// PasteSlot goes by visibility instead. An error is reported only when no load is running after
// ShowEditor.
void CLoadAudioPluginAction::ShowLoadedEditor()
{
    CPluginEditorWindow* const window = editorControl.GetWindow();
    if (IsLoading() || (window != nullptr && window->IsCreated()))
        return;
    editorControl.ShowEditor(true, true);
    if (!IsLoading())
        ShowLoadError();
}

void CLoadAudioPluginAction::LoadVSTPlugin()
{
    System::CFolderList folders;
    // The path may list several folders separated by semicolons, but the dialog can start in only
    // one: "A;B" opens in A. A list without entries gives a null first folder, passed on as "".
    System::AppendFoldersFromList(
        folders, vstPath != nullptr ? vstPath->GetValue() : GetDefaultVSTFolder(), ';');
    const char* const first = System::GetFolder(folders, 0);
    OpenPluginFile(first != nullptr ? first : "", "*.so", "VST");
}

void CLoadAudioPluginAction::LoadVST3Plugin()
{
    OpenPluginFile(GetDefaultVST3Folder(), "*.vst3", "VST3");
}

// Goes from the chosen file to a value in the slot: dialog, loader, value, LoadNewValue. Each step
// that yields nothing, a cancel included, returns before the action's state is touched. For
// formatName "VST3" the title reads "Open VST3 (64-bit)" and the filter "VST3 Plug-In".
void CLoadAudioPluginAction::OpenPluginFile(const char* folder, const char* pattern,
                                            const char* formatName)
{
    if (slotProperty == nullptr)
        return;
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle(Joined(Joined("Open ", formatName).c_str(), " (64-bit)").c_str());
    dialog.SetFileMustExist(true);
    dialog.SetInitialFolder(folder);
    dialog.AddFilter(Joined(formatName, " Plug-In").c_str(), pattern);
    const Core::CCharString path = RunFileDialog(dialog, GetDialogOwner());
    if (path.IsEmpty())
        return;

    // The loader is looked up in the metadata of the slot property itself, so the property
    // determines which files can be loaded into it.
    const Runtime::IClonableNamedObjectsFactory* const metadata =
        slotProperty->GetInfo().GetMetadata();
    if (metadata == nullptr)
        return;
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValueLoader> loader(
        static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(DataModel::CreateFileObject(
            *metadata, path.c_str(), kLoaderSuffix, kAnyLoader,
            DataModel::Objects::IDynamicPropertyValueLoader::kInterfaceId)));
    if (loader == nullptr)
        return;
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
        loader->Load(path.c_str()));
    // Choosing the plug-in that is already in the slot ends here. Going on would reset its
    // mapping, bypass, name and colors for nothing.
    if (value == nullptr || value->IsEqual(slotProperty->GetValue()))
        return;
    LoadNewValue(*value);
    ShowLoadedEditor();
}

void CLoadAudioPluginAction::RelocateVSTPlugin()
{
    RelocateSlotPlugin(true);
}

void CLoadAudioPluginAction::RelocateVST3Plugin()
{
    RelocateSlotPlugin(false);
}

// Points the slot's existing value at another module file, keeping custom name, colors and
// mapping, which a new load would reset. It does nothing unless the slot holds a value of the
// format asked for.
void CLoadAudioPluginAction::RelocateSlotPlugin(bool isVST2)
{
    if (slotProperty == nullptr)
        return;
    const DataModel::Objects::IDynamicPropertyValue& current = slotProperty->GetValue();
    if (current.GetInterface(isVST2 ? kVSTSlotValueClassId : kVST3SlotValueClassId) == nullptr)
        return;
    // Relocation is tried on a clone, so the slot keeps its value through failed attempts and a
    // cancel.
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(current.Clone());
    auto* const relocatable = copy != nullptr
                                  ? static_cast<IRelocatablePluginValue*>(
                                        copy->GetInterface(IRelocatablePluginValue::kInterfaceId))
                                  : nullptr;
    const auto* const slotValue = copy != nullptr
                                      ? static_cast<const CAudioPluginPropertyValue*>(
                                            copy->GetInterface(CAudioPluginPropertyValue::kClassId))
                                      : nullptr;
    // Both interfaces are needed: one to relocate, the other to name the plug-in in the dialog
    // title and the error message.
    if (relocatable == nullptr || slotValue == nullptr)
        return;
    Core::CCharString name;
    slotValue->GetPluginName(name);
    name.Append(" (64-bit)");

    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle(Joined("Locate ", name.c_str()).c_str());
    dialog.SetFileMustExist(true);
    if (isVST2)
    {
        System::CFolderList folders;
        System::AppendFoldersFromList(
            folders, vstPath != nullptr ? vstPath->GetValue() : GetDefaultVSTFolder(), ';');
        dialog.SetInitialFolder(System::GetFolder(folders, 0));
        dialog.AddFilter("VST Plug-In (64-bit)", "*.so");
    }
    else
    {
        dialog.SetInitialFolder(GetDefaultVST3Folder());
        dialog.AddFilter("VST3 Plug-In (64-bit)", "*.vst3");
    }
    Core::CCharString failure("Could not reload \"");
    failure.Append(name.c_str());
    failure.Append("\" from this file.\n\nPlease select a compatible plug-in.");
    // Asks again after each file the value does not accept, with the same dialog and the same
    // copy. Only a cancel or a successful relocation ends the loop.
    for (;;)
    {
        const Core::CCharString path = RunFileDialog(dialog, GetDialogOwner());
        if (path.IsEmpty())
            return;
        if (relocatable->Relocate(path.c_str()))
        {
            SetSlotInCapture(*copy);
            return;
        }
        (void)Platform::MessageBox(
            widget != nullptr ? widget->GetNativeHandle() : Platform::kNoWindow, failure.c_str(),
            "Error Relocating the Plug-In", Platform::Mb::Ok | Platform::Mb::IconError);
    }
}

// Needs a plug-in instance as well as a value in the slot, because the file loader comes from the
// plug-in. One without a loader opens no dialog.
void CLoadAudioPluginAction::LoadPresetFile()
{
    DataModel::IFileLoader* const loader =
        plugin != nullptr && HasPluginValue() ? plugin->GetPresetFileLoader() : nullptr;
    if (loader == nullptr)
        return;
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Open Preset File");
    dialog.SetFileMustExist(true);
    // The file types are an optional second interface of the loader. When the cast gives null, the
    // dialog merely lacks a filter and a default folder.
    PreparePresetDialog(dialog, lastPresetPath, dynamic_cast<const IPresetFileTypes*>(loader));
    const Core::CCharString path = RunFileDialog(dialog, GetDialogOwner());
    if (path.IsEmpty())
        return;
    (void)loader->Load(path.c_str());
    // Shared with SavePresetFile, so the next dialog of either kind starts from this file. A
    // cancel returns earlier and leaves the former path in place.
    lastPresetPath = path;
}

void CLoadAudioPluginAction::SavePresetFile()
{
    DataModel::IFileSaver* const saver =
        plugin != nullptr && HasPluginValue() ? plugin->GetPresetFileSaver() : nullptr;
    if (saver == nullptr)
        return;
    const auto* const types = dynamic_cast<const IPresetFileTypes*>(saver);
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset File");
    // The first pattern of the filter without its "*.".
    std::string extension =
        types != nullptr && types->GetFileTypes() != nullptr ? types->GetFileTypes() : "";
    // For "*.abc;*.xyz" the semicolon is at 5, which leaves "*.abc", and removing "*." gives
    // "abc". Without a semicolon find returns npos and substr keeps the whole text; without types
    // the extension stays empty.
    extension = extension.substr(0, extension.find(';'));
    for (size_t at = extension.find("*."); at != std::string::npos; at = extension.find("*."))
        extension.erase(at, 2);
    dialog.SetDefaultExtension(extension.c_str());
    PreparePresetDialog(dialog, lastPresetPath, types);
    const Core::CCharString path = RunFileDialog(dialog, GetDialogOwner());
    if (path.IsEmpty())
        return;
    (void)saver->Save(path.c_str());
    lastPresetPath = path;
}

// Resets what the user set up for the plug-in, then stores an empty value in place of its own.
// CutSlot relies on this coming after its copy. Unlike a load, it does not pass the empty value
// through delayLoad and leaves the bypass as it is.
void CLoadAudioPluginAction::RemovePlugin()
{
    if (slotProperty == nullptr)
        return;
    mapping.ApplyMapping(-1);
    ResetNameAndColors();
    SetSlotInCapture(DataModel::Objects::CEmptyDynamicPropertyValue());
}

// Ratio and quality are stored together, so this setter and the next each pass the other's current
// setting back in unchanged.
void CLoadAudioPluginAction::SetOversamplingRatio(double ratio)
{
    const CAudioPluginPropertyValue* const value = GetSlotValue();
    if (value != nullptr)
        ReplaceOversampling(ratio, value->GetOversamplingQuality());
}

void CLoadAudioPluginAction::SetOversamplingQuality(int32_t quality)
{
    const CAudioPluginPropertyValue* const value = GetSlotValue();
    if (value != nullptr)
        ReplaceOversampling(value->GetOversamplingRatio(), quality);
}

void CLoadAudioPluginAction::ReplaceOversampling(double ratio, int32_t quality)
{
    const CAudioPluginPropertyValue* const value = GetSlotValue();
    if (value == nullptr)
        return;
    // The value in the slot is const here; the change goes into a clone, which then replaces it as
    // one gesture.
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(value->Clone());
    auto* const slotValue = static_cast<CAudioPluginPropertyValue*>(
        copy->GetInterface(CAudioPluginPropertyValue::kClassId));
    if (slotValue == nullptr)
        return;
    slotValue->SetOversampling(ratio, quality);
    delayLoad->Execute(copy.get());
    SetSlotInCapture(*copy);
}

// Flips the infinite-tail flag on a clone of the value. The capture opens before the value is read
// and there is no return after that, so EndCapture runs on each path; a value without these
// options results in a gesture that changes nothing.
void CLoadAudioPluginAction::ToggleSuspendOnSilence()
{
    if (slotProperty == nullptr)
        return;
    slotProperty->BeginCapture();
    const DataModel::Objects::IDynamicPropertyValue& value = slotProperty->GetValue();
    const auto* const options = static_cast<const Plugin::IAudioProcessingOptions*>(
        value.GetInterface(Plugin::IAudioProcessingOptions::kInterfaceId));
    if (options != nullptr)
    {
        const bool isInfinite = options->IsInfiniteTail();
        const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(value.Clone());
        auto* const copied = static_cast<Plugin::IAudioProcessingOptions*>(
            copy->GetInterface(Plugin::IAudioProcessingOptions::kInterfaceId));
        if (copied != nullptr)
        {
            copied->SetInfiniteTail(!isInfinite);
            slotProperty->SetValue(*copy);
        }
    }
    slotProperty->EndCapture();
}

// Lets the user edit a copy of the channel map in a modal window and, if it was really changed,
// puts a rebuilt value with the new map into the slot.
void CLoadAudioPluginAction::EditIOMap()
{
    const CAudioPluginPropertyValue* const value = GetSlotValue();
    if (value == nullptr)
        return;
    DSP::CProcessorIOMap map(value->GetIOMap());
    // Rounds to the nearest count, where a plain cast would turn 1.9999 into 1. A count that is
    // not bound is taken as 0.
    const auto rounded = [](const ConstParam* count)
    { return count != nullptr ? static_cast<int32_t>(std::lround(count->GetValue())) : 0; };
    // The window gets the larger count for both of its channel arguments: 2 connected inputs and 6
    // outputs give 6 and 6.
    const int32_t channels = std::max(rounded(connectedInputs), rounded(connectedOutputs));
    Core::CCharString title(customName != nullptr ? customName->GetValue() : "");
    // The custom name comes first; the plug-in's own name stands in when there is none or it is
    // empty.
    if (title.IsEmpty())
        value->GetPluginName(title);
    title.Append(" Audio I/O");
    bool isChanged = false;
    {
        // The block ends the window's life before the slot is changed, so it is gone by the time
        // the new value goes in.
        CAudioPluginIOWindow window(&map, GetProcessor(), channels, channels);
        window.SetTitle(title.c_str());
        // Confirming the window is not enough: a map equal to the current one counts as unchanged
        // and spares the rebuild.
        isChanged = window.RunModal(GetDialogOwner()) && !(map == value->GetIOMap());
    }
    if (!isChanged)
        return;
    // A value of its own, so that the plug-in the audio thread runs is not set up again under it.
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> rebuilt =
        RebuildSlotValue(*value);
    auto* const slotValue = rebuilt != nullptr
                                ? static_cast<CAudioPluginPropertyValue*>(
                                      rebuilt->GetInterface(CAudioPluginPropertyValue::kClassId))
                                : nullptr;
    if (slotValue == nullptr)
        return;
    // Set after the rebuild, which restores the serialized state of the old value, and before
    // delayLoad receives the value.
    slotValue->SetIOMap(map);
    delayLoad->Execute(rebuilt.get());
    SetSlotInCapture(*rebuilt);
}

// Makes an independent second value by a round trip through memory: serialize, create an object of
// the same type id, read the state back. Returns null when one of these steps fails, so callers
// must test the result before using it; the slot itself is not touched.
std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> CLoadAudioPluginAction::RebuildSlotValue(
    const DataModel::Objects::IDynamicPropertyValue& value) const
{
    Serialization::CMemDataObject record;
    if (!value.Serialize(record))
        return nullptr;
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> rebuilt(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CreateObject(
            value.GetTypeId(), DataModel::Objects::IDynamicPropertyValue::kInterfaceId)));
    if (rebuilt == nullptr)
        return nullptr;
    // Has to precede DeSerialize, so that the state is read into a value that already has its
    // context and audio setup.
    PrepareNewSlotValue(*rebuilt);
    if (!rebuilt->DeSerialize(record))
        return nullptr;
    return rebuilt;
}

// Changes the flag on a rebuilt value, as EditIOMap does with its map, and not on a clone. If the
// rebuild fails or the new value offers no scaling, the slot keeps what it has.
void CLoadAudioPluginAction::ToggleAutoScale()
{
    if (slotProperty == nullptr)
        return;
    const DataModel::Objects::IDynamicPropertyValue& value = slotProperty->GetValue();
    const auto* const scaling = static_cast<const IPluginEditorScaling*>(
        value.GetInterface(IPluginEditorScaling::kInterfaceId));
    if (scaling == nullptr)
        return;
    const bool isAutoScaled = scaling->GetAutoScaleEditor();
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> rebuilt =
        RebuildSlotValue(value);
    auto* const rebuiltScaling =
        rebuilt != nullptr ? static_cast<IPluginEditorScaling*>(
                                 rebuilt->GetInterface(IPluginEditorScaling::kInterfaceId))
                           : nullptr;
    if (rebuiltScaling == nullptr)
        return;
    // Flipped from the flag read off the current value, so the result does not depend on what the
    // rebuild restored.
    rebuiltScaling->SetAutoScaleEditor(!isAutoScaled);
    delayLoad->Execute(rebuilt.get());
    SetSlotInCapture(*rebuilt);
}

} // namespace Mirren::Audio::PluginHost
