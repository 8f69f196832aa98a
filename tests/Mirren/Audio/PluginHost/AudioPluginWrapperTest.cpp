// The oversampling wrapper with the real resampler: the set-up it hands the hosted processor, the
// latency and tail it reports, MIDI times and transport positions converted both ways, and audio
// that comes back equal to what went in, after the reported latency, whatever the host's strides.
#include "Mirren/Audio/PluginHost/AudioPluginWrapper.h"

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"

#include "tests/Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

// Each test sends host blocks through a wrapper around a processor that copies its input and
// records what it was handed, then checks that record and the host's output. The fixture builds
// and initializes the wrapper, and the host block supplies buffers and a context that a test
// extends with events or transport. Recorded values stay until a later call overwrites them, so a
// test reads them right after the Process call it is about. Expected times are computed from the
// delays the wrapper reports, which keeps the tests independent of the resampler's filter length.
constexpr double kWrapperHostRate = 48000.0;

// Copies input k to output k and records what the wrapper handed it.
class CWrapperCopyProcessor : public Plugin::IAudioProcessor
{
public:
    CWrapperCopyProcessor(int inputs, int outputs) : configuration(inputs, outputs) {}

    [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override
    {
        return &configuration;
    }
    [[nodiscard]] int32_t GetTailLength() const noexcept override { return tail; }
    [[nodiscard]] int32_t GetLatency() const noexcept override { return latency; }
    void Initialize(double sampleRate, const DSP::CFilterInitConfig& setup) override
    {
        initializedRate = sampleRate;
        initializedSetup = setup;
    }
    // Recording comes before the check for missing outputs, so a call without output streams still
    // counts as a block and may still emit its event.
    void Process(const DSP::CProcessContext& context) noexcept override
    {
        ++blocks;
        seenSamples = context.samplesCount;
        // A long host block can reach this method as several calls. The maximum covers them all,
        // while seenSamples describes just the last one.
        mostSeenSamples = std::max(mostSeenSamples, seenSamples);
        // -1 means there was no input stream at all, which keeps that case apart from a stream of
        // length 0.
        seenInputLength = context.inputs != nullptr && context.inputs->GetCount() > 0
                              ? context.inputs->GetAt(0).GetSamplesCount()
                              : -1;
        // The pointer is kept just to be compared with null. The values the tests need are read
        // during the call, so nothing depends on the transport object outliving it.
        seenTransport = context.transport;
        if (context.transport != nullptr)
        {
            seenPositionSamples = context.transport->GetProjectTimeSamples();
            seenPositionSeconds = context.transport->GetProjectTimeSeconds();
            seenPositionMusic = context.transport->GetProjectTimeMusic();
            seenTempo = context.transport->GetTempo();
        }
        // The count starts again at 0 for each call, but firstEventTime and eventBlock keep the
        // values of the last call that had events. After three pieces with an event in the second,
        // the count is 0 and eventBlock is 2.
        seenEventCount = 0;
        if (context.midiInput != nullptr)
        {
            seenEventCount = context.midiInput->GetCount();
            if (seenEventCount > 0)
            {
                firstEventTime = context.midiInput->GetAt(0).GetTime();
                eventBlock = blocks;
            }
        }
        // A time of 0 or more asks for one event in the next call that has a MIDI output. It is
        // then set back to -1, so that neither the next piece of a split block nor the next block
        // emits it again.
        if (context.midiOutput != nullptr && emitAt >= 0.0)
        {
            MIDI::CMIDIEvent event;
            event.SetTime(emitAt);
            context.midiOutput->ReceiveEvent(event);
            emitAt = -1.0;
        }
        if (context.outputs == nullptr)
            return;
        // Outputs without a matching input, and inputs marked silent, are written as zeros, and
        // the samples of a silent stream are not read. Samples are indexed without a stride, so
        // this processor needs contiguous streams.
        for (int channel = 0; channel < context.outputs->GetCount(); ++channel)
        {
            float* const to = context.outputs->GetAt(channel).GetData();
            const DSP::IAudioStream* from =
                context.inputs != nullptr && channel < context.inputs->GetCount()
                    ? &context.inputs->GetAt(channel)
                    : nullptr;
            for (int index = 0; index < context.samplesCount; ++index)
                to[index] = from == nullptr || from->IsSilent() ? 0.0F : from->GetData()[index];
        }
    }

    DSP::CIOConfiguration configuration;
    // Tests set tail and latency directly, in frames at the hosted rate; the wrapper has to
    // convert them to host samples.
    int32_t tail = 0;
    int32_t latency = 0;
    double initializedRate = 0.0;
    DSP::CFilterInitConfig initializedSetup;
    int blocks = 0;
    // -1 here and in the two fields below means that Process has not run yet.
    int32_t seenSamples = -1;
    int32_t mostSeenSamples = -1;
    int seenInputLength = -1;
    const DSP::ITransportInfo* seenTransport = nullptr;
    int64_t seenPositionSamples = 0;
    double seenPositionSeconds = 0.0;
    double seenPositionMusic = 0.0;
    double seenTempo = 0.0;
    int seenEventCount = 0;
    // In frames at the hosted rate, counted from the start of the hosted block that brought the
    // event.
    double firstEventTime = -1.0;
    // The block (counted from 1) of the last call that saw events.
    int eventBlock = 0;
    // In frames at the hosted rate; a negative value means that no event is waiting to be emitted.
    double emitAt = -1.0;
};

// Holds the processor as a member, so the pointer it hands out is valid just as long as the
// plugin. Its destructor sets a flag owned by the test, which shows when the wrapper has released
// it.
class CWrapperTestPlugin : public Plugin::IAudioPlugin
{
public:
    CWrapperTestPlugin(int inputs, int outputs, bool* destroyed)
        : processor(inputs, outputs), destroyed(destroyed)
    {
    }
    ~CWrapperTestPlugin() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }
    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return nullptr;
    }
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override { return &processor; }

    CWrapperCopyProcessor processor;
    bool* destroyed;
};

// A fixed position: 48000 samples at the host rate of 48000 are 1.0 second. The denominator of 8
// makes the beat conversion visible, because with a denominator of 4 its factor would be 1.
class CWrapperTestTransport : public DSP::ITransportInfo
{
public:
    [[nodiscard]] double GetTempo() const override { return 120.0; }
    [[nodiscard]] int32_t GetTimeSigNumerator() const override { return 6; }
    [[nodiscard]] int32_t GetTimeSigDenominator() const override { return 8; }
    [[nodiscard]] bool IsPlaying() const override { return true; }
    [[nodiscard]] bool IsCycleActive() const override { return false; }
    [[nodiscard]] bool IsRecording() const override { return false; }
    [[nodiscard]] int64_t GetProjectTimeSamples() const override { return 48000; }
    [[nodiscard]] double GetProjectTimeSeconds() const override { return 1.0; }
    [[nodiscard]] double GetProjectTimeMusic() const override { return 2.0; }
    [[nodiscard]] double GetBarPositionMusic() const override { return 0.0; }
    [[nodiscard]] double GetCycleStartMusic() const override { return 0.0; }
    [[nodiscard]] double GetCycleEndMusic() const override { return 0.0; }
    [[nodiscard]] int32_t GetFrameRate() const override { return 0; }
    [[nodiscard]] double GetSMPTEOffset() const override { return 0.0; }
};

// A stereo wrapper at ratio 2 set up for blocks of up to 512 samples.
struct CWrapperFixture
{
    // The wrapper takes over the new plugin and destroys it, so the fixture keeps a plain pointer
    // for inspection and must not delete it.
    explicit CWrapperFixture(double ratio = 2.0, int32_t maxBlock = 512)
        : plugin(new CWrapperTestPlugin(2, 2, &destroyed)), wrapper(plugin, ratio, 1)
    {
        DSP::CFilterInitConfig setup;
        setup.maxBlockSize = maxBlock;
        wrapper.GetAudioProcessor()->Initialize(kWrapperHostRate, setup);
    }
    CWrapperCopyProcessor& Hosted() { return plugin->processor; }
    // Gives access to the two resampler delays on the concrete type. The cast is to a reference,
    // so a processor of another type throws std::bad_cast instead of yielding a null pointer.
    CAudioPluginWrapper::CAudioProcessorWrapper& Processor()
    {
        return dynamic_cast<CAudioPluginWrapper::CAudioProcessorWrapper&>(
            *wrapper.GetAudioProcessor());
    }

    // The order of these members matters. The flag comes first because the plugin's destructor
    // writes to it while the wrapper is being destroyed, and members are destroyed in reverse
    // order. The plugin pointer precedes the wrapper because the wrapper's initializer reads it.
    bool destroyed = false;
    CWrapperTestPlugin* plugin;
    CAudioPluginWrapper wrapper;
};

// Host channel buffers of one block, planar or interleaved.
struct CWrapperHostBlock
{
    // Outputs start at -7, a value no test signal reaches, so samples that were not written stand
    // out. With a stride above 1 the buffers are larger than needed: 2 channels of 256 samples at
    // stride 2 get 1024 floats, of which the first 512 are used.
    CWrapperHostBlock(int channels, int samples, int stride)
        : inputData(static_cast<size_t>(channels * samples * stride), 0.0F),
          outputData(static_cast<size_t>(channels * samples * stride), -7.0F)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            // Planar channels follow one another, so channel 1 of a 100-sample block starts at
            // 100. Interleaved channels start at their own number, so channel 1 at stride 2 uses
            // 1, 3, 5 and so on. The stride must be at least the channel count, or channels would
            // overlap.
            const int offset = stride == 1 ? channel * samples : channel;
            inputStreams.emplace_back(inputData.data(), samples, offset, stride);
            outputStreams.emplace_back(outputData.data(), samples, offset, stride);
        }
        // The stream sets are built after the loop because adding to the vectors can move their
        // elements, which would leave an earlier data pointer dangling.
        inputs = std::make_unique<DSP::CAudioStreams>(channels, inputStreams.data(), false);
        outputs = std::make_unique<DSP::CAudioStreams>(channels, outputStreams.data(), false);
    }
    // A block over every sample of these buffers.
    [[nodiscard]] DSP::CProcessContext Context() const
    {
        // The context points into this block, which must therefore outlive it. MIDI and transport
        // keep their defaults until a test sets them.
        DSP::CProcessContext context;
        context.inputs = inputs.get();
        context.outputs = outputs.get();
        context.samplesCount = inputs->GetCount() > 0 ? inputs->GetAt(0).GetSamplesCount() : 0;
        return context;
    }

    std::vector<float> inputData;
    std::vector<float> outputData;
    std::vector<DSP::CAudioStream> inputStreams;
    std::vector<DSP::CAudioStream> outputStreams;
    std::unique_ptr<DSP::CAudioStreams> inputs;
    std::unique_ptr<DSP::CAudioStreams> outputs;
};

TEST(AudioPluginWrapperTest, HostedProcessorRunsAtTheRatioWithTheResamplersFrames)
{
    CWrapperFixture fixture;
    EXPECT_DOUBLE_EQ(fixture.Hosted().initializedRate, 2.0 * kWrapperHostRate);
    // The announced maximum is scaled with the rate: 512 host samples become 1024 frames at ratio
    // 2.
    EXPECT_EQ(fixture.Hosted().initializedSetup.maxBlockSize, 1024);
    EXPECT_GT(fixture.Processor().GetInputDelay(), 0.0);
    EXPECT_GT(fixture.Processor().GetOutputDelay(), 0.0);

    CWrapperHostBlock block(2, 100, 1);
    DSP::CProcessContext context = block.Context();
    fixture.Processor().Process(context);
    // The hosted block is exactly what the input resampler produced, at most 200 frames.
    EXPECT_EQ(fixture.Hosted().seenSamples, fixture.Hosted().seenInputLength);
    // The first block may fall short of 100 * 2 = 200 frames until the resampler is under way;
    // this bound tolerates up to 49 missing frames.
    EXPECT_GT(fixture.Hosted().seenSamples, 150);
    EXPECT_LE(fixture.Hosted().seenSamples, 200);
}

TEST(AudioPluginWrapperTest, WithoutAMaximumBlockTheHostedOneStaysUnknown)
{
    CWrapperFixture fixture(2.0, -1);
    // -1 stands for an unknown maximum and has to pass through as it is; scaling it like a length
    // would give -2.
    EXPECT_EQ(fixture.Hosted().initializedSetup.maxBlockSize, -1);
    CWrapperHostBlock block(2, 512, 1);
    DSP::CProcessContext context = block.Context();
    fixture.Processor().Process(context);
    EXPECT_LE(fixture.Hosted().seenSamples, 1024);
}

TEST(AudioPluginWrapperTest, LatencyAddsBothResamplerDelaysAndTailsScale)
{
    CWrapperFixture fixture;
    // Set after Initialize, so the test passes only if the wrapper asks the hosted processor at
    // the time of the query. The 64 frames are 32 host samples, and adding 0.5 before the cast
    // rounds the sum to the nearest sample.
    fixture.Hosted().latency = 64;
    const double delays =
        fixture.Processor().GetInputDelay() + fixture.Processor().GetOutputDelay();
    EXPECT_EQ(fixture.Processor().GetLatency(), static_cast<int32_t>(32.0 + delays + 0.5));

    struct TailCase
    {
        int32_t hosted;
        int32_t reported;
    };
    // A tail of -1 is passed on unscaled. 1001 frames are 500.5 host samples and are reported as
    // 501, so the half sample is not cut off.
    for (const TailCase& tailCase : {TailCase{-1, -1}, TailCase{1001, 501}, TailCase{0, 0}})
    {
        fixture.Hosted().tail = tailCase.hosted;
        EXPECT_EQ(fixture.Processor().GetTailLength(), tailCase.reported) << tailCase.hosted;
    }
}

TEST(AudioPluginWrapperTest, EventTimesAreConvertedBothWays)
{
    CWrapperFixture fixture;
    MIDI::CBufferMIDITarget hostEvents(4);
    MIDI::CMIDIEvent event;
    event.SetTime(10.0);
    hostEvents.ReceiveEvent(event);
    hostEvents.Seek(-1.0);
    MIDI::CBufferMIDITarget hostOutput(4);
    // 60 frames are 30 host samples, early enough that the event is still due within this block of
    // 100 after the output delay is added.
    fixture.Hosted().emitAt = 60.0;

    CWrapperHostBlock block(2, 100, 1);
    DSP::CProcessContext context = block.Context();
    context.midiInput = &hostEvents.GetEvents();
    context.midiOutput = &hostOutput;
    fixture.Processor().Process(context);

    const double inputDelay = fixture.Processor().GetInputDelay();
    ASSERT_EQ(fixture.Hosted().seenEventCount, 1);
    // Audio from host sample 10 leaves the input resampler later by its delay, and the event has
    // to stay with it. The delay is in host samples, so it is added before multiplying by the
    // ratio.
    EXPECT_DOUBLE_EQ(fixture.Hosted().firstEventTime, (10.0 + inputDelay) * 2.0);
    ASSERT_EQ(hostOutput.GetCount(), 1);
    // The way back runs in the opposite order: the time is divided by the ratio first, and the
    // output delay, also in host samples, is added afterwards.
    EXPECT_DOUBLE_EQ(hostOutput.GetEventAt(0).GetTime(),
                     60.0 / 2.0 + fixture.Processor().GetOutputDelay());

    // The next block holds no event of the last one.
    MIDI::CBufferMIDITarget noEvents(1);
    context.midiInput = &noEvents.GetEvents();
    fixture.Processor().Process(context);
    EXPECT_EQ(fixture.Hosted().seenEventCount, 0);
}

// An event the hosted processor emits near the end of its frames leaves the output resampler
// after the block: it goes out in the next block at its due time, t / ratio + output delay less
// the block, for every distance into the next block (the last ratio x delay frames of a block).
TEST(AudioPluginWrapperTest, AnEmittedEventDueAfterTheBlockGoesOutAtItsDueTime)
{
    // 0.0 tests the boundary itself, which belongs to the next block, 3.25 a fractional time, and
    // 20.0 a time well into the next block.
    for (const double intoNext : {0.0, 3.25, 20.0, -1.0})
    {
        SCOPED_TRACE(intoNext);
        CWrapperFixture fixture;
        const double delay = fixture.Processor().GetOutputDelay();
        // Keeps the emitted time inside the hosted block: for 20 samples into the next block it is
        // 2 * (120 - delay), which is below 198 when the delay exceeds 21.
        ASSERT_GT(delay, 21.0);
        CWrapperHostBlock block(2, 100, 1);
        DSP::CProcessContext context = block.Context();
        MIDI::CBufferMIDITarget hostOutput(4);
        context.midiOutput = &hostOutput;
        // Once the resampler is under way, its frames of a block are the host's at the ratio.
        fixture.Processor().Process(context);
        ASSERT_EQ(fixture.Hosted().seenSamples, 200);

        // -1: the last host sample of this block.
        const double emitAt = 2.0 * (100.0 - delay + intoNext);
        fixture.Hosted().emitAt = emitAt;
        fixture.Processor().Process(context);
        ASSERT_EQ(fixture.Hosted().seenSamples, 200);
        // With a delay of 30, for example, 3.25 samples into the next block means emitting at 2 *
        // 73.25 = 146.5. That is due at 73.25 + 30 = 103.25, so the event belongs at 3.25 in the
        // next block.
        const double due = emitAt / 2.0 + delay;
        if (intoNext < 0.0)
        {
            ASSERT_EQ(hostOutput.GetCount(), 1);
            EXPECT_DOUBLE_EQ(hostOutput.GetEventAt(0).GetTime(), due);
            continue;
        }
        // The event is due at or after sample 100, outside this block, so the wrapper has to hold
        // it until the next call.
        EXPECT_EQ(hostOutput.GetCount(), 0);
        fixture.Processor().Process(context);
        ASSERT_EQ(hostOutput.GetCount(), 1);
        // Compared with a tolerance because subtracting the block length can change the last bits
        // of the result.
        EXPECT_NEAR(hostOutput.GetEventAt(0).GetTime(), due - 100.0, 1e-9);
        EXPECT_NEAR(hostOutput.GetEventAt(0).GetTime(), intoNext, 1e-9);
        // The output target still holds the delivered event, so a count of 1 after a further block
        // shows that it was not sent a second time.
        fixture.Processor().Process(context);
        EXPECT_EQ(hostOutput.GetCount(), 1);
    }
}

TEST(AudioPluginWrapperTest, TransportPositionsMoveByTheInputDelay)
{
    CWrapperFixture fixture;
    CWrapperHostBlock block(2, 64, 1);
    DSP::CProcessContext context = block.Context();
    fixture.Processor().Process(context);
    // Without a host transport the hosted processor must see null too, not a converted transport
    // with nothing behind it.
    EXPECT_EQ(fixture.Hosted().seenTransport, nullptr);

    CWrapperTestTransport transport;
    context.transport = &transport;
    fixture.Processor().Process(context);
    const double delay = fixture.Processor().GetInputDelay();
    ASSERT_NE(fixture.Hosted().seenTransport, nullptr);
    // Audio reaching the hosted processor now entered the host side earlier by the input delay, so
    // the position moves back, whereas event times move forward. With a delay of 30 it would be
    // 47970 * 2 = 95940.
    EXPECT_EQ(fixture.Hosted().seenPositionSamples,
              static_cast<int64_t>((48000.0 - delay) * 2.0 + 0.5));
    EXPECT_DOUBLE_EQ(fixture.Hosted().seenPositionSeconds, 1.0 - delay / kWrapperHostRate);
    // Tempo 120 is 2 beats a second; in 6/8 the offset counts 4/8 of that.
    EXPECT_DOUBLE_EQ(fixture.Hosted().seenPositionMusic, 2.0 - delay / kWrapperHostRate * 1.0);
    EXPECT_DOUBLE_EQ(fixture.Hosted().seenTempo, 120.0);
}

// Host strides and block lengths, and the maximum block the host announced.
struct SWrapperSineCase
{
    int stride;
    int block;
    int32_t maxBlock;
};

// A sine through the wrapper around a copying processor comes back as itself, delayed by the
// reported latency, planar and interleaved, without allocating on the audio thread, also from
// host blocks longer than announced, which the hosted processor gets in pieces it was set up
// for.
class AudioPluginWrapperSineTest : public testing::TestWithParam<SWrapperSineCase>
{
};

TEST_P(AudioPluginWrapperSineTest, SineComesBackAfterTheLatency)
{
    const int stride = GetParam().stride;
    const int kBlock = GetParam().block;
    CWrapperFixture fixture(2.0, GetParam().maxBlock);
    constexpr int kBlocks = 16;
    const double frequency = 1000.0;
    std::vector<float> input(static_cast<size_t>(kBlock * kBlocks));
    for (size_t index = 0; index < input.size(); ++index)
        input[index] =
            static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * frequency *
                                              static_cast<double>(index) / kWrapperHostRate));
    std::vector<float> output;
    CWrapperHostBlock block(2, kBlock, stride);
    int allocations = 0;
    for (int blockIndex = 0; blockIndex < kBlocks; ++blockIndex)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int index = 0; index < kBlock; ++index)
                block.inputStreams[static_cast<size_t>(channel)].GetData()[index * stride] =
                    input[static_cast<size_t>(blockIndex * kBlock + index)];
        DSP::CProcessContext context = block.Context();
        {
            // The counter covers the Process call alone, because collecting the output below may
            // itself allocate. The first block is counted as well, so everything the wrapper needs
            // must be allocated during set-up.
            Testing::CAllocationCounter counter;
            fixture.Processor().Process(context);
            allocations += counter.Stop();
        }
        for (int index = 0; index < kBlock; ++index)
            output.push_back(block.outputStreams[1].GetData()[index * stride]);
    }
    EXPECT_EQ(allocations, 0);
    // For blocks of 600 with an announced maximum of 256, this limits each hosted call to 512
    // frames.
    EXPECT_LE(fixture.Hosted().mostSeenSamples, fixture.Hosted().initializedSetup.maxBlockSize);

    const int latency = fixture.Processor().GetLatency();
    ASSERT_GT(latency, 0);
    double worst = 0.0;
    // Starting one block after the latency leaves out the resamplers' run-up, and it keeps the
    // unsigned index from wrapping below zero. Half of the 0.065 step is about 0.033, so the limit
    // of 0.04 leaves roughly 0.007 for the resampling error.
    for (size_t index = static_cast<size_t>(latency + kBlock); index < output.size(); ++index)
        worst = std::max(worst, static_cast<double>(std::fabs(
                                    output[index] - input[index - static_cast<size_t>(latency)])));
    // One sample of this sine moves by up to 0.065; the rounded latency leaves at most half of it.
    EXPECT_LT(worst, 0.04);
}

// Blocks of 256 fit the announced 512 and go through whole; blocks of 600 exceed 256 and are
// split. Each length runs once planar and once interleaved.
INSTANTIATE_TEST_SUITE_P(HostBlocks, AudioPluginWrapperSineTest,
                         testing::Values(SWrapperSineCase{1, 256, 512},
                                         SWrapperSineCase{2, 256, 512},
                                         SWrapperSineCase{1, 600, 256},
                                         SWrapperSineCase{2, 600, 256}));

// A host block of 600 samples after an announced maximum of 256: three pieces, each with its own
// events and transport position, and the events emitted come back at their host time.
TEST(AudioPluginWrapperTest, ALongerHostBlockGoesInPiecesWithItsEventsAndPositions)
{
    CWrapperFixture fixture(2.0, 256);
    MIDI::CBufferMIDITarget hostEvents(4);
    MIDI::CMIDIEvent event;
    // The pieces are 256, 256 and 88 samples long, so sample 300 lies 44 samples into the second.
    event.SetTime(300.0);
    hostEvents.ReceiveEvent(event);
    hostEvents.Seek(-1.0);
    MIDI::CBufferMIDITarget hostOutput(4);
    // Emitted by the first piece, which starts at host sample 0, so its time needs no further
    // offset on the way back.
    fixture.Hosted().emitAt = 60.0;
    CWrapperTestTransport transport;

    CWrapperHostBlock block(2, 600, 1);
    DSP::CProcessContext context = block.Context();
    context.midiInput = &hostEvents.GetEvents();
    context.midiOutput = &hostOutput;
    context.transport = &transport;
    fixture.Processor().Process(context);

    const double inputDelay = fixture.Processor().GetInputDelay();
    EXPECT_EQ(fixture.Hosted().blocks, 3);
    EXPECT_LE(fixture.Hosted().mostSeenSamples, 512);
    EXPECT_EQ(fixture.Hosted().eventBlock, 2) << "the event at 300 is in the second piece";
    EXPECT_DOUBLE_EQ(fixture.Hosted().firstEventTime, (300.0 - 256.0 + inputDelay) * 2.0);
    // Each piece overwrites the recorded position, so this is the one of the last piece, after 256
    // + 256 = 512 samples.
    EXPECT_EQ(fixture.Hosted().seenPositionSamples,
              static_cast<int64_t>((48000.0 + 512.0 - inputDelay) * 2.0 + 0.5))
        << "the last piece starts 512 samples into the block";
    ASSERT_EQ(hostOutput.GetCount(), 1);
    EXPECT_DOUBLE_EQ(hostOutput.GetEventAt(0).GetTime(),
                     60.0 / 2.0 + fixture.Processor().GetOutputDelay());
}

TEST(AudioPluginWrapperTest, MissingHostChannelsReadSilenceAndAreDropped)
{
    // A stereo hosted processor in a mono host: channel 0 still comes through.
    CWrapperFixture fixture;
    CWrapperHostBlock block(1, 64, 1);
    for (float& sample : block.inputData)
        sample = 0.25F;
    DSP::CProcessContext context = block.Context();
    // Six blocks of 64 give 384 samples, time for the constant input to get through both delays
    // and settle. The last output sample is then close to 0.25 instead of the -7 it was filled
    // with.
    for (int blockIndex = 0; blockIndex < 6; ++blockIndex)
        fixture.Processor().Process(context);
    EXPECT_EQ(fixture.Hosted().blocks, 6);
    EXPECT_NEAR(block.outputData.back(), 0.25F, 0.01F);
}

TEST(AudioPluginWrapperTest, BeforeInitializeBlocksPassUnchanged)
{
    bool destroyed = false;
    auto* plugin = new CWrapperTestPlugin(2, 2, &destroyed);
    {
        // The inner scope ends the wrapper's life before the flag is checked. The plugin goes with
        // it, so the plain pointer must not be used after the scope.
        CAudioPluginWrapper wrapper(plugin, 2.0, 0);
        CWrapperHostBlock block(2, 32, 1);
        DSP::CProcessContext context = block.Context();
        wrapper.GetAudioProcessor()->Process(context);
        // 32 rather than 64: without Initialize the ratio is not applied and the hosted processor
        // gets the host's own block length.
        EXPECT_EQ(plugin->processor.seenSamples, 32);
        EXPECT_EQ(plugin->processor.seenInputLength, 32);
        EXPECT_EQ(wrapper.GetProductInfo(), nullptr);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

} // namespace
} // namespace Mirren::Audio::PluginHost
