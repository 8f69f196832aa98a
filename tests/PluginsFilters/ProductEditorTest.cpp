// The product's editor as a host meets it, the bundle installed by the main job's step into a
// folder of the test's own: without a default skin in its data folder the plug-in has no editor;
// with one, the offline host attaches its view on an X server of the test's own (skipped, with
// the reason, where Xvfb is not installed) and removed leaves only the processor's main-thread
// timer with the host's loop.
#include "HostCommandTestSupport.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

// Last of the framework's headers: it includes Xlib.
#include "tests/Platform/X11/X11TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace PluginsFilters
{
namespace
{

using Testing::InstallBundle;
using Testing::Quote;
using Testing::ReadText;
using Testing::RunCommand;

TEST(ProductEditorTest, TheInstalledBundleHasAnEditorOnlyWithADefaultSkin)
{
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const std::string log = home / "host.log";
    const std::string installFolder = home / "vst3 plug-ins";
    ASSERT_EQ(InstallBundle(installFolder, log), 0) << ReadText(log);
    const std::string host =
        Quote(CORVEX_VST3_HOST) + " " + Quote(installFolder + "/VX Corvex VST3.vst3");

    // Refused before any display is needed.
    EXPECT_EQ(RunCommand("DISPLAY= " + host + " editor --seconds 1", log), 1) << ReadText(log);
    EXPECT_NE(ReadText(log).find("the plug-in has no editor"), std::string::npos)
        << ReadText(log);

    if (!Platform::X11::Testing::CXvfbServer::IsInstalled())
        GTEST_SKIP() << "Xvfb is not installed (package xvfb): the editor is not opened";
    Platform::X11::Testing::CXvfbServer server;
    std::string reason;
    ASSERT_TRUE(server.Start(reason)) << reason;
    const std::filesystem::path skins =
        std::filesystem::path(installFolder) / "VX Corvex VST3 data" / "Skins";
    std::filesystem::create_directories(skins);
    std::ofstream(skins / "default.xml") << "<SKIN width='320' height='200'/>";
    ASSERT_EQ(RunCommand("DISPLAY=" + server.GetName() + " " + host + " editor --seconds 1", log),
              0)
        << ReadText(log);
    const std::string report = ReadText(log);
    EXPECT_NE(report.find("editor attached: 320x200"), std::string::npos) << report;
    EXPECT_NE(report.find("handler calls: 0 descriptors and 1 timers still registered"),
              std::string::npos)
        << report;
}

} // namespace
} // namespace PluginsFilters
