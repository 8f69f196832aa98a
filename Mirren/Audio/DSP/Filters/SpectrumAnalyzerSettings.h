// The spectrum analyzer's seven parameters and the analysis settings read from them.
#pragma once

#include "Mirren/Audio/DSP/FilterInfos.h"

#include <cstdint>

namespace Mirren::Audio::DSP
{
class IConstFilterProperties;
}

namespace Mirren::Audio::DSP::Filters
{

enum ESpectrumAnalyzerParam : int
{
    kAnalyzerPrecision = 0,
    kAnalyzerSpeed,
    kAnalyzerAttack,
    kAnalyzerRelease,
    kAnalyzerPeakReset,
    kAnalyzerAbsThreshold,
    kAnalyzerRelThreshold,
    kAnalyzerParamsCount
};

struct CAnalyzerSettings
{
    int32_t fftSize = 0;
    int32_t attackSamples = 0;
    int32_t releaseSamples = 0;
    int32_t frameCount = 1;
    double absThresholdDb = -120.0;
    // Rel Threshold as a fraction.
    double relThreshold = 0.0;
    // Peak Reset in dB per sample.
    double maxDecay = 0.0;
};

// Built once per process.
[[nodiscard]] const CParamInfos& GetSpectrumAnalyzerParamsInfo();

// False for a sample rate that is not positive or a set without flagged entries. Values outside
// the declared ranges, which stored settings may hold, are limited to them first, since they
// size transforms and frames.
[[nodiscard]] bool ReadAnalyzerSettings(const IConstFilterProperties& values, double sampleRate,
                                        CAnalyzerSettings& settings) noexcept;

} // namespace Mirren::Audio::DSP::Filters
