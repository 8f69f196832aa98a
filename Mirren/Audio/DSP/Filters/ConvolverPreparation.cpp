// The convolver's background job: takes the input changes, prepares the response, builds one
// engine per channel and publishes engines and curves for the audio thread under the hand-over
// lock. Runs on the background pool, one run at a time per convolver.
#include "Mirren/Audio/DSP/Filters/Convolver.h"

#include "Mirren/Audio/DSP/AudioData.h"
#include "Mirren/Audio/DSP/AudioDataInterfaces.h"
#include "Mirren/Audio/DSP/Filters/BgFFTConvolver.h"
#include "Mirren/Audio/DSP/Filters/ImpulseResponsePreparation.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/AudioDataCurve.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/FunctionMTRefCountProxy.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Filters
{

// Turns the current parameters and response property into one convolution engine per channel and
// two display curves. Each run pulls changed inputs into jobInputs and calls RebuildResponse only
// if something in them is dirty; MakeEngine then builds the engines, and PublishEngines and
// PublishCurves swap the results into the pending members. Building and deleting happen outside
// the calls lock, so it is held only for pointer swaps and counters. The dirty flags are cleared
// after a successful rebuild only, so a run that finds no value object leaves its changes for the
// next one.
void CConvolver::PrepareImpulseResponse()
{
    const CWorkerRuns::CRun run(preparationRuns);
    background.AcquireSamples(0);
    static_cast<void>(jobInputs.CopyChangedFrom(background.GetWorkerBuffer().properties));
    background.ReleaseWorkerValues();
    background.FlushTarget();
    if (HasChanges(jobInputs) && RebuildResponse())
        jobInputs.ClearDirty();
    background.RunPendingItems();
}

bool CConvolver::RebuildResponse()
{
    const auto& properties = jobInputs.GetCustomPropertiesValues();
    SharedCustomProperty* value = properties.GetCount() > 0 ? properties.GetAt(0) : nullptr;
    // No value object at all: the previous response stays.
    if (value == nullptr)
        return false;
    const CImpulseResponseSettings settings =
        ReadImpulseResponseSettings(jobInputs.GetParamsValues());
    // The cast relies on the interface id: the pointer returned for kAudioDataInterfaceId must be
    // an IAudioData.
    const auto* source =
        static_cast<const IAudioData*>(value->Get().GetInterface(kAudioDataInterfaceId));
    CPreparedImpulseResponse prepared = PrepareImpulseResponseData(source, settings, sampleRate);
    const IAudioData* data = prepared.data;
    const int dataChannels = data != nullptr ? data->GetStreams().GetCount() : 0;

    // Slots beyond the response's channels stay null unless it is mono: a two-channel response in
    // a four-channel set fills slots 0 and 1 and leaves 2 and 3 empty.
    std::vector<std::unique_ptr<Engine>> made(pendingSet.size());
    int32_t longest = 0;
    for (size_t j = 0; j < made.size() && static_cast<int>(j) < dataChannels; ++j)
    {
        made[j] = MakeEngine(*data, static_cast<int>(j));
        longest = std::max(longest, static_cast<int32_t>(made[j]->GetIRLength()));
    }
    // A mono response convolves every channel; the copies run their far tails in place.
    for (size_t j = 1; dataChannels == 1 && made[0] && j < made.size(); ++j)
    {
        made[j] = std::make_unique<Engine>();
        made[j]->CopyFrom(*made[0]);
    }
    // The raw set is allocated before any engine is released, so a failed allocation here still
    // frees all engines through made.
    EngineSet engines(made.size(), nullptr);
    for (size_t j = 0; j < made.size(); ++j)
        engines[j] = made[j].release();
    PublishEngines(engines);

    // longest is the greatest engine length, not the prepared length; at zero there is nothing to
    // transform and the constant below takes over.
    Math::IFunction* spectrum = nullptr;
    if (dataChannels > 0 && longest > 0)
        spectrum =
            new Math::CFunctionMTRefCountProxy(MakeSpectrumCurve(*data, longest, sampleRate));
    Math::IFunction* waveform = nullptr;
    if (data != nullptr)
    {
        auto curve = std::make_unique<CAudioDataCurve>();
        // Data made by the preparation passes to the curve, which is why the engines and the
        // spectrum are built first. Otherwise the clip belongs to the property value, and the
        // curve is given that value as its holder.
        if (prepared.ownedData)
            curve->SetAudioData(prepared.ownedData.release());
        else
            curve->SetAudioDataHolder(value);
        curve->SetMaxSamplesCount(prepared.length);
        waveform = new Math::CFunctionMTRefCountProxy(curve.release());
    }
    // Constants stand in for absent curves, 1 for the spectrum and 0 for the waveform, so that
    // PublishCurves replaces both old curves even when the response is empty.
    if (spectrum == nullptr)
        spectrum = new Math::CConstantFunction(1.0);
    if (waveform == nullptr)
        waveform = new Math::CConstantFunction(0.0);
    PublishCurves(waveform, spectrum, prepared.length);
    return true;
}

auto CConvolver::MakeEngine(const IAudioData& data, int channel) -> std::unique_ptr<Engine>
{
    // Trimming is per channel, so channels of one response may get different tail blocks and
    // engine types.
    const int32_t length = GetTrimmedLength(data, channel);
    // A tail block that holds the whole response leaves only the head stage.
    const int32_t tailBlockSize = IsOneStageResponse(blockSize, length)
                                      ? std::max(blockSize, length)
                                      : GetTailBlockSize(blockSize, length);
    std::unique_ptr<Engine> engine;
    if (NeedsBackgroundTail(length, tailBlockSize))
    {
        System::CWorkerThreadsPool* pool =
            audioPool != nullptr ? audioPool : System::CWorkerThreadsPool::GetInstance();
        engine = std::make_unique<CBgFFTConvolver>(*pool);
    }
    else
    {
        engine = std::make_unique<Engine>();
    }
    const IAudioStream& stream = data.GetStreams().GetAt(channel);
    // A stride below 1 becomes 1; a negative one would turn into a huge step in the cast to
    // size_t.
    const int increment = std::max(stream.GetIncrement(), 1);
    static_cast<void>(engine->Init(static_cast<size_t>(blockSize),
                                   static_cast<size_t>(tailBlockSize), stream.GetData(),
                                   static_cast<size_t>(length), static_cast<size_t>(increment)));
    return engine;
}

void CConvolver::PublishEngines(EngineSet& engines)
{
    EngineSet replaced(engines.size(), nullptr);
    {
        const Core::CScopedLock lock(&background.GetCallsLock());
        for (size_t j = 0; j < engines.size() && j < pendingSet.size(); ++j)
        {
            // The old engine is kept for deletion after the lock, and the caller's entry is
            // cleared because ownership has moved to pendingSet.
            replaced[j] = pendingSet[j];
            pendingSet[j] = engines[j];
            engines[j] = nullptr;
        }
        // Counted under the same lock as the swap, so whoever holds it sees a set and its matching
        // generation.
        ++generation;
    }
    // Never taken by the audio thread, so they go here rather than through the deferred list.
    DeleteEngines(replaced);
}

void CConvolver::PublishCurves(Math::IFunction* waveform, Math::IFunction* spectrum, int32_t length)
{
    Math::IFunction* replacedWaveform = nullptr;
    Math::IFunction* replacedSpectrum = nullptr;
    {
        const Core::CScopedLock lock(&background.GetCallsLock());
        replacedWaveform = pendingWaveform;
        replacedSpectrum = pendingSpectrum;
        pendingWaveform = waveform;
        pendingSpectrum = spectrum;
        // An acquire load that reads this length also sees the writes made before the store.
        preparedLength.store(length, std::memory_order_release);
    }
    // Deleting null does nothing, so a slot that was still empty needs no check.
    delete replacedWaveform;
    delete replacedSpectrum;
}

} // namespace Mirren::Audio::DSP::Filters
