// The lock of the modulation effects' oscillators to the host's beats: the note divisions of
// "Sync Rate", the host tempo as beats per second, and a smoothed offset that pulls the
// oscillator onto the host's song position without jumps.
#pragma once

#include <array>
#include <cstdint>

namespace Mirren::Audio::DSP
{
class ITransportInfo;
}

namespace Mirren::Audio::DSP::Algorithm
{

// Cycles per quarter note of the 24 note divisions, by "Sync Rate" value, and a copy of the last
// entry so that interpolation at the last index reads inside the table.
inline constexpr int32_t kLFOSyncRatesCount = 24;
inline constexpr std::array<double, kLFOSyncRatesCount + 1> kLFOSyncRates = {
    24.0,      16.0, 12.0,      32.0 / 3.0, 8.0,        6.0,    16.0 / 3.0, 4.0, 3.0,
    8.0 / 3.0, 2.0,  1.5,       4.0 / 3.0,  1.0,        0.75,   2.0 / 3.0,  0.5, 0.375,
    1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125,      1.0 / 12.0, 0.0625, 0.0625,
};

// The items of the "Sync Rate" list, in table order.
inline constexpr const char* kLFOSyncRateNames =
    "1/64T;1/64;1/32T;1/64 dot;1/32;1/16T;1/32 dot;1/16;1/8T;1/16 dot;1/8;1/4T;1/8 dot;1/4;1/2T;"
    "1/4 dot;1/2;1/1T;1/2 Dot;1/1;1/1 Dot;2x;3x;4x";

// RT: the nearest division of a "Sync Rate" value, limited to the table first (NaN reads as 0),
// since aggregates pass values unclamped.
[[nodiscard]] int32_t LFOSyncRateIndex(double syncIndex) noexcept;
// RT: cycles per quarter note of a "Sync Rate" value, interpolated between two divisions while
// it ramps; limited to the table as above.
[[nodiscard]] double LFOSyncCyclesPerQuarterNote(double syncIndex) noexcept;

// One per tempo-synchronised effect, on its audio thread. All zero when built.
struct CLFOTempoSync
{
    // Samples: host position within the current cycle minus the oscillator's.
    double targetOffset = 0.0;
    // Samples: follows targetOffset through a one-pole smoother, one step per sample.
    double smoothedOffset = 0.0;
    // Closes 90 % of a gap every 10 ms.
    double smoothingCoefficient = 0.0;
    // The last host tempo seen, in beats of the time signature per second.
    double beatsPerSecond = 0.0;

    // RT: the smoothing coefficient for this sample rate (0 for a rate that is not positive).
    void SetSampleRate(double sampleRate) noexcept;

    // RT: once per block, whether or not the effect is synchronised. samplesIntoCycle is the
    // oscillator's position within its cycle, cyclesPerQuarterNote the division. Without a
    // transport nothing changes. A tempo that is not finite or is negative reads as no tempo, a
    // denominator that is not positive as none, and a song position that is not finite leaves
    // the target as it was. True when the tempo changed: the effect then recomputes its
    // increments.
    bool UpdateFromTransport(double sampleRate, double samplesIntoCycle,
                             const ITransportInfo* transport, double cyclesPerQuarterNote) noexcept;

    // RT: one smoothing step, after every channel of the sample has read the offset.
    void Smooth() noexcept;

    // RT: both offsets back to 0; tempo and coefficient stay.
    void ResetOffsets() noexcept
    {
        targetOffset = 0.0;
        smoothedOffset = 0.0;
    }
};

} // namespace Mirren::Audio::DSP::Algorithm
