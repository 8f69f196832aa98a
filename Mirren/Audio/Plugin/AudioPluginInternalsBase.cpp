// Construction and teardown of the plug-in internals. Members are built in declaration order;
// the steps below wire them in a fixed order so that every listener and timer finds what it
// reads already built, and the teardown undoes them before any member goes.
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/Plugin/AudioPluginConnections.h"
#include "Mirren/Audio/DSP/OutputDataSync.h"
#include "Mirren/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Mirren/Audio/Plugin/CustomPropertyHostContext.h"
#include "Mirren/Audio/Plugin/AudioPluginModelFactory.h"
#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"
#include "Mirren/Audio/Plugin/AudioPluginStateSerializer.h"
#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/Plugin/AudioPluginMIDIControl.h"
#include "Mirren/Audio/Plugin/MIDIControlTables.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/ParamSlopeLimits.h"
#include "Mirren/Audio/Plugin/PluginCpuMeter.h"
#include "Mirren/Audio/Plugin/PluginMainThreadInvoker.h"
#include "Mirren/Core/Array.h"
#include "Mirren/CoreUtilities/ConstVectorMux.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyDelayLoadHandler.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/System/MessageLoop.h"

#include <cassert>
#include <cstring>
#include <functional>
#include <string>

namespace Mirren::Audio::Plugin
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

namespace
{

// Wires a core filter into a plug-in: the core's descriptions become one parameter list and sets
// of values, and change events, timers and shared settings are connected around them. The
// constructor fixes the order, since later steps read what earlier ones built. Changes to the
// input values, the I/O configuration or the model run one command, while changed process-wide
// settings are copied in by handlers of their own. State goes out and in through a serializer.
// TearDown stops the timers and lets the GUI go before it deletes the core, and the destructor
// runs it before leaving the shared settings.
constexpr std::size_t kMaxFormatNameBytes = 255;
constexpr int kHousekeepingPeriodMs = 100;
constexpr int kIdlePeriodMs = 50;
constexpr int kHostRequestPeriodMs = 50;
// Compared byte for byte with the format name given to the constructor, so the spelling and case
// must match what the creator passes.
constexpr const char* kSelfBuiltinFormat = "SelfBuiltin";
// Events the core may loop back to the plug-in's own MIDI input within one block.
constexpr int kMIDILoopBackCapacity = 4096;

using CParamInfosMux = CoreUtilities::TConstVectorMux<IConstParamInfo>;

// A boolean "Locked" entry under "locked": whether loading a preset leaves the item alone.
std::unique_ptr<DataModel::Objects::CMTSharedMetadata> MakeLockedMetadata(double isLocked,
                                                                          const char* comment)
{
    auto metadata = std::make_unique<DataModel::Objects::CMTSharedMetadata>();
    // The range runs from 0.0 to 1.0 and isLocked is the starting value: Bypass passes 1.0 and so
    // starts out locked.
    const CParamInfo locked(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, isLocked, "Locked", "",
                            comment);
    metadata->AddParam("locked", &locked);
    return metadata;
}

// One walk serves both directions, so that removal visits the same events as connection did. The
// command is registered by reference and has to stay alive until the call with connect false.
template<class Factories>
void ConnectFactories(Factories& factories, Core::ICommand& command, bool connect)
{
    for (int index = 0; index < factories.GetCount(); ++index)
    {
        Core::IEventProvider& event = factories.GetFactory(index).GetValueChangedEvent();
        if (connect)
            event.AddListener(command);
        else
            event.RemoveListener(command);
    }
}

} // namespace

// The core and the GUI pass from the record into owning members, which TearDown deletes. The
// settings are only referenced: they are shared between instances and must outlive this one. A new
// step belongs after the members it reads and before the timers start, because from then on other
// threads may run the commands.
CAudioPluginInternalsBase::CAudioPluginInternalsBase(const CAudioPluginInternalsParams& params,
                                                     IStaticSettings& settings,
                                                     const char* name)
    : core(params.core), gui(params.gui), staticSettings(settings)
{
    // A precondition, not a case that is handled: the steps below dereference the core from the
    // parameter list onwards.
    assert(core != nullptr);
    guiExtra = params.guiExtra;
    BuildOwnParams();
    // The plug-in's own parameters come first, so BuildOwnParams has to run before this line. With
    // a core of 3 inputs the list has 4 entries: 0 is Bypass and 1 to 3 are the core's 0 to 2.
    inputParamsInfo = std::make_unique<CParamInfosMux>(*ownParamsInfo, core->GetInputParamsInfo());
    outputParamsInfo = &core->GetOutputParamsInfo();
    midiController = std::make_unique<CMIDIController>(inputParamsInfo->GetCount(),
                                                       outputParamsInfo->GetCount());
    midiTables = std::make_unique<CMIDIControlTables>(inputParamsInfo->GetCount(),
                                                      outputParamsInfo->GetCount());
    // Sized by the core's inputs alone, while the MIDI tables and the outside changes are sized by
    // the full list. For a core of 10 inputs that makes 10 entries here and 11 there, so a plug-in
    // index must be lowered by 1 before it is used on the slope limits.
    slopeLimits = std::make_unique<CParamSlopeLimits>(core->GetInputParamsInfo().GetCount());
    outsideChanges = std::make_unique<COutsideChanges>(inputParamsInfo->GetCount());
    BuildValueFactories();
    options = params.options;
    cpuMeter = std::make_unique<CPluginCpuMeter>();
    cpuMeter->SetEnabled(options.cpuMeterEnabled);
    midiControllerInfo = std::make_unique<DataModel::CObjectInfo>();
    // Writable, unlike the Bypass lock: the user decides whether presets bring MIDI set-ups.
    DataModel::Objects::CMTSharedMetadata unlocked;
    unlocked.SetLockedDefault(false);
    midiControllerInfo->SetMetadata(&unlocked);
    midiControllerInfo->SetName("MIDIController");
    customPropertyHost =
        std::make_unique<CCustomPropertyHostContext>(*midiControllerInfo, stateModel);
    if (params.packageInfo != nullptr)
    {
        packageInfo.CopyFrom(*params.packageInfo);
        hasPackageInfo = true;
    }
    // At most 255 bytes are looked at and kept, so a 300-byte name is cut to its first 255. A null
    // name leaves formatName as it was built.
    if (name != nullptr)
        formatName =
            Core::CCharString(std::string(name, strnlen(name, kMaxFormatNameBytes)).c_str());
    BuildPrivateOutputParams();
    // From here on a change of the shared settings can reach this instance. The handlers write to
    // the MIDI controller, which is why that is built further up.
    ConnectDefaultSettings();
    if (params.productInfo != nullptr)
        productInfo = std::make_unique<DSP::CFilterProductInfo>(params.productInfo);
    propertiesVariations = std::make_unique<DSP::CFilterPropertiesVariations>();
    propertiesVariations->Initialize(*core, 2);
    outputDataSync = std::make_unique<DSP::COutputDataSync>();
    midiLoopBack = std::make_unique<MIDI::CBufferMIDITarget>(kMIDILoopBackCapacity);
    // The core fills it on the audio thread: a full queue drops events instead of allocating.
    midiLoopBack->SetGrowthAllowed(false);
    bypassManager = std::make_unique<DSP::CFilterBypassManager>();
    audioIOConfiguration.GetValueChangedEvent().AddListener(ioConfigurationCommand);
    audioIOConfiguration.GetValueChangedEvent().AddListener(stateChangedCommand);
    hasInternalState = core->GetInternalState() != nullptr;
    staticSettings.GetDefaultSettings().SetDefaultOutputRefreshRate(
        params.defaultOutputRefreshRate);
    // Load first, then apply: ApplyDefaultSettings copies what the shared settings hold at that
    // moment into this instance's controller and output syncs. It also dereferences
    // outputDataSync, which therefore has to exist by now.
    staticSettings.LoadDefaultSettings(*inputParamsInfo, *outputParamsInfo);
    ApplyDefaultSettings();
    presets = std::make_unique<CAudioPluginPresets>(static_cast<IPresetsOwner&>(*this),
                                                    staticSettings.GetFilePaths(),
                                                    options.defaultPresetMode);
    // Read back from the presets object, so that the options show the mode it really uses, even
    // where that differs from the one requested.
    options.defaultPresetMode = presets->GetDefaultPresetMode();
    midiControl = std::make_unique<CAudioPluginMIDIControl>(*this);
    mainThreadInvoker.reset(CreatePluginMainThreadInvoker());
    pluginModel.reset(CreateAudioPluginModel(params.modelCallback));
    // A plain pointer to the object that pluginModel owns, and null when the factory made no
    // model. AttachStateObjects can later point it at another model.
    stateModel = pluginModel.get();
    // Connected only now, after the values are built and the defaults applied, so that the set-up
    // above does not count as a change of state through these factories.
    ConnectStateChanged(true);
    AttachGUI();
    if (pluginModel != nullptr)
        pluginModel->GetStateChangedEvents().AddListener(stateChangedCommand);
    displayNames = std::make_unique<CAudioPluginDisplayNames>();
    // The names are tied to the message loop's thread. TearDown releases them on that same thread,
    // so that no event is under way while they go.
    displayNames->Connect(core->GetInputParamsInfo(), core->GetOutputParamsInfo(),
                          messageLoopThread.Acquire(), displayNameChangedCommand);
    StartTimers();
    // The built-in format keeps the channel the member was initialized with; other formats take it
    // from the default settings. The timers already run at this point, so the value goes in
    // through an atomic store.
    if (std::strcmp(formatName.c_str(), kSelfBuiltinFormat) != 0)
        midiProgramChangeChannel.store(
            staticSettings.GetDefaultSettings().GetProgramChangeChannel());
}

ICustomPropertyOwner* CAudioPluginInternalsBase::GetCustomPropertyOwner() const noexcept
{
    return customPropertyHost.get();
}

// TearDown does nothing if it has already run, so an earlier explicit call does no harm here. The
// settings listeners stay connected until after it, which means that their handlers can still be
// called when the core is gone.
CAudioPluginInternalsBase::~CAudioPluginInternalsBase()
{
    TearDown();
    CAudioPluginDefaultSettings& defaults = staticSettings.GetDefaultSettings();
    // Must keep the order of the list in ConnectDefaultSettings, because listener i is removed
    // from event i. If an entry were added or moved in one list alone, a command would be taken
    // off the wrong event and stay registered on its own, pointing at a deleted object.
    Core::IEventProvider* const events[] = {&defaults.GetInputCCSettingsChangedEvent(),
                                            &defaults.GetOutputCCSettingsChangedEvent(),
                                            &defaults.GetOutputRefreshRateChangedEvent(),
                                            &defaults.GetMidiOutForInputParamsChangedEvent()};
    for (std::size_t index = 0; index < settingsListeners.size(); ++index)
        events[index]->RemoveListener(*settingsListeners[index]);
    // Comes last, since TearDown still needs the loop to release the display names and to remove
    // the timers.
    messageLoopThread.Release();
}

// Bypass first: hosts address parameters by index, and the core's parameter i is then i + 1
// whatever the core declares.
void CAudioPluginInternalsBase::BuildOwnParams()
{
    ownParamsInfo = std::make_unique<DSP::CParamInfos>();
    // A switch with the values 0 and 1, shown as "Off" and "On", that starts at 0: a new instance
    // is not bypassed.
    CParamInfo bypass(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, "Bypass", "", "",
                      new DataModel::Objects::CEnumToText("Off;On", 0, false));
    // Loading a preset must not switch the bypass the user set.
    const auto locked = MakeLockedMetadata(1.0, "Item is Locked when loading presets");
    bypass.SetMetadata(locked.get());
    ownParamsInfo->Add(bypass);
}

void CAudioPluginInternalsBase::BuildValueFactories()
{
    // The input-side sets share inputsLock and the output-side sets share outputsLock, so values
    // on one side do not block the other. The output sets are also given the core's own value
    // lists, not just the descriptions as the inputs are.
    inputCurves = std::make_unique<Internals::InputCurves>(core->GetInputCurvesInfo(), &inputsLock);
    inputStrings =
        std::make_unique<Internals::InputStrings>(core->GetInputStringsInfo(), &inputsLock);
    inputSurfaces =
        std::make_unique<Internals::InputSurfaces>(core->GetInputSurfacesInfo(), &inputsLock);
    inputCustomProperties = std::make_unique<Internals::InputCustomProperties>(
        core->GetInputCustomPropertiesInfo(), &inputsLock);
    // Without an invoker: a loaded value is set on its property from the loading thread, which
    // the property's own lock makes safe.
    const int customPropertiesCount = inputCustomProperties->GetCount();
    // One handler per custom property, matched by index: handler i feeds property i. The number is
    // fixed here, and TearDown disconnects them by the same indices.
    delayLoadHandlers =
        std::make_unique<Internals::CustomPropertyDelayLoadHandlers>(customPropertiesCount);
    for (int index = 0; index < customPropertiesCount; ++index)
        (*delayLoadHandlers)[index].Connect(&inputCustomProperties->GetFactory(index), nullptr);
    outputCurves = std::make_unique<Internals::OutputCurves>(
        core->GetOutputCurvesInfo(), core->GetOutputCurvesValues(), &outputsLock);
    outputStrings = std::make_unique<Internals::OutputStrings>(
        core->GetOutputStringsInfo(), core->GetOutputStringsValues(), &outputsLock);
    outputSurfaces = std::make_unique<Internals::OutputSurfaces>(
        core->GetOutputSurfacesInfo(), core->GetOutputSurfacesValues(), &outputsLock);
    outputCustomProperties = std::make_unique<Internals::OutputCustomProperties>(
        core->GetOutputCustomPropertiesInfo(), core->GetOutputCustomPropertiesValues(),
        &outputsLock);
}

void CAudioPluginInternalsBase::BuildPrivateOutputParams()
{
    // The core's second list of outputs gets parameters owned here, kept in the core's order, so
    // that index i means the same in both. Each copies its description and starts at the declared
    // default instead of a value read from the core. An empty list leaves the vector empty.
    const IConstParamInfos& infos = core->GetSecondOutputParamsInfo();
    for (int index = 0; index < infos.GetCount(); ++index)
    {
        auto param = std::make_unique<DataModel::Objects::CMTCaptureParam>(&outputsLock);
        param->GetWritableInfo().CopyFrom(&infos.GetAt(index));
        param->SetValue(infos.GetAt(index).GetDefault());
        privateOutputParams.push_back(std::move(param));
    }
}

void CAudioPluginInternalsBase::ConnectDefaultSettings()
{
    using Command = Core::TCommand<CAudioPluginInternalsBase>;
    CAudioPluginDefaultSettings& defaults = staticSettings.GetDefaultSettings();
    // The destructor pairs these events with settingsListeners by position, so a change to this
    // list needs the same change there.
    const std::pair<Core::IEventProvider*, Command::Member> listeners[] = {
        {&defaults.GetInputCCSettingsChangedEvent(),
         &CAudioPluginInternalsBase::OnInputCCSettingsChanged},
        {&defaults.GetOutputCCSettingsChangedEvent(),
         &CAudioPluginInternalsBase::OnOutputCCSettingsChanged},
        {&defaults.GetOutputRefreshRateChangedEvent(),
         &CAudioPluginInternalsBase::OnOutputRefreshRateChanged},
        {&defaults.GetMidiOutForInputParamsChangedEvent(),
         &CAudioPluginInternalsBase::OnMidiOutForInputParamsChanged}};
    for (const auto& [event, member] : listeners)
    {
        // Each command is allocated on its own because the event refers to it by address. When the
        // vector grows it moves only the pointers, and the registered commands stay where they
        // are.
        settingsListeners.push_back(std::make_unique<Command>(this, member));
        event->AddListener(*settingsListeners.back());
    }
}

void CAudioPluginInternalsBase::ApplyDefaultSettings()
{
    const CAudioPluginDefaultSettings& defaults = staticSettings.GetDefaultSettings();
    // The two getters fill the controller's settings in place, overwriting what it held. This runs
    // once at construction; later changes arrive through the handlers, which first check whether
    // this instance still follows the defaults.
    defaults.GetInputCCSettings(midiController->GetInputSettings());
    defaults.GetOutputCCSettings(midiController->GetOutputSettings());
    outputDataSync->SetRefreshRate(defaults.GetOutputRefreshRate());
    // A core may have no output sync of its own, in which case only the internals' one carries the
    // rate.
    if (DSP::IOutputDataSync* coreSync = core->GetOutputDataSync(); coreSync != nullptr)
        coreSync->SetRefreshRate(defaults.GetOutputRefreshRate());
}

// True as soon as the core declares one string, curve, surface or custom property. Plain
// parameters do not count: a core with 20 parameters and none of these four kinds gives false, and
// StartTimers then adds no housekeeping timer.
bool CAudioPluginInternalsBase::HasPublishedInputs() const
{
    return core->GetInputStringsInfo().GetCount() > 0 ||
           core->GetInputCurvesInfo().GetCount() > 0 ||
           core->GetInputSurfacesInfo().GetCount() > 0 ||
           core->GetInputCustomPropertiesInfo().GetCount() > 0;
}

void CAudioPluginInternalsBase::StartTimers()
{
    System::CMessageLoop& loop = messageLoopThread.Acquire();
    // The flags keep what AddTimer returned, so that TearDown removes only timers that were really
    // added.
    if (HasPublishedInputs())
        hasHousekeepingTimer = loop.AddTimer(kHousekeepingPeriodMs, &housekeepingCommand);
    hasIdleTimer = loop.AddTimer(kIdlePeriodMs, &idleCommand);
    // Carries the requests out, or, when they belong to the editor's thread, posts them there.
    hasHostRequestTimer = loop.AddTimer(kHostRequestPeriodMs, &hostRequestTimerCommand);
}

// Called with true by the constructor and with false by TearDown. A new kind of input value
// belongs in this list, or its edits will not run stateChangedCommand.
void CAudioPluginInternalsBase::ConnectStateChanged(bool connect)
{
    ConnectFactories(*inputStrings, stateChangedCommand, connect);
    ConnectFactories(*inputCurves, stateChangedCommand, connect);
    ConnectFactories(*inputSurfaces, stateChangedCommand, connect);
    ConnectFactories(*inputCustomProperties, stateChangedCommand, connect);
}

void CAudioPluginInternalsBase::TearDown()
{
    // Makes the call repeatable: the flag is set at the very end, and a later call, such as the
    // destructor's, returns here without touching the members already released.
    if (isTornDown)
        return;
    // On the thread where their events fire, so that none is under way while they go.
    Core::TCommand<CAudioPluginDisplayNames> releaseDisplayNames(displayNames.get(),
                                                                 &CAudioPluginDisplayNames::Release);
    System::CMessageLoop* displayNamesLoop = messageLoopThread.Get();
    // The command lives on this stack frame, so the call has to wait for it to finish. Without a
    // loop, or when the loop could not run it, the names are released directly on this thread.
    if (displayNamesLoop == nullptr || !displayNamesLoop->InvokeAndWait(&releaseDisplayNames, false))
        displayNames->Release();
    // Timers first: their commands read the members that go below. RemoveTimer waits for a
    // command that is running.
    if (System::CMessageLoop* loop = messageLoopThread.Get(); loop != nullptr)
    {
        if (hasHousekeepingTimer)
            loop->RemoveTimer(&housekeepingCommand, false);
        if (hasIdleTimer)
            loop->RemoveTimer(&idleCommand, false);
        if (hasHostRequestTimer)
            loop->RemoveTimer(&hostRequestTimerCommand, false);
        hasHousekeepingTimer = false;
        hasIdleTimer = false;
        hasHostRequestTimer = false;
    }
    // What is still posted to the editor's thread is dropped unrun.
    mainThreadInvokerReady.store(false);
    mainThreadInvoker.reset();
    idleNotifier.store(nullptr);
    editorTickNotifier.store(nullptr);
    // No loaded value reaches the properties from here on. After the timers and the posted work:
    // a preset that the host-request timer loads watches the handlers' values anew, on its thread.
    for (int index = 0; index < delayLoadHandlers->GetSize(); ++index)
        (*delayLoadHandlers)[index].Disconnect();
    // The editor lets go of the record before the objects it names are disconnected.
    DetachGUI();
    // Stopped before the objects its instance model may use go; it runs on the shared thread,
    // so no lock of the internals is held here.
    if (pluginModel != nullptr)
        pluginModel->UnloadInstanceAndSharedModels();
    // Both commands were added to this event in the constructor, one to follow the configuration
    // and one to report a change of state, so both are taken off.
    audioIOConfiguration.GetValueChangedEvent().RemoveListener(ioConfigurationCommand);
    audioIOConfiguration.GetValueChangedEvent().RemoveListener(stateChangedCommand);
    inputParams.store(nullptr);
    // The self plug-ins let go of the adapter's parameters, which may go before the internals.
    if (connections != nullptr)
        connections->Disconnect();
    // Has to come before core.reset(): the variations were initialized from the core, and the
    // values they hold are let go while it still exists.
    propertiesVariations->ReleaseValues();
    ConnectStateChanged(false);
    // The editor goes before the core whose objects it shows.
    gui.reset();
    core.reset();
    // The values the core held were released with it: free them now, on this thread.
    RunInputsHousekeeping();
    // The model object itself lives on until the members are destroyed; its instance was unloaded
    // further up. Here it loses its listener and its pointer to the connections, so that it does
    // not reach into objects that go before it.
    if (pluginModel != nullptr)
    {
        pluginModel->GetStateChangedEvents().RemoveListener(stateChangedCommand);
        pluginModel->SetConnections(nullptr);
    }
    isTornDown = true;
}

const CAudioPluginInternalsBase::IConstParamInfos&
CAudioPluginInternalsBase::GetInputParamsInfo() const noexcept
{
    return *inputParamsInfo;
}

const CAudioPluginInternalsBase::IConstParamInfos&
CAudioPluginInternalsBase::GetOutputParamsInfo() const noexcept
{
    return *outputParamsInfo;
}

// Null when the parameter record gave no product info, so callers need a fallback.
const DSP::CFilterProductInfo* CAudioPluginInternalsBase::GetProductInfo() const noexcept
{
    return productInfo.get();
}

DSP::CFilterPropertiesVariations& CAudioPluginInternalsBase::GetPropertiesVariations() noexcept
{
    return *propertiesVariations;
}

void CAudioPluginInternalsBase::OnStateChanged()
{
    stateChanged.Notify();
}

// Copies the new defaults only while midiInputDefault is set. Once it is cleared, the instance
// keeps its own mapping whatever happens to the shared settings.
void CAudioPluginInternalsBase::OnInputCCSettingsChanged()
{
    if (midiInputDefault.load())
        staticSettings.GetDefaultSettings().GetInputCCSettings(midiController->GetInputSettings());
}

void CAudioPluginInternalsBase::OnOutputCCSettingsChanged()
{
    if (midiOutputDefault.load())
        staticSettings.GetDefaultSettings().GetOutputCCSettings(
            midiController->GetOutputSettings());
}

// A core with its own output sync gets the rate, and otherwise the internals' sync does. The null
// check on the core matters after TearDown, when the core is gone but this listener is still
// registered until the destructor removes it.
void CAudioPluginInternalsBase::OnOutputRefreshRateChanged()
{
    const double rate = staticSettings.GetDefaultSettings().GetOutputRefreshRate();
    if (DSP::IOutputDataSync* coreSync = core == nullptr ? nullptr : core->GetOutputDataSync();
        coreSync != nullptr)
        coreSync->SetRefreshRate(rate);
    else
        outputDataSync->SetRefreshRate(rate);
}

// Follows midiInputDefault, the flag of the input mappings, because the switch concerns MIDI sent
// for input parameters.
void CAudioPluginInternalsBase::OnMidiOutForInputParamsChanged()
{
    if (midiInputDefault.load())
        midiController->SetMIDIOutForInputParamsEnabled(
            staticSettings.GetDefaultSettings().GetMidiOutForInputParamsEnabled());
}

bool CAudioPluginInternalsBase::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The writer changes nothing; it takes the internals only to reach their locks.
    return CAudioPluginStateSerializer(const_cast<CAudioPluginInternalsBase&>(*this)).Write(stream);
}

// The due flag is cleared after the read, so it stays set for as long as the reader is still at
// work.
bool CAudioPluginInternalsBase::DeSerialize(Serialization::IReadDataStream& stream)
{
    CAudioPluginStateSerializer(*this).Read(stream);
    initialStateDue.store(false);
    return true;
}

// The index counts from Bypass at 0, as in the full input list: a change of the core's parameter 2
// is noted under 3.
void CAudioPluginInternalsBase::NoteOutsideChange(int index, double value) noexcept
{
    outsideChanges->Note(index, value);
}

// Through DeSerialize, which an adapter extends (telling its host of the replaced values).
bool CAudioPluginInternalsBase::ReadPresetFileState(Serialization::IReadDataStream& stream,
                                                    const std::function<void()>& becomeCurrent)
{
    // Has to be a named local: it then lives until DeSerialize has returned, whereas an unnamed
    // temporary would be destroyed before the read began.
    const CPresetFileEntry entry(becomeCurrent);
    return DeSerialize(stream);
}

// Keeps the two pointers without copying the values, so the caller must keep both vectors alive
// while they are connected.
void CAudioPluginInternalsBase::ConnectParamValues(InputParamValues* inputs,
                                                   const OutputParamValues* outputs) noexcept
{
    inputParamValues.store(inputs);
    outputParamValues = outputs;
}

// Replaces the model pointer that the constructor set. Passing null drops it even if pluginModel
// exists, and ownership does not change in either case.
void CAudioPluginInternalsBase::AttachStateObjects(IAudioPluginStateModel* model,
                                                   IAudioPluginStateGUI* gui) noexcept
{
    stateModel = model;
    stateGUI = gui;
}

// Program changes that arrived over MIDI wait in midiControl until this call, so the work of
// carrying them out is done here and not where they were received.
void CAudioPluginInternalsBase::RunHostRequests()
{
    midiControl->HandlePendingMIDIProgramChanges();
}

void CAudioPluginInternalsBase::BeginProcessTiming() noexcept
{
    cpuMeter->BeginBlock();
}

// Closes the measurement opened by BeginProcessTiming, so the two calls belong around the same
// block. The count and the rate together give the block's length: 480 samples at 48000 Hz last 10
// ms.
void CAudioPluginInternalsBase::EndProcessTiming(int32_t samplesCount, double sampleRate) noexcept
{
    cpuMeter->EndBlock(samplesCount, sampleRate);
}

double CAudioPluginInternalsBase::GetCpuLoad() const
{
    return cpuMeter->GetCpuLoad();
}

double CAudioPluginInternalsBase::GetCpuPeak() const
{
    return cpuMeter->GetCpuPeak();
}

void CAudioPluginInternalsBase::SetConnected(bool isConnected)
{
    cpuMeter->SetConnected(isConnected);
}

} // namespace Mirren::Audio::Plugin
