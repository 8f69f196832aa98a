// Hosted VST2 editors on a display (an Xvfb of the test's own): the test effect's editor made as
// a real X window inside the hosting window's native child, resized through the host callback and
// closed, and a Debian plug-in's editor opened, idled and closed. A screenshot of each is written
// beside the test effects for a look by eye.
#include "Mirren/Audio/PluginHost/VSTHost/VSTEditorAdapter.h"

#include "Mirren/Core/Command.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/TestEffectModule.h"

#include "tests/Platform/X11/X11TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Platform::X11::Testing
{

namespace VSTEditorDisplayTestDetail
{

using Mirren::Audio::VSTHost::CVSTEditorAdapter;
using Mirren::Audio::VSTHost::Testing::CTestEffectModule;
using Mirren::Core::C2DSize;

constexpr const char* kDebianEditorPath = "/usr/lib/vst/3BandEQ-vst.so";

// The hosting window's part while it lives: its native child takes the editor's size whenever
// it changes.
class CHostingWindowSizer : public Mirren::Core::ICommand
{
public:
    CHostingWindowSizer(WindowHandle window, CVSTEditorAdapter& editor)
        : window(window), editor(editor)
    {
        editor.GetSizeEvents().AddListener(*this);
    }
    CHostingWindowSizer(const CHostingWindowSizer&) = delete;
    CHostingWindowSizer& operator=(const CHostingWindowSizer&) = delete;
    ~CHostingWindowSizer() override { editor.GetSizeEvents().RemoveListener(*this); }

    void Execute() override
    {
        ++count;
        const C2DSize size = editor.GetSize();
        if (size.width > 0 && size.height > 0)
            MoveWindow(window, 0, 0, size.width, size.height);
    }

    int count = 0;

private:
    WindowHandle window;
    CVSTEditorAdapter& editor;
};

C2DSize ReadServerSize(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    return {attributes.width, attributes.height};
}

// What the server shows of the window, its children included, as a PNG beside the test effects.
bool WriteScreenshot(Display* display, Window window, const char* name)
{
    const C2DSize size = ReadServerSize(display, window);
    XImage* const image =
        size.width > 0 ? XGetImage(display, window, 0, 0, static_cast<unsigned>(size.width),
                                   static_cast<unsigned>(size.height), AllPlanes, ZPixmap)
                       : nullptr;
    if (image == nullptr)
        return false;
    cairo_surface_t* const surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
    cairo_surface_flush(surface);
    unsigned char* const data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < size.height; ++y)
    {
        auto* const row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < size.width; ++x)
            row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    }
    cairo_surface_mark_dirty(surface);
    const std::string path = std::string(CORVEX_VST_TEST_EFFECTS_DIR) + "/" + name;
    const bool isWritten = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    XDestroyImage(image);
    if (isWritten)
        std::printf("screenshot: %s\n", path.c_str());
    return isWritten;
}

// While it lives, what this thread allocates is no leak to the leak checker: a plug-in's editor
// and the GL libraries it loads keep memory past their unloading, which we cannot free.
class CForeignAllocationsIgnored
{
public:
    CForeignAllocationsIgnored()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    CForeignAllocationsIgnored(const CForeignAllocationsIgnored&) = delete;
    CForeignAllocationsIgnored& operator=(const CForeignAllocationsIgnored&) = delete;
    ~CForeignAllocationsIgnored()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
};

// The host's window is another program's (as a plug-in's editor parent is); the hosting window
// is our wrapper of it, and the editor's parent a native child made in the wrapper.
class VSTEditorDisplayTest : public CX11Test
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        foreign = XCreateSimpleWindow(other, DefaultRootWindow(other), 40, 40, 640, 480, 0, 0,
            WhitePixel(other, DefaultScreen(other)));
        XMapWindow(other, foreign);
        XSync(other, False);
        wrapper = WrapForeignWindow(foreign);
        ASSERT_NE(wrapper, kNoWindow);
        made.push_back(wrapper);
        // Nothing asks for its X window before the editor opens: the adapter must make it known
        // to the server before the effect's connection refers to it.
        editorParent = MakeWindow(Style::Child | Style::Visible, {0, 0, 100, 100}, wrapper);
        ASSERT_NE(editorParent, kNoWindow);
    }

    void TearDown() override
    {
        if (other != nullptr && foreign != 0)
            XDestroyWindow(other, foreign);
        CX11Test::TearDown();
    }

    Window foreign = 0;
    WindowHandle wrapper = kNoWindow;
    WindowHandle editorParent = kNoWindow;
};

} // namespace VSTEditorDisplayTestDetail

using namespace VSTEditorDisplayTestDetail;
using Platform::X11::Testing::GetXChildren;

TEST_F(VSTEditorDisplayTest, TheTestEffectsEditorIsAnXWindowInItsParentResizedAndClosed)
{
    CTestEffectModule module;
    module.record->script.flags = effFlagsHasEditor;
    std::strncpy(module.record->script.displayName, server->GetName().c_str(),
        sizeof(module.record->script.displayName) - 1);
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    CVSTEditorAdapter* const editor = adapter->GetEditorAdapter();
    ASSERT_NE(editor, nullptr);
    CHostingWindowSizer sizer(editorParent, *editor);

    ASSERT_TRUE(editor->Open(editorParent));
    const unsigned long parentXid = GetXWindow(editorParent);
    ASSERT_NE(parentXid, 0u);
    EXPECT_EQ(static_cast<unsigned long>(module.record->editorParent), parentXid);
    const Window editorWindow = module.record->editorWindow;
    ASSERT_NE(editorWindow, 0u);
    XSync(other, False);
    EXPECT_EQ(GetXChildren(other, parentXid), std::vector<Window>{editorWindow});
    EXPECT_EQ(editor->GetSize(), C2DSize(400, 300));
    EXPECT_EQ(sizer.count, 1);
    ASSERT_TRUE(RunUntil([&] { return ReadServerSize(other, parentXid) == C2DSize(400, 300); }));
    EXPECT_EQ(ReadServerPixel(editorWindow, 200, 150), 0x3060C0u);

    // The user enlarges the editor: the effect asks the host for the room, the hosting window's
    // native child follows on the server.
    module.record->script.editorWidth = 520;
    module.record->script.editorHeight = 360;
    editor->Idle();
    EXPECT_EQ(module.record->sizeWindowAnswer, 1);
    EXPECT_EQ(editor->GetSize(), C2DSize(520, 360));
    EXPECT_EQ(sizer.count, 2);
    ASSERT_TRUE(RunUntil([&] { return ReadServerSize(other, parentXid) == C2DSize(520, 360); }));
    EXPECT_EQ(ReadServerSize(other, editorWindow), C2DSize(520, 360));
    EXPECT_EQ(ReadServerPixel(editorWindow, 510, 350), 0x3060C0u);
    EXPECT_TRUE(WriteScreenshot(other, foreign, "vst-test-effect-editor.png"));

    editor->Close();
    EXPECT_EQ(module.record->editCloseCount, 1);
    EXPECT_EQ(module.record->editorWindow, 0u);
    XSync(other, False);
    EXPECT_TRUE(GetXChildren(other, parentXid).empty());
    EXPECT_EQ(editor->GetSize(), C2DSize());
}

TEST_F(VSTEditorDisplayTest, AParentWithoutAnXWindowIsRefusedWithNothingSent)
{
    CTestEffectModule module;
    module.record->script.flags = effFlagsHasEditor;
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    CVSTEditorAdapter* const editor = adapter->GetEditorAdapter();
    ASSERT_NE(editor, nullptr);
    // A child of our own top-level window is drawn in that window's pixels: no X window of its
    // own that another program's window could live in.
    const WindowHandle topLevel = MakeWindow(Style::OverlappedWindow, {0, 0, 300, 200});
    const WindowHandle inner = MakeWindow(Style::Child | Style::Visible, {0, 0, 50, 50}, topLevel);
    ASSERT_EQ(GetXWindow(inner), 0u);
    for (const WindowHandle parent : {inner, kNoWindow})
    {
        EXPECT_FALSE(editor->Open(parent));
        EXPECT_FALSE(editor->IsOpen());
    }
    EXPECT_EQ(module.record->editOpenCount, 0);
    EXPECT_EQ(module.record->editGetRectCalls, 0);
    adapter.reset();
    EXPECT_EQ(module.record->editCloseCount, 0);
}

TEST_F(VSTEditorDisplayTest, ADebianPluginsEditorOpensIdlesAndCloses)
{
    if (access(kDebianEditorPath, R_OK) != 0)
        GTEST_SKIP() << kDebianEditorPath << " is not installed (package dpf-plugins-vst)";
    const CDisplayVariable display(server->GetName());
    const CForeignAllocationsIgnored foreignAllocations;
    Mirren::Core::CCharString reason;
    auto adapter = Mirren::Audio::VSTHost::LoadVSTPlugin(kDebianEditorPath, 0, &reason);
    ASSERT_NE(adapter, nullptr) << reason.c_str();
    CVSTEditorAdapter* const editor = adapter->GetEditorAdapter();
    ASSERT_NE(editor, nullptr);
    CHostingWindowSizer sizer(editorParent, *editor);

    ASSERT_TRUE(editor->Open(editorParent));
    const unsigned long parentXid = GetXWindow(editorParent);
    const C2DSize size = editor->GetSize();
    EXPECT_GT(size.width, 0);
    EXPECT_GT(size.height, 0);
    // The editor's window appears in the parent, which has the editor's size on the server.
    ASSERT_TRUE(RunUntil([&] {
        editor->Idle();
        return !GetXChildren(other, parentXid).empty() &&
            ReadServerSize(other, parentXid) == editor->GetSize();
    }));
    for (int round = 0; round < 10; ++round)
        editor->Idle();
    XSync(other, False);
    EXPECT_TRUE(WriteScreenshot(other, foreign, "vst-debian-editor.png"));

    editor->Close();
    XSync(other, False);
    ASSERT_TRUE(RunUntil([&] { return GetXChildren(other, parentXid).empty(); }));
    EXPECT_EQ(editor->GetSize(), C2DSize());
}

} // namespace Platform::X11::Testing
