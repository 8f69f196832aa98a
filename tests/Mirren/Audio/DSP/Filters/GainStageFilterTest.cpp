// The built-in gain stages computed by their chain in one pass: a strip's trim, pan, fader and
// mute give the same bits and silent flags as the same stages called one after the other.
#include "Mirren/Audio/DSP/Filters/GainStageFilter.h"

#include "Mirren/Audio/DSP/FilterChain.h"
#include "Mirren/Audio/DSP/Filters/FaderGain.h"
#include "Mirren/Audio/DSP/Filters/Gain.h"
#include "Mirren/Audio/DSP/Filters/MuteFilter.h"
#include "Mirren/Audio/DSP/Filters/SimplePan.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

constexpr int kStripChannels = 2;
constexpr int kStripBlock = 64;
// The strip's parameters in the order both chains publish them.
constexpr int kStripPreGain = 0;
constexpr int kStripTrim = 1;
constexpr int kStripPan = 2;
constexpr int kStripFader = 3;
constexpr int kStripMute = 4;

// The stages of a strip after a first sub-filter (which a chain never computes in a run).
std::vector<IFilter*> MakeStripStages()
{
    CGain::Create trim;
    trim.channelsCount = kStripChannels;
    trim.minimumDb = -40.0;
    trim.maximumDb = 40.0;
    CFaderGain::Create fader;
    fader.channelsCount = kStripChannels;
    return {new CGain(trim), new CSimplePan(), new CFaderGain(fader), new CMuteFilter(kStripChannels)};
}

// Adds filter to chain, publishing its inputs; the mute gets the strip's switch.
void AddStripStage(CFilterChain& chain, IFilter* filter, bool isMute)
{
    (void)chain.AddFilter(filter, true);
    if (!isMute)
    {
        (void)chain.AddLastFilterParamsMappings(nullptr, nullptr, nullptr);
        return;
    }
    (void)chain.AddLastFilterBypassParam("Mute", false, nullptr);
    (void)chain.SetLastFilterIdleWhileBypassed();
}

// The stages side by side in one chain: adjacent gain stages, computed in one pass.
std::unique_ptr<CFilterChain> MakeFusedStrip(double fadeTimeMs)
{
    auto chain = std::make_unique<CFilterChain>(5);
    AddStripStage(*chain, new CGain(), false);
    const std::vector<IFilter*> stages = MakeStripStages();
    for (size_t index = 0; index < stages.size(); ++index)
        AddStripStage(*chain, stages[index], index + 1 == stages.size());
    chain->SetBypassFadeTime(fadeTimeMs);
    return chain;
}

// Each stage alone first in a chain of its own: nothing is computed in a run, every stage's
// Process runs.
std::unique_ptr<CFilterChain> MakeSeparateStrip(double fadeTimeMs)
{
    auto chain = std::make_unique<CFilterChain>(5);
    AddStripStage(*chain, new CGain(), false);
    const std::vector<IFilter*> stages = MakeStripStages();
    for (size_t index = 0; index < stages.size(); ++index)
    {
        auto alone = std::make_unique<CFilterChain>(1);
        AddStripStage(*alone, stages[index], index + 1 == stages.size());
        alone->SetBypassFadeTime(fadeTimeMs);
        (void)chain->AddFilter(alone.release(), true);
        (void)chain->AddLastFilterParamsMappings(nullptr, nullptr, nullptr);
    }
    return chain;
}

// Varied levels, some subnormal (which a scaling stage flushes and a copy keeps), some exact
// zeros.
float StripSignal(int channel, int sample)
{
    const uint32_t hash = static_cast<uint32_t>(sample * 2654435761u) ^
                          static_cast<uint32_t>((channel + 1) * 40503u);
    if (hash % 11u == 0u)
        return std::bit_cast<float>(0x00000321u + hash % 1000u);
    if (hash % 13u == 0u)
        return 0.0f;
    return static_cast<float>(static_cast<int32_t>(hash % 20001u) - 10000) * 1.37e-4f;
}

struct CStripStep
{
    const char* what;
    // Parameter values handed over before the blocks (or ramped across the first), -1 for
    // none.
    int param;
    double value;
    bool ramp;
    int blocks = 3;
    // Both chains are reset before the blocks (the fades then start as before a first block).
    bool reset = false;
};

struct CStripScenario
{
    const char* name;
    double fadeTimeMs;
    std::vector<CStripStep> steps;
};

void ExpectSameStripBlock(CEffectTestDriver& fused, CEffectTestDriver& separate)
{
    for (int channel = 0; channel < kStripChannels; ++channel)
    {
        const IAudioStream& fusedStream = fused.GetOutputs().GetAt(channel);
        const IAudioStream& separateStream = separate.GetOutputs().GetAt(channel);
        ASSERT_EQ(fusedStream.IsSilent(), separateStream.IsSilent()) << "channel " << channel;
        for (int sample = 0; sample < kStripBlock; ++sample)
        {
            ASSERT_EQ(std::bit_cast<uint32_t>(fused.Output(channel, sample)),
                      std::bit_cast<uint32_t>(separate.Output(channel, sample)))
                << "channel " << channel << ", sample " << sample;
        }
    }
}

TEST(GainStageFilterTest, StripComputedInOnePassMatchesTheStagesOneAfterTheOther)
{
    const CStripScenario kScenarios[] = {
        {"unity: every stage copies", 20.0, {{"rest", -1, 0.0, false}}},
        {"steady gains",
         20.0,
         {{"trim", kStripTrim, 7.3, false},
          {"pan left", kStripPan, -35.0, false},
          {"fader", kStripFader, 0.61, false},
          {"pre-gain, which flushes what reaches the others", kStripPreGain, -60.0, false}}},
        {"ramps while parameters move",
         20.0,
         {{"trim", kStripTrim, -12.5, true},
          {"pan right", kStripPan, 80.0, true},
          {"fader", kStripFader, 1.7, true},
          {"fader back to unity", kStripFader, 1.0, true},
          {"pan centre", kStripPan, 0.0, true}}},
        // 2 ms: a fade of 96 samples ends inside the second block.
        {"mute fading in and out",
         2.0,
         {{"fader", kStripFader, 0.3, false},
          {"mute", kStripMute, 1.0, false},
          {"still muted, trim moves", kStripTrim, 3.0, true},
          {"unmute", kStripMute, 0.0, false},
          {"mute again", kStripMute, 1.0, false, 1},
          {"unmute mid-fade", kStripMute, 0.0, false},
          {"reset", -1, 0.0, false, 3, true},
          {"mute after the reset", kStripMute, 1.0, false}}},
        {"bypass switched at once",
         0.0,
         {{"pan", kStripPan, 50.0, false},
          {"mute", kStripMute, 1.0, false},
          {"unmute", kStripMute, 0.0, false},
          {"mute with a ramp", kStripMute, 1.0, true}}},
    };
    for (const CStripScenario& scenario : kScenarios)
    {
        SCOPED_TRACE(scenario.name);
        const std::unique_ptr<CFilterChain> fusedStrip = MakeFusedStrip(scenario.fadeTimeMs);
        const std::unique_ptr<CFilterChain> separateStrip = MakeSeparateStrip(scenario.fadeTimeMs);
        CEffectTestDriver fused(*fusedStrip);
        CEffectTestDriver separate(*separateStrip);
        for (CEffectTestDriver* driver : {&fused, &separate})
        {
            driver->Initialize(kStripChannels, kStripChannels, kStripBlock);
            driver->SetInputSignal(StripSignal);
        }
        for (const CStripStep& step : scenario.steps)
        {
            SCOPED_TRACE(step.what);
            if (step.reset)
            {
                fusedStrip->Reset();
                separateStrip->Reset();
            }
            for (int block = 0; block < step.blocks; ++block)
            {
                SCOPED_TRACE(block);
                const bool ramp = step.ramp && block == 0;
                for (CEffectTestDriver* driver : {&fused, &separate})
                {
                    if (block == 0 && step.param >= 0)
                        driver->SetParam(step.param, step.value);
                    driver->Process(kStripBlock, ramp);
                }
                ExpectSameStripBlock(fused, separate);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
