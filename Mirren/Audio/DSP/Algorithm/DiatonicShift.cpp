// Diatonic intervals by table.
#include "Mirren/Audio/DSP/Algorithm/DiatonicShift.h"

#include <cmath>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

// Maps a shift in scale degrees to semitones through the interval table, and semitones to an
// engine increment.
constexpr int kMaxDegree = 7;
constexpr int kOctave = 12;

} // namespace

int DiatonicSemitones(double shift, int pitchClass) noexcept
{
    int degree = 0;
    if (shift >= kMaxDegree)
        degree = kMaxDegree;
    else if (shift <= -kMaxDegree)
        degree = -kMaxDegree;
    else if (!std::isnan(shift))
        degree = static_cast<int>(std::round(shift));
    // The second modulo brings negative pitch classes into range: −1 becomes 11.
    const int column = ((pitchClass % kOctave) + kOctave) % kOctave;
    if (degree >= 0)
        return kDiatonicShiftTable[degree][column];
    // Two degrees down from the tonic reads row 5, column 0: 9 − 12 = −3 semitones.
    return kDiatonicShiftTable[degree + kMaxDegree][column] - kOctave;
}

double SemitonesToIncrement(double semitones) noexcept
{
    return 1.0 - std::pow(2.0, semitones / 12.0);
}

} // namespace Mirren::Audio::DSP::Algorithm
