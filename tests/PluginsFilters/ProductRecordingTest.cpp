// The product's bundle recording in a host: the offline host runs it through the VST3 adapter
// with its transport playing and recording in two stretches, the arming handed over inside the
// blocks as a host's automation and editor hand it; every armed strip, Self, bus and the aux
// writes one file per take into the Recordings folder of the documents, each take as long as
// the stretch the host recorded, the strip's holding what the host played.
#include "Mirren/Audio/IO/WavReader.h"

#include "HostCommandTestSupport.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Testing::Quote;
using Testing::ReadText;
using Testing::RunCommand;

constexpr unsigned kRecordingRate = 48000;
constexpr int kRecordingBlock = 256;

// A distinct value for every frame and channel of the input.
float InputSample(uint64_t frame, unsigned channel)
{
    return 0.5f * std::sin(0.001f * static_cast<float>(frame) * static_cast<float>(channel + 3));
}

struct CWav
{
    unsigned channels = 0;
    unsigned rate = 0;
    uint64_t frames = 0;
    std::unique_ptr<float, decltype(&std::free)> samples{nullptr, &std::free};
};

CWav ReadWav(const std::string& path)
{
    CWav wav;
    wav.samples.reset(Mirren::Audio::CWavReader::OpenFileAndReadAllFloat(
        path.c_str(), &wav.channels, &wav.rate, &wav.frames));
    return wav;
}

// The frames of the blocks the host plays while it records from "from" to "to" seconds: a block
// is recorded when it starts within the stretch.
uint64_t TakeFrames(double from, double to)
{
    const auto firstBlockFrom = [](double seconds)
    {
        const double frame = seconds * kRecordingRate;
        return static_cast<uint64_t>(std::ceil(frame / kRecordingBlock));
    };
    return (firstBlockFrom(to) - firstBlockFrom(from)) * kRecordingBlock;
}

TEST(ProductRecordingTest, EveryArmedChainWritesOneFilePerTakeTheHostRecords)
{
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const std::string log = home / "host.log";
    const std::string input = home / "in.wav";
    const uint64_t inputFrames = 3 * kRecordingRate;
    {
        std::vector<float> frames(2 * inputFrames);
        for (uint64_t frame = 0; frame < inputFrames; ++frame)
            for (unsigned channel = 0; channel < 2; ++channel)
                frames[2 * frame + channel] = InputSample(frame, channel);
        ASSERT_TRUE(Testing::WriteStereoWav(input, kRecordingRate, frames));
    }
    // IN1, Self, bus 1 and the aux armed in the first block, as the host's automation does
    // (the plug-in's parameters 12, 117, 142 and 347); IN2 is armed but does not run.
    const std::string command = Quote(CORVEX_VST3_HOST) + " " + Quote(CORVEX_PRODUCT_BUNDLE) +
                                " process " + Quote(input) + " " + Quote(home / "out.wav") +
                                " --block " + std::to_string(kRecordingBlock) +
                                " --all-buses --set 'Aux Output=Aux Enabled' --param 12=1 --param 117=1"
                                " --param 142=1 --param 347=1 --param 26=1"
                                " --record 0.5-1.5 --record 2-2.75";
    ASSERT_EQ(RunCommand(command, log), 0) << ReadText(log);

    // Each chain's takes by the name they end with, in the order they were recorded: by the
    // second each started in, then by the number a take started in the same second as an
    // earlier one gets ("-1"). The host renders faster than real time, so the two takes may
    // start in one second of the clock or in two.
    const std::string recordings = home.Documents() + "/Halvern Audio/Halvern's Corvex/Recordings";
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> ordered;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(recordings, error))
    {
        if (!entry.is_regular_file())
            continue;
        // "YYYY-MM-DD HH-MM-SS " then the chain's file name, then "-1" on a second take of the
        // same second.
        const std::string stem = entry.path().stem().string();
        std::string name = stem.substr(20);
        const bool isNumbered = name.size() > 2 && name.compare(name.size() - 2, 2, "-1") == 0;
        if (isNumbered)
            name.resize(name.size() - 2);
        ordered[name].emplace_back(stem.substr(0, 19) + (isNumbered ? "1" : "0"),
                                   entry.path().string());
    }
    std::map<std::string, std::vector<std::string>> takes;
    for (auto& [chain, files] : ordered)
    {
        std::sort(files.begin(), files.end());
        auto& paths = takes[chain];
        for (const auto& [order, path] : files)
            paths.push_back(path);
        EXPECT_EQ(paths.size(), 2u) << chain;
        paths.resize(2);
    }
    ASSERT_FALSE(error) << error.message();
    std::vector<std::string> chains;
    for (const auto& [chain, files] : takes)
        chains.push_back(chain);
    EXPECT_EQ(chains, (std::vector<std::string>{"Aux", "B1", "IN1", "Self"}));

    const double stretches[2][2] = {{0.5, 1.5}, {2.0, 2.75}};
    for (const auto& [chain, files] : takes)
    {
        for (int take = 0; take < 2; ++take)
        {
            SCOPED_TRACE(chain + " take " + std::to_string(take + 1));
            ASSERT_FALSE(files[static_cast<size_t>(take)].empty());
            const CWav wav = ReadWav(files[static_cast<size_t>(take)]);
            ASSERT_NE(wav.samples, nullptr);
            EXPECT_EQ(wav.channels, 2u);
            EXPECT_EQ(wav.rate, kRecordingRate);
            EXPECT_EQ(wav.frames, TakeFrames(stretches[take][0], stretches[take][1]));
            if (chain != "IN1")
                continue;
            // The strip records what the host played, from the first block of the stretch on.
            const uint64_t first = TakeFrames(0.0, stretches[take][0]);
            uint64_t wrong = 0;
            for (uint64_t frame = 0; frame < wav.frames; ++frame)
                for (unsigned channel = 0; channel < 2; ++channel)
                    wrong += std::fabs(wav.samples.get()[2 * frame + channel] -
                                       InputSample(first + frame, channel)) > 1e-6f
                                 ? 1
                                 : 0;
            EXPECT_EQ(wrong, 0u);
        }
    }
}

} // namespace
} // namespace PluginsFilters
