// The filter interface over the base filter's hooks, and the silence bookkeeping.
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/DynamicStringsValues.h"
#include "Mirren/Audio/DSP/EmptyStream.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"
#include "Mirren/Audio/DSP/LatencyRevision.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/CoreUtilities/Collection.h"
#include "Mirren/CoreUtilities/PointersValueVector.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Mirren::Audio::DSP
{

namespace
{

using CEmptyDirtyFlags = CoreUtilities::TCollection<Core::CDirty, Core::IDirty>;

// Sample rates compare equal when either is not a number, so that an unknown rate never counts
// as a change by itself.
[[nodiscard]] bool SampleRatesDiffer(double first, double second) noexcept
{
    // A NaN is unequal even to itself, so without this test two Initialize calls that both pass an
    // unknown rate would be told apart by the comparison below, and the second would report a
    // change.
    if (std::isnan(first) || std::isnan(second))
        return false;
    return first != second;
}

} // namespace

void CBaseCoreDSPFilter::SetLatency(int32_t samples) noexcept
{
    // An equal value must leave the latency revision alone, or aggregates would sum their
    // sub-filters' latencies again for nothing.
    if (samples == latency)
        return;
    latency = samples;
    NoteLatencyChange();
}

void CBaseCoreDSPFilter::SetLiveLatency(bool live) noexcept
{
    if (live == liveLatency)
        return;
    // Taken while the filter still counts as live, because GetLatency reads the field once the
    // flag is off. With a live latency of 256 and a stored 64, the filter goes on reporting 256.
    if (!live)
        latency = GetLiveLatency();
    liveLatency = live;
    NoteLatencyChange();
}

void CBaseCoreDSPFilter::Initialize(double newSampleRate, const CFilterInitConfig& config)
{
    // The old values are kept until the new ones are resolved, so the comparison is between final
    // counts: a request of -1 that resolves to the same 2 channels as before is no change.
    const double previousSampleRate = sampleRate;
    const int32_t previousConfiguration = selectedConfiguration;
    const int32_t previousInputs = inputChannels;
    const int32_t previousOutputs = outputChannels;
    const int32_t previousMaxBlockSize = maxBlockSize;

    // Must precede GetIOConfiguration, which looks the configuration up by this field.
    selectedConfiguration = config.selectedConfiguration;
    inputChannels = config.inputChannels;
    outputChannels = config.outputChannels;
    // A filter without process info has no layout to take or cut counts from: it keeps what
    // the record asks, read as none when negative.
    if (const IIOConfiguration* configuration = GetIOConfiguration())
    {
        const int32_t inputsCount = configuration->GetInputsInfo().GetCount();
        const int32_t outputsCount = configuration->GetOutputsInfo().GetCount();
        // With 2 inputs in the configuration, a request of -1 gives 2, 6 gives 2 and 1 stays 1.
        inputChannels = std::min(inputChannels < 0 ? inputsCount : inputChannels, inputsCount);
        outputChannels =
            std::min(outputChannels < 0 ? outputsCount : outputChannels, outputsCount);
    }
    // Matters when there is no configuration: a request of -1 is then still negative here and
    // becomes 0.
    inputChannels = std::max(inputChannels, 0);
    outputChannels = std::max(outputChannels, 0);
    sampleRate = newSampleRate;
    maxBlockSize = config.maxBlockSize;

    const bool changed = SampleRatesDiffer(previousSampleRate, sampleRate) ||
                         previousConfiguration != selectedConfiguration ||
                         previousInputs != inputChannels || previousOutputs != outputChannels ||
                         previousMaxBlockSize != maxBlockSize;
    // Called once the channel fields, sample rate and block size are all stored, since Setup sizes
    // its state from them.
    OnInitialize(config, changed);
    // The defaults follow OnInitialize, so OnInputsChanged can use the state that Setup has just
    // sized, and precede ResetState, which then runs with the default parameters in place.
    if (config.applyDefaults)
        PushDefaults();
    silenceCounter = 0;
    silenceMode = false;
    // With no signal seen, even an endless tail asks for no processing until a block with samples
    // goes through Process.
    signalSeen = false;
    ResetState();
}

void CBaseCoreDSPFilter::PushDefaults()
{
    CFilterProperties defaults;
    defaults.InitializeFrom(*this);
    // Goes through the virtual UpdateInputs, so an override that looks at other kinds of input
    // receives the defaults too.
    UpdateInputs(defaults);
}

void CBaseCoreDSPFilter::UpdateInputs(const IConstFilterProperties& inputs) noexcept
{
    if (HasChanges(inputs, kInputKindParams))
        OnInputsChanged(inputs.GetParamsValues());
}

const IIOConfiguration* CBaseCoreDSPFilter::GetIOConfiguration() const noexcept
{
    const IProcessInfo* processInfo = GetProcessInfo();
    if (processInfo == nullptr)
        return nullptr;
    return &GetIOConfigurationAt(*processInfo, selectedConfiguration);
}

int32_t CBaseCoreDSPFilter::GetConfigurationInputsCount() const noexcept
{
    const IIOConfiguration* configuration = GetIOConfiguration();
    return configuration == nullptr ? 0 : configuration->GetInputsInfo().GetCount();
}

bool CBaseCoreDSPFilter::IsProcessingRequired(const CProcessContext& context) noexcept
{
    const int32_t tailLength = GetTailLength();
    // A negative tail never ends, and a tail of 0 asks for nothing here. With a tail of 1000 and
    // silent blocks of 512, the counter reads 0, 512 and 1024 at successive blocks: the first two
    // are computed, the third is not.
    if (signalSeen && (tailLength < 0 || silenceCounter < tailLength))
        return true;
    if (IsProcessingAlwaysRequired())
        return true;
    return context.midiInput != nullptr && IsMIDIProcessingRequired() &&
           context.midiInput->GetCount() > 0;
}

void CBaseCoreDSPFilter::Process(const CProcessContext& context) noexcept
{
    // Every block that arrives through Process restarts the tail, whatever its samples hold.
    silenceCounter = 0;
    silenceMode = false;
    // A block of zero samples doesn't count as a signal, so it cannot start a tail by itself.
    signalSeen = signalSeen || context.samplesCount > 0;
    if (context.inputs != nullptr && context.outputs != nullptr)
    {
        // Needs both sides; a filter lacking inputs or outputs does its work in ProcessBlock
        // alone, which runs either way.
        ProcessAudio(*context.inputs, *context.outputs, context.samplesCount,
                     context.inputChanges);
    }
    ProcessBlock(context);
}

bool CBaseCoreDSPFilter::ProcessSilence(const CProcessContext& context) noexcept
{
    // Set before any hook runs, so that hooks asking IsInSilenceMode during this block get the
    // right answer.
    silenceMode = true;
    // Without outputs the block ends here: no hook is called and the silence counter stays where
    // it is.
    if (context.outputs == nullptr)
        return false;
    bool computed = false;
    if (IsProcessingRequired(context))
    {
        // One float stands for every silent sample: nothing is allocated for the block.
        CEmptyStreams silentInputs(GetConfigurationInputsCount(), context.samplesCount);
        ProcessAudio(silentInputs, *context.outputs, context.samplesCount, context.inputChanges);
        // The caller's context is constant, so a copy carries the silent inputs. They live on this
        // stack frame, so ProcessBlock must not keep the pointer after it returns.
        CProcessContext silentContext = context;
        silentContext.inputs = &silentInputs;
        ProcessBlock(silentContext);
        computed = true;
    }
    else
    {
        // The filter takes the block's current values before OnSilence and the next ones after it,
        // so its parameters keep up although nothing is computed. On the other path ProcessAudio
        // is handed the changes itself.
        if (context.inputChanges != nullptr)
            UpdateInputs(context.inputChanges->GetCurrent());
        OnSilence(context.samplesCount);
        ClearAudioStreams(*context.outputs, context.samplesCount);
        if (context.inputChanges != nullptr)
            UpdateInputs(context.inputChanges->GetNext());
    }
    // Advanced after the decision above, so a block is judged by the silence before it and not by
    // its own length.
    AdvanceSilenceCounter(context.samplesCount);
    return computed;
}

void CBaseCoreDSPFilter::AdvanceSilenceCounter(int32_t samplesCount) noexcept
{
    // The counter stops just below the largest value instead of wrapping to a negative count,
    // which would make an old tail audible again.
    if (samplesCount > 0 && silenceCounter < std::numeric_limits<int64_t>::max() - samplesCount)
        silenceCounter += samplesCount;
}

void CBaseCoreDSPFilter::DispatchOutputUpdate() noexcept
{
    UpdateOutputValues();
    OnOutputValuesUpdated();
}

// Shared empty outputs: created on first use, never written, one per operation.

const IConstOutputParamsValues& CBaseCoreDSPFilter::GetOutputParamsValues() const
{
    // One object serves every filter that keeps this base version, so its address says nothing
    // about which filter answered.
    static const CParamsValues empty;
    return empty;
}

const IConstOutputParamsValues& CBaseCoreDSPFilter::GetSecondOutputParamsValues() const
{
    static const CParamsValues empty;
    return empty;
}

const IConstOutputStringsValues& CBaseCoreDSPFilter::GetOutputStringsValues() const
{
    static const CDynamicStringsValues empty;
    return empty;
}

IOutputDirtyFlags& CBaseCoreDSPFilter::GetOutputStringsDirty()
{
    // Not constant, because the interface hands out a mutable reference, and shared between
    // filters: a filter with real string outputs has to override this together with
    // GetOutputStringsValues.
    static CEmptyDirtyFlags empty(0);
    return empty;
}

const IConstOutputCurvesValues& CBaseCoreDSPFilter::GetOutputCurvesValues() const
{
    static const CoreUtilities::TPointersValueVector<Math::IFunction> empty;
    return empty;
}

IOutputDirtyFlags& CBaseCoreDSPFilter::GetOutputCurvesDirty()
{
    static CEmptyDirtyFlags empty(0);
    return empty;
}

const IConstOutputSurfacesValues& CBaseCoreDSPFilter::GetOutputSurfacesValues() const
{
    static const CoreUtilities::TPointersValueVector<Math::IBinaryFunction> empty;
    return empty;
}

IOutputDirtyFlags& CBaseCoreDSPFilter::GetOutputSurfacesDirty()
{
    static CEmptyDirtyFlags empty(0);
    return empty;
}

const IConstOutputCustomPropertiesValues&
CBaseCoreDSPFilter::GetOutputCustomPropertiesValues() const
{
    static const CoreUtilities::TPointersValueVector<DataModel::Objects::IDynamicPropertyValue>
        empty;
    return empty;
}

IOutputDirtyFlags& CBaseCoreDSPFilter::GetOutputCustomPropertiesDirty()
{
    // Each kind has its own static, so the flags of custom properties are never the same object as
    // those of strings, curves or surfaces.
    static CEmptyDirtyFlags empty(0);
    return empty;
}

} // namespace Mirren::Audio::DSP
