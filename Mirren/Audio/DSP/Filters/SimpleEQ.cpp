// The parametric equaliser: its stages, their mapping into one set of parameters and curves,
// and the overall response.
#include "Mirren/Audio/DSP/Filters/SimpleEQ.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/BiquadParamInfos.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/LogPositionMapper.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeReal;

namespace SimpleEQLocal
{

// Chains low cut, low shelf, peak bands, high shelf, high cut, output gain, impulse response and
// analyser, and presents them as one filter with a single parameter list. Define does the wiring
// for both constructors, mostly through calls that apply to the stage added last, so the order of
// its statements matters. It also lists the operands, the stage curves that make up the overall
// response. UpdateOutputObjects joins them into one curve in dB, and TakeOperandFlags decides
// whether that curve is marked as changed.
constexpr int32_t kMaxButterworthOrder = 20;
// The sub-filters besides the bands, and the mappings reserved before the parameters grow.
constexpr int32_t kFixedStages = 7;
constexpr int32_t kReservedMappings = 18;
constexpr double kLowShelfDefaultHz = 100.0;
constexpr double kHighShelfDefaultHz = 2000.0;
constexpr double kLowestBandHz = 100.0;
constexpr double kHighestBandHz = 2000.0;
constexpr double kWidestBandwidthOctaves = 10.0;

// The range matches the gain axis of the overall curve, and the format writes the sign, as in
// "+3.0".
[[nodiscard]] CGain::Create MakeGainCreate(int32_t channels)
{
    CGain::Create create;
    create.channelsCount = channels;
    create.minimumDb = -40.0;
    create.maximumDb = 40.0;
    create.textFormat = "%+.1f";
    return create;
}

[[nodiscard]] CSpectrumAnalyzer::Config MakeAnalyzerConfig(int32_t channels)
{
    CSpectrumAnalyzer::Config config;
    config.channelCount = channels;
    config.minFrequency = 20.0;
    config.maxFrequency = 22000.0;
    config.minGain = -120.0;
    config.mergeChannels = true;
    config.frameOffset = -1.0;
    config.connectedOnly = true;
    return config;
}

// A stage runs while its switch is not 0; not a number counts as 0.
[[nodiscard]] bool IsNonZero(double value)
{
    return value < 0.0 || value > 0.0;
}

// Two significant digits.
[[nodiscard]] double RoundToTwoDigits(double x) noexcept
{
    // k is the number of decimals to keep and is negative for large values: 182.06 has three
    // digits before the point, so k is -1, the scale 0.1 and the result 180.
    const int k = 2 - static_cast<int>(std::trunc(std::log10(x) + 1.0));
    const double scale = k == 2 ? 100.0 : std::pow(10.0, k);
    return std::floor(x * scale + 0.5) / scale;
}

[[nodiscard]] CParamInfo MakeBandwidthDescription(const char* name)
{
    CParamInfo description = MakeBandwidthInfo();
    description.SetName(name);
    // The wider maximum has to reach both the description and its mapper, or the travel would end
    // at a different value from the range.
    description.SetMax(kWidestBandwidthOctaves);
    description.SetPositionMapper(
        new DataModel::Objects::CLogPositionMapper(kParamTypeReal, description.GetMin(),
                                                   kWidestBandwidthOctaves),
        true);
    return description;
}

[[nodiscard]] const DataModel::Objects::CCurveInfo& GetOwnCurveInfo()
{
    static const DataModel::Objects::CCurveInfo info(
        "Input SimpleEQ", "", CParamInfo(kParamTypeReal, 20.0, 22000.0, 0.0, "Freq", "Hz", ""),
        CParamInfo(kParamTypeReal, -40.0, 40.0, 0.0, "Gain", "dB", ""), nullptr);
    return info;
}

} // namespace SimpleEQLocal
} // namespace

// The base class is built before create is corrected, so the count is clamped here as well; a
// negative count gives no bands.
CSimpleEQ::CSimpleEQ(const Create& newCreate)
    : CFilterChain(std::max(newCreate.bandsCount, 0) + SimpleEQLocal::kFixedStages),
      create(newCreate), outputGain(SimpleEQLocal::MakeGainCreate(newCreate.channelsCount)),
      lowCut({newCreate.channelsCount, SimpleEQLocal::kMaxButterworthOrder}),
      lowShelf({newCreate.channelsCount}), highShelf({newCreate.channelsCount}),
      highCut({newCreate.channelsCount, SimpleEQLocal::kMaxButterworthOrder}),
      impulseResponse(newCreate.channelsCount),
      analyzer(SimpleEQLocal::MakeAnalyzerConfig(newCreate.channelsCount))
{
    create.bandsCount = std::max(create.bandsCount, 0);
    const CPeakFilter band({create.channelsCount});
    // Room for all first: the chain keeps the bands' addresses.
    bands.reserve(static_cast<size_t>(create.bandsCount));
    for (int32_t index = 0; index < create.bandsCount; ++index)
        bands.push_back(band);
    Define(create.channelsCount);
}

// The chain refers to its stages by address, so the wiring cannot be taken from other: the stages
// are copied and Define connects the new ones. The bands vector is already complete by then and
// does not move.
CSimpleEQ::CSimpleEQ(const CSimpleEQ& other)
    : CFilterChain(other.create.bandsCount + SimpleEQLocal::kFixedStages), create(other.create),
      outputGain(other.outputGain), lowCut(other.lowCut), lowShelf(other.lowShelf),
      bands(other.bands), highShelf(other.highShelf), highCut(other.highCut),
      impulseResponse(other.impulseResponse), analyzer(other.analyzer)
{
    Define(create.channelsCount);
}

CSimpleEQ::~CSimpleEQ() = default;

double CSimpleEQ::GetDefaultBandFrequency(int32_t band, int32_t count) noexcept
{
    const double p = static_cast<double>(band) / (count + 1);
    return SimpleEQLocal::RoundToTwoDigits(std::pow(SimpleEQLocal::kLowestBandHz, 1.0 - p) *
                                           std::pow(SimpleEQLocal::kHighestBandHz, p));
}

// Acts on the stage added last, whose parameters must already be mapped because switchParam is the
// index such a mapping returned. Curve 1 of the stage is exported here; its curve 0 goes into the
// overall response instead.
void CSimpleEQ::MapFilteringStage(int32_t switchParam)
{
    SetLastFilterBypassParam(switchParam, &SimpleEQLocal::IsNonZero);
    static_cast<void>(AddLastFilterOutputCurveMapping(1, nullptr));
}

void CSimpleEQ::Define(int32_t channels)
{
    static const CFilterProductInfo info(kEffectVendor, "EQ", "1.0", kEffectCopyright,
                                         "Parametric Equalizer", kEffectCategory, "");
    SetProductInfo(&info);
    SetProcessInfo(CreateWithConfigurations(channels));
    ReserveMappings(SimpleEQLocal::kReservedMappings);
    // Registered before the first stage, so the overall curve comes ahead of the stages' curves.
    ownCurve = AddOutputCurve(&SimpleEQLocal::GetOwnCurveInfo());

    static_cast<void>(AddFilter(&lowCut, false));
    MapFilteringStage(AddLastFilterParamsMappings("LC ", nullptr, nullptr));

    static_cast<void>(AddFilter(&lowShelf, false));
    const CParamInfo lowShelfFrequency =
        MakeFrequencyInfo("LS Frequency", 20.0, SimpleEQLocal::kLowShelfDefaultHz);
    static_cast<void>(AddLastFilterParamMapping(0, &lowShelfFrequency));
    MapFilteringStage(AddLastFilterParamMapping(1, "LS ", nullptr, nullptr));

    Core::CCharString prefix;
    Core::CCharString name;
    // Bands count from 1 in their names and in GetDefaultBandFrequency but from 0 in the vector:
    // bands[0] owns "P1 Frequency".
    for (int32_t band = 1; band <= create.bandsCount; ++band)
    {
        static_cast<void>(AddFilter(&bands[static_cast<size_t>(band - 1)], false));
        static_cast<void>(prefix.Format("P%d ", band));
        static_cast<void>(name.Format("%sFrequency", prefix.c_str()));
        const CParamInfo frequency =
            MakeFrequencyInfo(name.c_str(), 20.0, GetDefaultBandFrequency(band, create.bandsCount));
        static_cast<void>(AddLastFilterParamMapping(0, &frequency));
        static_cast<void>(name.Format("%sBandwidth", prefix.c_str()));
        const CParamInfo bandwidth = SimpleEQLocal::MakeBandwidthDescription(name.c_str());
        static_cast<void>(AddLastFilterParamMapping(1, &bandwidth));
        MapFilteringStage(AddLastFilterParamMapping(2, prefix.c_str(), nullptr, nullptr));
    }

    static_cast<void>(AddFilter(&highShelf, false));
    const CParamInfo highShelfFrequency =
        MakeFrequencyInfo("HS Frequency", 20.0, SimpleEQLocal::kHighShelfDefaultHz);
    static_cast<void>(AddLastFilterParamMapping(0, &highShelfFrequency));
    MapFilteringStage(AddLastFilterParamMapping(1, "HS ", nullptr, nullptr));

    static_cast<void>(AddFilter(&highCut, false));
    MapFilteringStage(AddLastFilterParamsMappings("HC ", nullptr, nullptr));

    static_cast<void>(AddFilter(&outputGain, false));
    static_cast<void>(AddLastFilterParamsMappings(nullptr, nullptr, nullptr));

    // The index is kept because two parameters of this stage are mapped only after the analyser's
    // switch, which places them at the end of the list. By then the analyser is the last stage.
    const int32_t impulseStage = AddFilter(&impulseResponse, false);
    static_cast<void>(AddLastFilterCustomPropertyMapping(0, nullptr));

    static_cast<void>(AddFilter(&analyzer, false));
    static_cast<void>(AddLastFilterBypassParam("Analysis", false, nullptr));
    static_cast<void>(AddLastFilterOutputCurveMapping(0, nullptr));

    static_cast<void>(AddFilterParamMapping(impulseStage, 0, nullptr));
    static_cast<void>(AddFilterParamMapping(impulseStage, 1, nullptr));
    // Each operand names a stage of this object and a curve index; the curve itself is looked up
    // again at every update. The impulse response contributes its curve 1, the other stages their
    // curve 0.
    operands = {{&outputGain, 0}, {&lowCut, 0}, {&lowShelf, 0}, {&impulseResponse, 1}};
    for (CPeakFilter& band : bands)
        operands.push_back({&band, 0});
    operands.push_back({&highShelf, 0});
    operands.push_back({&highCut, 0});
    // Slot 0 is for the combined response and slot 1 for its conversion to dB; UpdateOutputObjects
    // fills both.
    responseDb.SetCount(2);
    SetOutputCurve(ownCurve, responseDb);
}

void CSimpleEQ::UpdateOutputObjects()
{
    CFilterChain::UpdateOutputObjects();
    response.SetCount(static_cast<int>(operands.size()));
    for (size_t index = 0; index < operands.size(); ++index)
    {
        const COperand& operand = operands[index];
        response.SetFunctionAt(static_cast<int>(index),
                               &operand.stage->GetOutputCurvesValues().GetAt(operand.curve));
    }
    responseDb.SetFunctionAt(0, &response);
    responseDb.SetFunctionAt(1, Math::TFunction<&Math::FunctionsLibrary::TodB>::GetInstance());
    if (TakeOperandFlags())
        GetOutputCurvesDirty().GetAt(ownCurve).SetDirty();
}

// Reports a change once: the flags are cleared after reading, so the next call returns false until
// an operand is marked again. No operand is a curve that Define exports through a mapping, so the
// flags of the exported curves are left alone.
bool CSimpleEQ::TakeOperandFlags()
{
    bool isAny = false;
    for (const COperand& operand : operands)
        isAny = isAny || operand.stage->GetOutputCurvesDirty().GetAt(operand.curve).IsDirty();
    if (!isAny)
        return false;
    for (const COperand& operand : operands)
        operand.stage->GetOutputCurvesDirty().GetAt(operand.curve).ClearDirty();
    return true;
}

} // namespace Mirren::Audio::DSP::Filters
