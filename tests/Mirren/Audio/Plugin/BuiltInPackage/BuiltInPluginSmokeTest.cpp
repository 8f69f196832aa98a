// Every entry of the package as a host runs it: two seconds of noise through the plug-in at
// common rates and channel counts give finite output and allocate nothing once it is set up; a
// creation asked for ids the package does not answer allocates nothing either.
#include "tests/Support/AllocationCounter.h"

#include "Mirren/Audio/DSP/AggregateFilter.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/DynamicAudioStream.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/ChainTestSupport.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

namespace Mirren::Testing
{
namespace
{

constexpr int kSmokeBlockSize = 512;
constexpr double kSeconds = 2.0;
// Set-up and the first blocks may size what they need; from then on nothing is allocated.
constexpr int kWarmUpBlocks = 2;

// Uniform noise in [-0.5, 0.5) from a fixed seed, the same on every run.
class CNoise
{
public:
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    }

private:
    uint32_t state = 12345u;
};

// The configuration with channels in and out, -1 (the main one) when the effect has none.
int FindConfiguration(const Audio::DSP::IFilter& core, int channels)
{
    const auto configurations = Configurations(core);
    for (size_t index = 0; index < configurations.size(); ++index)
        if (configurations[index] == std::make_pair(channels, channels))
            return static_cast<int>(index);
    return -1;
}

[[nodiscard]] bool IsSilentEntry(int number)
{
    return number == 22 || number == 37 || number == 39 || number == 40;
}

struct SSmokeResult
{
    bool finite = true;
    int allocations = 0;
    float peak = 0.0f;
};

SSmokeResult RunNoise(Audio::Plugin::CAudioPluginFromCore& plugin, double sampleRate,
                      int channels)
{
    Audio::DSP::CFilterInitConfig setup;
    setup.applyDefaults = true;
    setup.maxBlockSize = kSmokeBlockSize;
    setup.selectedConfiguration = FindConfiguration(GetCore(plugin), channels);
    plugin.InitializeProcessing(sampleRate, setup);
    CPluginBlockStreams streams(plugin, kSmokeBlockSize);
    const int inputsCount = streams.inputsCount;
    const int outputsCount = streams.outputsCount;

    CNoise noise;
    SSmokeResult result;
    CThreadAllocationCounter counter;
    const int blocks = static_cast<int>(std::ceil(kSeconds * sampleRate / kSmokeBlockSize));
    for (int block = 0; block < blocks; ++block)
    {
        for (int channel = 0; channel < inputsCount; ++channel)
        {
            float* data = streams.GetInput(channel);
            for (int sample = 0; sample < kSmokeBlockSize; ++sample)
                data[sample] = noise.Next();
        }
        if (block == kWarmUpBlocks)
            counter.Start();
        plugin.GetAudioProcessor()->Process(streams.context);
        for (int channel = 0; channel < outputsCount; ++channel)
        {
            const Audio::DSP::IAudioStream& stream = streams.outputs.GetAt(channel);
            if (stream.IsSilent())
                continue;
            for (int sample = 0; sample < kSmokeBlockSize; ++sample)
            {
                const float value = stream.GetData()[sample];
                result.finite = result.finite && std::isfinite(value);
                result.peak = std::max(result.peak, std::abs(value));
            }
        }
    }
    counter.Stop();
    result.allocations = counter.GetAllocationsCount();
    return result;
}

TEST(BuiltInPluginSmokeTest, NoiseThroughEveryEntryStaysFiniteWithoutAllocating)
{
    ASSERT_TRUE(RegisterPackage());
    const struct
    {
        double sampleRate;
        int channels;
    } kSetups[] = {{48000.0, 1}, {48000.0, 8}, {96000.0, 2}};
    for (const SEntryCase& entry : kEntryCases)
    {
        for (const auto& setup : kSetups)
        {
            SCOPED_TRACE(testing::Message() << entry.number << " " << entry.displayName << " at "
                                            << setup.sampleRate << " Hz, " << setup.channels
                                            << " channels");
            const auto plugin = CreatePlugin(entry.classId);
            ASSERT_NE(plugin, nullptr);
            const SSmokeResult result = RunNoise(*plugin, setup.sampleRate, setup.channels);
            EXPECT_TRUE(result.finite);
            // The noise is heard, except through the mute, the MIDI pass-through and the players,
            // which have no file to play.
            EXPECT_EQ(result.peak > 0.01f, !IsSilentEntry(entry.number)) << result.peak;
            EXPECT_EQ(result.allocations, 0);
        }
    }
}

// An aggregate's mapping can make a value that is not a number or infinite, which no
// parameter's own limits catch (a plug-in's parameters hold theirs to their range): every input
// of every entry built as an aggregate, set so, leaves the noise through its effects finite.
TEST(BuiltInPluginSmokeTest, NonFiniteValuesHandedToAnAggregateKeepTheOutputFinite)
{
    ASSERT_TRUE(RegisterPackage());
    constexpr double kRate = 48000.0;
    constexpr int kChannels = 2;
    constexpr int kBlocks = 8;
    int aggregates = 0;
    for (const SEntryCase& entry : kEntryCases)
    {
        const auto probe = CreatePlugin(entry.classId);
        ASSERT_NE(probe, nullptr);
        if (dynamic_cast<const Audio::DSP::CAggregateFilter*>(&GetCore(*probe)) == nullptr)
            continue;
        ++aggregates;
        const int paramsCount = GetCore(*probe).GetInputParamsInfo().GetCount();
        for (int index = 0; index < paramsCount; ++index)
        {
            for (const double bad : {double(NAN), double(INFINITY), -double(INFINITY)})
            {
                SCOPED_TRACE(testing::Message()
                             << entry.number << " " << entry.displayName << ", "
                             << GetCore(*probe).GetInputParamsInfo().GetAt(index).GetName()
                             << " = " << bad);
                const auto plugin = CreatePlugin(entry.classId);
                Audio::DSP::CFilterInitConfig setup;
                setup.applyDefaults = true;
                setup.maxBlockSize = kSmokeBlockSize;
                setup.selectedConfiguration = FindConfiguration(GetCore(*plugin), kChannels);
                plugin->InitializeProcessing(kRate, setup);
                Audio::DSP::CFilterProperties inputs;
                inputs.InitializeFrom(GetCore(*plugin));
                inputs.ClearDirty();
                inputs.GetParamsValues().SetAt(index, bad);
                inputs.GetDirty(Audio::DSP::kInputKindParams).GetAt(index).SetDirty();
                GetCore(*plugin).UpdateInputs(inputs);
                CPluginBlockStreams streams(*plugin, kSmokeBlockSize);
                CNoise noise;
                bool isFinite = true;
                for (int block = 0; block < kBlocks; ++block)
                {
                    for (int channel = 0; channel < streams.inputsCount; ++channel)
                    {
                        float* data = streams.GetInput(channel);
                        for (int sample = 0; sample < kSmokeBlockSize; ++sample)
                            data[sample] = noise.Next();
                    }
                    plugin->GetAudioProcessor()->Process(streams.context);
                    for (int channel = 0; channel < streams.outputsCount; ++channel)
                    {
                        const Audio::DSP::IAudioStream& stream = streams.outputs.GetAt(channel);
                        if (stream.IsSilent())
                            continue;
                        for (int sample = 0; sample < kSmokeBlockSize; ++sample)
                            isFinite = isFinite && std::isfinite(stream.GetData()[sample]);
                    }
                }
                EXPECT_TRUE(isFinite);
            }
        }
    }
    EXPECT_GT(aggregates, 0);
}

// A creation the package does not answer allocates nothing, through the runtime registry (which
// finds no factory for the pair without building a key) and at a factory asked for ids that are
// not its own.
TEST(BuiltInPluginSmokeTest, RefusedIdsAllocateNothing)
{
    ASSERT_TRUE(RegisterPackage());
    const char* const gain = kEntryCases[20].classId;
    const char* const kLowerInterface = "{e900ad5c-b0a3-480f-a963-328411029ee6}";
    std::string lowerGain = gain;
    std::transform(lowerGain.begin(), lowerGain.end(), lowerGain.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    const struct
    {
        const char* name;
        const char* classId;
        const char* interfaceId;
    } kCases[] = {
        {"lower-case interface id", gain, kLowerInterface},
        {"lower-case class id", lowerGain.c_str(), Runtime::kAudioPluginFactoryInterfaceId},
        {"class id of no entry", "{3D0C6E52-91A7-4B28-B5F3-0E6A4C1D7F89}",
         Runtime::kAudioPluginFactoryInterfaceId},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CAllocationCounter counter;
        void* const created = Runtime::CreateObject(c.classId, c.interfaceId);
        const int allocations = counter.Stop();
        EXPECT_EQ(created, nullptr);
        EXPECT_EQ(allocations, 0);
    }

    Runtime::IObjectFactory* factory =
        Runtime::GetObjectFactory(gain, Runtime::kAudioPluginFactoryInterfaceId);
    ASSERT_NE(factory, nullptr);
    CAllocationCounter counter;
    void* const lower = factory->CreateObject(gain, kLowerInterface);
    void* const other =
        factory->CreateObject(kEntryCases[0].classId, Runtime::kAudioPluginFactoryInterfaceId);
    const int allocations = counter.Stop();
    EXPECT_EQ(lower, nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(allocations, 0);
}

} // namespace
} // namespace Mirren::Testing
