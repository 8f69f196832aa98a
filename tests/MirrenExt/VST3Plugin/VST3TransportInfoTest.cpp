// The host's process context read as the framework's transport: every value under its validity
// flag, the frame-rate codes and the time conversions.
#include "MirrenExt/VST3Plugin/VST3TransportInfo.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <gtest/gtest.h>

namespace MirrenExt::VST3Plugin
{
namespace
{
using Steinberg::Vst::FrameRate;
using Steinberg::Vst::ProcessContext;

// A context whose every field holds a value, so that only the flags decide what is reported.
ProcessContext MakeFullContext(Steinberg::uint32 state)
{
    // The braces set every member to zero first, so the frame rate's flags stay 0 unless a test
    // sets them.
    ProcessContext context{};
    context.state = state;
    context.sampleRate = 48000.0;
    context.projectTimeSamples = 96000;
    // The four musical positions 8.5, 8, 4 and 12 all differ, so a getter that reads its
    // neighbour's field fails the comparison.
    context.projectTimeMusic = 8.5;
    context.barPositionMusic = 8.0;
    context.cycleStartMusic = 4.0;
    context.cycleEndMusic = 12.0;
    context.tempo = 120.0;
    context.timeSigNumerator = 3;
    context.timeSigDenominator = 8;
    // VST3 counts 80 subframes to a frame, so 40 must be reported as an offset of 0.5 frames.
    context.smpteOffsetSubframes = 40;
    context.frameRate.framesPerSecond = 25;
    return context;
}

// What the transport answers, as plain values. The tables and Read fill it by position, so a new
// or moved field must change at the same place in both; two neighbours of the same type could
// otherwise swap without a compile error.
struct STransport
{
    double tempo;
    int32_t numerator;
    int32_t denominator;
    bool isPlaying;
    bool isCycleActive;
    bool isRecording;
    double music;
    double bar;
    double cycleStart;
    double cycleEnd;
    int32_t frameRate;
    double smpteOffset;
};

// Asks each getter once and returns copies, so the result does not depend on the context
// afterwards. A null context is passed on as it is, which the last test relies on.
STransport Read(const ProcessContext* context)
{
    const CVST3TransportInfo info(context);
    return {info.GetTempo(),          info.GetTimeSigNumerator(), info.GetTimeSigDenominator(),
            info.IsPlaying(),         info.IsCycleActive(),       info.IsRecording(),
            info.GetProjectTimeMusic(), info.GetBarPositionMusic(), info.GetCycleStartMusic(),
            info.GetCycleEndMusic(),  info.GetFrameRate(),        info.GetSMPTEOffset()};
}

TEST(VST3TransportInfoTest, EachValueFollowsItsFlag)
{
    constexpr Steinberg::uint32 kAll =
        ProcessContext::kPlaying | ProcessContext::kCycleActive | ProcessContext::kRecording |
        ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
        ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid |
        ProcessContext::kCycleValid | ProcessContext::kSmpteValid;
    // Each row reads the same filled context under other flags, so a zero in expected means that
    // the value was held back, not that it was missing. With kCycleValid alone the cycle reads 4
    // to 12 while isCycleActive stays false: the range and the running state have separate flags.
    const struct
    {
        const char* name;
        Steinberg::uint32 state;
        STransport expected;
    } kCases[] = {
        {"no flags", 0, {0, 0, 0, false, false, false, 0, 0, 0, 0, 0, 0}},
        {"every flag", kAll, {120, 3, 8, true, true, true, 8.5, 8, 4, 12, 2, 0.5}},
        {"tempo only", ProcessContext::kTempoValid, {120, 0, 0, false, false, false, 0, 0, 0, 0,
                                                     0, 0}},
        {"time signature only", ProcessContext::kTimeSigValid,
         {0, 3, 8, false, false, false, 0, 0, 0, 0, 0, 0}},
        {"playing and recording", ProcessContext::kPlaying | ProcessContext::kRecording,
         {0, 0, 0, true, false, true, 0, 0, 0, 0, 0, 0}},
        {"cycle values without the cycle running", ProcessContext::kCycleValid,
         {0, 0, 0, false, false, false, 0, 0, 4, 12, 0, 0}},
        {"music and bar", ProcessContext::kProjectTimeMusicValid |
                              ProcessContext::kBarPositionValid,
         {0, 0, 0, false, false, false, 8.5, 8, 0, 0, 0, 0}},
        {"time code", ProcessContext::kSmpteValid,
         {0, 0, 0, false, false, false, 0, 0, 0, 0, 2, 0.5}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const ProcessContext context = MakeFullContext(c.state);
        const STransport got = Read(&context);
        // Exact comparison suits the values that are passed through unchanged; only the offset,
        // which is converted from subframes, is compared with a tolerance.
        EXPECT_EQ(got.tempo, c.expected.tempo);
        EXPECT_EQ(got.numerator, c.expected.numerator);
        EXPECT_EQ(got.denominator, c.expected.denominator);
        EXPECT_EQ(got.isPlaying, c.expected.isPlaying);
        EXPECT_EQ(got.isCycleActive, c.expected.isCycleActive);
        EXPECT_EQ(got.isRecording, c.expected.isRecording);
        EXPECT_EQ(got.music, c.expected.music);
        EXPECT_EQ(got.bar, c.expected.bar);
        EXPECT_EQ(got.cycleStart, c.expected.cycleStart);
        EXPECT_EQ(got.cycleEnd, c.expected.cycleEnd);
        EXPECT_EQ(got.frameRate, c.expected.frameRate);
        EXPECT_DOUBLE_EQ(got.smpteOffset, c.expected.smpteOffset);
        // Samples are always valid.
        EXPECT_EQ(CVST3TransportInfo(&context).GetProjectTimeSamples(), 96000);
    }
}

TEST(VST3TransportInfoTest, FrameRateCodes)
{
    // The drop flag decides between 5 and 6 at 30 frames per second, and the pull-down flag
    // changes neither. Rates without a code, here 48 and 0, give 0, the same answer as a context
    // without valid time code.
    const struct
    {
        Steinberg::uint32 framesPerSecond;
        Steinberg::uint32 flags;
        int32_t code;
    } kCases[] = {
        {24, 0, 1},
        {25, 0, 2},
        {30, 0, 5},
        {30, FrameRate::kDropRate, 6},
        {30, FrameRate::kPullDownRate, 5},  // 29.97 without drop frames
        {30, FrameRate::kDropRate | FrameRate::kPullDownRate, 6},
        {60, 0, 10},
        {48, 0, 0},
        {0, 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.framesPerSecond << " fps, flags " << c.flags);
        // The time code flag has to be set, since without it every row would answer 0 whatever its
        // rate.
        ProcessContext context = MakeFullContext(ProcessContext::kSmpteValid);
        context.frameRate.framesPerSecond = c.framesPerSecond;
        context.frameRate.flags = c.flags;
        EXPECT_EQ(CVST3TransportInfo(&context).GetFrameRate(), c.code);
    }
}

TEST(VST3TransportInfoTest, ProjectSeconds)
{
    // Seconds are samples divided by the rate: 22050 at 44100 gives 0.5. A position before the
    // project's start keeps its sign, so -24000 at 48000 gives -0.5.
    const struct
    {
        double rate;
        Steinberg::int64 samples;
        double seconds;
    } kCases[] = {
        {48000.0, 48000, 1.0},
        {44100.0, 22050, 0.5},
        {0.0, 48000, 0.0},  // no rate: no division
        {48000.0, -24000, -0.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.rate);
        // The state stays 0, which shows that the seconds, like the samples, need no validity
        // flag.
        ProcessContext context{};
        context.sampleRate = c.rate;
        context.projectTimeSamples = c.samples;
        EXPECT_DOUBLE_EQ(CVST3TransportInfo(&context).GetProjectTimeSeconds(), c.seconds);
    }
}

TEST(VST3TransportInfoTest, NullContextAnswersNothing)
{
    // Read calls every getter that depends on a flag, so this also shows that none of them fails
    // on a null context.
    const STransport got = Read(nullptr);
    EXPECT_EQ(got.tempo, 0.0);
    EXPECT_EQ(got.numerator, 0);
    EXPECT_FALSE(got.isPlaying || got.isCycleActive || got.isRecording);
    EXPECT_EQ(got.frameRate, 0);
    EXPECT_EQ(got.smpteOffset, 0.0);
    // The sample position and the seconds are not part of STransport and have no flag to hold them
    // back, so their answer to null is checked apart.
    const CVST3TransportInfo info(nullptr);
    EXPECT_EQ(info.GetProjectTimeSamples(), 0);
    EXPECT_EQ(info.GetProjectTimeSeconds(), 0.0);
}

} // namespace
} // namespace MirrenExt::VST3Plugin
