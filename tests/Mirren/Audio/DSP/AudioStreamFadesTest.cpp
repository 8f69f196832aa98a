/*
 * Runs crossfades and fades over small buffers and compares the samples with values worked out by
 * hand. The gain is passed by reference: a call starts from the stored value, moves it by the step
 * per sample, holds it within 0 to 1 and writes back where it stopped, so a later call can
 * continue the ramp. The result is true while the gain lies short of an end. Targets start at 9,
 * which makes untouched samples visible.
 */
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"

#include "Mirren/Audio/DSP/EmptyStream.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Serialization/DataStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Mirren::Audio::DSP
{
namespace
{

// Squares the gain, except that a gain of 0.5 gives a subnormal factor.
class CSquareCurve : public virtual Math::IFunction
{
public:
    // 1e-40 is an ordinary double but lies below the smallest normal float, about 1.18e-38, so it
    // turns subnormal once narrowed to float.
    [[nodiscard]] double Evaluate(double x) const override { return x == 0.5 ? 1e-40 : x * x; }
    [[nodiscard]] IFunction* Clone() const override { return new CSquareCurve(*this); }
    [[nodiscard]] const char* GetTypeId() const override { return nullptr; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
};

// Channel streams over one buffer per channel, each holding the same value.
struct CChannels
{
    // The array is handed to streams before its entries are set, and the body then fills them in
    // place. The entries point into buffers, which must not be resized afterwards.
    CChannels(int channels, int samples, float value)
        : buffers(static_cast<size_t>(channels),
                  std::vector<float>(static_cast<size_t>(samples), value)),
          array(new CAudioStream[channels]), streams(channels, array, true)
    {
        for (int channel = 0; channel < channels; ++channel)
            array[channel] = CAudioStream(buffers[static_cast<size_t>(channel)].data(), samples);
    }

    std::vector<std::vector<float>> buffers;
    CAudioStream* array;
    CAudioStreams streams;
};

TEST(AudioStreamFadesTest, CrossfadeWeights)
{
    CChannels a(1, 8, 0.0f);
    CChannels b(1, 8, 1.0f);
    CChannels target(1, 8, 9.0f);
    float gain = 0.0f;
    EXPECT_FALSE(CrossfadeAudioStream(a.streams.GetAt(0), b.streams.GetAt(0),
                                      target.streams.GetAt(0), 8, gain, 0.25f));
    EXPECT_EQ(gain, 1.0f);
    // With a at 0 and b at 1 the output equals the gain itself. The gain is applied before it is
    // stepped, so sample 0 gets 0 and sample 4 is the first to get 1.
    const std::vector<float> kWeights = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_EQ(target.buffers[0], kWeights);

    // Half way the ramp is still under way; going down it stops at 0.
    gain = 0.0f;
    EXPECT_TRUE(CrossfadeAudioStream(a.streams.GetAt(0), b.streams.GetAt(0),
                                     target.streams.GetAt(0), 2, gain, 0.25f));
    EXPECT_EQ(gain, 0.5f);
    EXPECT_FALSE(CrossfadeAudioStream(a.streams.GetAt(0), b.streams.GetAt(0),
                                      target.streams.GetAt(0), 8, gain, -0.25f));
    EXPECT_EQ(gain, 0.0f);

    // A NaN gain is taken as 0, so the target gets the zeros of a.
    gain = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(CrossfadeAudioStream(a.streams.GetAt(0), b.streams.GetAt(0),
                                      target.streams.GetAt(0), 4, gain, 0.0f));
    EXPECT_EQ(gain, 0.0f);
    EXPECT_EQ(target.buffers[0][3], 0.0f);
}

TEST(AudioStreamFadesTest, CrossfadeOfVectors)
{
    CChannels a(2, 4, 1.0f);
    CChannels b(1, 4, 3.0f); // channel 1 of b is missing: it reads as zeros
    CChannels target(3, 4, 9.0f);
    float gain = 0.5f;
    // The last argument limits the call to two channels. Step 0 holds the gain: channel 0 becomes
    // 1 * 0.5 + 3 * 0.5 = 2, channel 1 becomes 1 * 0.5 + 0 = 0.5.
    EXPECT_TRUE(CrossfadeAudioStreams(a.streams, b.streams, target.streams, 4, gain, 0.0f, 2));
    EXPECT_EQ(gain, 0.5f);
    EXPECT_EQ(target.buffers[0][3], 2.0f);
    EXPECT_EQ(target.buffers[1][3], 0.5f);
    EXPECT_EQ(target.buffers[2][3], 9.0f); // beyond the channel limit

    // Every channel starts from the same gain.
    gain = 0.0f;
    EXPECT_FALSE(CrossfadeAudioStreams(a.streams, a.streams, target.streams, 4, gain, 0.5f));
    EXPECT_EQ(gain, 1.0f);
    EXPECT_EQ(target.buffers[2][0], 0.0f); // a and b both missing for channel 2
}

TEST(AudioStreamFadesTest, FadeRampsEachChannelFromTheStoredGain)
{
    CChannels source(1, 5, 2.0f);
    CChannels target(2, 5, 9.0f);
    float gain = 1.0f;
    EXPECT_FALSE(FadeAudioStreams(source.streams, target.streams, 5, gain, -0.25f));
    EXPECT_EQ(gain, 0.0f);
    const std::vector<float> kFadeOut = {2.0f, 1.5f, 1.0f, 0.5f, 0.0f};
    EXPECT_EQ(target.buffers[0], kFadeOut);
    EXPECT_EQ(target.buffers[1], std::vector<float>(5, 0.0f)); // no source channel 1

    gain = 1.0f;
    // The ramp runs from the last sample to the first: sample 4 gets the starting gain 1, sample 0
    // gets 0.
    EXPECT_FALSE(FadeAudioStreamsBackwards(source.streams, target.streams, 5, gain, -0.25f));
    const std::vector<float> kBackwards = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
    EXPECT_EQ(target.buffers[0], kBackwards);

    gain = 0.25f;
    EXPECT_TRUE(FadeAudioStreams(source.streams, target.streams, 2, gain, 0.25f));
    EXPECT_EQ(gain, 0.75f);
}

TEST(AudioStreamFadesTest, CurveResultsAreFlushed)
{
    CChannels source(1, 4, 1.0f);
    CChannels target(1, 4, 9.0f);
    const CSquareCurve curve;
    float gain = 0.25f;
    // The curve shapes the factor, while the stored gain stays linear and ends at 0.25 + 3 * 0.25
    // = 1.
    EXPECT_FALSE(FadeAudioStreams(source.streams, target.streams, 3, gain, 0.25f, &curve));
    EXPECT_EQ(gain, 1.0f);
    EXPECT_EQ(target.buffers[0][0], 0.0625f);
    EXPECT_EQ(target.buffers[0][1], 0.0f); // the subnormal factor for 0.5 is stored as +0
    EXPECT_FALSE(std::signbit(target.buffers[0][1]));
    EXPECT_EQ(target.buffers[0][2], 0.5625f);
    EXPECT_EQ(target.buffers[0][3], 9.0f);

    // A product that falls below the normal range is stored as +0 as well.
    CChannels tiny(1, 1, 1e-30f);
    gain = 1e-10f;
    (void)FadeAudioStreams(tiny.streams, target.streams, 1, gain, 0.0f);
    EXPECT_EQ(target.buffers[0][0], 0.0f);
}

TEST(AudioStreamFadesTest, SilentAndConstantSources)
{
    CChannels source(1, 4, 0.5f);
    source.streams.GetAt(0).SetSilent(true);
    source.buffers[0].assign(4, 0.5f); // stale samples behind the flag
    CChannels target(1, 4, 9.0f);
    float gain = 1.0f;
    (void)FadeAudioStreams(source.streams, target.streams, 4, gain, 0.0f);
    EXPECT_EQ(target.buffers[0], std::vector<float>(4, 0.0f));

    CEmptyStreams constant(1, 4);
    *constant.GetAt(0).GetData() = 0.5f;
    // The gains 0, 0.5, 1 and 1 are applied between zeros and the one repeated value 0.5.
    gain = 0.0f;
    (void)CrossfadeAudioStreams(source.streams, constant, target.streams, 4, gain, 0.5f);
    const std::vector<float> kRamp = {0.0f, 0.25f, 0.5f, 0.5f};
    EXPECT_EQ(target.buffers[0], kRamp);
}

} // namespace
} // namespace Mirren::Audio::DSP
