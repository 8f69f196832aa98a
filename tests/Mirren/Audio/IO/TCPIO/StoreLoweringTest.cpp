// Where a store above its target is cut: the splice the lowering picks in the ring.
#include "Mirren/Audio/IO/TCPIO/StoreLowering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

// A tone's splice leaves out whole periods of it, so that the sound after it goes on in phase:
// at 48 kHz exactly, at 192 kHz on eight channels within the search's stride (its work bounded),
// and a silent ring takes the longest splice allowed.
TEST(StoreLoweringTest, ASpliceLeavesOutWholePeriodsOfATone)
{
    struct CSpliceCase
    {
        double sampleRate;
        int channels;
        double periodSamples;
        double amplitude;
    };
    const CSpliceCase cases[] = {
        {48000.0, 2, 200.0, 0.5},
        {192000.0, 8, 730.0, 0.5},
        {48000.0, 1, 200.0, 0.0},
    };
    for (const CSpliceCase& test : cases)
    {
        SCOPED_TRACE(test.sampleRate);
        constexpr int kRing = 1 << 14;
        std::vector<float> rings(static_cast<size_t>(kRing) * test.channels);
        for (int channel = 0; channel < test.channels; ++channel)
            for (int index = 0; index < kRing; ++index)
                rings[static_cast<size_t>(channel) * kRing + index] = static_cast<float>(
                    test.amplitude * std::sin(2.0 * std::numbers::pi * index / test.periodSamples + channel));
        const int most =
            static_cast<int>(std::lround(CStoreLowering::kLongestSeconds * test.sampleRate));
        const int splice = CStoreLowering::FindSplice(rings.data(), test.channels, kRing - 1, 1000,
                                                      most, test.sampleRate);
        if (test.amplitude == 0.0)
        {
            EXPECT_EQ(splice, most);
            continue;
        }
        const double periods = splice / test.periodSamples;
        const int shortest =
            static_cast<int>(std::lround(CStoreLowering::kShortestSeconds * test.sampleRate));
        const int stride = std::max((most - shortest) / CStoreLowering::kMostCandidates, 1);
        EXPECT_LE(std::fabs(periods - std::round(periods)) * test.periodSamples, stride / 2.0 + 1.0)
            << splice;
        EXPECT_GE(splice, shortest);
        EXPECT_LE(splice, most);
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
