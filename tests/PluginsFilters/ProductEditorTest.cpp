// The product's editor as a host meets it, the bundle installed by the main job's step into a
// folder of the test's own: the bundle carries its data folder, whose default skin the offline
// host attaches on an X server of the test's own (skipped, with the reason, where Xvfb is not
// installed) at the skin's size; removed, it leaves only the processor's main-thread timer with
// the host's loop. Without the default skin the plug-in has no editor. A default skin with errors
// never holds the host up: the attach returns and the run ends when its time is up.
#include "HostCommandTestSupport.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

// Last of the framework's headers: it includes Xlib.
#include "tests/Platform/X11/X11TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// A run that hangs fails here instead of holding the test program up.
constexpr const char* kHangGuard = "timeout 120 ";
constexpr const char* kNoXvfb = "Xvfb is not installed (package xvfb): the editor is not opened";

class ProductEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        ASSERT_EQ(InstallBundle(installFolder, log), 0) << ReadText(log);
    }

    [[nodiscard]] static bool IsXvfbInstalled()
    {
        return Platform::X11::Testing::CXvfbServer::IsInstalled();
    }
    // Starts the test's X server; false, with the reason, when it cannot.
    ::testing::AssertionResult StartServer()
    {
        std::string reason;
        if (!server.Start(reason))
            return ::testing::AssertionFailure() << reason;
        return ::testing::AssertionSuccess();
    }
    // The default skin where the installed plug-in looks for it: its bundle's data folder.
    [[nodiscard]] std::filesystem::path GetDefaultSkinPath() const
    {
        return bundle / "Contents" / "Resources" / "Skins" / "default.xml";
    }
    void WriteDefaultSkin(const std::string& text) const
    {
        std::filesystem::create_directories(GetDefaultSkinPath().parent_path());
        std::ofstream(GetDefaultSkinPath()) << text;
    }
    // The editor command for one second on the server; its exit status.
    int RunEditor()
    {
        return RunCommand(
            "DISPLAY=" + server.GetName() + " " + kHangGuard + host + " editor --seconds 1", log);
    }

    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    const std::string log = home / "host.log";
    const std::string installFolder = home / "vst3 plug-ins";
    const std::filesystem::path bundle =
        std::filesystem::path(installFolder) / "VX Corvex VST3.vst3";
    const std::string host = Quote(CORVEX_VST3_HOST) + " " + Quote(bundle.string());
    Platform::X11::Testing::CXvfbServer server;
};

TEST_F(ProductEditorTest, TheInstalledBundleOpensItsDefaultSkin)
{
    ASSERT_TRUE(std::filesystem::exists(GetDefaultSkinPath()))
        << "the installed bundle carries no default skin";
    const auto [width, height] = ReadSkinSize(GetDefaultSkinPath().string());
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    if (IsXvfbInstalled())
    {
        ASSERT_TRUE(StartServer());
        ASSERT_EQ(RunEditor(), 0) << ReadText(log);
        const std::string report = ReadText(log);
        EXPECT_NE(
            report.find("editor attached: " + std::to_string(width) + "x" + std::to_string(height)),
            std::string::npos)
            << report;
        EXPECT_NE(report.find("handler calls: 0 descriptors and 1 timers still registered"),
                  std::string::npos)
            << report;
    }

    // Without its default skin the plug-in offers no editor, refused before any display is used.
    std::filesystem::remove(GetDefaultSkinPath());
    EXPECT_EQ(RunCommand("DISPLAY= " + host + " editor --seconds 1", log), 1) << ReadText(log);
    EXPECT_NE(ReadText(log).find("the plug-in has no editor"), std::string::npos) << ReadText(log);
    if (!IsXvfbInstalled())
        GTEST_SKIP() << kNoXvfb;
}

// Its loading report waits for the host's loop without holding it up; a skin that fails leaves
// the editor without a skin and without a size, one with warnings shows at its size.
TEST_F(ProductEditorTest, ADefaultSkinWithErrorsNeverHoldsTheHostUp)
{
    if (!IsXvfbInstalled())
        GTEST_SKIP() << kNoXvfb;
    ASSERT_TRUE(StartServer());
    const struct
    {
        const char* name;
        const char* skin;
        const char* attached;
    } kCases[] = {
        {"a skin that fails", "<SKIN width='320' height='200'><PARAM_TEXT param_id='none'/></SKIN>",
         "editor attached: 0x0"},
        {"a skin with warnings",
         "<SKIN width='320' height='200'><TEMPLATE id='twice'><TEMPLATE_INNER_CONTENT/>"
         "<TEMPLATE_INNER_CONTENT/></TEMPLATE></SKIN>",
         "editor attached: 320x200"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        WriteDefaultSkin(c.skin);
        EXPECT_EQ(RunEditor(), 0) << ReadText(log);
        const std::string report = ReadText(log);
        EXPECT_NE(report.find(c.attached), std::string::npos) << report;
        EXPECT_NE(report.find("editor removed"), std::string::npos) << report;
    }
}

} // namespace
} // namespace PluginsFilters
