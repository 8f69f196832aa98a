// The harmonizers' music theory: how many semitones a number of scale degrees spans from a note
// of a major key, and the frequency ranges their pitch detection searches.
#pragma once

#include <array>

namespace Mirren::Audio::DSP::Algorithm
{

// Semitones from a note to the note offset degrees above it (row 0 to 7) in a major key, by the
// note's pitch class above the tonic (column). A note outside the scale takes the intervals of
// the scale note a semitone below it, except for the fourth above the fourth degree.
inline constexpr int kDiatonicShiftTable[8][12] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1},
    {4, 4, 3, 3, 3, 4, 4, 4, 4, 3, 3, 3},
    {5, 5, 5, 5, 5, 6, 5, 5, 5, 5, 5, 5},
    {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 6},
    {9, 9, 9, 9, 8, 9, 9, 9, 9, 8, 8, 8},
    {11, 11, 10, 10, 10, 11, 11, 10, 10, 10, 10, 10},
    {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12},
};

// The lowest and highest frequency (Hz) searched, by the "Range" item
// ("Bass;Guitar;Vocals;Wide").
struct DetectionRange
{
    double lowestHz;
    double highestHz;
};

inline constexpr std::array<DetectionRange, 4> kDetectionRanges = {{
    {30.0, 1200.0},
    {60.0, 2000.0},
    {80.0, 1600.0},
    {20.0, 2000.0},
}};

// RT: the semitones of a voice shift (scale degrees, −7 to 7, rounded half away from zero) from
// a note of pitch class pitchClass above the key's tonic. Downward shifts use the row of the
// inverted interval an octave lower. Aggregates pass shifts unclamped: the degree is held to
// −7..7 and the pitch class taken modulo 12, so the table is never read outside.
[[nodiscard]] int DiatonicSemitones(double shift, int pitchClass) noexcept;

// RT: the engine increment for that many semitones, 1 − 2^(semitones / 12).
[[nodiscard]] double SemitonesToIncrement(double semitones) noexcept;

} // namespace Mirren::Audio::DSP::Algorithm
