// The response curves are refreshed on a reader's thread (the plug-in's idle timer) while blocks
// run on the audio thread: the refresh reads only what the blocks handed over, and once the
// blocks stop it shows the same curves as a refresh on the audio thread itself. Under the thread
// sanitizer a refresh that read the design's working values reports a race here.
#include "Mirren/Audio/DSP/Filters/ButterworthLowPassFilter.h"
#include "Mirren/Audio/DSP/Filters/CombFilter.h"
#include "Mirren/Audio/DSP/Filters/CombFilterIIR.h"
#include "Mirren/Audio/DSP/Filters/Gain.h"
#include "Mirren/Audio/DSP/Filters/PeakFilter.h"
#include "Mirren/Audio/DSP/Filters/SimpleMultiModeFilter.h"
#include "Mirren/Audio/DSP/Filters/TovinWah.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

constexpr int kBlock = 256;
constexpr int kBlocks = 120;

struct ThreadCase
{
    const char* name;
    std::function<IFilter*()> make;
    int param;
    double first;
    double second;
};

// Ramped blocks that move parameter param back and forth between first and second; started is
// called between the set-up and the first block.
void RunBlocks(IFilter& filter, const ThreadCase& c, const std::function<void()>& started = {})
{
    CEffectTestDriver driver(filter);
    driver.Initialize(-1, -1, kBlock);
    driver.SetInputSignal([](int channel, int sample) { return 0.01f * ((channel + sample) % 7); });
    if (started)
        started();
    for (int block = 0; block < kBlocks; ++block)
    {
        driver.SetParam(c.param, block % 2 == 0 ? c.first : c.second);
        driver.Process(kBlock, true);
    }
}

// Every curve at a few frequencies, after a refresh.
std::vector<double> SampleCurves(IFilter& filter)
{
    filter.UpdateOutputObjects();
    std::vector<double> values;
    const IConstOutputCurvesValues& curves = filter.GetOutputCurvesValues();
    for (int index = 0; index < curves.GetCount(); ++index)
    {
        for (const double frequency : {100.0, 1000.0, 7000.0})
            values.push_back(curves.GetAt(index).Evaluate(frequency));
    }
    return values;
}

TEST(OutputObjectsThreadTest, CurvesRefreshedBesideTheBlocksShowTheLastDesign)
{
    const ThreadCase kCases[] = {
        {"peak", [] { return new CPeakFilter({2}); }, 0, 200.0, 5000.0},
        {"multimode", [] { return new CSimpleMultiModeFilter({2}); }, 0, 0.0, 3.0},
        {"butterworth",
         [] {
             return new CButterworthLowPassFilter({2, 8});
         },
         1, 1.0, 7.0},
        {"wah", [] { return new CTovinWah(); }, 2, 10.0, 90.0},
        {"gain",
         []
         {
             CGain::Create create;
             create.channelsCount = 2;
             return new CGain(create);
         },
         0, -12.0, 6.0},
        {"comb", [] { return new CCombFilter({2}); }, 0, 200.0, 5000.0},
        {"comb feedback", [] { return new CCombFilterIIR({2}); }, 0, 200.0, 5000.0},
    };
    for (const ThreadCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The same blocks with the refresh on the audio thread, afterwards.
        std::unique_ptr<IFilter> reference(c.make());
        RunBlocks(*reference, c);
        const std::vector<double> expected = SampleCurves(*reference);

        std::unique_ptr<IFilter> filter(c.make());
        // As in the plug-in, the refresh starts once the effect is set up (the set-up runs with
        // every lock held) and goes on while the blocks run.
        std::atomic<bool> isSetUp{false};
        std::atomic<bool> isReading{false};
        std::atomic<bool> isDone{false};
        std::thread audio(
            [&]
            {
                RunBlocks(*filter, c,
                          [&]
                          {
                              isSetUp.store(true);
                              while (!isReading.load())
                                  std::this_thread::yield();
                          });
                isDone.store(true);
            });
        while (!isSetUp.load())
            std::this_thread::yield();
        int refreshes = 0;
        while (!isDone.load())
        {
            static_cast<void>(SampleCurves(*filter));
            ++refreshes;
            isReading.store(true);
        }
        audio.join();
        EXPECT_GT(refreshes, 0);
        EXPECT_EQ(SampleCurves(*filter), expected);
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
