// A slot's editor window on a display (an Xvfb of the test's own): dragonfly reverb's own editor
// opens in the window's X window, is idled by the window's timer and closes with it.
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Audio/PluginHost/PluginEditorWindow.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"

#include "tests/Platform/X11/X11TestSupport.h"

#include <chrono>
#include <memory>
#include <cstdlib>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Platform::X11::Testing
{
namespace
{

// Opens a real plug-in editor inside CPluginEditorWindow and watches it from the X server's side.
// The fixture points the display variable at the test's own server before a module is loaded and
// restores things in reverse order. The test then attaches the editor, waits for its child window,
// keeps the event loop running for a while and detaches it again.
constexpr const char* kSlotEditorReverbPath = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
constexpr auto kSlotEditorIdleTime = std::chrono::milliseconds(300);

class VSTSlotEditorDisplayTest : public CX11Test
{
protected:
    // A skip or failure in the base set-up does not leave this override by itself, so it is
    // checked before the server is used.
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        display = std::make_unique<CDisplayVariable>(server->GetName());
#if defined(__SANITIZE_ADDRESS__)
        // The editor and the GL libraries it loads keep memory past their unloading.
        __lsan_disable();
#endif
    }
    void TearDown() override
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        // Dropped before the base class tears down, while the server it names is still there.
        display.reset();
        CX11Test::TearDown();
    }

    std::unique_ptr<CDisplayVariable> display;
};

TEST_F(VSTSlotEditorDisplayTest, TheReverbsEditorOpensIdlesAndClosesInTheEditorWindow)
{
    if (access(kSlotEditorReverbPath, R_OK) != 0)
        GTEST_SKIP() << kSlotEditorReverbPath << " is not installed (dragonfly-reverb-vst)";
    Mirren::Audio::VSTHost::CVSTPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPluginFromPath(kSlotEditorReverbPath, 0));
    Mirren::Audio::Plugin::IPluginEditor* const editor = value.GetPluginReference()->GetEditor();
    ASSERT_NE(editor, nullptr);

    {
        // Declared after the value and in its own scope, so the window goes away while the plug-in
        // that owns the editor still exists.
        Mirren::Audio::PluginHost::CPluginEditorWindow window(nullptr);
        ASSERT_TRUE(window.AttachEditor(editor, nullptr, kNoWindow, false));
        ASSERT_TRUE(window.IsEditorOpen());
        const unsigned long xid = GetXWindow(window.GetNativeHandle());
        ASSERT_NE(xid, 0u);
        // The child window may appear late, so events are run until the server lists one.
        ASSERT_TRUE(RunUntil([&] { return !GetXChildren(other, xid).empty(); }))
            << "the editor's window appears in the editor window";
        EXPECT_GT(editor->GetSize().width, 0);
        EXPECT_EQ(window.GetClientSize(), editor->GetSize());
        const auto end = std::chrono::steady_clock::now() + kSlotEditorIdleTime;
        // The condition is just the elapsed time, so events and timers keep running for 300 ms
        // with the editor open.
        ASSERT_TRUE(RunUntil([&] { return std::chrono::steady_clock::now() >= end; }));

        // Attaching null detaches the editor. The result is false because no editor is open
        // afterwards, not because the call failed.
        EXPECT_FALSE(window.AttachEditor(nullptr, nullptr, kNoWindow, false));
        EXPECT_FALSE(window.IsEditorOpen());
        EXPECT_FALSE(window.IsCreated());
    }
    XSync(other, False);
    // A closed editor reports an empty size, where the open one had a width above 0.
    EXPECT_EQ(editor->GetSize(), Mirren::Core::C2DSize());
}

} // namespace
} // namespace Platform::X11::Testing
