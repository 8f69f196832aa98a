// The echo's tempo-synced delay as a host drives it: the note length follows the tempo and the
// time signature of the transport the host passes with each block, and the first tempo after
// none starts the echoes at the synced length at once, without gliding there.
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"
#include "tests/Support/TempoTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Mirren::Testing
{
namespace
{

constexpr int kSyncBlock = 256;
constexpr int kEchoEntry = 34;
constexpr float kFaint = 1e-4f;

int FindEchoParam(Audio::Plugin::IAudioProcessor& processor, const std::string& name)
{
    for (int index = 0; index < processor.GetParameters()->GetCount(); ++index)
        if (name == processor.GetParameters()->GetAt(index).GetInfo().GetName())
            return index;
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

TEST(TempoSyncedEchoPluginTest, FirstEchoFollowsTheHostTempoAndTimeSignature)
{
    ASSERT_TRUE(RegisterPackage());
    const struct
    {
        double tempo;
        int32_t denominator;
        // "1/64T" is a 24th of a quarter note: 1000 samples at 120 quarter notes per minute;
        // the first echo comes one sample after the delay.
        int firstEcho;
    } kCases[] = {
        {120.0, 4, 1001},
        {240.0, 4, 501},
        // In 6/8 the beat is an eighth note: the quarter note lasts twice as long.
        {120.0, 8, 2001},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.tempo << " " << c.denominator);
        const auto plugin = CreatePlugin(kEntryCases[kEchoEntry - 1].classId);
        ASSERT_NE(plugin, nullptr);
        Audio::DSP::CFilterInitConfig setup;
        setup.applyDefaults = true;
        setup.maxBlockSize = kSyncBlock;
        plugin->InitializeProcessing(48000.0, setup);
        Audio::Plugin::IAudioProcessor& processor = *plugin->GetAudioProcessor();
        CPluginBlockStreams streams(*plugin, kSyncBlock);
        // Every sample at level, the first at first.
        const auto fill = [&streams](float first, float level)
        {
            for (int channel = 0; channel < streams.inputsCount; ++channel)
            {
                std::fill_n(streams.GetInput(channel), kSyncBlock, level);
                streams.GetInput(channel)[0] = first;
            }
        };
        // A faint signal keeps the echo computing, its delay gliding towards the 0 of a synced
        // delay without a tempo.
        fill(kFaint, kFaint);
        processor.Process(streams.context);
        processor.SetInputParamValue(FindEchoParam(processor, "Sync"), 1.0);
        processor.SetInputParamValue(FindEchoParam(processor, "Sync Delay"), 0.0);
        processor.SetInputParamValue(FindEchoParam(processor, "Feedback"), 50.0);
        processor.SetInputParamValue(FindEchoParam(processor, "Mix"), 100.0);
        for (int block = 0; block < 8; ++block)
            processor.Process(streams.context);

        // The host starts to report its tempo with the block of the impulse: the lines are
        // cleared and the delay is at the note length from that block on.
        CTempoTransport transport;
        transport.tempo = c.tempo;
        transport.denominator = c.denominator;
        streams.context.transport = &transport;

        std::vector<float> out;
        for (int block = 0; block < 20; ++block)
        {
            fill(block == 0 ? 1.0f : 0.0f, 0.0f);
            processor.Process(streams.context);
            const float* data = streams.outputs.GetVector()[0].GetData();
            out.insert(out.end(), data, data + kSyncBlock);
        }
        const auto loud = [](float sample) { return std::fabs(sample) > 0.25f; };
        const auto first = std::find_if(out.begin(), out.end(), loud);
        ASSERT_NE(first, out.end());
        EXPECT_EQ(first - out.begin(), c.firstEcho);
        EXPECT_NEAR(*first, 0.5f, 1e-6f);
        // The second echo comes one delay later at half the level.
        const auto second = std::find_if(first + 1, out.end(),
                                         [](float sample) { return std::fabs(sample) > 0.125f; });
        ASSERT_NE(second, out.end());
        EXPECT_EQ(second - first, c.firstEcho);
        EXPECT_NEAR(*second, 0.25f, 1e-6f);
    }
}

} // namespace
} // namespace Mirren::Testing
