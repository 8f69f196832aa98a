// A host that never opens the editor, offers no run loop and calls the edit controller only to
// hand on the blocks' output changes (and to read again after a restart) still hears of every
// change the plug-in asks of it within a few blocks: its latency, a value the plug-in changes
// itself, and the read-outs it keeps in a copy of its own, which it reads again a few times a
// second at most, and only after a change.
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"

#include "tests/MirrenExt/VST3Plugin/VST3PlugFixture.h"
#include "tests/MirrenExt/VST3Plugin/ViewlessHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace MirrenExt::VST3Plugin
{
namespace
{
using Mirren::Audio::VST3Boundary::CParameterChanges;
using Steinberg::Vst::ParamID;

// 0 "Bypass", 1 "Gain" (0..2), then the output "Level" (0..10).
constexpr ParamID kMainThreadCallGain = 1;
constexpr ParamID kMainThreadCallLevel = 2;
// More than the blocks between two reports of the call (2048 samples) and the one that answers.
constexpr int kMainThreadCallBlocks = 32;

class VST3PlugMainThreadCallTest : public Testing::VST3PlugFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
        levelCore = new Testing::CVST3LevelCore();
        core = levelCore;
        params.core = core;
        params.packageInfo = &package;
        plug = new Testing::CGainStatePlug(params);
        ASSERT_EQ(plug->initialize(nullptr), Steinberg::kResultOk);
        host.emplace(*plug, plug->GetController());
        ASSERT_EQ(plug->GetController().setComponentHandler(&*host), Steinberg::kResultOk);
        Start();
        host->ReadLatency();
        input.Resize(2, kMaxBlock, 0.5f);
        output.Resize(2, kMaxBlock, 0.0f);
    }
    void TearDown() override
    {
        if (plug != nullptr)
        {
            EXPECT_TRUE(host->isOnMainThreadOnly.load());
            EXPECT_EQ(plug->GetController().setComponentHandler(nullptr), Steinberg::kResultOk);
        }
        Testing::VST3PlugFixture::TearDown();
    }

    // One block on the host's audio thread, then what the host's main thread does before the
    // next: the block's output changes handed on.
    void Run(CParameterChanges* inputs = nullptr)
    {
        outputs.Clear();
        Steinberg::Vst::ProcessData data = MakeBlock(kMaxBlock);
        data.inputParameterChanges = inputs;
        data.outputParameterChanges = &outputs;
        Steinberg::tresult result = Steinberg::kResultFalse;
        std::thread audio(
            [&]
            {
                result = plug->process(data);
                host->TakeBlockOutputs(outputs);
            });
        audio.join();
        ASSERT_EQ(result, Steinberg::kResultOk);
        static_cast<void>(host->HandOnOutputs());
    }

    Testing::CVST3LevelCore* levelCore = nullptr;
    std::optional<Testing::CViewlessHost> host;
    CParameterChanges outputs;
};

TEST_F(VST3PlugMainThreadCallTest, TheCallParameterComesLastAndReadsBackWhatTheHostHandsOn)
{
    CVST3Controller& controller = plug->GetController();
    const Steinberg::int32 last = controller.getParameterCount() - 1;
    EXPECT_EQ(controller.GetMainThreadCallId(), last);
    EXPECT_EQ(controller.GetControllerBaseId() +
                  CVST3Controller::kMIDIChannels * CVST3Controller::kControllersPerChannel,
              last);
    EXPECT_EQ(controller.setParamNormalized(last, 1.0), Steinberg::kResultOk);
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(last), 1.0);
    EXPECT_EQ(controller.setParamNormalized(last + 1, 1.0), Steinberg::kResultFalse);
}

TEST_F(VST3PlugMainThreadCallTest, EveryLatencyReachesTheHostWithinAFewBlocks)
{
    // Back to an earlier value too: a host that hands on only changed values still hears it.
    for (const int32_t latency : {100, 300, 100, 0, 100})
    {
        SCOPED_TRACE(latency);
        core->latencySamples.store(latency);
        int blocks = 0;
        for (; blocks < kMainThreadCallBlocks && host->latency.load() != latency; ++blocks)
            Run();
        EXPECT_EQ(host->latency.load(), latency);
        EXPECT_EQ(static_cast<int32_t>(plug->getLatencySamples()), latency);
    }
    EXPECT_GE(host->latencyRestarts.load(), 5);
}

TEST_F(VST3PlugMainThreadCallTest, AValueThePlugInChangesItselfReachesTheHostWithinAFewBlocks)
{
    // Controller 74 moves "Gain" over its whole range.
    Mirren::Audio::Plugin::IMIDICCSetting& setting =
        plug->GetMIDIController().GetInputSettings().GetAt(kMainThreadCallGain);
    setting.SetType(Mirren::Audio::Plugin::kMIDICCTypeCC);
    setting.SetChannel(0);
    setting.SetNumber(74);
    setting.SetMin(0.0);
    setting.SetMax(2.0);
    setting.SetMIDIEnabled(true);
    const auto controller74 =
        static_cast<ParamID>(plug->GetController().GetControllerBaseId() + 74);
    for (const int value : {127, 20, 100})
    {
        SCOPED_TRACE(value);
        CParameterChanges move;
        ASSERT_TRUE(move.Add(controller74, 0, value / 127.0));
        Run(&move);
        const double moved = plug->GetController()
                                 .GetInputAdapters()
                                 .GetAdapter(static_cast<int>(kMainThreadCallGain))
                                 .GetNormalized();
        EXPECT_NEAR(moved, value / 127.0, 1e-9);
        for (int blocks = 0;
             blocks < kMainThreadCallBlocks && host->values[kMainThreadCallGain] != moved; ++blocks)
            Run();
        EXPECT_EQ(host->values[kMainThreadCallGain], moved);
    }
}

TEST_F(VST3PlugMainThreadCallTest, AHostThatKeepsItsOwnCopyReadsTheReadOutsAFewTimesASecond)
{
    constexpr auto kChanging = std::chrono::milliseconds(1200);
    constexpr auto kPace = std::chrono::milliseconds(5);
    constexpr auto kPeriod = std::chrono::milliseconds(CVST3Controller::kOutputsRereadPeriodMs);
    // A read-out that changes with every block, for a while.
    const int restartsBefore = host->valuesRestarts.load();
    const auto start = std::chrono::steady_clock::now();
    double level = 0.0;
    while (std::chrono::steady_clock::now() - start < kChanging)
    {
        level = level >= 9.0 ? 0.5 : level + 0.5;
        levelCore->level.value = level;
        Run();
        std::this_thread::sleep_for(kPace);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const int restarts = host->valuesRestarts.load() - restartsBefore;
    // One per period at most, the first at once (and one more for the clock's rounding).
    const auto allowed = 2 + elapsed / kPeriod;
    EXPECT_GE(restarts, 1);
    EXPECT_LE(restarts, allowed);

    // The last value reaches the host's copy, though the output changes never do.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (host->values[kMainThreadCallLevel] != level / 10.0 &&
           std::chrono::steady_clock::now() < deadline)
    {
        Run();
        std::this_thread::sleep_for(kPace);
    }
    EXPECT_DOUBLE_EQ(host->values[kMainThreadCallLevel], level / 10.0);

    // Nothing changes: once what was owed is read (within a period), nothing is read again.
    const auto runFor = [&](std::chrono::steady_clock::duration span)
    {
        const auto from = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - from < span)
        {
            Run();
            std::this_thread::sleep_for(kPace);
        }
    };
    runFor(2 * kPeriod);
    const int settled = host->valuesRestarts.load();
    runFor(3 * kPeriod);
    EXPECT_EQ(host->valuesRestarts.load(), settled);
}

} // namespace
} // namespace MirrenExt::VST3Plugin
