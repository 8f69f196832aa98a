// The process context of a hosted VST3 plug-in: filled from the block's transport, and moved on
// across the pieces of a block as if the block had not been cut.
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostProcessContext.h"

#include "Mirren/Audio/MIDI/TransportInfo.h"
#include "Mirren/System/PerformanceCounter.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::VST3Host
{
namespace
{
using Steinberg::Vst::ProcessContext;

// A transport whose public fields a test sets before filling a context. The defaults agree with
// each other: 48000 samples at 48 kHz are one second, which is 2.0 quarter notes at tempo 120.
class CTransport final : public DSP::ITransportInfo
{
public:
    double tempo = 120.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool isPlaying = true;
    bool isCycleActive = false;
    bool isRecording = false;
    int64_t samples = 48000;
    double music = 2.0;
    // Start of the current bar in quarter notes, the unit music uses as well.
    double bar = 0.0;

    [[nodiscard]] double GetTempo() const override { return tempo; }
    [[nodiscard]] int32_t GetTimeSigNumerator() const override { return numerator; }
    [[nodiscard]] int32_t GetTimeSigDenominator() const override { return denominator; }
    [[nodiscard]] bool IsPlaying() const override { return isPlaying; }
    [[nodiscard]] bool IsCycleActive() const override { return isCycleActive; }
    [[nodiscard]] bool IsRecording() const override { return isRecording; }
    [[nodiscard]] int64_t GetProjectTimeSamples() const override { return samples; }
    [[nodiscard]] double GetProjectTimeSeconds() const override { return 1.0; }
    [[nodiscard]] double GetProjectTimeMusic() const override { return music; }
    [[nodiscard]] double GetBarPositionMusic() const override { return bar; }
    [[nodiscard]] double GetCycleStartMusic() const override { return 4.0; }
    [[nodiscard]] double GetCycleEndMusic() const override { return 12.0; }
    [[nodiscard]] int32_t GetFrameRate() const override { return 0; }
    [[nodiscard]] double GetSMPTEOffset() const override { return 0.0; }
};

// A clock that stands still, so the expected system time can be given to the nanosecond.
class CFixedCounter final : public System::IPerformanceCounter
{
public:
    [[nodiscard]] int64_t GetCount() const override { return 5'000'000'123; }
};

// The bits expected whenever a transport is given, for the tempo, time signature and positions
// taken from it.
constexpr Steinberg::uint32 kPositionBits = ProcessContext::kTempoValid |
                                            ProcessContext::kTimeSigValid |
                                            ProcessContext::kProjectTimeMusicValid |
                                            ProcessContext::kBarPositionValid;

TEST(VST3HostProcessContextTest, FilledFromTheTransport)
{
    CTransport transport;
    transport.isCycleActive = true;
    transport.isRecording = true;
    ProcessContext context{};
    context.frameRate.framesPerSecond = 30;  // stale fields are cleared
    FillVST3ProcessContext(&transport, 48000.0, CFixedCounter(), context);
    // Compares the whole state, so a bit set for something the transport does not supply fails the
    // test too.
    EXPECT_EQ(context.state, kPositionBits | ProcessContext::kPlaying |
                                 ProcessContext::kRecording | ProcessContext::kCycleActive |
                                 ProcessContext::kCycleValid | ProcessContext::kSystemTimeValid);
    // The same four position bits as a number: 0x2000 + 0x800 + 0x400 + 0x200.
    EXPECT_EQ(context.state & 0x2E00u, 0x2E00u);
    EXPECT_EQ(context.sampleRate, 48000.0);
    EXPECT_EQ(context.projectTimeSamples, 48000);
    EXPECT_EQ(context.tempo, 120.0);
    EXPECT_EQ(context.timeSigNumerator, 4);
    EXPECT_EQ(context.timeSigDenominator, 4);
    EXPECT_EQ(context.projectTimeMusic, 2.0);
    EXPECT_EQ(context.cycleStartMusic, 4.0);
    EXPECT_EQ(context.cycleEndMusic, 12.0);
    EXPECT_EQ(context.systemTime, 5'000'000'123);
    EXPECT_EQ(context.frameRate.framesPerSecond, 0u);
}

TEST(VST3HostProcessContextTest, WithoutTransportOnlyRateAndSystemTime)
{
    ProcessContext context{};
    // A leftover from an earlier block; with no transport to overwrite it, it has to be cleared to
    // 0.
    context.tempo = 99.0;
    FillVST3ProcessContext(nullptr, 44100.0, CFixedCounter(), context);
    EXPECT_EQ(context.state, ProcessContext::kSystemTimeValid);
    EXPECT_EQ(context.sampleRate, 44100.0);
    EXPECT_EQ(context.tempo, 0.0);
    EXPECT_EQ(context.systemTime, 5'000'000'123);
}

TEST(VST3HostProcessContextTest, AdvancedBySamples)
{
    const struct
    {
        const char* name;
        bool isPlaying;
        double sampleRate;
        int32_t numerator;
        int32_t denominator;
        double music;
        double bar;
        int32_t samples;
        // Counted from the transport's 48000: 48000 + 24000 = 72000 while playing. When stopped,
        // the sample position stays at 48000 although the musical one moves.
        int64_t expectedSamples;
        // 24000 samples at 48 kHz last 0.5 s, one quarter note, so 2.0 becomes 3.0. With rate 0 no
        // duration can be worked out and the position stays at 2.0.
        double expectedMusic;
        // Start of the bar that holds the new position: 3.5 + 1 = 4.5 has passed 4, so 4.0. Ten
        // seconds from 2.0 reach 22.0, five bars of four on, so 20.0. Without a time signature the
        // bar length is unknown and the start stays.
        double expectedBar;
    } kCases[] = {
        // 120 quarter notes a minute: half a second is one quarter note.
        {"within the bar", true, 48000.0, 4, 4, 2.0, 0.0, 24000, 72000, 3.0, 0.0},
        {"into the next bar", true, 48000.0, 4, 4, 3.5, 0.0, 24000, 72000, 4.5, 4.0},
        {"over several bars", true, 48000.0, 4, 4, 2.0, 0.0, 480000, 528000, 22.0, 20.0},
        {"eighths count half", true, 48000.0, 6, 8, 0.0, 0.0, 144000, 192000, 3.0, 3.0},
        {"stopped: the position still moves", false, 48000.0, 4, 4, 2.0, 0.0, 24000, 48000, 3.0,
         0.0},
        {"unknown rate", true, 0.0, 4, 4, 2.0, 0.0, 24000, 72000, 2.0, 0.0},
        {"no time signature", true, 48000.0, 0, 0, 2.0, 0.0, 24000, 72000, 3.0, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CTransport transport;
        transport.isPlaying = c.isPlaying;
        transport.numerator = c.numerator;
        transport.denominator = c.denominator;
        transport.music = c.music;
        transport.bar = c.bar;
        ProcessContext context{};
        FillVST3ProcessContext(&transport, c.sampleRate, CFixedCounter(), context);
        // Gets no sample rate or tempo of its own, so it depends on the context having been filled
        // first.
        AdvanceVST3ProcessContext(context, c.samples);
        EXPECT_EQ(context.projectTimeSamples, c.expectedSamples);
        EXPECT_DOUBLE_EQ(context.projectTimeMusic, c.expectedMusic);
        EXPECT_DOUBLE_EQ(context.barPositionMusic, c.expectedBar);
        // The system time moves on by the samples' duration in nanoseconds: 24000 / 48000 * 1e9 =
        // 500000000. An unknown rate adds nothing, which also avoids dividing by zero.
        const int64_t elapsed = c.sampleRate > 1.0
                                    ? static_cast<int64_t>(c.samples / c.sampleRate * 1e9)
                                    : 0;
        EXPECT_EQ(context.systemTime, 5'000'000'123 + elapsed);
    }
}

TEST(VST3HostProcessContextTest, PiecesOfABlockEndWhereTheWholeBlockDoes)
{
    CTransport transport;
    // Close before a bar line: the missing 0.1 quarter note takes 0.05 s, or 2205 samples. The
    // line is therefore crossed in the third piece, after 1024 + 1024 = 2048 samples.
    transport.music = 3.9;
    ProcessContext whole{};
    FillVST3ProcessContext(&transport, 44100.0, CFixedCounter(), whole);
    // Copied before whole is advanced, so both start from the same position.
    ProcessContext pieces = whole;
    AdvanceVST3ProcessContext(whole, 3000);
    for (const int32_t piece : {1024, 1024, 952})
        AdvanceVST3ProcessContext(pieces, piece);
    EXPECT_EQ(pieces.projectTimeSamples, whole.projectTimeSamples);
    // Three small additions round differently from one large one, so the musical position is
    // compared with a tolerance.
    EXPECT_NEAR(pieces.projectTimeMusic, whole.projectTimeMusic, 1e-12);
    EXPECT_EQ(pieces.barPositionMusic, 4.0);
    EXPECT_EQ(whole.barPositionMusic, 4.0);
    // Whole nanoseconds are stored after each step, so every piece can lose a fraction; three
    // pieces stay within 3 ns.
    EXPECT_NEAR(static_cast<double>(pieces.systemTime), static_cast<double>(whole.systemTime), 3.0);
}

} // namespace
} // namespace Mirren::Audio::VST3Host
