// A run of gain stages applied in one pass: the stages' order, silence followed by factors, and
// the streams it refuses because the stages one after the other would give other results.
#include "Mirren/Audio/DSP/GainStageRun.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"

#include "StreamTestHelpers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP
{
namespace
{

using Testing::FillStreams;

// Long enough for the test signal to hold four subnormal samples per channel, at 0, 5, 10 and 15.
constexpr int kRunSamples = 16;

// A stage with a fixed action.
class CFixedGainStage : public IGainStage
{
public:
    CFixedGainStage(CGainStageAction::EKind kind, std::vector<double> factors)
        : kind(kind), factors(std::move(factors))
    {
    }
    // Returning false when the target is too small, before anything is written, lets the last test
    // provoke a refusal by the run.
    [[nodiscard]] bool GetSteadyAction(CGainStageAction& action,
                                       std::span<double> target) const noexcept override
    {
        if (target.size() < factors.size())
            return false;
        std::copy(factors.begin(), factors.end(), target.begin());
        // The count may be smaller than the number of channels: channels beyond it get no factor
        // from this stage. For silence and pass it is 0.
        action = {kind, static_cast<int32_t>(factors.size())};
        return true;
    }
    // The action is fixed, so there is no state to advance after a block.
    void OnSteadyBlock(int32_t) noexcept override {}

private:
    CGainStageAction::EKind kind;
    std::vector<double> factors;
};

// The channels differ by 0.9, so a factor applied to the wrong channel shows.
float GainStageRunSignal(int channel, int sample)
{
    // Subnormal on some samples: every product the stages store is flushed.
    return sample % 5 == 0 ? std::bit_cast<float>(0x00001234u)
                           : 0.37f * static_cast<float>(sample + 1) - 0.9f * channel;
}

TEST(GainStageRunTest, FactorsApplyInTheStagesOrderAfterTheLastSilence)
{
    // One factor per channel, and different ones, so that exchanged channels show.
    const CFixedGainStage half(CGainStageAction::kScale, {0.5, 0.25});
    // 1/3 is not exact in binary, so results depend on where the rounding to float takes place.
    const CFixedGainStage fader(CGainStageAction::kScale, {1.0 / 3.0, 1.0 / 3.0});
    // One factor for two channels: channel 1 must pass through this stage unscaled. This is why
    // the factor lists in the table below have different lengths.
    const CFixedGainStage firstOnly(CGainStageAction::kScale, {3.0});
    const CFixedGainStage mute(CGainStageAction::kSilence, {});
    const CFixedGainStage copy(CGainStageAction::kPass, {});
    const struct
    {
        const char* what;
        std::vector<const IGainStage*> stages;
        // Per channel: whether a stage silenced it, and the factors after the last that did.
        bool silenced[2];
        // What the stages did before a silence leaves no trace, so those factors are not listed:
        // half, mute, firstOnly leaves just 3.0 on channel 0 and nothing on channel 1.
        std::vector<double> factors[2];
    } kCases[] = {
        {"one stage", {&half}, {false, false}, {{0.5}, {0.25}}},
        {"four stages, two passes",
         {&half, &fader, &copy, &firstOnly, &fader},
         {false, false},
         {{0.5, 1.0 / 3.0, 3.0, 1.0 / 3.0}, {0.25, 1.0 / 3.0, 1.0 / 3.0}}},
        {"silence last", {&half, &mute}, {true, true}, {{}, {}}},
        {"factors after silence", {&half, &mute, &firstOnly}, {true, true}, {{3.0}, {}}},
        {"copies only", {&copy, &copy}, {false, false}, {{}, {}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        CGainStageRun run;
        // Room for the longest case, five stages, and for two channels.
        run.Reserve(5, 2);
        run.Clear();
        for (const IGainStage* stage : c.stages)
            ASSERT_TRUE(run.Add(*stage, 2));
        CDynamicAudioStreams streams;
        FillStreams(streams, 2, kRunSamples, GainStageRunSignal);
        ASSERT_TRUE(run.Apply(streams, kRunSamples));
        for (int channel = 0; channel < 2; ++channel)
        {
            const IAudioStream& stream = streams.GetAt(channel);
            // Scaling writes through the writable address: the stream is audible again.
            EXPECT_EQ(stream.IsSilent(), c.silenced[channel] && c.factors[channel].empty())
                << channel;
            for (int sample = 0; sample < kRunSamples; ++sample)
            {
                // Without factors the signal is expected as it is, including its subnormal
                // samples: copying flushes nothing.
                float expected = c.silenced[channel] ? 0.0f : GainStageRunSignal(channel, sample);
                // Each factor is applied in double, then rounded to float and flushed before the
                // next one, as separate stages would do. Multiplying the factors together first
                // could round differently in the last bit.
                for (const double factor : c.factors[channel])
                    expected = Algorithm::FlushDenormal(static_cast<float>(expected * factor));
                // Comparing bits also tells -0.0 from 0.0, which compare equal as floats.
                EXPECT_EQ(std::bit_cast<uint32_t>(Testing::SampleAt(stream, sample)),
                          std::bit_cast<uint32_t>(expected))
                    << channel << ", " << sample;
            }
        }
    }
}

TEST(GainStageRunTest, StreamsTheStagesWouldTreatOtherwiseAreLeftAlone)
{
    const CFixedGainStage half(CGainStageAction::kScale, {0.5, 0.5});
    // All samples are 1.0 and both factors 0.5, so even a single processed sample is visible.
    std::vector<float> shared(2 * kRunSamples, 1.0f);
    const struct
    {
        const char* what;
        CAudioStream first;
        CAudioStream second;
    } kCases[] = {
        // The stages' frame loop reads every channel of a frame before it writes any.
        {"two channels on one buffer", CAudioStream(shared.data(), kRunSamples),
         CAudioStream(shared.data(), kRunSamples)},
        {"interleaved samples", CAudioStream(shared.data(), kRunSamples, 0, 2),
         CAudioStream(shared.data(), kRunSamples, 1, 2)},
        {"no buffer", CAudioStream(), CAudioStream(shared.data() + kRunSamples, kRunSamples)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        CGainStageRun run;
        run.Reserve(1, 2);
        run.Clear();
        ASSERT_TRUE(run.Add(half, 2));
        // The table entry is const, so the run works on copies of the two streams. They still
        // refer to the same shared samples.
        CAudioStream views[2] = {c.first, c.second};
        CAudioStreams streams(2, views, false);
        // The refusal must come before the first write. In the case without a buffer the second
        // channel could be scaled on its own, but it has to stay untouched too.
        EXPECT_FALSE(run.Apply(streams, kRunSamples));
        for (const float sample : shared)
            ASSERT_EQ(sample, 1.0f);
    }
}

TEST(GainStageRunTest, AViewOverTheStreamsGivesTheSameBitsAndRefusals)
{
    // The run applied through a chain's output view must do what it does through the streams'
    // own vector: the same samples to the bit, the same silent flags, the same refusals.
    const CFixedGainStage half(CGainStageAction::kScale, {0.5, 0.25});
    const CFixedGainStage mute(CGainStageAction::kSilence, {});
    const CFixedGainStage firstOnly(CGainStageAction::kScale, {3.0});
    const struct
    {
        const char* what;
        std::vector<const IGainStage*> stages;
        // Offsets and strides of the two channels in one buffer of 2 x kRunSamples floats.
        int offsets[2];
        // Sample n of a channel lies at offset + n · increment. With offsets 0 and 1 and an
        // increment of 2, sample 3 of the second channel is at index 7.
        int increment;
        // The refusals are the overlapping and the interleaved layouts, the same as for plain
        // streams in the test above.
        bool applies;
    } kCases[] = {
        {"separate channels", {&half, &firstOnly}, {0, kRunSamples}, 1, true},
        {"silence then a factor", {&half, &mute, &firstOnly}, {0, kRunSamples}, 1, true},
        {"two channels on one buffer", {&half}, {0, 0}, 1, false},
        {"interleaved samples", {&half}, {0, 1}, 2, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        std::vector<float> samples[2];
        bool applied[2] = {};
        bool silent[2][2] = {};
        // Path 0 applies the run to the streams, path 1 to the view. Each has its own buffer with
        // the same start values, so neither sees the other's results.
        for (int path = 0; path < 2; ++path)
        {
            samples[path].resize(2 * kRunSamples);
            for (size_t index = 0; index < samples[path].size(); ++index)
                samples[path][index] =
                    GainStageRunSignal(static_cast<int>(index % 2), static_cast<int>(index));
            // The run is built anew for each path, so nothing left from the first one can
            // influence the second.
            CGainStageRun run;
            run.Reserve(3, 2);
            run.Clear();
            for (const IGainStage* stage : c.stages)
                ASSERT_TRUE(run.Add(*stage, 2));
            CAudioStream channels[2] = {
                CAudioStream(samples[path].data(), kRunSamples, c.offsets[0], c.increment),
                CAudioStream(samples[path].data(), kRunSamples, c.offsets[1], c.increment)};
            CAudioStreams streams(2, channels, false);
            CAudioStreamsView view;
            // The order matters: first the room, then the count, then the entries within that
            // count.
            view.Reserve(2);
            view.SetCount(2);
            view.SetEntry(0, channels[0]);
            view.SetEntry(1, channels[1]);
            applied[path] =
                path == 0 ? run.Apply(streams, kRunSamples) : run.Apply(view, kRunSamples);
            // The flags are read from the channels handed in, not from the streams or the view. In
            // the case of silence then a factor, channel 0 is audible again while channel 1 stays
            // silent.
            for (int channel = 0; channel < 2; ++channel)
                silent[path][channel] = channels[channel].IsSilent();
        }
        EXPECT_EQ(applied[0], c.applies);
        // Compared apart from the expected value, so that a difference between the two paths is
        // reported as such.
        EXPECT_EQ(applied[1], applied[0]);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(silent[1][channel], silent[0][channel]) << channel;
        // Runs over the whole buffer in refused cases as well: there both paths must leave the
        // same samples behind.
        for (size_t index = 0; index < samples[0].size(); ++index)
        {
            ASSERT_EQ(std::bit_cast<uint32_t>(samples[1][index]),
                      std::bit_cast<uint32_t>(samples[0][index]))
                << index;
        }
    }
}

TEST(GainStageRunTest, StagesBeyondTheStreamsOrTheRoomAreRefused)
{
    const CFixedGainStage wide(CGainStageAction::kScale, {0.5, 0.5, 0.5});
    const CFixedGainStage narrow(CGainStageAction::kScale, {0.5});
    CGainStageRun run;
    // Room for two stages on up to three channels. Three factors would fit the reserved room, so
    // the first refusal below comes from the count of 2 given to Add.
    run.Reserve(2, 3);
    run.Clear();
    EXPECT_FALSE(run.Add(wide, 2));
    // Starts afresh after the refused stage, so the two additions that follow have the whole room.
    run.Clear();
    // Fewer factors than channels are accepted; more are not.
    EXPECT_TRUE(run.Add(narrow, 3));
    EXPECT_TRUE(run.Add(narrow, 3));
    // The third stage exceeds the room for two. Add reports this instead of growing the run.
    EXPECT_FALSE(run.Add(narrow, 3));
}

} // namespace
} // namespace Mirren::Audio::DSP
