#include "Mirren/Audio/DSP/Algorithm/PeakBlockFollower.h"

#include "Mirren/Audio/DSP/Algorithm/PeakEnvelopeProc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

// Every length of block, whole pieces and pieces cut short alike, against the per-sample
// follower it stands for: the level after the block, the level after its first sample, the
// largest level and magnitude. The loudest sample sits in each part of a piece in turn (a
// whole piece sums its parts side by side), and the release runs from an instant fall to a
// fall slower than the mixer's meters.
TEST(PeakBlockFollowerTest, BlocksMatchThePerSampleFollower)
{
    constexpr double kRelativeTolerance = 2e-6;
    const struct
    {
        const char* name;
        std::function<float(int)> signal;
    } kSignals[] = {
        {"a tone",
         [](int position) { return static_cast<float>(0.3 * std::sin(0.03 * position)); }},
        {"a click that moves through the piece",
         [](int position) { return position % 71 == 0 ? -0.9f : 0.01f * (position % 5); }},
        {"bursts over silence",
         [](int position)
         {
             const uint32_t hashed = static_cast<uint32_t>(position) * 2654435761u;
             return position % 300 < 40
                        ? static_cast<float>((hashed >> 8) * (1.0 / 16777216.0) - 0.5) * 1.6f
                        : 0.0f;
         }},
    };
    const int32_t kPiece = CPeakBlockFollower::kPieceSamples;
    for (const double releaseSamples : {0.0, 3.0, 40.0, 19200.0, 1e7})
    {
        PeakEnvelopeProc reference(1);
        reference.Setup(0.0, 0, releaseSamples);
        CPeakBlockFollower follower;
        follower.SetReleaseCoeff(reference.releaseCoeff);
        for (const auto& c : kSignals)
        {
            for (const int32_t count :
                 {1, 7, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece, 3 * kPiece + 20})
            {
                SCOPED_TRACE(std::string(c.name) + ", release " + std::to_string(releaseSamples) +
                             ", blocks of " + std::to_string(count));
                reference.ResetEnvelopes();
                double level = 0.0;
                std::vector<float> block(static_cast<size_t>(count));
                for (int32_t start = 0; start < 1400; start += count)
                {
                    double first = 0.0;
                    double maxLevel = 0.0;
                    float maxMagnitude = 0.0f;
                    for (int32_t index = 0; index < count; ++index)
                    {
                        const float sample = c.signal(start + index);
                        block[static_cast<size_t>(index)] = sample;
                        const double stepped = reference.Step(0, sample);
                        if (index == 0)
                            first = stepped;
                        maxLevel = std::max(maxLevel, stepped);
                        maxMagnitude = std::max(maxMagnitude, std::fabs(sample));
                    }
                    const double expected = reference.GetState(0).envelopeLevel;
                    const CPeakBlockFollower::CBlockLevels levels =
                        follower.Run(level, block.data(), count);
                    ASSERT_NEAR(levels.level, expected, kRelativeTolerance * expected) << start;
                    ASSERT_NEAR(levels.firstLevel, first, kRelativeTolerance * first) << start;
                    ASSERT_NEAR(levels.maxLevel, maxLevel, kRelativeTolerance * maxLevel) << start;
                    ASSERT_EQ(levels.maxMagnitude, maxMagnitude) << start;
                    // Carry the follower's own level, as its owners do.
                    level = levels.level;
                }
            }
        }
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
