// A VST3 plug-in instance around the test core, driven as a host drives it: the test thread is
// the host's main thread and its audio thread, the host's buffers are plain vectors, and the
// state chunk's entries come from a small stand-in so that the chunk framing is tested on its own.
#pragma once

#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/MirrenExt/VST3Plugin/VST3TestCore.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace MirrenExt::VST3Plugin::Testing
{

// The state's entries: one value, and how often it was read.
class CGainState : public virtual Mirren::Serialization::ISerializable
{
public:
    [[nodiscard]] bool Serialize(Mirren::Serialization::IWriteDataStream& stream) const override
    {
        if (throwsOutOfMemory)
            throw std::bad_alloc();
        return failWrites ? false : stream.WriteDouble("Gain", gain);
    }
    [[nodiscard]] bool DeSerialize(Mirren::Serialization::IReadDataStream& stream) override
    {
        ++reads;
        if (throwsOutOfMemory)
            throw std::bad_alloc();
        return stream.ReadDouble("Gain", gain);
    }
    double gain = 0.5;
    int reads = 0;
    bool failWrites = false;
    // Stands for an allocation failure deep inside the state writer and reader.
    bool throwsOutOfMemory = false;
};

class CGainStatePlug : public CVST3Plug
{
public:
    using CVST3Plug::CVST3Plug;
    CGainState state;

protected:
    bool WriteState(Mirren::Serialization::IWriteDataStream& stream) override
    {
        return state.Serialize(stream);
    }
    bool ReadState(Mirren::Serialization::IReadDataStream& stream) override
    {
        return state.DeSerialize(stream);
    }
};

// One host bus: its channel buffers and the record pointing at them.
struct CHostBus
{
    void Resize(int channelsCount, int samples, float value)
    {
        channels.assign(static_cast<size_t>(channelsCount),
                        std::vector<float>(static_cast<size_t>(samples), value));
        pointers.clear();
        for (auto& channel : channels)
            pointers.push_back(channel.data());
        buffers = Steinberg::Vst::AudioBusBuffers{};
        buffers.numChannels = channelsCount;
        buffers.channelBuffers32 = pointers.data();
    }
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;
    Steinberg::Vst::AudioBusBuffers buffers{};
};

class VST3PlugFixture : public ::testing::Test
{
protected:
    static constexpr double kRate = 48000.0;
    static constexpr int kMaxBlock = 256;

    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        Create(ETestLayouts::kChoice);
    }

    void TearDown() override
    {
        if (plug != nullptr)
        {
            plug->terminate();
            EXPECT_EQ(plug->release(), 0u);
        }
    }

    void Create(ETestLayouts layouts)
    {
        Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
        core = new CVST3TestCore(layouts);
        params.core = core;
        params.packageInfo = &package;
        plug = new CGainStatePlug(params);
        ASSERT_EQ(plug->initialize(nullptr), Steinberg::kResultOk);
    }

    Steinberg::tresult Setup(int maxBlock = kMaxBlock, double rate = kRate,
                             Steinberg::int32 mode = Steinberg::Vst::kRealtime,
                             Steinberg::int32 sampleSize = Steinberg::Vst::kSample32)
    {
        Steinberg::Vst::ProcessSetup setup{mode, sampleSize, maxBlock, rate};
        return plug->setupProcessing(setup);
    }

    void Recreate(ETestLayouts layouts)
    {
        plug->terminate();
        plug->release();
        Create(layouts);
    }

    // Stereo in, stereo out, active and processing.
    void Start(int maxBlock = kMaxBlock)
    {
        Steinberg::Vst::SpeakerArrangement stereo = Steinberg::Vst::SpeakerArr::kStereo;
        static_cast<void>(plug->setBusArrangements(&stereo, 1, &stereo, 1));
        ASSERT_EQ(Setup(maxBlock), Steinberg::kResultOk);
        ASSERT_EQ(plug->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, true),
                  Steinberg::kResultOk);
        ASSERT_EQ(plug->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true),
                  Steinberg::kResultOk);
        ASSERT_EQ(plug->setActive(true), Steinberg::kResultOk);
        ASSERT_EQ(plug->setProcessing(true), Steinberg::kResultOk);
    }

    // A block over the fixture's buses (one input, one output).
    Steinberg::Vst::ProcessData MakeBlock(int samples)
    {
        Steinberg::Vst::ProcessData data{};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = samples;
        data.numInputs = 1;
        data.inputs = &input.buffers;
        data.numOutputs = 1;
        data.outputs = &output.buffers;
        return data;
    }

    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    const Mirren::Audio::Plugin::CPackageInfo package{"Halvern Audio", "VST3 Tests", "Gain"};
    CVST3TestCore* core = nullptr;
    CGainStatePlug* plug = nullptr;
    CHostBus input;
    CHostBus output;
};

} // namespace MirrenExt::VST3Plugin::Testing
