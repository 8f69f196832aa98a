// The editor of a hosted VST3 plug-in over the tests' own bundle, reached as the plug-in's
// editor: attaching to and removing from a hosting window (through a child window of the view's
// size), the sizes the view asks for and the parent's DPI context they are announced in, a view
// that fails to attach or embeds otherwise, and the view's run-loop timer and descriptor served on
// the GUI thread of the headless desktop.
#include "Mirren/Audio/PluginHost/VST3Host/VST3EditorAdapter.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Dpi.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/TestBundle/RecordedBundle.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <pthread.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace Mirren::Audio::VST3Host::EditorTests
{

using namespace Testing;

constexpr const char* kHostingClass = "VST3EditorHostingWindow";

// A top-level window of the test's, as the window that hosts an editor.
Platform::WindowHandle MakeHostingWindow()
{
    Platform::CWindowClass existing;
    if (!Platform::GetClassInfo(kHostingClass, Platform::GetThisModule(), existing))
    {
        Platform::CWindowClass windowClass;
        windowClass.procedure = &Platform::DefWindowProc;
        windowClass.module = Platform::GetThisModule();
        windowClass.name = kHostingClass;
        if (!Platform::RegisterClass(windowClass))
            return Platform::kNoWindow;
    }
    return Platform::CreateWindowEx(0, kHostingClass, "", Platform::Style::Popup, 0, 0, 800, 600,
                                    Platform::kNoWindow, 0, Platform::GetThisModule(), nullptr);
}

Core::C2DSize ClientSize(Platform::WindowHandle window)
{
    Platform::CRect client;
    Platform::GetClientRect(window, client);
    return Core::C2DSize(client.GetWidth(), client.GetHeight());
}

// The editor adapter behind a plug-in's editor, null without one.
CVST3EditorAdapter* EditorAdapterOf(CVST3PluginAdapter& adapter)
{
    return dynamic_cast<CVST3EditorAdapter*>(adapter.GetEditor());
}

// Records the calling thread's DPI context each time the size changes.
class CContextListener final : public Core::ICommand
{
public:
    void Execute() override { contexts.push_back(Platform::GetThreadDpiAwarenessContext()); }
    std::vector<Platform::DpiAwarenessContext> contexts;
};

class VST3EditorAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        ASSERT_NE(bundle.record, nullptr);
        adapter = LoadVST3Plugin(bundle.path.c_str(), ClassId(kSingle));
        ASSERT_NE(adapter, nullptr);
        ASSERT_NE(adapter->GetEditor(), nullptr);
        editor = EditorAdapterOf(*adapter);
        ASSERT_NE(editor, nullptr);
        hosting = MakeHostingWindow();
        ASSERT_NE(hosting, Platform::kNoWindow);
        bundle.Clear();
    }
    void TearDown() override
    {
        adapter.reset();
        Platform::Headless::Reset();
    }

    CRecordedBundle bundle{kMainBundle};
    std::unique_ptr<CVST3PluginAdapter> adapter;
    CVST3EditorAdapter* editor = nullptr;
    Platform::WindowHandle hosting = Platform::kNoWindow;
};

TEST_F(VST3EditorAdapterTest, OpeningTwiceRemovesOnceAndAttachesAgain)
{
    // Driven as the hosting window drives any plug-in's editor.
    Plugin::IPluginEditor& pluginEditor = *adapter->GetEditor();
    Graphics::IConst2DSize& sizeFace = pluginEditor;
    CCountingListener sizes;
    sizeFace.GetSizeEvents().AddListener(sizes);
    ASSERT_TRUE(pluginEditor.Open(hosting));
    EXPECT_EQ(editor->GetParentWindow(), static_cast<uint64_t>(hosting));
    EXPECT_EQ(sizeFace.GetSize(), Core::C2DSize(400, 300));
    EXPECT_EQ(sizes.count.load(), 1);
    // The view is given a child of the hosting window, of its size; headless its handle stands
    // in for an X window id.
    const Platform::WindowHandle first = editor->GetViewParent();
    EXPECT_EQ(Platform::GetParent(first), hosting);
    EXPECT_EQ(bundle.record->viewParent, static_cast<unsigned long>(first));
    EXPECT_EQ(ClientSize(first), Core::C2DSize(400, 300));
    // Hosted views keep their scale; idle time changes nothing.
    EXPECT_FALSE(pluginEditor.SetScale(2.0));
    pluginEditor.Idle();
    EXPECT_EQ(sizeFace.GetSize(), Core::C2DSize(400, 300));
    EXPECT_EQ(bundle.Count("View.onSize"), 0);
    ASSERT_TRUE(pluginEditor.Open(hosting));
    EXPECT_EQ(bundle.Count("View.attached"), 2);
    EXPECT_EQ(bundle.Count("View.removed"), 1);
    // The first child went with the first attachment.
    EXPECT_FALSE(Platform::IsWindow(first));
    const Platform::WindowHandle second = editor->GetViewParent();
    EXPECT_EQ(bundle.record->viewParent, static_cast<unsigned long>(second));
    pluginEditor.Close();
    EXPECT_EQ(bundle.Count("View.removed"), 2);
    EXPECT_EQ(sizeFace.GetSize(), Core::C2DSize(0, 0));
    EXPECT_FALSE(Platform::IsWindow(second));
    EXPECT_EQ(editor->GetViewParent(), Platform::kNoWindow);
    EXPECT_EQ(Platform::GetWindow(hosting, Platform::Gw::Child), Platform::kNoWindow);
    // Closing a closed editor removes nothing.
    pluginEditor.Close();
    EXPECT_EQ(bundle.Count("View.removed"), 2);
    // Without a hosting window there is nothing to attach to, and the view hears nothing.
    EXPECT_FALSE(pluginEditor.Open(Platform::kNoWindow));
    EXPECT_EQ(bundle.Count("View.attached"), 2);
    EXPECT_EQ(editor->GetParentWindow(), 0u);
    sizeFace.GetSizeEvents().RemoveListener(sizes);
}

// The hosting window's owner destroys it (and the view's parent with it) before closing the
// editor: closing still removes the view once.
TEST_F(VST3EditorAdapterTest, ClosingAfterTheHostingWindowWentRemovesTheView)
{
    ASSERT_TRUE(editor->Open(hosting));
    const Platform::WindowHandle child = editor->GetViewParent();
    Platform::DestroyWindow(hosting);
    EXPECT_FALSE(Platform::IsWindow(child));
    editor->Close();
    EXPECT_EQ(bundle.Count("View.removed"), 1);
    EXPECT_EQ(editor->GetViewParent(), Platform::kNoWindow);
}

TEST_F(VST3EditorAdapterTest, ResizeRequestsOfItsOwnViewOnly)
{
    ASSERT_TRUE(editor->Open(hosting));
    CCountingListener sizes;
    editor->GetSizeEvents().AddListener(sizes);
    Steinberg::IPlugFrame* frame = nullptr;
    ASSERT_EQ(editor->queryInterface(Steinberg::IPlugFrame::iid, reinterpret_cast<void**>(&frame)),
              Steinberg::kResultOk);
    Steinberg::IPlugView* const otherView =
        adapter->GetController()->createView(Steinberg::Vst::ViewType::kEditor);
    ASSERT_NE(otherView, nullptr);
    Steinberg::ViewRect larger{0, 0, 640, 480};
    EXPECT_EQ(frame->resizeView(otherView, &larger), Steinberg::kInvalidArgument);
    EXPECT_EQ(frame->resizeView(nullptr, &larger), Steinberg::kInvalidArgument);
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(400, 300));
    otherView->release();

    bundle.Clear();
    Steinberg::ViewRect same{10, 10, 410, 310};
    Steinberg::IPlugView* const view = editor->GetView();
    EXPECT_EQ(frame->resizeView(view, &same), Steinberg::kResultOk);
    EXPECT_EQ(bundle.Count("View.onSize"), 0);
    EXPECT_EQ(sizes.count.load(), 0);
    EXPECT_EQ(frame->resizeView(view, nullptr), Steinberg::kInvalidArgument);
    EXPECT_EQ(frame->resizeView(view, &larger), Steinberg::kResultOk);
    EXPECT_EQ(bundle.Count("View.onSize"), 1);
    EXPECT_EQ(sizes.count.load(), 1);
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(640, 480));
    // The view's parent takes the size; the hosting window is its owner's to size.
    EXPECT_EQ(ClientSize(editor->GetViewParent()), Core::C2DSize(640, 480));
    EXPECT_EQ(ClientSize(hosting), Core::C2DSize(800, 600));
    frame->release();
    editor->GetSizeEvents().RemoveListener(sizes);
}

// The parent window is made by a per-monitor-aware thread; the GUI thread itself is unaware.
// With the DPI entry points the size is announced in the parent's context, without them in the
// thread's own; either way the thread's context is as before once resizeView returns.
TEST_F(VST3EditorAdapterTest, ResizesAreAnnouncedInTheParentWindowsDpiContext)
{
    const char* const className = "VST3EditorParent";
    Platform::CWindowClass windowClass;
    windowClass.procedure = &Platform::DefWindowProc;
    windowClass.module = Platform::GetThisModule();
    windowClass.name = className;
    ASSERT_TRUE(Platform::RegisterClass(windowClass));
    const struct
    {
        bool hasDpiSupport;
        Platform::DpiAwarenessContext announcedIn;
    } kCases[] = {{true, Platform::DpiContext::PerMonitorAware},
                  {false, Platform::DpiContext::Unaware}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.hasDpiSupport);
        Platform::Headless::SetDpiSupport(true);
        Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
        const Platform::WindowHandle parent =
            Platform::CreateWindowEx(0, className, "", Platform::Style::Popup, 0, 0, 400, 300,
                                     Platform::kNoWindow, 0, Platform::GetThisModule(), nullptr);
        ASSERT_NE(parent, Platform::kNoWindow);
        Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::Unaware);
        Platform::Headless::SetDpiSupport(c.hasDpiSupport);

        ASSERT_TRUE(editor->Open(parent));
        CContextListener listener;
        editor->GetSizeEvents().AddListener(listener);
        // The view keeps the size it was given last; ask for a new one.
        const Core::C2DSize opened = editor->GetSize();
        Steinberg::ViewRect larger{0, 0, opened.width + 100, opened.height + 50};
        EXPECT_EQ(editor->resizeView(editor->GetView(), &larger), Steinberg::kResultOk);
        editor->GetSizeEvents().RemoveListener(listener);
        EXPECT_EQ(listener.contexts, std::vector<Platform::DpiAwarenessContext>{c.announcedIn});
        EXPECT_EQ(Platform::GetThreadDpiAwarenessContext(), Platform::DpiContext::Unaware);
        editor->Close();
        Platform::DestroyWindow(parent);
    }
    Platform::Headless::SetDpiSupport(true);
}

TEST_F(VST3EditorAdapterTest, TimerAndDescriptorRunOnTheGUIThreadWhileAttached)
{
    ASSERT_TRUE(editor->Open(hosting));
    ASSERT_EQ(bundle.Count("View.registered"), 1);
    ASSERT_GE(bundle.record->viewDescriptor, 0);
    Platform::Headless::AdvanceClock(10);
    Platform::Headless::Pump();
    EXPECT_EQ(bundle.Count("View.timer"), 1);
    EXPECT_EQ(bundle.record->timerThread, static_cast<unsigned long>(pthread_self()));
    const uint64_t one = 1;
    ASSERT_EQ(write(bundle.record->viewDescriptor, &one, sizeof(one)),
              static_cast<ssize_t>(sizeof(one)));
    Platform::Headless::Pump();
    EXPECT_EQ(bundle.Count("View.descriptor"), 1);
    EXPECT_EQ(bundle.record->descriptorThread, static_cast<unsigned long>(pthread_self()));

    // Removed with the view: the timer runs no more.
    editor->Close();
    Platform::Headless::AdvanceClock(100);
    Platform::Headless::Pump();
    EXPECT_EQ(bundle.Count("View.timer"), 1);
}

TEST(VST3EditorAdapterLoadTest, ViewsThatFailToAttachOrEmbedOtherwise)
{
    Platform::Headless::Reset();
    CRecordedBundle bundle(kMainBundle);
    ASSERT_NE(bundle.record, nullptr);
    const Platform::WindowHandle hosting = MakeHostingWindow();
    ASSERT_NE(hosting, Platform::kNoWindow);
    {
        const auto split = LoadVST3Plugin(bundle.path.c_str(), ClassId(kSplit));
        ASSERT_NE(split, nullptr);
        CVST3EditorAdapter* const splitEditor = EditorAdapterOf(*split);
        ASSERT_NE(splitEditor, nullptr);
        EXPECT_FALSE(splitEditor->Open(hosting));
        // The parent and the view's own window stay until Close, which removes the view.
        EXPECT_EQ(splitEditor->GetParentWindow(), static_cast<uint64_t>(hosting));
        EXPECT_TRUE(Platform::IsWindow(splitEditor->GetViewParent()));
        splitEditor->Close();
        EXPECT_EQ(bundle.Count("View.removed"), 1);
        EXPECT_EQ(Platform::GetWindow(hosting, Platform::Gw::Child), Platform::kNoWindow);

        const auto category = LoadVST3Plugin(bundle.path.c_str(), ClassId(kCategory));
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(category->GetEditor(), nullptr);
        EXPECT_EQ(bundle.Count("Category Controller.createView"), 1);
    }
    // Every view goes, and before its controller is terminated.
    EXPECT_EQ(bundle.Count("View.destroy"), 2);
    const std::string log = bundle.Log();
    EXPECT_LT(log.find("View.destroy"), log.find("Split Controller.terminate"));
    Platform::Headless::Reset();
}

} // namespace Mirren::Audio::VST3Host::EditorTests
