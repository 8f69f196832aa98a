// What the two harmonizers share: their parameters, the working values read from them, the pan
// law of the dry signal and the two voices, and the steps from a detected period to a note.
#pragma once

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Containers/ValueVector.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters::Harmonizer
{

enum Param
{
    kKeyParam,
    kDryLevelParam,
    kDryPanParam,
    kVoice1Param,
    kVoice1ShiftParam,
    kVoice1LevelParam,
    kVoice1PanParam,
    kVoice2Param,
    kVoice2ShiftParam,
    kVoice2LevelParam,
    kVoice2PanParam,
    kLookaheadParam,
    kAntialiasParam,
    kModeParam,
    kRangeParam,
    kParamsCount,
};

// The detector's set-up decimates to no less than this rate and holds 50 ms of lags: 20 Hz, the
// lowest frequency any range searches.
inline constexpr double kSetupFloorHz = 16000.0;
inline constexpr double kDetectorSeconds = 0.05;
// Detection decimates to no less than four times the range's highest frequency.
inline constexpr double kHighestFactor = 4.0;
inline constexpr double kPeakThreshold = 0.9;
inline constexpr double kLagWeight = 0.9;
inline constexpr int kDecimatorOrder = 3;
inline constexpr uint8_t kDeepCoefficients = 0;
inline constexpr int kStageOrder = 3;
inline constexpr uint8_t kSteepCoefficients = 1;
// The longest "Lookahead", in seconds.
inline constexpr double kMaxLookaheadSeconds = 0.08;
inline constexpr int kMaxKey = 1200;

// The working values by parameter index: levels and pans as fractions, shifts in scale degrees,
// the lookahead in input samples; the other entries stay 0.
using Values = std::array<double, kParamsCount>;

// The levels of one channel's three sources.
struct CHarmonyGains
{
    double dry = 0.0;
    double voice1 = 0.0;
    double voice2 = 0.0;
};

// The fifteen parameters, built once.
[[nodiscard]] const CParamInfos& GetParamsInfo();

// RT: a set of all fifteen values into record (anything else leaves it); sampleRate converts the
// lookahead.
void ReadValues(const Containers::IConstValueVector<double>& values, double sampleRate,
                Values& record) noexcept;
// RT: record grows by step in entries 1 to 11.
void StepValues(Values& record, const Values& step) noexcept;
// RT: the gains of every channel from record. With at most one input nothing is panned;
// otherwise each source of level L and pan p gives the first half of the channels (1 − p) × L /
// (|p| + 1), the second half (1 + p) × L / (|p| + 1), and an odd middle channel L.
void ApplyPanLaw(const Values& record, int32_t inputs, std::vector<CHarmonyGains>& gains) noexcept;

// Not RT: the length of a voice's history: three taps of the longest lookahead at twice the rate.
[[nodiscard]] int32_t HistoryCapacity(double sampleRate) noexcept;
// RT: trunc(value + 0.5) for a list or integer parameter, held to [min, max]; NaN gives min.
[[nodiscard]] int ListIndex(double value, int min, int max) noexcept;
// RT: the stages that bring rate down to no less than floorHz, 0 to 5.
[[nodiscard]] int DecimationStages(double rate, double floorHz) noexcept;
// RT: the note (69 is 440 Hz) nearest to a period of lag samples at rate; lag at least 1.
[[nodiscard]] int NoteOfLag(double rate, double lag) noexcept;
// RT: the pitch class of note above key, 0 to 11.
[[nodiscard]] int PitchClass(int note, int key) noexcept;

} // namespace Mirren::Audio::DSP::Filters::Harmonizer
