// The spectrum analyzer: the power spectrum of every input channel (or of their average), with
// attack and release and a max-hold curve, computed off the audio thread and published as
// curves of level in dB over frequency.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/FFTAnalyzer.h"
#include "Mirren/Audio/DSP/BackgroundProcessingState.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/InputsHandOver.h"
#include "Mirren/Audio/DSP/Filters/WorkerRuns.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"
#include "Mirren/CoreUtilities/PointersValueVector.h"
#include "Mirren/Math/ConstantFunction.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::System
{
class CWorkerThreadsPool;
}

namespace Mirren::Audio::DSP::Filters
{

// Inputs 1 … N, no outputs; seven parameters (SpectrumAnalyzerSettings.h). Curves "Instant
// Spectrum" and "Max Spectrum" per analysed signal, "(k)" appended per channel unless merged.
// The audio thread only copies blocks into the background state and triggers the worker on the
// background pool; the thread that reads the outputs takes new curves under the hand-over lock
// without waiting for it. Set-up, Clone and destruction come from a thread that processes
// nothing meanwhile.
class CSpectrumAnalyzer : public CBaseCoreDSPFilter
{
public:
    using Analyzer = Algorithm::TFFTAnalyzer<float, double, Core::TSplineLookupTable<double>>;

    struct Config
    {
        int32_t channelCount = 1;
        // The range of the Instant Spectrum's frequency axis description.
        double minFrequency = 20.0;
        double maxFrequency = 22000.0;
        // The low end of both curves' level axis description.
        double minGain = -120.0;
        // One analyzer of the channels' average; ignored for one channel.
        bool mergeChannels = true;
        // The first frame's start delay as a fraction of the transform; negative for one
        // random fraction.
        double frameOffset = -1.0;
        // Audio is taken only while the host's output is connected.
        bool connectedOnly = true;
    };

    explicit CSpectrumAnalyzer(const Config& config);
    // Settings and analyzers with their state; its own worker, a new random offset.
    CSpectrumAnalyzer(const CSpectrumAnalyzer& other);
    CSpectrumAnalyzer& operator=(const CSpectrumAnalyzer&) = delete;
    ~CSpectrumAnalyzer() override;

    [[nodiscard]] IFilter* Clone() const override { return new CSpectrumAnalyzer(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // Not RT, before Initialize: the pool of the analysis worker; null for the process-wide
    // background pool. It must outlive the filter.
    void SetWorkerPool(System::CWorkerThreadsPool* pool) noexcept { workerPool = pool; }

    // RT.
    void UpdateInputs(const IConstFilterProperties& inputs) noexcept override;
    // The worker writes it: the longest time a signal stays visible.
    [[nodiscard]] int32_t GetTailLength() const noexcept override
    {
        return tailLength.load(std::memory_order_acquire);
    }
    // Takes the newest curves; curves of channels without an analyzer read the floor.
    void UpdateOutputObjects() override;
    [[nodiscard]] const IConstOutputCurvesValues& GetOutputCurvesValues() const override
    {
        return curvesValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputCurvesDirty() override { return curvesDirty; }

    [[nodiscard]] bool IsMerging() const noexcept { return isMerging; }
    // Not RT, while no block runs: waits until the worker has analysed everything handed over
    // so far (tests, offline rendering).
    void WaitUntilAnalysed();

protected:
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;
    void OnSilence(int32_t samplesCount) noexcept override;

private:
    static void DeleteCurve(void* curve);

    void BuildDescriptions(int32_t signals);
    void SizeCurves(int count);
    void InitCurves();
    void SetCurve(int index, Math::IFunction* curve) noexcept;
    void TriggerWorker() noexcept;
    void ReleasePendingCurves();
    // On the worker.
    void RunAnalysis();
    void ApplySettings(const IConstFilterProperties& values);
    void AnalyseSamples(const CBackgroundProcessingState::CTransferBuffer& buffer) noexcept;
    void PublishCurves();

    CProcessInfo processInfo;
    int32_t maxChannels = 1;
    double minFrequency = 20.0;
    double maxFrequency = 22000.0;
    double minGain = -120.0;
    bool isMerging = false;
    bool isRandomOffset = false;
    double configuredOffset = 0.0;
    bool isConnectedOnly = true;
    float mergeGain = 1.0f;

    System::CWorkerThreadsPool* workerPool = nullptr;
    CBackgroundProcessingState background;
    Core::TCommand<CSpectrumAnalyzer> analysisCommand{this, &CSpectrumAnalyzer::RunAnalysis};
    CInputsHandOver handOver;
    // The worker's while it runs.
    std::vector<std::unique_ptr<Analyzer>> analyzers;
    std::atomic<int32_t> tailLength{0};

    // Guarded by the hand-over lock.
    std::vector<Math::IFunction*> pendingInstantCurves;
    std::vector<Math::IFunction*> pendingMaxCurves;
    bool newCurvesReady = false;

    // Shown until a curve is published; never queued for release.
    Math::CConstantFunction flatCurve{-200.0};
    std::vector<Math::IFunction*> curves;
    CoreUtilities::TPointersValueVector<Math::IFunction> curvesValues;
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> curvesDirty;

    // Mutable: a copy holds the source's runs out while it reads the analyzers.
    mutable CWorkerRuns analysisRuns;
};

} // namespace Mirren::Audio::DSP::Filters
