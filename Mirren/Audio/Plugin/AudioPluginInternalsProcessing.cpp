// The road of one audio block through the plug-in internals. Everything here runs on the audio
// thread under the processing lock: it allocates nothing and only tries the locks, the
// processing lock included, skipping a block or leaving a step for a later block when a lock
// is busy.
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/OutputDataSync.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/Plugin/MIDIControlTables.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Audio/Plugin/ParamSlopeLimits.h"
#include "Mirren/Audio/Plugin/PluginCpuMeter.h"

#include <algorithm>

namespace Mirren::Audio::Plugin
{

namespace
{

// Below this magnitude a sample counts as silence.
constexpr float kSilenceThreshold = 1e-10f;

// A block without samples moves no parameter: each changed one keeps its value, and its request
// is found changed again, and ramped, by the next block with samples. True when one was held.
bool HoldParamChanges(DSP::CFilterPropertiesVariations& variations) noexcept
{
    const Containers::IConstValueVector<double>& current =
        variations.GetCurrentSet().GetParamsValues();
    DSP::CFilterProperties& next = variations.GetNextSet();
    DSP::CDynamicParamsValues& values = next.GetParamsValues();
    DSP::IDirtyFlags& flags = next.GetDirty(DSP::kInputKindParams);
    const int count = std::min({current.GetCount(), values.GetCount(), flags.GetCount()});
    bool isHeld = false;
    for (int index = 0; index < count; ++index)
    {
        if (!flags.GetAt(index).IsDirty() || values.GetAt(index) == current.GetAt(index))
            continue;
        values.SetAt(index, current.GetAt(index));
        isHeld = true;
    }
    return isHeld;
}

} // namespace

bool CAudioPluginInternalsBase::BeginProcessBlock() noexcept
{
    blockSeen.store(true);
    // Set-up may hold the lock for as long as the core takes to initialise: the block never
    // waits for it.
    if (!processingLock.TryLock())
    {
        skippedBlocks.fetch_add(1);
        return false;
    }
    processingActive.store(true);
    cpuMeter->BeginBlock();
    RunPendingReset();
    return true;
}

void CAudioPluginInternalsBase::BeginSetupBlock()
{
    blockSeen.store(true);
    processingLock.Lock();
    processingActive.store(true);
    cpuMeter->BeginBlock();
    RunPendingReset();
}

void CAudioPluginInternalsBase::RunPendingReset() noexcept
{
    if (resetPending.load() && ResetCoreLocked(false))
        resetPending.store(false);
}

bool CAudioPluginInternalsBase::TakeQueuedMIDIEvents(MIDI::IMIDITarget& events, int n) noexcept
{
    if (midiLoopBack->GetCount() == 0)
        return false;
    midiLoopBack->Seek(n);
    const auto& due = midiLoopBack->GetEvents();
    const bool any = due.GetCount() > 0;
    if (any)
        static_cast<void>(events.ReceiveEvents(due));
    midiLoopBack->Seek(-1.0);
    midiLoopBack->Advance(n);
    return any;
}

void CAudioPluginInternalsBase::AdvanceMIDIHolds(int n) noexcept
{
    // A gesture MIDI control opened ends once no control change has come for the hold.
    InputParamValues* params = inputParamValues.load();
    midiTables->Advance(n,
                        [params](int index) noexcept
                        {
                            if (params != nullptr && index < params->GetCount())
                                params->GetAt(index).EndCapture();
                        });
}

bool CAudioPluginInternalsBase::ApplyPendingInternalState() noexcept
{
    if (!internalStateRestorePending.load())
        return false;
    if (hasInternalState && dspStateLock.TryLock())
    {
        core->ApplyInternalState();
        internalStateRestorePending.store(false);
        dspStateLock.Unlock();
        return true;
    }
    // Without a state object there is nothing to apply.
    if (!hasInternalState)
        internalStateRestorePending.store(false);
    return false;
}

const DSP::IConstFilterPropertiesVariations*
CAudioPluginInternalsBase::PrepareInputs(int n) noexcept
{
    const DSP::IConstFilterPropertiesVariations* result = nullptr;
    if (core != nullptr && inputsLock.TryLock())
    {
        if (CollectInputChanges() != nullptr)
        {
            bool isRamping = false;
            if (!rampReady)
            {
                // The collected values take effect at the block's start, unramped.
                propertiesVariations->Commit(false);
            }
            else
            {
                propertiesVariations->GetCurrentSet().ClearDirty();
                isRamping = propertiesVariations->ComputeVariations(
                    n, &slopeLimits->GetMaximumRise(), &slopeLimits->GetMaximumFall());
                // A held change still has its ramp to run, a state's too.
                if (n == 0)
                    isRamping = HoldParamChanges(*propertiesVariations) || isRamping;
            }
            // A state reaches the core whole in this block; its switches act at the block's
            // start, except those that open, which wait until its ramps are over.
            const bool isState = isStatePending || (isStateRamping && isRamping);
            propertiesVariations->SetStateChange(isState);
            isStateRamping = isState && isRamping;
            result = propertiesVariations.get();
        }
        isStatePending = false;
        static_cast<void>(ApplyPendingInternalState());
        inputsLock.Unlock();
    }
    if (result == nullptr)
        isStateRamping = false;
    rampReady = rampReady || n > 0;
    return result;
}

void CAudioPluginInternalsBase::ProcessCore(const DSP::CProcessContext& context,
                                            bool isSilentWithoutInputs) noexcept
{
    // The bypass manager still points at a core the teardown destroyed.
    if (core == nullptr)
        return;
    // A block without input channels goes as silence only where the plug-in says so.
    const int inputs = context.inputs != nullptr ? context.inputs->GetCount() : 0;
    const bool isSilent = inputs > 0
                              ? DSP::AreAudioStreamsSilent(*context.inputs, kSilenceThreshold)
                              : isSilentWithoutInputs;
    if (isSilent)
        static_cast<void>(bypassManager->ProcessSilence(context));
    else
        bypassManager->Process(context);
}

DSP::IOutputDataSync& CAudioPluginInternalsBase::GetActiveOutputDataSync() noexcept
{
    DSP::IOutputDataSync* own = core == nullptr ? nullptr : core->GetOutputDataSync();
    return own != nullptr ? *own : *outputDataSync;
}

void CAudioPluginInternalsBase::AdvanceOutputSync(int n) noexcept
{
    if (core == nullptr || core->GetOutputDataSync() == nullptr)
        outputDataSync->AddSamples(n);
    AdvanceMIDIHolds(n);
}

void CAudioPluginInternalsBase::SyncDSPState() noexcept
{
    if (!hasInternalState || core == nullptr || !dspStateLock.TryLock())
        return;
    // A restored state waiting to be applied must not be overwritten by the running one.
    if (!internalStateRestorePending.load())
        core->UpdateInternalState();
    dspStateLock.Unlock();
}

bool CAudioPluginInternalsBase::DispatchOutputUpdateIfDue() noexcept
{
    DSP::IOutputDataSync& sync = GetActiveOutputDataSync();
    if (!sync.IsSyncRequired())
        return false;
    sync.ResetCounter();
    static_cast<void>(DispatchOutputUpdate());
    return true;
}

void CAudioPluginInternalsBase::EndProcessBlock(int n) noexcept
{
    cpuMeter->EndBlock(n, sampleRate.load());
    if (core != nullptr)
        latency.store(core->GetLatency());
    processingLock.Unlock();
    blockSeen.store(true);
}

} // namespace Mirren::Audio::Plugin
