// What a host that keeps its own copy of the values learns from the blocks alone, processed on
// its audio thread while its main thread is never served (no editor, no run loop): a value MIDI control moves and a read-out
// that changes reach it as the block's output changes, once per change; a value the host set
// itself is not sent back; a value a block reported and the host hands on late to the edit
// controller, exact or in single precision, moves nothing back; a full list leaves the rest to the next blocks.
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"

#include "tests/MirrenExt/VST3Plugin/HostParamView.h"
#include "tests/MirrenExt/VST3Plugin/VST3PlugFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <thread>

namespace MirrenExt::VST3Plugin
{
namespace
{
using Mirren::Audio::VST3Boundary::CParameterChanges;
using Steinberg::Vst::ParamID;

// 0 "Bypass", 1 "Gain" (0..2), then the output "Level" (0..10); the MIDI parameters follow.
constexpr ParamID kHostCopyGain = 1;
constexpr ParamID kHostCopyLevel = 2;
constexpr ParamID kHostCopyControllerBase = 3 + 1 + 16;
constexpr int kHostCopyNumber = 74;

class VST3PlugHostCopyTest : public Testing::VST3PlugFixture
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
        host.emplace(plug->GetController());
        ASSERT_EQ(plug->GetController().setComponentHandler(&*host), Steinberg::kResultOk);
        Start();
        input.Resize(2, kMaxBlock, 0.5f);
        output.Resize(2, kMaxBlock, 0.0f);
        // Controller 74 on any channel moves "Gain" over its whole range.
        Mirren::Audio::Plugin::IMIDICCSetting& setting =
            plug->GetMIDIController().GetInputSettings().GetAt(kHostCopyGain);
        setting.SetType(Mirren::Audio::Plugin::kMIDICCTypeCC);
        setting.SetChannel(0);
        setting.SetNumber(kHostCopyNumber);
        setting.SetMin(0.0);
        setting.SetMax(2.0);
        setting.SetMIDIEnabled(true);
        // What the set-up owed the host reaches it with the first block.
        Run(outputs);
        host->TakeOutputs(outputs);
    }
    void TearDown() override
    {
        if (plug != nullptr)
        {
            EXPECT_EQ(plug->GetController().setComponentHandler(nullptr), Steinberg::kResultOk);
        }
        Testing::VST3PlugFixture::TearDown();
    }

    // One block with the host's changes (id, normalised value), its output changes into outs
    // (none for a host that takes none).
    void Run(CParameterChanges* outs,
             std::initializer_list<std::pair<ParamID, double>> changes = {},
             int samples = kMaxBlock)
    {
        CParameterChanges in;
        for (const auto& [id, value] : changes)
            ASSERT_TRUE(in.Add(id, 0, value));
        if (outs != nullptr)
            outs->Clear();
        Steinberg::Vst::ProcessData data = MakeBlock(samples);
        data.inputParameterChanges = &in;
        data.outputParameterChanges = outs;
        // On the host's audio thread, which is not its main thread.
        Steinberg::tresult result = Steinberg::kResultFalse;
        std::thread audio([&] { result = plug->process(data); });
        audio.join();
        ASSERT_EQ(result, Steinberg::kResultOk);
    }
    void Run(CParameterChanges& outs,
             std::initializer_list<std::pair<ParamID, double>> changes = {},
             int samples = kMaxBlock)
    {
        Run(&outs, changes, samples);
    }
    // The values reported, without the call for the main thread, which comes whenever work
    // waits there (the plug-in's timer thread posts some at any moment).
    std::set<ParamID> IdsOf(CParameterChanges& changes)
    {
        std::set<ParamID> ids;
        for (Steinberg::int32 index = 0; index < changes.getParameterCount(); ++index)
            ids.insert(changes.getParameterData(index)->getParameterId());
        ids.erase(static_cast<ParamID>(plug->GetController().GetMainThreadCallId()));
        return ids;
    }
    CVST3ParamAdapter& Gain() { return plug->GetController().GetInputAdapters().GetAdapter(1); }

    Testing::CVST3LevelCore* levelCore = nullptr;
    std::optional<Testing::CHostView> host;
    CParameterChanges outputs;
};

TEST_F(VST3PlugHostCopyTest, ALearnedControllerMovesTheHostsValueInItsBlock)
{
    for (const int value : {127, 20, 100})
    {
        SCOPED_TRACE(value);
        Run(outputs, {{kHostCopyControllerBase + kHostCopyNumber, value / 127.0}});
        host->TakeOutputs(outputs);
        EXPECT_NEAR(Gain().GetValue(), 2.0 * value / 127.0, 1e-9);
        EXPECT_EQ(host->values[kHostCopyGain], Gain().GetNormalized());
    }
    // Nothing more to tell while nothing changes.
    Run(outputs);
    EXPECT_EQ(IdsOf(outputs), std::set<ParamID>{});
}

TEST_F(VST3PlugHostCopyTest, TheHostsOwnValueIsNotSentBack)
{
    Run(outputs, {{kHostCopyGain, 0.3}});
    EXPECT_EQ(IdsOf(outputs).count(kHostCopyGain), 0u);
    // Set through the controller too, as hosts do beside the block.
    ASSERT_EQ(plug->GetController().setParamNormalized(kHostCopyGain, 0.6), Steinberg::kResultOk);
    Run(outputs);
    EXPECT_EQ(IdsOf(outputs).count(kHostCopyGain), 0u);
    EXPECT_DOUBLE_EQ(Gain().GetNormalized(), 0.6);
}

TEST_F(VST3PlugHostCopyTest, AReportedValueHandedOnLateMovesNothingBack)
{
    CParameterChanges first;
    Run(first, {{kHostCopyControllerBase + kHostCopyNumber, 1.0}});
    Run(outputs, {{kHostCopyControllerBase + kHostCopyNumber, 32 / 127.0}});
    // The host's main thread hands the first block's value to the controller only now.
    host->TakeOutputs(first);
    EXPECT_NEAR(Gain().GetValue(), 2.0 * 32 / 127.0, 1e-9);
    host->TakeOutputs(outputs);
    EXPECT_EQ(host->values[kHostCopyGain], Gain().GetNormalized());
    EXPECT_NEAR(Gain().GetValue(), 2.0 * 32 / 127.0, 1e-9);
}

// A host that keeps its copies in single precision hands the reported value back rounded: that
// is still the plug-in's own value, late, and moves nothing back either.
TEST_F(VST3PlugHostCopyTest, AReportedValueHandedOnInSinglePrecisionMovesNothingBack)
{
    CParameterChanges first;
    Run(first, {{kHostCopyControllerBase + kHostCopyNumber, 50 / 127.0}});
    const double reported = Gain().GetNormalized();
    ASSERT_NE(static_cast<double>(static_cast<float>(reported)), reported);
    Run(outputs, {{kHostCopyControllerBase + kHostCopyNumber, 90 / 127.0}});
    for (CParameterChanges* block : {&first, &outputs})
    {
        Steinberg::Vst::IParamValueQueue* queue = block->getParameterData(0);
        ASSERT_NE(queue, nullptr);
        ASSERT_EQ(queue->getParameterId(), kHostCopyGain);
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue value = 0.0;
        ASSERT_EQ(queue->getPoint(0, offset, value), Steinberg::kResultOk);
        ASSERT_EQ(plug->GetController().setParamNormalized(
                      kHostCopyGain, static_cast<double>(static_cast<float>(value))),
                  Steinberg::kResultOk);
        EXPECT_NEAR(Gain().GetValue(), 2.0 * 90 / 127.0, 1e-12);
    }
}

TEST_F(VST3PlugHostCopyTest, AReadOutReachesTheHostOncePerChangeAndTheHostCannotSetIt)
{
    // Blocks of 0 samples ask for the read-outs now.
    const struct
    {
        double level;
        bool isReported;
    } kSteps[] = {{4.0, true}, {4.0, false}, {7.5, true}};
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.level);
        levelCore->level.value = step.level;
        Run(outputs, {}, 0);
        EXPECT_EQ(IdsOf(outputs).count(kHostCopyLevel), step.isReported ? 1u : 0u);
        host->TakeOutputs(outputs);
        EXPECT_DOUBLE_EQ(host->values[kHostCopyLevel], step.level / 10.0);
    }
    ASSERT_EQ(plug->GetController().setParamNormalized(kHostCopyLevel, 0.9), Steinberg::kResultOk);
    EXPECT_DOUBLE_EQ(plug->GetController().getParamNormalized(kHostCopyLevel), 0.75);
}

TEST_F(VST3PlugHostCopyTest, AFullListLeavesTheRestToTheNextBlocks)
{
    // A block that gives no list leaves the controller's move owed.
    Run(nullptr, {{kHostCopyControllerBase + kHostCopyNumber, 1.0}});
    levelCore->level.value = 5.0;
    CParameterChanges oneQueue(1, 1);
    Run(oneQueue, {}, 0);
    const std::set<ParamID> first = IdsOf(oneQueue);
    ASSERT_EQ(first.size(), 1u);
    host->TakeOutputs(oneQueue);
    Run(oneQueue);
    const std::set<ParamID> second = IdsOf(oneQueue);
    host->TakeOutputs(oneQueue);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(*first.begin(), *second.begin());
    EXPECT_EQ(host->values[kHostCopyGain], 1.0);
    EXPECT_EQ(host->values[kHostCopyLevel], 0.5);
}

} // namespace
} // namespace MirrenExt::VST3Plugin
