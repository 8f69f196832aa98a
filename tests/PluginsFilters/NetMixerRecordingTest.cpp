// The product mixer's recordings: an armed strip records while the host records, into a folder
// named with the time the host started, under the Recordings folder of the product documents;
// the clock offset the recorders take when the host starts recording, from the master clock's
// bus; every armed strip, Self, bus and the aux record when the arming comes inside the blocks,
// as a plug-in hands it over.
#include "PluginsFilters/NetMixerPlugin.h"

#include "Mirren/Audio/IO/FileRecorder.h"
#include "NetMixerTestSupport.h"
#include "tests/Mirren/Audio/MIDI/FakeTransport.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

constexpr int kNetMixerRecordingBlock = 256;
constexpr int kStripOneArm = CNetMixer::kFirstStripParam + 8;

class CRecordingTransport : public MIDITestSupport::CFakeTransport
{
public:
    bool IsRecording() const override { return isRecording; }
    bool isRecording = false;
};

// The mixer playing bus 1 from a fake server, whose sender's clock offset the test sets.
struct CClockOffsetBench : Testing::CFakeBusOneBench
{
    CClockOffsetBench() { driver.GetContext().transport = &transport; }
    CRecordingTransport transport;
};

std::vector<std::filesystem::path> FilesUnder(const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    return files;
}

// The plug-in's mixer playing a signal on its first two inputs, with the host's transport
// playing, its recordings going to a documents folder of the test's own.
struct CRecordingBench
{
    CRecordingBench()
    {
        driver.Initialize(4, 4, kNetMixerRecordingBlock);
        driver.SetInputSignal([](int channel, int sample)
                              { return channel < 2 ? 0.25f + 0.001f * sample : 0.0f; });
        transport.isPlaying = true;
        driver.GetContext().transport = &transport;
    }

    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin mixer;
    CEffectTestDriver driver{mixer};
    CRecordingTransport transport;
};

TEST(NetMixerRecordingTest, AnArmedStripWritesOneTakeNamedWithTheStartTime)
{
    CRecordingBench bench;
    auto& [documents, mixer, driver, transport] = bench;
    driver.SetParam(kStripOneArm, 1.0);
    const std::string stampAtStart = mixer.GetRecordingTimeStamp();
    EXPECT_EQ(stampAtStart.size(), 19u);

    // Armed, but the host does not record yet: nothing is written, the stamp stays.
    for (int block = 0; block < 2; ++block)
        driver.Process(kNetMixerRecordingBlock);
    transport.isRecording = true;
    driver.Process(kNetMixerRecordingBlock);
    const std::string stamp = mixer.GetRecordingTimeStamp();
    for (int block = 0; block < 10; ++block)
    {
        driver.Process(kNetMixerRecordingBlock);
        // The name is taken once, when the host starts recording.
        ASSERT_EQ(mixer.GetRecordingTimeStamp(), stamp);
    }
    transport.isRecording = false;
    driver.Process(kNetMixerRecordingBlock);
    mixer.GetRecorder(0)->WaitUntilWritten();

    const auto files = FilesUnder(documents.GetRecordingsFolder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parent_path().filename().string(), stamp);
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.substr(0, stamp.size()), stamp);
    EXPECT_EQ(name.substr(name.size() - 4), ".wav");
    EXPECT_NE(name.find("IN1"), std::string::npos);
    // Eleven blocks of two float channels and a header.
    EXPECT_GE(std::filesystem::file_size(files[0]),
              11u * kNetMixerRecordingBlock * 2u * sizeof(float));
}

// A plug-in hands the arming over inside its blocks (the changes ramp across them), and the
// recorders are left uncalled while they pass through: the arming must still reach each of
// them, so that every armed strip, Self, bus and aux writes its take.
TEST(NetMixerRecordingTest, ArmingCarriedByTheBlocksRecordsEveryArmedChain)
{
    CRecordingBench bench;
    auto& [documents, mixer, driver, transport] = bench;
    driver.SetParam(CNetMixer::kAuxParam, 1.0);
    for (int block = 0; block < 3; ++block)
        driver.Process(kNetMixerRecordingBlock, true);
    constexpr int kBusOneArm = CNetMixer::kFirstBusParam + 13;
    constexpr int kSelfArm = 116;
    constexpr int kAuxArm = 346;
    for (const int arm : {kStripOneArm, kSelfArm, kBusOneArm, kAuxArm})
        driver.SetParam(arm, 1.0);
    for (int block = 0; block < 3; ++block)
        driver.Process(kNetMixerRecordingBlock, true);
    const std::vector<int32_t> armed = {0, CNetMixer::kSelfChain, CNetMixer::kSelfChain + 1,
                                        CNetMixer::kAuxChain};
    // Which chains say they write a take, as the host's reading of the outputs shows them.
    const auto writing = [&mixer, &armed]()
    {
        for (const int32_t chain : armed)
            mixer.GetRecorder(chain)->WaitUntilWritten();
        mixer.UpdateOutputObjects();
        mixer.DispatchOutputUpdate();
        std::vector<int32_t> chains;
        for (int32_t chain = 0; chain < CNetMixer::kChainsCount; ++chain)
        {
            if (mixer.GetSecondOutputParamsValues().GetAt(CNetMixer::kFirstRecordingOutput +
                                                          chain) != 0.0)
                chains.push_back(chain);
        }
        return chains;
    };
    EXPECT_TRUE(writing().empty()) << "armed, waiting for the host";
    transport.isRecording = true;
    constexpr int kTakeBlocks = 12;
    for (int block = 0; block < kTakeBlocks; ++block)
        driver.Process(kNetMixerRecordingBlock, true);
    EXPECT_EQ(writing(), armed) << "recording";
    transport.isRecording = false;
    driver.Process(kNetMixerRecordingBlock, true);
    EXPECT_TRUE(writing().empty()) << "the host stopped";

    std::vector<std::string> names;
    for (const auto& file : FilesUnder(documents.GetRecordingsFolder()))
    {
        const std::string name = file.filename().string();
        // After the stamp and its space: the chain's name and ".wav".
        names.push_back(name.substr(20));
        // The take, two float channels, and the header.
        EXPECT_GE(std::filesystem::file_size(file),
                  kTakeBlocks * kNetMixerRecordingBlock * 2u * sizeof(float))
            << name;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Aux.wav", "B1.wav", "IN1.wav", "Self.wav"}));
}

// Only in the block in which the host starts recording, and only while it plays, the master
// clock's bus sets the clock offset: minus its sender's offset, except that a delay does not
// reach back before the project's start.
TEST(NetMixerRecordingTest, TheMasterClocksBusSetsTheClockOffsetWhenRecordingStarts)
{
    CClockOffsetBench bench;
    ASSERT_TRUE(bench.WaitForServer());
    // 10 ms at the driver's rate.
    constexpr double kTenMsSamples = 0.01 * CEffectTestDriver::kSampleRate;
    const struct
    {
        const char* name;
        double masterClock;
        double senderOffsetMs;
        int64_t position;
        bool playing;
        double offset;
    } kCases[] = {
        {"bus 1, behind, project running", 0.0, -10.0, 4800, true, kTenMsSamples},
        {"bus 1, behind, at the project's start", 0.0, -10.0, 0, true, 0.0},
        {"bus 1, behind, before the project's start", 0.0, -10.0, -256, true, 0.0},
        {"bus 1, ahead, at the project's start", 0.0, 10.0, 0, true, -kTenMsSamples},
        {"bus 1, ahead, before the project's start", 0.0, 10.0, -256, true, -kTenMsSamples},
        {"bus 1, host not playing", 0.0, -10.0, 4800, false, 0.0},
        {"local clock", -1.0, -10.0, 4800, true, 0.0},
        {"no master clock", -2.0, -10.0, 4800, true, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        bench.Server().clockOffsetMs.store(c.senderOffsetMs);
        bench.driver.SetParam(CNetMixer::kMasterClockParam, c.masterClock);
        bench.transport.isPlaying = c.playing;
        bench.transport.positionSamples = c.position;
        bench.transport.isRecording = false;
        // The receive filter takes the sender's offset while it plays this block.
        bench.driver.Process(CClockOffsetBench::kBlock);
        EXPECT_EQ(bench.mixer.GetClockOffset(), 0.0);
        bench.transport.isRecording = true;
        bench.driver.Process(CClockOffsetBench::kBlock);
        EXPECT_DOUBLE_EQ(bench.mixer.GetClockOffset(), c.offset);
        // The blocks after the start carry none.
        bench.driver.Process(CClockOffsetBench::kBlock);
        EXPECT_EQ(bench.mixer.GetClockOffset(), 0.0);
    }
}

} // namespace
} // namespace PluginsFilters
