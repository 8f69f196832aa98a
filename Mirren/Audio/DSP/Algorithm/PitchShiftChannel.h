// One channel's side of the delay-line pitch shifter: its input history and where its taps
// stand. The settings that drive it are a CPitchShiftVoice's.
#pragma once

#include "Mirren/Core/CircularBuffer.h"

#include <cstdint>

namespace Mirren::Audio::DSP::Algorithm
{

// The history has a power-of-two capacity so that every read and write is a mask; a delay beyond
// the capacity reads newer samples but never leaves the ring. A copy carries the history, the
// tap readers and the phase. Sized off the audio thread, processed on it; one thread at a time.
class CPitchShiftChannel
{
public:
    CPitchShiftChannel() = default;
    CPitchShiftChannel(const CPitchShiftChannel& other) = default;
    CPitchShiftChannel& operator=(const CPitchShiftChannel&) = delete;

    // Not RT: the history holds count samples rounded up to a power of two (1 becomes 2, 0 stays
    // 0); the storage changes only with the rounded count and is undefined until Reset.
    void SetCapacity(int32_t count) { history.SetCount(count); }
    // RT: the history zeroed, every position and the phase at 0.
    void Reset() noexcept;
    // RT: the phase back into [0, length) once a block has run; a length of 0 leaves it.
    void WrapPhase(double length) noexcept;

    [[nodiscard]] int32_t GetCapacity() const noexcept { return history.GetCount(); }

    // Current delay of the first tap, in processed samples, kept in [0, length) while processing.
    double phase = 0.0;

private:
    friend class CPitchShiftVoice;

    Core::TCircularBuffer<double> history;
    // Read positions of the second and third taps, each moved on with the write position.
    int32_t readers[2] = {0, 0};
};

} // namespace Mirren::Audio::DSP::Algorithm
