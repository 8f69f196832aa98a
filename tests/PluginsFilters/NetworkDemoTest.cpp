// The main job's demonstration on the product's bundle, as a test on two seconds of noise: three
// instances in one process, two routes over loopback into the third one's busses, paced in real
// time. The master output holds both routes' audio at the lags the report prints, exactly where
// both have arrived, each route's reported latency is its lag, and the printed levels are those
// of the files.
#include "Mirren/Audio/IO/WavReader.h"
#include "Mirren/Audio/IO/WavWriter.h"

#include "HostCommandTestSupport.h"
#include "Platform/Sockets/Socket.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Testing::Quote;
using Testing::ReadText;

constexpr unsigned kNetworkDemoRate = 48000;
constexpr size_t kFrames = 2 * kNetworkDemoRate;
// Two routes summed stay well below the master limiter.
constexpr float kAmplitude = 0.2f;

struct CFile
{
    std::unique_ptr<float, decltype(&std::free)> samples{nullptr, &std::free};
    unsigned channels = 0;
    uint64_t frames = 0;
};

CFile Read(const std::string& path)
{
    CFile file;
    unsigned rate = 0;
    file.samples.reset(Mirren::Audio::CWavReader::OpenFileAndReadAllFloat(
        path.c_str(), &file.channels, &rate, &file.frames));
    return file;
}

// A pair of ports of this process's own, so that parallel runs of the tests do not meet. They lie
// below the range the system hands to connecting sockets (32768 on), where another test's
// connection could hold one of them and leave its route unserved; a pair that cannot be listened
// on right now gives way to the next.
int NetworkDemoPorts()
{
    constexpr int kFirst = 20000;
    constexpr int kPairs = 6000;
    const int start = static_cast<int>(getpid() % kPairs);
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const int port = kFirst + ((start + attempt) % kPairs) * 2;
        if (Platform::Sockets::CanListenOn("localhost", port) &&
            Platform::Sockets::CanListenOn("localhost", port + 1))
            return port;
    }
    return kFirst + start * 2;
}

float NetworkDemoPeak(const float* samples, size_t count)
{
    float peak = 0.0f;
    for (size_t index = 0; index < count; ++index)
        peak = std::max(peak, std::fabs(samples[index]));
    return peak;
}

// Two channels of noise within kAmplitude, frames long, written to path; the samples, empty when
// the file could not be written.
std::vector<float> WriteNoise(const std::string& path, size_t frames)
{
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> noise(-kAmplitude, kAmplitude);
    std::vector<float> input(2 * frames);
    for (float& sample : input)
        sample = noise(generator);
    Mirren::Audio::CWavDataFormat format;
    format.channels = 2;
    format.sampleRate = kNetworkDemoRate;
    Mirren::Audio::CWavWriter writer;
    if (!writer.InitFile(path.c_str(), format) ||
        writer.WriteFrames(frames, input.data()) != frames || writer.Close() != 0)
        return {};
    return input;
}

// The demonstration from inputPath into outputPath on the ports from port on, with what it printed
// in the file at logPath; its exit status.
int RunDemo(const std::string& inputPath, const std::string& outputPath, int port,
            const std::string& logPath, const std::string& options = "")
{
    return PluginsFilters::Testing::RunCommand(
        Quote(CORVEX_VST3_HOST) + " " + Quote(CORVEX_PRODUCT_BUNDLE) + " demo " + Quote(inputPath) +
            " " + Quote(outputPath) + " --port " + std::to_string(port) + options,
        logPath);
}

TEST(NetworkDemoTest, BothRoutesArriveAtTheirPrintedLags)
{
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const std::string inputPath = home / "in.wav";
    const std::string outputPath = home / "out.wav";
    const std::string logPath = home / "demo.log";
    const std::vector<float> input = WriteNoise(inputPath, kFrames);
    ASSERT_FALSE(input.empty());

    const int port = NetworkDemoPorts();
    const int status = RunDemo(inputPath, outputPath, port, logPath);
    const std::string report = ReadText(logPath);
    ASSERT_EQ(status, 0) << report;

    EXPECT_NE(report.find("route 1: A -> C bus 1, scope \"Local Machine\", port " +
                          std::to_string(port) + ", compression \"None\""),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("route 2: B -> C bus 2, scope \"Local Machine\", port " +
                          std::to_string(port + 1) + ", compression \"Lossless\""),
              std::string::npos)
        << report;
    std::vector<long> lags;
    // Each route reports the latency it is heard with: the run fails otherwise.
    const std::regex lagPattern(
        "latency [12]: receive filter [0-9.]+ ms \\(([0-9]+) samples\\)[^\\n]*, lag ([0-9]+) samples");
    for (std::sregex_iterator match(report.begin(), report.end(), lagPattern), end; match != end;
         ++match)
    {
        lags.push_back(std::stol((*match)[2]));
        EXPECT_EQ(std::stol((*match)[1]), lags.back()) << report;
    }
    ASSERT_EQ(lags.size(), 2u) << report;

    const CFile output = Read(outputPath);
    ASSERT_NE(output.samples, nullptr);
    ASSERT_EQ(output.channels, 2u);
    // Where both routes have surely arrived: the second half of the file, shifted.
    const size_t first = kFrames / 2 + static_cast<size_t>(std::max(lags[0], lags[1]));
    const size_t last = kFrames + static_cast<size_t>(std::min(lags[0], lags[1]));
    ASSERT_LT(first, last);
    ASSERT_LE(last, output.frames);
    float largestError = 0.0f;
    for (size_t frame = first; frame < last; ++frame)
    {
        for (size_t channel = 0; channel < 2; ++channel)
        {
            const float expected = input[(frame - static_cast<size_t>(lags[0])) * 2 + channel] +
                                   input[(frame - static_cast<size_t>(lags[1])) * 2 + channel];
            largestError = std::max(
                largestError, std::fabs(output.samples.get()[frame * 2 + channel] - expected));
        }
    }
    // Both routes are bit-exact; only the order of the float sums may differ.
    EXPECT_LT(largestError, 1e-6f);

    const std::regex masterPattern("level C master: [^(]*\\(([0-9.e+-]+)\\)");
    std::smatch master;
    ASSERT_TRUE(std::regex_search(report, master, masterPattern)) << report;
    const float filePeak = NetworkDemoPeak(output.samples.get(), output.frames * output.channels);
    EXPECT_NEAR(std::stof(master[1]), filePeak, 1e-5f * filePeak);
    const std::regex inputPattern("level input: [^(]*\\(([0-9.e+-]+)\\)");
    std::smatch inputLevel;
    ASSERT_TRUE(std::regex_search(report, inputLevel, inputPattern)) << report;
    const float inputPeak = NetworkDemoPeak(input.data(), input.size());
    EXPECT_NEAR(std::stof(inputLevel[1]), inputPeak, 1e-5f * inputPeak);
}

// A port that another program holds leaves its route unserved: the demonstration says which
// before it plays anything, instead of a route that delivered nothing.
TEST(NetworkDemoTest, APortHeldByAnotherProgramIsNamedBeforeTheRun)
{
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const std::string inputPath = home / "in.wav";
    const std::string logPath = home / "demo.log";
    ASSERT_FALSE(WriteNoise(inputPath, kNetworkDemoRate / 10).empty());
    const int port = NetworkDemoPorts();
    int holder = Platform::Sockets::CreateListeningSocket(
        "localhost", port + 1, 0, Platform::Sockets::SetDefaultSocketOptions);
    ASSERT_NE(holder, Platform::Sockets::kInvalidSocket);
    const int status = RunDemo(inputPath, home / "out.wav", port, logPath, " --unpaced");
    Platform::Sockets::CloseSocket(holder);
    const std::string report = ReadText(logPath);
    EXPECT_EQ(status, 1) << report;
    EXPECT_NE(report.find("route 2: port " + std::to_string(port + 1) +
                          " is held by another program; choose other ports with --port"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("instances: A, B and C"), std::string::npos) << report;
}

} // namespace
} // namespace PluginsFilters
