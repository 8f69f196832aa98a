// The halfband filter's coefficient table, its allpass paths and the rate changes.
#include "Mirren/Audio/DSP/Algorithm/HalfBandFilter.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"

#include <cstddef>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

// Each row is one sorted list of 2·order coefficients dealt alternately to the two paths, the
// smallest to path A. Row 0 of each set is unused (order 0 has no sections); order 1 is the
// same in both sets.
struct HalfBandRow
{
    double a[CHalfBandFilter::kMaxOrder];
    double b[CHalfBandFilter::kMaxOrder];
};

// The row index is the order, hence kMaxOrder + 1 rows. At order 2 the sorted values 0.080, 0.284,
// 0.545 and 0.834 go to A, B, A, B. Each coefficient lies between 0 and 1, which keeps the poles
// of 1 / (1 + a·z^-2) inside the unit circle; a value of 1 or more would make its section
// unstable.
constexpr HalfBandRow kSet0[CHalfBandFilter::kMaxOrder + 1] = {
    {{}, {}},
    {{0.23647102099689224}, {0.7145421497126001}},
    {{0.07986642623635751, 0.5453536510711322}, {0.28382934487410993, 0.8344118914807379}},
    {{0.06029739095712437, 0.4125907203610563, 0.7727156537429234},
     {0.21597144456092948, 0.6043586264658363, 0.9238861386532906}},
    {{0.03583278843106211, 0.2720401433964576, 0.5720571972357003, 0.827124761997324},
     {0.1340901419430669, 0.4243248712718685, 0.7062921421386394, 0.9415030941737551}},
    {{0.02366831419883467, 0.18989476227180174, 0.43157318062118555, 0.6632020224193995,
      0.860015542499582},
     {0.09056555904993387, 0.3078575723749043, 0.5516782402507934, 0.7652146863779808,
      0.9524772837866754}},
    {{0.01677466677723562, 0.13902148819717805, 0.3325011117394731, 0.53766105314488,
      0.7214184024215805, 0.8821858402078155},
     {0.06501319274445962, 0.23094129990840923, 0.4364942348420355, 0.6329609551399348,
      0.8037808679411123, 0.9599687404800694}},
};

constexpr HalfBandRow kSet1[CHalfBandFilter::kMaxOrder + 1] = {
    {{}, {}},
    {{0.23647102099689224}, {0.7145421497126001}},
    {{0.12073211751675449, 0.6632020224193995}, {0.3903621872345006, 0.890786832653497}},
    {{0.1271414136264853, 0.6528245886369117, 0.9176942834328115},
     {0.40056789819445626, 0.8204163891923343, 0.9763114515836773}},
    {{0.07711507983241622, 0.4820706250610472, 0.7968204713315797, 0.9412514277740471},
     {0.2659685265210946, 0.6651041532634957, 0.8841015085506159, 0.9820054141886075}},
    {{0.051457617441190984, 0.35978656070567017, 0.6725475931034693, 0.8590884928249939,
      0.9540209867860787},
     {0.18621906251989334, 0.529951372847964, 0.7810257527489514, 0.9141815687605308,
      0.985475023014907}},
    {{0.036681502163648017, 0.2746317593794541, 0.5610989697879195, 0.769741833862266,
      0.8922608180038789, 0.962094548378084},
     {0.13654762463195771, 0.42313861743656667, 0.6775400499741616, 0.839889624849638,
      0.9315419599631839, 0.9878163707328971}},
};

// Must lie in the order range of both sets, because Design uses it without a second check.
constexpr int kFallbackOrder = 4;

} // namespace

// The order starts at kMaxOrder, so before any Design each path delays by 6 · 2 = 12 samples and
// Filter returns gain · (x[n−12] + x[n−13]).
CHalfBandFilter::CHalfBandFilter(double gain) : gain(gain), channels(1) {}

void CHalfBandFilter::Design(int newOrder, uint8_t set) noexcept
{
    const bool isSteep = set != 0;
    // Order 0 leaves both paths without sections, so RunPath hands its input straight back and
    // Filter becomes gain · (x[n] + x[n−1]).
    const int lowest = isSteep ? 0 : 1;
    if (newOrder < lowest || newOrder > kMaxOrder)
        newOrder = kFallbackOrder;
    order = newOrder;
    coefficientSet = isSteep ? 1 : 0;
    const HalfBandRow& row = (isSteep ? kSet1 : kSet0)[newOrder];
    for (int k = 0; k < kMaxOrder; ++k)
    {
        // Entries past the order are zeroed for the getters' sake; RunPath stops at order and does
        // not read them.
        pathA[static_cast<size_t>(k)] = k < newOrder ? row.a[k] : 0.0;
        pathB[static_cast<size_t>(k)] = k < newOrder ? row.b[k] : 0.0;
    }
}

// Solves (a + z^-2) / (1 + a·z^-2) for the output, y[n] = a · (x[n] − y[n−2]) + x[n−2], which
// costs one multiplication a section. With a = 0.5, an impulse of 1 gives 0.5, 0, 0.75, 0, −0.375.
// Each section's output is the next one's input, and the method is const only because the memories
// belong to the caller.
double CHalfBandFilter::RunPath(const std::array<double, kMaxOrder>& coefficients,
                                std::array<HalfBandSectionMemory, kMaxOrder>& memories,
                                double v) const noexcept
{
    for (int k = 0; k < order; ++k)
    {
        HalfBandSectionMemory& m = memories[static_cast<size_t>(k)];
        // The shifts run oldest first, before the output is computed, so that x2 and y2 hold the
        // values from two calls ago.
        m.x2 = m.x1;
        m.x1 = m.x0;
        m.x0 = v;
        m.y2 = m.y1;
        m.y1 = m.y0;
        // Flushed inside the feedback loop, so a decaying tail reaches 0 instead of circulating as
        // slow subnormal numbers.
        const double out = FlushDenormal((v - m.y2) * coefficients[static_cast<size_t>(k)] + m.x2);
        m.y0 = out;
        v = out;
    }
    return v;
}

HalfBandPair CHalfBandFilter::Interpolate(int channel, double x) noexcept
{
    HalfBandChannelState& s = channels[static_cast<size_t>(channel)];
    HalfBandPair result;
    // Reads delayed before the next line replaces it: that one-call lag is the z^-1 in front of
    // path B.
    result.first = FlushDenormal(gain * (RunPath(pathA, s.sectionsA, x) + s.delayed));
    s.delayed = RunPath(pathB, s.sectionsB, x);
    // The zero stuffed after x must run through both paths too, since the sections look back two
    // calls and would otherwise pair the wrong samples. From cleared memories, first is gain times
    // path A's response to x and second is gain times path B's.
    result.second = FlushDenormal(gain * (RunPath(pathA, s.sectionsA, 0.0) + s.delayed));
    s.delayed = RunPath(pathB, s.sectionsB, 0.0);
    return result;
}

double CHalfBandFilter::Decimate(int channel, double x0, double x1) noexcept
{
    HalfBandChannelState& s = channels[static_cast<size_t>(channel)];
    const double result = FlushDenormal(gain * (RunPath(pathA, s.sectionsA, x0) + s.delayed));
    s.delayed = RunPath(pathB, s.sectionsB, x0);
    (void)RunPath(pathA, s.sectionsA, x1);
    // The next call adds this output to its own x0, one high-rate sample later. At order 0 and
    // gain 0.5 the result is therefore half the sum of x0 and the previous call's x1.
    s.delayed = RunPath(pathB, s.sectionsB, x1);
    return result;
}

double CHalfBandFilter::Filter(int channel, double x) noexcept
{
    HalfBandChannelState& s = channels[static_cast<size_t>(channel)];
    // The single step the rate changes are made of: Interpolate amounts to Filter(x) then
    // Filter(0), and Decimate to Filter(x0) then Filter(x1) with the second result dropped.
    const double result = FlushDenormal(gain * (RunPath(pathA, s.sectionsA, x) + s.delayed));
    s.delayed = RunPath(pathB, s.sectionsB, x);
    return result;
}

void CHalfBandFilter::ResetStates() noexcept
{
    // Clears delayed along with the sections; otherwise the first new sample would still carry
    // path B's last output.
    for (HalfBandChannelState& state : channels)
        state = HalfBandChannelState{};
}

void CHalfBandFilter::SetChannelCount(int count)
{
    // A negative count becomes 0. Shrinking discards the memories of the removed channels, and
    // growing may move the storage, which invalidates references from GetChannelState.
    channels.resize(static_cast<size_t>(count > 0 ? count : 0));
}

} // namespace Mirren::Audio::DSP::Algorithm
