// The product's editor as a host meets it, the bundle installed by the main job's step into a
// folder of the test's own: the bundle carries its data folder, whose default skin the offline
// host attaches on an X server of the test's own (skipped, with the reason, where Xvfb is not
// installed) at the skin's size; removed, it leaves only the processor's main-thread timer with
// the host's loop. Without the default skin the plug-in has no editor. A default skin with errors
// never holds the host up: the attach returns and the run ends when its time is up. While the
// editor is open, and reopened, blocks played in real time on a thread of the host's stay
// real-time safe; opened and closed fifty times in one process, it leaves the process's threads
// and memory as they were. A default skin with scripts, build-time and running, loads without a
// problem and shows what its scripts made. A value typed into a field reaches the host as edits
// that each end; a port typed after one click into its box, and a tap on Dropouts RESET, reach
// the host.
#include "HostCommandTestSupport.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

// Last of the framework's headers: it includes Xlib.
#include "tests/Platform/X11/X11TestSupport.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
// A screen larger than the product's editor.
constexpr const char* kScreenHoldingTheEditor = "1600x1000x24";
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
    // Its screen holds the editor at the skin's size, which a smaller screen's work area would
    // cut down.
    ::testing::AssertionResult StartServer()
    {
        std::string reason;
        if (!server.Start(reason, kScreenHoldingTheEditor))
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

// The scripted skin: a 40 x 40 square in the colour that a build-time script gives the variable
// "panel_color", then an 80 x 40 canvas painting the blue of "shade", which the model's script
// sets to 1 as its module is built (0 would leave the canvas as black as the background).
constexpr int kScriptedWidth = 120;
constexpr int kScriptedHeight = 40;
constexpr std::uint32_t kPanelColor = 0x30C060;
constexpr std::uint32_t kCanvasColor = 0x0000FF;
constexpr char kScriptedBuildScript[] = "string panelColor() { return \"#30C0\" + \"60\"; }\n";
// How long the test waits for the editor to show the skin; the host shows it for longer.
constexpr int kScriptedWaitSeconds = 45;
constexpr int kScriptedHostSeconds = 60;
constexpr char kHostWindowName[] = "corvex-vst3-host editor";

std::string ScriptedSkin(const std::string& reportPath)
{
    return "<SKIN width='120' height='40' background_color='#000000' show_messages='false'"
           " show_warnings='true' show_info='true' build_time_script_include='build.as'"
           " log_file_path='" + reportPath + "'>"
           "<VARIABLE id='panel_color' script='return panelColor();'/>"
           "<MODEL><PARAM id='shade' max='1'/>"
           "<SCRIPT script='bool isSet = setShade(); bool setShade() { shade = 1; return true; }'"
           " requires='shade'/></MODEL>"
           "<ROW><WIDGET width='40' height='40' background_color='$panel_color$'/>"
           "<CANVAS width='80' height='40' requires='shade'"
           " render_script='Mn::Graphics::Context@ c = Mn::Graphics::GetCurrentContext();"
           " double blue = shade; c.source.SetRGB(0, 0, blue);"
           " c.path.Rectangle(0, 0, 80, 40); c.FillPath(); c.path.Clear();'/></ROW></SKIN>";
}

// The host's window on display, once it is shown; 0 before.
Window FindShownHostWindow(Display* display)
{
    Window found = 0;
    for (const Window window :
         Platform::X11::Testing::GetXChildren(display, DefaultRootWindow(display)))
    {
        char* name = nullptr;
        XWindowAttributes attributes;
        const bool isNamed = XFetchName(display, window, &name) != 0 && name != nullptr &&
                             std::string(name) == kHostWindowName;
        if (isNamed && XGetWindowAttributes(display, window, &attributes) != 0 &&
            attributes.map_state == IsViewable)
            found = window;
        if (name != nullptr)
            XFree(name);
    }
    return found;
}

// A window the host destroys while it is read is no reason to end the test process.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

TEST_F(ProductEditorTest, TheInstalledBundleRunsTheScriptsOfItsSkin)
{
    if (!IsXvfbInstalled())
        GTEST_SKIP() << kNoXvfb;
    const std::filesystem::path skins = bundle / "Contents" / "Resources" / "Skins";
    const std::string report = home / "skin-report.txt";
    std::ofstream(skins / "default.xml") << ScriptedSkin(report);
    std::ofstream(skins / "build.as") << kScriptedBuildScript;

    ASSERT_TRUE(StartServer());
    Display* const display = XOpenDisplay(server.GetName().c_str());
    ASSERT_NE(display, nullptr);
    const auto previousHandler = XSetErrorHandler(&IgnoreXError);
    // A skin that failed would stop the host in its report box: the time limit ends it then.
    int exitCode = -1;
    std::thread host(
        [&]
        {
            exitCode = RunCommand("DISPLAY=" + server.GetName() + " timeout " +
                                      std::to_string(2 * kScriptedHostSeconds) + " " +
                                      Quote(CORVEX_VST3_HOST) + " " + Quote(bundle.string()) +
                                      " editor --seconds " + std::to_string(kScriptedHostSeconds),
                                  log);
        });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kScriptedWaitSeconds);
    Window window = 0;
    std::uint32_t panel = 0;
    std::uint32_t canvas = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        window = FindShownHostWindow(display);
        if (window != 0)
        {
            panel = Platform::X11::Testing::ReadWindowPixel(display, window, 20, 20);
            canvas = Platform::X11::Testing::ReadWindowPixel(display, window, 80, 20);
            if (panel == kPanelColor && canvas == kCanvasColor)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The host ends as when its user closes the window.
    if (window != 0)
        Platform::X11::Testing::RequestWindowClose(display, window);
    host.join();
    XSetErrorHandler(previousHandler);
    XCloseDisplay(display);

    EXPECT_EQ(panel, kPanelColor) << "the colour of the build-time script's variable";
    EXPECT_EQ(canvas, kCanvasColor) << "the canvas in the value the model's script set";
    EXPECT_EQ(exitCode, 0) << ReadText(log);
    EXPECT_NE(ReadText(log).find("editor attached: " + std::to_string(kScriptedWidth) + "x" +
                                 std::to_string(kScriptedHeight)),
              std::string::npos)
        << ReadText(log);
    const std::string loading = ReadText(report);
    EXPECT_NE(loading.find("Skin loading successful"), std::string::npos) << loading;
    EXPECT_EQ(loading.find("There were"), std::string::npos) << loading;
}

// The host window's origin on the screen.
std::pair<int, int> ScreenOrigin(Display* display, Window window)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}

// A press and a release of the left button at that point of the screen.
void ClickOnScreen(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

// A press and a release of the key of that key symbol.
void PressKey(Display* display, KeySym symbol)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

// Whether the log holds text, read again until it does or the time is up.
// Each step of a test that drives the editor waits for what the one before it shows, however
// slowly a loaded machine answers: the page painted, the Network tab lit, the typing box open.
bool WaitForEditorStep(const std::function<bool()>& isDone)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!isDone() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return isDone();
}

int CountShownTopWindows(Display* display)
{
    int count = 0;
    for (const Window top : Platform::X11::Testing::GetXChildren(display, DefaultRootWindow(display)))
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, top, &attributes) != 0 &&
            attributes.map_state == IsViewable)
            ++count;
    }
    return count;
}

// The lit tab's line under the NETWORK tab, in the skin's accent colour; the left one lies under
// the INPUTS tab, the first page shown.
constexpr std::uint32_t kEditorAccent = 0x4FA3D9;

bool WaitForLogText(const std::string& log, const std::string& text, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (ReadText(log).find(text) == std::string::npos)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A value typed into a field of the installed product's editor and taken with Return reaches the
// host's edit log as edits that each end: a host in touch automation keeps no parameter touched.
TEST_F(ProductEditorTest, ATypedValueReachesTheHostAsEditsThatEnd)
{
    if (!IsXvfbInstalled())
        GTEST_SKIP() << kNoXvfb;
    ASSERT_TRUE(StartServer());
    Display* const display = XOpenDisplay(server.GetName().c_str());
    ASSERT_NE(display, nullptr);
    const auto previousHandler = XSetErrorHandler(&IgnoreXError);
    int exitCode = -1;
    std::thread runner(
        [&]
        {
            exitCode = RunCommand("DISPLAY=" + server.GetName() + " " + kHangGuard + host +
                                      " editor --seconds 60",
                                  log);
        });
    Window window = 0;
    const bool isAttached =
        WaitForLogText(log, "editor attached: 1180x720", std::chrono::seconds(45));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (isAttached && window == 0 && std::chrono::steady_clock::now() < end)
        window = FindShownHostWindow(display);
    bool isEnded = false;
    if (window != 0)
    {
        const auto [x, y] = ScreenOrigin(display, window);
        // The Network page's tab, then a double click on bus 1's send PORT.
        EXPECT_TRUE(WaitForEditorStep([&] {
            return Platform::X11::Testing::ReadWindowPixel(display, window, 92, 76) ==
                   kEditorAccent;
        })) << "the editor was not painted";
        ClickOnScreen(display, x + 225, y + 63);
        EXPECT_TRUE(WaitForEditorStep([&] {
            return Platform::X11::Testing::ReadWindowPixel(display, window, 242, 76) ==
                   kEditorAccent;
        })) << "the Network page was not shown";
        const int shown = CountShownTopWindows(display);
        ClickOnScreen(display, x + 383, y + 155);
        ClickOnScreen(display, x + 383, y + 155);
        EXPECT_TRUE(WaitForEditorStep([&] { return CountShownTopWindows(display) > shown; }))
            << "no box to type into opened";
        for (const KeySym digit : {XK_9, XK_0, XK_0, XK_0})
            PressKey(display, digit);
        PressKey(display, XK_Return);
        isEnded = WaitForLogText(log, "edit perform", std::chrono::seconds(10));
        // The host's timer hands the last edits over: a moment for them before the window closes.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Platform::X11::Testing::RequestWindowClose(display, window);
    }
    runner.join();
    XSetErrorHandler(previousHandler);
    XCloseDisplay(display);

    const std::string report = ReadText(log);
    ASSERT_NE(window, 0u) << report;
    EXPECT_TRUE(isEnded) << "no edit reached the host: " << report;
    EXPECT_EQ(exitCode, 0) << report;
    // Each parameter's edits begin and end in turn.
    std::map<std::string, int> open;
    std::istringstream lines(report);
    std::string line;
    int begun = 0;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string edit;
        std::string kind;
        std::string id;
        words >> edit >> kind >> id;
        if (edit != "edit")
            continue;
        if (kind == "begin")
        {
            ++begun;
            EXPECT_EQ(open[id]++, 0) << "begun twice: " << id << "\n" << report;
        }
        else if (kind == "end")
        {
            EXPECT_EQ(open[id]--, 1) << "ended unbegun: " << id << "\n" << report;
        }
    }
    EXPECT_GT(begun, 0) << report;
    for (const auto& [id, count] : open)
        EXPECT_EQ(count, 0) << "left open: " << id << "\n" << report;
}

// In the installed product's editor a single click into bus 1's send PORT opens it for typing,
// and the port typed reaches the host; a tap on bus 1's Dropouts RESET, whose press and release
// the server delivers together, reaches the host as a new value of the trigger.
TEST_F(ProductEditorTest, APortTypedAfterOneClickAndATapOnResetReachTheHost)
{
    // Bus 1's send port and Dropouts Reset among the plug-in's parameters.
    constexpr int kSendPort = 131;
    constexpr int kReset = 138;
    if (!IsXvfbInstalled())
        GTEST_SKIP() << kNoXvfb;
    ASSERT_TRUE(StartServer());
    Display* const display = XOpenDisplay(server.GetName().c_str());
    ASSERT_NE(display, nullptr);
    const auto previousHandler = XSetErrorHandler(&IgnoreXError);
    int exitCode = -1;
    std::thread runner(
        [&]
        {
            exitCode = RunCommand("DISPLAY=" + server.GetName() + " " + kHangGuard + host +
                                      " editor --seconds 60",
                                  log);
        });
    Window window = 0;
    const bool isAttached =
        WaitForLogText(log, "editor attached: 1180x720", std::chrono::seconds(45));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (isAttached && window == 0 && std::chrono::steady_clock::now() < end)
        window = FindShownHostWindow(display);
    bool isPortEdited = false;
    bool isResetEdited = false;
    if (window != 0)
    {
        const auto [x, y] = ScreenOrigin(display, window);
        EXPECT_TRUE(WaitForEditorStep([&] {
            return Platform::X11::Testing::ReadWindowPixel(display, window, 92, 76) == kEditorAccent;
        })) << "the editor was not painted";
        ClickOnScreen(display, x + 225, y + 63);
        EXPECT_TRUE(WaitForEditorStep([&] {
            return Platform::X11::Testing::ReadWindowPixel(display, window, 242, 76) == kEditorAccent;
        })) << "the Network page was not shown";
        const int shown = CountShownTopWindows(display);
        ClickOnScreen(display, x + 391, y + 155);
        EXPECT_TRUE(WaitForEditorStep([&] { return CountShownTopWindows(display) > shown; }))
            << "no box to type into opened";
        for (const KeySym digit : {XK_9, XK_1, XK_2, XK_3})
            PressKey(display, digit);
        PressKey(display, XK_Return);
        isPortEdited = WaitForLogText(log, "edit perform " + std::to_string(kSendPort) + " ",
                                      std::chrono::seconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        ClickOnScreen(display, x + 508, y + 193);
        isResetEdited = WaitForLogText(log, "edit perform " + std::to_string(kReset) + " ",
                                       std::chrono::seconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Platform::X11::Testing::RequestWindowClose(display, window);
    }
    runner.join();
    XSetErrorHandler(previousHandler);
    XCloseDisplay(display);

    const std::string report = ReadText(log);
    ASSERT_NE(window, 0u) << report;
    EXPECT_TRUE(isPortEdited) << report;
    EXPECT_TRUE(isResetEdited) << report;
    EXPECT_EQ(exitCode, 0) << report;
    // The last value each parameter was given, of 0 to 1.
    std::map<int, double> last;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string edit;
        std::string kind;
        int id = -1;
        double value = -1.0;
        if (words >> edit >> kind >> id >> value && edit == "edit" && kind == "perform")
            last[id] = value;
    }
    EXPECT_EQ(std::lround(last[kSendPort] * 65535.0), 9123) << report;
    EXPECT_EQ(last[kReset], 1.0) << report;
}

// The product's bundle installed into the test's home and an X server of the test's own; skipped,
// with the reason, where Xvfb is not installed.
class ProductEditorOnDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        ASSERT_EQ(InstallBundle(home / "vst3 plug-ins", home / "install.log"), 0)
            << ReadText(home / "install.log");
        if (!Platform::X11::Testing::CXvfbServer::IsInstalled())
            GTEST_SKIP() << "Xvfb is not installed (package xvfb): the editor is not opened";
        std::string reason;
        ASSERT_TRUE(server.Start(reason, kScreenHoldingTheEditor)) << reason;
    }

    [[nodiscard]] std::string GetBundle() const
    {
        return home / "vst3 plug-ins/VX Corvex VST3.vst3";
    }
    // Runs the editor command on the server with the options, its output and its errors in files
    // of their own; its exit status. environment comes first on the command line.
    int RunEditor(const std::string& options, const std::string& environment = "")
    {
        const std::string command = environment + " DISPLAY=" + server.GetName() + " " +
                                    Quote(CORVEX_VST3_HOST) + " " + Quote(GetBundle()) +
                                    " editor " + options;
        const int status = RunCommand(command, home / "output.log", home / "errors.log");
        output = ReadText(home / "output.log");
        errors = WithoutSanitizerNotice(ReadText(home / "errors.log"));
        return status;
    }

    // The address sanitizer says once per process, at the first switch of a context, that it
    // does not fully follow ucontext switches, however they are announced to it; the pump's
    // stack announces each (Platform/PumpStack.cpp), so that notice says nothing of the
    // editor's and is left out of what the tests judge. Any report of the sanitizer's stays.
    [[nodiscard]] static std::string WithoutSanitizerNotice(const std::string& text)
    {
#if defined(__SANITIZE_ADDRESS__)
        static const std::regex notice(
            "==[0-9]+==WARNING: ASan doesn't fully support makecontext/swapcontext functions "
            "and may produce false positives in some cases!\n");
        return std::regex_replace(text, notice, "");
#else
        return text;
#endif
    }

    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    Platform::X11::Testing::CXvfbServer server;
    std::string output;
    std::string errors;
};

// The lines of text that do not start with prefix.
std::vector<std::string> LinesNotStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (line.compare(0, prefix.size(), prefix) != 0)
            lines.push_back(line);
    return lines;
}

// How many lines of text are line.
long long CountLines(const std::string& text, const std::string& line)
{
    std::istringstream stream(text);
    long long count = 0;
    for (std::string read; std::getline(stream, read);)
        count += read == line ? 1 : 0;
    return count;
}

// The first number of the first match of pattern (one group) in text; -1 when it does not match.
long long FindNumber(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? std::stoll(match[1].str()) : -1;
}

TEST_F(ProductEditorOnDisplayTest, BlocksPlayedWhileTheEditorIsOpenStayRealTimeSafe)
{
    constexpr double kSeconds = 3.0;
    constexpr double kRate = 48000.0;
    constexpr double kBlockFrames = 512.0;
    const std::string noise = home / "noise.wav";
    ASSERT_EQ(RunCommand("sox -R -n -r 48000 -b 24 -c 2 " + Quote(noise) +
                             " synth 1 pinknoise gain -12",
                         home / "sox.log"),
              0)
        << ReadText(home / "sox.log");
    const auto [width, height] =
        ReadSkinSize(GetBundle() + "/Contents/Resources/Skins/default.xml");
    // Open for the whole time, removed and attached again halfway while the blocks go on, and
    // with IN1 and Self armed halfway and the host recording from 2 s on (the take's start, its
    // time stamp and its blocks handed to the writer are the audio thread's).
    for (const char* variant : {"", " --reopen", " --param 12=1 --param 117=1 --record 2-60"})
    {
        SCOPED_TRACE(variant);
        // Strict whatever the environment says: a violation must fail the run.
        EXPECT_EQ(RunEditor("--seconds 3 --play " + Quote(noise) + variant + " --rt-watch",
                            "RT_WATCH_STRICT=1"),
                  0)
            << output << errors;
        EXPECT_NE(output.find("editor attached: " + std::to_string(width) + "x" +
                              std::to_string(height)),
                  std::string::npos)
            << output;
        // Every block played is one watched span, and the blocks kept pace with the clock.
        const long long spans = FindNumber(errors, "rt-watch: 0 violations in ([0-9]+) watched");
        EXPECT_EQ(spans, FindNumber(output, "played ([0-9]+) blocks of 512 frames"))
            << output << errors;
        EXPECT_GE(static_cast<double>(spans), kSeconds * kRate / kBlockFrames / 2.0) << errors;
        EXPECT_EQ(LinesNotStartingWith(errors, "rt-watch: "), std::vector<std::string>())
            << errors;
    }
    // The takes of the recording run, IN1's and Self's.
    long long takes = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             home.Documents() + "/Halvern Audio/Halvern's Corvex/Recordings", error))
        takes += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(takes, 2) << error.message();
}

// A closed editor must leave nothing behind: a skin, a window, a timer or a thread kept by each
// opening would grow the process by as much fifty times over. The allocator's mmap threshold is
// fixed for the run: by default glibc raises it to the largest block freed, so that the window
// images of the first closed editor come back from the heap afterwards and stay resident once,
// growth the size of the editor's images (measured 1.0 MB for a 640 x 120 skin, 2.9 MB for one
// of 1000 x 500 with 800 widgets, 4.1 MB for one of 1400 x 600 with film-strip knobs and meters)
// that no later opening adds to. With it fixed the growth from the first closing to the fiftieth
// measured 0.6 to 0.9 MB for all three (flat from the tenth opening to the four hundredth): the
// bound of 8 MB fails an opening that keeps 170 kB, less than the window image of the smallest
// of those skins.
TEST_F(ProductEditorOnDisplayTest, FiftyOpeningsLeaveNoThreadOrMemoryBehind)
{
    constexpr long long kGrowthBoundKb = 8 * 1024;
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed blocks resident in its quarantine (256 MB by default):
    // the host runs without one, so that its resident size counts what the editor keeps.
    const std::string noQuarantine = " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
                                     "quarantine_size_mb=0:thread_local_quarantine_size_kb=0\"";
#else
    const std::string noQuarantine;
#endif
    EXPECT_EQ(RunEditor("--seconds 5 --cycles 50",
                        "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072" + noQuarantine),
              0)
        << output << errors;
    EXPECT_EQ(errors, "");
    const std::string footprint = "cycles?: ([0-9]+) threads, ([0-9]+) kB resident";
    std::smatch first;
    std::smatch last;
    ASSERT_TRUE(std::regex_search(output, first, std::regex("after 1 " + footprint))) << output;
    ASSERT_TRUE(std::regex_search(output, last, std::regex("after 50 " + footprint))) << output;
    EXPECT_EQ(std::stoi(last[1].str()), std::stoi(first[1].str())) << output;
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer's allocator keeps freed memory and grows its shadow and access
    // histories with every opening (34 MB over fifty): the resident size says nothing of the
    // editor there, and the build without it judges it.
    static_cast<void>(kGrowthBoundKb);
#else
    EXPECT_LT(std::stoll(last[2].str()) - std::stoll(first[2].str()), kGrowthBoundKb) << output;
#endif
    // Each removal takes back what the view registered with the host's loop, leaving the
    // processor's main-thread timer.
    EXPECT_EQ(CountLines(output, "editor removed for reopening: 0 descriptors and 1 timers still "
                                 "registered"),
              49)
        << output;
    EXPECT_NE(output.find("handler calls: 0 descriptors and 1 timers still registered"),
              std::string::npos)
        << output;
}

} // namespace
} // namespace PluginsFilters
