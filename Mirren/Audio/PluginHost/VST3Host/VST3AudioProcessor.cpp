// A hosted VST3 processor's life outside the blocks: construction over the plug-in's objects,
// set-up with the configuration chosen, bypass, the idle and update timers on the shared
// message-loop thread, and shutdown.
#include "Mirren/Audio/PluginHost/VST3Host/VST3AudioProcessor.h"

#include "Mirren/Audio/DSP/Algorithm/MultiChannelLatencyDelay.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostParamsAdapter.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostProcessContext.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/CancellableThreadInvoker.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/Audio/VST3Boundary/EventList.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "Mirren/Audio/VST3Boundary/VST3MIDITarget.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <algorithm>
#include <bit>
#include <limits>

namespace Mirren::Audio::VST3Host
{

namespace
{

using Steinberg::Vst::BusDirection;

// Clearing the pointer makes a second call harmless, which matters because Shutdown may run before
// the destructor runs it again.
template<typename T>
void ReleaseReference(T*& object)
{
    if (object != nullptr)
        object->release();
    object = nullptr;
}

// A plain cast would turn 3,000,000,000 into a negative number; here it becomes 2,147,483,647.
int32_t ClampToInt32(Steinberg::uint32 value)
{
    return static_cast<int32_t>(
        std::min<Steinberg::uint32>(value, std::numeric_limits<int32_t>::max()));
}

} // namespace

// Takes its own reference to each of the plug-in's objects, given back in Shutdown. Any of them
// may be null, and the later methods test for that.
CVST3AudioProcessor::CVST3AudioProcessor(Steinberg::Vst::IAudioProcessor* processor,
                                         Steinberg::Vst::IComponent* newComponent,
                                         Steinberg::Vst::IEditController* newController,
                                         System::IThreadInvoker* newGuiThread)
    : parameters(std::make_unique<CVST3HostParamsAdapter>(newController)),
      audioProcessor(processor), controller(newController), component(newComponent),
      midiTarget(std::make_unique<VST3Boundary::VST3Utils::CVST3MIDITarget>()),
      dryDelay(std::make_unique<DSP::Algorithm::CMultiChannelLatencyDelay>()),
      guiThread(newGuiThread),
      guiInvoker(std::make_unique<System::CCancellableThreadInvoker>(newGuiThread))
{
    parameters->SetUpdateNotifier(this);
    if (audioProcessor != nullptr)
        audioProcessor->addRef();
    if (component != nullptr)
        component->addRef();
    if (controller != nullptr)
        controller->addRef();

    const int parameterCount = parameters->GetParameterCount();
    inputEvents = std::make_unique<VST3Boundary::CEventList>();
    outputEvents = std::make_unique<VST3Boundary::CEventList>();
    // One queue per parameter: each can change in the same block.
    const int queues = std::max(parameterCount, 1);
    inputChanges = std::make_unique<VST3Boundary::CParameterChanges>(queues);
    outputChanges = std::make_unique<VST3Boundary::CParameterChanges>(queues);
    midiTarget->Bind(inputEvents.get());

    // The result isn't needed here: Initialize looks at buses.unusableReason and buses.setups
    // before it uses the buses.
    if (component != nullptr && audioProcessor != nullptr)
        (void)DiscoverVST3Buses(*component, *audioProcessor, buses);
    // Needs the event input count, so it comes after the bus discovery.
    midiParameters.Build(controller, buses.eventInputs);

    // Nothing is sent until a value changes.
    lastSentValues = std::make_unique<double[]>(static_cast<size_t>(parameterCount));
    for (int index = 0; index < parameterCount; ++index)
        lastSentValues[static_cast<size_t>(index)] = parameters->GetNormalizedValue(index);

    const int32_t bypassIndex = midiParameters.GetBypassIndex();
    if (bypassIndex >= 0)
    {
        bypassListener = std::make_unique<Core::TCommand<CVST3AudioProcessor>>(
            this, &CVST3AudioProcessor::OnBypassParameterChanged);
        // Called once by hand before the listener is attached, so that bypassed starts out with
        // the plug-in's own value.
        OnBypassParameterChanged();
        parameters->GetParamAdapter(bypassIndex).GetValueChangedEvent().AddListener(
            *bypassListener);
        // Kept apart from midiParameters, which Shutdown clears before the destructor removes the
        // listener.
        bypassListenerIndex = bypassIndex;
    }

    refreshCommand = std::make_unique<Core::TCommand<CVST3AudioProcessor>>(
        this, &CVST3AudioProcessor::OnRefresh);
    idleTimer = std::make_unique<Core::TCommand<CVST3AudioProcessor>>(
        this, &CVST3AudioProcessor::OnIdleTimer);
    updateTimer = std::make_unique<Core::TCommand<CVST3AudioProcessor>>(
        this, &CVST3AudioProcessor::OnUpdateTimer);
    // The timers are added last, because their ticks may run on the loop's thread from here on and
    // use the members set up above.
    System::CMessageLoop& loop = sharedThread.Acquire();
    loop.AddTimer(kIdleTimerPeriodMs, idleTimer.get());
    loop.AddTimer(kUpdateTimerPeriodMs, updateTimer.get());
}

CVST3AudioProcessor::~CVST3AudioProcessor()
{
    Shutdown();
    if (bypassListenerIndex >= 0)
        parameters->GetParamAdapter(bypassListenerIndex).GetValueChangedEvent().RemoveListener(
            *bypassListener);
    // Comes after Shutdown, which still needs the message loop to take the timers off.
    sharedThread.Release();
}

void CVST3AudioProcessor::Shutdown()
{
    // Timers first: once RemoveTimer returns, no tick runs against what follows.
    if (System::CMessageLoop* loop = sharedThread.Get())
    {
        loop->RemoveTimer(idleTimer.get(), false);
        loop->RemoveTimer(updateTimer.get(), false);
    }
    // A refresh still queued for the GUI thread never runs.
    guiInvoker = std::make_unique<System::CCancellableThreadInvoker>(nullptr);
    // A block still running ends before the plug-in's objects go.
    const Core::CScopedLock guard(&activityLock);
    isInitialized = false;
    // Only detached, not destroyed: the destructor still reaches the bypass adapter through
    // parameters.
    parameters->Detach();
    midiParameters.Clear();
    ReleaseReference(audioProcessor);
    ReleaseReference(component);
    ReleaseReference(controller);
}

const DSP::IIOConfiguration* CVST3AudioProcessor::GetIOConfiguration() const noexcept
{
    // Until Initialize has chosen a configuration, the process info itself stands in for it.
    if (currentConfiguration != nullptr)
        return currentConfiguration;
    return &buses.processInfo;
}

const DSP::IProcessInfo* CVST3AudioProcessor::GetProcessInfo() const noexcept
{
    return &buses.processInfo;
}

int32_t CVST3AudioProcessor::GetTailLength() const noexcept
{
    if (audioProcessor == nullptr)
        return 0;
    const Steinberg::uint32 tail = audioProcessor->getTailSamples();
    // The infinite tail is the largest unsigned value, so it is tested before the clamp, which
    // would turn it into 2,147,483,647 samples.
    return tail == Steinberg::Vst::kInfiniteTail ? -1 : ClampToInt32(tail);
}

int32_t CVST3AudioProcessor::GetLatency() const noexcept
{
    return audioProcessor == nullptr ? 0 : ClampToInt32(audioProcessor->getLatencySamples());
}

CVST3AudioProcessor::Parameters* CVST3AudioProcessor::GetParameters()
{
    return parameters.get();
}

void CVST3AudioProcessor::SetInputParamValue(int index, double value)
{
    if (index < 0 || index >= parameters->GetCount())
        return;
    parameters->GetParamAdapter(index).SetParameterValue(value);
}

bool CVST3AudioProcessor::IsMainThread() const
{
    // Without a GUI thread every thread counts as the main one.
    return guiThread == nullptr || guiThread->IsInvokerThread();
}

void CVST3AudioProcessor::SetUpdatePending()
{
    // Only leaves a mark; OnUpdateTimer does the work. Several marks between two ticks lead to one
    // update.
    updatePending.exchange(1);
}

void CVST3AudioProcessor::StartProcessing()
{
    // The flag keeps setProcessing calls strictly alternating, so starting twice reaches the
    // plug-in once.
    if (isProcessingStarted || audioProcessor == nullptr)
        return;
    isProcessingStarted = true;
    audioProcessor->setProcessing(true);
}

void CVST3AudioProcessor::StopProcessing()
{
    if (!isProcessingStarted || audioProcessor == nullptr)
        return;
    isProcessingStarted = false;
    audioProcessor->setProcessing(false);
}

void CVST3AudioProcessor::OnBypassParameterChanged()
{
    const int32_t bypassIndex = midiParameters.GetBypassIndex();
    // While SetBypass writes the parameter, its change event returns here; SetBypass sends the
    // notification itself.
    if (isSettingBypass.load() || controller == nullptr || bypassIndex < 0)
        return;
    // Raised on the audio thread too, where the controller is not to be called: the value array
    // holds the latest value, a write still waiting for the main thread included.
    const bool isOn = parameters->GetNormalizedValue(bypassIndex) > 0.5;
    // The exchange gives the old state, so listeners hear only of real changes. A value of exactly
    // 0.5 counts as off.
    if (bypassed.exchange(isOn) != isOn)
        bypassChanged.Notify();
}

// Sets the state and, if the plug-in has a bypass parameter, moves that to its maximum or minimum.
// Without one, only the state held here changes.
void CVST3AudioProcessor::SetBypass(bool isBypassed)
{
    isSettingBypass = true;
    const bool wasBypassed = bypassed.exchange(isBypassed);
    const int32_t bypassIndex = midiParameters.GetBypassIndex();
    if (bypassIndex >= 0 && controller != nullptr)
    {
        CVST3HostParamAdapter& bypass = parameters->GetParamAdapter(bypassIndex);
        bypass.SetValue(isBypassed ? bypass.GetInfo().GetMax() : bypass.GetInfo().GetMin());
    }
    // Cleared before the notification, so a listener that changes the bypass parameter in response
    // is heard again.
    isSettingBypass = false;
    if (wasBypassed != isBypassed)
        bypassChanged.Notify();
}

void CVST3AudioProcessor::Initialize(double newSampleRate, const DSP::CFilterInitConfig& setup)
{
    // Set here and once more at the end: an idle tick during a long set-up clears the flag, and
    // the second write keeps the next tick from counting as idle.
    processedFlag = 1;
    const Core::CScopedLock guard(&activityLock);
    isProcessingActive = true;
    processMode = setup.offline ? Steinberg::Vst::kOffline : Steinberg::Vst::kRealtime;
    if (component != nullptr && audioProcessor != nullptr && buses.unusableReason.empty() &&
        !buses.setups.empty())
    {
        // VST3 wants the set-up and the bus arrangements changed only while the component is
        // inactive, and processing stopped before it is deactivated.
        StopProcessing();
        component->setActive(false);
        sampleRate = newSampleRate;
        maxBlockSize = std::max(setup.maxBlockSize, 0);
        // SizeWorkBuffers applies the same fallback for a block size of 0, so the scratch length
        // matches the size announced to the plug-in.
        Steinberg::Vst::ProcessSetup processSetup{
            processMode, Steinberg::Vst::kSample32,
            maxBlockSize > 0 ? maxBlockSize : kDefaultMaxBlockSize, sampleRate};
        audioProcessor->setupProcessing(processSetup);

        const int32_t candidate = ChooseConfiguration(setup.selectedConfiguration);
        const CVST3BusSetups& setups = buses.setups[static_cast<size_t>(candidate)];
        // Arrangements go first, because ActivateBuses reads back what the plug-in made of them.
        // In setups the input buses come before the outputs, so the outputs start at index
        // buses.audioInputs.
        ApplyArrangements(setups);
        totalInputChannels = ActivateBuses(Steinberg::Vst::kInput, setups, 0,
                                           setup.inputChannels, inputBuffers);
        totalOutputChannels = ActivateBuses(Steinberg::Vst::kOutput, setups, buses.audioInputs,
                                            setup.outputChannels, outputBuffers);
        SizeWorkBuffers();

        // Reverses the order of the shutdown above: active first, then processing.
        component->setActive(true);
        StartProcessing();
        SetUpDryDelay();
        isInitialized = true;
    }
    processedFlag = 1;
}

int32_t CVST3AudioProcessor::ChooseConfiguration(int32_t index)
{
    // The smaller of the two sizes, so that the chosen index is valid in both lists.
    const int32_t count =
        std::min(static_cast<int32_t>(buses.setups.size()),
                 static_cast<int32_t>(buses.processInfo.GetIOConfigurations().GetCount()));
    int32_t chosen = index;
    if (index < 0 || index >= count)
    {
        // An index out of range falls back to a configuration found by the bus counts, then to the
        // first. Index 0 exists because Initialize has checked that buses.setups isn't empty.
        chosen = DSP::FindIOConfiguration(buses.processInfo, -1, -1, buses.audioInputs,
                                          buses.audioOutputs);
        if (chosen < 0 || chosen >= count)
            chosen = 0;
    }
    // Points into buses.processInfo, so it holds only as long as those configurations stay in
    // place.
    currentConfiguration = &buses.processInfo.GetIOConfigurations().GetAt(chosen);
    return chosen;
}

void CVST3AudioProcessor::ApplyArrangements(const CVST3BusSetups& setups)
{
    std::vector<Steinberg::Vst::SpeakerArrangement> arrangements;
    arrangements.reserve(setups.size());
    for (const SVST3BusSetup& bus : setups)
        arrangements.push_back(bus.arrangement);
    const auto inputs = static_cast<size_t>(buses.audioInputs);
    // One array serves both directions: with 2 inputs and 1 output it has 3 elements and the
    // outputs begin at element 2. The plug-in may refuse the request, so the result is read back
    // per bus in ActivateBuses.
    audioProcessor->setBusArrangements(arrangements.data(), buses.audioInputs,
                                       arrangements.data() + inputs, buses.audioOutputs);
}

// Switches the buses of one direction on or off, then lays out their channel pointers in one flat
// array. Returns the channel count of all buses, inactive ones included.
int32_t CVST3AudioProcessor::ActivateBuses(BusDirection direction, const CVST3BusSetups& setups,
                                           int32_t firstSetup, int32_t channelLimit,
                                           SBusBuffers& buffers)
{
    const int32_t count =
        direction == Steinberg::Vst::kInput ? buses.audioInputs : buses.audioOutputs;
    std::vector<int32_t> channelCounts(static_cast<size_t>(count));
    int32_t total = 0;
    for (int32_t bus = 0; bus < count; ++bus)
    {
        const SVST3BusSetup& wanted = setups[static_cast<size_t>(firstSetup + bus)];
        Steinberg::Vst::SpeakerArrangement arrangement = wanted.arrangement;
        Steinberg::Vst::SpeakerArrangement readBack = 0;
        // The plug-in's actual arrangement wins over the wanted one; the latter serves only when
        // the query fails.
        if (audioProcessor->getBusArrangement(direction, bus, readBack) == Steinberg::kResultOk)
            arrangement = readBack;
        // A bus is active while the channels before it stay below the limit. For two stereo buses,
        // a limit of 2 leaves the second off (2 < 2 fails), while a limit of 3 turns it on. A
        // negative limit means none.
        const bool isActive = wanted.isActive && (channelLimit < 0 || total < channelLimit);
        component->activateBus(Steinberg::Vst::kAudio, direction, bus, isActive);
        // An arrangement is a bit mask with one bit per speaker, so stereo has two bits set and
        // gives 2.
        channelCounts[static_cast<size_t>(bus)] = std::popcount(arrangement);
        total += channelCounts[static_cast<size_t>(bus)];
    }
    // The arrays get their final size before any address is taken below; resizing them later would
    // leave the buses with dangling pointers.
    buffers.channels.assign(static_cast<size_t>(total), nullptr);
    buffers.nullChannels.assign(static_cast<size_t>(total), nullptr);
    buffers.buses.assign(static_cast<size_t>(count), Steinberg::Vst::AudioBusBuffers{});
    buffers.silentBuses.assign(static_cast<size_t>(count), Steinberg::Vst::AudioBusBuffers{});
    int32_t first = 0;
    for (size_t bus = 0; bus < static_cast<size_t>(count); ++bus)
    {
        buffers.buses[bus].numChannels = channelCounts[bus];
        // Each bus sees its own stretch of the flat array: with channel counts 2 and 1, the first
        // starts at 0 and the second at 2.
        buffers.buses[bus].channelBuffers32 = buffers.channels.data() + first;
        buffers.silentBuses[bus].numChannels = channelCounts[bus];
        buffers.silentBuses[bus].channelBuffers32 = buffers.nullChannels.data() + first;
        first += channelCounts[bus];
    }
    return total;
}

void CVST3AudioProcessor::SizeWorkBuffers()
{
    scratchLength = maxBlockSize > 0 ? maxBlockSize : kDefaultMaxBlockSize;
    const auto channels =
        static_cast<size_t>(std::max(totalInputChannels, totalOutputChannels));
    // Sized for the wider side: 2 inputs, 6 outputs and 512 samples give 6 * 512 = 3072 floats.
    scratch.assign(channels * static_cast<size_t>(scratchLength), 0.0f);
}

void CVST3AudioProcessor::SetUpDryDelay()
{
    // The latency is known once the plug-in is active; it also sizes the delay's storage.
    const int32_t latency = GetLatency();
    // Only channels present on both sides are delayed, so 1 input and 2 outputs give one.
    dryDelay->Setup(0, latency, std::min(totalInputChannels, totalOutputChannels));
    dryDelay->SetDelay(latency);
}

void CVST3AudioProcessor::OnIdleTimer()
{
    if (!isInitialized.load())
        return;
    // A block ran since the last tick, so the idle count starts again from zero.
    if (processedFlag.exchange(0) != 0)
    {
        idleTicks = 0;
        return;
    }
    if (isProcessingActive.load() && ++idleTicks >= kIdleTicksBeforeInactive)
    {
        // Never waits, as other users of the shared message-loop thread would wait too. If a block
        // holds the lock, idleTicks stays past the threshold and the next idle tick tries again.
        if (activityLock.TryLock())
        {
            isProcessingActive = false;
            idleTicks = 0;
            activityLock.Unlock();
        }
        else
        {
            ++busyIdleTicks;
        }
    }
    // Read again, since the step above may just have made it inactive; the same tick then goes on
    // to pass changes along.
    if (isProcessingActive.load())
        return;
    if (!activityLock.TryLock())
    {
        ++busyIdleTicks;
        return;
    }
    // The host does not process: changes made meanwhile still reach the plug-in.
    if (CollectChangedParameters())
    {
        FillVST3ProcessContext(nullptr, sampleRate, System::GetSystemPerformanceCounter(),
                               processContext);
        // Reached only when a parameter changed, so an idle plug-in isn't called on every tick.
        ProcessZeroLength();
    }
    activityLock.Unlock();
}

void CVST3AudioProcessor::OnUpdateTimer()
{
    // Taking the mark and clearing it is one atomic step, so a mark set during the work below is
    // left for the next tick.
    if (updatePending.exchange(0) == 0)
        return;
    // Without a GUI thread any thread may call the controller: the plug-in's output values,
    // left pending by the blocks, are given to it here.
    if (guiThread == nullptr)
    {
        parameters->PublishPendingValues();
        return;
    }
    // At most one refresh waits for the GUI thread, however many ticks pass before it runs.
    if (refreshQueued.exchange(1) != 0)
        return;
    // A post that failed will never reach OnRefresh, so the flag is cleared here; left set, it
    // would block every later refresh.
    if (!guiInvoker->Post(refreshCommand.get(), false))
        refreshQueued = 0;
}

void CVST3AudioProcessor::OnRefresh()
{
    // Cleared before publishing, so that an update arriving meanwhile can queue another refresh.
    refreshQueued = 0;
    parameters->PublishPendingValues();
}

} // namespace Mirren::Audio::VST3Host
