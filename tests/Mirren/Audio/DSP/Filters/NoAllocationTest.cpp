// The effects run on the audio thread: blocks of every kind, ramped or not, allocate nothing
// once the effect is initialized for the block size.
#include "tests/Support/AllocationCounter.h"

#include "Mirren/Audio/DSP/Filters/BandFilter.h"
#include "Mirren/Audio/DSP/Filters/BrickwallLimiter.h"
#include "Mirren/Audio/DSP/Filters/BusSelector.h"
#include "Mirren/Audio/DSP/Filters/ButterworthLowPassFilter.h"
#include "Mirren/Audio/DSP/Filters/ChannelsSelector.h"
#include "Mirren/Audio/DSP/Filters/CombFilter.h"
#include "Mirren/Audio/DSP/Filters/CombFilterIIR.h"
#include "Mirren/Audio/DSP/Filters/Convolver.h"
#include "Mirren/Audio/DSP/Filters/ConvolverInfos.h"
#include "Mirren/Audio/DSP/Filters/Echo.h"
#include "Mirren/Audio/DSP/Filters/FaderGain.h"
#include "Mirren/Audio/DSP/Filters/Gain.h"
#include "Mirren/Audio/DSP/Filters/HighShelfFilter.h"
#include "Mirren/Audio/DSP/Filters/IOBypassFilter.h"
#include "Mirren/Audio/DSP/Filters/Level.h"
#include "Mirren/Audio/DSP/Filters/LowShelfFilter.h"
#include "Mirren/Audio/DSP/Filters/MIDIThruFilter.h"
#include "Mirren/Audio/DSP/Filters/MultiTapDelay.h"
#include "Mirren/Audio/DSP/Filters/MuteFilter.h"
#include "Mirren/Audio/DSP/Filters/PeakFilter.h"
#include "Mirren/Audio/DSP/Filters/PeakMeter.h"
#include "Mirren/Audio/DSP/Filters/PhaseFlipFilter.h"
#include "Mirren/Audio/DSP/Filters/PitchBender.h"
#include "Mirren/Audio/DSP/Filters/ResonantHighPassFilter.h"
#include "Mirren/Audio/DSP/Filters/ResonantLowPassFilter.h"
#include "Mirren/Audio/DSP/Filters/Rotator.h"
#include "Mirren/Audio/DSP/Filters/SimpleCompressor.h"
#include "Mirren/Audio/DSP/Filters/SimpleAutoFilter.h"
#include "Mirren/Audio/DSP/Filters/SimpleBitCrusher.h"
#include "Mirren/Audio/DSP/Filters/SimpleChorus.h"
#include "Mirren/Audio/DSP/Filters/SimpleDucker.h"
#include "Mirren/Audio/DSP/Filters/SimpleFDNReverb.h"
#include "Mirren/Audio/DSP/Filters/SimpleFlanger.h"
#include "Mirren/Audio/DSP/Filters/SimpleFrequencyShifter.h"
#include "Mirren/Audio/DSP/Filters/SimpleGate.h"
#include "Mirren/Audio/DSP/Filters/SimpleHarmonizer.h"
#include "Mirren/Audio/DSP/Filters/SimpleHarmonizerMultiMono.h"
#include "Mirren/Audio/DSP/Filters/SimpleMultiModeFilter.h"
#include "Mirren/Audio/DSP/Filters/SimplePitchShifter.h"
#include "Mirren/Audio/DSP/Filters/SimplePan.h"
#include "Mirren/Audio/DSP/Filters/SimplePhaser.h"
#include "Mirren/Audio/DSP/Filters/SimpleStereoStrip.h"
#include "Mirren/Audio/DSP/Filters/SimpleTremolo.h"
#include "Mirren/Audio/DSP/Filters/SimpleWaveShaper.h"
#include "Mirren/Audio/DSP/Filters/SpectrumAnalyzer.h"
#include "Mirren/Audio/DSP/Filters/SpectrumAnalyzerSettings.h"
#include "Mirren/Audio/DSP/Filters/StereoSpread.h"
#include "Mirren/Audio/DSP/Filters/TovinWah.h"
#include "Mirren/Audio/IO/AudioFilePropertyLoaders.h"
#include "Mirren/System/WorkerThreadsPool.h"
#include "tests/Mirren/Audio/DSP/Filters/ConvolverTestSupport.h"
#include "tests/Support/EffectTestDriver.h"
#include "DelayTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CAllocationCounter;
using Mirren::Testing::CEffectTestDriver;

TEST(EffectsNoAllocationTest, BlocksAllocateNothing)
{
    constexpr int kBlock = 256;
    const struct
    {
        const char* name;
        std::function<IFilter*()> make;
        double first;
        double second;
    } kCases[] = {
        {"gain",
         []
         {
             CGain::Create create;
             create.channelsCount = 6;
             return new CGain(create);
         },
         -6.0, 0.0},
        {"fader",
         []
         {
             CFaderGain::Create create;
             create.channelsCount = 2;
             return new CFaderGain(create);
         },
         0.5, 1.0},
        {"channels",
         [] {
             return new CChannelsSelector({4, 2, true});
         },
         1.0, 2.0},
        {"bus",
         [] {
             return new CBusSelector({2, 4});
         },
         1.0, 0.0},
        {"mute", [] { return new CMuteFilter(2); }, 0.0, 0.0},
        {"phase", [] { return new CPhaseFlipFilter(2); }, 0.0, 0.0},
        {"thru", [] { return new CMIDIThruFilter(); }, 0.0, 0.0},
        {"bypass", [] { return new CIOBypassFilter(1, 3); }, 0.0, 0.0},
        {"limiter",
         [] {
             return new CBrickwallLimiter({2, true});
         },
         800.0, 50.0},
        {"compressor", [] { return new CSimpleCompressor({2}); }, -20.0, -40.0},
        {"ducker", [] { return new CSimpleDucker({2}); }, -20.0, -40.0},
        {"gate", [] { return new CSimpleGate({2}); }, -20.0, -40.0},
        {"spread", [] { return new CStereoSpread(); }, 50.0, 100.0},
        {"pan", [] { return new CSimplePan(); }, 50.0, 0.0},
        {"strip", [] { return new CSimpleStereoStrip(); }, 50.0, 0.0},
        // The biquads ramp their frequency (the multimode filter its type) and redesign per frame.
        {"low-pass", [] { return new CResonantLowPassFilter({2}); }, 200.0, 5000.0},
        {"high-pass", [] { return new CResonantHighPassFilter({2}); }, 200.0, 5000.0},
        {"band-pass", [] { return new CBandFilter({2}); }, 200.0, 5000.0},
        {"peak", [] { return new CPeakFilter({2}); }, 200.0, 5000.0},
        {"multimode", [] { return new CSimpleMultiModeFilter({2}); }, 0.0, 3.0},
        {"low shelf", [] { return new CLowShelfFilter({2}); }, 100.0, 2000.0},
        {"high shelf", [] { return new CHighShelfFilter({2}); }, 100.0, 2000.0},
        {"level", [] { return new CLevel(2); }, 50.0, 100.0},
        // The tremolo's oscillators are recomputed on every ramped sample.
        {"tremolo", [] { return new CSimpleTremolo(); }, 10.0, 90.0},
        {"peak meter", [] { return new CPeakMeter({2}); }, 100.0, 0.0},
        // The combs glide their delay; the bit crusher ramps its depth; the wave shaper rebuilds
        // its curve on every ramped sample.
        {"comb", [] { return new CCombFilter({2}); }, 200.0, 5000.0},
        {"comb feedback", [] { return new CCombFilterIIR({2}); }, 200.0, 5000.0},
        {"bit crusher", [] { return new CSimpleBitCrusher(2); }, 4.0, 16.0},
        {"wave shaper", [] { return new CSimpleWaveShaper(2); }, 0.0, 2.0},
        // The pitch shifter recomputes its windows and increments on every ramped sample.
        {"pitch shifter", [] { return new CSimplePitchShifter(2); }, -12.0, 12.0},
        // The modulation effects recompute their oscillators and delays on every ramped sample.
        {"chorus", [] { return new CSimpleChorus(); }, 5.0, 30.0},
        {"flanger", [] { return new CSimpleFlanger(); }, 1.0, 10.0},
        {"phaser", [] { return new CSimplePhaser(); }, 10.0, 90.0},
        {"sweep filter", [] { return new CSimpleAutoFilter(); }, 0.0, 3.0},
        // The wah redesigns its bell per sample and refreshes its curves.
        {"wah", [] { return new CTovinWah(); }, -6.0, 6.0},
        // The frequency shifter redesigns its high-pass filters on every ramped sample.
        {"frequency shifter", [] { return new CSimpleFrequencyShifter(2); }, 0.0, 1.0},
        {"pitch bender", [] { return new CPitchBender(2); }, 0.0, 100.0},
        {"harmonizer", [] { return new CSimpleHarmonizer(2); }, 0.0, 7.0},
        {"harmonizer MC", [] { return new CSimpleHarmonizerMultiMono(2); }, 0.0, 7.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IFilter> filter(c.make());
        const bool hasParam = filter->GetInputParamsInfo().GetCount() > 0;
        CEffectTestDriver driver(*filter);
        driver.Initialize(-1, -1, kBlock);
        driver.SetInputSignal([](int channel, int sample) { return 0.01f * (channel + sample); });
        // Streams and change lists reach their sizes before counting starts.
        driver.Process(kBlock, true);
        driver.Process(kBlock);

        CAllocationCounter counter;
        for (int round = 0; round < 2; ++round)
        {
            if (hasParam)
                driver.SetParam(0, round == 0 ? c.first : c.second);
            driver.Process(kBlock, true);
            if (hasParam)
                driver.SetParam(0, round == 0 ? c.second : c.first);
            driver.Process(kBlock);
            (void)driver.ProcessSilence(kBlock);
            filter->DispatchOutputUpdate();
        }
        filter->UpdateOutputObjects();
        EXPECT_EQ(counter.Stop(), 0);
    }
}

TEST(EffectsNoAllocationTest, ButterworthSlopeRampsAllocateNothing)
{
    constexpr int kBlock = 256;
    CButterworthLowPassFilter filter({2, 20});
    CEffectTestDriver driver(filter);
    driver.SetParam(1, 2.0);
    driver.Initialize(2, 2, kBlock);
    driver.SetInputSignal([](int channel, int sample) { return 0.01f * (channel + sample); });
    driver.Process(kBlock, true);
    driver.Process(kBlock);

    CAllocationCounter counter;
    // Up to the largest order and down again, through every fractional order in between.
    driver.SetParam(0, 300.0);
    driver.SetParam(1, 20.0);
    driver.Process(kBlock, true);
    driver.SetParam(1, 1.0);
    driver.Process(kBlock, true);
    (void)driver.ProcessSilence(kBlock);
    EXPECT_EQ(counter.Stop(), 0);
}

// The delay effects also take a first tempo (which clears their lines), tempo changes, every
// parameter moved at once and blocks of silence that skip or ring out.
TEST(EffectsNoAllocationTest, DelayEffectsAllocateNothing)
{
    constexpr int kBlock = 256;
    const struct
    {
        const char* name;
        std::function<IFilter*()> make;
    } kCases[] = {
        {"echo", [] { return new CEcho({2, 1000.0}); }},
        {"multi-tap delay", [] { return new CMultiTapDelay({2, 8, 1000.0}); }},
        // Every round moves "Density" to its other end, which empties the network.
        {"reverb", [] { return new CSimpleFDNReverb(2); }},
        {"rotator", [] { return new CRotator({2}); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IFilter> filter(c.make());
        CEffectTestDriver driver(*filter);
        driver.Initialize(-1, -1, kBlock);
        driver.SetInputSignal([](int channel, int sample) { return 0.01f * (channel + sample); });
        driver.Process(kBlock, true);
        driver.Process(kBlock);
        Mirren::Testing::CTempoTransport transport;

        CAllocationCounter counter;
        driver.GetContext().transport = &transport;
        const int paramsCount = filter->GetInputParamsInfo().GetCount();
        for (int round = 0; round < 4; ++round)
        {
            transport.tempo = 60.0 + 40.0 * round;
            for (int index = 0; index < paramsCount; ++index)
            {
                const auto& info = filter->GetInputParamsInfo().GetAt(index);
                driver.SetParam(index, round % 2 == 0 ? info.GetMax() : info.GetMin());
            }
            driver.Process(kBlock, round % 2 == 0);
            driver.Process(kBlock);
            (void)driver.ProcessSilence(kBlock);
            (void)driver.ProcessSilence(kBlock, true);
            filter->DispatchOutputUpdate();
        }
        EXPECT_EQ(counter.Stop(), 0);
    }
}

// The test thread plays the audio thread of a convolver for blocks of 64 samples while
// parameters and files change at random: the preparation replaces engines and curves on its
// worker, and the audio thread, which only swaps pointers, allocates and frees nothing.
// What the audio thread did while the convolver played with random changes.
struct SConvolverRun
{
    bool hasResponses = false;
    int blocksWithTail = 0;
    int allocations = -1;
    int frees = -1;
};

SConvolverRun PlayConvolver(System::CWorkerThreadsPool* audioPool, int seconds)
{
    SConvolverRun run;
    using namespace Mirren::Testing::ConvolverTests;
    constexpr int kBlock = 64;
    CTempFolder folder;
    CAudioFilePropertyLoaderNoResample loader;
    std::vector<SharedResponse> responses;
    responses.push_back(Share(loader.Load(folder.MakeResponse("a.wav", 0.05, 48000, 2).c_str())));
    responses.push_back(Share(loader.Load(folder.MakeResponse("b.wav", 0.5, 48000, 1).c_str())));
    responses.push_back(Share(loader.Load(folder.MakeResponse("c.wav", 1.0, 44100, 2).c_str())));
    for (const SharedResponse& response : responses)
    {
        if (response.GetItem() == nullptr)
            return run;
    }
    run.hasResponses = true;

    CConvolver convolver(2);
    convolver.SetWorkerPools(audioPool, nullptr);
    CEffectTestDriver driver(convolver);
    driver.Initialize(2, 2, kBlock);
    uint32_t noise = 1;
    driver.SetInputSignal(
        [&noise](int, int)
        {
            noise = noise * 1664525u + 1013904223u;
            return static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
        });
    SetResponse(driver, responses[0]);
    driver.Process(kBlock);

    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, 999);
    Mirren::Testing::CThreadAllocationCounter counter;
    counter.Start();
    const int blocks = seconds * 48000 / kBlock;
    for (int block = 0; block < blocks; ++block)
    {
        const int roll = pick(random);
        if (roll < 20)
        {
            const int index = roll % kConvolverParamsCount;
            const auto& info = convolver.GetInputParamsInfo().GetAt(index);
            const double position = pick(random) * 0.001;
            driver.SetParam(index, info.GetMin() + position * (info.GetMax() - info.GetMin()));
        }
        else if (roll < 24)
            SetResponse(driver, responses[static_cast<size_t>(roll % 3)]);
        // Now and then the host sends no audio.
        driver.Process(roll == 999 ? 0 : kBlock, roll % 2 == 0);
        run.blocksWithTail += convolver.GetTailLength() > 0 ? 1 : 0;
        if (block % 16 == 0)
        {
            convolver.DispatchOutputUpdate();
            convolver.UpdateOutputObjects();
        }
        // The blocks come far faster than in real time: now and then the preparation is let
        // catch up (on this thread too, which is then not counted), so that responses swap.
        if (block % 500 == 499)
        {
            counter.Stop();
            convolver.WaitUntilPrepared();
            counter.Start();
        }
    }
    counter.Stop();
    run.allocations = counter.GetAllocationsCount();
    run.frees = counter.GetFreesCount();
    convolver.WaitUntilPrepared();
    return run;
}

TEST(EffectsNoAllocationTest, ConvolverAudioThreadOnlySwapsPointers)
{
    const SConvolverRun run = PlayConvolver(nullptr, 30);
    ASSERT_TRUE(run.hasResponses);
    // Responses were taken: the tail follows them.
    EXPECT_GT(run.blocksWithTail, 0);
    EXPECT_EQ(run.allocations, 0);
    EXPECT_EQ(run.frees, 0);
}

TEST(EffectsNoAllocationTest, ConvolverCompletesOnAnAudioPoolWithoutThreads)
{
    System::CWorkerThreadsPool threadless(0, System::kAudioPoolPriority, nullptr);
    const SConvolverRun run = PlayConvolver(&threadless, 5);
    ASSERT_TRUE(run.hasResponses);
    EXPECT_GT(run.blocksWithTail, 0);
    EXPECT_EQ(run.allocations, 0);
    EXPECT_EQ(run.frees, 0);
}

// The analyzer's audio thread copies blocks and triggers the worker; the same thread, reading the
// outputs now and then, only swaps curve pointers: the worker makes and frees the curves.
TEST(EffectsNoAllocationTest, SpectrumAnalyzerAudioThreadOnlyCopiesAndPosts)
{
    constexpr int kBlock = 64;
    CSpectrumAnalyzer::Config config;
    config.channelCount = 2;
    config.mergeChannels = false;
    CSpectrumAnalyzer analyzer(config);
    CEffectTestDriver driver(analyzer);
    driver.Initialize(2, 0, kBlock);
    uint32_t noise = 7;
    driver.SetInputSignal(
        [&noise](int, int)
        {
            noise = noise * 1664525u + 1013904223u;
            return static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
        });
    driver.Process(kBlock);
    analyzer.WaitUntilAnalysed();

    Mirren::Testing::CThreadAllocationCounter counter;
    counter.Start();
    for (int block = 0; block < 3000; ++block)
    {
        if (block % 300 == 0)
            driver.SetParam(kAnalyzerPrecision, 5 + block / 300 % 5);
        driver.GetContext().connected = block % 1000 < 100 ? 0 : 1;
        driver.Process(kBlock, block % 3 == 0);
        if (block % 8 == 0)
            analyzer.UpdateOutputObjects();
        // Far faster than real time: the worker is let catch up now and then, uncounted.
        if (block % 100 == 99)
        {
            counter.Stop();
            analyzer.WaitUntilAnalysed();
            counter.Start();
        }
    }
    counter.Stop();
    EXPECT_EQ(counter.GetAllocationsCount(), 0);
    EXPECT_EQ(counter.GetFreesCount(), 0);
    analyzer.WaitUntilAnalysed();
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
