// The product in a host that never opens its editor and offers no run loop outside a view, whose
// audio thread runs the blocks and whose main thread takes each block's output changes into its
// own copy of the values and hands them on to the edit controller, as the VST3 contract has it:
// a MIDI program change, and a controller that steps to the next preset, load their presets
// within a few blocks and the host then reads the preset's value of every parameter; a controller learned on IN1's fader moves the host's
// "IN1 Gain" with the sound; and the host reads the latency of a route the mixer receives on a
// bus in "OUT:B1 Latency", as the mixer itself shows it.
#include "tests/PluginsFilters/DefaultSkinEditor.h"

#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/AudioPluginPresets.h"
#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "PluginsFilters/NetMixer.h"
#include "PluginsFilters/NetMixerPlugin.h"

#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"
#include "tests/MirrenExt/VST3Plugin/HostParamView.h"
#include "tests/Support/EffectTestDriver.h"
#include "NetMixerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Audio::VST3Boundary::CParameterChanges;
using MirrenExt::VST3Plugin::Testing::CHostView;
using MirrenExt::VST3Plugin::Testing::FindMisreadValues;
using Steinberg::Vst::ParamID;
using Testing::CDefaultSkinEditor;

// IN1's gain among the plug-in's parameters.
constexpr ParamID kClosedEditorInputGain = 14;

class ProductEditorClosedTest : public Testing::CDefaultSkinTestBase
{
protected:
    void SetUp() override
    {
        Testing::CDefaultSkinTestBase::SetUp();
        product.emplace(home);
        ASSERT_TRUE(product->IsReady());
        host.emplace(Controller());
        ASSERT_EQ(Controller().setComponentHandler(&*host), Steinberg::kResultOk);
        ASSERT_TRUE(product->StartProcessing());
        // What the set-up owed the host reaches it with the first blocks.
        for (int block = 0; block < 4; ++block)
            RunBlock();
        ASSERT_EQ(FindMisreadValues(*host, Controller()), "");
    }
    void TearDown() override
    {
        if (product.has_value() && product->IsReady())
        {
            EXPECT_EQ(Controller().setComponentHandler(nullptr), Steinberg::kResultOk);
        }
        product.reset();
        host.reset();
        Testing::CDefaultSkinTestBase::TearDown();
    }

    MirrenExt::VST3Plugin::CVST3Controller& Controller()
    {
        return product->GetPlug().GetController();
    }
    // One block on the host's audio thread with the host's changes (id, normalised value), then
    // its output changes taken on the main thread.
    void RunBlock(const std::vector<std::pair<ParamID, double>>& changes = {})
    {
        CParameterChanges in(std::max(static_cast<int>(changes.size()), 1), 1);
        for (const auto& [id, value] : changes)
            ASSERT_TRUE(in.Add(id, 0, value));
        outputs.Clear();
        Steinberg::Vst::ProcessData data{};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = CDefaultSkinEditor::kBlockSamples;
        data.inputParameterChanges = &in;
        data.outputParameterChanges = &outputs;
        MirrenExt::VST3Plugin::CVST3Plug& plug = product->GetPlug();
        Steinberg::tresult result = Steinberg::kResultFalse;
        std::thread audio([&] { result = plug.process(data); });
        audio.join();
        ASSERT_EQ(result, Steinberg::kResultOk);
        host->TakeOutputs(outputs);
    }

    std::optional<CDefaultSkinEditor> product;
    std::optional<CHostView> host;
    // As many queues as a host may hold, fewer than the plug-in has parameters.
    CParameterChanges outputs;
};

TEST_F(ProductEditorClosedTest, AProgramChangeAndAPresetStepLoadTheirPresetsAndTheHostReadsThem)
{
    MirrenExt::VST3Plugin::CVST3Plug& plug = product->GetPlug();
    // The musician's presets, alone in the user presets folder, which the process's instances
    // share: user bank 1, in the order of their names; gone again after the test.
    const std::filesystem::path userFolder =
        plug.GetStaticSettings().GetFilePaths().GetUserPresetsFolderPath();
    struct CUserPresets
    {
        explicit CUserPresets(std::filesystem::path folder) : folder(std::move(folder))
        {
            std::filesystem::remove_all(this->folder);
            std::filesystem::create_directories(this->folder);
        }
        ~CUserPresets() { std::filesystem::remove_all(folder); }
        std::filesystem::path folder;
    } userPresets(userFolder);
    const std::filesystem::path shipped =
        std::filesystem::path(CORVEX_PRODUCT_BUNDLE) / "Contents" / "Resources" / "Presets" /
        "Two Computers";
    for (const char* name : {"Receive from Another Computer", "Send to Another Computer"})
    {
        const std::string file = std::string(name) + ".preset";
        std::filesystem::copy_file(shipped / file, userFolder / file);
    }
    // PRESETS > MIDI Program Change > Channel 1, and controller 80 on channel 1 steps to the
    // next preset.
    plug.SetMIDIProgramChangeChannel(1);
    Mirren::Audio::Plugin::IMIDIActionTriggerSetting& next =
        plug.GetMIDIController().GetNextPresetSetting();
    next.SetType(Mirren::Audio::Plugin::kMIDICCTypeCC);
    next.SetChannel(1);
    next.SetNumber(80);
    next.SetMIDIEnabled(true);
    const auto controllerOf = [&](int number)
    { return static_cast<ParamID>(Controller().GetControllerBaseId() + number); };
    // The host sends MIDI as the plug-in's parameters for it.
    const struct
    {
        const char* name;
        std::vector<std::pair<ParamID, double>> changes;
        const char* preset;
    } kSteps[] = {
        {"bank select 1, program change 0",
         {{controllerOf(0), 0.0},
          {controllerOf(32), 1.0 / 127.0},
          {static_cast<ParamID>(Controller().GetProgramChangeBaseId()), 0.0}},
         "Receive from Another Computer"},
        {"the next preset's controller", {{controllerOf(80), 1.0}}, "Send to Another Computer"},
    };
    const auto current = [&]
    { return std::string(plug.GetPresets().GetCurrentPresetName().c_str()); };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.name);
        ASSERT_NE(current(), step.preset);
        const std::map<ParamID, double> before = host->values;
        RunBlock(step.changes);
        constexpr int kFewBlocks = 4;
        for (int block = 1; block < kFewBlocks && current() != step.preset; ++block)
            RunBlock();
        EXPECT_EQ(current(), step.preset);
        RunBlock();
        EXPECT_EQ(FindMisreadValues(*host, Controller()), "");
        EXPECT_NE(host->values, before);
    }
}

TEST_F(ProductEditorClosedTest, ALearnedControllerMovesTheHostsFader)
{
    MirrenExt::VST3Plugin::CVST3Plug& plug = product->GetPlug();
    MirrenExt::VST3Plugin::CVST3ParamAdapter& gain =
        Controller().GetInputAdapters().GetAdapter(static_cast<int>(kClosedEditorInputGain));
    ASSERT_EQ(std::string(gain.GetInfo().GetName()), "IN1 Gain");
    // Controller 7 learned on IN1's fader, on channel 1, over the fader's range.
    Mirren::Audio::Plugin::IMIDICCSetting& setting =
        plug.GetMIDIController().GetInputSettings().GetAt(kClosedEditorInputGain);
    setting.SetType(Mirren::Audio::Plugin::kMIDICCTypeCC);
    setting.SetChannel(1);
    setting.SetNumber(7);
    if (setting.GetMin() == setting.GetMax())
    {
        setting.SetMin(gain.GetInfo().GetMin());
        setting.SetMax(gain.GetInfo().GetMax());
    }
    setting.SetMIDIEnabled(true);
    RunBlock();
    const auto controller7 = static_cast<ParamID>(Controller().GetControllerBaseId() + 7);
    for (const int value : {127, 20, 100})
    {
        SCOPED_TRACE(value);
        RunBlock({{controller7, value / 127.0}});
        EXPECT_NEAR(gain.GetValue(), gain.ToPlain(value / 127.0), 1e-9);
        EXPECT_EQ(host->values[kClosedEditorInputGain], gain.GetNormalized());
    }
    EXPECT_EQ(FindMisreadValues(*host, Controller()), "");
}

TEST_F(ProductEditorClosedTest, TheHostReadsTheLatencyOfARouteTheMixerReceives)
{
    using Mirren::Testing::CEffectTestDriver;
    // "OUT:B1 Latency" among the host's parameters, and the read-out behind it.
    std::optional<ParamID> latencyId;
    for (Steinberg::int32 index = 0; index < Controller().getParameterCount(); ++index)
    {
        Steinberg::Vst::ParameterInfo info{};
        ASSERT_EQ(Controller().getParameterInfo(index, info), Steinberg::kResultOk);
        if (std::u16string(reinterpret_cast<const char16_t*>(info.title)) == u"OUT:B1 Latency")
        {
            EXPECT_NE(info.flags & Steinberg::Vst::ParameterInfo::kIsReadOnly, 0);
            latencyId = info.id;
            break;
        }
    }
    ASSERT_TRUE(latencyId.has_value());
    const int inputsCount = Controller().GetInputAdapters().GetAdaptersCount();
    const MirrenExt::VST3Plugin::CVST3ParamAdapter& shown =
        Controller().GetOutputAdapters().GetAdapter(static_cast<int>(*latencyId) - inputsCount);

    // Bus 1 receives, over loopback, with a buffer of 4096 samples, from another mixer's bus 1.
    const int port = Mirren::Audio::IO::TCPIO::Testing::FreePort();
    const auto busParam = [](int row) { return CNetMixer::kFirstBusParam + 1 + row; };
    constexpr int kBusses = 3;
    constexpr int kBuffer = 4096;
    std::vector<std::pair<ParamID, double>> changes;
    for (const auto& [id, plain] : std::vector<std::pair<int, double>>{{kBusses, 2.0},
                                                                       {busParam(0), 1.0},
                                                                       {busParam(6), port},
                                                                       {busParam(8), 0.0},
                                                                       {busParam(7), kBuffer},
                                                                       {busParam(5), 1.0}})
        changes.emplace_back(static_cast<ParamID>(id),
                             Controller().plainParamToNormalized(static_cast<ParamID>(id), plain));
    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin other;
    CEffectTestDriver sender(other);
    Testing::SendBusOneTo(sender, port, CDefaultSkinEditor::kBlockSamples);

    // Blocks in real time until the host's value is the route's latency the mixer shows, or
    // for at most 20 s.
    const double rate = CEffectTestDriver::kSampleRate;
    const auto period = std::chrono::duration<double>(CDefaultSkinEditor::kBlockSamples / rate);
    const auto start = std::chrono::steady_clock::now();
    const auto hostShows = [&]
    {
        return Controller().normalizedParamToPlain(*latencyId, host->values[*latencyId]);
    };
    for (int block = 0; std::chrono::steady_clock::now() - start < std::chrono::seconds(20);
         ++block)
    {
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * block));
        sender.Process(CDefaultSkinEditor::kBlockSamples);
        RunBlock(changes);
        changes.clear();
        if (shown.GetValue() > 0.0 && std::abs(hostShows() - shown.GetValue()) < 0.05)
            break;
    }
    // Never less than the buffer less a block, in ms.
    EXPECT_GE(shown.GetValue(), (kBuffer - CDefaultSkinEditor::kBlockSamples) / rate * 1000.0);
    EXPECT_NEAR(hostShows(), shown.GetValue(), 0.05);
}

} // namespace
} // namespace PluginsFilters
