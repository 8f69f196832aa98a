// Debian's own VST2 plug-ins through the host: a reverb described and processed like the same
// plug-in driven by hand, and a synth sounding a note and falling silent after its release.
#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"

#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTHostCallback.h"
#include "tests/Mirren/Audio/PluginHost/HostedParamTexts.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/TestEffectModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{

using Mirren::Audio::DSP::CFilterInitConfig;
using Mirren::Audio::PluginHost::Testing::TakeText;
using Mirren::Audio::VSTHost::CVSTPluginAdapter;
using Mirren::Audio::VSTHost::HostCallback;
using Mirren::Audio::VSTHost::LoadVSTPlugin;
using Mirren::Audio::VSTHost::Testing::CTestBlock;
using Mirren::Audio::VSTHost::Testing::CTestEvents;

// Checks a VST2 host adapter against real modules that may be missing on the machine, so the tests
// skip when a file cannot be read. The reverb test feeds equal input to three separate instances
// in step: one behind the adapter and two driven through CDirectInstance. The two direct ones are
// compared first, and their agreement decides whether the adapter must match exactly or just in
// level. The synth test sends its note events through the process context and judges the result by
// the energy of the first output channel.
constexpr const char* kReverbPath = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
constexpr const char* kSynthPath = "/usr/lib/vst/Kars-vst.so";
constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 256;

bool IsInstalled(const char* path)
{
    return access(path, R_OK) == 0;
}

double Energy(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const float sample : samples)
        sum += static_cast<double>(sample) * sample;
    return sum;
}

// Walks by the size of the first vector, so the second must be at least as long. Two empty vectors
// give 0.
double MaxDifference(const std::vector<float>& first, const std::vector<float>& second)
{
    double difference = 0.0;
    for (size_t index = 0; index < first.size(); ++index)
        difference = std::max<double>(difference, std::fabs(first[index] - second[index]));
    return difference;
}

// A noise burst then silence, the same for both instances.
void FillInput(CTestBlock& block, int round)
{
    // The round is part of the seed, so the noise differs from block to block, yet blocks filled
    // for the same round are identical.
    unsigned state = 12345u + static_cast<unsigned>(round);
    // The state runs on from one channel to the next, so the two channels get different noise.
    for (auto& channel : block.inputData)
        for (float& sample : channel)
        {
            // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on
            // each run.
            state = state * 1664525u + 1013904223u;
            // The shift leaves 24 bits, which a float holds exactly, and the division maps them to
            // -0.5 up to just under 0.5: a state of 0x80000000 becomes 8388608, then 0.5, then 0.
            // Rounds 0 to 3 carry noise, and from round 4 on just the reverb's tail is heard.
            sample = round < 4 ? static_cast<float>(state >> 8) / 16777216.0f - 0.5f : 0.0f;
        }
}

// The plug-in driven by hand, as a host without any adapter would: entry, open, set-up, on.
class CDirectInstance
{
public:
    // Sample rate and block size are sent while the effect is still switched off, and
    // effMainsChanged with 1 comes last. The test builds these objects after LoadVSTPlugin has
    // accepted the same path, so the module is known to load.
    explicit CDirectInstance(const char* path)
    {
        module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        auto* const entry =
            reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "main"));
        effect = entry(&HostCallback);
        Dispatch(effOpen, 0, nullptr, 0.0f);
        Dispatch(effSetSampleRate, 0, nullptr, static_cast<float>(kSampleRate));
        Dispatch(effSetBlockSize, kBlock, nullptr, 0.0f);
        Dispatch(effMainsChanged, 1, nullptr, 0.0f);
    }
    // Undoes the set-up in reverse. The effect's code lives in the module, so dlclose has to come
    // after the last dispatcher call, and the effect is gone once effClose returns.
    ~CDirectInstance()
    {
        Dispatch(effMainsChanged, 0, nullptr, 0.0f);
        Dispatch(effClose, 0, nullptr, 0.0f);
        dlclose(module);
    }
    // The index argument of the dispatcher is fixed at 0, since none of the opcodes used here
    // needs one. Integers such as the block size travel in value, the sample rate in option.
    void Dispatch(int opcode, intptr_t value, void* pointer, float option)
    {
        effect->dispatcher(effect, opcode, 0, value, pointer, option);
    }
    void Process(CTestBlock& block)
    {
        float* inputs[2] = {block.inputData[0].data(), block.inputData[1].data()};
        float* outputs[2] = {block.outputData[0].data(), block.outputData[1].data()};
        // processReplacing overwrites the output buffers instead of adding to them. The block must
        // have two channels each way and kBlock frames.
        effect->processReplacing(effect, inputs, outputs, kBlock);
    }

    void* module = nullptr;
    AEffect* effect = nullptr;
};

TEST(VSTRealPluginsTest, ReverbDescribedAndProcessedAsByHand)
{
    if (!IsInstalled(kReverbPath))
        GTEST_SKIP() << kReverbPath << " is not installed (dragonfly-reverb-vst)";
    Mirren::Core::CCharString reason;
    auto adapter = LoadVSTPlugin(kReverbPath, 0, &reason);
    ASSERT_NE(adapter, nullptr) << reason.c_str();
    const auto* info = adapter->GetProductInfo();
    EXPECT_STREQ(info->GetName(), "Dragonfly Room Reverb");
    EXPECT_STRNE(info->GetVendor(), "");
    // The plug-in files itself as a plain effect, not as a room effect.
    EXPECT_EQ(info->GetCategory(), 0);
    auto* presets = adapter->GetFactoryPresets();
    ASSERT_GT(presets->GetCount(), 0);
    EXPECT_STRNE(presets->GetAt(0).GetName(), "");
    auto& parameters = adapter->GetProcessor().GetParamsAdapter();
    ASSERT_GT(parameters.GetCount(), 0);
    EXPECT_STRNE(parameters.GetParamAdapter(0).GetInfo().GetName(), "");
    EXPECT_NE(TakeText(parameters.GetParamAdapter(0).GetValueAsText()), "");

    CFilterInitConfig setup;
    // The same block size and sample rate as CDirectInstance sends, because a difference in either
    // could change the output and spoil the comparison.
    setup.maxBlockSize = kBlock;
    adapter->GetAudioProcessor()->Initialize(kSampleRate, setup);
    CDirectInstance direct(kReverbPath);
    // The control: it shows whether two instances of this plug-in agree at all when no adapter is
    // involved.
    CDirectInstance second(kReverbPath);
    double difference = 0.0;
    double directDifference = 0.0;
    double adapterEnergy = 0.0;
    double directEnergy = 0.0;
    // Forty blocks of 256 frames make 10240 frames, about 213 ms at 48 kHz. The first 1024 are
    // noise and the rest is tail. The blocks are new in each round, while the instances keep their
    // state across rounds.
    for (int round = 0; round < 40; ++round)
    {
        CTestBlock hosted(2, 2, kBlock);
        CTestBlock byHand(2, 2, kBlock);
        CTestBlock byHandAgain(2, 2, kBlock);
        FillInput(hosted, round);
        FillInput(byHand, round);
        FillInput(byHandAgain, round);
        adapter->GetAudioProcessor()->Process(hosted.context);
        direct.Process(byHand);
        second.Process(byHandAgain);
        for (int channel = 0; channel < 2; ++channel)
        {
            adapterEnergy += Energy(hosted.outputData[channel]);
            directEnergy += Energy(byHand.outputData[channel]);
            difference = std::max(
                difference, MaxDifference(hosted.outputData[channel], byHand.outputData[channel]));
            directDifference =
                std::max(directDifference, MaxDifference(byHand.outputData[channel],
                                                         byHandAgain.outputData[channel]));
        }
    }
    // Rules out a match between silent outputs and keeps the energy ratio below from dividing by
    // zero.
    ASSERT_GT(directEnergy, 0.0);
    RecordProperty("deterministicAcrossInstances", directDifference == 0.0 ? "yes" : "no");
    // Comparing with exactly 0.0 is intended: one differing sample between the direct instances is
    // enough to drop the sample-for-sample demand.
    if (directDifference == 0.0)
    {
        EXPECT_EQ(difference, 0.0) << "two instances by hand agree sample for sample";
        return;
    }
    // Two instances driven by hand already differ (the reverb modulates from a seed of its
    // own): the adapter's instance must then give the same level.
    EXPECT_NEAR(adapterEnergy / directEnergy, 1.0, 0.05)
        << "energy " << adapterEnergy << " against " << directEnergy;
}

TEST(VSTRealPluginsTest, SynthSoundsANoteAndFallsSilentAfterRelease)
{
    if (!IsInstalled(kSynthPath))
        GTEST_SKIP() << kSynthPath << " is not installed (dpf-plugins-vst)";
    Mirren::Core::CCharString reason;
    auto adapter = LoadVSTPlugin(kSynthPath, 0, &reason);
    ASSERT_NE(adapter, nullptr) << reason.c_str();
    EXPECT_EQ(adapter->GetProductInfo()->GetCategory(), 1);
    CFilterInitConfig setup;
    setup.maxBlockSize = kBlock;
    adapter->GetAudioProcessor()->Initialize(kSampleRate, setup);
    // The channel count comes from the plug-in, so the blocks below fit whatever output layout it
    // reports.
    const int outputs =
        adapter->GetAudioProcessor()->GetIOConfiguration()->GetOutputsInfo().GetCount();
    ASSERT_GT(outputs, 0);

    double sounding = 0.0;
    for (int round = 0; round < 20; ++round)
    {
        CTestBlock block(0, outputs, kBlock);
        CTestEvents events;
        // The note starts in the first block alone. The later rounds send an empty event list, so
        // the sound has to be held by the synth itself.
        if (round == 0)
            events.Add(3, 0.0, 0x90, 60, 110);
        // The context holds just a pointer, so events must live until Process has returned.
        block.context.midiInput = &events;
        adapter->GetAudioProcessor()->Process(block.context);
        sounding += Energy(block.outputData[0]);
    }
    EXPECT_GT(sounding, 1e-3) << "the note sounds";

    // Starts above zero so that the loop condition lets the first round run.
    double after = 1.0;
    // Ends at the first block of exact silence, or after 2000 blocks, which is 512000 frames or
    // about 10.7 seconds.
    for (int round = 0; round < 2000 && after > 0.0; ++round)
    {
        CTestBlock block(0, outputs, kBlock);
        CTestEvents events;
        if (round == 0)
            events.Add(3, 0.0, 0x80, 60, 0);
        block.context.midiInput = &events;
        adapter->GetAudioProcessor()->Process(block.context);
        // The first ten rounds report 1.0 whatever was heard, so an early silent block cannot end
        // the loop. Energy counts from round 10, after 2560 frames or about 53 ms.
        after = round < 10 ? 1.0 : Energy(block.outputData[0]);
    }
    // If the loop ran out of rounds, this judges the last block, and a residue below 1e-9 still
    // passes as silence.
    EXPECT_LT(after, 1e-9) << "the output falls silent after the release";
}

} // namespace
