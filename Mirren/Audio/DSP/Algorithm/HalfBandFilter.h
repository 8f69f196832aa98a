// Polyphase IIR halfband low-pass filtering for changes of the sample rate by exactly two: one
// low-rate sample into two high-rate samples, or two into one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{

// The last three inputs and outputs of one allpass section, x0 and y0 the newest.
struct HalfBandSectionMemory
{
    double x0 = 0.0;
    double x1 = 0.0;
    double x2 = 0.0;
    double y0 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
};

// One channel: memories for the largest order in each path, of which an order n uses the first
// n, and path B's output for the previous input sample.
struct HalfBandChannelState
{
    static constexpr int kMaxSections = 6;

    std::array<HalfBandSectionMemory, kMaxSections> sectionsA{};
    std::array<HalfBandSectionMemory, kMaxSections> sectionsB{};
    double delayed = 0.0;
};

// Two values at the doubled rate, first the earlier.
struct HalfBandPair
{
    double first = 0.0;
    double second = 0.0;
};

// H(z) = gain · (A(z²) + z^-1 · B(z²)), A and B cascades of allpass sections (a + z^-2) /
// (1 + a·z^-2). With gain 0.5 a low-pass of unit passband gain, -3 dB at a quarter of the high
// rate; with 1.0 it restores the level of zero-stuffed samples. Every section and output value
// below 2^-1021 in magnitude becomes 0. Not thread-safe: one owner at a time.
class CHalfBandFilter
{
public:
    static constexpr int kMaxOrder = HalfBandChannelState::kMaxSections;

    // Not RT: one channel, six zero coefficients per path (each section a plain two-sample
    // delay until designed), coefficient set 0.
    explicit CHalfBandFilter(double gain = 0.5);

    // RT: the coefficients of order (sections per path) from set 1 (steeper, orders 0 to 6) or
    // set 0 (deeper, orders 1 to 6); an order outside its set's range designs order 4. A set
    // other than 0 is set 1. Memories are kept, so a running signal continues.
    void Design(int order, uint8_t set) noexcept;
    // RT: one low-rate sample of channel into two high-rate samples. channel must be below
    // GetChannelCount().
    [[nodiscard]] HalfBandPair Interpolate(int channel, double x) noexcept;
    // RT: two high-rate samples of channel (x0 the older) into the filtered value at x0; both
    // samples pass through every memory.
    [[nodiscard]] double Decimate(int channel, double x0, double x1) noexcept;
    // RT: one sample of channel through the low-pass at its own rate, without a rate change:
    // path A's output now plus path B's output for the previous sample.
    [[nodiscard]] double Filter(int channel, double x) noexcept;
    // RT: every memory to 0; coefficients, gain and set stay.
    void ResetStates() noexcept;
    // Not RT: added channels start cleared, existing ones keep their memories.
    void SetChannelCount(int count);

    [[nodiscard]] int GetChannelCount() const noexcept { return static_cast<int>(channels.size()); }
    [[nodiscard]] int GetOrder() const noexcept { return order; }
    [[nodiscard]] uint8_t GetCoefficientSet() const noexcept { return coefficientSet; }
    [[nodiscard]] double GetGain() const noexcept { return gain; }
    [[nodiscard]] const std::array<double, kMaxOrder>& GetPathA() const noexcept { return pathA; }
    [[nodiscard]] const std::array<double, kMaxOrder>& GetPathB() const noexcept { return pathB; }
    [[nodiscard]] const HalfBandChannelState& GetChannelState(int channel) const noexcept
    {
        return channels[static_cast<size_t>(channel)];
    }

private:
    // RT: v through the first order sections of one path.
    [[nodiscard]] double RunPath(const std::array<double, kMaxOrder>& coefficients,
                                 std::array<HalfBandSectionMemory, kMaxOrder>& memories,
                                 double v) const noexcept;

    std::array<double, kMaxOrder> pathA{};
    std::array<double, kMaxOrder> pathB{};
    int order = kMaxOrder;
    double gain;
    uint8_t coefficientSet = 0;
    std::vector<HalfBandChannelState> channels;
};

} // namespace Mirren::Audio::DSP::Algorithm
