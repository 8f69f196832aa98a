// The dynamics family's settings, ramps, envelope, gain laws and gain reduction read-out.
#include "Mirren/Audio/DSP/Filters/SimpleDynamics.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/DataModel/FunctionPositionMapper.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeReal;

namespace SimpleDynamicsLocal
{

// Measures the level of each channel, takes the loudest and scales all channels by one gain
// computed from it. A complete set of inputs is converted into record 0 of settingTerms, from
// which ApplySettings derives the envelope timing, threshold and exponent that ProcessFrame uses.
// For ramps, LoadRamps fills the higher records with per-sample steps, AdvanceRamps works them
// into record 0 and UpdateCoefficients repeats the derivation. The gain of the latest frame stays
// in currentGain, from which UpdateOutputValues makes the dB read-out.
constexpr int kThresholdParam = 0;
constexpr int kRatioParam = 1;
constexpr int kAttackParam = 2;
constexpr int kReleaseParam = 3;
constexpr int kParamsCount = 4;
constexpr double kMaximumTimeMs = 1000.0;
// The gain reduction read-out's floor.
constexpr double kFloorDb = -60.0;

// The lower bound is the constant UpdateOutputValues clamps to, so the read-out stays within its
// described range.
[[nodiscard]] const CParamInfos& GetOutputInfos()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeReal, kFloorDb, 0.0, 0.0, "GR", "dB", ""));
        return result;
    }();
    return infos;
}

// The two functions convert between position and time, one in each direction. Half the travel
// gives 1001^0.5 - 1, about 30.6 ms, so short times get most of the resolution.
[[nodiscard]] CParamInfo MakeTimeInfo(const char* name, double defaultMs)
{
    using Math::FunctionsLibrary::NormExp3;
    using Math::FunctionsLibrary::NormLog3;
    return CParamInfo(kParamTypeReal, 0.0, kMaximumTimeMs, defaultMs, name, "ms", "",
                      new CParamValueToText("%.1f", false, "{value}"),
                      new DataModel::Objects::CFunctionPositionMapper(
                          kParamTypeReal, 0.0, kMaximumTimeMs,
                          Math::TFunction<&NormExp3>::GetInstance()->Clone(),
                          Math::TFunction<&NormLog3>::GetInstance()->Clone()));
}

} // namespace SimpleDynamicsLocal
} // namespace

CSimpleDynamics::CSimpleDynamics(int32_t channelsCount, Law law, const IConstParamInfos& params)
    : processInfo(CreateWithConfigurations(channelsCount)), envelope(std::max(channelsCount, 0)),
      law(law)
{
    area.ConstructFilterChannelArrays<double>({channelsCount, channelsCount, 0});
    SetInputParamsInfo(params);
    secondOutputParams.CopyFrom(SimpleDynamicsLocal::GetOutputInfos());
}

void CSimpleDynamics::AddTimeParams(CParamInfos& infos)
{
    infos.Add(SimpleDynamicsLocal::MakeTimeInfo("Attack", 10.0));
    infos.Add(SimpleDynamicsLocal::MakeTimeInfo("Release", 400.0));
}

int32_t CSimpleDynamics::GetTailLength() const noexcept
{
    // Summed in 64 bits because four releases may not fit in 32. A release of 19200 samples (400
    // ms at 48 kHz) without hold gives a tail of 76800.
    const int64_t length = int64_t{envelope.holdSamples} + int64_t{4} * envelope.releaseSamples;
    return static_cast<int32_t>(
        std::clamp<int64_t>(length, 0, std::numeric_limits<int32_t>::max()));
}

void CSimpleDynamics::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // Without a sample rate the times cannot be turned into samples.
    if (sampleRate == 0.0 || values.GetCount() < SimpleDynamicsLocal::kParamsCount)
        return;
    ConvertInputs(values, false, settingTerms[0]);
    ApplySettings();
}

void CSimpleDynamics::ConvertInputs(const Containers::IConstValueVector<double>& values,
                                    bool isIncrement, DynamicsSettings& settings) const noexcept
{
    settings.attackLength = values.GetAt(SimpleDynamicsLocal::kAttackParam) * sampleRate * 0.001;
    settings.releaseLength = values.GetAt(SimpleDynamicsLocal::kReleaseParam) * sampleRate * 0.001;
    settings.thresholdGain =
        Math::FunctionsLibrary::FromdB(values.GetAt(SimpleDynamicsLocal::kThresholdParam));
    const double ratio = values.GetAt(SimpleDynamicsLocal::kRatioParam);
    // The ducker's constant 1 belongs to the value, not to its change: a ratio of 50 gives a slope
    // of 0.5, while a step of 2 gives -0.02.
    if (law != Law::kDucker)
        settings.ratioSlope = ratio;
    else
        settings.ratioSlope = (isIncrement ? 0.0 : 1.0) - ratio * 0.01;
}

void CSimpleDynamics::ApplySettings() noexcept
{
    const DynamicsSettings& settings = settingTerms[0];
    envelope.Setup(settings.attackLength, 0, settings.releaseLength);
    currentThreshold = settings.thresholdGain;
    // Past the threshold the output follows level^r, so the gain follows level^(r - 1). A 4:1
    // compressor has r = 0.25 and exponent -0.75: at four times the threshold the gain is 4^-0.75,
    // about 0.354.
    gainExponent = settings.ratioSlope - 1.0;
}

void CSimpleDynamics::UpdateOutputValues() noexcept
{
    double reductionDb = 0.0;
    // An exponent of 0 means unity gain at every level, so 0 dB is reported without looking at a
    // gain left from earlier settings.
    if (gainExponent != 0.0)
    {
        // Stands for a gain of 0, whose logarithm would be minus infinity.
        reductionDb = SimpleDynamicsLocal::kFloorDb;
        if (currentGain > 0.0)
            reductionDb =
                std::clamp(20.0 * std::log10(currentGain), SimpleDynamicsLocal::kFloorDb, 0.0);
    }
    outputValues.SetAt(0, reductionDb);
}

void CSimpleDynamics::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    envelope.SetChannelsCount(std::max(inputChannels, outputChannels));
}

void CSimpleDynamics::ResetState() noexcept
{
    envelope.ResetEnvelopes();
    currentGain = 1.0;
}

void CSimpleDynamics::ProcessBlock(const CProcessContext& context) noexcept
{
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
}

void CSimpleDynamics::LoadRamps(const IConstVariations& variations) noexcept
{
    // An order the block lacks, or one that is not a complete set, holds the settings still.
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        DynamicsSettings& steps = settingTerms[order];
        // Still: a threshold factor of 1 and no steps.
        steps = DynamicsSettings{1.0, 0.0, 0.0, 0.0};
        if (order > variations.GetCount())
            continue;
        const Containers::IConstValueVector<double>& values = variations.GetAt(order - 1);
        if (values.GetCount() >= SimpleDynamicsLocal::kParamsCount)
            ConvertInputs(values, true, steps);
    }
}

void CSimpleDynamics::ProcessFrame(double* channels) noexcept
{
    const int32_t count = envelope.GetChannelsCount();
    double peak = 0.0;
    for (int32_t channel = 0; channel < count; ++channel)
    {
        const double level = envelope.Step(channel, channels[channel]);
        if (level > peak)
            peak = level;
    }
    // The power is computed only on the side of the threshold where the law acts.
    double gain = 1.0;
    if (law == Law::kGate)
    {
        // In silence the peak is 0: a positive exponent then gives gain 0, while an exponent of 0
        // still gives 1, since pow(0, 0) is 1.
        if (!(peak >= currentThreshold))
            gain = std::pow(peak / currentThreshold, gainExponent);
    }
    else if (peak > currentThreshold)
    {
        gain = std::pow(peak / currentThreshold, gainExponent);
    }
    currentGain = gain;
    for (int32_t channel = 0; channel < count; ++channel)
        channels[channel] = Algorithm::FlushDenormal(gain * channels[channel]);
}

void CSimpleDynamics::AdvanceRamps(int32_t orders) noexcept
{
    // Runs from the highest order down, so each record takes in a step that has itself just
    // advanced. With value 0, first step 1 and second step 0.5, one call makes the step 1.5 and
    // the value 1.5.
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
    {
        DynamicsSettings& settings = settingTerms[order];
        const DynamicsSettings& steps = settingTerms[order + 1];
        // Multiplied because the threshold is held as a linear gain, where equal steps in dB are
        // equal factors.
        settings.thresholdGain *= steps.thresholdGain;
        settings.ratioSlope += steps.ratioSlope;
        settings.attackLength += steps.attackLength;
        settings.releaseLength += steps.releaseLength;
    }
}

} // namespace Mirren::Audio::DSP::Filters
