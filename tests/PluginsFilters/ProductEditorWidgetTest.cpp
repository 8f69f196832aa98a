// A product skin that shows a slot's plug-in in place: the mixer's internals with the skin editor
// the product registers its elements on, a default skin whose "PLUGIN_EDITOR_WIDGET" element
// follows strip 1's first slot, and dragonfly reverb in that slot. On an X server of the test's
// own (skipped, with the reason, where Xvfb or dragonfly-reverb-vst is not installed), the skin
// opened in a host's frame (an X window of another connection): the reverb's own editor opens at
// its own size inside the skin's window and closes with the skin; a built-in effect's generic
// editor shows at its element's place. Compiled alone: Xlib's macros come last.
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/Plugin/AudioPluginConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"
#include "Mirren/Runtime/PluginFactoryRegistration.h"
#include "PluginsFilters/ProductPlugin.h"

#include "ProductEditorTestSupport.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"

// Last of the framework's headers: it includes Xlib.
#include "tests/Platform/X11/X11TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace PluginsFilters
{
namespace
{

namespace Plugin = Mirren::Audio::Plugin;

constexpr const char* kWidgetReverbPath = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
// Strip 1's first slot among the mixer's custom properties.
constexpr int kWidgetSlot = 0;
// Echo, among the built-in effects the product carries.
constexpr const char* kWidgetEchoId = "{6D7CEC42-D610-4006-AAF3-71E446A82022}";
constexpr char kWidgetSkin[] =
    "<SKIN width='960' height='400' background_color='#203040'>"
    "<PLUGIN_EDITOR_WIDGET plugin_property_id='dsp.input_property0'/></SKIN>";

// The X windows under window, at any depth.
void CollectXDescendants(Display* display, Window window, std::vector<Window>& found)
{
    for (const Window child : Platform::X11::Testing::GetXChildren(display, window))
    {
        found.push_back(child);
        CollectXDescendants(display, child, found);
    }
}

class ProductEditorWidgetTest : public Platform::X11::Testing::CX11Test
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(home.IsReady());
        // Plug-ins find their display through the environment.
        const char* const old = std::getenv("DISPLAY");
        oldDisplay = old != nullptr ? old : "";
        hadDisplay = old != nullptr;
        setenv("DISPLAY", server->GetName().c_str(), 1);
        isDisplaySet = true;
#if defined(__SANITIZE_ADDRESS__)
        // The editor and the GL libraries it loads keep memory past their unloading.
        __lsan_disable();
        isLeakCheckOff = true;
#endif
    }

    // The product's editor over the mixer, with skinText as its default skin.
    void MakeEditor(const std::string& skinText)
    {
        const std::string skin = home / "data/Skins/default.xml";
        std::filesystem::create_directories(std::filesystem::path(skin).parent_path());
        std::ofstream(skin) << skinText;
        config = std::make_unique<Plugin::TAudioPluginConfig<Plugin::Testing::CTestFilePaths>>(
            home / "data", home / "user");

        const Plugin::CAudioPluginInternalsParams params = Testing::MakeProductEditorParams();
        ASSERT_NE(params.gui, nullptr);
        internals = std::make_unique<Plugin::CAudioPluginInternalsBase>(params, *config, "VST3");
        inputs = std::make_unique<Plugin::Testing::CInputValues>(internals->GetInputParamsInfo());
        outputs =
            std::make_unique<Plugin::Testing::COutputValues>(internals->GetOutputParamsInfo());
        internals->ConnectPluginObjects(inputs.get(), outputs.get(), nullptr, nullptr);
        editor = dynamic_cast<Plugin::CAudioPluginSkinGUI*>(internals->GetGUI());
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override
    {
        if (internals != nullptr)
            internals->TearDown();
        internals.reset();
        if (frameHandle != Platform::kNoWindow)
            Platform::DestroyWindow(frameHandle);
        if (frame != 0)
        {
            XDestroyWindow(other, frame);
            XSync(other, False);
        }
        if (Platform::X11::IsOpen())
            RunUntil([] { return true; });
#if defined(__SANITIZE_ADDRESS__)
        if (isLeakCheckOff)
            __lsan_enable();
#endif
        if (hadDisplay)
            setenv("DISPLAY", oldDisplay.c_str(), 1);
        else if (isDisplaySet)
            unsetenv("DISPLAY");
        CX11Test::TearDown();
    }

    // Opens the editor in the host's frame; the skin's X window.
    unsigned long OpenEditor()
    {
        const Platform::WindowHandle parent = MakeHostFrame();
        EXPECT_NE(parent, Platform::kNoWindow);
        if (parent == Platform::kNoWindow || !editor->Open(parent))
            return 0;
        editor->SetVisible(true);
        const std::string skin = home / "data/Skins/default.xml";
        EXPECT_TRUE(editor->GetGUISkinWidget().IsLoaded(skin.c_str(), 1.0));
        return Platform::X11::GetXWindow(editor->GetNativeHandle());
    }
    // Runs until a window of the size is inside the skin's window.
    bool HasWindowOfSize(unsigned long skinWindow, const Mirren::Core::C2DSize& size)
    {
        const auto isOfSize = [&](Window window)
        {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(other, window, &attributes) &&
                   attributes.width == size.width && attributes.height == size.height;
        };
        return RunUntil(
            [&]
            {
                XSync(other, False);
                std::vector<Window> inSkin;
                CollectXDescendants(other, skinWindow, inSkin);
                return std::any_of(inSkin.begin(), inSkin.end(), isOfSize);
            });
    }
    // Closes the editor; true once the host's frame is empty again.
    bool CloseEditor()
    {
        editor->Close();
        XSync(Platform::X11::GetDisplay(), False);
        return RunUntil(
            [&]
            {
                XSync(other, False);
                return HostFrameDescendants().empty();
            });
    }

    // The reverb in the mixer's slot, as the slot's load action puts it there.
    std::shared_ptr<Plugin::IAudioPlugin> LoadReverb()
    {
        Mirren::Audio::VSTHost::CVSTPluginPropertyValue value;
        EXPECT_TRUE(value.LoadPluginFromPath(kWidgetReverbPath, 0))
            << value.GetLoadFailure().c_str();
        internals->GetInputCustomProperties().GetFactory(kWidgetSlot).SetValue(value);
        return value.GetPluginReference();
    }
    // The host's editor frame: an X window of another connection, as a host program makes it,
    // wrapped for the editor to open in.
    Platform::WindowHandle MakeHostFrame()
    {
        frame = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 300, 200, 0, 0, 0);
        XMapWindow(other, frame);
        XSync(other, False);
        frameHandle = Platform::X11::WrapForeignWindow(frame);
        return frameHandle;
    }
    [[nodiscard]] std::vector<Window> HostFrameDescendants()
    {
        std::vector<Window> found;
        CollectXDescendants(other, frame, found);
        return found;
    }

    Plugin::Testing::CPluginTestHome home;
    std::unique_ptr<Plugin::TAudioPluginConfig<Plugin::Testing::CTestFilePaths>> config;
    std::unique_ptr<Plugin::CAudioPluginInternalsBase> internals;
    std::unique_ptr<Plugin::Testing::CInputValues> inputs;
    std::unique_ptr<Plugin::Testing::COutputValues> outputs;
    Window frame = 0;
    Platform::WindowHandle frameHandle = Platform::kNoWindow;
    Plugin::CAudioPluginSkinGUI* editor = nullptr;
    std::string oldDisplay;
    bool hadDisplay = false;
    bool isDisplaySet = false;
    bool isLeakCheckOff = false;
};

TEST_F(ProductEditorWidgetTest, TheReverbsEditorOpensInsideTheSkinAndClosesWithIt)
{
    if (access(kWidgetReverbPath, R_OK) != 0)
        GTEST_SKIP() << kWidgetReverbPath << " is not installed (dragonfly-reverb-vst)";
    MakeEditor(kWidgetSkin);
    ASSERT_FALSE(HasFatalFailure());
    const std::shared_ptr<Plugin::IAudioPlugin> reverb = LoadReverb();
    ASSERT_NE(reverb, nullptr);
    Plugin::IPluginEditor* const reverbEditor = reverb->GetEditor();
    ASSERT_NE(reverbEditor, nullptr) << "dragonfly has an editor of its own";

    const unsigned long skinWindow = OpenEditor();
    ASSERT_NE(skinWindow, 0u) << "the skin's window is an X child of the host's frame";

    // The slot's value reaches the skin on the editor's timers; the widget then opens the
    // reverb's editor in the skin's window.
    ASSERT_TRUE(RunUntil(
        [&]
        {
            XSync(other, False);
            return !Platform::X11::Testing::GetXChildren(other, skinWindow).empty();
        }))
        << "the reverb's window appears inside the skin's window";
    const Mirren::Core::C2DSize reverbSize = reverbEditor->GetSize();
    ASSERT_GT(reverbSize.width, 0);
    ASSERT_GT(reverbSize.height, 0);
    EXPECT_TRUE(HasWindowOfSize(skinWindow, reverbSize))
        << "no window of " << reverbSize.width << " x " << reverbSize.height << " in the skin";

    // The editor idles on the widget's timer for a while.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    ASSERT_TRUE(RunUntil([&] { return std::chrono::steady_clock::now() >= end; }));

    // Closing the skin closes the reverb's editor and takes its window away.
    EXPECT_TRUE(CloseEditor()) << HostFrameDescendants().size()
                               << " windows left in the host's frame";
    EXPECT_EQ(reverbEditor->GetSize(), Mirren::Core::C2DSize()) << "the reverb's editor is closed";
}

// A built-in effect has no editor of its own: the element's generic editor shows it, with the
// skin file the element names.
TEST_F(ProductEditorWidgetTest, ABuiltInEffectGetsTheGenericEditorInsideTheSkin)
{
    const std::string generic = home / "generic.xml";
    std::ofstream(generic) << "<SKIN width='120' height='80' background_color='#30C030'/>";
    MakeEditor("<SKIN width='300' height='200' background_color='#203040'>"
               "<PLUGIN_EDITOR_WIDGET plugin_property_id='dsp.input_property0' "
               "generic_editor_skin_path='" +
               generic + "'/></SKIN>");
    ASSERT_FALSE(HasFatalFailure());
    Mirren::Audio::PluginHost::CBuiltInPluginPropertyValue value;
    static_cast<void>(Mirren::Runtime::RegisterBuiltInPackage(kProductName, kBuiltInChannelLimit));
    ASSERT_TRUE(value.LoadBuiltIn(kWidgetEchoId));
    ASSERT_EQ(value.GetPluginReference()->GetEditor(), nullptr);
    internals->GetInputCustomProperties().GetFactory(kWidgetSlot).SetValue(value);

    ASSERT_NE(OpenEditor(), 0u);
    // The generic editor is a window of ours inside the skin's window, drawn in its pixels.
    const auto findGenericEditor = [&]
    {
        for (Platform::WindowHandle child =
                 Platform::GetWindow(editor->GetNativeHandle(), Platform::Gw::Child);
             child != Platform::kNoWindow; child = Platform::GetWindow(child, Platform::Gw::HwndNext))
        {
            Platform::CRect area;
            if (Platform::GetClientRect(child, area) && area.GetWidth() == 120 &&
                area.GetHeight() == 80)
                return child;
        }
        return Platform::kNoWindow;
    };
    EXPECT_TRUE(RunUntil([&] { return findGenericEditor() != Platform::kNoWindow; }))
        << "the generic editor shows its skin inside the product's skin";
    EXPECT_TRUE(CloseEditor());
}

// The element stands under a red strip, in the middle of the skin's width: the generic editor of
// the echo shows there on the X server, not at the skin window's corner, which stays red.
TEST_F(ProductEditorWidgetTest, TheEditorShowsAtItsElementsPlace)
{
    const std::string generic = home / "generic.xml";
    std::ofstream(generic) << "<SKIN width='120' height='80' background_color='#30C030'/>";
    MakeEditor("<SKIN width='300' height='200' background_color='#203040'>"
               "<COLUMN width='300' height='200' internal_v_align='top'>"
               "<WIDGET width='300' height='60' background_color='#C03030'/>"
               "<PLUGIN_EDITOR_WIDGET plugin_property_id='dsp.input_property0' "
               "generic_editor_skin_path='" +
               generic + "'/></COLUMN></SKIN>");
    ASSERT_FALSE(HasFatalFailure());
    Mirren::Audio::PluginHost::CBuiltInPluginPropertyValue value;
    static_cast<void>(Mirren::Runtime::RegisterBuiltInPackage(kProductName, kBuiltInChannelLimit));
    ASSERT_TRUE(value.LoadBuiltIn(kWidgetEchoId));
    internals->GetInputCustomProperties().GetFactory(kWidgetSlot).SetValue(value);

    const unsigned long skinWindow = OpenEditor();
    ASSERT_NE(skinWindow, 0u);
    const auto pixel = [&](int x, int y)
    {
        XSync(other, False);
        return Platform::X11::Testing::ReadWindowPixel(other, skinWindow, x, y);
    };
    // The editor is 120 x 80 at (90, 60).
    EXPECT_TRUE(RunUntil([&] { return pixel(150, 100) == 0x30C030; }))
        << std::hex << pixel(150, 100) << ": the editor is not at its element's place";
    EXPECT_EQ(pixel(100, 65), 0x30C030u);
    EXPECT_EQ(pixel(200, 135), 0x30C030u);
    EXPECT_EQ(pixel(10, 10), 0xC03030u) << "the strip above the element";
    EXPECT_EQ(pixel(95, 30), 0xC03030u) << "the strip above the element";
    EXPECT_EQ(pixel(60, 100), 0x203040u) << "the skin beside the element";
    EXPECT_EQ(pixel(150, 160), 0x203040u) << "the skin below the element";
    EXPECT_TRUE(CloseEditor());
}

} // namespace
} // namespace PluginsFilters
