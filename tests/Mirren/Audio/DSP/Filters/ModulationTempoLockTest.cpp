// The modulation effects locked to a 120 BPM transport: each one's oscillator follows the host's
// song position with its own phase term, and a clone continues bit for bit like its source.
#include "Mirren/Audio/DSP/Filters/SimpleAutoFilter.h"
#include "Mirren/Audio/DSP/Filters/SimpleChorus.h"
#include "Mirren/Audio/DSP/Filters/SimpleFlanger.h"
#include "Mirren/Audio/DSP/Filters/SimplePhaser.h"
#include "Mirren/Audio/DSP/Filters/SimpleTremolo.h"
#include "Mirren/Audio/DSP/Filters/TovinWah.h"
#include "tests/Mirren/Audio/DSP/Filters/ModulationTestSupport.h"
#include "tests/Support/EffectChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CTempoTransport;

using CModulationTempoLockSettings = std::vector<std::pair<int, double>>;
// The first channel's oscillator and the tempo lock of an effect.
using COscillatorView =
    std::function<std::pair<const Algorithm::CLFO*, const Algorithm::CLFOTempoSync*>(IFilter&)>;

// One effect under tempo lock, with what the test needs to build it, switch its sync on and look
// inside it. The settings are pairs of parameter index and value, and the indices differ from
// effect to effect.
struct CLockCase
{
    const char* name;
    std::function<IFilter*()> make;
    CModulationTempoLockSettings settings;
    // Multiplied by the table length before it is compared with the oscillator's offset: 0.25
    // gives 1024 table steps, -0.25 gives -1024.
    double phaseTerm; // cycles
    // The pointers it returns lead into the effect passed in, so they may be used only while that
    // effect lives. Its casts are to references: a make function that builds another class ends in
    // std::bad_cast instead of a null pointer.
    COscillatorView view;
};

// Builds the table anew for each test. Every case has one channel, so the views can take channel 0
// or the effect's own oscillator.
std::vector<CLockCase> Cases()
{
    return {
        {"chorus",
         [] { return new CSimpleChorus(CSimpleChorus::Config{1}); },
         {{7, 1.0}},
         0.25,
         [](IFilter& f)
         {
             auto& e = dynamic_cast<CSimpleChorus&>(f);
             return std::make_pair(&e.GetChannels()[0].oscillators[0], &e.GetTempoSync());
         }},
        {"flanger",
         [] { return new CSimpleFlanger(CSimpleFlanger::Config{1}); },
         {{6, 1.0}},
         -0.25,
         [](IFilter& f)
         {
             auto& e = dynamic_cast<CSimpleFlanger&>(f);
             return std::make_pair(&e.GetChannels()[0].lfo, &e.GetTempoSync());
         }},
        {"phaser",
         [] { return new CSimplePhaser(CSimplePhaser::Config{1}); },
         {{7, 1.0}},
         -0.25,
         [](IFilter& f)
         {
             auto& e = dynamic_cast<CSimplePhaser&>(f);
             return std::make_pair(&e.GetChannels()[0].lfo, &e.GetTempoSync());
         }},
        {"sweep filter",
         [] { return new CSimpleAutoFilter(CSimpleAutoFilter::Config{1}); },
         {{7, 1.0}},
         0.0,
         [](IFilter& f)
         {
             auto& e = dynamic_cast<CSimpleAutoFilter&>(f);
             return std::make_pair(&e.GetChannels()[0].lfo, &e.GetTempoSync());
         }},
        {"wah",
         [] { return new CTovinWah(1); },
         {{3, 1.0}, {16, 1.0}, {20, 1.0}},
         0.0,
         [](IFilter& f)
         {
             auto& e = dynamic_cast<CTovinWah&>(f);
             // The wah's oscillator is read from the effect itself, not from a channel as in the
             // other cases.
             return std::make_pair(&e.GetLFOA(), &e.GetTempoSync());
         }},
    };
}

TEST(ModulationTempoLockTest, OscillatorsLockToTheBeatsWithTheirPhaseTerms)
{
    constexpr int kBlock = 256;
    constexpr double kSampleRate = CEffectTestDriver::kSampleRate;
    constexpr double kLength = 24000.0; // 120 BPM, "1/4": 2 Hz
    // One cycle in the oscillator's own unit. At 2 Hz and 48000 samples per second the increment
    // is 4096 * 2 / 48000, about 0.1707 table steps per sample.
    constexpr double kTable = 4096.0;
    for (const CLockCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IFilter> filter(c.make());
        CEffectTestDriver driver(*filter);
        for (const auto& [index, value] : c.settings)
            driver.SetParam(index, value);
        driver.Initialize();
        driver.SetInputSignal([](int, int) { return 0.25f; });
        CTempoTransport transport;
        // Starts between beats, 0.6 of a cycle or 14400 samples in, so an oscillator that merely
        // starts at zero and runs at the right speed fails.
        transport.quarterNotes = 5.6;
        driver.GetContext().transport = &transport;
        for (int block = 0; block < 300; ++block)
        {
            driver.Process(kBlock);
            // Moved on after the block, so that each block sees the position of its own first
            // sample. 120 BPM is two quarter notes per second: 256 samples add about 0.0107. After
            // the loop the position belongs to the sample after the last one processed, the same
            // moment as the oscillator's state. The 300 blocks add 3.2 quarter notes, from 5.6 to
            // 8.8.
            transport.quarterNotes += kBlock * 2.0 / kSampleRate;
        }
        const auto [oscillator, tempoSync] = c.view(*filter);
        EXPECT_DOUBLE_EQ(oscillator->increment, kTable * 2.0 / kSampleRate);
        EXPECT_DOUBLE_EQ(oscillator->offset, kTable * c.phaseTerm);
        // The oscillator's synchronised position against the host's position in the cycle.
        const double host = std::fmod(transport.quarterNotes * kSampleRate / 2.0, kLength);
        // The smoothed offset belongs to the position, so both parts are summed before comparing.
        // The phase term is left out here, as the offset check above covers it.
        const double own = oscillator->GetSamplesIntoCycle(0.0) + tempoSync->smoothedOffset;
        // The difference may be negative and fmod keeps the sign, so a length is added and the
        // remainder taken again, which gives a value from 0 up to the length. With own 10 and host
        // 23990, -23980 becomes 20.
        const double error = std::fmod(std::fmod(own - host, kLength) + kLength, kLength);
        // Measures the shorter way round the cycle: an error of 23999.5 means half a sample early,
        // not nearly a whole cycle late.
        EXPECT_LT(std::min(error, kLength - error), 1.0);
    }
}

TEST(ModulationTempoLockTest, CloneRunsBitForBitLikeItsSource)
{
    for (const CLockCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IFilter> source(c.make());
        CEffectTestDriver driver(*source);
        driver.Initialize();
        driver.SetInputSignal(Mirren::Testing::CNoise());
        // Moves the source away from its initial state before it is cloned. The cases' settings
        // are not applied here and no transport is set, so the effects run with their defaults.
        driver.Process(300);
        std::unique_ptr<IFilter> clone(source->Clone());
        CEffectTestDriver cloneDriver(*clone);
        // The owner's initialisation sends its values and resets: the same for both.
        cloneDriver.Initialize();
        source->Reset();
        // The source keeps the noise it was given earlier while the clone gets a new object. The
        // comparison therefore needs noise that depends on channel and sample index alone.
        cloneDriver.SetInputSignal(Mirren::Testing::CNoise());
        driver.Process(500);
        cloneDriver.Process(500);
        // Comparing the bits is stricter than comparing floats: 0.0 and -0.0 count as different,
        // and identical NaNs count as equal.
        for (int sample = 0; sample < 500; ++sample)
            ASSERT_EQ(std::bit_cast<uint32_t>(driver.Output(0, sample)),
                      std::bit_cast<uint32_t>(cloneDriver.Output(0, sample)))
                << sample;
    }
}

// A mono channel at Dephase 100 % and Spread 100 % is placed one and a half cycles back from
// Dephase 50 % and Spread 0 %: the same place in the cycle, so both settings sound the same.
// A placement limited to one cycle instead of taken round it would move it by up to half a
// cycle.
TEST(ModulationTempoLockTest, PlacementsPastACycleKeepTheirPlaceInIt)
{
    // The numbers are the parameter indices of one effect, since spread, sync and dephase sit at
    // different places in each. The extra settings are the same in both runs.
    struct CPlacementCase
    {
        const char* name;
        std::function<IFilter*()> make;
        int spread;
        int sync;
        int dephase;
        CModulationTempoLockSettings extra;
    };
    const CPlacementCase kCases[] = {
        {"tremolo",
         [] { return new CSimpleTremolo(CSimpleTremolo::Config{1}); },
         3,
         4,
         5,
         {{0, 100.0}}},
        {"chorus",
         [] { return new CSimpleChorus(CSimpleChorus::Config{1}); },
         5,
         7,
         8,
         {{1, 100.0}, {6, 100.0}}},
        {"flanger",
         [] { return new CSimpleFlanger(CSimpleFlanger::Config{1}); },
         4,
         6,
         7,
         {{1, 100.0}, {5, 60.0}}},
        {"phaser",
         [] { return new CSimplePhaser(CSimplePhaser::Config{1}); },
         4,
         7,
         8,
         {{1, 100.0}}},
        {"sweep filter",
         [] { return new CSimpleAutoFilter(CSimpleAutoFilter::Config{1}); },
         6,
         7,
         8,
         {{3, 100.0}}},
    };
    constexpr int kBlock = 256;
    constexpr int kBlocks = 40;
    // Plays a new effect from the same song position with the same noise, so that two results can
    // differ only through dephase and spread.
    const auto run = [](const CPlacementCase& c, double dephase, double spread)
    {
        std::unique_ptr<IFilter> filter(c.make());
        CEffectTestDriver driver(*filter);
        for (const auto& [index, value] : c.extra)
            driver.SetParam(index, value);
        driver.SetParam(c.sync, 1.0);
        driver.SetParam(c.dephase, dephase);
        driver.SetParam(c.spread, spread);
        driver.Initialize();
        driver.SetInputSignal(Mirren::Testing::CNoise());
        CTempoTransport transport;
        transport.quarterNotes = 1.3;
        driver.GetContext().transport = &transport;
        std::vector<float> output;
        for (int block = 0; block < kBlocks; ++block)
        {
            driver.Process(kBlock);
            transport.quarterNotes += kBlock * 2.0 / CEffectTestDriver::kSampleRate;
            // The output is gathered after each block, because the driver's output is indexed from
            // the start of the block just processed.
            for (int sample = 0; sample < kBlock; ++sample)
                output.push_back(driver.Output(0, sample));
        }
        return output;
    };
    for (const CPlacementCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> past = run(c, 100.0, 100.0);
        const std::vector<float> within = run(c, 50.0, 0.0);
        // Must stop the test on failure, as the loop below indexes both runs with one counter.
        ASSERT_EQ(past.size(), within.size());
        double worst = 0.0;
        for (size_t sample = 0; sample < past.size(); ++sample)
            worst = std::max(worst, std::fabs(static_cast<double>(past[sample]) - within[sample]));
        // The two settings may reach the same place through different rounding, so a difference
        // below 1e-4, or -80 dB of full scale, is accepted.
        EXPECT_LT(worst, 1e-4);
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
