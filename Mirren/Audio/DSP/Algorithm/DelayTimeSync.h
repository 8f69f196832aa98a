// What the delay effects share about their delay lines and delay times: the note lengths that a
// tempo-synced delay picks from, the tempo read from the host once per block, the glide of the
// delay towards its target, and the sizing and silent advance of the lines.
#pragma once

#include "Mirren/Core/CircularBuffer.h"

#include <array>
#include <cstdint>

namespace Mirren::Audio::DSP
{
class ITransportInfo;
}

namespace Mirren::Audio::DSP::Algorithm
{

// Lengths in quarter notes of the "Sync Delay" list, in list order. The parameter's range ends
// at kDelaySyncLastSelectable ("2x"), so the last two entries are only named.
inline constexpr int32_t kDelaySyncNotesCount = 24;
inline constexpr int32_t kDelaySyncLastSelectable = 21;
inline constexpr std::array<double, kDelaySyncNotesCount> kDelaySyncQuarterNotes = {
    1.0 / 24.0, 0.0625, 1.0 / 12.0, 0.09375, 0.125, 1.0 / 6.0, 0.1875, 0.25,
    1.0 / 3.0,  0.375,  0.5,        2.0 / 3.0, 0.75, 1.0,     4.0 / 3.0, 1.5,
    2.0,        8.0 / 3.0, 3.0,     4.0,       6.0,  8.0,     12.0,     16.0,
};
inline constexpr const char* kDelaySyncNoteNames =
    "1/64T;1/64;1/32T;1/64 dot;1/32;1/16T;1/32 dot;1/16;1/8T;1/16 dot;1/8;1/4T;1/8 dot;1/4;1/2T;"
    "1/4 dot;1/2;1/1T;1/2 Dot;1/1;1/1 Dot;2x;3x;4x";

// RT: the table entry of a "Sync Delay" value: its integer part, limited to the table (NaN
// reads as 0), since aggregates pass values unclamped.
[[nodiscard]] int32_t DelaySyncNoteIndex(double syncDelay) noexcept;

// RT: the ring length an effect asks for to hold taps × the longest delay: the rounded number
// of samples times taps, plus one, saturated to the longest ring (a negative or NaN product
// asks for 1).
[[nodiscard]] int32_t DelayLineRequest(double maxDelayMs, double sampleRate,
                                       int32_t taps) noexcept;

// RT: count zeros pushed into the line, as if that many silent samples had been written.
void PushZeros(Core::TCircularBuffer<double>& line, int32_t count) noexcept;

// The delay time of a delay effect: the host tempo in quarter notes per sample, whether the
// delay follows it, and the delay in samples that glides towards its target. One per effect, on
// its audio thread; copied with the effect.
struct CDelayTimeSync
{
    // What a block-start look at the host tempo found.
    enum class TempoChange
    {
        kNone,
        // The tempo differs from the stored one.
        kChanged,
        // The first tempo after none: the effect clears its lines and jumps to the new delay.
        kFirst,
    };

    double quarterNotesPerSample = 0.0;
    bool isSynced = false;
    double currentDelay = 0.0;
    double targetDelay = 0.0;
    // Share of the distance to the target covered per sample.
    double coefficient = 1.0;
    // Cleared by a reset or a skip, so that the next block starts on the target.
    bool isInitialised = false;

    // RT: the distance to the target shrinks tenfold every 0.1 s at any rate (1 for a rate that
    // is not positive).
    void SetSampleRate(double sampleRate) noexcept;

    // RT: once per block. Without a transport nothing changes. A tempo that is not finite or is
    // negative reads as none; a positive denominator scales the beat to quarter notes.
    TempoChange UpdateFromTransport(const ITransportInfo* transport, double sampleRate) noexcept;

    // RT: the target from the "Sync" value, the "Sync Delay" value and the free delay in samples:
    // the synced note length at the stored tempo (0 without a tempo), limited to 0 …
    // maxSyncedSamples, or the free delay, limited to 0 … maxDelaySamples (a NaN delay reads as
    // 0), since a longer delay would read past what the lines hold.
    void SetTarget(double sync, double syncDelay, double delaySamples, double maxDelaySamples,
                   double maxSyncedSamples) noexcept;

    // RT: at the start of a block: after a reset or a skip the delay starts on its target.
    void StartBlock() noexcept
    {
        if (isInitialised)
            return;
        currentDelay = targetDelay;
        isInitialised = true;
    }
    // RT: the delay on its target; the next block starts without a glide.
    void Reset() noexcept
    {
        currentDelay = targetDelay;
        isInitialised = false;
    }
    // RT: one step of the echo's glide; a delay too small for a normal double becomes 0.
    double GlideFlushing() noexcept;
    // RT: one step of the multi-tap glide, which lands on the target once within 0.01 samples.
    double GlideSnapping() noexcept;
};

} // namespace Mirren::Audio::DSP::Algorithm
