// The entries of the plug-in state in the order the writer writes them, and the reader that
// brackets its work (state-loading flag, GUI, model, one capture gesture per value) so that
// hosts, links and the GUI see one change per restored value.
#include "Mirren/Audio/Plugin/AudioPluginStateSerializer.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/Plugin/AudioCustomPropInitFactory.h"
#include "Mirren/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/AudioPluginStateObjects.h"
#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"
#include "Mirren/Audio/Plugin/CustomPropertyValuePostCreateCallback.h"
#include "Mirren/Audio/Plugin/InputObjectsSerializer.h"
#include "Mirren/Audio/Plugin/InputValuesSerializers.h"
#include "Mirren/Audio/Plugin/MIDIControlTables.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/StateContext.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/MetadataSerialization.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/EmptyDataObject.h"
#include "Mirren/Serialization/TypeDeSerializerTester.h"
#include "Mirren/Serialization/VectorSerializer.h"

#include <cstring>
#include <functional>
#include <memory>

namespace Mirren::Audio::Plugin
{

namespace
{

// 3 added the strings, curves, surfaces and custom properties; 4 the core's DSP state.
constexpr int32_t kStateVersion = 4;
// A complete stream with a lower version, such as 2, or 0 when it has no version entry, gets
// default strings, curves, surfaces and custom properties without a search for their entries.
constexpr int32_t kFirstVersionWithObjects = 3;
// Complete streams below this version never reach the core's state: ReadDSPState returns false
// before it asks the stream. Incremental streams skip both version tests, since a missing entry
// changes nothing there.
constexpr int32_t kFirstVersionWithDSPState = 4;
// Both limits are themselves accepted by ReadNavigationEntries: -1 and 16 are stored, while -2 or
// 17 leaves the current channel.
constexpr int kLowestProgramChangeChannel = -1;
constexpr int kHighestProgramChangeChannel = 16;
// Writer and reader use this same item name for the input and the output records, so changing it
// would leave the settings in stored states unfound.
constexpr const char* kSettingItemName = "setting";
constexpr const char* kMIDIControllerName = "MIDIController";
// Under this format name a complete stream without a program change channel keeps the current
// channel instead of taking the default.
constexpr const char* kStoredSelfBuiltinFormat = "SelfBuiltin";

const DataModel::IDataModelPersistencyPolicy* Policy()
{
    // The policy is one shared instance, lent as a pointer to the serializers here; nobody may
    // delete it.
    return &DataModel::CDataModelPersistencyPolicy::GetInstance();
}

// Whether the stream holds an object entry called name, without reading it.
bool HasObjectEntry(Serialization::IReadDataStream& stream, const char* name)
{
    // The answer is whether the stream handed the entry to the tester, so the result of ReadObject
    // is not needed.
    Serialization::CTypeDeSerializerTester tester;
    static_cast<void>(stream.ReadObject(name, tester));
    return tester.WasInvoked();
}

// Reads the object entry name into object; a missing one in a complete stream makes the object
// read an entry-less stream, which gives it its defaults.
void ReadObjectOrDefaults(Serialization::IReadDataStream& stream, const char* name,
                          Serialization::IDeSerialize& object)
{
    if (HasObjectEntry(stream, name))
    {
        static_cast<void>(stream.ReadObject(name, object));
        return;
    }
    if (stream.IsIncremental())
        return;
    Serialization::CEmptyDataObject empty(stream.GetAttributes(), false);
    static_cast<void>(object.DeSerialize(empty));
}

// A complete stream without the entry gives fallback; an incremental one keeps value.
bool ReadBoolOr(Serialization::IReadDataStream& stream, const char* name, bool value, bool fallback)
{
    // The parameter holds the current setting and also receives the read value. With value true,
    // fallback false and no entry, a complete stream gives false and an incremental one gives
    // true.
    if (!stream.ReadBool(name, value) && !stream.IsIncremental())
        return fallback;
    return value;
}

// The state a trigger gets when a complete stream does not mention it: controller 0 on channel 0,
// with MIDI disabled. ReadNavigationEntries applies it to each of the four triggers separately.
void ResetTrigger(CMIDIActionTriggerSetting& setting)
{
    setting.SetType(kMIDITriggerTypeCC);
    setting.SetChannel(0);
    setting.SetNumber(0);
    setting.SetMIDIEnabled(false);
}

// Opens or closes one capture per factory. Calls have to come in pairs, true and then false, over
// an unchanged set of factories; SetCaptured is the only caller and ReadState makes the pair.
template<class Factories>
void SetFactoriesCaptured(Factories& factories, bool isCaptured)
{
    for (int index = 0; index < factories.GetCount(); ++index)
    {
        if (isCaptured)
            factories.GetFactory(index).BeginCapture();
        else
            factories.GetFactory(index).EndCapture();
    }
}

// Serves strings, curves and surfaces, whose default can be set as it stands. Custom properties
// need a clone that is prepared first, so ResetObjectsToDefaults has its own loop for them.
template<class Factories>
void ResetFactories(Factories& factories)
{
    for (int index = 0; index < factories.GetCount(); ++index)
    {
        auto& factory = factories.GetFactory(index);
        factory.SetValue(factory.GetInfo().GetDefault());
    }
}

// Metadata without the key counts as no, and so does a stored 0; any other number, such as 1,
// marks the property.
bool IsSelfPluginProperty(const DataModel::Objects::IConstCustomPropertyInfo& info)
{
    const auto value =
        DataModel::ReadMetadataNumber(info.GetMetadata(), DataModel::kMetadataSelfPlugin);
    return value.has_value() && *value != 0.0;
}

// The innermost preset file entry of the thread.
thread_local CPresetFileEntry* pendingEntry = nullptr;
// Kept per thread, so a host read on one thread does not mark a preset load that runs on another
// thread at the same time.
thread_local bool isHostStateRead = false;

} // namespace

// Puts this entry on top of the thread's chain and remembers the previous top in outer. Only a
// reference to the function is kept, so the caller needs a named function object that outlives the
// entry; a temporary would be gone before RunPending or the destructor calls it.
CPresetFileEntry::CPresetFileEntry(const std::function<void()>& becomeCurrent) noexcept
    : becomeCurrent(becomeCurrent), outer(pendingEntry)
{
    pendingEntry = this;
}

// The entry leaves the chain before its function runs, so a state read started by that function
// sees the outer entry and not the one being destroyed. Entries must end in the reverse order of
// their creation and on the same thread. The function must not throw here, because an exception
// leaving a destructor ends the process.
CPresetFileEntry::~CPresetFileEntry()
{
    pendingEntry = outer;
    if (!hasRun && becomeCurrent)
        becomeCurrent();
}

// Looks at the innermost entry only. With entry B inside entry A, a second read within B runs
// nothing, even when A is still waiting; A gets its turn at a read after B has ended, or in its
// own destructor.
void CPresetFileEntry::RunPending()
{
    CPresetFileEntry* const entry = pendingEntry;
    if (entry == nullptr || entry->hasRun)
        return;
    // Set before the call: a state read that becomeCurrent itself starts would otherwise run it
    // again, without end.
    entry->hasRun = true;
    if (entry->becomeCurrent)
        entry->becomeCurrent();
}

CHostStateRead::CHostStateRead() noexcept : wasActive(isHostStateRead)
{
    isHostStateRead = true;
}

// Puts back the earlier value rather than false, so that when scopes nest, the end of the inner
// one leaves the outer one in force.
CHostStateRead::~CHostStateRead()
{
    isHostStateRead = wasActive;
}

bool CHostStateRead::IsActive() noexcept
{
    return isHostStateRead;
}

// The context decides what travels: a preset carries no program or navigation entries, and neither
// a preset nor an initial state carries the I/O configuration. In the lines that update isComplete
// the write stands to the left of &&, so it runs even after an earlier entry failed; swapping the
// operands would skip it.
bool CAudioPluginStateSerializer::Write(Serialization::IWriteDataStream& stream) const
{
    const auto* attributes = stream.GetAttributes();
    const bool isPreset = IsStateContext(attributes, kContextPreset);
    const bool isInit = IsStateContext(attributes, kContextInit);
    bool isComplete = stream.WriteInt32("version", kStateVersion);
    // ReadIOConfiguration applies the same three conditions. The result is dropped, so a failure
    // here does not make the state incomplete.
    if (internals.options.audioIOConfigurationEnabled && !isPreset && !isInit)
        static_cast<void>(
            stream.WriteInt32("selectedIOConfig", internals.audioIOConfiguration.GetValue()));
    if (!isPreset)
        isComplete = internals.presets->WriteProgramEntries(stream) && isComplete;
    isComplete = WriteMIDIControllerEntries(stream) && isComplete;
    if (!isPreset)
        WriteNavigationEntries(stream);
    isComplete = WriteInputValues(stream) && isComplete;
    DSP::IFilter* core = internals.core.get();
    // Without a core, without an internal state or with a null one, the entry is left out
    // altogether rather than written empty.
    Serialization::ISerializable* state =
        core != nullptr && internals.hasInternalState ? core->GetInternalState() : nullptr;
    if (state != nullptr)
    {
        // Held for the whole write, so that no other holder of this lock can change the state
        // halfway through the entry.
        const Core::CScopedLock lock(&internals.dspStateLock);
        isComplete = stream.WriteObject("internalDSPState", *state) && isComplete;
    }
    if (internals.outputParamValues != nullptr && internals.outputParamValues->GetCount() > 0)
    {
        const COutputParamsMetadataSerializer outputs(*internals.outputParamValues, Policy());
        isComplete = stream.WriteObject("outputParams", outputs) && isComplete;
    }
    // Model and GUI are both optional, and each writes its own object. ReadState reads them in
    // this same order, after the values.
    if (internals.stateModel != nullptr)
        isComplete = stream.WriteObject("model", *internals.stateModel) && isComplete;
    if (internals.stateGUI != nullptr)
        isComplete = stream.WriteObject("GUI", *internals.stateGUI) && isComplete;
    return isComplete;
}

bool CAudioPluginStateSerializer::WriteMIDIControllerEntries(
    Serialization::IWriteDataStream& stream) const
{
    // When this returns false the section ends without counting as a failure. The reader stops at
    // the same point when ReadMetaData returns false.
    if (!DataModel::WriteMetaData(stream, kMIDIControllerName, internals.midiControllerInfo.get(),
                                  Policy()))
        return true;
    CMIDIController& controller = *internals.midiController;
    // With the flag set, only the flag travels and the reader refills the records from the default
    // settings. A state saved this way therefore follows the defaults in force when it is loaded,
    // not those at the time of saving.
    const bool isInputDefault = internals.midiInputDefault.load();
    bool isComplete = stream.WriteBool("MIDIInputDefault", isInputDefault);
    if (!isInputDefault)
    {
        const Serialization::TVectorSerializer settings(
            controller.GetInputSettingRecords().GetVector(), kSettingItemName);
        isComplete = stream.WriteObject("MIDIInputSettings", settings) && isComplete;
        isComplete = stream.WriteBool("midiOutForInputParamsEnabled",
                                      controller.IsMIDIOutForInputParamsEnabled()) &&
                     isComplete;
    }
    // Input and output have separate flags, so one side can follow the defaults while the other
    // stores its own records.
    const bool isOutputDefault = internals.midiOutputDefault.load();
    isComplete = stream.WriteBool("MIDIOutputDefault", isOutputDefault) && isComplete;
    if (!isOutputDefault)
    {
        const Serialization::TVectorSerializer settings(
            controller.GetOutputSettingRecords().GetVector(), kSettingItemName);
        isComplete = stream.WriteObject("MIDIOutputSettings", settings) && isComplete;
    }
    return isComplete;
}

// Navigation belongs to the instance, not to a sound: these entries never count for the
// writer's result.
void CAudioPluginStateSerializer::WriteNavigationEntries(
    Serialization::IWriteDataStream& stream) const
{
    CMIDIController& controller = *internals.midiController;
    static_cast<void>(
        stream.WriteInt32("MIDIProgramChangeChannel", internals.midiProgramChangeChannel.load()));
    static_cast<void>(
        stream.WriteObject("MIDINextPresetSetting", controller.GetNextPresetRecord()));
    static_cast<void>(
        stream.WriteObject("MIDIPrevPresetSetting", controller.GetPrevPresetRecord()));
    static_cast<void>(stream.WriteObject("MIDINextBankSetting", controller.GetNextBankRecord()));
    static_cast<void>(stream.WriteObject("MIDIPrevBankSetting", controller.GetPrevBankRecord()));
    static_cast<void>(
        stream.WriteBool("cycleNextPrevPresetInBank", internals.presets->IsCyclingInBank()));
    static_cast<void>(stream.WriteBool("midiOutForProgramChangeEnabled",
                                       controller.IsMIDIOutForProgramChangeEnabled()));
    static_cast<void>(stream.WriteBool("midiOutForBankSelectEnabled",
                                       controller.IsMIDIOutForBankSelectEnabled()));
}

// A collection without members writes no entry, and ReadInputValues skips it under the same
// condition. Entry names and conditions have to change in both methods together.
bool CAudioPluginStateSerializer::WriteInputValues(Serialization::IWriteDataStream& stream) const
{
    using namespace DataModel::Objects;
    bool isComplete = true;
    // The pointer is atomic and may be null. It is loaded once, so that the check and the use
    // below concern the same list.
    if (InputParamValues* values = internals.inputParamValues.load();
        values != nullptr && values->GetCount() > 0)
    {
        const CInputParamsSerializer params(*values, Policy());
        isComplete = stream.WriteObject(kInputParamsEntry, params) && isComplete;
    }
    if (internals.inputStrings->GetCount() > 0)
    {
        const CInputStringsSerializer strings(*internals.inputStrings, Policy());
        isComplete = stream.WriteObject("inputStrings", strings) && isComplete;
    }
    if (internals.inputCurves->GetCount() > 0)
    {
        const TInputObjectsSerializer<Math::IFunction, IConstCurveInfo> curves(
            *internals.inputCurves, Policy());
        isComplete = stream.WriteObject("inputCurves", curves) && isComplete;
    }
    if (internals.inputSurfaces->GetCount() > 0)
    {
        const TInputObjectsSerializer<Math::IBinaryFunction, IConstSurfaceInfo> surfaces(
            *internals.inputSurfaces, Policy());
        isComplete = stream.WriteObject("inputSurfaces", surfaces) && isComplete;
    }
    if (internals.inputCustomProperties->GetCount() > 0)
    {
        const TInputObjectsSerializer<IDynamicPropertyValue, IConstCustomPropertyInfo> properties(
            *internals.inputCustomProperties, Policy());
        isComplete = stream.WriteObject("inputCustomProperties", properties) && isComplete;
    }
    return isComplete;
}

void CAudioPluginStateSerializer::Read(Serialization::IReadDataStream& stream)
{
    const auto* attributes = stream.GetAttributes();
    const bool isPreset = IsStateContext(attributes, kContextPreset);
    const bool isInit = IsStateContext(attributes, kContextInit);
    // An initial state, an undo step and a load while the initial state is still due get no
    // BeginStateLoad and EndStateLoad. ReadState goes by internals.stateGUI instead, so the GUI is
    // still deactivated, read and reactivated in these cases.
    IAudioPluginStateGUI* const loadGUI =
        isInit || IsStateContext(attributes, kContextUndo) || internals.initialStateDue.load()
            ? nullptr
            : internals.stateGUI;
    if (loadGUI != nullptr)
        loadGUI->BeginStateLoad();
    // Has to stand between BeginStateLoad and the read: any earlier, and the GUI would keep the
    // state before the load under the name of the new preset. It also runs when there is no GUI
    // bracket.
    CPresetFileEntry::RunPending();
    ReadState(stream, isPreset, isInit);
    // The argument is true only for a state of the host's own. A preset read inside a
    // CHostStateRead scope still gives false.
    if (loadGUI != nullptr)
        loadGUI->EndStateLoad(CHostStateRead::IsActive() && !isPreset);
}

// Opens its brackets in one order and closes them in the reverse: loading flag, GUI, model,
// captures, then the reads, then captures, model, GUI and flag. An early return in between would
// leave captures open and the model disabled, so the steps that can stop early are methods of
// their own.
void CAudioPluginStateSerializer::ReadState(Serialization::IReadDataStream& stream, bool isPreset,
                                            bool isInit)
{
    const auto* attributes = stream.GetAttributes();
    internals.stateLoading.store(true);
    internals.midiTables->ForgetSentControls();
    IAudioPluginStateGUI* gui = internals.stateGUI;
    IAudioPluginStateModel* model = internals.stateModel;
    if (gui != nullptr)
        gui->DeactivateModel();
    // Remembered so that a model that was already disabled before the load stays disabled after
    // it.
    const bool wasModelEnabled = model != nullptr && model->IsEnabled();
    if (model != nullptr)
        model->SetEnabled(false);
    // Stays 0 when the entry is missing, which counts as older than any version tested below.
    int32_t version = 0;
    static_cast<void>(stream.ReadInt32("version", version));
    ReadIOConfiguration(stream);
    // Captures open before the inputs lock is taken and close after it is released, so each
    // value's gesture spans the whole read.
    SetCaptured(true);
    // An initial state does carry program entries, since Write leaves them out for presets only,
    // but they are not taken from it. They are read before the inputs lock, because the preset
    // names have a lock of their own.
    if (!isPreset && !isInit)
        internals.presets->ReadProgramEntries(stream);
    bool isDSPStateRead = false;
    {
        const Core::CScopedLock inputs(&internals.inputsLock);
        ReadMIDIControllerEntries(stream);
        // Navigation stays as it is when a preset is loaded or when the host has locked the
        // controller.
        if (!isPreset && !IsHostControllerLocked(attributes))
            ReadNavigationEntries(stream);
        ReadInputValues(stream, version);
        isDSPStateRead = ReadDSPState(stream, version);
        // The values just read reach the core together, as one state.
        internals.isStatePending = true;
    }
    // Outside the inputs lock: a value that finishes loading meanwhile sets its property from the
    // loading thread, which takes that lock.
    internals.WatchDelayLoadedValues();
    if (internals.outputParamValues != nullptr && internals.outputParamValues->GetCount() > 0)
    {
        // The internals offer this list as const, while the reader needs to change it; this is the
        // one place here that casts the const away.
        COutputParamsMetadataSerializer outputs(
            const_cast<OutputParamValues&>(*internals.outputParamValues), Policy());
        ReadObjectOrDefaults(stream, "outputParams", outputs);
    }
    // The model is read while it is disabled and after the input values, and it is enabled again
    // only when the GUI entry has been read and the captures are closed.
    if (model != nullptr)
        ReadObjectOrDefaults(stream, "model", *model);
    if (gui != nullptr)
        ReadObjectOrDefaults(stream, "GUI", *gui);
    SetCaptured(false);
    // Sent after both locks are released and the captures have ended, and only when the stream
    // really delivered a core state.
    if (isDSPStateRead)
        internals.stateChanged.Notify();
    if (model != nullptr && wasModelEnabled)
        model->SetEnabled(true);
    if (gui != nullptr)
        gui->ReactivateModel();
    internals.stateLoading.store(false);
}

// An index outside the core's configurations is ignored: the current one stays.
void CAudioPluginStateSerializer::ReadIOConfiguration(Serialization::IReadDataStream& stream)
{
    const auto* attributes = stream.GetAttributes();
    if (!internals.options.audioIOConfigurationEnabled ||
        IsStateContext(attributes, kContextPreset) || IsStateContext(attributes, kContextInit))
        return;
    const int32_t current = internals.audioIOConfiguration.GetValue();
    int32_t value = current;
    // A complete stream without the entry selects -1, which passes the range test below whatever
    // the core offers.
    if (!stream.ReadInt32("selectedIOConfig", value) && !stream.IsIncremental())
        value = -1;
    const DSP::IFilter* core = internals.core.get();
    const DSP::IProcessInfo* info = core == nullptr ? nullptr : core->GetProcessInfo();
    // Without a core or its process info the count is 0, so -1 is the only index that can be
    // accepted.
    const int32_t count = info == nullptr ? 0 : info->GetIOConfigurations().GetCount();
    // With three configurations, -1 to 2 are accepted and 3 is ignored. An index equal to the
    // current one is not set again.
    if (value != current && value >= -1 && value < count)
        internals.audioIOConfiguration.SetValue(value);
}

void CAudioPluginStateSerializer::ReadMIDIControllerEntries(Serialization::IReadDataStream& stream)
{
    const DataModel::IConstObjectInfo* info = internals.midiControllerInfo.get();
    const auto locked = DataModel::GetLockedEntry(info->GetMetadata());
    // ReadMetaData below may overwrite the lock entry along with the other metadata, so its
    // present value is saved first.
    const double wasLocked = locked != nullptr ? locked->GetValue() : 0.0;
    if (!DataModel::ReadMetaData(stream, kMIDIControllerName, info, Policy()))
        return;
    // With the controller locked by the host, the rest of the metadata is accepted, the lock value
    // goes back to what it was, and the flags and records below stay untouched.
    if (IsHostControllerLocked(stream.GetAttributes()))
    {
        if (locked != nullptr)
            locked->SetValue(wasLocked);
        return;
    }
    CMIDIController& controller = *internals.midiController;
    const CAudioPluginDefaultSettings& defaults = internals.staticSettings.GetDefaultSettings();
    bool isInputDefault = internals.midiInputDefault.load();
    static_cast<void>(stream.ReadBool("MIDIInputDefault", isInputDefault));
    internals.midiInputDefault.store(isInputDefault);
    if (isInputDefault)
    {
        defaults.GetInputCCSettings(controller.GetInputSettings());
    }
    else
    {
        Serialization::TVectorDeSerializer settings(controller.GetInputSettingRecords().GetVector(),
                                                    kSettingItemName);
        static_cast<void>(stream.ReadObject("MIDIInputSettings", settings));
        // This switch travels only beside the input records, so it is read only in this branch.
        // When the entry is missing, a complete stream turns it off.
        controller.SetMIDIOutForInputParamsEnabled(
            ReadBoolOr(stream, "midiOutForInputParamsEnabled",
                       controller.IsMIDIOutForInputParamsEnabled(), false));
    }
    bool isOutputDefault = internals.midiOutputDefault.load();
    static_cast<void>(stream.ReadBool("MIDIOutputDefault", isOutputDefault));
    internals.midiOutputDefault.store(isOutputDefault);
    if (isOutputDefault)
    {
        defaults.GetOutputCCSettings(controller.GetOutputSettings());
        return;
    }
    Serialization::TVectorDeSerializer settings(controller.GetOutputSettingRecords().GetVector(),
                                                kSettingItemName);
    static_cast<void>(stream.ReadObject("MIDIOutputSettings", settings));
}

void CAudioPluginStateSerializer::ReadNavigationEntries(Serialization::IReadDataStream& stream)
{
    int32_t channel = internals.midiProgramChangeChannel.load();
    // strcmp gives 0 for equal names, so the default channel is taken for every format except the
    // self built-in one.
    if (!stream.ReadInt32("MIDIProgramChangeChannel", channel) && !stream.IsIncremental() &&
        std::strcmp(internals.GetFormatName(), kStoredSelfBuiltinFormat) != 0)
        channel = internals.staticSettings.GetDefaultSettings().GetProgramChangeChannel();
    // A channel from a state file later picks a per-channel slot: one out of range is ignored.
    if (channel >= kLowestProgramChangeChannel && channel <= kHighestProgramChangeChannel)
        internals.midiProgramChangeChannel.store(channel);
    CMIDIController& controller = *internals.midiController;
    const std::pair<const char*, CMIDIActionTriggerSetting*> triggers[] = {
        {"MIDINextPresetSetting", &controller.GetNextPresetRecord()},
        {"MIDIPrevPresetSetting", &controller.GetPrevPresetRecord()},
        {"MIDINextBankSetting", &controller.GetNextBankRecord()},
        {"MIDIPrevBankSetting", &controller.GetPrevBankRecord()}};
    for (const auto& [name, setting] : triggers)
    {
        // Each trigger is decided by itself: an entry that is present is read, a missing one is
        // reset by a complete stream and kept by an incremental one.
        if (HasObjectEntry(stream, name))
            static_cast<void>(stream.ReadObject(name, *setting));
        else if (!stream.IsIncremental())
            ResetTrigger(*setting);
    }
    CAudioPluginPresets& presets = *internals.presets;
    presets.SetCycleInBank(
        ReadBoolOr(stream, "cycleNextPrevPresetInBank", presets.IsCyclingInBank(), false));
    controller.SetMIDIOutForProgramChangeEnabled(
        ReadBoolOr(stream, "midiOutForProgramChangeEnabled",
                   controller.IsMIDIOutForProgramChangeEnabled(), false));
    controller.SetMIDIOutForBankSelectEnabled(ReadBoolOr(
        stream, "midiOutForBankSelectEnabled", controller.IsMIDIOutForBankSelectEnabled(), false));
}

void CAudioPluginStateSerializer::ReadInputValues(Serialization::IReadDataStream& stream,
                                                  int32_t version)
{
    using namespace DataModel::Objects;
    if (InputParamValues* values = internals.inputParamValues.load();
        values != nullptr && values->GetCount() > 0)
    {
        CInputParamsSerializer params(*values, Policy());
        ReadObjectOrDefaults(stream, kInputParamsEntry, params);
    }
    // The test comes after the parameters, so they are read whatever the version. A complete
    // stream of version 2 reads its parameters, resets the four other kinds and returns; an
    // incremental one goes on and looks for each entry.
    if (version < kFirstVersionWithObjects && !stream.IsIncremental())
    {
        ResetObjectsToDefaults();
        return;
    }
    if (internals.inputStrings->GetCount() > 0)
    {
        CInputStringsDeSerializer strings(*internals.inputStrings, Policy());
        ReadObjectOrDefaults(stream, "inputStrings", strings);
    }
    if (internals.inputCurves->GetCount() > 0)
    {
        TInputObjectsDeSerializer<Math::IFunction, IConstCurveInfo> curves(*internals.inputCurves,
                                                                           Policy());
        ReadObjectOrDefaults(stream, "inputCurves", curves);
    }
    if (internals.inputSurfaces->GetCount() > 0)
    {
        TInputObjectsDeSerializer<Math::IBinaryFunction, IConstSurfaceInfo> surfaces(
            *internals.inputSurfaces, Policy());
        ReadObjectOrDefaults(stream, "inputSurfaces", surfaces);
    }
    if (internals.inputCustomProperties->GetCount() > 0)
    {
        // Declared before the reader that holds its address, so it outlives that reader. It gets
        // the same owner and processing set-up that ResetObjectsToDefaults uses for default
        // values.
        CCustomPropertyValuePostCreateCallback callback(internals.GetCustomPropertyOwner(),
                                                        GetProcessingSetup(), nullptr,
                                                        internals.inputCustomProperties.get());
        TInputObjectsDeSerializer<IDynamicPropertyValue, IConstCustomPropertyInfo> properties(
            *internals.inputCustomProperties, Policy(), &callback);
        ReadObjectOrDefaults(stream, "inputCustomProperties", properties);
    }
}

// Caller holds the inputs lock. The core applies the restored state at its next block.
bool CAudioPluginStateSerializer::ReadDSPState(Serialization::IReadDataStream& stream,
                                               int32_t version)
{
    DSP::IFilter* core = internals.core.get();
    // A complete stream of version 3 ends here, so no restore is marked and ReadState sends no
    // change notice.
    if (core == nullptr || !internals.hasInternalState ||
        (version < kFirstVersionWithDSPState && !stream.IsIncremental()))
        return false;
    Serialization::ISerializable* state = core->GetInternalState();
    if (state == nullptr)
        return false;
    // Taken inside the inputs lock, which the caller holds. Code that needs both locks must keep
    // this order, since the reverse could deadlock.
    const Core::CScopedLock lock(&internals.dspStateLock);
    const bool isRead = stream.ReadObject("internalDSPState", *state);
    // Stored while the lock is still held, so a thread that gets the lock afterwards finds the
    // state and its flag in agreement.
    internals.internalStateRestorePending.store(isRead);
    return isRead;
}

// Parameters open first and close last, so their captures enclose those of the other four kinds. A
// null parameter list counts as empty.
void CAudioPluginStateSerializer::SetCaptured(bool isCaptured)
{
    InputParamValues* params = internals.inputParamValues.load();
    const int paramsCount = params == nullptr ? 0 : params->GetCount();
    if (isCaptured)
    {
        for (int index = 0; index < paramsCount; ++index)
            params->GetAt(index).BeginCapture();
    }
    SetFactoriesCaptured(*internals.inputStrings, isCaptured);
    SetFactoriesCaptured(*internals.inputCurves, isCaptured);
    SetFactoriesCaptured(*internals.inputSurfaces, isCaptured);
    SetFactoriesCaptured(*internals.inputCustomProperties, isCaptured);
    if (!isCaptured)
    {
        for (int index = 0; index < paramsCount; ++index)
            params->GetAt(index).EndCapture();
    }
}

CCustomPropertyProcessingSetup CAudioPluginStateSerializer::GetProcessingSetup() const
{
    return GetCustomPropertyProcessingSetup(internals);
}

// Both callers hold the inputs lock. Parameters are not covered: ReadInputValues reads them
// beforehand, and ResetStateToDefaults sets them itself.
void CAudioPluginStateSerializer::ResetObjectsToDefaults()
{
    ResetFactories(*internals.inputStrings);
    ResetFactories(*internals.inputCurves);
    ResetFactories(*internals.inputSurfaces);
    const CCustomPropertyProcessingSetup setup = GetProcessingSetup();
    auto& properties = *internals.inputCustomProperties;
    for (int index = 0; index < properties.GetCount(); ++index)
    {
        auto& property = properties.GetFactory(index);
        // The plug-in's own self value is not part of any state.
        if (IsSelfPluginProperty(property.GetInfo()))
            continue;
        // The value is prepared below for this instance, which must not happen to the default that
        // the property's description holds, hence the clone. It lives for this turn of the loop
        // only.
        const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
            property.GetInfo().GetDefault().Clone());
        // A default that cannot be cloned leaves the property with the value it has.
        if (value == nullptr)
            continue;
        // Prepared before it is set, so the property never holds a value without its owner and
        // processing set-up.
        InitCustomPropertyValue(*value, internals.GetCustomPropertyOwner(), &property.GetInfo(),
                                &setup);
        property.SetValue(*value);
    }
}

// Resets input values only: MIDI settings, navigation, program entries, output parameters and the
// core's own state stay as they are. Unlike ReadState it sets no loading flag and opens no
// captures.
void CAudioPluginInternalsBase::ResetStateToDefaults()
{
    const bool wasModelEnabled = stateModel != nullptr && stateModel->IsEnabled();
    if (stateModel != nullptr)
        stateModel->SetEnabled(false);
    {
        // One lock spans the parameters and the objects, so another holder of it never sees a
        // mixture of old values and defaults. The model is enabled again only after it is
        // released.
        const Core::CScopedLock inputs(&inputsLock);
        InputParamValues* values = inputParamValues.load();
        for (int index = 0; values != nullptr && index < values->GetCount(); ++index)
        {
            auto& param = values->GetAt(index);
            param.SetValue(param.GetInfo().GetDefault());
        }
        CAudioPluginStateSerializer(*this).ResetObjectsToDefaults();
    }
    // The flag can be true only when the model is not null, so no second null check is needed.
    if (wasModelEnabled)
        stateModel->SetEnabled(true);
}

} // namespace Mirren::Audio::Plugin
