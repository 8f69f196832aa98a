// What the tests of the built-in effects package share: the package's entries as the tests know
// them, its registration in a private home, and plug-ins made through the runtime factory.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/DynamicAudioStream.h"
#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/PluginFactoryRegistration.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::Testing
{

inline constexpr const char* kPackageName = "Halvern's Corvex";
inline constexpr int kChannelLimit = 8;
inline constexpr int kEntriesCount = 41;

struct SEntryCase
{
    int number;
    const char* displayName;
    const char* classId;
    // The effect's own product name, which need not be the display name.
    const char* productName;
    // The most channels of its configurations: the channel limit, or the effect's fixed layout
    // (0 for an effect that offers only its main configuration).
    int maxChannels;
};

inline constexpr SEntryCase kEntryCases[kEntriesCount] = {
    {1, "Chorus", "{CB42E04B-F771-4880-82AC-57A284CDB8D0}", "Chorus", kChannelLimit},
    {2, "Flanger", "{5ADB5561-B9AA-473B-BA5B-4D300F352D35}", "Flanger", kChannelLimit},
    {3, "Tremolo", "{0B946F98-05E6-4973-A308-4A55BD64BEAB}", "Tremolo", kChannelLimit},
    {4, "Sweep Filter", "{F2B5C669-0630-438B-A6EF-2CB3BDE255C7}", "Sweep Filter", kChannelLimit},
    {5, "Phaser", "{1E26DE21-7494-4F09-A628-201B44DA3FBA}", "Phaser", kChannelLimit},
    {6, "Rotator", "{2ADC821C-AC0E-4534-946D-05A87B6AAAF6}", "Rotator", kChannelLimit},
    {7, "LP Filter", "{EB4EC801-CB38-42DA-A28C-C38656960246}", "LP Filter", kChannelLimit},
    {8, "HP Filter", "{B33F47AE-1E7E-4CAF-A4C2-1ACED596164D}", "HP Filter", kChannelLimit},
    {9, "BP Filter", "{C1BAF8FC-F5CF-4217-BD04-32B802E7CE95}", "BP Filter", kChannelLimit},
    {10, "Filter", "{6810EFEE-7C1D-4EAF-80AF-FBA785990C51}", "Filter", kChannelLimit},
    {11, "Phase Shifter", "{6E3607C8-3026-4FC6-8762-80D5D294DA43}", "Phase Shifter",
     kChannelLimit},
    {12, "EQ", "{1AD8E4DB-AABD-4E69-972A-124558AB5ED3}", "EQ", kChannelLimit},
    {13, "Micro EQ", "{91F631A6-407F-4D4E-BC3A-4EA47024D455}", "Micro EQ", kChannelLimit},
    {14, "Level", "{73303067-352C-4BCE-9ED8-E23511221F4C}", "Level", kChannelLimit},
    {15, "Comb Filter", "{39B8E858-55B5-4E81-B60D-9102F8C45FB9}", "Comb Filter", kChannelLimit},
    {16, "Comb Filter IIR", "{89F4501D-8CE2-469F-8AF7-4D7BC9BFE44E}", "Comb Filter IIR",
     kChannelLimit},
    {17, "MS Encode", "{C2ECC26B-2F00-4B88-BD15-E248B563D80F}", "M/S Encoder", 2},
    {18, "MS Decode", "{D0F7DC29-4179-475B-807A-846D2C2D4ED1}", "M/S Decoder", 2},
    {19, "Pan", "{13C22791-7711-4226-860D-9A11C85B5B3E}", "Pan", 0},
    {20, "Stereo Strip", "{2685CC17-92C9-412D-858F-DECDF21689AE}", "Stereo Strip", 2},
    {21, "Gain", "{6975E4CA-410C-48A8-BE71-1815302743C8}", "Gain", kChannelLimit},
    {22, "Mute", "{C5C1125E-D79A-41C9-9830-31310661BD75}", "Mute", kChannelLimit},
    {23, "Compressor", "{8062F711-6BE7-4F6A-85CD-C0A71794F225}", "Compressor", kChannelLimit},
    {24, "Gate", "{73EFC0D3-20C1-41D8-B48D-19BEB23F8C69}", "Gate", kChannelLimit},
    {25, "Ducker", "{80D6A1AC-8230-4EF4-8B81-2A8C4B3A9D64}", "Ducker", kChannelLimit},
    {26, "Bit Crusher", "{CC4F3247-23D4-468E-B6E6-C8C0ACD45C72}", "Bit Crusher", kChannelLimit},
    {27, "Wave Shaper", "{DCFE8E7D-52C7-410A-A65A-5C8F367890FC}", "Wave Shaper", kChannelLimit},
    {28, "Freq Shifter", "{FE181886-3B1B-4878-9350-1EDDEAF540A6}", "Freq Shifter",
     kChannelLimit},
    {29, "Pitch Shifter", "{8EFEEA2C-223F-4EA2-9839-27AA4C2771D8}", "Pitch Shifter",
     kChannelLimit},
    {30, "Harmonizer", "{A78C62F9-51FF-471C-A7DA-59C04D590F4A}", "Harmonizer", kChannelLimit},
    {31, "Harmonizer", "{C4987E3B-2ECA-47A0-9BE5-1EF448EECFD6}", "Harmonizer MC",
     kChannelLimit},
    {32, "Pitch Bender", "{83D3D1F2-0378-408D-A9E9-2438554BA070}", "Pitch Bender",
     kChannelLimit},
    {33, "Tovin Wah", "{8C480540-F857-4EEE-80CA-F98DDFB7EA98}", "Tovin Wah", kChannelLimit},
    {34, "Echo", "{6D7CEC42-D610-4006-AAF3-71E446A82022}", "Echo", kChannelLimit},
    {35, "Reverb", "{74B23332-66DA-47B6-886D-74A832F21900}", "Reverb", kChannelLimit},
    {36, "MultiTap Delay", "{6EDD6A47-3D5E-41C9-A190-CC3BBD839AEF}", "MultiTap Delay",
     kChannelLimit},
    {37, "Audio Player", "{4F8068AB-8D29-40CB-BFB8-A3CA0CF35ADB}", "Audio Player",
     kChannelLimit},
    {38, "Convolver", "{86DDD905-0FF9-4F60-94FA-1D59513D9F56}", "Convolver", kChannelLimit},
    {39, "MIDIThru", "{78058F68-170C-46CC-9043-4D6AFC8D504B}", "MIDI Thru", 0},
    {40, "Audio Player", "{99717D10-9FBD-4CCE-92EF-158A15B81CB9}", "Audio Player",
     kChannelLimit},
    {41, "Phase Flip", "{777A2B8E-023C-4FE4-91B4-5F1D649D2D97}", "Phase Flip", kChannelLimit},
};

// The documents and settings folders that new plug-ins create lie in a temporary home for the
// whole program, so no test touches the user's files.
class CPackageTestEnvironment : public ::testing::Environment
{
private:
    std::unique_ptr<Audio::Plugin::Testing::CPluginTestHome> home;

public:
    void SetUp() override { home = std::make_unique<Audio::Plugin::Testing::CPluginTestHome>(); }
    void TearDown() override { home.reset(); }
};

// The package as the product registers it; the first call's result.
inline bool RegisterPackage()
{
    static const bool isRegistered = Runtime::RegisterBuiltInPackage(kPackageName, kChannelLimit);
    return isRegistered;
}

// A new plug-in of the entry with classId, through the runtime factory; null when none.
inline std::unique_ptr<Audio::Plugin::CAudioPluginFromCore> CreatePlugin(const char* classId)
{
    std::unique_ptr<Audio::Plugin::IAudioPlugin> plugin(static_cast<Audio::Plugin::IAudioPlugin*>(
        Runtime::CreateObject(classId, Runtime::kAudioPluginFactoryInterfaceId)));
    auto* fromCore = dynamic_cast<Audio::Plugin::CAudioPluginFromCore*>(plugin.get());
    if (fromCore == nullptr)
        return nullptr;
    static_cast<void>(plugin.release());
    return std::unique_ptr<Audio::Plugin::CAudioPluginFromCore>(fromCore);
}

inline Audio::DSP::IFilter& GetCore(Audio::Plugin::CAudioPluginFromCore& plugin)
{
    return *plugin.GetInternals().GetCore();
}

// The streams of a set-up plug-in's blocks: one per input and output of its configuration,
// blockSize samples each, and the context that hands them to its processor.
class CPluginBlockStreams
{
public:
    CPluginBlockStreams(Audio::Plugin::CAudioPluginFromCore& plugin, int blockSize)
    {
        const Audio::DSP::IIOConfiguration* configuration = GetCore(plugin).GetIOConfiguration();
        inputsCount = configuration == nullptr ? 0 : configuration->GetInputsInfo().GetCount();
        outputsCount = configuration == nullptr ? 0 : configuration->GetOutputsInfo().GetCount();
        inputs.SetCount(inputsCount, false);
        outputs.SetCount(outputsCount, false);
        for (int channel = 0; channel < inputsCount; ++channel)
            inputs.GetVector()[channel].SetSamplesCount(blockSize, false);
        for (int channel = 0; channel < outputsCount; ++channel)
            outputs.GetVector()[channel].SetSamplesCount(blockSize, false);
        context.inputs = &inputs;
        context.outputs = &outputs;
        context.samplesCount = blockSize;
    }
    CPluginBlockStreams(const CPluginBlockStreams&) = delete;
    CPluginBlockStreams& operator=(const CPluginBlockStreams&) = delete;

    [[nodiscard]] float* GetInput(int channel) { return inputs.GetVector()[channel].GetData(); }

    Audio::DSP::CDynamicAudioStreams inputs;
    Audio::DSP::CDynamicAudioStreams outputs;
    Audio::DSP::CProcessContext context;
    int inputsCount = 0;
    int outputsCount = 0;
};

} // namespace Mirren::Testing
