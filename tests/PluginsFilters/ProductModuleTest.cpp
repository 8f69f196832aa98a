// The product's bundle as a host meets it: three exported entry points, one audio-module class
// with the product's processor id, installed by the main job's step into a folder of the user's
// choice, loaded there by the offline host with the mixer's parameters and bus layouts, and
// processing audio.
#include "Mirren/Audio/IO/WavReader.h"

#include "HostCommandTestSupport.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Testing::InstallBundle;
using Testing::Quote;
using Testing::ReadText;
using Testing::RunCommand;

constexpr const char* kModuleInBundle = "/Contents/x86_64-linux/VX Corvex VST3.so";
constexpr unsigned kProductModuleRate = 48000;

TEST(ProductModuleTest, ExportsOnlyTheEntryPoints)
{
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const std::string log = home / "nm.log";
    ASSERT_EQ(RunCommand("nm -D --defined-only " + Quote(std::string(CORVEX_PRODUCT_BUNDLE) +
                                                  kModuleInBundle),
                  log),
              0)
        << ReadText(log);
    std::istringstream lines(ReadText(log));
    std::set<std::string> names;
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t space = line.rfind(' ');
        if (space != std::string::npos)
            names.insert(line.substr(space + 1));
    }
    EXPECT_EQ(names, (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}

// The editor's skin scripting is in the module, with what only it reaches (the script modules of
// canvases, input and 3D objects, and the JIT), though nothing outside the module refers to any
// of it. The editor test shows it at work.
TEST(ProductModuleTest, CarriesTheScriptEnginesOfTheEditor)
{
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const std::string log = home / "nm.log";
    ASSERT_EQ(RunCommand("nm -C --defined-only " +
                             Quote(std::string(CORVEX_PRODUCT_BUNDLE) + kModuleInBundle),
                         log),
              0)
        << ReadText(log);
    const std::string symbols = ReadText(log);
    for (const char* name :
         {"Mirren::AppEngineAngelScript::CASAppScriptEngineFactory::CreateScriptEngine(bool, bool)",
          "Mirren::AngelScriptEngine::CreateBuildTimeScriptEngine()",
          "Mirren::AngelScriptEngine::RegisterGraphicsModule(",
          "Mirren::AngelScriptEngine::RegisterGUIModule(",
          "Mirren::AngelScriptEngine::RegisterOpenGLModule(",
          "Mirren::AngelScriptEngine::JIT::asCJITCompiler::CompileFunction("})
    {
        EXPECT_NE(symbols.find(name), std::string::npos) << name;
    }
}

TEST(ProductModuleTest, InstalledBundleLoadsAndProcesses)
{
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const std::string log = home / "host.log";
    const std::string installFolder = home / "vst3 plug-ins";
    // An older copy with a stale file is replaced whole.
    const std::string oldCopy = installFolder + "/VX Corvex VST3.vst3";
    ASSERT_EQ(RunCommand("mkdir -p " + Quote(oldCopy) + " && touch " + Quote(oldCopy + "/stale"),
                         log),
              0);
    ASSERT_EQ(InstallBundle(installFolder, log), 0) << ReadText(log);
    const std::string bundle = installFolder + "/VX Corvex VST3.vst3";
    EXPECT_EQ(ReadText(log), bundle + "\n");
    EXPECT_FALSE(std::ifstream(bundle + "/stale").good());
    const std::string host = Quote(CORVEX_VST3_HOST) + " " + Quote(bundle);

    ASSERT_EQ(RunCommand(host + " info", log), 0) << ReadText(log);
    const std::string report = ReadText(log);
    EXPECT_NE(report.find("classes: 1\n"), std::string::npos) << report;
    EXPECT_NE(report.find("class 0: cid d533d307d287ee4cb2d0b730628657ce, category \"Audio "
                          "Module Class\", name \"Halvern's Corvex\""),
              std::string::npos)
        << report;
    // The mixer's own parameters come first after the controller's bypass; the last of them
    // and the bus rows keep their exact names.
    for (const char* row : {"\"Spillover\"", "\"B7 Send Clock\"", "\"IN8 Timing\"",
                            "\"IN1 Mute\"", "\"B1 Rcv Port\""})
        EXPECT_NE(report.find(row), std::string::npos) << row;
    for (const char* layout : {"1 stereo input bus, 1 stereo output bus: accepted",
                               "1 stereo input bus, 2 stereo output buses: accepted",
                               "2 stereo input buses, 1 stereo output bus: accepted",
                               "2 stereo input buses, 2 stereo output buses: accepted"})
        EXPECT_NE(report.find(layout), std::string::npos) << layout;

    std::vector<float> frames(2 * kProductModuleRate / 4);
    for (size_t index = 0; index < frames.size(); ++index)
        frames[index] = 0.25f * std::sin(0.01f * static_cast<float>(index));
    const std::string input = home / "in.wav";
    const std::string output = home / "out.wav";
    ASSERT_TRUE(Testing::WriteStereoWav(input, kProductModuleRate, frames));
    const std::string files = Quote(input) + " " + Quote(output);
    ASSERT_EQ(RunCommand(host + " process " + files + " --block 256", log), 0)
        << ReadText(log);
    unsigned channels = 0;
    unsigned rate = 0;
    uint64_t frameCount = 0;
    std::unique_ptr<float, decltype(&std::free)> processed(
        Mirren::Audio::CWavReader::OpenFileAndReadAllFloat(output.c_str(), &channels, &rate,
                                                           &frameCount),
        &std::free);
    ASSERT_NE(processed, nullptr);
    EXPECT_EQ(rate, kProductModuleRate);
    EXPECT_EQ(frameCount, frames.size() / 2);
    float peak = 0.0f;
    for (uint64_t index = 0; index < frameCount * channels; ++index)
    {
        ASSERT_TRUE(std::isfinite(processed.get()[index]));
        peak = std::max(peak, std::fabs(processed.get()[index]));
    }
    // Strip 1 reaches the master at unity at the defaults.
    EXPECT_GT(peak, 0.1f);
}

} // namespace
} // namespace PluginsFilters
