// The delay-line pitch shifter: two or three read taps saw through a window of a channel's input
// history at a speed of 2^(s/12) samples per sample, crossfaded so that each tap is silent
// where its delay wraps.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/PitchShiftChannel.h"
#include "Mirren/Core/Interpolators.h"
#include "Mirren/Core/LookupTable.h"

namespace Mirren::Audio::DSP::Algorithm
{

// The "Mode" list of the pitch effects ("Fast;Regular;Smooth"): the tap count and the shape of
// the crossfade windows.
enum PitchShiftMode
{
    kPitchShiftFast = 0,
    kPitchShiftRegular = 1,
    kPitchShiftSmooth = 2,
};

// The settings of one voice, shared by every channel it processes. Owners write increment
// (1 − 2^(s/12) for s semitones) and length (the tap spacing × (extraTaps + 1), in processed
// samples) directly. One thread at a time.
class CPitchShiftVoice
{
public:
    using WindowTable = Core::TLookupTable<double, Core::TLinearInterpolator<double, double>>;

    // Not RT: Hann windows, three taps, no increment and no window yet (the output is 0).
    CPitchShiftVoice();

    // RT: refills both windows for mode (any value but Fast and Smooth is Regular) and sets the
    // tap count. When the tap count changes, length keeps the tap spacing and the result is true:
    // the owner then resets the channels.
    bool SetMode(int mode) noexcept;
    // RT: sample of channel replaced by the shifted sample.
    void Process(CPitchShiftChannel& channel, double& sample) noexcept;

    [[nodiscard]] const WindowTable& GetFirstTapWindow() const noexcept { return firstTapWindow; }
    [[nodiscard]] const WindowTable& GetOtherTapsWindow() const noexcept { return otherTapsWindow; }

    // Change of the first tap's delay per processed sample.
    double increment = 0.0;
    // Window length in processed samples.
    double length = 0.0;
    // Taps after the first: 1 or 2.
    int extraTaps = 2;

private:
    // The window points: 129 over [0, 1] and a guard point at 1.
    static constexpr int kWindowPoints = 129;

    // Where each tap reads for the sample being processed; no state between samples.
    struct TapPosition
    {
        int offset = 0;
        double fraction = 0.0;
    };

    [[nodiscard]] static double ReadWindow(const WindowTable& table, double x) noexcept;

    WindowTable firstTapWindow;
    WindowTable otherTapsWindow;
    TapPosition taps[3];
};

} // namespace Mirren::Audio::DSP::Algorithm
