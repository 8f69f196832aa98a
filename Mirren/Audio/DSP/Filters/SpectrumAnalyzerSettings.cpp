// The spectrum analyzer's parameter table and settings.
#include "Mirren/Audio/DSP/Filters/SpectrumAnalyzerSettings.h"

#include "Mirren/Audio/DSP/Algorithm/FFTAnalyzer.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;

namespace SpectrumAnalyzerSettingsLocal
{

// The rate at which the precision gives its nominal transform sizes (2^(Precision + 4)).
constexpr double kReferenceRate = 44100.0;

// The order must match ESpectrumAnalyzerParam, whose values index this table. The ranges are more
// than descriptions: Limited clamps stored values to them.
[[nodiscard]] CParamInfos MakeParams()
{
    CParamInfos infos;
    infos.Add(CParamInfo(kParamTypeInteger, 1.0, 10.0, 7.0, "Precision", "",
                         "Precision of the audio to frequencies transform."));
    infos.Add(CParamInfo(kParamTypeReal, 0.0, 200.0, 100.0, "Speed", "%", ""));
    infos.Add(CParamInfo(kParamTypeReal, 0.0, 5000.0, 0.0, "Attack", "ms", ""));
    infos.Add(CParamInfo(kParamTypeReal, 0.0, 5000.0, 300.0, "Release", "ms", ""));
    infos.Add(CParamInfo(kParamTypeReal, 0.0, 60.0, 0.0, "Peak Reset", "dB/s", ""));
    infos.Add(CParamInfo(kParamTypeReal, -120.0, 0.0, -120.0, "Abs Threshold", "dB", ""));
    infos.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "Rel Threshold", "%", ""));
    return infos;
}

// The value of parameter index held to its declared range; its default when missing or not a
// number.
[[nodiscard]] double Limited(const IConstFilterProperties& values, int index) noexcept
{
    const DataModel::Objects::IConstParamInfo& info = GetSpectrumAnalyzerParamsInfo().GetAt(index);
    const auto& params = values.GetParamsValues();
    const double value = index < params.GetCount() ? params.GetAt(index) : info.GetDefault();
    // NaN is tested first because std::clamp would let it through, and the integer casts in
    // ReadAnalyzerSettings would then be undefined.
    return std::isnan(value) ? info.GetDefault() : std::clamp(value, info.GetMin(), info.GetMax());
}

} // namespace SpectrumAnalyzerSettingsLocal
} // namespace

const CParamInfos& GetSpectrumAnalyzerParamsInfo()
{
    static const CParamInfos infos = SpectrumAnalyzerSettingsLocal::MakeParams();
    return infos;
}

// When it returns false, settings is left untouched. Otherwise every field is written, whichever
// parameter was flagged.
bool ReadAnalyzerSettings(const IConstFilterProperties& values, double sampleRate,
                          CAnalyzerSettings& settings) noexcept
{
    // Written as a negation so that a NaN rate is refused too.
    if (!(sampleRate > 0.0) || !HasChanges(values))
        return false;
    const auto precision =
        static_cast<int>(SpectrumAnalyzerSettingsLocal::Limited(values, kAnalyzerPrecision));
    // The default precision of 7 gives 2^11 = 2048.
    const double nominal = std::ldexp(1.0, precision + 4);
    // Any rate gives a size the transform may refuse, never an overflow.
    const double size =
        std::min(nominal * sampleRate * (1.0 / SpectrumAnalyzerSettingsLocal::kReferenceRate) + 0.5,
                 static_cast<double>(Algorithm::TFFT<double>::kMaxSize) * 2.0);
    settings.fftSize = Algorithm::RoundToPowerOfTwo(static_cast<int32_t>(size));
    // Milliseconds become whole samples, rounded down: a time of 300 ms at 44.1 kHz is 13230.
    settings.attackSamples = static_cast<int32_t>(
        SpectrumAnalyzerSettingsLocal::Limited(values, kAnalyzerAttack) * 0.001 * sampleRate);
    settings.releaseSamples = static_cast<int32_t>(
        SpectrumAnalyzerSettingsLocal::Limited(values, kAnalyzerRelease) * 0.001 * sampleRate);
    const double speed = SpectrumAnalyzerSettingsLocal::Limited(values, kAnalyzerSpeed);
    // The factor in brackets runs from 1 at Speed 0 to 20 at 200 %, times the transform's length
    // in seconds. A size of 16384 at 44.1 kHz and 100 % gives 16384 · 10.5 / 44100 ≈ 3.9, hence 4
    // frames. Short transforms fall below 1 and are raised to a single frame.
    const double framesPerTransform = settings.fftSize * (1.0 + speed * 19.0 * 0.005) / sampleRate;
    settings.frameCount = static_cast<int32_t>(std::max(1.0, framesPerTransform) + 0.5);
    settings.absThresholdDb = SpectrumAnalyzerSettingsLocal::Limited(values, kAnalyzerAbsThreshold);
    settings.relThreshold =
        SpectrumAnalyzerSettingsLocal::Limited(values, kAnalyzerRelThreshold) * 0.01;
    // 60 dB/s at 48 kHz is 0.00125 dB per sample. At 0 the max curve does not fall, and the worker
    // leaves its fall out of the tail length.
    settings.maxDecay =
        SpectrumAnalyzerSettingsLocal::Limited(values, kAnalyzerPeakReset) / sampleRate;
    return true;
}

} // namespace Mirren::Audio::DSP::Filters
