// The fader gain: parameter, frame arithmetic and ramps.
#include "Mirren/Audio/DSP/Filters/FaderGain.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Filters/ConstantGainBlock.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/FaderGainParamValueToText.h"
#include "Mirren/Audio/DSP/Filters/FaderGainPositionMapper.h"
#include "Mirren/Audio/DSP/Filters/UnityGainCopy.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Math/FunctionsLibrary.h"

namespace Mirren::Audio::DSP::Filters
{

// Multiplies every channel by one linear factor held in gain[0], with its per-sample steps in the
// higher terms. OnInputsChanged sets the factor, and ProcessBlock either copies the block at unity
// or hands it to the shared gain routine, with this object as the frame loop's side. For ramps,
// LoadRamps fills the steps, ProcessFrame applies the factor and AdvanceRamps moves it on.
CFaderGain::CFaderGain() : CFaderGain(Create()) {}

CFaderGain::CFaderGain(const Create& create)
    : processInfo(CreateWithConfigurations(create.channelsCount))
{
    area.ConstructFilterChannelArrays<float>({create.channelsCount, create.channelsCount, 0});
    // The range is linear but the mapper works in decibels: its first argument is the span above
    // the knee, 20 − (−50) = 70 dB by default, while the top of the range is the factor 10.
    inputParams.Add(DataModel::Objects::CParamInfo(
        DataModel::Objects::kParamTypeReal, 0.0, Math::FunctionsLibrary::FromdB(create.maximumDb),
        1.0, "Gain", "dB", "", new CFaderGainParamValueToText(),
        new CFaderGainPositionMapper(create.maximumDb - create.minimumDb, create.minimumDb,
                                     create.kneePosition)));
}

const IConstFilterProductInfo* CFaderGain::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Fader Gain", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CFaderGain::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    if (sampleRate == 0.0 || values.GetCount() != 1)
        return;
    // A set that fails the check above leaves the previous gain in force.
    gain[0] = Algorithm::FlushDenormal(values.GetAt(0));
}

void CFaderGain::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<float>({inputChannels, outputChannels, 0});
}

void CFaderGain::ProcessBlock(const CProcessContext& context) noexcept
{
    // Both tests are needed: a block with input changes may start at exactly 1.0 and move away
    // from it.
    if (context.inputChanges == nullptr && gain[0] == 1.0)
    {
        CopyAtUnityGain(area, context);
        return;
    }
    ProcessAtSteadyFactors(*this, area, context, *this, true, [this](int32_t) { return gain[0]; });
}

bool CFaderGain::GetSteadyAction(CGainStageAction& action,
                                 std::span<double> factors) const noexcept
{
    // Uses the same unity test and factor as ProcessBlock; change them together, or the two routes
    // will sound different.
    return DescribeSteadyFactors(
        area, gain[0] == 1.0, true, [this](int32_t) { return gain[0]; }, action, factors);
}

void CFaderGain::LoadRamps(const IConstVariations& variations) noexcept
{
    // An order the block lacks, or one that is not a single value, holds the gain still.
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // Cleared first so that no step survives from an earlier block. Variations count from 0
        // and orders from 1: a single variation holding 0.001 sets gain[1] to 0.001 and leaves
        // higher orders at 0.
        gain[order] = 0.0;
        if (order > variations.GetCount())
            continue;
        const Containers::IConstValueVector<double>& steps = variations.GetAt(order - 1);
        if (steps.GetCount() == 1)
            gain[order] = Algorithm::FlushDenormal(steps.GetAt(0));
    }
}

void CFaderGain::ProcessFrame(float* channels) noexcept
{
    const int32_t outputs = area.GetOutputsCount();
    // Flushed after narrowing, because a product that is normal in double, such as 1e-40, is
    // denormal in float.
    for (int32_t index = 0; index < outputs; ++index)
        channels[index] = Algorithm::FlushDenormal(static_cast<float>(channels[index] * gain[0]));
}

} // namespace Mirren::Audio::DSP::Filters
