// The spectrum analyzer's worker: takes the pending audio and settings, runs the analyzers and
// hands new curves to the thread that reads the outputs. Runs on the background pool, one run
// at a time per analyzer filter.
#include "Mirren/Audio/DSP/Filters/SpectrumAnalyzer.h"

#include "Mirren/Audio/DSP/Filters/SpectrumAnalyzerSettings.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/Math/FunctionMTRefCountProxy.h"
#include "Mirren/Math/LUTFunction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace SpectrumAnalyzerWorkerLocal
{

// The curves always reach this far, whatever the rate.
constexpr double kMaxDisplayHz = 22000.0;
// Below this fall (dB per sample) the max-hold curve counts as holding for ever.
constexpr double kMinDecay = 1e-5;

using CurveTable = Core::TSplineLookupTable<double>;

[[nodiscard]] Math::IFunction* ShareCurve(const CurveTable& table)
{
    auto* curve = new Math::TLUTFunction<CurveTable>();
    curve->GetTable() = table;
    return new Math::CFunctionMTRefCountProxy(curve);
}

} // namespace SpectrumAnalyzerWorkerLocal
} // namespace

void CSpectrumAnalyzer::RunAnalysis()
{
    const CWorkerRuns::CRun run(analysisRuns);
    background.AcquireSamples(0);
    const CBackgroundProcessingState::CTransferBuffer& buffer = background.GetWorkerBuffer();
    if (buffer.isResetRequested)
    {
        for (const std::unique_ptr<Analyzer>& analyzer : analyzers)
            analyzer->Reset();
    }
    ApplySettings(buffer.properties);
    background.ReleaseWorkerValues();
    background.FlushTarget();
    AnalyseSamples(buffer);
    PublishCurves();
    background.RunPendingItems();
}

void CSpectrumAnalyzer::ApplySettings(const IConstFilterProperties& values)
{
    CAnalyzerSettings settings;
    if (!ReadAnalyzerSettings(values, sampleRate, settings))
        return;
    for (const std::unique_ptr<Analyzer>& analyzer : analyzers)
    {
        analyzer->Setup(sampleRate, settings.fftSize, settings.attackSamples,
                        settings.releaseSamples, settings.frameCount,
                        SpectrumAnalyzerWorkerLocal::kMaxDisplayHz);
        analyzer->SetAbsoluteThreshold(settings.absThresholdDb);
        analyzer->SetRelativeThreshold(settings.relThreshold);
        analyzer->SetMaxDecay(settings.maxDecay);
    }
    if (analyzers.empty())
        return;
    // A signal stays visible while the release and the max-hold fall take it down to the floor,
    // plus the two transforms it takes to appear.
    const Analyzer& first = *analyzers.front();
    const double floorDb = std::fabs(first.GetFloorLevel());
    const double release = std::trunc(floorDb * first.GetReleaseSamples() * 0.05);
    const double fall = first.GetMaxDecay() > SpectrumAnalyzerWorkerLocal::kMinDecay
                            ? std::trunc(floorDb / first.GetMaxDecay())
                            : 0.0;
    const double total = std::max(release, fall) + 2.0 * first.GetFFTSize();
    tailLength.store(
        static_cast<int32_t>(std::min<double>(total, std::numeric_limits<int32_t>::max())),
        std::memory_order_release);
}

void CSpectrumAnalyzer::AnalyseSamples(
    const CBackgroundProcessingState::CTransferBuffer& buffer) noexcept
{
    const int32_t count = buffer.samplesCount;
    if (count <= 0)
        return;
    if (buffer.isTimeOnly)
    {
        for (const std::unique_ptr<Analyzer>& analyzer : analyzers)
            analyzer->SkipSamples(count);
        return;
    }
    const IConstAudioStreams& streams = buffer.streams;
    const int channels = streams.GetCount();
    if (isMerging)
    {
        if (analyzers.empty() || channels == 0)
            return;
        for (int32_t k = 0; k < count; ++k)
        {
            float sum = 0.0f;
            for (int channel = 0; channel < channels; ++channel)
                sum += streams.GetAt(channel).GetData()[k];
            analyzers.front()->PushSample(sum * mergeGain);
        }
        return;
    }
    for (int channel = 0; channel < channels && channel < static_cast<int>(analyzers.size());
         ++channel)
    {
        const float* samples = streams.GetAt(channel).GetData();
        Analyzer& analyzer = *analyzers[static_cast<size_t>(channel)];
        for (int32_t k = 0; k < count; ++k)
            analyzer.PushSample(samples[k]);
    }
}

void CSpectrumAnalyzer::PublishCurves()
{
    std::vector<Math::IFunction*> instant(analyzers.size(), nullptr);
    std::vector<Math::IFunction*> held(analyzers.size(), nullptr);
    bool isAny = false;
    for (size_t i = 0; i < analyzers.size(); ++i)
    {
        if (!analyzers[i]->UpdateCurves())
            continue;
        instant[i] = SpectrumAnalyzerWorkerLocal::ShareCurve(analyzers[i]->GetInstantCurve());
        held[i] = SpectrumAnalyzerWorkerLocal::ShareCurve(analyzers[i]->GetMaxCurve());
        isAny = true;
    }
    if (!isAny)
        return;
    {
        const Core::CScopedLock lock(&background.GetCallsLock());
        for (size_t i = 0; i < instant.size() && i < pendingInstantCurves.size(); ++i)
        {
            if (instant[i] == nullptr)
                continue;
            // The superseded ones were never shown: they go after the lock.
            std::swap(pendingInstantCurves[i], instant[i]);
            std::swap(pendingMaxCurves[i], held[i]);
        }
        newCurvesReady = true;
    }
    for (size_t i = 0; i < instant.size(); ++i)
    {
        delete instant[i];
        delete held[i];
    }
}

} // namespace Mirren::Audio::DSP::Filters
