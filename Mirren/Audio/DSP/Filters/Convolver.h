// The convolution effect: every channel convolved with an impulse response loaded from an audio
// file, shaped and partitioned in the background and swapped in between blocks with a 40 ms
// crossfade.
#pragma once

#include "Mirren/Audio/DSP/BackgroundProcessingState.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/DynamicAudioStream.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/Filters/ConvolverProcessCommand.h"
#include "Mirren/Audio/DSP/InputsHandOver.h"
#include "Mirren/Audio/DSP/Filters/WorkerRuns.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/CoreUtilities/Collection.h"
#include "Mirren/CoreUtilities/PointersValueVector.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace fftconvolver
{
class TwoStageFFTConvolver;
}

namespace Mirren::Math
{
class IFunction;
}

namespace Mirren::System
{
class CWorkerThreadsPool;
class IWaitablePoolWorkerTask;
} // namespace Mirren::System

namespace Mirren::Audio::DSP
{
class IAudioData;
}

namespace Mirren::Audio::DSP::Filters
{

// Eleven parameters shape the response held in custom property 0 (see ConvolverInfos.h); the
// outputs are "IR Length" (second output group) and the curves "Waveform" and "Spectrum".
// n in / n out for n = 1 … the channel count given; a channel without a response (a mono
// response convolves every channel) passes through. No latency; the tail is the longest trimmed
// response in use.
//
// Threads: the audio thread calls UpdateInputs, Process and the output updates; set-up, Reset,
// Clone and destruction come from one other thread while no block runs. The preparation job
// runs on the background pool; the channels are convolved in parallel on the audio pool, whose
// tasks the audio thread takes back when no worker has claimed them and spins for (never sleeps
// on) while a worker runs them. The audio thread never allocates, frees or waits for the job: it
// only tries the hand-over lock and hands replaced engines and curves to the job for deletion.
class CConvolver : public CBaseCoreDSPFilter
{
public:
    explicit CConvolver(int32_t channelsCount);
    // The configuration and the input values; no engines, the initial curves.
    CConvolver(const CConvolver& other);
    CConvolver& operator=(const CConvolver&) = delete;
    ~CConvolver() override;

    [[nodiscard]] IFilter* Clone() const override { return new CConvolver(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // Not RT, before Initialize: the pools for the channel commands and far tails (audio) and
    // for the preparation (background); null restores the process-wide one. Both must outlive
    // the filter.
    void SetWorkerPools(System::CWorkerThreadsPool* audio, System::CWorkerThreadsPool* background);

    // Not RT: the set-up of IFilter, with the preparation's task withdrawn first (waiting for a
    // run in progress), since a run reads the rate, block size and engine slots the set-up
    // writes; Setup registers it again.
    void Initialize(double sampleRate, const CFilterInitConfig& config) override;
    // RT: hands the changes to the preparation and triggers it.
    void UpdateInputs(const IConstFilterProperties& inputs) noexcept override;
    // RT: publishes the newest prepared curves; the replaced ones go to the job for deletion.
    void UpdateOutputObjects() override;

    [[nodiscard]] const IConstOutputParamsValues& GetSecondOutputParamsValues() const override
    {
        return lengthValue;
    }
    [[nodiscard]] const IConstOutputCurvesValues& GetOutputCurvesValues() const override
    {
        return curvesValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputCurvesDirty() override { return curvesDirty; }

    // Not RT: waits until the preparation has handled every change handed over so far (tests,
    // offline rendering). The next block takes the result.
    void WaitUntilPrepared();

protected:
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;
    void UpdateOutputValues() noexcept override;

private:
    // Lets the tests hold the hand-over lock and fill the deferred-deletion list, as a
    // publishing job and objects waiting for it do.
    friend class CConvolverTestAccess;
    using Engine = fftconvolver::TwoStageFFTConvolver;
    using EngineSet = std::vector<Engine*>;
    static constexpr int kCurvesCount = 2;

    static void DeleteEngine(void* engine);
    static void DeleteCurve(void* curve);

    void InitializeOutputs();
    void DeleteTasks();
    void DeleteEngines(EngineSet& engines);
    [[nodiscard]] bool TakePendingSet() noexcept;
    void UpdateTail() noexcept;
    void RunCommands(int32_t commandsCount, bool isParallel) noexcept;
    void ConvolveChannels(const CProcessContext& context) noexcept;
    void CrossfadeChannels(const CProcessContext& context) noexcept;
    void TriggerPreparation() noexcept;

    // The background job (ConvolverPreparation.cpp).
    void PrepareImpulseResponse();
    [[nodiscard]] bool RebuildResponse();
    [[nodiscard]] std::unique_ptr<Engine> MakeEngine(const IAudioData& data, int channel);
    void PublishEngines(EngineSet& engines);
    void PublishCurves(Math::IFunction* waveform, Math::IFunction* spectrum, int32_t length);

    CProcessInfo processInfo;
    System::CWorkerThreadsPool* audioPool = nullptr;
    System::CWorkerThreadsPool* backgroundPool = nullptr;
    CBackgroundProcessingState background;
    Core::TCommand<CConvolver> prepareCommand{this, &CConvolver::PrepareImpulseResponse};
    CInputsHandOver handOver;
    // The job's own snapshot of every input.
    CFilterProperties jobInputs;

    // The current set and the old one, kept alive for the crossfade.
    EngineSet sets[2];
    int currentSet = 0;
    // Written by the job under the hand-over lock.
    EngineSet pendingSet;
    uint32_t generation = 0;
    Math::IFunction* pendingWaveform = nullptr;
    Math::IFunction* pendingSpectrum = nullptr;
    std::atomic<int32_t> preparedLength{0};
    // The audio thread's.
    uint32_t takenGeneration = 0;
    float crossfadeGain = 1.0f;
    float crossfadeStep = 0.0f;
    bool isAudioFlowing = false;

    int32_t blockSize = 0;
    double setupRate = 0.0;
    std::vector<CDynamicAudioStream> tempStreams;
    std::vector<CConvolverProcessCommand> commands;
    std::vector<std::unique_ptr<System::IWaitablePoolWorkerTask>> commandTasks;
    std::vector<bool> isCommandPosted;

    CWorkerRuns preparationRuns;

    CParamsValues lengthValue{1};
    Math::IFunction* curves[kCurvesCount] = {nullptr, nullptr};
    CoreUtilities::TPointersValueVector<Math::IFunction> curvesValues{kCurvesCount};
    CoreUtilities::TCollection<Core::CDirty, Core::IDirty> curvesDirty{kCurvesCount};
};

} // namespace Mirren::Audio::DSP::Filters
