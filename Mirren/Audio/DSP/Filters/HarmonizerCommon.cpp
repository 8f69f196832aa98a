// The harmonizers' shared parameters, working values, pan law and note arithmetic.
#include "Mirren/Audio/DSP/Filters/HarmonizerCommon.h"

#include "Mirren/Audio/DSP/Algorithm/CascadeDecimator.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP::Filters::Harmonizer
{
namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;

namespace HarmonizerCommonLocal
{

// Fifteen names cover the shifts -7 to 7 in order, with "Uni" in the middle at 0. Shift passes -7
// as the value of the first name, so the list and the parameter's range must change together.
constexpr char kShiftNames[] = "-Oct;-7th;-6th;-5th;-4th;-3rd;-2nd;Uni;+2nd;+3rd;+4th;+5th;+6th;"
                               "+7th;+Oct";
// Note 69 is 440 Hz; twelve notes to the octave.
constexpr double kA4Hz = 440.0;
constexpr double kA4Note = 69.0;
constexpr int kOctave = 12;

[[nodiscard]] CParamValueToText* Text(const char* format)
{
    return new CParamValueToText(format, false, "{value}");
}

[[nodiscard]] CParamInfo Level(const char* name)
{
    return CParamInfo(kParamTypeReal, 0.0, 100.0, 50.0, name, "%", "", Text("%.0f"));
}

[[nodiscard]] CParamInfo Pan(const char* name)
{
    return CParamInfo(kParamTypeReal, -100.0, 100.0, 0.0, name, "%", "", Text("%+.0f"));
}

[[nodiscard]] CParamInfo Switch(const char* name, double defaultValue)
{
    return CParamInfo(kParamTypeBoolean, 0.0, 1.0, defaultValue, name, "", "",
                      new CEnumToText("Off;On", 0, false));
}

[[nodiscard]] CParamInfo Shift(const char* name)
{
    return CParamInfo(kParamTypeInteger, -7.0, 7.0, 0.0, name, "", "",
                      new CEnumToText(kShiftNames, -7, false));
}

// One source's gain on the left or right half for level and pan.
struct CSideGains
{
    double left;
    double right;
};

// The side panned towards keeps the full level while the other fades. Level 1 with pan 0 gives 1
// and 1, pan 0.5 gives about 0.33 and 1, and pan 1 gives 0 and 1. Pan is a fraction from -1 to 1
// here, not the percentage the parameter shows.
[[nodiscard]] CSideGains Pan(double level, double pan) noexcept
{
    const double g = level / (std::fabs(pan) + 1.0);
    return {(1.0 - pan) * g, (1.0 + pan) * g};
}

} // namespace HarmonizerCommonLocal
} // namespace

const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        // The order of these additions must follow the Param enumeration, because values are later
        // fetched by those indexes and a misplaced entry would feed one parameter's value to
        // another.
        result.Add(CParamInfo(kParamTypeInteger, 0.0, 11.0, 0.0, "Key", "", "",
                              new CEnumToText("C(Am);Db(Bbm);D(Bm);Eb(Cm);E(C#m);F(Dm);F#(D#m);"
                                              "G(Em);Ab(Fm);A(F#m);Bb(Gm);B(G#m)",
                                              0, false)));
        result.Add(HarmonizerCommonLocal::Level("Dry Level"));
        result.Add(HarmonizerCommonLocal::Pan("Dry Pan"));
        result.Add(HarmonizerCommonLocal::Switch("Voice 1", 1.0));
        result.Add(HarmonizerCommonLocal::Shift("V1 Shift"));
        result.Add(HarmonizerCommonLocal::Level("V1 Level"));
        result.Add(HarmonizerCommonLocal::Pan("V1 Pan"));
        result.Add(HarmonizerCommonLocal::Switch("Voice 2", 0.0));
        result.Add(HarmonizerCommonLocal::Shift("V2 Shift"));
        result.Add(HarmonizerCommonLocal::Level("V2 Level"));
        result.Add(HarmonizerCommonLocal::Pan("V2 Pan"));
        result.Add(CParamInfo(kParamTypeReal, 5.0, 80.0, 25.0, "Lookahead", "ms", "",
                              HarmonizerCommonLocal::Text("%.0f")));
        result.Add(HarmonizerCommonLocal::Switch("Antialias", 1.0));
        result.Add(CParamInfo(kParamTypeInteger, 0.0, 2.0, 2.0, "Mode", "", "",
                              new CEnumToText("Fast;Regular;Smooth", 0, false)));
        result.Add(CParamInfo(kParamTypeInteger, 0.0, 3.0, 1.0, "Range", "", "",
                              new CEnumToText("Bass;Guitar;Vocals;Wide", 0, false)));
        return result;
    }();
    return infos;
}

void ReadValues(const Containers::IConstValueVector<double>& values, double sampleRate,
                Values& record) noexcept
{
    // The record is indexed by every parameter, so a set of any other size is refused whole and
    // the earlier values stay.
    if (values.GetCount() != kParamsCount)
        return;
    // Shifts are taken as they come, in scale degrees; levels and pans below turn from percentages
    // into fractions, so 50 becomes 0.5.
    record[kVoice1ShiftParam] = values.GetAt(kVoice1ShiftParam);
    record[kVoice2ShiftParam] = values.GetAt(kVoice2ShiftParam);
    for (const int param : {kDryLevelParam, kDryPanParam, kVoice1LevelParam, kVoice1PanParam,
                            kVoice2LevelParam, kVoice2PanParam})
        record[static_cast<size_t>(param)] = values.GetAt(param) * 0.01;
    // Milliseconds become samples: 25 ms at 48000 Hz gives 1200. None of these conversions adds an
    // offset, so a set of per-sample steps converts just as a set of values does.
    record[kLookaheadParam] = values.GetAt(kLookaheadParam) * 0.001 * sampleRate;
}

void StepValues(Values& record, const Values& step) noexcept
{
    // The loop runs straight across the voice switches and shifts too. Those entries hold still
    // only if the step record has 0 there; ReadValues never writes the switches, but it does write
    // the shifts.
    for (size_t param = kDryLevelParam; param <= kLookaheadParam; ++param)
        record[param] += step[param];
}

void ApplyPanLaw(const Values& record, int32_t inputs, std::vector<CHarmonyGains>& gains) noexcept
{
    const double dry = record[kDryLevelParam];
    const double voice1 = record[kVoice1LevelParam];
    const double voice2 = record[kVoice2LevelParam];
    // With a single input the pans have no effect, and each channel gets the three plain levels.
    if (inputs <= 1)
    {
        for (CHarmonyGains& channel : gains)
            channel = {dry, voice1, voice2};
        return;
    }
    // The side gains depend only on the record, so each source's pair is worked out once before
    // the loop over the channels.
    const HarmonizerCommonLocal::CSideGains dryGains =
        HarmonizerCommonLocal::Pan(dry, record[kDryPanParam]);
    const HarmonizerCommonLocal::CSideGains voice1Gains =
        HarmonizerCommonLocal::Pan(voice1, record[kVoice1PanParam]);
    const HarmonizerCommonLocal::CSideGains voice2Gains =
        HarmonizerCommonLocal::Pan(voice2, record[kVoice2PanParam]);
    // The caller sizes the vector, and its length sets the split. Five channels give half = 2:
    // channels 0 and 1 are left, 2 is the unpanned middle, 3 and 4 are right. Four channels have
    // no middle, and a single one is all middle.
    const size_t count = gains.size();
    const size_t half = count / 2;
    for (size_t channel = 0; channel < count; ++channel)
    {
        if (channel < half)
            gains[channel] = {dryGains.left, voice1Gains.left, voice2Gains.left};
        else if (channel == half && count % 2 == 1)
            gains[channel] = {dry, voice1, voice2};
        else
            gains[channel] = {dryGains.right, voice1Gains.right, voice2Gains.right};
    }
}

int32_t HistoryCapacity(double sampleRate) noexcept
{
    // Adding 0.5 before the cast rounds one tap to the nearest sample. At 48000 Hz a tap is 7680
    // samples, and three of them plus one make 23041.
    return static_cast<int32_t>(2.0 * kMaxLookaheadSeconds * sampleRate + 0.5) * 3 + 1;
}

int ListIndex(double value, int min, int max) noexcept
{
    const double rounded = value + 0.5;
    // The negated comparison is also true for NaN, which therefore gives min. Testing both bounds
    // before the cast matters, since converting a double outside the range of int is undefined.
    if (!(rounded >= min))
        return min;
    if (rounded >= max)
        return max;
    return static_cast<int>(rounded);
}

int DecimationStages(double rate, double floorHz) noexcept
{
    // Each halving of the rate takes one off this logarithm, so its whole part is the number of
    // stages that fit. From 96000 Hz with a floor of 16000 it is about 2.58, giving two stages and
    // 24000 Hz; a third would reach 12000. The floor must be above 0.
    const double stages = std::log2(rate / floorHz);
    // A rate already under the floor gives a negative logarithm, and NaN fails the comparison as
    // well; both mean no decimation.
    if (!(stages >= 0.0))
        return 0;
    return std::min(static_cast<int>(stages), Algorithm::CCascadeDecimator::kMaxStages);
}

int NoteOfLag(double rate, double lag) noexcept
{
    // The rate divided by the lag is the frequency, and its distance from 440 Hz in octaves, times
    // twelve, counts semitones. At 48000 Hz a lag of 96 samples is 500 Hz, about 2.21 semitones
    // above note 69, and rounds to 71. A lag of 0 or less has no usable logarithm.
    return static_cast<int>(std::round(HarmonizerCommonLocal::kOctave *
                                           std::log2(rate / lag / HarmonizerCommonLocal::kA4Hz) +
                                       HarmonizerCommonLocal::kA4Note));
}

int PitchClass(int note, int key) noexcept
{
    // The remainder takes the sign of the dividend in C++, so a note below the key would come out
    // negative. Note 2 with key 5 leaves -3; adding 12 and reducing again gives 9.
    return (((note - key) % HarmonizerCommonLocal::kOctave) + HarmonizerCommonLocal::kOctave) %
           HarmonizerCommonLocal::kOctave;
}

} // namespace Mirren::Audio::DSP::Filters::Harmonizer
