// The engine settings, engine and transport controls, CPU load, values and MIDI controller
// settings of a plug-in as timer proxies of a skin model.
#include "Mirren/Audio/PluginGUI/PluginSkinObjects.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/Plugin/AudioEngineControl.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsTypes.h"
#include "Mirren/Audio/Plugin/AudioPluginPublishedValues.h"
#include "Mirren/Audio/Plugin/CpuMeter.h"
#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/CustomPropertyFactory.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/MIDICCValueWrappers.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/PluginControlWrappers.h"
#include "Mirren/Audio/Plugin/TransportControl.h"
#include "Mirren/Audio/PluginGUI/ConstMIDICCMessageTimerProxy.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Audio/PluginGUI/PluginIOConfigurationItems.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/Core/Value.h"
#include "Mirren/CoreUtilities/CallbackHelper.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureObjectFactoryView.h"
#include "Mirren/DataModel/CaptureObjectTimerProxy.h"
#include "Mirren/DataModel/CaptureParamTimerProxy.h"
#include "Mirren/DataModel/ControlValueWrappers.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/AppEngine/MetadataChangeCallbacks.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/AppEngine/ValueWrapperAdoption.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::ParamType;
using ConstParamObject = DataModel::IConstParamObject;
using ParamObject = DataModel::IParamObject;

// The values the audio thread publishes, read without change event.
using CPublishedIntWrapper = DataModel::TConstParamValueWrapper<CAudioPluginPublishedValues, int32_t>;
using CPublishedDoubleWrapper =
    DataModel::TConstParamValueWrapper<CAudioPluginPublishedValues, double>;

// Upper end of a count's range where no I/O description supplies a real one. The value,
// 2147483647, fits a double exactly, so passing it through Describe's double parameters loses
// nothing.
constexpr int kNoCountLimit = std::numeric_limits<int32_t>::max();

// A description made as real 0..0 and then given what the table of its id says, so that a
// description without a converter of its own keeps the real type's.
CParamInfo Describe(const char* name, ParamType type, double min, double max, double defaultValue,
                    const char* unit = nullptr)
{
    // The constructor's zeros are placeholders: range, default and type are overwritten below.
    // Describe("BPM", kParamTypeInteger, 1.0, 400.0, 100.0, "bpm") thus starts as a real 0..0 and
    // ends as an integer 1..400 with default 100.
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0);
    info.SetName(name);
    // Without a unit the setter is not called at all, so the description keeps whatever unit the
    // constructor left in it.
    if (unit != nullptr)
        info.SetUnit(unit);
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(defaultValue);
    info.SetType(type);
    return info;
}

// The model's state as the builder of one call sees it.
// Whether a preset's load leaves the value of that description as it is (the value is locked
// against presets, or kept out of them): a change of it is no change of the preset.
[[nodiscard]] bool IsKeptByPresets(const DataModel::IConstObjectInfo& info)
{
    // The persistency policy is asked what it would do in a preset's context: a one-entry
    // attribute set names the context "Preset", and the answer of CanLoad is negated. The question
    // is put anew at each call and nothing is cached here, so a changed lock counts from the next
    // call on.
    Containers::CNamedAttributes preset;
    preset.SetValue(DataModel::kApplicativeContextAttribute, "Preset");
    return !DataModel::CDataModelPersistencyPolicy::GetInstance().CanLoad(&preset, &info);
}

// Listens to a persistent input's changes and tells them on: as a change of the preset
// (commandA, and commandB unless the input is a trigger) while a preset's load would set the
// input, else as a change that leaves the preset as it is (keptCommand). The lock is read at each
// change, since the user may lock and unlock an input.
class CInputChangeGate final : public Core::ICommand
{
public:
    // The gate stores references and pointers and owns none of them: event, info and the commands
    // must outlive it. commandA and commandB may be null, but keptCommand must not be, since
    // Execute runs it without a check; AttachInputChangeCommands creates a gate only when there is
    // one.
    CInputChangeGate(Core::IEventProvider& event, const DataModel::IConstObjectInfo& info,
                     Core::ICommand* commandA, Core::ICommand* commandB, Core::ICommand* keptCommand)
        : event(event), info(info), commandA(commandA), commandB(commandB),
          keptCommand(keptCommand)
    {
        // Registration comes in the body, after the members are set, so that a change reported
        // right away already finds the commands and the description in place.
        event.AddListener(*this);
    }
    // The event knows the gate by its address. A copy would never have been registered itself, yet
    // its destructor would try to remove it from the event.
    CInputChangeGate(const CInputChangeGate&) = delete;
    CInputChangeGate& operator=(const CInputChangeGate&) = delete;
    // Removing the listener touches the event, so the gate has to be destroyed while the proxy
    // that provides the event still exists.
    ~CInputChangeGate() override { event.RemoveListener(*this); }

    void Execute() override
    {
        // One change takes exactly one of the two ways. With the input locked against presets,
        // keptCommand runs and the method returns; after the user unlocks it, the next change runs
        // commandA and commandB instead, without anything being attached again.
        if (IsKeptByPresets(info))
        {
            keptCommand->Execute();
            return;
        }
        // A null command means that the caller does not want to be told. commandB is also null
        // here for a trigger, because AttachInputChangeCommands passes it that way.
        if (commandA != nullptr)
            commandA->Execute();
        if (commandB != nullptr)
            commandB->Execute();
    }

private:
    Core::IEventProvider& event;
    const DataModel::IConstObjectInfo& info;
    Core::ICommand* const commandA;
    Core::ICommand* const commandB;
    Core::ICommand* const keptCommand;
};

// Bundles what each entry of a skin build needs (model, filter, commands, polling mode) so that
// the Add functions below take a single argument for it. It lives on the stack of
// CreatePluginSkinObjects and owns nothing: what it creates is handed to the model, which keeps it
// after the builder is gone.
class CPluginSkinObjectsBuilder
{
public:
    CPluginSkinObjectsBuilder(AppEngine::ISkinModel& model,
                              const AppEngine::ISkinModelExposure* filter, Core::ICommand* commandA,
                              Core::ICommand* commandB, Core::ICommand* keptCommand,
                              bool pollAlways)
        : model(model), filter(filter), commandA(commandA), commandB(commandB),
          keptCommand(keptCommand), pollAlways(pollAlways)
    {
    }

    // A null filter publishes everything. Callers ask before they create a wrapper or proxy, so an
    // id that the skin does not name costs no allocation and no timer work.
    [[nodiscard]] bool IsWanted(const char* id) const
    {
        return filter == nullptr || filter->IsExposed(id);
    }

    // wrapper goes to the model first, then the proxy over it: the model destroys the proxy
    // before the wrapper.
    DataModel::Objects::CConstCaptureParamTimerProxy* AddReadOnly(const char* id,
                                                                  ConstParamObject* wrapper,
                                                                  bool isPolled)
    {
        // Adoption gives the wrapper an owner before the proxy starts to refer to it. Swapping
        // this with the creation of the proxy's entry would turn round the order of destruction
        // and leave the proxy with a dead wrapper for a moment.
        AppEngine::AdoptConstCaptureValueWrapper(model, wrapper);
        auto* proxy =
            new DataModel::Objects::CConstCaptureParamTimerProxy(wrapper, model.GetTimerProvider());
        // isPolled is for values without a change event, which the proxy can follow only by
        // reading them at each tick. pollAlways forces the same on values that do have an event.
        proxy->SetPollEveryTick(isPolled || pollAlways);
        model.AddConstParamTimerProxy(id, proxy, filter, true);
        return proxy;
    }

    // The writable twin of AddReadOnly, with the same order of adoption, proxy and entry. It
    // attaches no change command: a caller whose value should count as a change has to attach one
    // to the returned proxy's event.
    DataModel::Objects::CCaptureParamTimerProxy* AddWritable(const char* id, ParamObject* wrapper,
                                                             bool isPolled)
    {
        AppEngine::AdoptCaptureValueWrapper(model, wrapper);
        auto* proxy =
            new DataModel::Objects::CCaptureParamTimerProxy(wrapper, model.GetTimerProvider());
        proxy->SetPollEveryTick(isPolled || pollAlways);
        model.AddParamTimerProxy(id, proxy, filter, true);
        return proxy;
    }

    // Hands object to the model, which destroys it after its entries; returns object.
    template<class T>
    T* Keep(T* object)
    {
        // The adapter lets the model own an object of a type it knows nothing about. The returned
        // pointer is for use only and must not be deleted by the caller, since the model will do
        // that.
        model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<T>(object));
        return object;
    }

    [[nodiscard]] AppEngine::ISkinModel& GetModel() const { return model; }
    [[nodiscard]] const AppEngine::ISkinModelExposure* GetFilter() const { return filter; }
    [[nodiscard]] bool IsPollingAlways() const { return pollAlways; }
    [[nodiscard]] Core::ICommand* GetCommandA() const { return commandA; }
    [[nodiscard]] Core::ICommand* GetCommandB() const { return commandB; }

    // Listeners of event that the model removes before it destroys the proxy of the event.
    void AttachChangeCommands(Core::IEventProvider& event, bool isTrigger)
    {
        // A trigger's change tells commandA alone, another value's change tells both. Each command
        // gets a listener of its own, so with one of them null the other still works.
        if (commandA != nullptr)
            Attach(event, commandA);
        if (commandB != nullptr && !isTrigger)
            Attach(event, commandB);
    }

    // The change commands of a persistent input of that description; with a kept command, the
    // input's changes while presets keep its value tell that command instead.
    void AttachInputChangeCommands(Core::IEventProvider& event,
                                   const DataModel::IConstObjectInfo& info, bool isTrigger)
    {
        // Without a kept command there is nothing to tell apart, so the commands listen to the
        // event directly and presets' locks play no part.
        if (keptCommand == nullptr)
        {
            AttachChangeCommands(event, isTrigger);
            return;
        }
        // The trigger rule is settled here, once, by handing the gate a null commandB; the lock,
        // in contrast, is checked by the gate at each change. The model owns the gate, so its
        // listener goes away together with the model's entries.
        Keep(new CInputChangeGate(event, info, commandA, isTrigger ? nullptr : commandB,
                                  keptCommand));
    }

    // command may be null.
    void AttachCommand(Core::IEventProvider& event, Core::ICommand* command)
    {
        if (command != nullptr)
            Attach(event, command);
    }

private:
    void Attach(Core::IEventProvider& event, Core::ICommand* command)
    {
        // The helper ties the command to the event, and the model owns the helper through the
        // adapter. The command itself stays with whoever passed it to the builder and has to live
        // as long as the helper.
        model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CCallbackHelper>(
            new CoreUtilities::CCallbackHelper(&event, command)));
    }

    AppEngine::ISkinModel& model;
    // Null means no filtering. It is also handed on to the model with each entry, in addition to
    // the check in IsWanted.
    const AppEngine::ISkinModelExposure* const filter;
    Core::ICommand* const commandA;
    Core::ICommand* const commandB;
    Core::ICommand* const keptCommand;
    const bool pollAlways;
};

// values may be null: the connections publish nothing.
void AddPublishedValue(CPluginSkinObjectsBuilder& builder, const CAudioPluginPublishedValues* values,
                       const char* id, const CParamInfo& info,
                       int32_t (CAudioPluginPublishedValues::*getter)() const)
{
    // The null check comes first because the wrapper would keep the pointer and call the getter on
    // it at each tick.
    if (values == nullptr || !builder.IsWanted(id))
        return;
    // The wrapper is built on a non-const pointer, hence the cast, but it gets a const getter and
    // no setter, so the values are only read. It has no change event either, which is why the
    // proxy has to poll.
    builder.AddReadOnly(id,
                        DataModel::CreateConstCaptureValueWrapper<CPublishedIntWrapper>(
                            const_cast<CAudioPluginPublishedValues*>(values), info, getter,
                            nullptr, nullptr),
                        true);
}

// The same path for values held as double. The compiler picks between the two overloads by the
// return type of the getter passed in, so a getter that changes its type moves to the other
// wrapper without an edit at the call.
void AddPublishedValue(CPluginSkinObjectsBuilder& builder, const CAudioPluginPublishedValues* values,
                       const char* id, const CParamInfo& info,
                       double (CAudioPluginPublishedValues::*getter)() const)
{
    if (values == nullptr || !builder.IsWanted(id))
        return;
    builder.AddReadOnly(id,
                        DataModel::CreateConstCaptureValueWrapper<CPublishedDoubleWrapper>(
                            const_cast<CAudioPluginPublishedValues*>(values), info, getter,
                            nullptr, nullptr),
                        true);
}

void AddProcessingValues(CPluginSkinObjectsBuilder& builder, const IPluginGUIConnections& connections)
{
    // May be null. The published values below are then left out one by one in AddPublishedValue,
    // while the I/O configuration, which does not come from here, can still be added.
    const CAudioPluginPublishedValues* values = connections.GetProcessingValues();
    using DataModel::Objects::kParamTypeInteger;
    using DataModel::Objects::kParamTypeReal;
    using Values = CAudioPluginPublishedValues;
    // DBL_MAX leaves the range open upwards, since no upper bound is known here; the default of 0
    // stands for no value published yet only in the description, not in the plug-in's state.
    AddPublishedValue(builder, values, "dsp.sample_rate",
                      Describe("Sample Rate", kParamTypeReal, 0.0, DBL_MAX, 0.0, "Hz"),
                      &Values::GetSampleRate);
    AddPublishedValue(builder, values, "dsp.max_block_size",
                      Describe("Max Block Size", kParamTypeReal, 0.0, DBL_MAX, 0.0, "samples"),
                      &Values::GetMaxBlockSize);
    const DSP::IProcessInfo* configurations = connections.GetIOConfigurations();
    // Both parts are needed: the selected value is what the skin changes, and the configurations
    // give its range and texts. With either one missing the entry is left out.
    if (Core::TIValue<int>* selected = connections.GetIOConfigurationValue();
        selected != nullptr && configurations != nullptr && builder.IsWanted("dsp.audio_io_configuration"))
    {
        // The range holds one value more than there are configurations, because -1 comes before
        // the indices. With three configurations it runs from -1 to 2, and -1 is also the default.
        const int variations = configurations->GetIOConfigurations().GetCount();
        CParamInfo info = Describe("DSP Audio I/O Config", kParamTypeInteger, -1.0,
                                   variations - 1.0, -1.0);
        // The -1 given to the converter matches the lower end of the range, as the 0 does in
        // DescribeSwitch. The item list, the start and the range have to be changed together, or
        // the texts shift against the values.
        info.SetValueToText(
            new DataModel::Objects::CEnumToText(BuildIOConfigurationItems(configurations).c_str(),
                                                -1, false),
            true);
        // This value has a change event, so it is not polled unless the whole build is. The proxy
        // is kept in a variable because its event is needed for the commands below.
        auto* proxy = builder.AddWritable(
            "dsp.audio_io_configuration",
            DataModel::CreateCaptureValueWrapper<DataModel::CIntValueWrapper>(
                selected, info, &Core::TIConstValue<int>::GetValue, &Core::TIValue<int>::SetValue,
                &selected->GetValueChangedEvent(), nullptr),
            false);
        // The commands are attached directly and not through the gate, so a kept command plays no
        // part in a change of the I/O configuration.
        builder.AttachChangeCommands(proxy->GetValueChangedEvent(),
                                     proxy->GetInfo().GetType() ==
                                         DataModel::Objects::kParamTypeTrigger);
    }
    // Tells "no inputs" from "number unknown". With configurations that describe two inputs the
    // range is 0..2, with none described it is 0..0, and without configurations it is
    // 0..2147483647.
    const auto limit = [configurations](int count)
    { return configurations != nullptr ? count : kNoCountLimit; };
    // The 0 used without configurations never reaches a description, since limit then ignores its
    // argument. It only avoids a call through a null pointer.
    const int inputs = configurations != nullptr ? configurations->GetInputsInfo().GetCount() : 0;
    const int outputs = configurations != nullptr ? configurations->GetOutputsInfo().GetCount() : 0;
    const int inputBusses =
        configurations != nullptr ? DSP::GetMaxInputBusesCount(*configurations) : 0;
    const int outputBusses =
        configurations != nullptr ? DSP::GetMaxOutputBusesCount(*configurations) : 0;
    // The configurations set only the range here; the number shown comes from the published
    // values. Without those the entry is dropped even when the configurations are known.
    AddPublishedValue(builder, values, "dsp.connected_inputs_count",
                      Describe("Connected Audio Inputs", kParamTypeInteger, 0.0, limit(inputs), 0.0),
                      &Values::GetConnectedInputsCount);
    AddPublishedValue(
        builder, values, "dsp.connected_outputs_count",
        Describe("Connected Audio Outputs", kParamTypeInteger, 0.0, limit(outputs), 0.0),
        &Values::GetConnectedOutputsCount);
    AddPublishedValue(
        builder, values, "dsp.input_busses_count",
        Describe("Audio Input Busses", kParamTypeInteger, 0.0, limit(inputBusses), 0.0),
        &Values::GetInputBussesCount);
    AddPublishedValue(
        builder, values, "dsp.output_busses_count",
        Describe("Audio Output Busses", kParamTypeInteger, 0.0, limit(outputBusses), 0.0),
        &Values::GetOutputBussesCount);
    // Latency has no bound that the configurations could supply, so it takes the open limit in
    // either case. The "%.0f" format writes the number without decimals, because parameter values
    // go through the text converter as floating point.
    CParamInfo latency = Describe("Latency", kParamTypeInteger, 0.0, kNoCountLimit, 0.0, "spl");
    latency.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"),
                           true);
    AddPublishedValue(builder, values, "dsp.latency", latency, &Values::GetLatency);
}

// Despite its name this also carries the transport's position, tempo and time signature: Wrapper
// decides the value's type and with it the signatures of getter and setter. Where event is null
// the caller has to pass isPolled, as the position does, since no event would then announce a
// change.
template<class Wrapper, class Target>
void AddSwitch(CPluginSkinObjectsBuilder& builder, Target& target, const char* id,
               const CParamInfo& info, typename Wrapper::Getter getter,
               typename Wrapper::Setter setter, Core::IEventProvider* event, bool isReadOnly,
               bool isPolled = false)
{
    if (!builder.IsWanted(id))
        return;
    // Created only after the filter's check, because from here on the wrapper needs an owner, and
    // both branches below give it to the model.
    ParamObject* wrapper =
        DataModel::CreateCaptureValueWrapper<Wrapper>(&target, info, getter, setter, event, nullptr);
    // A read-only value gets the same wrapper, setter included. What keeps the skin from writing
    // is that AddReadOnly takes it as a const parameter and enters a const proxy.
    if (isReadOnly)
        builder.AddReadOnly(id, wrapper, isPolled);
    else
        builder.AddWritable(id, wrapper, isPolled);
}

// The items are the texts of 0 and 1 in that order, separated by a semicolon: "Paused;Playing"
// shows 0 as "Paused" and 1 as "Playing". Without items no converter is set here.
CParamInfo DescribeSwitch(const char* name, const char* items = nullptr)
{
    CParamInfo info = Describe(name, DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0);
    if (items != nullptr)
        info.SetValueToText(new DataModel::Objects::CEnumToText(items, 0, false), true);
    return info;
}

// The entries are writable but no change command is attached to them, so starting playback or
// changing the tempo from a skin does not count as a change of the preset.
void AddTransport(CPluginSkinObjectsBuilder& builder, ITransportControl& transport)
{
    using DataModel::Objects::kParamTypeInteger;
    AddSwitch<CTransportSwitchWrapper>(builder, transport, "dsp.transport.playing",
                                       DescribeSwitch("Play", "Paused;Playing"),
                                       &ITransportControl::IsPlaying, &ITransportControl::SetPlaying,
                                       &transport.GetPlayingChangedEvent(), false);
    AddSwitch<CTransportSwitchWrapper>(builder, transport, "dsp.transport.recording",
                                       DescribeSwitch("Record", "Off;Recording"),
                                       &ITransportControl::IsRecording,
                                       &ITransportControl::SetRecording,
                                       &transport.GetRecordingChangedEvent(), false);
    AddSwitch<CTransportSwitchWrapper>(builder, transport, "dsp.transport.record_on_play",
                                       DescribeSwitch("Record On Play", "Off;On"),
                                       &ITransportControl::IsRecordOnPlay,
                                       &ITransportControl::SetRecordOnPlay,
                                       &transport.GetRecordOnPlayChangedEvent(), false);
    // The position is given no change event, so the proxy reads it at each tick: the last
    // argument, true, asks for that. Dropping it would leave the skin's display without a source
    // of updates while the transport runs.
    AddSwitch<CTransportPositionWrapper>(
        builder, transport, "dsp.transport.position",
        Describe("Position", kParamTypeInteger, 0.0, DBL_MAX, 0.0, "spl"),
        &ITransportControl::GetPosition, &ITransportControl::SetPosition, nullptr,
        false, true);
    AddSwitch<CTransportDoubleValueWrapper>(
        builder, transport, "dsp.transport.bpm",
        Describe("BPM", kParamTypeInteger, 1.0, 400.0, 100.0, "bpm"), &ITransportControl::GetTempo,
        &ITransportControl::SetTempo, &transport.GetTempoChangedEvent(), false);
    // The two halves of the time signature share one event. Going from 3/4 to 4/4 therefore
    // notifies the bottom value's proxy as well, although its value stays 4.
    AddSwitch<CTransportIntValueWrapper>(
        builder, transport, "dsp.transport.timesig.top",
        Describe("Time Signature Top", kParamTypeInteger, 1.0, 32.0, 0.0),
        &ITransportControl::GetTimeSignatureTop,
        &ITransportControl::SetTimeSignatureTop, &transport.GetTimeSignatureChangedEvent(),
        false);
    AddSwitch<CTransportIntValueWrapper>(
        builder, transport, "dsp.transport.timesig.bottom",
        Describe("Time Signature Bottom", kParamTypeInteger, 1.0, 32.0, 0.0),
        &ITransportControl::GetTimeSignatureBottom,
        &ITransportControl::SetTimeSignatureBottom, &transport.GetTimeSignatureChangedEvent(),
        false);
}

void AddEngineControl(CPluginSkinObjectsBuilder& builder, IAudioEngineControl& engine)
{
    using Wrapper = CAudioEngineSwitchWrapper;
    // Read-only by the last argument: a skin can show whether the engine runs but cannot start or
    // stop it, although the wrapper carries the setter.
    AddSwitch<Wrapper>(builder, engine, "dsp.running", DescribeSwitch("DSP Running"),
                       &IAudioEngineControl::IsRunning, &IAudioEngineControl::SetRunning,
                       &engine.GetRunningChangedEvent(), true);
    // The four sync and output switches hang on this one event, so a change of one of them
    // notifies the proxies of the other three too. Each proxy still reads its own getter.
    Core::IEventProvider* sync = &engine.GetSyncSettingsChangedEvent();
    AddSwitch<Wrapper>(builder, engine, "dsp.transport.mtc_sync", DescribeSwitch("MTC Sync"),
                       &IAudioEngineControl::IsMTCSync, &IAudioEngineControl::SetMTCSync, sync,
                       false);
    AddSwitch<Wrapper>(builder, engine, "dsp.transport.midiclock_sync",
                       DescribeSwitch("MIDI Clock Sync"), &IAudioEngineControl::IsMIDIClockSync,
                       &IAudioEngineControl::SetMIDIClockSync, sync, false);
    AddSwitch<Wrapper>(builder, engine, "dsp.transport.mtc_output", DescribeSwitch("MTC Output"),
                       &IAudioEngineControl::IsMTCOutput, &IAudioEngineControl::SetMTCOutput, sync,
                       false);
    AddSwitch<Wrapper>(builder, engine, "dsp.transport.midiclock_output",
                       DescribeSwitch("MIDI Clock Output"), &IAudioEngineControl::IsMIDIClockOutput,
                       &IAudioEngineControl::SetMIDIClockOutput, sync, false);
    // An engine without transport control yields null, and the "dsp.transport" entries made by
    // AddTransport are then missing, while the sync switches above stay.
    if (ITransportControl* transport = engine.GetTransportControl())
        AddTransport(builder, *transport);
}

void AddCPUMeter(CPluginSkinObjectsBuilder& builder, ICpuMeter& meter)
{
    using Wrapper = CCpuMeterValueWrapper;
    // A table rather than two calls, so that both loads share the same range and polling. A
    // further value of the meter needs just a row here, as long as its getter has this signature.
    const struct
    {
        const char* id;
        const char* name;
        double (ICpuMeter::*getter)() const;
    } loads[] = {{"dsp.load", "DSP Load", &ICpuMeter::GetCpuLoad},
                 {"dsp.max_load", "Max DSP Load", &ICpuMeter::GetCpuPeak}};
    for (const auto& load : loads)
    {
        // Skips this row only: a skin that names "dsp.max_load" but not "dsp.load" still gets the
        // former.
        if (!builder.IsWanted(load.id))
            continue;
        // The meter is given no change event, so the proxy polls it. The description allows loads
        // from 0 to 4, not just to 1.
        builder.AddReadOnly(load.id,
                            DataModel::CreateConstCaptureValueWrapper<Wrapper>(
                                &meter,
                                Describe(load.name, DataModel::Objects::kParamTypeReal, 0.0, 4.0,
                                         0.0),
                                load.getter, nullptr, nullptr),
                            true);
    }
}

// "<id>.paused" over proxy, named id, when the filter exposes it: true while the proxy does not
// refresh.
template<class Switch, class Proxy>
void AddPauseSwitch(CPluginSkinObjectsBuilder& builder, Proxy& proxy, const std::string& id)
{
    // Callers come here only after the id itself has passed the filter. A skin that names
    // "dsp.input3.paused" but not "dsp.input3" gets neither of them.
    const std::string switchId = id + ".paused";
    if (!builder.IsWanted(switchId.c_str()))
        return;
    // The switch takes the id of the value it pauses as its name: "dsp.input3.paused" is named
    // "dsp.input3".
    const CParamInfo info =
        Describe(id.c_str(), DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0);
    // Entered as a plain parameter, without a timer proxy of its own and without a change event.
    // The wrapper calls IsPaused and SetPaused on the proxy through its address, so the proxy has
    // to live as long as this entry.
    builder.GetModel().AddParam(switchId.c_str(),
                                DataModel::CreateCaptureValueWrapper<Switch>(
                                    &proxy, info, &Proxy::IsPaused, &Proxy::SetPaused, nullptr,
                                    nullptr),
                                builder.GetFilter(), true);
}

// "dsp.input%d": writable proxies, which tell the change commands when the parameter is
// persistent (commandB not for triggers), and whose metadata values tell both in any case.
void AddInputParameters(CPluginSkinObjectsBuilder& builder, InputParamValues& inputs)
{
    for (int index = 0; index < inputs.GetCount(); ++index)
    {
        // The number is the parameter's index in the plug-in, not a count of the entries made. If
        // the skin names only the second and fifth input, the ids are still "dsp.input1" and
        // "dsp.input4".
        const std::string id = "dsp.input" + std::to_string(index);
        if (!builder.IsWanted(id.c_str()))
            continue;
        AppEngine::ISkinModel::Param& item = inputs.GetAt(index);
        // The proxy stands right on the plug-in's own parameter. No wrapper is made and the item
        // is not handed to the model, which owns the proxy but not the parameter beneath it.
        auto* proxy = new DataModel::Objects::CCaptureParamTimerProxy(
            &item, builder.GetModel().GetTimerProvider());
        proxy->SetPollEveryTick(builder.IsPollingAlways());
        builder.GetModel().AddParamTimerProxy(id.c_str(), proxy, builder.GetFilter(), true);
        const DataModel::Objects::IConstParamInfo& info = item.GetInfo();
        // A parameter that is not persistent still gets its proxy, but moving it tells none of the
        // commands. The listener sits on the proxy's event, so the commands follow what the proxy
        // reports rather than the parameter directly.
        if (DataModel::IsPersistent(&info))
            builder.AttachInputChangeCommands(
                proxy->GetValueChangedEvent(), info,
                info.GetType() == DataModel::Objects::kParamTypeTrigger);
        AddPauseSwitch<DataModel::CParamProxyPauseSwitch>(builder, *proxy, id);
        // Metadata changes go to the two commands without the gate, so a kept command is not told
        // of them even while presets keep the input's value.
        AppEngine::ConnectMetadataChangeCallbacks(builder.GetModel(), info, builder.GetCommandA(),
                                                  builder.GetCommandB());
    }
}

// "dsp.output%d" and "dsp.private_output%d": read-only proxies without commands. The proxies
// only read the plug-in's parameters and listen to their events.
void AddOutputParameters(CPluginSkinObjectsBuilder& builder, const OutputParamValues& outputs,
                         const char* prefix)
{
    for (int index = 0; index < outputs.GetCount(); ++index)
    {
        const std::string id = prefix + std::to_string(index);
        if (!builder.IsWanted(id.c_str()))
            continue;
        // The proxy's constructor wants a non-const source although it offers only reading, hence
        // the cast. The container stays const for the rest of the function.
        auto& item = const_cast<AppEngine::ISkinModel::ConstParam&>(outputs.GetAt(index));
        auto* proxy = new DataModel::Objects::CConstCaptureParamTimerProxy(
            &item, builder.GetModel().GetTimerProvider());
        // Unlike the published values, outputs are not polled by default; they depend on their own
        // change events unless the build asks for polling everywhere.
        proxy->SetPollEveryTick(builder.IsPollingAlways());
        builder.GetModel().AddConstParamTimerProxy(id.c_str(), proxy, builder.GetFilter(), true);
        AddPauseSwitch<DataModel::CConstParamProxyPauseSwitch>(builder, *proxy, id);
    }
}

// The proxies, the model's add operations and the pause switch of one kind of plug-in value:
// curves, strings, surfaces or custom properties.
template<typename T, typename Info, class Switch>
struct SValueKind
{
    using ConstSource = DataModel::TIConstCaptureObject<T, Info>;
    using Source = DataModel::TICaptureObject<T, Info>;
    using ConstProxy = DataModel::TConstCaptureObjectTimerProxy<T, Info>;
    using Proxy = DataModel::TCaptureObjectTimerProxy<T, Info>;
    using PauseSwitch = Switch;
    using Factory = DataModel::TICaptureObjectFactory<T, Info>;
    using ConstFactory = DataModel::TIConstCaptureObjectFactory<T, Info>;
    using View = DataModel::TCaptureObjectFactoryView<T, Info>;
    using ConstView = DataModel::TConstCaptureObjectFactoryView<T, Info>;
    using Items = Containers::IVector<Factory>;
    using ConstItems = Containers::IConstVector<ConstFactory>;

    // Pointers to the model's add methods let one template serve four kinds whose methods differ
    // only in name. The signature is tied to T and Info, so pairing a kind with another kind's
    // method does not compile.
    bool (AppEngine::ISkinModel::*add)(const char*,
                                       DataModel::TICaptureObjectTimerProxy<ConstSource, Source>*,
                                       const AppEngine::ISkinModelExposure*, bool);
    // The read-only counterpart, used for outputs and for the plain id of a read-only input.
    bool (AppEngine::ISkinModel::*addConst)(const char*,
                                            DataModel::TIConstCaptureObjectTimerProxy<ConstSource>*,
                                            const AppEngine::ISkinModelExposure*, bool);
};

using AppEngine::ISkinModel;
// Each constant joins the proxy types of one kind with the matching add methods. A new kind needs
// such a constant, a pause switch and its calls in AddPluginValues; the templates stay as they
// are.
const SValueKind<const Math::IFunction&, DataModel::Objects::IConstCurveInfo,
                 DataModel::CCurveProxyPauseSwitch>
    kCurveKind{&ISkinModel::AddCurveTimerProxy, &ISkinModel::AddConstCurveTimerProxy};
const SValueKind<const char*, DataModel::Objects::IConstStringInfo,
                 DataModel::CStringProxyPauseSwitch>
    kStringKind{&ISkinModel::AddStringTimerProxy, &ISkinModel::AddConstStringTimerProxy};
const SValueKind<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo,
                 DataModel::CSurfaceProxyPauseSwitch>
    kSurfaceKind{&ISkinModel::AddSurfaceTimerProxy, &ISkinModel::AddConstSurfaceTimerProxy};
// The one kind that AddPluginValues passes with hasReadOnlyForm set, and so the one whose inputs
// may appear under two ids.
const SValueKind<const DataModel::Objects::IDynamicPropertyValue&,
                 DataModel::Objects::IConstCustomPropertyInfo,
                 DataModel::CCustomPropertyProxyPauseSwitch>
    kPropertyKind{&ISkinModel::AddPropertyTimerProxy, &ISkinModel::AddConstPropertyTimerProxy};

// "<prefix>%d" for each input value: a writable proxy over a view of the plug-in's value (both
// kept by the model), which tells the change commands when the value is persistent, with its
// pause switch; the stored metadata values tell both commands in any case. A value whose
// description says "read_only" (only looked at when hasReadOnlyForm) is entered read-only under
// its id and writable under "<id>.rw", which the commands and the pause switch then follow.
template<class Kind>
void AddInputValues(CPluginSkinObjectsBuilder& builder, typename Kind::Items& items,
                    const char* prefix, const Kind& kind, bool hasReadOnlyForm)
{
    AppEngine::ISkinModel& model = builder.GetModel();
    for (int index = 0; index < items.GetCount(); ++index)
    {
        const std::string id = prefix + std::to_string(index);
        if (!builder.IsWanted(id.c_str()))
            continue;
        typename Kind::Factory& item = items.GetAt(index);
        // The view goes to the model before any proxy refers to it. A read-only value has two
        // proxies, and both share this one view.
        auto* view = builder.Keep(new typename Kind::View(item));
        auto* proxy = new typename Kind::Proxy(view, model.GetTimerProvider());
        const auto& info = item.GetInfo();
        // For example, a read-only third property is shown as "dsp.input_property2", while
        // "dsp.input_property2.rw" accepts writes. Only the first id was checked above; for the
        // second the filter is left to the model's add method.
        if (hasReadOnlyForm && DataModel::IsReadOnly(&info))
        {
            (model.*kind.addConst)(id.c_str(),
                                   new typename Kind::ConstProxy(view, model.GetTimerProvider()),
                                   builder.GetFilter(), true);
            (model.*kind.add)((id + ".rw").c_str(), proxy, builder.GetFilter(), true);
        }
        else
        {
            (model.*kind.add)(id.c_str(), proxy, builder.GetFilter(), true);
        }
        // The trigger flag is false for these kinds, so commandB is told as well as commandA. With
        // a kept command, the gate decides at each change as it does for parameters.
        if (DataModel::IsPersistent(&info))
            builder.AttachInputChangeCommands(proxy->GetValueChangedEvent(), info, false);
        // The proxy type is named explicitly so that the switch takes its methods from the
        // read-only proxy class for writable proxies too; deduction would pick the writable class.
        // The switch's id is built from the plain id, without ".rw", even for a read-only value.
        AddPauseSwitch<typename Kind::PauseSwitch, typename Kind::ConstProxy>(builder, *proxy, id);
        AppEngine::ConnectMetadataChangeCallbacks(model, info, builder.GetCommandA(),
                                                  builder.GetCommandB());
    }
}

// "<prefix>%d" for each output value: a read-only proxy over a view of the plug-in's value,
// with its pause switch. The view only reads the value and listens to its events.
template<class Kind>
void AddOutputValues(CPluginSkinObjectsBuilder& builder, const typename Kind::ConstItems& items,
                     const char* prefix, const Kind& kind)
{
    AppEngine::ISkinModel& model = builder.GetModel();
    for (int index = 0; index < items.GetCount(); ++index)
    {
        const std::string id = prefix + std::to_string(index);
        if (!builder.IsWanted(id.c_str()))
            continue;
        // The view's constructor takes a non-const factory, though this side only reads from it,
        // hence the cast.
        auto& item = const_cast<typename Kind::ConstFactory&>(items.GetAt(index));
        // Kept by the model, like the input views, because the proxy made next refers to it for as
        // long as it exists.
        auto* view = builder.Keep(new typename Kind::ConstView(item));
        auto* proxy = new typename Kind::ConstProxy(view, model.GetTimerProvider());
        (model.*kind.addConst)(id.c_str(), proxy, builder.GetFilter(), true);
        AddPauseSwitch<typename Kind::PauseSwitch, typename Kind::ConstProxy>(builder, *proxy, id);
    }
}

// The plug-in's curves, strings, surfaces and custom properties, inputs before outputs.
void AddPluginValues(CPluginSkinObjectsBuilder& builder, const IPluginGUIConnections& connections)
{
    // Each getter may return null for a plug-in without values of that kind, and the kind is then
    // skipped without touching the others. The prefixes are complete up to the number, so the
    // first curve becomes "dsp.input_curve0".
    if (Internals::InputCurves* curves = connections.GetInputCurves())
        AddInputValues(builder, *curves, "dsp.input_curve", kCurveKind, false);
    if (const Internals::OutputCurves* curves = connections.GetOutputCurves())
        AddOutputValues(builder, *curves, "dsp.output_curve", kCurveKind);
    if (Internals::InputStrings* strings = connections.GetInputStrings())
        AddInputValues(builder, *strings, "dsp.input_string", kStringKind, false);
    if (const Internals::OutputStrings* strings = connections.GetOutputStrings())
        AddOutputValues(builder, *strings, "dsp.output_string", kStringKind);
    if (Internals::InputSurfaces* surfaces = connections.GetInputSurfaces())
        AddInputValues(builder, *surfaces, "dsp.input_surface", kSurfaceKind, false);
    if (const Internals::OutputSurfaces* surfaces = connections.GetOutputSurfaces())
        AddOutputValues(builder, *surfaces, "dsp.output_surface", kSurfaceKind);
    // Properties are the inputs whose descriptions are checked for "read_only"; the three kinds
    // above pass false and are entered as writable whatever their descriptions say.
    if (Internals::InputCustomProperties* properties = connections.GetInputProperties())
        AddInputValues(builder, *properties, "dsp.input_property", kPropertyKind, true);
    if (const Internals::OutputCustomProperties* properties = connections.GetOutputProperties())
        AddOutputValues(builder, *properties, "dsp.output_property", kPropertyKind);
}

// The five objects "<prefix>%d.channel", ".cc", ".min", ".max" and ".enabled" of each setting,
// named after the parameter of the same index (described by a real 0..1 without name when there
// is none), each telling commandA, commandB and midiCommand.
template<class Parameters>
void AddMIDICCSettings(CPluginSkinObjectsBuilder& builder, Containers::IVector<IMIDICCSetting>& settings,
                       const Parameters* parameters, const char* prefix, Core::ICommand* midiCommand)
{
    // Stands in where a setting has no parameter. It is declared outside the loop because the
    // reference taken below must stay valid through a whole turn.
    const CParamInfo unnamed(DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0);
    for (int index = 0; index < settings.GetCount(); ++index)
    {
        // There may be more settings than parameters. With eight settings and five parameters,
        // indices 5 to 7 use the unnamed description; with no parameter list at all, each index
        // does.
        const bool hasParameter = parameters != nullptr && index < parameters->GetCount();
        const DataModel::Objects::IConstParamInfo& controlled =
            hasParameter ? parameters->GetAt(index).GetInfo() : unnamed;
        // A description may have a null name, and constructing a std::string from null is
        // undefined, so it becomes empty. A parameter "Gain" leads to "Gain Channel", a nameless
        // one to " Channel" with its leading blank.
        const std::string name = controlled.GetName() != nullptr ? controlled.GetName() : "";
        const std::string id = prefix + std::to_string(index);
        IMIDICCSetting& setting = settings.GetAt(index);
        const struct
        {
            const char* suffix;
            const char* nameSuffix;
            EMIDICCValue value;
        } objects[] = {{".channel", " Channel", EMIDICCValue::Channel},
                       {".cc", " CC", EMIDICCValue::Number},
                       {".min", " min", EMIDICCValue::Min},
                       {".max", " max", EMIDICCValue::Max},
                       {".enabled", " Enabled", EMIDICCValue::MIDIEnabled}};
        for (const auto& object : objects)
        {
            // Each of the five ids is checked on its own, so a skin may name "midi.input2.cc"
            // alone and get just that object.
            const std::string objectId = id + object.suffix;
            if (!builder.IsWanted(objectId.c_str()))
                continue;
            // The range ends start at the ends of the parameter's own range.
            CParamInfo info = DescribeMIDICCValue(object.value, controlled, 0);
            // Only the texts are chosen here; range and default have come from
            // DescribeMIDICCValue.
            switch (object.value)
            {
            // Channel and controller number are whole numbers, so they are written without
            // decimals.
            case EMIDICCValue::Channel:
            case EMIDICCValue::Number:
                info.SetValueToText(
                    new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
                break;
            case EMIDICCValue::MIDIEnabled:
                info.SetValueToText(new DataModel::Objects::CEnumToText("Off;On", 0, false), true);
                break;
            // The range ends keep the converter that DescribeMIDICCValue left in the description,
            // so nothing is replaced for them.
            default:
                break;
            }
            info.SetName((name + object.nameSuffix).c_str());
            // The five wrappers of a setting share its changed event. A new channel therefore also
            // notifies the proxies of the number, the range ends and the switch, and each of them
            // reads its own value. With an event at hand, no polling is asked for.
            auto* proxy = builder.AddWritable(
                objectId.c_str(),
                CreateMIDICCValueWrapper(setting, object.value, info, &setting.GetChangedEvent()),
                false);
            // None of these is a trigger, so both commands are attached. They bypass the gate: a
            // kept command is never told of a changed controller assignment.
            builder.AttachChangeCommands(proxy->GetValueChangedEvent(), false);
            // A third listener on the same event, and the one that differs between the calls for
            // input and output settings. It may be null, in which case AttachCommand does nothing.
            builder.AttachCommand(proxy->GetValueChangedEvent(), midiCommand);
        }
    }
}

using CMIDIMessageValueWrapper = DataModel::TConstParamValueWrapper<IConstMIDICCMessage, int>;

// The controller description's metadata under "dsp.controller", then the last received control
// change: its timer proxy (kept by the model), "midi.last_message" answering the proxy's refresh
// time, and its channel and controller number.
void AddMIDIMessageObjects(CPluginSkinObjectsBuilder& builder, CMIDIController& controller,
                           const DataModel::IConstObjectInfo* controllerInfo)
{
    AppEngine::ISkinModel& model = builder.GetModel();
    // A controller may come without a description, and its metadata is then left out. The last
    // message below does not depend on it.
    if (controllerInfo != nullptr && builder.IsWanted("dsp.controller"))
        model.AddMetadataObjects("dsp.controller", controllerInfo->GetMetadata(),
                                 builder.GetFilter());
    // Created whether or not the skin names any "midi" id, since the entry and both values below
    // read from it.
    auto* message =
        new CConstMIDICCMessageTimerProxy(&controller.GetLastMessage(), model.GetTimerProvider());
    // The model becomes the owner at once, before other objects start to refer to the message.
    model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CConstMIDICCMessageTimerProxy>(message));
    auto* entry = new Runtime::CDynamicObject();
    // The entry exposes just the refresh time interface of the message proxy. The ownership flag
    // is false because the model already owns the proxy through the adapter above; a second owner
    // would delete it twice.
    entry->AddSubObject(new Core::TOwnership<Core::IRefreshTime>(message, false),
                        Core::IRefreshTime::kInterfaceId);
    // This entry is made without asking the filter, unlike the two values that follow.
    model.GetObjects().AddObject("midi.last_message", entry, true);
    // The ranges are those of MIDI itself: 16 channels, counted from 1 here, and controller
    // numbers of seven bits, 0 to 127.
    const struct
    {
        const char* id;
        const char* name;
        double min;
        double max;
        double defaultValue;
        int (IConstMIDICCMessage::*getter)() const;
    } values[] = {{"midi.last_message.channel", "Channel", 1.0, 16.0, 1.0,
                   &IConstMIDICCMessage::GetChannel},
                  {"midi.last_message.cc", "CC", 0.0, 127.0, 0.0, &IConstMIDICCMessage::GetNumber}};
    for (const auto& value : values)
    {
        if (!builder.IsWanted(value.id))
            continue;
        const CParamInfo info = Describe(value.name, DataModel::Objects::kParamTypeInteger,
                                         value.min, value.max, value.defaultValue);
        // Getter and event belong to the timer proxy, not to the controller's own message, so the
        // skin sees the value as of the proxy's last refresh.
        ConstParamObject* wrapper = DataModel::CreateConstCaptureValueWrapper<CMIDIMessageValueWrapper>(
            message, info, value.getter, &message->GetChangedEvent(), nullptr);
        // Added as a plain const parameter: the message is already a timer proxy, and a second one
        // over it would only add another delay.
        model.AddConstParam(value.id, wrapper, builder.GetFilter(), true);
    }
}

} // namespace

// Fills the model in one pass. A part that the connections answer with null is left out and the
// rest goes on, so the same call serves plug-ins of quite different makeup. The model ends up
// holding references into the connections' objects and to the commands, so both must outlive the
// entries made here.
void CreatePluginSkinObjects(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                             const AppEngine::ISkinModelExposure* filter, Core::ICommand* commandA,
                             Core::ICommand* commandB, Core::ICommand* midiInputCommand,
                             Core::ICommand* midiOutputCommand, bool pollAlways,
                             Core::ICommand* keptCommand)
{
    CPluginSkinObjectsBuilder builder(model, filter, commandA, commandB, keptCommand, pollAlways);
    AddProcessingValues(builder, connections);
    // The filter is asked before CreatePropertyValue, so the state property is not even created
    // for a skin that does not name it.
    if (ICustomPropertyFactory* state = connections.GetProcessingState();
        state != nullptr && builder.IsWanted("dsp.state"))
    {
        // The factory may return null, and nothing is entered then. Otherwise the property goes
        // straight into the model, with no timer proxy and no change command.
        if (DataModel::Objects::CCaptureCustomProperty* property = state->CreatePropertyValue())
            model.AddProperty("dsp.state", property, filter, true);
    }
    if (IAudioEngineControl* engine = connections.GetAudioEngineControl())
        AddEngineControl(builder, *engine);
    if (ICpuMeter* meter = connections.GetCPUMeter())
        AddCPUMeter(builder, *meter);
    if (InputParamValues* inputs = connections.GetInputParameters())
        AddInputParameters(builder, *inputs);
    if (const OutputParamValues* outputs = connections.GetOutputParameters())
        AddOutputParameters(builder, *outputs, "dsp.output");
    // Private outputs take the same path as the public ones and differ only in their prefix, so
    // both are numbered from 0 without clashing.
    if (const OutputParamValues* outputs = connections.GetPrivateOutputs())
        AddOutputParameters(builder, *outputs, "dsp.private_output");
    AddPluginValues(builder, connections);
    // Without a controller none of the "midi" entries exist, not even "midi.last_message", which
    // otherwise ignores the filter.
    if (CMIDIController* controller = connections.GetMIDIController())
    {
        AddMIDIMessageObjects(builder, *controller, connections.GetMIDIControllerInfo());
        // Settings and parameters are matched by index, so input settings must go with the input
        // parameters and output settings with the output ones. Crossing them would give the
        // objects another parameter's name and range.
        AddMIDICCSettings(builder, controller->GetInputSettings(), connections.GetInputParameters(),
                          "midi.input", midiInputCommand);
        AddMIDICCSettings(builder, controller->GetOutputSettings(),
                          connections.GetOutputParameters(), "midi.output", midiOutputCommand);
    }
}

} // namespace Mirren::Audio::Plugin
