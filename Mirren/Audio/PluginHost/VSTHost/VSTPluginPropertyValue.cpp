// The hosted VST2 plug-in reference: loading and attaching, the stored form, and the search for
// moved modules.
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/PluginHost/HostedPluginReferenceParts.h"
#include "Mirren/Audio/PluginHost/PluginFolders.h"
#include "Mirren/Audio/PluginHost/PluginPathCache.h"
#include "Mirren/Audio/PluginHost/StoredPluginPath.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginFileChecker.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTStateData.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/Path.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace Mirren::Audio::VSTHost
{

namespace
{

// Holds a slot's reference to a VST2 plug-in: module path, ID, last known name, and either the
// running plug-in or the saved state of one that could not be loaded. Load, reload and relocation
// all end in AttachPlugin, which swaps the plug-in and moves its state into or out of savedState.
// A failed load thus keeps what Serialize needs to write the reference again. DeSerialize settles
// path and ID first, searches for a moved module, loads it, and then hands the stored state to the
// plug-in or to savedState.
constexpr char kPathEntry[] = "path";
constexpr char kIDEntry[] = "pluginID";
constexpr char kStateEntry[] = "plugin";
constexpr char kTypeEntry[] = "type";
constexpr char kTypeText[] = "vst";

// Copies by replaying the other state's record into a new object, so the two can change
// independently.
std::unique_ptr<CVSTStateData> CopyVSTState(const CVSTStateData& other)
{
    auto copy = std::make_unique<CVSTStateData>();
    Serialization::CMemDataObject entries(other.GetRecord());
    (void)copy->DeSerialize(entries);
    return copy;
}

} // namespace

CVSTPluginPropertyValue::CVSTPluginPropertyValue() = default;

CVSTPluginPropertyValue::CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other)
    : CAudioPluginPropertyValue(other), path(other.path), pluginName(other.pluginName),
      pluginID(other.pluginID), folderPreference(other.folderPreference),
      savedState(other.savedState == nullptr ? nullptr : CopyVSTState(*other.savedState)),
      isAutoScaleEditor(other.isAutoScaleEditor)
{
}

CVSTPluginPropertyValue::~CVSTPluginPropertyValue() = default;

bool CVSTPluginPropertyValue::LoadPluginFromPath(const char* modulePath, int32_t id)
{
    // Loading may empty this value's own path, which modulePath may be.
    const Core::CCharString loadPath(modulePath);
    // The editor's scaling context is the system's business here: the plug-in is created the
    // same way whatever the choice.
    loadFailure.Clear();
    std::unique_ptr<CVSTPluginAdapter> adapter = LoadVSTPlugin(loadPath.c_str(), id, &loadFailure);
    if (adapter != nullptr)
    {
        // From here the effect's own ID counts: a request with ID 0 whose effect reports 5 goes on
        // with 5. On a failed load the requested ID stays.
        id = adapter->GetUniqueID();
        // A state of another plug-in is not given to this one.
        if (id != pluginID)
            savedState.reset();
    }
    if (id != pluginID)
        pluginName.Clear();
    // Called for a null adapter too, which records path and ID and keeps the state for a later
    // load. The comparisons above must come first, since this call overwrites pluginID.
    AttachPlugin(std::move(adapter), loadPath.c_str(), id);
    return IsPluginAttached();
}

// Replaces the current plug-in by adapter, or by nothing when adapter is null. modulePath must not
// point into this value's own path, which is assigned here; the callers pass copies.
void CVSTPluginPropertyValue::AttachPlugin(std::unique_ptr<CVSTPluginAdapter> adapter,
                                           const char* modulePath, int32_t id)
{
    if (adapter == nullptr)
    {
        // Created even when there is nothing to save yet, so that DeSerialize and Serialize have a
        // holder for the state while no plug-in is attached.
        if (savedState == nullptr)
            savedState = std::make_unique<CVSTStateData>();
        const auto* running =
            dynamic_cast<const Serialization::ISerialize*>(GetPluginReference().get());
        // A running plug-in's state is kept only under its own ID; under another one it would
        // later be given to the wrong plug-in. This must happen before pluginID is overwritten and
        // the plug-in released.
        if (running != nullptr && id == pluginID)
        {
            Serialization::CMemDataObject entries;
            (void)running->Serialize(entries);
            (void)savedState->DeSerialize(entries);
        }
    }
    path = modulePath == nullptr ? "" : modulePath;
    pluginID = id;
    ReleasePlugin();
    if (adapter == nullptr)
        return;
    pluginID = adapter->GetUniqueID();
    const DSP::IConstFilterProductInfo* info = adapter->GetProductInfo();
    if (info != nullptr)
        pluginName = info->GetName();
    // Kept because ownership moves to SetPlugin on the next line, while the saved state still has
    // to be applied.
    CVSTPluginAdapter* attached = adapter.get();
    SetPlugin(std::move(adapter));
    // Without a sample rate, initialisation is left out here. The argument is true when no saved
    // state follows.
    if (GetSampleRate() > 0.0)
        InitializePlugin(savedState == nullptr);
    if (savedState != nullptr)
    {
        Serialization::CMemDataObject entries(savedState->GetRecord());
        (void)attached->DeSerialize(entries);
        // The plug-in now holds the state. A copy left here would be applied again at a later
        // attach and undo changes made since.
        savedState.reset();
    }
}

// Detaches first, which moves the running state into savedState, then loads the same module and
// ID, which gives that state back. If the second step fails, the state stays in savedState.
void CVSTPluginPropertyValue::Reload()
{
    // Copies, because AttachPlugin writes to both members while it still needs the arguments.
    const Core::CCharString recordedPath(path);
    const int32_t recordedID = pluginID;
    AttachPlugin(nullptr, recordedPath.c_str(), recordedID);
    (void)LoadPluginFromPath(recordedPath.c_str(), recordedID);
}

// The module is loaded and checked before this value changes, so a refused file leaves the path,
// the ID and any running plug-in as they were.
bool CVSTPluginPropertyValue::RelocatePlugin(const char* modulePath)
{
    const Core::CCharString loadPath(modulePath);
    Core::CCharString reason;
    std::unique_ptr<CVSTPluginAdapter> adapter = LoadVSTPlugin(loadPath.c_str(), pluginID, &reason);
    if (adapter == nullptr)
    {
        loadFailure = reason;
        return false;
    }
    // A module that yields another plug-in is refused; the adapter closes its effect and releases
    // the module on return.
    if (adapter->GetUniqueID() != pluginID)
        return false;
    loadFailure.Clear();
    AttachPlugin(std::move(adapter), loadPath.c_str(), pluginID);
    return true;
}

System::CFolderList CVSTPluginPropertyValue::ReadPluginFolders() const
{
    System::CFolderList folders;
    // Held while the text is read, since DisconnectPreferences may drop the preference from
    // another thread.
    const std::lock_guard<std::mutex> lock(folderLock);
    if (folderPreference != nullptr)
        System::AppendFoldersFromList(folders, folderPreference->GetText().c_str(),
                                      PluginHost::kPluginFoldersSeparator);
    else
        System::AppendFoldersFromList(folders, PluginHost::GetDefaultVSTFolder(),
                                      PluginHost::kPluginFoldersSeparator);
    return folders;
}

// The reference is to a member that the next call overwrites. FindMovedModule searches this stored
// list and does not refresh it.
const System::CFolderList& CVSTPluginPropertyValue::GetPluginFolders()
{
    pluginFolders = ReadPluginFolders();
    return pluginFolders;
}

void CVSTPluginPropertyValue::GetPluginName(Core::CCharString& name) const
{
    PluginHost::GetHostedPluginName(GetPluginReference(), pluginName, path, name);
}

void CVSTPluginPropertyValue::SetAutoScaleEditor(bool isAutoScaled)
{
    // Setting the same value again must not reload, as that closes and recreates the plug-in.
    if (isAutoScaled == isAutoScaleEditor)
        return;
    isAutoScaleEditor = isAutoScaled;
    Reload();
}

void CVSTPluginPropertyValue::ConnectPreferences(const PluginHost::IPluginPreferences& preferences)
{
    if (folderPreference != nullptr)
        return;
    // The first name that has a text wins, so the order of kFolderPreferenceNames is the order of
    // preference. A value already connected keeps its preference until it is disconnected.
    for (const char* name : kFolderPreferenceNames)
    {
        std::shared_ptr<const PluginHost::IPreferenceText> found = preferences.FindText(name);
        if (found == nullptr)
            continue;
        const std::lock_guard<std::mutex> lock(folderLock);
        folderPreference = std::move(found);
        return;
    }
}

void CVSTPluginPropertyValue::DisconnectPreferences() noexcept
{
    const std::lock_guard<std::mutex> lock(folderLock);
    folderPreference.reset();
}

void CVSTPluginPropertyValue::SetCustomPropertyContext(Runtime::IDynamicObject* context)
{
    // Needed first, because ConnectPreferences does nothing while a preference is held. With a
    // null context the value falls back to the default VST folder.
    DisconnectPreferences();
    const auto* const preferences =
        context == nullptr ? nullptr
                           : static_cast<const Plugin::IPluginPreferences*>(
                                 context->GetInterface(Plugin::IPluginPreferences::kInterfaceId));
    if (preferences != nullptr)
        ConnectPreferences(*preferences);
}

const void* CVSTPluginPropertyValue::GetInterface(const char* id) const
{
    return const_cast<CVSTPluginPropertyValue*>(this)->GetInterface(id);
}

// Each interface is cast to its own type before it becomes void*, since base subobjects can lie at
// different addresses. A caller must cast back to exactly the type the id stands for; ids not
// listed go to the base class.
void* CVSTPluginPropertyValue::GetInterface(const char* id)
{
    if (id == nullptr)
        return nullptr;
    if (Core::StringEquals(id, kClassId))
        return this;
    if (Core::StringEquals(id, PluginHost::IPluginEditorScaling::kInterfaceId))
        return static_cast<PluginHost::IPluginEditorScaling*>(this);
    if (Core::StringEquals(id, PluginHost::IRelocatablePluginValue::kInterfaceId))
        return static_cast<PluginHost::IRelocatablePluginValue*>(this);
    if (Core::StringEquals(id, Plugin::ICustomPropertyContextTarget::kInterfaceId))
        return static_cast<Plugin::ICustomPropertyContextTarget*>(this);
    return CAudioPluginPropertyValue::GetInterface(id);
}

DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyValue::Clone() const
{
    return new CVSTPluginPropertyValue(*this);
}

bool CVSTPluginPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
    if (!IsSlotPartEqual(other))
        return false;
    // Null when the other value is no VST2 reference, which makes the two unequal. The static_cast
    // from void* is valid because GetInterface returns this class's own pointer for kClassId.
    const auto* value = static_cast<const CVSTPluginPropertyValue*>(
        static_cast<const Runtime::IDynamicObject&>(other).GetInterface(kClassId));
    return value != nullptr && value->pluginID == pluginID && value->path == path &&
           value->isAutoScaleEditor == isAutoScaleEditor;
}

Core::CCharString CVSTPluginPropertyValue::GetStateKey() const
{
    // The ID is printed unsigned, so the key has no minus sign: 12 gives "plugin12" and -1 gives
    // "plugin4294967295". The longest key takes 17 bytes with its terminator.
    char key[32];
    (void)std::snprintf(key, sizeof(key), "%s%u", kStateEntry, static_cast<uint32_t>(pluginID));
    return Core::CCharString(key);
}

bool CVSTPluginPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool isWritten = SerializeSlotSettings(stream);
    // The write stands left of && so that it runs even after an earlier one failed; the result
    // still reports the failure.
    isWritten = stream.WriteString(kTypeEntry, kTypeText) && isWritten;
    // Works on a copy: the stored path is made relative to the plug-in folders, while the member
    // keeps the path the module was loaded from.
    Core::CCharString storedPath(path);
    (void)System::MakePathRelativeToFolders(ReadPluginFolders(), storedPath);
    storedPath = PluginHost::FormatStoredPluginPath(storedPath);
    isWritten = stream.WriteString(kPathEntry, storedPath.c_str()) && isWritten;
    isWritten = stream.WriteInt32(kIDEntry, pluginID) && isWritten;
    const Serialization::ISerialize* state =
        dynamic_cast<const Serialization::ISerialize*>(GetPluginReference().get());
    // With no plug-in running, the saved state is written instead, so saving again after a failed
    // load does not lose the settings.
    if (state == nullptr)
        state = savedState.get();
    Core::CCharString name;
    GetPluginName(name);
    return PluginHost::WriteHostedPluginState(stream, state, GetStateKey().c_str(), name.c_str(),
                                              isAutoScaleEditor) &&
           isWritten;
}

// Tries the cheapest source first: the cache, then a search by file name, then a search that loads
// candidate modules to compare IDs. Returns the missing path itself when all fail. pluginFolders
// must be current, which DeSerialize sees to.
Core::CCharString CVSTPluginPropertyValue::FindMovedModule(const Core::CCharString& missing,
                                                           int32_t id)
{
    PluginHost::CPluginPathCache& cache = PluginHost::GetVSTPathCache();
    Core::CCharString cached;
    // A remembered location counts only while its file still exists; otherwise the folders are
    // searched again.
    if (cache.Lookup(missing, cached) && System::FileExists(cached.c_str()))
        return cached;
    Core::CCharString found(missing);
    if (System::FindFileInFolders(pluginFolders, found, -1, nullptr) < 0)
    {
        CVSTPluginFileChecker checker(missing.c_str(), id);
        (void)System::FindFileInFolders(pluginFolders, found, -1, &checker);
    }
    // An unchanged path means nothing was found. It is not cached, so a later call searches again.
    if (!(found == missing))
        cache.Insert(missing, found);
    return found;
}

bool CVSTPluginPropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool isIncremental = stream.IsIncremental();
    bool isChanged = DeserializeSlotSettings(stream);
    isChanged = PluginHost::ReadHostedPluginScaling(stream, isAutoScaleEditor) || isChanged;

    // An incremental stream without an ID keeps the current one; a complete stream without it
    // means 0, the module's only plug-in.
    int32_t readID = isIncremental ? pluginID : 0;
    char* readPath = nullptr;
    const bool isPathRead = stream.ReadString(kPathEntry, readPath);
    // Takes over the array that ReadString allocated; it must outlive the copy into candidate
    // below.
    const std::unique_ptr<char[]> ownedPath(readPath);
    const bool isIDRead = stream.ReadInt32(kIDEntry, readID);
    (void)GetPluginFolders();
    // Without a stored path the current one stands, so an ID alone can switch to another plug-in
    // of the same module.
    Core::CCharString candidate(path);
    if (isPathRead)
    {
        candidate = readPath;
        // The stored form has no extension: with the extension "so", "Echo" becomes "Echo.so"
        // before it is looked up in the folders.
        candidate.Append(".");
        candidate.Append(PluginHost::VSTPluginFileExtension());
        System::NormalizePath(candidate);
        (void)System::ResolvePathInFolders(pluginFolders, candidate, true, -1);
    }
    // The same path and ID need no load; the stored state then goes to the plug-in that is already
    // there.
    if ((isPathRead || isIDRead) && !(candidate == path && readID == pluginID))
    {
        if (!System::FileExists(candidate.c_str()))
            candidate = FindMovedModule(candidate, readID);
        (void)LoadPluginFromPath(candidate.c_str(), readID);
        // The load has just created the plug-in under the new settings, so the reload below would
        // repeat it.
        isChanged = false;
    }
    if (IsPluginAttached() && isChanged && GetSampleRate() > 0.0)
        Reload();

    bool isResult = isPathRead;
    // Looked up after loading, because the load may have replaced the plug-in or, on failure, left
    // savedState as the target.
    Serialization::IDeSerialize* target =
        dynamic_cast<Serialization::IDeSerialize*>(GetPluginReference().get());
    if (target == nullptr)
        target = savedState.get();
    PluginHost::ReadHostedPluginState(stream, target, GetStateKey().c_str(), pluginName, isResult);
    // An incremental stream may leave entries out, so it succeeds without a path or state.
    return isResult || isIncremental;
}

} // namespace Mirren::Audio::VSTHost

// Registered under two interfaces, so that the class can be created as a general slot value and as
// a plug-in value.
MIRREN_REGISTER_CLASS(Mirren::Audio::VSTHost::CVSTPluginPropertyValue,
                      Mirren::DataModel::Objects::IDynamicPropertyValue);
MIRREN_REGISTER_CLASS(Mirren::Audio::VSTHost::CVSTPluginPropertyValue,
                      Mirren::Audio::PluginHost::IAudioPluginPropertyValue);
