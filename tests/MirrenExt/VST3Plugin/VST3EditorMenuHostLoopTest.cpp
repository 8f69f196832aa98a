// The editor view in a host's window on an X server, driven by the offline host's run loop as a
// Linux host drives it: a menu opened from a message the host's loop delivered leaves that loop
// running (the host's own timer keeps firing while the menu is open), and the host closing the
// editor while the menu is open closes the menu first, answering no choice.
#include "MirrenExt/VST3Plugin/VST3PlugEditor.h"

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/MirrenExt/VST3Plugin/VST3TestCore.h"
#include "tests/Support/PluginGUIDouble.h"
#include "tools/vst3-host/EditorFrame.h"
#include "tools/vst3-host/EditorRunLoop.h"

// After every header of ours: Xlib's macros come with it.
#include "tests/Platform/X11/X11TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace MirrenExt::VST3Plugin::Testing
{
namespace
{

using Platform::X11::Testing::CDisplayVariable;
using Platform::X11::Testing::CXvfbServer;

constexpr const char* kOwnerClass = "VST3EditorMenuOwnerTestWindow";
constexpr Platform::MessageId kOpenMenu = 0x0400 + 21;
constexpr std::uintptr_t kRescueTimer = 5;

// What a control of the editor does on a right click: shows its menu and waits for the answer.
Platform::MenuHandle shownMenu = Platform::kNoMenu;
int answer = -1;
bool isMenuOver = false;
std::chrono::steady_clock::time_point rescueAt;

Platform::LResult OwnerProcedure(Platform::WindowHandle window, Platform::MessageId id,
                                 Platform::WParam wParam, Platform::LParam lParam)
{
    if (id == kOpenMenu)
    {
        answer = Platform::TrackPopupMenu(shownMenu, Platform::Tpm::ReturnCmd, 200, 200, 0, window,
                                          nullptr);
        isMenuOver = true;
        return 0;
    }
    // Should the menu hold the thread, the test closes it in time (and fails).
    if (id == Platform::Msg::Timer && wParam == kRescueTimer &&
        std::chrono::steady_clock::now() > rescueAt)
        for (const Platform::WindowHandle menu :
             Platform::X11::Testing::FindShownWindows(Platform::X11::kMenuWindowClass))
            Platform::DestroyWindow(menu);
    return Platform::DefWindowProc(window, id, wParam, lParam);
}

// A timer of the host's own (its meters, its transport), beside the editor's registrations.
class CHostTimer final : public Steinberg::Linux::ITimerHandler
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    void PLUGIN_API onTimer() override { ++calls; }

    int calls = 0;
};

// The host's window on a server of the test's, the plug-in and its view attached there, driven
// by the offline host's loop; everything made is taken down again, whatever the test found.
class VST3EditorMenuHostLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!CXvfbServer::IsInstalled())
            GTEST_SKIP() << "Xvfb is not installed (package xvfb): the X11 tests are skipped";
        std::string reason;
        ASSERT_TRUE(server.Start(reason)) << reason;
        display = std::make_unique<CDisplayVariable>(server.GetName());
        host = XOpenDisplay(server.GetName().c_str());
        ASSERT_NE(host, nullptr);
        Corvex::Testing::TolerateXErrors(host);
        hostWindow = XCreateSimpleWindow(host, DefaultRootWindow(host), 40, 40, 480, 320, 0, 0,
                                         WhitePixel(host, DefaultScreen(host)));
        XMapWindow(host, hostWindow);
        XSync(host, False);

        ASSERT_TRUE(home.IsReady());
        Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
        params.core = new CVST3TestCore(ETestLayouts::kChoice);
        params.packageInfo = &package;
        params.gui = new Mirren::Audio::Plugin::Testing::CPluginGUIDouble();
        plug = new CVST3Plug(params);
        ASSERT_EQ(plug->initialize(&frame), Steinberg::kResultOk);
        view = new CVST3PlugEditor(plug->GetGUI(), static_cast<Steinberg::Vst::IComponent*>(plug));
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow)),
                                 "X11EmbedWindowID"),
                  Steinberg::kResultOk);
        isAttached = true;
        ASSERT_TRUE(Platform::X11::IsOpen());
    }

    void TearDown() override
    {
        if (owner != Platform::kNoWindow)
            Platform::DestroyWindow(owner);
        if (shownMenu != Platform::kNoMenu)
            Platform::DestroyMenu(shownMenu);
        shownMenu = Platform::kNoMenu;
        if (view != nullptr)
        {
            if (isAttached)
                view->removed();
            view->setFrame(nullptr);
            EXPECT_EQ(view->release(), 0u);
        }
        if (plug != nullptr)
        {
            plug->terminate();
            EXPECT_EQ(plug->release(), 0u);
        }
        if (Platform::X11::IsOpen())
            Platform::X11::Close();
        if (host != nullptr)
        {
            XDestroyWindow(host, hostWindow);
            XSync(host, False);
            Corvex::Testing::ForgetXErrors(host);
            XCloseDisplay(host);
        }
    }

    CXvfbServer server;
    std::unique_ptr<CDisplayVariable> display;
    Display* host = nullptr;
    Window hostWindow = 0;
    const Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    const Mirren::Audio::Plugin::CPackageInfo package{"Halvern Audio", "VX Corvex Test", "Menu"};
    Corvex::VST3Host::CEditorRunLoop loop;
    Corvex::VST3Host::CEditorFrame frame{loop, [](int, int) { return true; }};
    CVST3Plug* plug = nullptr;
    CVST3PlugEditor* view = nullptr;
    bool isAttached = false;
    Platform::WindowHandle owner = Platform::kNoWindow;
};

TEST_F(VST3EditorMenuHostLoopTest, AMenuLeavesTheHostsLoopRunningAndClosesWithTheEditor)
{
    CHostTimer hostTimer;
    ASSERT_EQ(loop.registerTimer(&hostTimer, 10), Steinberg::kResultOk);
    Platform::CWindowClass ownerClass;
    ownerClass.procedure = &OwnerProcedure;
    ownerClass.module = Platform::GetThisModule();
    ownerClass.name = kOwnerClass;
    static_cast<void>(Platform::RegisterClass(ownerClass));
    owner = Platform::CreateWindowEx(
        0, kOwnerClass, "", Platform::Style::Popup | Platform::Style::Visible, 600, 100, 100, 100,
        Platform::kNoWindow, 0, Platform::GetThisModule(), nullptr);
    ASSERT_NE(owner, Platform::kNoWindow);
    shownMenu = Platform::CreatePopupMenu();
    Platform::CMenuItemInfo item;
    item.mask = Platform::Miim::FType | Platform::Miim::Id | Platform::Miim::String;
    item.type = Platform::Mft::String;
    item.id = 1;
    std::string text = "MIDI Learn";
    item.text = text.data();
    ASSERT_TRUE(Platform::InsertMenuItem(shownMenu, 0, true, item));
    answer = -1;
    isMenuOver = false;
    rescueAt = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    Platform::SetTimer(owner, kRescueTimer, 20);

    // The host's loop runs until the menu is on the screen, then 300 ms more.
    Platform::PostMessage(owner, kOpenMenu, 0, 0);
    const auto isMenuShown = []
    { return !Platform::X11::Testing::FindShownWindows(Platform::X11::kMenuWindowClass).empty(); };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!isMenuShown() && !isMenuOver && std::chrono::steady_clock::now() < limit)
        loop.RunOnce(20);
    ASSERT_TRUE(isMenuShown()) << "the host's loop never saw the menu open";
    const int callsAtShowing = hostTimer.calls;
    const auto shownAt = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - shownAt < std::chrono::milliseconds(300))
        loop.RunOnce(20);
    EXPECT_GE(hostTimer.calls - callsAtShowing, 5)
        << "the host's 10 ms timer while the menu was open for 300 ms";
    EXPECT_TRUE(isMenuShown());
    EXPECT_FALSE(isMenuOver);

    // The host closes the editor: the menu goes first, with no choice.
    isAttached = false;
    ASSERT_EQ(view->removed(), Steinberg::kResultOk);
    EXPECT_TRUE(isMenuOver);
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(isMenuShown());
    Platform::KillTimer(owner, kRescueTimer);
    loop.unregisterTimer(&hostTimer);
}

} // namespace
} // namespace MirrenExt::VST3Plugin::Testing
