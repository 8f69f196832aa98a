// The processor component: construction, interfaces, buses, set-up and the main-thread timer.
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/Plugin/AudioPluginMIDIControl.h"
#include "Mirren/Audio/Plugin/StateContext.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/System/MessageLoop.h"
#include "MirrenExt/VST3Plugin/VST3Guard.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"

#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace MirrenExt::VST3Plugin
{
namespace
{
namespace DSP = Mirren::Audio::DSP;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;

constexpr Steinberg::int32 kEventBusChannels = 16;
// Every context field from the system time up to the transport state.
constexpr Steinberg::uint32 kAllContextRequirements = 0x7FF;
constexpr int kChannelNameUnits = 128;

const DSP::IIOConfiguration& GetLayout(const DSP::IFilter* core, int32_t index)
{
    static const DSP::CIOConfiguration kNoLayout;
    const DSP::IProcessInfo* info = core != nullptr ? core->GetProcessInfo() : nullptr;
    return info != nullptr ? DSP::GetIOConfigurationAt(*info, index) : kNoLayout;
}

// The audio bus of a direction at index; null for any other direction or an index out of range.
template<class States>
auto* FindBus(States& inputs, States& outputs, Steinberg::Vst::BusDirection dir,
              Steinberg::int32 index)
{
    States* slots = dir == Steinberg::Vst::kInput    ? &inputs
                    : dir == Steinberg::Vst::kOutput ? &outputs
                                                     : nullptr;
    return slots == nullptr || index < 0 || index >= static_cast<Steinberg::int32>(slots->size())
               ? nullptr
               : &(*slots)[static_cast<size_t>(index)];
}

template<class Interface>
bool Matches(const Steinberg::TUID iid)
{
    return Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid);
}
} // namespace

CScopedValuesReplacement::CScopedValuesReplacement(std::atomic<bool>& flag) : flag(flag)
{
    flag.store(true);
}

CScopedValuesReplacement::~CScopedValuesReplacement()
{
    flag.store(false);
}

CVST3Plug::CVST3Plug(const Mirren::Audio::Plugin::CAudioPluginInternalsParams& params)
    : CAudioPluginInternals(params, "VST3")
{
    const DSP::IProcessInfo* processInfo = GetCore()->GetProcessInfo();
    inputBuses.resize(static_cast<size_t>(GetInputSlotsCount(processInfo)));
    outputBuses.resize(static_cast<size_t>(GetOutputSlotsCount(processInfo)));
    BuildBusStates(processInfo, GetLayout(GetCore(), -1), inputBuses, outputBuses);
    controller = new CVST3Controller(*this, *this, &refreshLatencyCommand,
                                     static_cast<Steinberg::Vst::IComponent*>(this), &invoker,
                                     &hostCalledCommand);
    blockEvents.SetGrowthAllowed(false);
    appliedSetup = setup;
    if (Mirren::System::CMessageLoop* loop = GetMessageLoop())
        hasTimer = loop->AddTimer(kTimerPeriodMs, &timerCommand);
    GetReinitializedEvent().AddListener(reconfigureCommand);
    // A new instance is in the user's default preset (or the defaults) from the start, so that a
    // host that saves it before any set-up saves the sound it would play, and reads the values
    // it shows from the start.
    static_cast<void>(LoadInitialStateIfDue());
}

CVST3Plug::~CVST3Plug()
{
    GetReinitializedEvent().RemoveListener(reconfigureCommand);
    if (hasTimer && GetMessageLoop() != nullptr)
        GetMessageLoop()->RemoveTimer(&timerCommand, false);
    controller->DetachAdapters();
    // The timers and the core go before the members they call into.
    TearDown();
    ConnectInputParams(nullptr);
    ConnectPluginObjects(nullptr, nullptr, nullptr, nullptr);
    controller->ReleaseAdapters();
    controller->release();
}

tresult PLUGIN_API CVST3Plug::queryInterface(const Steinberg::TUID iid, void** obj)
{
    if (obj == nullptr)
        return Steinberg::kInvalidArgument;
    void* found = nullptr;
    if (Matches<Steinberg::FUnknown>(iid) || Matches<Steinberg::Vst::IComponent>(iid) ||
        Matches<Steinberg::IPluginBase>(iid))
        found = static_cast<Steinberg::Vst::IComponent*>(this);
    else if (Matches<Steinberg::Vst::IAudioProcessor>(iid))
        found = static_cast<Steinberg::Vst::IAudioProcessor*>(this);
    else if (Matches<Steinberg::Vst::IProcessContextRequirements>(iid))
        found = static_cast<Steinberg::Vst::IProcessContextRequirements*>(this);
    else if (Matches<Steinberg::Vst::ChannelContext::IInfoListener>(iid))
        found = static_cast<Steinberg::Vst::ChannelContext::IInfoListener*>(this);
    else if (Matches<Steinberg::Vst::IEditController>(iid))
        return controller->queryInterface(iid, obj);
    *obj = found;
    if (found == nullptr)
        return Steinberg::kNoInterface;
    addRef();
    return kResultOk;
}

Steinberg::uint32 PLUGIN_API CVST3Plug::addRef()
{
    return static_cast<Steinberg::uint32>(refCount.fetch_add(1) + 1);
}

Steinberg::uint32 PLUGIN_API CVST3Plug::release()
{
    const int32_t count = refCount.fetch_sub(1) - 1;
    if (count == 0)
    {
        try
        {
            delete this;
        }
        catch (...)
        {
            // A destructor that throws has nowhere to report to; the host must not see it.
        }
    }
    return static_cast<Steinberg::uint32>(count);
}

tresult PLUGIN_API CVST3Plug::initialize(Steinberg::FUnknown* context)
{
    return CallGuarded([&] {
        invoker.Attach(context);
        return kResultOk;
    });
}

tresult PLUGIN_API CVST3Plug::terminate()
{
    return CallGuarded([&] {
        ServeMainThread();
        invoker.Detach();
        return kResultOk;
    });
}

tresult PLUGIN_API CVST3Plug::getControllerClassId(Steinberg::TUID)
{
    return Steinberg::kNotImplemented;
}

tresult PLUGIN_API CVST3Plug::setIoMode(Steinberg::Vst::IoMode)
{
    return Steinberg::kNotImplemented;
}

tresult PLUGIN_API CVST3Plug::getRoutingInfo(Steinberg::Vst::RoutingInfo&,
                                             Steinberg::Vst::RoutingInfo&)
{
    return Steinberg::kNotImplemented;
}

Steinberg::int32 PLUGIN_API CVST3Plug::getBusCount(Steinberg::Vst::MediaType type,
                                                   Steinberg::Vst::BusDirection dir)
{
    if (type == Steinberg::Vst::kEvent)
        return 1;
    if (type != Steinberg::Vst::kAudio)
        return 0;
    if (dir == Steinberg::Vst::kInput)
        return static_cast<Steinberg::int32>(inputBuses.size());
    if (dir == Steinberg::Vst::kOutput)
        return static_cast<Steinberg::int32>(outputBuses.size());
    return 0;
}

tresult PLUGIN_API CVST3Plug::getBusInfo(Steinberg::Vst::MediaType type,
                                         Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                         Steinberg::Vst::BusInfo& bus)
{
    bus = Steinberg::Vst::BusInfo{};
    if (type == Steinberg::Vst::kEvent)
    {
        bus.mediaType = Steinberg::Vst::kEvent;
        bus.direction = dir;
        bus.channelCount = kEventBusChannels;
        bus.busType = Steinberg::Vst::kMain;
        bus.flags = Steinberg::Vst::BusInfo::kDefaultActive;
        const char16_t* name = dir == Steinberg::Vst::kInput ? u"MIDI In" : u"MIDI Out";
        std::char_traits<char16_t>::copy(reinterpret_cast<char16_t*>(bus.name), name,
                                         std::char_traits<char16_t>::length(name));
        return kResultOk;
    }
    if (type != Steinberg::Vst::kAudio)
        return kResultOk;
    const CVST3BusState* found =
        FindBus<const CVST3BusStates>(inputBuses, outputBuses, dir, index);
    if (found == nullptr)
        return kResultFalse;
    bus = found->info;
    return kResultOk;
}

tresult PLUGIN_API CVST3Plug::activateBus(Steinberg::Vst::MediaType type,
                                          Steinberg::Vst::BusDirection dir,
                                          Steinberg::int32 index, Steinberg::TBool state)
{
    if (type != Steinberg::Vst::kAudio)
        return kResultOk;
    return CallGuarded([&]() -> tresult {
        CVST3BusState* found = FindBus(inputBuses, outputBuses, dir, index);
        if (found == nullptr)
            return kResultFalse;
        found->active = state != 0;
        // A host that activates a bus the layout lacks wants its channels: the layout follows.
        const DSP::IIOConfiguration& layout = GetLayout(GetCore(), setup.selectedConfiguration);
        const int32_t layoutBuses = dir == Steinberg::Vst::kInput
                                        ? DSP::GetInputBusesCount(layout)
                                        : DSP::GetOutputBusesCount(layout);
        if (found->active && index >= layoutBuses)
            FollowActiveBuses();
        return kResultOk;
    });
}

void CVST3Plug::FollowActiveBuses()
{
    // The main buses count whether active or not: every layout has them.
    auto arrangementsOf = [](const CVST3BusStates& slots) {
        std::vector<Steinberg::Vst::SpeakerArrangement> arrangements;
        for (size_t index = 0; index < slots.size(); ++index)
            arrangements.push_back(index == 0 || slots[index].active ? slots[index].arrangement
                                                                     : 0);
        return arrangements;
    };
    std::vector<Steinberg::Vst::SpeakerArrangement> inputs = arrangementsOf(inputBuses);
    std::vector<Steinberg::Vst::SpeakerArrangement> outputs = arrangementsOf(outputBuses);
    static_cast<void>(ChooseLayout(inputs.data(), static_cast<Steinberg::int32>(inputs.size()),
                                   outputs.data(),
                                   static_cast<Steinberg::int32>(outputs.size())));
}

tresult PLUGIN_API CVST3Plug::setActive(Steinberg::TBool state)
{
    return CallGuarded([&] {
        ServeMainThread();
        active = state != 0;
        if (active)
            ApplyProcessSetup();
        return kResultOk;
    });
}

tresult PLUGIN_API CVST3Plug::setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                 Steinberg::int32 numIns,
                                                 Steinberg::Vst::SpeakerArrangement* outputs,
                                                 Steinberg::int32 numOuts)
{
    return CallGuarded([&]() -> tresult {
        ServeMainThread();
        if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) ||
            (numOuts > 0 && outputs == nullptr))
            return Steinberg::kInvalidArgument;
        return ChooseLayout(inputs, numIns, outputs, numOuts);
    });
}

tresult CVST3Plug::ChooseLayout(const Steinberg::Vst::SpeakerArrangement* inputs,
                                Steinberg::int32 numIns,
                                const Steinberg::Vst::SpeakerArrangement* outputs,
                                Steinberg::int32 numOuts)
{
    setup.selectedConfiguration = -1;
    const DSP::IProcessInfo* processInfo = GetCore()->GetProcessInfo();
    const CHostArrangements host{inputs, numIns, outputs, numOuts};
    bool isExact = false;
    const int32_t index =
        SelectIOConfiguration(processInfo, host, static_cast<int32_t>(inputBuses.size()),
                              static_cast<int32_t>(outputBuses.size()), isExact);
    if (index < 0)
        return kResultFalse;
    setup.selectedConfiguration = DSP::NormalizeIOConfigurationIndex(*processInfo, index);
    BuildBusStates(processInfo, GetLayout(GetCore(), setup.selectedConfiguration), inputBuses,
                   outputBuses);
    auto takeHost = [isExact](CVST3BusStates& slots,
                              const Steinberg::Vst::SpeakerArrangement* arrangements,
                              Steinberg::int32 count) {
        const size_t taken = std::min(slots.size(), static_cast<size_t>(count));
        for (size_t slot = 0; slot < taken; ++slot)
        {
            const int32_t speakers = CountSpeakers(arrangements[slot]);
            // An aux bus the host leaves empty is unused, not gone: it keeps its channels for
            // the host's later activation.
            if ((!isExact && speakers != slots[slot].info.channelCount) ||
                (slot > 0 && speakers == 0))
                continue;
            slots[slot].arrangement = arrangements[slot];
            slots[slot].info.channelCount = speakers;
        }
    };
    takeHost(inputBuses, inputs, numIns);
    takeHost(outputBuses, outputs, numOuts);
    CountActiveChannels();
    if (active)
        ApplyProcessSetup();
    return isExact ? kResultOk : kResultFalse;
}

tresult PLUGIN_API CVST3Plug::getBusArrangement(Steinberg::Vst::BusDirection dir,
                                                Steinberg::int32 index,
                                                Steinberg::Vst::SpeakerArrangement& arr)
{
    const CVST3BusState* found =
        FindBus<const CVST3BusStates>(inputBuses, outputBuses, dir, index);
    if (found == nullptr)
        return kResultFalse;
    arr = found->arrangement;
    return kResultOk;
}

tresult PLUGIN_API CVST3Plug::canProcessSampleSize(Steinberg::int32 symbolicSampleSize)
{
    return symbolicSampleSize == Steinberg::Vst::kSample32 ? kResultOk : kResultFalse;
}

Steinberg::uint32 PLUGIN_API CVST3Plug::getLatencySamples()
{
    return static_cast<Steinberg::uint32>(std::max(latencySamples.load(), 0));
}

tresult PLUGIN_API CVST3Plug::setupProcessing(Steinberg::Vst::ProcessSetup& processSetup)
{
    return CallGuarded([&] {
        ServeMainThread();
        setup.maxBlockSize = processSetup.maxSamplesPerBlock;
        setup.offline = processSetup.processMode == Steinberg::Vst::kOffline;
        sampleRate = processSetup.sampleRate;
        ApplyProcessSetup();
        return canProcessSampleSize(processSetup.symbolicSampleSize);
    });
}

tresult PLUGIN_API CVST3Plug::setProcessing(Steinberg::TBool state)
{
    return CallGuarded([&] {
        ServeMainThread();
        // Hosts may call this on their audio thread: the reset never waits for a block, a
        // set-up or idle housekeeping, and is left to the next block while one of them runs.
        if (state != 0 && IsInitialized())
            RequestReset();
        return kResultOk;
    });
}

Steinberg::uint32 PLUGIN_API CVST3Plug::getTailSamples()
{
    const int32_t tail = tailSamples.load();
    return tail >= 0 ? static_cast<Steinberg::uint32>(tail) : Steinberg::Vst::kInfiniteTail;
}

Steinberg::uint32 PLUGIN_API CVST3Plug::getProcessContextRequirements()
{
    return kAllContextRequirements;
}

tresult PLUGIN_API CVST3Plug::setChannelContextInfos(Steinberg::Vst::IAttributeList* list)
{
    return CallGuarded([&] {
        if (list != nullptr)
        {
            // Read and dropped: nothing of the host's channel is shown yet.
            Steinberg::Vst::TChar name[kChannelNameUnits] = {};
            static_cast<void>(list->getString(Steinberg::Vst::ChannelContext::kChannelNameKey,
                                              name, sizeof(name)));
        }
        return kResultOk;
    });
}

bool CVST3Plug::IsMainThread() const
{
    return !invoker.IsAttached() || invoker.IsInvokerThread();
}

void CVST3Plug::SetUpdatePending()
{
    updatePending.store(true);
}

bool CVST3Plug::IsReplacingValues() const
{
    return replacingValues.load() || (IsStateLoading() && !readingHistoryStep.load());
}

bool CVST3Plug::DeSerialize(Mirren::Serialization::IReadDataStream& stream)
{
    // An undo or redo step gives back values the user changed, a few of the many: the host
    // hears of each value it changes as of an edit in the editor, not of a whole new state,
    // which a host answers by taking every parameter for changed.
    std::optional<CScopedValuesReplacement> historyStep;
    if (Mirren::Audio::Plugin::IsStateContext(stream.GetAttributes(),
                                              Mirren::Audio::Plugin::kContextUndo))
        historyStep.emplace(readingHistoryStep);
    const bool isRead = CAudioPluginInternals::DeSerialize(stream);
    historyStep.reset();
    // A replacement of the processor's own (a host's state, the first set-up, a program
    // change) tells the host once it is done.
    if (!replacingValues.load())
        TellHostOfReplacedValues();
    return isRead;
}

void CVST3Plug::TellHostOfReplacedValues()
{
    if (IsMainThread())
        controller->RefreshParams();
}

void CVST3Plug::ApplyProcessSetup()
{
    if (sampleRate == 0.0)
        return;
    if (sampleRate == appliedSampleRate && setup == appliedSetup)
        return;
    appliedSampleRate = sampleRate;
    appliedSetup = setup;
    setup.applyDefaults = false;
    {
        // The initial state (a default preset, or the defaults) came when the instance was
        // built: the first set-up loads none, so the values the host set before it stay.
        const CScopedValuesReplacement replacing(replacingValues);
        InitializeProcessing(appliedSampleRate, appliedSetup);
    }
    tailSamples = GetCore()->GetTailLength();
    samplesSinceTail = 0;
    latencySamples = GetCore()->GetLatency();
    ResizeStreams();
    TellHostOfReplacedValues();
}

void CVST3Plug::ResizeStreams()
{
    const DSP::IIOConfiguration* layout = GetCore()->GetIOConfiguration();
    const int inputs = layout != nullptr ? layout->GetInputsInfo().GetCount() : 0;
    const int outputs = layout != nullptr ? layout->GetOutputsInfo().GetCount() : 0;
    inputStreams.resize(static_cast<size_t>(inputs));
    outputStreams.resize(static_cast<size_t>(outputs));
    scratchOutputs.resize(static_cast<size_t>(outputs));
    // Sized by the set-up in force: the process call refuses longer blocks.
    const size_t blockSize = static_cast<size_t>(std::max(appliedSetup.maxBlockSize, 0));
    for (std::vector<float>& scratch : scratchOutputs)
        scratch.assign(blockSize, 0.0f);
}

void CVST3Plug::RefreshLatencyAndTail()
{
    const Mirren::Audio::DSP::IFilter* core = GetCore();
    if (core == nullptr)
        return;
    tailSamples.store(core->GetTailLength());
    const int32_t latency = core->GetLatency();
    if (latency != latencySamples.load())
    {
        latencySamples.store(latency);
        latencyChanged.store(true);
    }
}

void CVST3Plug::CountActiveChannels()
{
    const DSP::IIOConfiguration& layout = GetLayout(GetCore(), setup.selectedConfiguration);
    setup.inputChannels = CountActiveInputChannels(layout, inputBuses);
    setup.outputChannels = CountActiveOutputChannels(layout, outputBuses);
}

void CVST3Plug::SetComponentHandler(Steinberg::Vst::IComponentHandler* handler)
{
    static_cast<void>(controller->setComponentHandler(handler));
}

void CVST3Plug::RestartForLatency()
{
    controller->RestartForLatency();
}

void CVST3Plug::RestartForTitles()
{
    controller->RestartForTitles();
}

void CVST3Plug::RefreshParams()
{
    controller->RefreshParams();
}

void CVST3Plug::RereadOutputs()
{
    // Cleared first: a read-out that changes meanwhile is posted again.
    outputsRereadQueued.store(false);
    controller->RereadOutputs();
}

void CVST3Plug::PostToMainThread(Mirren::Core::ICommand& command)
{
    if (!invoker.Post(&command, false))
        command.Execute();
}

void CVST3Plug::OnTimer()
{
    // The host reads the new titles before it hears of the values they name.
    bool expected = true;
    if (latencyChanged.compare_exchange_strong(expected, false))
        PostToMainThread(restartLatencyCommand);
    if (TakeDisplayNamesChanged())
        PostToMainThread(restartTitlesCommand);
    expected = true;
    if (updatePending.compare_exchange_strong(expected, false))
        PostToMainThread(refreshParamsCommand);
    if (GetOptions().hostRequestsOnMainThread && GetMIDIControl().HasPendingRequests() &&
        !hostRequestsQueued.exchange(true))
        PostToMainThread(hostRequestsCommand);
    // After the values: a reading of every value they bring counts for the read-outs too.
    if (controller->IsOutputsRereadDue() && !outputsRereadQueued.exchange(true))
        PostToMainThread(rereadOutputsCommand);
}

void CVST3Plug::RunHostRequests()
{
    // Cleared first: a program change that arrives meanwhile is posted again.
    hostRequestsQueued.store(false);
    {
        const CScopedValuesReplacement replacing(replacingValues);
        GetMIDIControl().HandlePendingMIDIProgramChanges();
    }
    TellHostOfReplacedValues();
}

void CVST3Plug::OnHostCalled()
{
    if (isServingHostCall || !invoker.IsInvokerThread())
        return;
    isServingHostCall = true;
    try
    {
        // Posted now rather than at the next tick: the host's call may be the last for a while.
        OnTimer();
        ServeMainThread();
        if (GetOptions().hostRequestsOnMainThread && GetMIDIControl().HasPendingRequests())
            RunHostRequests();
    }
    catch (...)
    {
        isServingHostCall = false;
        throw;
    }
    isServingHostCall = false;
}

void CVST3Plug::ServeMainThread()
{
    if (!invoker.HasRunLoop())
        invoker.RunPending();
}

bool CVST3Plug::WriteState(Mirren::Serialization::IWriteDataStream& stream)
{
    return SaveState(stream);
}

bool CVST3Plug::ReadState(Mirren::Serialization::IReadDataStream& stream)
{
    return LoadState(stream);
}

} // namespace MirrenExt::VST3Plugin
