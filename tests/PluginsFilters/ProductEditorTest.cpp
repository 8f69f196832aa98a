// The product's editor as a host meets it, the bundle installed by the main job's step into a
// folder of the test's own: the bundle carries its data folder, whose default skin the offline
// host attaches on an X server of the test's own (skipped, with the reason, where Xvfb is not
// installed) at the skin's size; removed, it leaves only the processor's main-thread timer with
// the host's loop. Without the default skin the plug-in has no editor.
#include "HostCommandTestSupport.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

// Last of the framework's headers: it includes Xlib.
#include "tests/Platform/X11/X11TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>

namespace PluginsFilters
{
namespace
{

using Testing::InstallBundle;
using Testing::Quote;
using Testing::ReadText;
using Testing::RunCommand;

// The width and height the root element of the skin at path asks for; 0 where it names none.
std::pair<int, int> ReadSkinSize(const std::string& path)
{
    const std::string text = ReadText(path);
    const size_t root = text.find("<SKIN");
    const auto read = [&](const char* name)
    {
        const std::regex value(std::string("\\s") + name + "\\s*=\\s*[\"']([0-9]+)[\"']");
        std::smatch match;
        const std::string tag = root == std::string::npos
                                    ? std::string()
                                    : text.substr(root, text.find('>', root) - root);
        return std::regex_search(tag, match, value) ? std::stoi(match[1].str()) : 0;
    };
    return {read("width"), read("height")};
}

TEST(ProductEditorTest, TheInstalledBundleOpensItsDefaultSkin)
{
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const std::string log = home / "host.log";
    const std::string installFolder = home / "vst3 plug-ins";
    ASSERT_EQ(InstallBundle(installFolder, log), 0) << ReadText(log);
    const std::filesystem::path bundle =
        std::filesystem::path(installFolder) / "VX Corvex VST3.vst3";
    const std::filesystem::path skin = bundle / "Contents" / "Resources" / "Skins" / "default.xml";
    ASSERT_TRUE(std::filesystem::exists(skin)) << "the installed bundle carries no default skin";
    const auto [width, height] = ReadSkinSize(skin.string());
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    const std::string host = Quote(CORVEX_VST3_HOST) + " " + Quote(bundle.string());

    if (!Platform::X11::Testing::CXvfbServer::IsInstalled())
        GTEST_SKIP() << "Xvfb is not installed (package xvfb): the editor is not opened";
    Platform::X11::Testing::CXvfbServer server;
    std::string reason;
    ASSERT_TRUE(server.Start(reason)) << reason;
    ASSERT_EQ(RunCommand("DISPLAY=" + server.GetName() + " " + host + " editor --seconds 1", log),
              0)
        << ReadText(log);
    const std::string report = ReadText(log);
    EXPECT_NE(
        report.find("editor attached: " + std::to_string(width) + "x" + std::to_string(height)),
        std::string::npos)
        << report;
    EXPECT_NE(report.find("handler calls: 0 descriptors and 1 timers still registered"),
              std::string::npos)
        << report;

    // Without its default skin the plug-in offers no editor, refused before any display is used.
    std::filesystem::remove(skin);
    EXPECT_EQ(RunCommand("DISPLAY= " + host + " editor --seconds 1", log), 1) << ReadText(log);
    EXPECT_NE(ReadText(log).find("the plug-in has no editor"), std::string::npos) << ReadText(log);
}

} // namespace
} // namespace PluginsFilters
