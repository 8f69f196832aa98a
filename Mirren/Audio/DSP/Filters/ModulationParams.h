// What the oscillator-driven effects share: the descriptions of their oscillator and output
// parameters, the oscillators' rate and placement with the guard on their offsets, the
// block-start lock to the host's beats and the reading of the "LFO" meter.
#pragma once

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <cstdint>

namespace Mirren::Audio::DSP
{
class ITransportInfo;
}

namespace Mirren::Audio::DSP::Algorithm
{
class CLFO;
struct CLFOTempoSync;
} // namespace Mirren::Audio::DSP::Algorithm

namespace Mirren::Audio::DSP::Filters
{

// Not RT. A real parameter in unit from minimum to maximum with a "{value}" text of format,
// on linear travel.
[[nodiscard]] DataModel::Objects::CParamInfo MakeRealInfo(const char* name, double minimum,
                                                          double maximum, double defaultValue,
                                                          const char* unit, const char* format,
                                                          const char* comment = "");
// Not RT. A rate in "Hz" from 0 to maximumHz, "%.2f", on exponential travel so that slow rates
// get most of it.
[[nodiscard]] DataModel::Objects::CParamInfo
MakeLFORateInfo(const char* name, double maximumHz, double defaultHz, const char* comment = "");
// Not RT. The 24 note divisions, "1/64T" first, travelling from "4x" at position 0 to "1/64T".
[[nodiscard]] DataModel::Objects::CParamInfo MakeLFOSyncRateInfo(const char* name,
                                                                 double defaultIndex);
// Not RT. A boolean "Off;On" switch.
[[nodiscard]] DataModel::Objects::CParamInfo MakeSwitchInfo(const char* name);
// Not RT. A list parameter over the ';'-separated items, default 0.
[[nodiscard]] DataModel::Objects::CParamInfo MakeListInfo(const char* name, const char* items,
                                                          int32_t lastIndex);
// Not RT. A gain in "dB" with its sign that loading a preset leaves as it is.
[[nodiscard]] DataModel::Objects::CParamInfo MakeLockedGainInfo(const char* name, double minimumDb,
                                                                double maximumDb);
// Not RT. The one "LFO" output, 0 to 100 %.
[[nodiscard]] const CParamInfos& GetLFOOutputInfos();

// RT: an oscillator increment in table points, kept within one cycle either way; values that
// are not finite read as 0. Aggregates pass parameters unclamped, and a position beyond the
// int32 range would break the table read.
[[nodiscard]] double LimitToCycle(double points, double size) noexcept;

// RT: an oscillator offset in table points taken round the cycle when it lies beyond one cycle
// either way, so that it keeps its place in the cycle; values that are not finite read as 0.
// Offsets built from phase terms and spread reach past a cycle within the parameters' ranges.
[[nodiscard]] double WrapToCycle(double points, double size) noexcept;

// RT: a delay in samples within 0 to maximum; NaN reads as 0. A delay out of its parameter's
// range would otherwise reach past the line or out of the int32 range when split.
[[nodiscard]] double LimitDelay(double samples, double maximum) noexcept;

// RT: the oscillator's rate in Hz: rateHz when free, the note division's cycles at the host's
// tempo when sync is on (above 0.5).
[[nodiscard]] double LFORateHz(double rateHz, double sync, double syncIndex,
                               const Algorithm::CLFOTempoSync& tempoSync) noexcept;

// RT: the oscillator placed offsetCycles into its cycle (see WrapToCycle) and running at rateHz
// (limited to a cycle per sample, see LimitToCycle); at sample rate 0 it is left as it is.
void SetLFOMotion(Algorithm::CLFO& oscillator, double offsetCycles, double rateHz,
                  double sampleRate) noexcept;

// RT: the tempo lock's once-per-block step for an effect whose first oscillator is lead; true
// when the tempo changed, and the effect must recompute its increments.
[[nodiscard]] bool LockToTransport(Algorithm::CLFOTempoSync& tempoSync, const Algorithm::CLFO& lead,
                                   double sampleRate, const ITransportInfo* transport,
                                   double syncIndex) noexcept;

// RT: the oscillator's value now, read where it stands plus the lock's offset (when synced) and
// phaseTerm cycles, without its spread offset; -1 to 1.
[[nodiscard]] double ReadLFOMeter(const Algorithm::CLFO& oscillator, double smoothedOffset,
                                  double sync, double phaseTerm) noexcept;

} // namespace Mirren::Audio::DSP::Filters
