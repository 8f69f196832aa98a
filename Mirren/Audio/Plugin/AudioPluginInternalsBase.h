// The plug-in runtime around one core filter: the "Bypass" parameter added to the core's, the
// core's inputs and outputs as values other threads read and write safely, the MIDI controller
// settings, the CPU meter and the timers on the process's shared message-loop thread. Every
// format adapter builds exactly one per plug-in instance.
#pragma once

#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsTypes.h"
#include "Mirren/Audio/Plugin/AudioPluginDisplayNames.h"
#include "Mirren/Audio/Plugin/AudioPluginMIDIState.h"
#include "Mirren/Audio/Plugin/AudioPluginModel.h"
#include "Mirren/Audio/Plugin/AudioPluginOutputMirrors.h"
#include "Mirren/Audio/Plugin/AudioPluginPublishedValues.h"
#include "Mirren/Audio/Plugin/ConnectNotify.h"
#include "Mirren/Audio/Plugin/OutsideChanges.h"
#include "Mirren/Audio/Plugin/CpuMeter.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/Plugin/AudioPluginPresets.h"
#include "Mirren/Audio/Plugin/SharedMessageLoopThread.h"
#include "Mirren/Audio/Plugin/PluginGUI.h"
#include "Mirren/Containers/ValueVector.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/MTEventProvider.h"
#include "Mirren/Serialization/Serialize.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Mirren::Audio::Plugin
{

class IPluginMainThreadInvoker;

// Locks, taken in this order when nested: the presets' name lock, processingLock, inputsLock,
// outputsLock, dspStateLock; no file is read or written under any of them.
// The audio thread only tries them and skips its step when one is busy. Construction and
// destruction run on the thread that creates the plug-in; the timers then call into the internals
// on the shared message-loop thread.
class CAudioPluginInternalsBase : public CAudioPluginPublishedValues,
                                  public CAudioPluginMIDIState,
                                  public CAudioPluginOutputMirrors,
                                  public virtual ICpuMeter,
                                  public virtual IConnectNotify,
                                  public virtual Serialization::ISerializable,
                                  private IPresetsOwner
{
public:
    using IConstParamInfos = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;
    // The configuration every instance of the plug-in shares. Declared on its own, so that the
    // configurations and their holders are built without the internals' declaration.
    using IStaticSettings = IAudioPluginStaticSettings;

    // Not RT. Takes over params.core (which must not be null); staticSettings must outlive the
    // internals. formatName may be null (empty); a longer name than 255 bytes is cut.
    CAudioPluginInternalsBase(const CAudioPluginInternalsParams& params,
                              IStaticSettings& staticSettings, const char* formatName);
    CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
    CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;
    // Runs the teardown unless an adapter already did.
    ~CAudioPluginInternalsBase() override;

    // Not RT. Stops the timers, detaches the listeners and destroys the core filter; runs once,
    // later calls do nothing. Adapters call it first thing in their own destructors, so that
    // nothing reaches them while they are being destroyed.
    void TearDown();
    [[nodiscard]] bool IsTornDown() const noexcept { return isTornDown; }

    // Index 0 is "Bypass"; the core's parameter i is parameter i + 1.
    [[nodiscard]] const IConstParamInfos& GetInputParamsInfo() const noexcept;
    [[nodiscard]] const IConstParamInfos& GetOutputParamsInfo() const noexcept;
    // RT: the MIDI controller conversions (MIDIControllerConversions.h) of input or output
    // parameter index, through its description and its controller setting: the parameter value
    // for a controller value, and the controller value (0 to 127) for a parameter value. An
    // index without both gives 0.
    [[nodiscard]] double CCValueToInputParamValue(int index, int ccValue) noexcept;
    [[nodiscard]] int InputParamValueToCCValue(int index, double value) noexcept;
    [[nodiscard]] int OutputParamValueToCCValue(int index, double value) noexcept;
    [[nodiscard]] const char* GetFormatName() const noexcept { return formatName.c_str(); }
    [[nodiscard]] const IPackageInfo& GetPackageInfo() const noexcept { return packageInfo; }
    // Whether the construction record gave a package description (else the names are empty).
    [[nodiscard]] bool HasPackageInfo() const noexcept { return hasPackageInfo; }
    // Null when the record gave none.
    [[nodiscard]] const DSP::CFilterProductInfo* GetProductInfo() const noexcept;
    // With the default preset mode decided.
    [[nodiscard]] const CAudioPluginOptions& GetOptions() const noexcept { return options; }
    [[nodiscard]] IStaticSettings& GetStaticSettings() noexcept
    {
        return staticSettings;
    }
    // Null after the teardown.
    [[nodiscard]] DSP::IFilter* GetCore() const noexcept { return core.get(); }
    // The editor the record gave; null when it gave none, and after the teardown.
    [[nodiscard]] IPluginGUI* GetGUI() const noexcept { return gui.get(); }
    [[nodiscard]] DSP::COutputDataSync& GetOutputDataSync() noexcept { return *outputDataSync; }
    // Notified when a published input changes and when the I/O configuration choice does.
    [[nodiscard]] Core::IEventProvider& GetStateChangedEvent() noexcept { return stateChanged; }

    // The core's inputs as thread-safe values: any thread writes them, the audio thread picks
    // the changes up (TryCollectInputChanges).
    [[nodiscard]] Internals::InputStrings& GetInputStrings() noexcept { return *inputStrings; }
    [[nodiscard]] Internals::InputCurves& GetInputCurves() noexcept { return *inputCurves; }
    [[nodiscard]] Internals::InputSurfaces& GetInputSurfaces() noexcept { return *inputSurfaces; }
    [[nodiscard]] Internals::InputCustomProperties& GetInputCustomProperties() noexcept
    {
        return *inputCustomProperties;
    }
    // The delay-load handler of input custom property index (0 to the count less 1): a value of
    // that property still loading in the background, handed to it, reaches the property once
    // loaded. The state reader hands it every value it read.
    [[nodiscard]] Internals::CustomPropertyDelayLoadHandler&
    GetDelayLoadHandler(int index) noexcept;
    // Hands each input custom property's current value to its delay-load handler.
    void WatchDelayLoadedValues();
    // The lock that guards the input values as a group: a writer that must change several at
    // once holds it, and the audio thread then takes none of them.
    [[nodiscard]] Core::ILock& GetInputsLock() noexcept { return inputsLock; }
    [[nodiscard]] Core::ILock& GetOutputsLock() noexcept { return outputsLock; }
    // The input values handed to the core, block-start and block-end sets.
    [[nodiscard]] DSP::CFilterPropertiesVariations& GetPropertiesVariations() noexcept;

    // RT: writes the input values changed since the last call into the next set of
    // GetPropertiesVariations, flagged (every input, until a set-up has handed the core them
    // all). False, leaving the changes for the next call, when another thread holds the inputs
    // lock.
    [[nodiscard]] bool TryCollectInputChanges() noexcept;
    // RT: lets the core publish its outputs unless a reader holds the outputs lock (false: the
    // core publishes with a later block). What it published is copied by UpdateOutputs, which
    // the 50 ms timer on the shared thread runs while an update is pending, so the copies'
    // listeners run there unless a caller of UpdateOutputs got there first.
    [[nodiscard]] bool DispatchOutputUpdate() noexcept;
    // Not RT (copies values). Copies the private output parameters and every flagged output
    // into its copy, then notifies the copies that changed, outside the lock. Without wait,
    // false (copying nothing) when the outputs lock is busy; the outputs then stay flagged and
    // the update pending.
    bool UpdateOutputs(bool wait);
    [[nodiscard]] bool IsOutputUpdatePending() const noexcept { return outputUpdatePending.load(); }
    // Not RT. Frees the replaced input values that nobody holds any more; the 100 ms timer runs
    // it.
    void RunInputsHousekeeping();

    // Processing set-up, reset and idle housekeeping. Not RT; none overlaps a block.
    // Applies the rate, block size and I/O configuration (the choice of GetAudioIOConfiguration
    // overrides the record's when enabled and valid) and hands the core a complete set of the
    // input values. setup.applyDefaults marks the first set-up, which first loads the initial
    // state (the presets' LoadInitialState); the core always receives the record with it cleared.
    void InitializeProcessing(double sampleRate, const DSP::CFilterInitConfig& setup);
    // Not RT. Loads the initial state (the default preset, or the defaults) while it is still
    // due: no state was read and no set-up loaded it yet; true when it loaded now. The first
    // set-up calls it; a format adapter may call it first, to put the host's own values back
    // over it before the core starts.
    bool LoadInitialStateIfDue();
    // Clears the core's processing state and captures its internal state afterwards.
    void ResetProcessing();
    // The same for a caller that may be the host's audio thread (VST3's setProcessing): never
    // waits. While set-up, a block or idle housekeeping holds the processing lock, or another
    // thread holds the outputs or internal-state lock, the reset is left to the start of the
    // next block that finds them free.
    void RequestReset() noexcept;
    // Hands the core the changed inputs at once (waits for the inputs lock).
    void UpdateInputsNow();
    // The 50 ms idle tick; public so that a test drives it as its own clock. Copies outputs
    // still pending, and once no block has come for 1.5 s does the end-of-block work itself.
    void OnIdleTimer();
    // Removes the 50 ms idle timer, for an owner that calls OnIdleTimer on a clock of its own.
    void StopIdleTimer();
    // Run after an idle output update; borrowed, null (the default) disables the idle work.
    // Not RT: waits for an idle update in progress (it holds the processing lock), so that the
    // command replaced may go as soon as it returns.
    void SetIdleNotifier(Core::ICommand* notifier) noexcept;
    // Run on the editor's thread at each run of its periodic command, first; borrowed, null (the
    // default) for none. The format adapter hands its output values' events to that thread.
    void SetEditorTickNotifier(Core::ICommand* notifier) noexcept
    {
        editorTickNotifier.store(notifier);
    }
    // The I/O configuration choice, -1 for automatic; a change after the first set-up sets the
    // processing up again with the last record, at once or, while a block holds the processing
    // lock, at the next idle tick.
    [[nodiscard]] Core::TIValue<int>& GetAudioIOConfiguration() noexcept
    {
        return audioIOConfiguration;
    }
    // Notified after a change of the I/O configuration choice set the processing up again,
    // while the processing lock is still held: no block runs during the notification.
    [[nodiscard]] Core::IEventProvider& GetReinitializedEvent() noexcept { return reinitialized; }
    // The input parameters the core's parameters are read from, the plug-in's numbering (0 is
    // "Bypass"); borrowed, null for none. The audio thread reads them: reading must not lock.
    // Not RT: waits for a reader in progress (they hold the inputs lock), so that the values
    // replaced may go as soon as it returns. revision (borrowed, may be null): a count their
    // owner raises after every change of a value; while it stays where the last comparison saw
    // it, a block skips comparing every value with the one the core has.
    void ConnectInputParams(const Containers::IConstValueVector<double>* values,
                            const std::atomic<uint64_t>* revision = nullptr) noexcept;
    // Set by the state reader after it restored the core's internal state; the next block
    // applies it.
    void SetInternalStateRestorePending() noexcept { internalStateRestorePending.store(true); }

    // The record of the last set-up, applyDefaults cleared.
    [[nodiscard]] const DSP::CFilterInitConfig& GetLastSetup() const noexcept { return lastSetup; }
    [[nodiscard]] const CParamSlopeLimits& GetSlopeLimits() const noexcept;

    // The road of one block of n samples, in this order: BeginProcessBlock,
    // TakeQueuedMIDIEvents, MIDI control, bypass state (GetBypassManager), PrepareInputs,
    // ProcessCore, AdvanceOutputSync, Commit(true) of GetPropertiesVariations when PrepareInputs
    // returned them, SyncDSPState, DispatchOutputUpdateIfDue, EndProcessBlock.
    // RT: only tries the processing lock, then runs a reset left by RequestReset. False when
    // set-up, reset or idle housekeeping holds the lock: the block is counted
    // (GetSkippedBlocksCount), the adapter outputs silence and no MIDI and calls nothing else
    // of the road, EndProcessBlock included.
    [[nodiscard]] bool BeginProcessBlock() noexcept;
    // Not RT: BeginProcessBlock that waits for the lock, for an adapter's set-up that runs
    // steps of the road itself; EndProcessBlock ends it.
    void BeginSetupBlock();
    // Blocks that found the processing lock busy and were answered with silence.
    [[nodiscard]] int64_t GetSkippedBlocksCount() const noexcept { return skippedBlocks.load(); }
    // RT: appends to events, in time order, the looped-back events earlier than n; the rest
    // stay queued, n samples nearer. True when something was appended.
    bool TakeQueuedMIDIEvents(MIDI::IMIDITarget& events, int n) noexcept;
    // RT: counts the MIDI gestures down.
    void AdvanceMIDIHolds(int n) noexcept;
    // RT: the block's input changes, null when none or when the inputs lock is busy (the
    // changes wait for a later block). Ramps over the block within the slope limits, except
    // in the blocks before the first non-empty one after a set-up.
    [[nodiscard]] const DSP::IConstFilterPropertiesVariations* PrepareInputs(int n) noexcept;
    [[nodiscard]] DSP::CFilterBypassManager& GetBypassManager() noexcept;
    // RT: the core through the bypass manager, silent variant when every input stream of the
    // context is silent; a context without input streams counts as silent only with
    // isSilentWithoutInputs (the built-in plug-in's, not the VST3 processor's).
    void ProcessCore(const DSP::CProcessContext& context, bool isSilentWithoutInputs) noexcept;
    // RT: counts n samples on the output clock and the MIDI gestures.
    void AdvanceOutputSync(int n) noexcept;
    // RT: lets the core capture its internal state unless the lock is busy or a restored state
    // waits to be applied.
    void SyncDSPState() noexcept;
    // The output clock in use: the core's own, else the internals'.
    [[nodiscard]] DSP::IOutputDataSync& GetActiveOutputDataSync() noexcept;
    // RT: when the output clock is due, acknowledges it and dispatches the core's outputs
    // (DispatchOutputUpdate); true when it was due.
    bool DispatchOutputUpdateIfDue() noexcept;
    // RT: publishes the core's latency and lets set-up, reset and idle housekeeping run.
    void EndProcessBlock(int n) noexcept;

    // CPU meter. RT: BeginProcessTiming, EndProcessTiming.
    void BeginProcessTiming() noexcept;
    void EndProcessTiming(int32_t samplesCount, double sampleRate) noexcept;
    [[nodiscard]] double GetCpuLoad() const override;
    [[nodiscard]] double GetCpuPeak() const override;
    void SetConnected(bool isConnected) override;

    // The plug-in state (AudioPluginStateSerializer.h): the writer, false when an entry that
    // carries the state could not be written; the reader, which never fails. Not RT.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;
    // Set while the state reader runs; the idle tick then does nothing.
    [[nodiscard]] bool IsStateLoading() const noexcept { return stateLoading.load(); }
    // The preset banks and the current program.
    [[nodiscard]] CAudioPluginPresets& GetPresets() noexcept { return *presets; }
    [[nodiscard]] const CAudioPluginPresets& GetPresets() const noexcept { return *presets; }
    // MIDI control at run time; its received program changes are carried out every 50 ms on
    // the shared thread, or, with the option hostRequestsOnMainThread, on the editor's thread
    // once its idle command attached the invoker there (RunHostRequests), and until then by the
    // owner calling its HandlePendingMIDIProgramChanges on the main thread.
    [[nodiscard]] CAudioPluginMIDIControl& GetMIDIControl() noexcept { return *midiControl; }
    // RT, any thread. Input parameter index was given value by the host or a learned MIDI
    // controller: the undo history leaves it out of the musician's next step (PluginUndoHistory.h).
    void NoteOutsideChange(int index, double value) noexcept;
    // The adapter's parameter values, which the state writes and reads (index 0 of the inputs
    // is "Bypass"); borrowed, null for none. Not RT.
    void ConnectParamValues(InputParamValues* inputs, const OutputParamValues* outputs) noexcept;
    // The plug-in model and the GUI object of the state; borrowed, null for none. The plug-in
    // model the internals own is attached at construction.
    void AttachStateObjects(IAudioPluginStateModel* model, IAudioPluginStateGUI* gui) noexcept;
    // The plug-in's own data models, made by the process-wide factory (AudioPluginModelFactory.h);
    // null when none is registered. Loaded by ConnectPluginObjects, unloaded by the teardown.
    [[nodiscard]] IAudioPluginModel* GetPluginModel() const noexcept { return pluginModel.get(); }
    // The "display_name" objects of the core's parameters, followed on the shared thread.
    [[nodiscard]] const CAudioPluginDisplayNames& GetDisplayNames() const noexcept
    {
        return *displayNames;
    }
    // Whether a display name changed since the last call; clears the flag. Any thread (the
    // format adapter's timer asks it to tell the host that parameter titles changed).
    [[nodiscard]] bool TakeDisplayNamesChanged() noexcept
    {
        return displayNamesChanged.exchange(0) != 0;
    }
    [[nodiscard]] IAudioPluginStateModel* GetStateModel() const noexcept { return stateModel; }
    // What the custom property values of this plug-in are handed as their owner: the MIDI
    // controller's lock as the host parameter "host_controller_locked", then the state model's
    // context (CustomPropertyHostContext.h).
    [[nodiscard]] ICustomPropertyOwner* GetCustomPropertyOwner() const noexcept;
    // Not RT; once per format adapter, after construction and before processing (nulls
    // disconnect; AudioPluginConnections.cpp). The adapter's parameter objects become the
    // state's parameter values; itemChanged (borrowed, may be null) runs when an input value
    // that belongs to the saved state changes; outputsUpdated (borrowed, may be null) runs after
    // the idle housekeeping refreshed the outputs.
    void ConnectPluginObjects(InputParamValues* inputs, const OutputParamValues* outputs,
                              Core::ICommand* itemChanged, Core::ICommand* outputsUpdated);
    // What ConnectPluginObjects filled in; an empty record before.
    [[nodiscard]] const CGUIConnections& GetGUIConnections() const noexcept;
    // The construction record's opaque pointer for the GUI, handed on unchanged.
    [[nodiscard]] void* GetGUIExtra() const noexcept { return guiExtra; }

    // The shared thread's loop while the internals hold a reference to it, else null.
    [[nodiscard]] System::CMessageLoop* GetMessageLoop() const noexcept
    {
        return messageLoopThread.Get();
    }
    [[nodiscard]] bool HasHousekeepingTimer() const noexcept { return hasHousekeepingTimer; }

    // The invoker of the editor's thread, from the registered creator (PluginMainThreadInvoker.h);
    // null when none is registered and after the teardown.
    [[nodiscard]] IPluginMainThreadInvoker* GetMainThreadInvoker() const noexcept
    {
        return mainThreadInvoker.get();
    }
    // Not RT. Attaches the invoker of the editor's thread to the calling thread, as an adapter
    // does on the thread that creates it; false, and nothing changed, when it cannot be attached
    // there. The editor's first idle run attaches it to the editor's thread again.
    bool AttachMainThreadInvoker();
    // Whether the invoker was attached by its owner or the editor's idle command has run.
    [[nodiscard]] bool IsMainThreadInvokerStarted() const noexcept
    {
        return mainThreadInvokerStarted.load();
    }

protected:
    // Not RT. Carries out a received program change and the preset and bank steps asked for
    // (CAudioPluginMIDIControl::HandlePendingMIDIProgramChanges). With the option
    // hostRequestsOnMainThread it runs on the editor's thread, where an adapter may also tell
    // its host what changed.
    virtual void RunHostRequests();

private:
    friend class CAudioPluginStateSerializer;
    friend class CAudioPluginMIDIControl;
    friend class CAudioPluginConnections;

    [[nodiscard]] Serialization::ISerializable& GetPresetState() override { return *this; }
    [[nodiscard]] bool ReadPresetFileState(Serialization::IReadDataStream& stream,
                                           const std::function<void()>& becomeCurrent) override;
    void ResetStateToDefaults() override;
    [[nodiscard]] bool IsStoringStateInHost() const override { return options.storeStateInHost; }
    void BuildOwnParams();
    void BuildValueFactories();
    void BuildPrivateOutputParams();
    void ConnectDefaultSettings();
    void ApplyDefaultSettings();
    void StartTimers();
    void ConnectStateChanged(bool connect);
    void OnStateChanged();
    void OnDisplayNameChanged() { displayNamesChanged.exchange(1); }
    void OnInputCCSettingsChanged();
    void OnOutputCCSettingsChanged();
    void OnOutputRefreshRateChanged();
    void OnMidiOutForInputParamsChanged();
    void OnAudioIOConfigurationChanged();
    void ApplyPendingIOConfiguration();
    void RunIdleHousekeeping();
    // The editor's side (AudioPluginInternalsGUI.cpp): the GUI connected to the state-changed
    // event and the state, the editor's idle command, and the work the two options hand to the
    // editor's thread.
    void AttachGUI();
    void DetachGUI() noexcept;
    void OnEditorIdle();
    void OnHousekeepingTimer();
    void OnHostRequestTimer();
    void RunPostedHostRequests();
    void RunPostedPurge();
    // Frees the replaced input values nobody holds: strings, curves and surfaces; custom
    // properties.
    void PurgePlainInputs();
    void PurgeCustomProperties();
    void ApplyIOConfiguration(DSP::CFilterInitConfig& record);
    void InitializeCore(double rate, const DSP::CFilterInitConfig& record);
    // Caller holds the processing lock: the custom property values that follow the sample rate
    // or the processing set-up are given the new ones and published again, so that the core
    // takes them with its inputs. The self plug-in runs at the plug-in's own set-up: left alone.
    void PrepareCustomPropertiesForSetup();
    // Caller holds the processing lock: the core reset under the outputs lock and, with an
    // internal state, the internal-state lock, which is captured afterwards. Without mayWait a
    // busy lock leaves everything as it was: false.
    bool ResetCoreLocked(bool mayWait) noexcept;
    // Caller holds the processing lock: a reset RequestReset left, when the locks allow it.
    void RunPendingReset() noexcept;
    // Caller holds inputsLock: the changed inputs written into the next set, flagged; null
    // when nothing changed (every input counts as changed until the core had them all).
    DSP::CFilterProperties* CollectInputChanges() noexcept;
    // Each true when it flagged an input.
    [[nodiscard]] bool CollectParams(DSP::CFilterProperties& next) noexcept;
    [[nodiscard]] bool ApplyPendingInternalState() noexcept;
    [[nodiscard]] bool HasPublishedInputs() const;
    template<class Factories, class Values>
    [[nodiscard]] bool CollectKind(Factories& factories, Values& values, int kind) noexcept;

    std::unique_ptr<DSP::IFilter> core;
    std::unique_ptr<IPluginGUI> gui;
    std::unique_ptr<
        DSP::TFilterInfos<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>>
        ownParamsInfo;
    std::unique_ptr<IConstParamInfos> inputParamsInfo;
    const IConstParamInfos* outputParamsInfo = nullptr;
    Core::CCharString formatName;
    std::unique_ptr<DSP::CFilterProductInfo> productInfo;
    IStaticSettings& staticSettings;
    std::unique_ptr<DSP::CFilterPropertiesVariations> propertiesVariations;
    std::atomic<bool> outputUpdatePending{false};
    CPackageInfo packageInfo{"", "", ""};
    bool hasPackageInfo = false;
    System::CCriticalSection inputsLock;
    System::CCriticalSection outputsLock;
    std::unique_ptr<Internals::InputCurves> inputCurves;
    std::unique_ptr<Internals::InputStrings> inputStrings;
    std::unique_ptr<Internals::InputSurfaces> inputSurfaces;
    std::unique_ptr<Internals::InputCustomProperties> inputCustomProperties;
    // One per input custom property, pointed at it; disconnected by the teardown.
    std::unique_ptr<Internals::CustomPropertyDelayLoadHandlers> delayLoadHandlers;
    std::unique_ptr<DSP::COutputDataSync> outputDataSync;
    CAudioPluginOptions options;
    std::unique_ptr<CPluginCpuMeter> cpuMeter;
    CSharedMessageLoopThread messageLoopThread;
    Core::TCommand<CAudioPluginInternalsBase> housekeepingCommand{
        this, &CAudioPluginInternalsBase::OnHousekeepingTimer};
    Core::TCommand<CAudioPluginInternalsBase> idleCommand{this,
                                                          &CAudioPluginInternalsBase::OnIdleTimer};
    Core::TCommand<CAudioPluginInternalsBase> hostRequestTimerCommand{
        this, &CAudioPluginInternalsBase::OnHostRequestTimer};
    // The editor's: run on its timers, posted to its thread.
    Core::TCommand<CAudioPluginInternalsBase> editorIdleCommand{
        this, &CAudioPluginInternalsBase::OnEditorIdle};
    Core::TCommand<CAudioPluginInternalsBase> hostRequestCommand{
        this, &CAudioPluginInternalsBase::RunPostedHostRequests};
    Core::TCommand<CAudioPluginInternalsBase> purgeCustomPropertiesCommand{
        this, &CAudioPluginInternalsBase::RunPostedPurge};
    std::unique_ptr<IPluginMainThreadInvoker> mainThreadInvoker;
    // Set by the owner's attachment or the editor's first idle run; ready once the invoker is
    // attached to a thread.
    std::atomic<bool> mainThreadInvokerStarted{false};
    std::atomic<bool> mainThreadInvokerReady{false};
    // The editor's thread only: whether its idle command has run.
    bool editorIdleStarted = false;
    // A posted command waits in the invoker's queue: posted again only once it has run.
    std::atomic<bool> hostRequestPosted{false};
    std::atomic<bool> purgePosted{false};
    Core::TCommand<CAudioPluginInternalsBase> ioConfigurationCommand{
        this, &CAudioPluginInternalsBase::OnAudioIOConfigurationChanged};
    Core::TCommand<CAudioPluginInternalsBase> stateChangedCommand{
        this, &CAudioPluginInternalsBase::OnStateChanged};
    std::vector<std::unique_ptr<Core::TCommand<CAudioPluginInternalsBase>>> settingsListeners;
    Core::CEventProvider stateChanged;
    // Held by a block, a set-up, a reset or idle housekeeping.
    System::CCriticalSection processingLock;
    System::CCriticalSection dspStateLock;
    std::atomic<bool> blockSeen{false};
    // Until the first set-up or a state read: the first set-up then loads the initial state.
    std::atomic<bool> initialStateDue{true};
    std::atomic<bool> resetPending{false};
    std::atomic<int64_t> skippedBlocks{0};
    std::atomic<bool> internalStateRestorePending{false};
    std::atomic<bool> ioConfigurationPending{false};
    bool hasInternalState = false;
    bool rampReady = false;
    bool inputsComplete = false;
    // Inputs lock: the state reader wrote a whole state that no collection has taken yet.
    bool isStatePending = false;
    // Audio thread: the last block brought a state, or carried on its ramps, and some
    // parameter still ramped in it.
    bool isStateRamping = false;
    // Message-loop thread only.
    int32_t idleStallTicks = 0;
    std::atomic<Core::ICommand*> idleNotifier{nullptr};
    std::atomic<Core::ICommand*> editorTickNotifier{nullptr};
    std::atomic<const Containers::IConstValueVector<double>*> inputParams{nullptr};
    std::atomic<const std::atomic<uint64_t>*> inputParamsRevision{nullptr};
    // Inputs lock: the revision the last comparison of every value started from.
    uint64_t comparedRevision = 0;
    bool isRevisionCompared = false;
    // Inputs lock: the last collection found every flag of the next set clear and nothing has
    // flagged one since (only a collection flags them; a commit clears them).
    bool isNextClean = false;
    // Inputs lock, per kind of input: the factories' change count the last look at their flags
    // started from, and whether there was one since the set-up.
    static constexpr int kInputKinds = 5;
    uint64_t comparedChanges[kInputKinds] = {};
    bool isKindCompared[kInputKinds] = {};
    DSP::CFilterInitConfig lastSetup{true, -1, 2, -1, -1, -1, false};
    Core::TValue<int, System::CMTEventProvider, Core::DefaultEqualFunctor<int>>
        audioIOConfiguration{-1};
    Core::CEventProvider reinitialized;
    std::unique_ptr<CParamSlopeLimits> slopeLimits;
    std::unique_ptr<DSP::CFilterBypassManager> bypassManager;
    bool hasHousekeepingTimer = false;
    bool hasIdleTimer = false;
    bool hasHostRequestTimer = false;
    bool isTornDown = false;
    std::atomic<bool> stateLoading{false};
    // Atomic: the audio thread reads it to end MIDI gestures.
    std::atomic<InputParamValues*> inputParamValues{nullptr};
    const OutputParamValues* outputParamValues = nullptr;
    IAudioPluginStateModel* stateModel = nullptr;
    std::unique_ptr<CCustomPropertyHostContext> customPropertyHost;
    IAudioPluginStateGUI* stateGUI = nullptr;
    std::unique_ptr<IAudioPluginModel> pluginModel;
    std::unique_ptr<CAudioPluginDisplayNames> displayNames;
    Core::TCommand<CAudioPluginInternalsBase> displayNameChangedCommand{
        this, &CAudioPluginInternalsBase::OnDisplayNameChanged};
    // Set on the shared thread, taken on the adapter's: exchanged atomically.
    std::atomic<int> displayNamesChanged{0};
    // Last: the presets read the state through the members above.
    std::unique_ptr<CAudioPluginPresets> presets;
    std::unique_ptr<CAudioPluginMIDIControl> midiControl;
    std::unique_ptr<COutsideChanges> outsideChanges;
    // After everything it listens to, so that it goes first.
    std::unique_ptr<CAudioPluginConnections> connections;
    void* guiExtra = nullptr;
};

} // namespace Mirren::Audio::Plugin
