// The spectrum analyzer's descriptions, set-up, audio-thread hand-over and curve publication.
#include "Mirren/Audio/DSP/Filters/SpectrumAnalyzer.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/SpectrumAnalyzerSettings.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/CoreUtilities/RandomGenerator.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeReal;

namespace SpectrumAnalyzerLocal
{

// The Max Spectrum's frequency axis is fixed whatever the configured range.
constexpr double kMaxCurveMinHz = 10.0;
constexpr double kMaxCurveMaxHz = 22000.0;
// Room for the curves replaced between two worker runs.
constexpr int32_t kDeferredItems = 128;

// The low end doubles as the default, since an axis has a range but no value of its own.
[[nodiscard]] CParamInfo Axis(const char* name, double min, double max, const char* unit)
{
    return CParamInfo(kParamTypeReal, min, max, min, name, unit, "");
}

} // namespace SpectrumAnalyzerLocal
} // namespace

// The member initialisers depend on their order: isMerging reads maxChannels, which is already
// held to at least 1. A count of 0 thus becomes one channel and turns merging off, even when the
// configuration asks for it.
CSpectrumAnalyzer::CSpectrumAnalyzer(const Config& config)
    : processInfo(CreateWithInputConfigurations(std::max(config.channelCount, 1))),
      maxChannels(std::max(config.channelCount, 1)), minFrequency(config.minFrequency),
      maxFrequency(config.maxFrequency), minGain(config.minGain),
      isMerging(config.mergeChannels && maxChannels > 1), isRandomOffset(config.frameOffset < 0.0),
      configuredOffset(config.frameOffset), isConnectedOnly(config.connectedOnly)
{
    SetInputParamsInfo(GetSpectrumAnalyzerParamsInfo());
    const int32_t signals = isMerging ? 1 : maxChannels;
    for (int32_t i = 0; i < signals; ++i)
    {
        analyzers.push_back(std::make_unique<Analyzer>());
        // A random offset is left at 0 here, because InitCurves draws it once for all analyzers.
        analyzers.back()->SetFrameOffset(isRandomOffset ? 0.0 : configuredOffset);
    }
    // This also sizes the curve containers, so it has to come before InitCurves, which walks them.
    BuildDescriptions(signals);
    InitCurves();
}

// Shown and pending curves are not shared with the source: the copy starts on its own flat curve,
// so each filter deletes only what it owns.
CSpectrumAnalyzer::CSpectrumAnalyzer(const CSpectrumAnalyzer& other)
    : CBaseCoreDSPFilter(other), processInfo(other.processInfo), maxChannels(other.maxChannels),
      minFrequency(other.minFrequency), maxFrequency(other.maxFrequency), minGain(other.minGain),
      isMerging(other.isMerging), isRandomOffset(other.isRandomOffset),
      configuredOffset(other.configuredOffset), isConnectedOnly(other.isConnectedOnly),
      mergeGain(other.mergeGain), workerPool(other.workerPool)
{
    {
        // The source's worker may be analysing right now: its analyzers are copied between runs.
        const std::unique_lock<std::mutex> hold = other.analysisRuns.HoldRuns();
        for (const std::unique_ptr<Analyzer>& analyzer : other.analyzers)
            analyzers.push_back(std::make_unique<Analyzer>(*analyzer));
    }
    // The size comes from the source's curves, not its analyzers, because Setup may have changed
    // the number of analyzers. A filter built for 4 unmerged channels and set up with 2 has 2
    // analyzers but still 8 curves.
    SizeCurves(static_cast<int>(other.curves.size()));
    InitCurves();
}

CSpectrumAnalyzer::~CSpectrumAnalyzer()
{
    // The worker goes first, since a run writes to the pending curves that are deleted next.
    background.ReleaseWorker();
    ReleasePendingCurves();
    for (Math::IFunction* curve : curves)
    {
        // The flat curve is a member and may fill many slots, so it must never reach delete.
        if (curve != &flatCurve)
            delete curve;
    }
}

const IConstFilterProductInfo* CSpectrumAnalyzer::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Spectrum Analyzer", "1.0",
                                         kEffectCopyright, "Spectrum Analyzer", kEffectCategory);
    return &info;
}

void CSpectrumAnalyzer::BuildDescriptions(int32_t signals)
{
    const CParamInfo gain = SpectrumAnalyzerLocal::Axis("Gain", minGain, 0.0, "dB");
    const CParamInfo frequency =
        SpectrumAnalyzerLocal::Axis("Frequency", minFrequency, maxFrequency, "Hz");
    const CParamInfo fixedFrequency =
        SpectrumAnalyzerLocal::Axis("Frequency", SpectrumAnalyzerLocal::kMaxCurveMinHz,
                                    SpectrumAnalyzerLocal::kMaxCurveMaxHz, "Hz");
    Core::CCharString name;
    for (int32_t k = 1; k <= signals; ++k)
    {
        // The order fixes the curve indices: signal k has its instant curve at 2(k − 1) and its
        // max curve right after. "Max Spectrum(2)" is therefore index 3, and UpdateOutputObjects
        // relies on the same layout.
        for (const bool isMax : {false, true})
        {
            const char* base = isMax ? "Max Spectrum" : "Instant Spectrum";
            if (signals == 1)
                name = base;
            else
                static_cast<void>(name.Format("%s(%d)", base, k));
            outputCurves.Add(DataModel::Objects::CCurveInfo(
                name.c_str(), "", isMax ? fixedFrequency : frequency, gain, nullptr));
        }
    }
    SizeCurves(2 * signals);
}

// Keeps the three containers at one length, as SetCurve uses the same index in each. The old
// pointers are overwritten without being deleted, so this is for construction only, before any
// slot owns a curve.
void CSpectrumAnalyzer::SizeCurves(int count)
{
    curves.assign(static_cast<size_t>(count), &flatCurve);
    curvesValues.GetPointers().SetCount(count, true);
    curvesDirty.SetCount(count, true);
}

void CSpectrumAnalyzer::InitCurves()
{
    for (int index = 0; index < static_cast<int>(curves.size()); ++index)
        SetCurve(index, &flatCurve);
    double offset = configuredOffset;
    if (isRandomOffset)
    {
        // One start delay shared by every analyzer, so that several analyzers in a session do
        // not all transform in the same block.
        CoreUtilities::CRandomGenerator random;
        offset = random.NextDouble(0.0, 1.0);
    }
    for (const std::unique_ptr<Analyzer>& analyzer : analyzers)
    {
        // The same level as flatCurve, so a slot without a published curve reads like an analyzer
        // at its floor.
        analyzer->SetFloorLevel(-200.0);
        if (isRandomOffset)
            analyzer->SetFrameOffset(offset);
    }
    background.ReserveItems(SpectrumAnalyzerLocal::kDeferredItems);
}

// Changes the owning list and the list that readers see together, and flags the slot as dirty. The
// previous curve is not freed: the caller must have queued it or know that it is the flat one.
void CSpectrumAnalyzer::SetCurve(int index, Math::IFunction* curve) noexcept
{
    curves[static_cast<size_t>(index)] = curve;
    curvesValues.GetPointers()[index] = curve;
    curvesDirty.GetAt(index).SetDirty();
}

// The pointer must have been queued as a Math::IFunction*, because the cast back from void* does
// not adjust the address of a derived type.
void CSpectrumAnalyzer::DeleteCurve(void* curve)
{
    delete static_cast<Math::IFunction*>(curve);
}

// Takes no lock, so the worker must have been released before. The slots stay in place as null,
// which makes a second call harmless.
void CSpectrumAnalyzer::ReleasePendingCurves()
{
    for (std::vector<Math::IFunction*>* pending : {&pendingInstantCurves, &pendingMaxCurves})
    {
        for (Math::IFunction*& curve : *pending)
        {
            delete curve;
            curve = nullptr;
        }
    }
}

void CSpectrumAnalyzer::Setup(const CFilterInitConfig& config, bool)
{
    // No run may be active while the analyzers, the buffers and the pending lists below change
    // size.
    background.ReleaseWorker();
    const int32_t channels = std::max(inputChannels, 0);
    if (isMerging)
    {
        // The worker multiplies the sum of the channels by this, so 4 channels give 0.25. With no
        // channels the gain stays 1 instead of dividing by zero.
        mergeGain = channels > 0 ? 1.0f / static_cast<float>(channels) : 1.0f;
    }
    else
    {
        // Analyzers added now start from the defaults.
        analyzers.resize(static_cast<size_t>(channels));
        for (std::unique_ptr<Analyzer>& analyzer : analyzers)
        {
            if (!analyzer)
                analyzer = std::make_unique<Analyzer>();
        }
    }
    background.Setup(channels, config.maxBlockSize, 2);
    background.PropagateInfo(*this);
    // With the worker released, the replaced curves still in the queue are deleted on this thread.
    background.RunPendingItems();
    ReleasePendingCurves();
    pendingInstantCurves.assign(analyzers.size(), nullptr);
    pendingMaxCurves.assign(analyzers.size(), nullptr);
    newCurvesReady = false;
    handOver.ResizeFor(*this);
    // Comes last, so that a run finds everything at its new size.
    background.EnsureWorker(
        &analysisCommand,
        workerPool != nullptr ? workerPool : System::CWorkerThreadsPool::GetBackgroundInstance());
}

void CSpectrumAnalyzer::ResetState() noexcept
{
    // Only leaves a request: the worker resets the analyzers at the start of its next run, before
    // it applies settings or samples.
    static_cast<void>(background.RequestReset());
}

void CSpectrumAnalyzer::TriggerWorker() noexcept
{
    if (System::IPoolWorkerTask* worker = background.GetWorker())
        static_cast<void>(worker->Trigger());
}

void CSpectrumAnalyzer::UpdateInputs(const IConstFilterProperties& inputs) noexcept
{
    if (handOver.Forward(background, inputs))
        TriggerWorker();
}

void CSpectrumAnalyzer::ProcessBlock(const CProcessContext& context) noexcept
{
    // With one analyzer per channel, a block with too few inputs is dropped whole. A merging
    // filter has no such minimum.
    if (!isMerging && context.inputs != nullptr &&
        context.inputs->GetCount() < static_cast<int>(analyzers.size()))
        return;
    const bool isChanged = handOver.ForwardBlock(background, context.inputChanges);
    bool isPushed = false;
    // While disconnected, the filter asks for a reset instead of pushing audio, so old sound does
    // not linger in the analyzers.
    if (isConnectedOnly && context.connected == 0)
        static_cast<void>(background.RequestReset());
    else
        isPushed = background.PushBlock(context);
    if (isChanged || isPushed)
        TriggerWorker();
}

void CSpectrumAnalyzer::OnSilence(int32_t samplesCount) noexcept
{
    static_cast<void>(background.SkipSamples(samplesCount));
}

void CSpectrumAnalyzer::UpdateOutputObjects()
{
    System::CCriticalSection& lock = background.GetCallsLock();
    // The worker is publishing: the curves wait for the next update.
    if (!lock.TryLock())
        return;
    bool isQueued = false;
    // Puts a curve in a slot once the old one is queued for the worker to delete. If the queue has
    // no room it returns false and changes nothing, so the caller still owns the new curve.
    auto replace = [this, &isQueued](int index, Math::IFunction* curve)
    {
        Math::IFunction* const old = curves[static_cast<size_t>(index)];
        if (old != &flatCurve)
        {
            if (!background.HasItemRoom(1) || !background.EnqueueItem(old, &DeleteCurve))
                return false;
            isQueued = true;
        }
        SetCurve(index, curve);
        return true;
    };
    if (newCurvesReady)
    {
        bool isComplete = true;
        // The second bound matters when Setup was given more channels than the constructor
        // described: those analyzers have no slots. Analyzer 1 fills slots 2 and 3.
        for (size_t i = 0; i < pendingInstantCurves.size() && 2 * i + 1 < curves.size(); ++i)
        {
            Math::IFunction** pending[2] = {&pendingInstantCurves[i], &pendingMaxCurves[i]};
            for (int side = 0; side < 2; ++side)
            {
                if (*pending[side] == nullptr)
                    continue;
                if (!replace(static_cast<int>(2 * i) + side, *pending[side]))
                    isComplete = false;
                else
                    *pending[side] = nullptr;
            }
        }
        // Stays set if a curve found no room, so the next update tries the remaining ones again.
        newCurvesReady = !isComplete;
    }
    // Channels left without an analyzer by the last set-up show the floor.
    for (size_t index = isMerging ? curves.size() : 2 * analyzers.size(); index < curves.size();
         ++index)
    {
        // Slots that are already flat are skipped, or every update would mark them dirty again.
        if (curves[index] != &flatCurve)
            static_cast<void>(replace(static_cast<int>(index), &flatCurve));
    }
    // Released before the trigger, because a run takes this lock to publish.
    lock.Unlock();
    // The run deletes the queued curves even when no new audio has arrived.
    if (isQueued)
        TriggerWorker();
}

void CSpectrumAnalyzer::WaitUntilAnalysed()
{
    // Inputs still held are passed on first, so that the run waited for can take them in.
    static_cast<void>(handOver.ForwardHeld(background));
    analysisRuns.WaitForFreshRun(background.GetWorker());
}

} // namespace Mirren::Audio::DSP::Filters
