// A Butterworth low-pass, high-pass or all-pass of any order, fractional orders included, run
// per channel in double precision: the processor of the Butterworth filter effects.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/BiquadFiltersCascadeProc.h"

#include <cstddef>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{

// The last two inputs and outputs of one section of one channel.
struct CascadeSectionState
{
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
};

// The last input and output of the first-order stage of one channel.
struct FirstOrderState
{
    double x1 = 0.0;
    double y1 = 0.0;
};

struct CascadeChannelState
{
    std::vector<CascadeSectionState> sections;
    FirstOrderState firstOrder;
    // The order (odd + 2 × sections) the memories were last sized for.
    int order = 0;
};

// The owner calls, when the parameters change: SetOrder, ResizeChannelStates, one design; at
// set-up: SetChannelCount, then PrepareMaxOrder with the largest order it will ask for (later
// orders up to it then never allocate); at reset: ClearStates; per frame: ProcessFrame. Not
// thread-safe: one owner at a time.
template<class T>
class ButterworthFilterProc : public BiquadFiltersCascadeProc<T>
{
public:
    // Not RT: the cascade for order and channelsCount channels of zeroed memories.
    ButterworthFilterProc(int channelsCount, int order);
    // Not RT: memories and capacities as in other, so the copy runs on like it.
    ButterworthFilterProc(const ButterworthFilterProc& other);
    ButterworthFilterProc& operator=(const ButterworthFilterProc&) = delete;
    ~ButterworthFilterProc() override = default;

    // RT within the prepared order: the section count, odd flag, fade weights and angle step
    // for order x (≥ 0, possibly fractional). Between the integer orders c − 1 and c (c the
    // next whole number above x) the last section (c even) or the first-order stage (c odd)
    // fades in, so that a ramp of the order moves the response smoothly.
    void SetOrder(double x) noexcept;
    // RT within the prepared order: every channel's memories sized for the current order,
    // keeping those of the sections that stay; added sections start from zero, and so does
    // the first-order memory when the stage joins an odd design of a higher order.
    void ResizeChannelStates() noexcept;
    // RT: coefficients for the cutoff w = 2π·frequency / sample rate (radians per sample). The
    // first-order stage is designed too whatever the parity, because a fractional even order
    // fades it with the current cutoff.
    void DesignLowPass(double w) noexcept;
    void DesignHighPass(double w) noexcept;
    void DesignAllPass(double w) noexcept;

    // Not RT: coefficients and memories for maxOrder, memories cleared.
    void PrepareMaxOrder(int maxOrder);
    // RT: every memory to zero.
    void ClearStates() noexcept;
    // RT: one sample of every channel in place, frame[i] for channel i.
    void ProcessFrame(T* frame) noexcept;
    // Not RT: added channels have no memories and order 0 until the next resize or prepare.
    void SetChannelCount(int channelsCount);

    [[nodiscard]] int GetChannelCount() const noexcept { return static_cast<int>(channels.size()); }
    [[nodiscard]] const CascadeChannelState& GetChannelState(int index) const noexcept
    {
        return channels[static_cast<size_t>(index)];
    }

private:
    enum class Kind
    {
        LowPass,
        HighPass,
        AllPass
    };

    void Design(double w, Kind kind) noexcept;

    std::vector<CascadeChannelState> channels;
};

extern template class ButterworthFilterProc<double>;

} // namespace Mirren::Audio::DSP::Algorithm
