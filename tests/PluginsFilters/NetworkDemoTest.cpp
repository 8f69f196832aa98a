// The main job's demonstration on the product's bundle, as a test on two seconds of noise: three
// instances in one process, two routes over loopback into the third one's busses, paced in real
// time. The master output holds both routes' audio at the lags the report prints, exactly where
// both have arrived, and the printed levels are those of the files.
#include "Mirren/Audio/IO/WavReader.h"
#include "Mirren/Audio/IO/WavWriter.h"

#include "HostCommandTestSupport.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

float NetworkDemoPeak(const float* samples, size_t count)
{
    float peak = 0.0f;
    for (size_t index = 0; index < count; ++index)
        peak = std::max(peak, std::fabs(samples[index]));
    return peak;
}

TEST(NetworkDemoTest, BothRoutesArriveAtTheirPrintedLags)
{
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> noise(-kAmplitude, kAmplitude);
    std::vector<float> input(2 * kFrames);
    for (float& sample : input)
        sample = noise(generator);
    const std::string inputPath = home / "in.wav";
    const std::string outputPath = home / "out.wav";
    const std::string logPath = home / "demo.log";
    Mirren::Audio::CWavDataFormat format;
    format.channels = 2;
    format.sampleRate = kNetworkDemoRate;
    Mirren::Audio::CWavWriter writer;
    ASSERT_TRUE(writer.InitFile(inputPath.c_str(), format));
    ASSERT_EQ(writer.WriteFrames(kFrames, input.data()), kFrames);
    ASSERT_EQ(writer.Close(), 0);

    // A port pair of this process's own, so that parallel runs of the tests do not meet.
    const int port = 20000 + static_cast<int>(getpid() % 20000) * 2;
    const std::string command = Quote(CORVEX_VST3_HOST) + " " + Quote(CORVEX_PRODUCT_BUNDLE) +
                                " demo " + Quote(inputPath) + " " + Quote(outputPath) +
                                " --port " + std::to_string(port) + " >" + Quote(logPath) +
                                " 2>&1";
    const int status = std::system(command.c_str());
    const std::string report = ReadText(logPath);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;

    EXPECT_NE(report.find("route 1: A -> C bus 1, scope \"Local Machine\", port " +
                          std::to_string(port) + ", compression \"None\""),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("route 2: B -> C bus 2, scope \"Local Machine\", port " +
                          std::to_string(port + 1) + ", compression \"Lossless\""),
              std::string::npos)
        << report;
    std::vector<long> lags;
    const std::regex lagPattern("latency [12]: receive filter [^\\n]*, lag ([0-9]+) samples");
    for (std::sregex_iterator match(report.begin(), report.end(), lagPattern), end;
         match != end; ++match)
        lags.push_back(std::stol((*match)[1]));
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

} // namespace
} // namespace PluginsFilters
