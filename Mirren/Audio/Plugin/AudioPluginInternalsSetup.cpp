// Processing set-up, reset and the idle housekeeping of the plug-in internals. Set-up and reset
// take the processing lock and so never overlap a block; the idle tick only tries it, and while
// holding it only tries the locks that file work (the state reader and writer) may hold, so a
// block that arrives meanwhile never waits behind file work.
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"

#include "Mirren/Audio/DSP/AudioDataInterfaces.h"
#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"
#include "Mirren/Audio/DSP/OutputDataSync.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/Plugin/AudioCustomPropInitFactory.h"
#include "Mirren/Audio/Plugin/AudioPluginConnections.h"
#include "Mirren/Audio/Plugin/MIDIControlTables.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/ParamSlopeLimits.h"
#include "Mirren/Audio/Plugin/PluginCpuMeter.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/System/MessageLoop.h"

#include <cmath>
#include <memory>

namespace Mirren::Audio::Plugin
{

namespace
{

constexpr double kBypassFadeMs = 10.0;
constexpr int32_t kIdleTickMs = 50;
// Without a block for this long, the host has stopped processing.
constexpr int32_t kIdleStallMs = 1500;

} // namespace

const CParamSlopeLimits& CAudioPluginInternalsBase::GetSlopeLimits() const noexcept
{
    return *slopeLimits;
}

DSP::CFilterBypassManager& CAudioPluginInternalsBase::GetBypassManager() noexcept
{
    return *bypassManager;
}

void CAudioPluginInternalsBase::StopIdleTimer()
{
    if (System::CMessageLoop* loop = messageLoopThread.Get(); loop != nullptr && hasIdleTimer)
        loop->RemoveTimer(&idleCommand, false);
    hasIdleTimer = false;
}

void CAudioPluginInternalsBase::SetIdleNotifier(Core::ICommand* notifier) noexcept
{
    const Core::CScopedLock lock(&processingLock);
    idleNotifier.store(notifier);
}

void CAudioPluginInternalsBase::ConnectInputParams(
    const Containers::IConstValueVector<double>* values,
    const std::atomic<uint64_t>* revision) noexcept
{
    // Every reader holds the inputs lock: once this returns, none reads the values it replaced,
    // which their owner may then free (the idle tick read them while the processor went).
    const Core::CScopedLock lock(&inputsLock);
    inputParams.store(values);
    inputParamsRevision.store(values != nullptr ? revision : nullptr);
    isRevisionCompared = false;
}

// The choice of configuration, when enabled and one the core offers, replaces the record's;
// then the published channel and bus counts follow the configuration in use.
void CAudioPluginInternalsBase::ApplyIOConfiguration(DSP::CFilterInitConfig& record)
{
    const DSP::IProcessInfo* processInfo = core->GetProcessInfo();
    if (processInfo == nullptr)
    {
        connectedInputs.store(std::max(record.inputChannels, 0));
        connectedOutputs.store(std::max(record.outputChannels, 0));
        inputBusses.store(0);
        outputBusses.store(0);
        return;
    }
    const int choice = audioIOConfiguration.GetValue();
    if (options.audioIOConfigurationEnabled && choice >= 0 &&
        choice < processInfo->GetIOConfigurations().GetCount())
    {
        const DSP::IIOConfiguration& chosen = DSP::GetIOConfigurationAt(*processInfo, choice);
        record.selectedConfiguration = choice;
        record.inputChannels = chosen.GetInputsInfo().GetCount();
        record.outputChannels = chosen.GetOutputsInfo().GetCount();
    }
    const DSP::IIOConfiguration& selected =
        DSP::GetIOConfigurationAt(*processInfo, record.selectedConfiguration);
    const int32_t inputs =
        record.inputChannels < 0 ? selected.GetInputsInfo().GetCount() : record.inputChannels;
    const int32_t outputs =
        record.outputChannels < 0 ? selected.GetOutputsInfo().GetCount() : record.outputChannels;
    connectedInputs.store(inputs);
    connectedOutputs.store(outputs);
    inputBusses.store(DSP::GetInputBusesForChannels(selected, inputs));
    outputBusses.store(DSP::GetOutputBusesForChannels(selected, outputs));
}

void CAudioPluginInternalsBase::PrepareCustomPropertiesForSetup()
{
    const CCustomPropertyProcessingSetup setup = GetCustomPropertyProcessingSetup(*this);
    const Core::CScopedLock inputs(&inputsLock);
    // What the state saves of the values does not change.
    const CQuietItemChanges quiet;
    for (int index = 0; index < inputCustomProperties->GetCount(); ++index)
    {
        auto& factory = inputCustomProperties->GetFactory(index);
        const auto self = DataModel::ReadMetadataNumber(factory.GetInfo().GetMetadata(),
                                                        DataModel::kMetadataSelfPlugin);
        if (self.has_value() && *self != 0.0)
            continue;
        const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
            factory.CreateValue());
        if (value == nullptr)
            continue;
        bool isTouched = false;
        if (auto* const rate =
                static_cast<DSP::ISampleRate*>(value->GetInterface(DSP::ISampleRate::kInterfaceId));
            rate != nullptr && rate->GetSampleRate() != setup.sampleRate)
        {
            rate->SetSampleRate(setup.sampleRate);
            isTouched = true;
        }
        if (auto* const target = static_cast<IProcessingSetupTarget*>(
                value->GetInterface(IProcessingSetupTarget::kInterfaceId)))
        {
            target->SetProcessingSetup(setup);
            isTouched = true;
        }
        if (isTouched)
            factory.SetValue(*value);
    }
}

// The core is initialised with every lock that orders it against readers of its outputs and
// of its internal state; it then receives the complete set of inputs and is reset before its
// next block.
void CAudioPluginInternalsBase::InitializeCore(double rate, const DSP::CFilterInitConfig& record)
{
    {
        const Core::CScopedLock outputs(&outputsLock);
        if (hasInternalState)
        {
            const Core::CScopedLock state(&dspStateLock);
            core->Initialize(rate, record);
        }
        else
        {
            core->Initialize(rate, record);
        }
    }
    if (rate > 0.0)
        slopeLimits->Build(core->GetInputParamsInfo(), rate);
    bypassManager->Initialize(core.get(), rate, record.maxBlockSize);
    bypassManager->SetFadeTime(kBypassFadeMs);
    inputsComplete = false;
    rampReady = false;
    isStateRamping = false;
    UpdateInputsNow();
    {
        const Core::CScopedLock outputs(&outputsLock);
        core->Reset();
        core->DispatchOutputUpdate();
    }
    UpdateOutputs(true);
    midiTables->ForgetSentControls();
}

bool CAudioPluginInternalsBase::LoadInitialStateIfDue()
{
    if (!initialStateDue.exchange(false))
        return false;
    static_cast<void>(presets->LoadInitialState());
    return true;
}

void CAudioPluginInternalsBase::InitializeProcessing(double rate,
                                                     const DSP::CFilterInitConfig& setup)
{
    // The first set-up starts from the default preset (or the defaults), unless the host
    // already handed a state (a session being restored): that state stays. It reads a file and
    // takes the inputs lock, so it runs before the processing lock, which a block waits for.
    if (setup.applyDefaults)
        static_cast<void>(LoadInitialStateIfDue());
    blockSeen.store(true);
    const Core::CScopedLock processing(&processingLock);
    processingActive.store(true);
    cpuMeter->BeginBlock();
    sampleRate.store(rate);
    maxBlockSize.store(std::max(setup.maxBlockSize, 0));
    const double holdLength = static_cast<double>(maxBlockSize.load()) + 0.5 * rate;
    midiTables->SetHoldLength(holdLength < 2147483647.0 ? static_cast<int32_t>(holdLength)
                                                        : 2147483647);
    if (core != nullptr)
        propertiesVariations->Reserve(*core, setup.changeListSize);
    outputDataSync->SetSampleRate(rate);
    if (core != nullptr)
    {
        // The first set-up flag only decides whether the initial state is loaded: the core
        // always starts from the values it is handed, never from its own defaults.
        DSP::CFilterInitConfig record = setup;
        record.applyDefaults = false;
        lastSetup = record;
        ApplyIOConfiguration(record);
        PrepareCustomPropertiesForSetup();
        InitializeCore(rate, record);
    }
    initialized.store(true);
    cpuMeter->EndBlock(0, rate);
    latency.store(core == nullptr ? 0 : core->GetLatency());
    blockSeen.store(true);
}

bool CAudioPluginInternalsBase::ResetCoreLocked(bool mayWait) noexcept
{
    if (core == nullptr)
        return true;
    const auto take = [mayWait](System::CCriticalSection& lock) noexcept
    {
        if (!mayWait)
            return lock.TryLock();
        lock.Lock();
        return true;
    };
    if (!take(outputsLock))
        return false;
    if (hasInternalState && !take(dspStateLock))
    {
        outputsLock.Unlock();
        return false;
    }
    core->Reset();
    if (hasInternalState)
    {
        // Captured under the lock already held, so that a state saved right after the reset
        // is the reset one.
        core->UpdateInternalState();
        dspStateLock.Unlock();
    }
    outputsLock.Unlock();
    return true;
}

void CAudioPluginInternalsBase::ResetProcessing()
{
    blockSeen.store(true);
    const Core::CScopedLock processing(&processingLock);
    processingActive.store(true);
    cpuMeter->BeginBlock();
    static_cast<void>(ResetCoreLocked(true));
    resetPending.store(false);
    cpuMeter->EndBlock(0, sampleRate.load());
    latency.store(core == nullptr ? 0 : core->GetLatency());
    blockSeen.store(true);
}

void CAudioPluginInternalsBase::RequestReset() noexcept
{
    blockSeen.store(true);
    resetPending.store(true);
    if (!processingLock.TryLock())
        return;
    processingActive.store(true);
    RunPendingReset();
    latency.store(core == nullptr ? 0 : core->GetLatency());
    processingLock.Unlock();
    blockSeen.store(true);
}

void CAudioPluginInternalsBase::UpdateInputsNow()
{
    if (core == nullptr)
        return;
    {
        const Core::CScopedLock inputs(&inputsLock);
        static_cast<void>(ApplyPendingInternalState());
        if (const DSP::CFilterProperties* changes = CollectInputChanges(); changes != nullptr)
        {
            inputsComplete = true;
            core->UpdateInputs(*changes);
        }
        isStatePending = false;
    }
    propertiesVariations->Commit(true);
}

// The thread that changed the choice does not wait for a block in progress: the change is
// then left to the idle tick, which tries again every 50 ms.
void CAudioPluginInternalsBase::OnAudioIOConfigurationChanged()
{
    if (!initialized.load())
        return;
    ioConfigurationPending.store(true);
    ApplyPendingIOConfiguration();
}

void CAudioPluginInternalsBase::ApplyPendingIOConfiguration()
{
    if (!ioConfigurationPending.load() || !processingLock.TryLock())
        return;
    const bool isPending = ioConfigurationPending.exchange(false);
    if (isPending)
    {
        InitializeProcessing(sampleRate.load(), lastSetup);
        // The listeners resize the adapters' stream lists for the new configuration: they run
        // before the processing lock is let go, so that no block reads a list being resized.
        reinitialized.Notify();
    }
    processingLock.Unlock();
}

void CAudioPluginInternalsBase::OnIdleTimer()
{
    // A state being read holds the inputs lock for its whole length; the next tick catches up.
    if (stateLoading.load())
        return;
    // The copies of what a block published, whatever the state of processing.
    if (outputUpdatePending.load())
        static_cast<void>(UpdateOutputs(false));
    ApplyPendingIOConfiguration();
    if (idleNotifier.load() == nullptr || !initialized.load())
        return;
    if (blockSeen.exchange(false))
    {
        idleStallTicks = 0;
    }
    else if (processingActive.load())
    {
        ++idleStallTicks;
        if (idleStallTicks * kIdleTickMs >= kIdleStallMs && processingLock.TryLock())
        {
            idleStallTicks = 0;
            processingActive.store(false);
            processingLock.Unlock();
        }
    }
    else
    {
        idleStallTicks = 0;
    }
    if (processingActive.load() || !processingLock.TryLock())
        return;
    // A block may have begun between the test and the lock.
    if (processingActive.load())
    {
        processingLock.Unlock();
        return;
    }
    AdvanceOutputSync(static_cast<int>(0.05 * sampleRate.load()));
    RunIdleHousekeeping();
    processingLock.Unlock();
}

// The end-of-block work that the host's blocks no longer do. Holding the processing lock, it
// only tries the inputs and internal-state locks: a busy one defers its step to the next tick,
// so that a block arriving now never waits for the file work that holds it.
void CAudioPluginInternalsBase::RunIdleHousekeeping()
{
    if (core == nullptr)
        return;
    if (inputsLock.TryLock())
    {
        static_cast<void>(ApplyPendingInternalState());
        if (const DSP::CFilterProperties* changes = CollectInputChanges(); changes != nullptr)
        {
            inputsComplete = true;
            core->UpdateInputs(*changes);
        }
        isStatePending = false;
        inputsLock.Unlock();
        propertiesVariations->Commit(true);
    }
    SyncDSPState();
    DSP::IOutputDataSync& sync = GetActiveOutputDataSync();
    if (sync.IsSyncRequired())
    {
        sync.ResetCounter();
        if (outputsLock.TryLock())
        {
            core->DispatchOutputUpdate();
            outputsLock.Unlock();
            outputUpdatePending.store(true);
        }
        if (Core::ICommand* notifier = idleNotifier.load(); notifier != nullptr)
            notifier->Execute();
        outputUpdatePending.store(!UpdateOutputs(false));
    }
    if (outputUpdatePending.load())
        outputUpdatePending.store(!UpdateOutputs(false));
    latency.store(core->GetLatency());
}

} // namespace Mirren::Audio::Plugin
