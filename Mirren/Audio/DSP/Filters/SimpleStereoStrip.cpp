// The stereo strip: parameters, cross-feed, width, level and balance laws, and ramps.
#include "Mirren/Audio/DSP/Filters/SimpleStereoStrip.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <cmath>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeReal;

namespace SimpleStereoStripLocal
{

// Turns four percentages into a stereo matrix and two side gains, and applies them to one pair of
// samples at a time. OnInputsChanged scales the set into record 0 of settingTerms, and UpdateGains
// condenses level and pan from there into leftGain and rightGain. ProcessFrame reads cross-feed
// and width straight from record 0 but level and pan only through the two gains, so UpdateGains
// has to follow a change of record 0. For ramps, LoadRamps fills the higher records with
// per-sample steps and AdvanceRamps adds them down into record 0.
constexpr int kParamsCount = 4;
constexpr double kPercent = 0.01;

[[nodiscard]] CParamInfo MakePercentInfo(const char* name, double min, double max,
                                         double defaultValue, const char* format)
{
    return CParamInfo(kParamTypeReal, min, max, defaultValue, name, "%", "",
                      new CParamValueToText(format, false, "{value}"));
}

[[nodiscard]] const CParamInfos& GetInputInfos()
{
    // Built on the first call and shared by all instances. The order of the Add calls fixes the
    // indices 0 to 3 that OnInputsChanged and LoadRamps read, so the three places change together.
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(MakePercentInfo("Xtalk", 0.0, 100.0, 0.0, "%.0f"));
        result.Add(MakePercentInfo("Spread", 0.0, 200.0, 100.0, "%.0f"));
        result.Add(MakePercentInfo("Level", 0.0, 100.0, 100.0, "%.0f"));
        result.Add(MakePercentInfo("Pan", -100.0, 100.0, 0.0, "%+.0f"));
        return result;
    }();
    return infos;
}

} // namespace SimpleStereoStripLocal
} // namespace

CSimpleStereoStrip::CSimpleStereoStrip()
{
    // A stereo shape for the work area until Setup replaces it with the channel counts in use.
    area.ConstructFilterChannelArrays<double>({2, 2, 0});
    SetInputParamsInfo(SimpleStereoStripLocal::GetInputInfos());
}

const IConstFilterProductInfo* CSimpleStereoStrip::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Stereo Strip", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

const IProcessInfo* CSimpleStereoStrip::GetProcessInfo() const noexcept
{
    // Declared before info, whose constructor takes its address; both live until the program ends,
    // so the returned pointer stays valid.
    static const CIOConfiguration stereo(2, 2, "Stereo");
    static const CProcessInfo info(1, &stereo, 0);
    return &info;
}

void CSimpleStereoStrip::OnInputsChanged(
    const Containers::IConstValueVector<double>& values) noexcept
{
    // A set of another size leaves record 0 as it was; the gains are then recomputed from the old
    // settings and come out the same.
    if (values.GetCount() == SimpleStereoStripLocal::kParamsCount)
    {
        StripSettings& settings = settingTerms[0];
        settings.crossTalk = values.GetAt(0) * SimpleStereoStripLocal::kPercent;
        // The offset puts the unchanged image at 0: 100 % gives 0, 150 % gives 0.5 and 0 % gives
        // -1.
        settings.spreadCoeff = values.GetAt(1) * SimpleStereoStripLocal::kPercent - 1.0;
        settings.levelFactor = values.GetAt(2) * SimpleStereoStripLocal::kPercent;
        settings.panPosition = values.GetAt(3) * SimpleStereoStripLocal::kPercent;
    }
    UpdateGains();
}

void CSimpleStereoStrip::UpdateGains() noexcept
{
    const StripSettings& settings = settingTerms[0];
    const double level = settings.levelFactor;
    const double position = settings.panPosition;
    // The width divisor makes up for the sum in ProcessFrame: at k = -1 both sides become left +
    // right, and the 2 here turns that into the average. The pan divisor holds the near side at
    // full level: position 0.5 gives 0.5 / 1.5 = 1/3 on the left and 1.5 / 1.5 = 1 on the right.
    // Both divisors are at least 1, so no setting divides by zero.
    const double gain =
        level * level / ((std::fabs(settings.spreadCoeff) + 1.0) * (std::fabs(position) + 1.0));
    leftGain = (1.0 - position) * gain;
    rightGain = (1.0 + position) * gain;
}

void CSimpleStereoStrip::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
}

void CSimpleStereoStrip::ProcessBlock(const CProcessContext& context) noexcept
{
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
}

void CSimpleStereoStrip::LoadRamps(const IConstVariations& variations) noexcept
{
    // Steps carry no offset. An order the block lacks, or one that is not a complete set,
    // holds the settings still.
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        StripSettings& steps = settingTerms[order];
        // Clears what an earlier block left here. The struct's own defaults are all zero, level
        // included; the working default of 1 for level is given only to record 0.
        steps = StripSettings();
        if (order > variations.GetCount())
            continue;
        // Variations count from 0, records from 1, because record 0 holds the working values.
        const Containers::IConstValueVector<double>& values = variations.GetAt(order - 1);
        if (values.GetCount() != SimpleStereoStripLocal::kParamsCount)
            continue;
        steps.crossTalk = values.GetAt(0) * SimpleStereoStripLocal::kPercent;
        steps.spreadCoeff = values.GetAt(1) * SimpleStereoStripLocal::kPercent;
        steps.levelFactor = values.GetAt(2) * SimpleStereoStripLocal::kPercent;
        steps.panPosition = values.GetAt(3) * SimpleStereoStripLocal::kPercent;
    }
}

void CSimpleStereoStrip::ProcessFrame(double* channels) noexcept
{
    // The arithmetic below reads and writes channels[1], which a narrower frame does not have.
    if (area.GetChannelsCount() < 2)
        return;
    const StripSettings& settings = settingTerms[0];
    const double x = settings.crossTalk;
    const double k = settings.spreadCoeff;
    // Both sides are mixed before either channel is written, since each needs both inputs. A
    // cross-feed of 0.5 gives two equal averages, 1 swaps the sides.
    const double left = channels[0] + x * (channels[1] - channels[0]);
    const double right = channels[1] + x * (channels[0] - channels[1]);
    // With left 0.8, right 0.2, full level and centred pan, k = -1 gives 1.0 × 0.5 = 0.5 on both
    // sides, and k = 1 gives 0.3 and -0.3, the side signal alone.
    channels[0] = Algorithm::FlushDenormal((left - k * right) * leftGain);
    channels[1] = Algorithm::FlushDenormal((right - k * left) * rightGain);
}

void CSimpleStereoStrip::AdvanceRamps(int32_t orders) noexcept
{
    // Runs from the highest order down, so each record takes in a step that has already moved on.
    // With records 0, 1 and 0.5, one frame makes record 1 1.5 and then record 0 1.5; the next
    // gives 2 and 3.5. The gains are not touched here and need UpdateGains afterwards.
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
    {
        StripSettings& settings = settingTerms[order];
        const StripSettings& steps = settingTerms[order + 1];
        settings.crossTalk += steps.crossTalk;
        settings.spreadCoeff += steps.spreadCoeff;
        settings.levelFactor += steps.levelFactor;
        settings.panPosition += steps.panPosition;
    }
}

} // namespace Mirren::Audio::DSP::Filters
