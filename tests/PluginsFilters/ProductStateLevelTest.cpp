// What a change of the whole state sounds like through the product as a host runs it: a sine at
// -12 dBFS into IN1, whose strip goes from 0 dB unmuted to +20 dB muted and back, by the host's
// state, a preset and an undo step of a preset load. No block of the change may be louder than
// the louder of the two states on its own, and a mute the state brings holds from the first block
// after it.
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/AudioPluginPresets.h"
#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Audio/Plugin/StateContext.h"
#include "Mirren/Serialization/HistoryManager.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamAdapter.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/PluginsFilters/ProductPlugWithoutEditor.h"
#include "tests/Support/VST3BlockData.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Steinberg::kResultOk;

// IN1's gain (linear) and mute among the plug-in's parameters.
constexpr Steinberg::Vst::ParamID kLevelInputGain = 14;
constexpr Steinberg::Vst::ParamID kLevelInputMute = 15;
constexpr double kLevelRate = 48000.0;
// The host's largest block; the blocks it sends are of blockSize samples.
constexpr int kLevelMaxBlock = 1024;
constexpr int kLevelChannels = 2;
// A sine at -12 dBFS.
constexpr double kLevelSineAmplitude = 0.251188643150958;
constexpr double kLevelSineHz = 997.0;
// About 0.27 s: every ramp and fade of a change is over well within it.
constexpr int kLevelSettleSamples = 12800;
// A level is its state's own when within 0.05 dB of it.
constexpr double kLevelTolerance = 1.0058;
// Below this a block counts as silent (-120 dBFS).
constexpr float kLevelSilence = 1e-6f;

// IN1's gain and mute.
struct CStripSetting
{
    double gain;
    double mute;
};
constexpr CStripSetting kQuietOpen{1.0, 0.0};
constexpr CStripSetting kLoudMuted{10.0, 1.0};

// One product instance as a host runs it: stereo in and out, processing blocks of the sine of
// blockSize samples, without editor.
class ProductStateLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        plug = Testing::CreateProductPlugWithoutEditor();
        ASSERT_NE(plug, nullptr);
        Steinberg::Vst::SpeakerArrangement stereo = Steinberg::Vst::SpeakerArr::kStereo;
        ASSERT_EQ(plug->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32,
                                           kLevelMaxBlock, kLevelRate};
        ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
        for (const auto direction : {Steinberg::Vst::kInput, Steinberg::Vst::kOutput})
            ASSERT_EQ(plug->activateBus(Steinberg::Vst::kAudio, direction, 0, true), kResultOk);
        ASSERT_EQ(plug->setActive(true), kResultOk);
        ASSERT_EQ(plug->setProcessing(true), kResultOk);
        presetsFolder = plug->GetStaticSettings().GetFilePaths().GetUserPresetsFolderPath();
        std::filesystem::create_directories(presetsFolder);
    }
    void TearDown() override
    {
        if (plug == nullptr)
            return;
        static_cast<void>(plug->setProcessing(false));
        static_cast<void>(plug->setActive(false));
        plug->terminate();
        plug->release();
    }

    // IN1 set as a user sets it, then time for it to settle.
    void Set(const CStripSetting& setting)
    {
        auto& adapters = plug->GetController().GetInputAdapters();
        adapters.GetAdapter(static_cast<int>(kLevelInputGain)).SetValue(setting.gain);
        adapters.GetAdapter(static_cast<int>(kLevelInputMute)).SetValue(setting.mute);
        static_cast<void>(Process(kLevelSettleSamples / blockSize));
    }
    // The peak of each of the next count blocks, over both output channels.
    std::vector<float> Process(int count)
    {
        std::vector<std::vector<float>> inputs(kLevelChannels, std::vector<float>(blockSize));
        std::vector<std::vector<float>> outputs(kLevelChannels, std::vector<float>(blockSize));
        std::vector<float*> inputPointers;
        std::vector<float*> outputPointers;
        for (int channel = 0; channel < kLevelChannels; ++channel)
        {
            inputPointers.push_back(inputs[static_cast<size_t>(channel)].data());
            outputPointers.push_back(outputs[static_cast<size_t>(channel)].data());
        }
        Steinberg::Vst::AudioBusBuffers inputBus{};
        inputBus.numChannels = kLevelChannels;
        inputBus.channelBuffers32 = inputPointers.data();
        Steinberg::Vst::AudioBusBuffers outputBus{};
        outputBus.numChannels = kLevelChannels;
        outputBus.channelBuffers32 = outputPointers.data();
        std::vector<float> peaks;
        for (int block = 0; block < count; ++block)
        {
            for (auto& channel : inputs)
            {
                for (int index = 0; index < blockSize; ++index)
                    channel[static_cast<size_t>(index)] = static_cast<float>(
                        kLevelSineAmplitude *
                        std::sin(2.0 * std::numbers::pi * kLevelSineHz *
                                 static_cast<double>(sampleTime + index) / kLevelRate));
            }
            sampleTime += blockSize;
            Steinberg::Vst::ProcessData data =
                Mirren::Testing::MakeVST3BlockData(blockSize, &inputBus, &outputBus);
            EXPECT_EQ(plug->process(data), kResultOk);
            float peak = 0.0f;
            for (const auto& channel : outputs)
                for (const float sample : channel)
                    peak = std::max(peak, std::fabs(sample));
            peaks.push_back(peak);
        }
        return peaks;
    }
    // The level of a setting on its own: the peak of a block once it has settled.
    float LevelOf(const CStripSetting& setting)
    {
        Set(setting);
        return Process(1).front();
    }
    [[nodiscard]] std::string PresetPath(const char* name) const
    {
        return (std::filesystem::path(presetsFolder) / (std::string(name) + ".preset")).string();
    }
    [[nodiscard]] Mirren::Serialization::IHistoryManager& History() const
    {
        return *plug->GetGUIConnections().historyManager;
    }

    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    MirrenExt::VST3Plugin::CVST3Plug* plug = nullptr;
    std::string presetsFolder;
    int64_t sampleTime = 0;
    int blockSize = kLevelMaxBlock;
};

// The blocks after a state: none louder than the louder state alone, every one silent when the
// state mutes (a mute holds from the block boundary at which it arrives), the last one at the
// state's own level.
void ExpectNoBlockLouder(const std::vector<float>& peaks, float louder, bool isMuting,
                         float toLevel)
{
    for (size_t block = 0; block < peaks.size(); ++block)
    {
        EXPECT_LE(peaks[block], louder * kLevelTolerance)
            << "block " << block << " after the state, at " << 20.0 * std::log10(peaks[block])
            << " dBFS";
        if (isMuting)
        {
            EXPECT_LE(peaks[block], kLevelSilence) << "block " << block;
        }
    }
    EXPECT_NEAR(peaks.back(), toLevel, louder * (kLevelTolerance - 1.0))
        << "the state has taken hold";
}

TEST_F(ProductStateLevelTest, NoBlockOfAStateChangeIsLouderThanEitherStateAlone)
{
    const float quietLevel = LevelOf(kQuietOpen);
    const float mutedLevel = LevelOf(kLoudMuted);
    ASSERT_NEAR(quietLevel, kLevelSineAmplitude, kLevelSineAmplitude * 0.01);
    ASSERT_LE(mutedLevel, kLevelSilence);
    const float louder = std::max(quietLevel, mutedLevel);

    // Each road is prepared holding the setting it leaves (from) and then applies the one it
    // goes to (to).
    struct CRoad
    {
        const char* name;
        std::function<std::function<void()>(const CStripSetting& from, const CStripSetting& to)>
            prepare;
    };
    const CRoad kRoads[] = {
        {"the host's state",
         [this](const CStripSetting& from, const CStripSetting& to) -> std::function<void()>
         {
             Set(to);
             auto saved = std::make_shared<Steinberg::MemoryStream>();
             EXPECT_EQ(plug->getState(saved.get()), kResultOk);
             Set(from);
             return [this, saved]
             {
                 saved->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
                 EXPECT_EQ(plug->setState(saved.get()), kResultOk);
             };
         }},
        {"a preset",
         [this](const CStripSetting& from, const CStripSetting& to) -> std::function<void()>
         {
             Set(to);
             const std::string path = PresetPath("To");
             EXPECT_TRUE(plug->GetPresets().SavePreset(path.c_str(),
                                                       Mirren::Audio::Plugin::kContextPreset));
             Set(from);
             return [this, path]
             {
                 EXPECT_TRUE(plug->GetPresets().LoadPresetFile(
                     path.c_str(), Mirren::Audio::Plugin::kContextPreset));
             };
         }},
        {"undo of a preset load",
         [this](const CStripSetting& from, const CStripSetting& to) -> std::function<void()>
         {
             Set(from);
             const std::string path = PresetPath("From");
             EXPECT_TRUE(plug->GetPresets().SavePreset(path.c_str(),
                                                       Mirren::Audio::Plugin::kContextPreset));
             Set(to);
             History().Clear();
             EXPECT_TRUE(History().SaveState());
             EXPECT_TRUE(plug->GetPresets().LoadPresetFile(path.c_str(),
                                                           Mirren::Audio::Plugin::kContextPreset));
             EXPECT_TRUE(History().SaveState());
             static_cast<void>(Process(kLevelSettleSamples / blockSize));
             return [this] { EXPECT_TRUE(History().Undo()); };
         }},
    };
    const struct
    {
        const char* name;
        CStripSetting from;
        CStripSetting to;
        float toLevel;
    } kChanges[] = {
        {"to loud and muted", kQuietOpen, kLoudMuted, mutedLevel},
        {"back to quiet and open", kLoudMuted, kQuietOpen, quietLevel},
    };
    // A fader's ramp of one block against the mute's 20 ms fade: far shorter, about as long,
    // longer.
    for (const int size : {64, 512, kLevelMaxBlock})
    {
        blockSize = size;
        for (const CRoad& road : kRoads)
        {
            for (const auto& change : kChanges)
            {
                SCOPED_TRACE(std::string(road.name) + ", " + change.name + ", blocks of " +
                             std::to_string(size));
                road.prepare(change.from, change.to)();
                ExpectNoBlockLouder(Process(kLevelSettleSamples / blockSize), louder,
                                    change.to.mute > 0.5, change.toLevel);
            }
        }
    }
}

} // namespace
} // namespace PluginsFilters
