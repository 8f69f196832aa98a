// The offline host on the test module: a WAV file processed through the loaded bundle equals
// the test core's own processing of the same signal, whatever the blocks, in place or not and
// across a second set-up; the module report and the host's refusals.
#include "Mirren/Audio/IO/WavReader.h"
#include "Mirren/Audio/IO/WavWriter.h"
#include "Platform/Sockets/Socket.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/MirrenExt/VST3Plugin/VST3TestCore.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace MirrenExt::VST3Plugin
{
namespace
{
// The tests run the offline host as a separate program through the shell and judge it by three
// things: its exit status, the log it printed and the WAV file it wrote. The fixture writes one
// input file before each test and can also run the test core directly over the same signal, so a
// host run that sets the gain can be compared with it sample by sample. Both sides draw on the
// constants and the signal function here and must keep doing so for the comparison to hold. Each
// run overwrites the log, so a test reads it before it starts the host again.
constexpr int kChannels = 2;
// No multiple of the block sizes used below: blocks of 128 give 23 full ones and a last one of 57
// frames, while one block of 4096 is longer than the whole file.
constexpr int kFrames = 3001;
constexpr unsigned kRate = 44100;
// Host value 0.25 of the gain (0..2) is 0.5.
constexpr double kGainHostValue = 0.25;
// The plain value, as the core and the host's --set option take it; --param takes the host value
// above. The two must change together, since the tests compare the results of both.
constexpr double kOfflineHostGain = 0.5;

float OfflineHostSignal(int channel, int frame)
{
    const float ramp = static_cast<float>(frame % 97) / 97.0f - 0.5f;
    return channel == 0 ? ramp : -0.75f * ramp;
}

// Single quotes make the shell take spaces and special characters in a path literally. The text
// itself must hold no single quote, which would end the quoting early.
std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

// Gives the host's exit status, or -1 when no normal exit came back, a value that none of the
// tests expects.
int RunHost(const std::string& arguments, const std::string& logPath)
{
    // The log is opened first and standard error then joined to it, so messages from both streams
    // land in the file; in the other order the errors would miss it.
    const std::string command = Quote(CORVEX_VST3_HOST) + " " + Quote(CORVEX_TEST_VST3_BUNDLE) +
                                " " + arguments + " >" + Quote(logPath) + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads in binary and appends by count, so zero bytes survive; the saved state ends in one. A file
// that cannot be opened gives an empty string, which then fails the caller's search or size check.
std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, read);
        std::fclose(file);
    }
    return text;
}

class OfflineHostTest : public ::testing::Test
{
protected:
    // Processes the input file and saves the state to statePath; the host's exit status.
    int SaveState(const std::string& statePath)
    {
        // No parameter is set on the command line, so the values in the saved state come from the
        // module itself.
        return RunHost("process " + Quote(inputPath) + " " + Quote(outputPath) + " --save-state " +
                           Quote(statePath),
                       logPath);
    }

    // A fatal failure here keeps the test body from running, so the tests can take the input file
    // for granted.
    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        std::vector<float> frames(static_cast<size_t>(kChannels * kFrames));
        for (int frame = 0; frame < kFrames; ++frame)
        {
            // Samples are interleaved: frame 2 of channel 1 goes to index 2 * 2 + 1 = 5.
            // ProcessDirectly lays out its result the same way, which lets the two be compared by
            // plain index.
            for (int channel = 0; channel < kChannels; ++channel)
                frames[static_cast<size_t>(frame * kChannels + channel)] =
                    OfflineHostSignal(channel, frame);
        }
        Mirren::Audio::CWavDataFormat format;
        format.channels = kChannels;
        format.sampleRate = kRate;
        Mirren::Audio::CWavWriter writer;
        ASSERT_TRUE(writer.InitFile(inputPath.c_str(), format));
        ASSERT_EQ(writer.WriteFrames(kFrames, frames.data()), static_cast<uint64_t>(kFrames));
        // The file has to be closed before the host, another process, reads it.
        ASSERT_EQ(writer.Close(), 0);
    }

    // The test core run directly, as its owner runs it, over the same signal.
    std::vector<float> ProcessDirectly()
    {
        Testing::CVST3TestCore core;
        Mirren::Testing::CEffectTestDriver driver(core);
        // The core counts its parameters from 0, while the host reaches the same gain under id 1.
        driver.SetParam(0, kOfflineHostGain);
        driver.Initialize(kChannels, kChannels, kFrames, 0, kRate);
        driver.SetInputSignal([](int channel, int frame)
                              { return OfflineHostSignal(channel, frame); });
        // All frames go through in one call, so a host run with shorter blocks also shows that the
        // block size leaves the result unchanged.
        driver.Process(kFrames);
        std::vector<float> frames(static_cast<size_t>(kChannels * kFrames));
        for (int frame = 0; frame < kFrames; ++frame)
        {
            for (int channel = 0; channel < kChannels; ++channel)
                frames[static_cast<size_t>(frame * kChannels + channel)] =
                    driver.Output(channel, frame);
        }
        return frames;
    }

    // Must stay above the paths: members are initialised in the order of their declaration, and
    // each path is built from this folder.
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    const std::string inputPath = home / "in.wav";
    const std::string outputPath = home / "out.wav";
    const std::string logPath = home / "host.log";
};

TEST_F(OfflineHostTest, OutputEqualsTheCoreProcessingTheFile)
{
    const std::vector<float> expected = ProcessDirectly();
    const struct
    {
        const char* name;
        std::string options;
    } kCases[] = {
        {"blocks of 128", "--block 128"},
        {"one block", "--block 4096"},
        {"in place", "--block 256 --in-place"},
        {"varying blocks and a second set-up", "--block 100 --vary"},
        {"in place, varying", "--block 333 --in-place --vary"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Without this, a run that wrote nothing could pass on the output of the case before it.
        std::remove(outputPath.c_str());
        // std::to_string writes six decimals, which hold 0.25 exactly as 0.250000; a value needing
        // more digits would reach the host rounded and break the exact comparison.
        const std::string arguments = "process " + Quote(inputPath) + " " + Quote(outputPath) +
                                      " --param 1=" + std::to_string(kGainHostValue) + " " +
                                      c.options;
        ASSERT_EQ(RunHost(arguments, logPath), 0) << ReadText(logPath);
        unsigned channels = 0;
        unsigned rate = 0;
        uint64_t frameCount = 0;
        // The reader hands over a buffer that the caller has to release with std::free.
        std::unique_ptr<float, decltype(&std::free)> frames(
            Mirren::Audio::CWavReader::OpenFileAndReadAllFloat(outputPath.c_str(), &channels,
                                                               &rate, &frameCount),
            &std::free);
        ASSERT_NE(frames, nullptr);
        EXPECT_EQ(channels, static_cast<unsigned>(kChannels));
        EXPECT_EQ(rate, kRate);
        // Fatal, since the loop below would read past the end of a shorter buffer.
        ASSERT_EQ(frameCount, static_cast<uint64_t>(kFrames));
        // Samples must be equal, not merely close. The fatal check stops at the first difference
        // instead of reporting up to 6002 of them.
        for (size_t index = 0; index < expected.size(); ++index)
            ASSERT_EQ(frames.get()[index], expected[index]) << "sample " << index;
    }
}

TEST_F(OfflineHostTest, StateSavedAndRestoredIntoANewInstance)
{
    const std::string statePath = home / "gain.state";
    ASSERT_EQ(SaveState(statePath), 0) << ReadText(logPath);
    const std::string chunk = ReadText(statePath);
    // The four bytes read next must exist, with something after them.
    ASSERT_GT(chunk.size(), 4u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(chunk.data());
    // The chunk opens with the length of what follows, lowest byte first: a chunk of 260 bytes
    // would begin 0, 1, 0, 0, which is 256.
    EXPECT_EQ(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24),
              static_cast<int>(chunk.size() - 4));
    // The text's closing zero byte is part of the chunk and counts in that length.
    EXPECT_EQ(chunk.back(), '\0');
    EXPECT_NE(chunk.find("<Preset"), std::string::npos);
    ASSERT_EQ(RunHost("process " + Quote(inputPath) + " " + Quote(outputPath) + " --load-state " +
                          Quote(statePath),
                      logPath),
              0)
        << ReadText(logPath);
    // A chunk cut short is refused, and the host says so.
    const std::string cutPath = home / "cut.state";
    if (FILE* file = std::fopen(cutPath.c_str(), "wb"))
    {
        // The first half keeps the length prefix, which now promises more bytes than the file
        // holds.
        std::fwrite(chunk.data(), 1, chunk.size() / 2, file);
        std::fclose(file);
    }
    EXPECT_EQ(RunHost("process " + Quote(inputPath) + " " + Quote(outputPath) + " --load-state " +
                          Quote(cutPath),
                      logPath),
              1);
    EXPECT_NE(ReadText(logPath).find("refuses the state"), std::string::npos);
}

// The module's plug-in model loads the instance model of the bundle's data folder, so
// its registration survived linking: the value is in the state's "model" entry.
TEST_F(OfflineHostTest, TheSavedStateHoldsTheModulesInstanceModel)
{
    const std::string statePath = home / "model.state";
    ASSERT_EQ(SaveState(statePath), 0) << ReadText(logPath);
    const std::string chunk = ReadText(statePath);
    const std::size_t entry = chunk.find("<model>");
    ASSERT_NE(entry, std::string::npos) << chunk;
    const std::size_t end = chunk.find("</model>", entry);
    ASSERT_NE(end, std::string::npos) << chunk;
    // The search is narrowed to the model element, so the same text elsewhere in the state would
    // not satisfy the check.
    const std::string model = chunk.substr(entry, end - entry);
    EXPECT_NE(model.find("name=\"level\" value=\"0.25\""), std::string::npos) << model;
}

TEST_F(OfflineHostTest, ReportAndRefusals)
{
    ASSERT_EQ(RunHost("info", logPath), 0);
    const std::string report = ReadText(logPath);
    EXPECT_NE(report.find("category \"Audio Module Class\", name \"VX Corvex Test Gain\""),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("sub-categories \"Fx\""), std::string::npos) << report;
    EXPECT_NE(report.find("event input 0: \"MIDI In\", 16 channels"), std::string::npos);
    // Each parameter's declared default beside its value: a fresh instance's gain is both.
    EXPECT_NE(report.find("\"Gain\" 0 .. 2, default 1, value 1\n"), std::string::npos)
        << report;

    // Status 1 stands for a well-formed command that fails while it runs, as with this unreadable
    // input; status 2 stands for arguments the host does not accept, as in the two runs after it.
    EXPECT_EQ(RunHost("process " + Quote(home / "missing.wav") + " " + Quote(outputPath), logPath),
              1);
    EXPECT_NE(ReadText(logPath).find("cannot read"), std::string::npos);
    EXPECT_EQ(RunHost("process " + Quote(inputPath) + " " + Quote(outputPath) + " --block 0",
                      logPath),
              2);
    EXPECT_EQ(RunHost("process " + Quote(inputPath) + " " + Quote(outputPath) + " --param x",
                      logPath),
              2);
    // The option itself is well formed and only the file is absent, hence 1 and not 2.
    EXPECT_EQ(RunHost("process " + Quote(inputPath) + " " + Quote(outputPath) +
                          " --load-state " + Quote(home / "missing.state"),
                      logPath),
              1);
}

// Names go through the module's edit controller: a named value processes like the same value
// given by id. The test module is no networked mixer, so the demonstration, which sets the
// mixer's parameters by name, fails rather than running with a value silently left out.
TEST_F(OfflineHostTest, NamedSettingsAndTheDemonstrationRefused)
{
    const std::string files = Quote(inputPath) + " " + Quote(outputPath);
    std::remove(outputPath.c_str());
    // The option takes the plain value, so Gain=0.5 here has to give what --param 1=0.25 gives in
    // the first test.
    ASSERT_EQ(
        RunHost("process " + files + " --set Gain=" + std::to_string(kOfflineHostGain), logPath), 0)
        << ReadText(logPath);
    const std::vector<float> expected = ProcessDirectly();
    unsigned channels = 0;
    unsigned rate = 0;
    uint64_t frameCount = 0;
    std::unique_ptr<float, decltype(&std::free)> frames(
        Mirren::Audio::CWavReader::OpenFileAndReadAllFloat(outputPath.c_str(), &channels, &rate,
                                                           &frameCount),
        &std::free);
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frameCount * channels, expected.size());
    for (size_t index = 0; index < expected.size(); ++index)
        ASSERT_EQ(frames.get()[index], expected[index]) << "sample " << index;
    // Whether a name exists is known only once the module is loaded, so this ends with status 1,
    // unlike the malformed settings below.
    EXPECT_EQ(RunHost("process " + files + " --set Loudness=1", logPath), 1);
    EXPECT_NE(ReadText(logPath).find("the plug-in has no parameter \"Loudness\""),
              std::string::npos);
    // Its first route's port held by another program: the module's own fault is what it names.
    int holder = Platform::Sockets::CreateListeningSocket("localhost", 0, 0,
                                                          Platform::Sockets::SetDefaultSocketOptions);
    ASSERT_NE(holder, Platform::Sockets::kInvalidSocket);
    // The port is read back from the bound socket, which stays open until the demonstration has
    // ended, so that the port is taken for the whole run.
    const int heldPort = Platform::Sockets::GetLocalPort(holder);
    const int demoStatus =
        RunHost("demo " + files + " --unpaced --port " + std::to_string(heldPort), logPath);
    Platform::Sockets::CloseSocket(holder);
    EXPECT_EQ(demoStatus, 1);
    EXPECT_NE(ReadText(logPath).find("the plug-in has no parameter"), std::string::npos)
        << ReadText(logPath);

    // IN and OUT name no files that the test made. Status 2 rather than the 1 of a missing input
    // shows that the arguments are judged before a file is read.
    const struct
    {
        const char* arguments;
    } kUsageCases[] = {
        {"process IN OUT --set Gain"},
        {"process IN OUT --set =1"},
        {"process IN OUT --transport rewinding"},
        {"process IN OUT --record 2-1"},
        {"process IN OUT --record 1"},
        {"process IN OUT --record -1-2"},
        {"demo IN OUT --port 80"},
        {"demo IN OUT --port 65535"},
        {"demo IN OUT --tail-ms -1"},
        {"demo IN OUT --block 0"},
        {"demo IN"},
    };
    for (const auto& c : kUsageCases)
    {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(RunHost(c.arguments, logPath), 2);
    }
}

} // namespace
} // namespace MirrenExt::VST3Plugin
