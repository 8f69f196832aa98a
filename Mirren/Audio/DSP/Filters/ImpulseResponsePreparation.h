// What the convolver's background job does to a loaded impulse response before it is
// convolved: conversion to the host rate, normalisation, gain, reversal, start and length,
// curved fades and the wet/dry mix, the choice of partition sizes and the spectrum curve.
#pragma once

#include "Mirren/Containers/ValueVector.h"

#include <cstdint>
#include <memory>

namespace Mirren::Math
{
class IFunction;
}

namespace Mirren::Audio
{
class CAudioData;
namespace DSP
{
class IAudioData;
}
} // namespace Mirren::Audio

namespace Mirren::Audio::DSP::Filters
{

// A response longer than this at the host rate (after the octave shift) is refused before
// anything is sized by its length, as if it were no audio at all.
inline constexpr double kMaxImpulseResponseSeconds = 60.0;
// Trailing samples no larger than this are not convolved.
inline constexpr float kImpulseResponseSilence = 1e-10f;

// The shaping settings of one preparation, in the units it computes with.
struct CImpulseResponseSettings
{
    // 2^-shift: the response is converted to this multiple of the host rate.
    double shiftFactor = 1.0;
    double mix = 1.0;
    double start = 0.0;
    double length = 1.0;
    double fadeIn = 0.0;
    // −9 to 9: the exponent of the fade curve (see the preparation).
    double fadeInRate = 0.0;
    double fadeOut = 0.0;
    double fadeOutRate = 0.0;
    float gain = 1.0f;
    // 0 none, 1 energy, 2 amplitude.
    int32_t normalizeMode = 1;
    bool isReversed = false;
};

// From the convolver's eleven parameter values (missing ones keep their defaults).
[[nodiscard]] CImpulseResponseSettings
ReadImpulseResponseSettings(const Containers::IConstValueVector<double>& values) noexcept;

// The shaped response: data is the source itself when nothing had to change, the private copy
// otherwise, and null when the source was refused (no channels is not a refusal).
struct CPreparedImpulseResponse
{
    std::unique_ptr<CAudioData> ownedData;
    const IAudioData* data = nullptr;
    // Samples per channel after shaping.
    int32_t length = 0;
};

// Not RT. source may be null (no audio). Refused: a rate that is not a positive number, more
// than kMaxImpulseResponseSeconds at the host rate, or a failed conversion.
[[nodiscard]] CPreparedImpulseResponse
PrepareImpulseResponseData(const IAudioData* source, const CImpulseResponseSettings& settings,
                           double hostRate);

// One past the last sample above kImpulseResponseSilence in magnitude; 0 for a silent channel.
[[nodiscard]] int32_t GetTrimmedLength(const IAudioData& data, int channel) noexcept;
// The far-tail block size for a head block size and a trimmed response length: 8 or 16 head
// blocks for short responses, 32 to 128 for long ones, never above 16384.
[[nodiscard]] int32_t GetTailBlockSize(int32_t blockSize, int32_t responseLength) noexcept;
// Whether a response is short enough to run as one uniformly partitioned stage of the head
// block, which then costs less than the head and tail stages: one transform pair per block
// against two, and no tail blocks.
[[nodiscard]] bool IsOneStageResponse(int32_t blockSize, int32_t responseLength) noexcept;
// Whether the part beyond the first two tail blocks is long enough to pay for a worker task.
[[nodiscard]] bool NeedsBackgroundTail(int32_t responseLength, int32_t tailBlockSize) noexcept;

// Not RT: the magnitude spectrum of the channel mean of the first longestLength samples, as a
// curve over 0 to 22000 Hz (raw magnitudes, 0 beyond Nyquist). Owned by the caller.
[[nodiscard]] Math::IFunction* MakeSpectrumCurve(const IAudioData& data, int32_t longestLength,
                                                 double sampleRate);

} // namespace Mirren::Audio::DSP::Filters
