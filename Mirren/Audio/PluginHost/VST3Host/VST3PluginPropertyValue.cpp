// The hosted VST3 plug-in reference: loading and attaching, the stored form, and the search for
// moved modules.
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginPropertyValue.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/PluginHost/HostedPluginReferenceParts.h"
#include "Mirren/Audio/PluginHost/PluginFolders.h"
#include "Mirren/Audio/PluginHost/PluginPathCache.h"
#include "Mirren/Audio/PluginHost/StoredPluginPath.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginFileChecker.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3StateData.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/Path.h"

#include <memory>
#include <utility>

namespace Mirren::Audio::VST3Host
{

namespace
{

constexpr char kPathEntry[] = "path";
constexpr char kIDEntry[] = "pluginID";
constexpr char kStateEntry[] = "plugin";
constexpr char kTypeEntry[] = "type";
constexpr char kTypeText[] = "vst3";
// 32 digits and the terminating zero.
constexpr size_t kClassIdTextBytes = 33;

} // namespace

// The text is also part of the key under which Serialize stores the state and DeSerialize looks
// for it, so a change of its form would make stored states unfindable.
Core::CCharString FormatVST3ClassId(const Steinberg::FUID& classId)
{
    char text[kClassIdTextBytes] = {};
    classId.toString(text);
    return Core::CCharString(text);
}

bool ParseVST3ClassId(const char* text, Steinberg::FUID& classId)
{
    // Parsed into a local first, so that a text that fails halfway cannot leave classId partly
    // changed.
    Steinberg::FUID parsed;
    if (!parsed.fromString(text))
        return false;
    classId = parsed;
    return true;
}

CVST3PluginPropertyValue::CVST3PluginPropertyValue() = default;

// The running plug-in comes along through the base class. The text of the last load failure is not
// copied; the copy starts with an empty one.
CVST3PluginPropertyValue::CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other)
    : CAudioPluginPropertyValue(other), path(other.path), pluginName(other.pluginName),
      classId(other.classId),
      savedState(other.savedState == nullptr ? nullptr
                                             : std::make_unique<CVST3StateData>(*other.savedState)),
      isAutoScaleEditor(other.isAutoScaleEditor)
{
}

CVST3PluginPropertyValue::~CVST3PluginPropertyValue() = default;

// Creates the new plug-in first and only then lets AttachPlugin replace the running one.
// AttachPlugin is called after a failure too, with a null adapter, which records path and class
// and leaves the reference Missing.
bool CVST3PluginPropertyValue::LoadPluginFromPath(const char* modulePath,
                                                  const Steinberg::FUID& id)
{
    // Loading may change this value's own path and class, which the arguments may be.
    const Core::CCharString loadPath(modulePath);
    const Steinberg::FUID loadId(id);
    // The editor's scaling context is the system's business here: the plug-in is created the
    // same way whatever the choice.
    loadFailure.Clear();
    std::unique_ptr<CVST3PluginAdapter> adapter =
        LoadVST3Plugin(loadPath.c_str(), loadId, &loadFailure);
    // Must be compared before AttachPlugin, which overwrites classId. The recorded name belongs to
    // the old class and is cleared even when loading failed; otherwise a missing plug-in would
    // show another one's name.
    if (!(loadId == classId))
    {
        // A state of another plug-in is not given to this one.
        if (adapter != nullptr)
            savedState.reset();
        pluginName.Clear();
    }
    AttachPlugin(std::move(adapter), loadPath.c_str(), loadId);
    return IsPluginAttached();
}

// The order carries the state across: it is read from the running plug-in before ReleasePlugin,
// and given to the new one after SetPlugin. With an adapter, only what already lies in savedState
// is passed on; Reload therefore calls this with null first.
void CVST3PluginPropertyValue::AttachPlugin(std::unique_ptr<CVST3PluginAdapter> adapter,
                                            const char* modulePath, const Steinberg::FUID& id)
{
    const Steinberg::FUID attachId(id);
    if (adapter == nullptr)
    {
        // Created even when no plug-in runs, because DeSerialize needs a place for the stored
        // state while the module is missing.
        if (savedState == nullptr)
            savedState = std::make_unique<CVST3StateData>();
        const auto* running =
            dynamic_cast<const Serialization::ISerialize*>(GetPluginReference().get());
        // Still compared with the old classId, which is overwritten further down. The state of a
        // running plug-in of another class is not recorded under the new ID.
        if (running != nullptr && attachId == classId)
        {
            Serialization::CMemDataObject entries;
            (void)running->Serialize(entries);
            (void)savedState->DeSerialize(entries);
        }
    }
    path = modulePath == nullptr ? "" : modulePath;
    classId = attachId;
    ReleasePlugin();
    if (adapter == nullptr)
        return;
    const DSP::IConstFilterProductInfo* info = adapter->GetProductInfo();
    if (info != nullptr)
        pluginName = info->GetName();
    // Taken before the move, since adapter is null afterwards and the state still has to be handed
    // over below.
    CVST3PluginAdapter* attached = adapter.get();
    SetPlugin(std::move(adapter));
    // Without a known sample rate the initialisation is left out here. The argument is true only
    // when no saved state is waiting to be applied.
    if (GetSampleRate() > 0.0)
        InitializePlugin(savedState == nullptr);
    if (savedState != nullptr)
    {
        Serialization::CMemDataObject entries(savedState->GetRecord());
        (void)attached->DeSerialize(entries);
        // The running plug-in now holds the state. Dropping the copy keeps the rule that an
        // attached reference has no saved state, so a later detach fills a new one.
        savedState.reset();
    }
}

// The first call moves the running plug-in's state into savedState and releases the plug-in; the
// second loads the same class, which finds that state and receives it. If loading fails, the state
// stays in savedState and the reference is Missing.
void CVST3PluginPropertyValue::Reload()
{
    // Copies, because AttachPlugin assigns to path and classId while it still uses its arguments.
    const Core::CCharString recordedPath(path);
    const Steinberg::FUID recordedId(classId);
    AttachPlugin(nullptr, recordedPath.c_str(), recordedId);
    (void)LoadPluginFromPath(recordedPath.c_str(), recordedId);
}

// Loads before anything is replaced: if the other module does not offer the class, path, class and
// running plug-in stay as they are and only the failure text is new. LoadPluginFromPath differs
// here, as it records the new path even when it fails.
bool CVST3PluginPropertyValue::RelocatePlugin(const char* modulePath)
{
    const Core::CCharString loadPath(modulePath);
    Core::CCharString reason;
    std::unique_ptr<CVST3PluginAdapter> adapter = LoadVST3Plugin(loadPath.c_str(), classId, &reason);
    if (adapter == nullptr)
    {
        loadFailure = reason;
        return false;
    }
    loadFailure.Clear();
    const Steinberg::FUID recordedId(classId);
    AttachPlugin(std::move(adapter), loadPath.c_str(), recordedId);
    return true;
}

void CVST3PluginPropertyValue::GetPluginName(Core::CCharString& name) const
{
    PluginHost::GetHostedPluginName(GetPluginReference(), pluginName, path, name);
}

void CVST3PluginPropertyValue::SetAutoScaleEditor(bool isAutoScaled)
{
    // An unchanged choice must not cost a reload, which destroys the running plug-in and creates
    // it again.
    if (isAutoScaled == isAutoScaleEditor)
        return;
    isAutoScaleEditor = isAutoScaled;
    Reload();
}

const void* CVST3PluginPropertyValue::GetInterface(const char* id) const
{
    // The cast selects the non-const overload, so the list of interfaces exists once; without it
    // this function would call itself forever.
    return const_cast<CVST3PluginPropertyValue*>(this)->GetInterface(id);
}

// The result is an untyped pointer, so the caller must cast it to exactly the type the ID stands
// for. The casts matter: each virtual base lies at its own address within the object, and a plain
// this would be wrong for them. IDs not handled here go to the base class.
void* CVST3PluginPropertyValue::GetInterface(const char* id)
{
    if (id == nullptr)
        return nullptr;
    if (Core::StringEquals(id, kClassId))
        return this;
    if (Core::StringEquals(id, PluginHost::IPluginEditorScaling::kInterfaceId))
        return static_cast<PluginHost::IPluginEditorScaling*>(this);
    if (Core::StringEquals(id, PluginHost::IRelocatablePluginValue::kInterfaceId))
        return static_cast<PluginHost::IRelocatablePluginValue*>(this);
    return CAudioPluginPropertyValue::GetInterface(id);
}

DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyValue::Clone() const
{
    return new CVST3PluginPropertyValue(*this);
}

bool CVST3PluginPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
    if (!IsSlotPartEqual(other))
        return false;
    // Asking for this class's own ID gives null for a value of another kind, which then counts as
    // unequal. The pointer can be cast back because GetInterface returns this unconverted for that
    // ID.
    const auto* value = static_cast<const CVST3PluginPropertyValue*>(
        static_cast<const Runtime::IDynamicObject&>(other).GetInterface(kClassId));
    return value != nullptr && value->classId == classId && value->path == path &&
           value->isAutoScaleEditor == isAutoScaleEditor;
}

bool CVST3PluginPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Each write stands to the left of && isWritten, so it is carried out even after an earlier
    // one failed; swapping the operands would skip the remaining entries.
    bool isWritten = SerializeSlotSettings(stream);
    isWritten = stream.WriteString(kTypeEntry, kTypeText) && isWritten;
    // Works on a copy: the recorded path stays absolute and only the stored text becomes relative
    // to the VST3 folder.
    Core::CCharString storedPath(path);
    (void)System::MakePathRelative(storedPath, PluginHost::GetDefaultVST3Folder());
    storedPath = PluginHost::FormatStoredPluginPath(storedPath);
    isWritten = stream.WriteString(kPathEntry, storedPath.c_str()) && isWritten;
    const Core::CCharString idText = FormatVST3ClassId(classId);
    isWritten = stream.WriteString(kIDEntry, idText.c_str()) && isWritten;
    // The key is "plugin" followed by the 32 digits of the class ID, so a state can only be found
    // again for the class it was written for.
    Core::CCharString stateKey(kStateEntry);
    stateKey.Append(idText);
    const Serialization::ISerialize* state =
        dynamic_cast<const Serialization::ISerialize*>(GetPluginReference().get());
    // Without a running plug-in the saved state is written instead, so saving while the module is
    // missing does not lose the settings.
    if (state == nullptr)
        state = savedState.get();
    Core::CCharString name;
    GetPluginName(name);
    return PluginHost::WriteHostedPluginState(stream, state, stateKey.c_str(), name.c_str(),
                                              isAutoScaleEditor) &&
           isWritten;
}

// Goes from cheap to costly: the path cache, a search for the same file name, then a search with
// the checker, which starts modules to ask for the class. When all fail it returns the missing
// path itself, so the load that follows fails with that path in its message.
Core::CCharString CVST3PluginPropertyValue::FindMovedModule(const Core::CCharString& missing,
                                                            const Steinberg::FUID& id) const
{
    PluginHost::CPluginPathCache& cache = PluginHost::GetVST3PathCache();
    Core::CCharString cached;
    // A cached place counts only while the file is still there; otherwise the folder is searched
    // again.
    if (cache.Lookup(missing, cached) && System::FileExists(cached.c_str()))
        return cached;
    const char* folder = PluginHost::GetDefaultVST3Folder();
    const std::unique_ptr<char[]> name(System::GetFileName(missing));
    char* foundText = nullptr;
    // Without a checker the name alone decides, so the class ID is not tested in this pass.
    if (!System::FindFileRecursive(folder, name.get(), &foundText, nullptr))
    {
        CVST3PluginFileChecker checker(missing.c_str(), id);
        (void)System::FindFileRecursive(folder, name.get(), &foundText, &checker);
    }
    const std::unique_ptr<char[]> owned(foundText);
    if (foundText == nullptr)
        return missing;
    Core::CCharString found(foundText);
    // Only a real move is worth an entry; a path mapped to itself would tell nothing.
    if (!(found == missing))
        cache.Insert(missing, found);
    return found;
}

bool CVST3PluginPropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool isIncremental = stream.IsIncremental();
    bool isChanged = DeserializeSlotSettings(stream);
    isChanged = PluginHost::ReadHostedPluginScaling(stream, isAutoScaleEditor) || isChanged;

    // An incremental stream may leave the ID out, and then the present class stays. A full stream
    // starts from an empty ID, so the old class is not taken over.
    Steinberg::FUID readId = isIncremental ? classId : Steinberg::FUID();
    char* readPath = nullptr;
    const bool isPathRead = stream.ReadString(kPathEntry, readPath);
    const std::unique_ptr<char[]> ownedPath(readPath);
    char* readIdText = nullptr;
    const bool isIDRead = stream.ReadString(kIDEntry, readIdText);
    const std::unique_ptr<char[]> ownedIdText(readIdText);
    // A text that does not parse leaves readId at its starting value, while isIDRead stays true.
    if (isIDRead)
        (void)ParseVST3ClassId(readIdText, readId);
    Core::CCharString candidate(path);
    if (isPathRead)
    {
        candidate = readPath;
        System::NormalizePath(candidate);
        (void)System::MakeAbsolutePath(candidate, PluginHost::GetDefaultVST3Folder());
        // The stored form has no extension, so it is put back here, before the candidate is
        // compared with the recorded path and looked for on disk.
        candidate.Append(".");
        candidate.Append(PluginHost::VST3PluginFileExtension());
    }
    // With the same path and class the running plug-in is kept and only receives the stored state
    // below. A change in just one of the two is enough to load again.
    if ((isPathRead || isIDRead) && !(candidate == path && readId == classId))
    {
        if (!System::FileExists(candidate.c_str()))
            candidate = FindMovedModule(candidate, readId);
        (void)LoadPluginFromPath(candidate.c_str(), readId);
        // The load just made already used the new settings, so the Reload below would only create
        // the plug-in a second time.
        isChanged = false;
    }
    // Reached with a change only when path and class stayed the same: a changed slot setting or
    // scaling choice then needs the plug-in created anew, provided a sample rate is known.
    if (IsPluginAttached() && isChanged && GetSampleRate() > 0.0)
        Reload();

    bool isResult = isPathRead && isIDRead;
    Serialization::IDeSerialize* target =
        dynamic_cast<Serialization::IDeSerialize*>(GetPluginReference().get());
    // After a failed load the stored state goes into savedState, which AttachPlugin has created
    // for this. It waits there until the module can be loaded.
    if (target == nullptr)
        target = savedState.get();
    Core::CCharString stateKey(kStateEntry);
    // Built only now, because loading may have changed classId and the key must name the class
    // that receives the state.
    stateKey.Append(FormatVST3ClassId(classId));
    PluginHost::ReadHostedPluginState(stream, target, stateKey.c_str(), pluginName, isResult);
    // An incremental stream may lack any of the entries, so it counts as read whatever isResult
    // says.
    return isResult || isIncremental;
}

} // namespace Mirren::Audio::VST3Host

// Registered under two interfaces, so the class can be created by code that asks for a general
// slot value as well as by code that asks for an audio plug-in value.
MIRREN_REGISTER_CLASS(Mirren::Audio::VST3Host::CVST3PluginPropertyValue,
                      Mirren::DataModel::Objects::IDynamicPropertyValue);
MIRREN_REGISTER_CLASS(Mirren::Audio::VST3Host::CVST3PluginPropertyValue,
                      Mirren::Audio::PluginHost::IAudioPluginPropertyValue);
