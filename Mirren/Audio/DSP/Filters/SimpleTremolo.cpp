// The tremolo: parameters, the oscillators' rates and offsets, the frame arithmetic and the
// block with its tempo lock.
#include "Mirren/Audio/DSP/Filters/SimpleTremolo.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/ModulationParams.h"
#include "Mirren/Audio/DSP/Filters/ProcessedChannels.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/FunctionPositionMapper.h"
#include "Mirren/DataModel/LinearPositionMapper.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;

namespace SimpleTremoloLocal
{

// Scales each processed channel by the square of a gain that its own sine oscillator moves.
// Parameter sets and ramp steps both pass through ReadValues into records; UpdateModulation then
// turns record 0 and the tempo lock into a rate and phase offset per oscillator, and ProcessFrame
// steps the oscillators sample by sample. ProcessBlock places the tempo lock between preparing the
// block and running its frames, so a change of tempo already counts in that block. The oscillator
// list is empty until Setup fills it, and the methods that use it allow for that.
constexpr int32_t kParamsCount = 7;
constexpr int32_t kTableSize = 4096;

[[nodiscard]] CParamValueToText* Text(const char* format)
{
    return new CParamValueToText(format, false, "{value}");
}

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    // Built once and shared by all instances. The order matters to ReadValues, which takes depth
    // from index 0 and passes the indices 1 and 3 to the inherited reader.
    static const CParamInfos infos = []
    {
        using Math::FunctionsLibrary::NormExp2;
        using Math::FunctionsLibrary::NormLog2;
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 50.0, "Depth", "%", "", Text("%.0f")));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 20.0, 5.0, "Rate", "Hz", "", Text("%.2f"),
                              new DataModel::Objects::CFunctionPositionMapper(
                                  kParamTypeReal, 0.0, 20.0,
                                  Math::TFunction<&NormExp2>::GetInstance()->Clone(),
                                  Math::TFunction<&NormLog2>::GetInstance()->Clone())));
        // The linear mapper gets its range ends highest first, the reverse of the order used for
        // Rate above. The default of 13 is an index into the rate names and moves to another rate
        // if the list is reordered.
        result.Add(CParamInfo(kParamTypeInteger, 0.0, Algorithm::kLFOSyncRatesCount - 1, 13.0,
                              "Sync Rate", "", "",
                              new CEnumToText(Algorithm::kLFOSyncRateNames, 0, false),
                              new DataModel::Objects::CLinearPositionMapper(
                                  kParamTypeInteger, Algorithm::kLFOSyncRatesCount - 1, 0.0)));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "Spread", "%", "", Text("%.0f")));
        result.Add(CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "Sync", "", "",
                              new CEnumToText("Off;On", 0, false)));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "Dephase", "%", "", Text("%.0f")));
        result.Add(CParamInfo(kParamTypeReal, -20.0, 20.0, 0.0, "Gain", "dB", "", Text("%+.1f")));
        return result;
    }();
    return infos;
}

[[nodiscard]] const CParamInfos& GetOutputInfos()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        // The range matches the scaling at the end of UpdateOutputValues.
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "LFO", "%"));
        return result;
    }();
    return infos;
}

} // namespace SimpleTremoloLocal
} // namespace

CSimpleTremolo::CSimpleTremolo() : CSimpleTremolo(Config()) {}

CSimpleTremolo::CSimpleTremolo(const Config& config)
    : processInfo(CreateWithConfigurations(config.channelsCount))
{
    // Sized for the configured maximum until Setup knows the channel counts in use.
    area.ConstructFilterChannelArrays<double>({config.channelsCount, config.channelsCount, 0});
    SetInputParamsInfo(SimpleTremoloLocal::GetParamsInfo());
    secondOutputParams.CopyFrom(SimpleTremoloLocal::GetOutputInfos());
}

const IConstFilterProductInfo* CSimpleTremolo::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Tremolo", "1.1", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CSimpleTremolo::ReadValues(const Containers::IConstValueVector<double>& values,
                                int32_t record) noexcept
{
    // An incomplete set leaves the record as it was. This holds for the settings and for ramp
    // steps alike.
    if (values.GetCount() != SimpleTremoloLocal::kParamsCount)
        return;
    Values& target = records[static_cast<size_t>(record)];
    target.Read(values, 1, 3);
    // Halved because the oscillator swings over a range of 2, from -1 to 1: 50 % is stored as
    // 0.25. The scaling has no offset, so it fits the per-sample steps as well.
    target.depth = values.GetAt(0) * 0.01 * 0.5;
}

void CSimpleTremolo::AdvanceRamps(int32_t orders) noexcept
{
    AdvanceRecords(records, orders);
}

void CSimpleTremolo::LoadRamps(const IConstVariations& variations) noexcept
{
    // Steps go through the same conversion as the settings, with the ramp order as the record
    // index, so both stay in the same units.
    LoadRampRecords(
        records, variations,
        [this](const auto& values, int32_t order) { ReadValues(values, order); });
}

void CSimpleTremolo::UpdateModulation() noexcept
{
    // Without oscillators the spread below would be divided by zero, and without a sample rate no
    // phase increment can be formed.
    if (oscillators.empty() || sampleRate == 0.0)
        return;
    const Values& values = records[0];
    const double rate = LFORateHz(values.rate, values.sync, values.syncIndex, tempoSync);
    const auto count = static_cast<int32_t>(oscillators.size());
    // The channels sit one width apart, starting half a width below the common phase. With a
    // spread value of 1 and two channels the width is 0.5 and the offsets are -0.25 and 0.25.
    const double width = static_cast<float>(values.spread / count);
    // Dephase is a shift against the beat, so it drops out when sync is 0 and counts in full when
    // sync is 1.
    const double phaseTerm = values.sync * values.dephase * values.sync;
    for (int32_t index = 0; index < count; ++index)
    {
        SetLFOMotion(oscillators[static_cast<size_t>(index)],
                     phaseTerm - width * 0.5 + index * width, rate, sampleRate);
    }
}

void CSimpleTremolo::ProcessFrame(double* channels) noexcept
{
    const Values& values = records[0];
    // Taken once for the whole frame, so that all channels get the same correction; with sync at 0
    // a free-running oscillator gets none.
    const double syncOffset = tempoSync.smoothedOffset * values.sync;
    const auto count = static_cast<int32_t>(oscillators.size());
    for (int32_t index = 0; index < count; ++index)
    {
        const auto value =
            static_cast<float>(oscillators[static_cast<size_t>(index)].Step(syncOffset));
        // The oscillator's peak leaves the signal at full level and the rest of the cycle only
        // lowers it. At a depth of 50 % the trough gives (-1 - 1) × 0.25 + 1 = 0.5, squared below
        // to 0.25; at 100 % it reaches 0.
        const double gain = static_cast<double>(value - 1.0f) * values.depth + 1.0;
        channels[index] = gain * gain * values.gain * channels[index];
    }
    // Moves once per frame, after the channel loop; inside the loop its speed would depend on the
    // channel count and the channels would see different offsets.
    tempoSync.Smooth();
}

void CSimpleTremolo::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    if (sampleRate == 0.0)
        return;
    ReadValues(values, 0);
    // Runs even if ReadValues turned the set down, and then only repeats the settings in force.
    UpdateModulation();
}

void CSimpleTremolo::OnSilence(int32_t samplesCount) noexcept
{
    for (Algorithm::CLFO& oscillator : oscillators)
    {
        // Keeps the phase where processing would have brought it, so the tremolo resumes in step
        // after a pause. Wrapping afterwards stops long silences from piling up a large phase.
        oscillator.Advance(samplesCount);
        oscillator.WrapPhase();
    }
}

void CSimpleTremolo::UpdateOutputValues() noexcept
{
    double value = 0.0;
    if (!oscillators.empty())
    {
        const Values& values = records[0];
        value = ReadLFOMeter(oscillators.front(), tempoSync.smoothedOffset, values.sync,
                             values.sync * values.dephase);
    }
    // Maps -1 to 1 onto 0 to 100: a value of 0.5 reads 75, and the initial 0 reads 50.
    outputValues.SetAt(0, (value + 1.0) * 50.0);
}

void CSimpleTremolo::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    FitToProcessedChannels(oscillators, inputChannels, outputChannels,
                           SimpleTremoloLocal::kTableSize);
    // Comes after the fitting, which may have added oscillators that still need a table.
    // ProcessFrame's gain formula relies on this -1 to 1 range; a wider one could push the gain
    // above 1 or below 0.
    for (Algorithm::CLFO& oscillator : oscillators)
        oscillator.FillSine(-1.0f, 1.0f);
    tempoSync.SetSampleRate(sampleRate);
}

void CSimpleTremolo::ResetState() noexcept
{
    // All oscillators restart from the same position; the spacing between channels is set by
    // UpdateModulation and is not changed here.
    for (Algorithm::CLFO& oscillator : oscillators)
        oscillator.SetPosition(0);
    tempoSync.ResetOffsets();
}

void CSimpleTremolo::ProcessBlock(const CProcessContext& context) noexcept
{
    int32_t rampOrders = 0;
    // Uses the frame loop's separate steps, because the tempo lock has to come between preparation
    // and frames. A false result ends the block with no frame run and no call of FinishBlock.
    if (!TFrameLoop<double>::PrepareBlock(*this, area, context, *this, rampOrders))
        return;
    // The emptiness test comes first because front() needs an element. A true result means that
    // rates and offsets are out of date and must be set before the frames run.
    if (!oscillators.empty() && LockToTransport(tempoSync, oscillators.front(), sampleRate,
                                                context.transport, records[0].syncIndex))
        UpdateModulation();
    TFrameLoop<double>::RunFrames(area, context.samplesCount, rampOrders, *this);
    TFrameLoop<double>::FinishBlock(*this, context);
    // Wrapped once per block rather than per sample, which is enough to keep the phase from
    // growing without limit.
    for (Algorithm::CLFO& oscillator : oscillators)
        oscillator.WrapPhase();
}

} // namespace Mirren::Audio::DSP::Filters
