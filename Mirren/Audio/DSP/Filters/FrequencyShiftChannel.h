// One channel of the frequency shifter: the Weaver single-sideband shifter (or a ring modulator)
// at the processing rate and the high-pass filters that keep components folding through 0 Hz
// out of the result.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/ButterworthFilterProc.h"
#include "Mirren/Audio/DSP/Algorithm/HalfBandFilter.h"

namespace Mirren::Audio::DSP::Filters
{

// The carrier at a quarter of the processing rate moves the spectrum, the half-band low-pass
// keeps one sideband, and the shift oscillator at a quarter of the rate plus the shift moves it
// back, shifted. Owned by the frequency shifter; one thread at a time.
class CFrequencyShiftChannel
{
public:
    // Not RT: the Weaver low-pass designed, both high-pass filters at their order with cleared
    // memories and no cutoff yet.
    CFrequencyShiftChannel();

    // RT: one sample at the processing rate; both oscillators then advance. With ringAmount 1
    // the result is 2 cos(shiftPhase − carrierPhase) u, a ring modulation by the shift.
    [[nodiscard]] double WeaverStep(double u) noexcept;
    // RT: a 12th-order Butterworth high-pass for the cutoff omega (radians per input sample).
    static void SetHighPass(Algorithm::ButterworthFilterProc<double>& filter,
                            double omega) noexcept;
    // RT: phases to 0 and every filter memory cleared.
    void Reset() noexcept;

    Algorithm::CHalfBandFilter weaverFilter{0.5};
    Algorithm::ButterworthFilterProc<double> preFilter;
    Algorithm::ButterworthFilterProc<double> postFilter;
    // Phase steps per processed sample: the carrier always a quarter of the rate.
    double carrierStep;
    double shiftStep;
    // 0 uses the low-passed paths (shift), 1 the unfiltered ones (ring).
    double ringAmount = 0.0;
    // Whether each high-pass should be in (0 or 1), and the smoothed crossfade amounts.
    double preTarget = 0.0;
    double postTarget = 0.0;
    double preAmount = 0.0;
    double postAmount = 0.0;
    double carrierPhase = 0.0;
    double shiftPhase = 0.0;

private:
    // The Weaver low-pass's channel states.
    static constexpr int kCosinePath = 0;
    static constexpr int kSinePath = 1;
};

} // namespace Mirren::Audio::DSP::Filters
