// The editor view as a Linux host drives it, on the headless window system: the platform type,
// attaching to the host's window with the host's run loop, the size asked before attaching, the
// GUI's own size changes reaching the frame, and the view's references.
#include "MirrenExt/VST3Plugin/VST3PlugEditor.h"

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "Platform/Display.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/MirrenExt/VST3Plugin/RecordingPlugFrame.h"
#include "tests/MirrenExt/VST3Plugin/VST3TestCore.h"
#include "tests/Platform/WindowTestSupport.h"
#include "tests/Support/PluginGUIDouble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MirrenExt::VST3Plugin::Testing
{
namespace
{

using Mirren::Audio::Plugin::Testing::CPluginGUIDouble;

// On the headless window system the host's window id is one of our own windows.
Platform::WindowHandle WrapPlugEditorTestParent(unsigned long hostWindow)
{
    // The editor gets this function through its constructor and uses it to turn the id a host
    // passes into a window handle. It undoes the cast in MakeHostWindow, so a handle that went out
    // as a void* comes back unchanged.
    return static_cast<Platform::WindowHandle>(hostWindow);
}

} // namespace

// A component standing for the processor: counts the view's references.
class CPlugEditorTestComponent : public Steinberg::FUnknown
{
public:
    // Refuses every interface, and clears the out pointer first so that a caller never goes on
    // with a stale one.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return static_cast<Steinberg::uint32>(++refs); }
    Steinberg::uint32 PLUGIN_API release() override
    {
        // Nothing is deleted at zero: the component is a fixture member, so the count is only a
        // record for the tests to read.
        return static_cast<Steinberg::uint32>(--refs);
    }
    // The one reference to start with stands for the owner. A living view brings it to 2, and the
    // view's last release must bring it back to 1.
    int refs = 1;
};

// The views are plain pointers the fixture does not track, while the GUI, frame and component they
// point to are its members. Each test therefore has to release its view before it returns, or the
// view would be left pointing at destroyed objects.
class VST3PlugEditorTest : public Platform::Testing::CWindowTest
{
protected:
    // A new view; released by the test.
    CVST3PlugEditor* MakeView(Mirren::Audio::Plugin::IPluginGUI* forGUI)
    {
        return new CVST3PlugEditor(forGUI, &component, &WrapPlugEditorTestParent);
    }
    // Makes a top-level window and passes its handle as the void* that attached() takes from a
    // host.
    void* MakeHostWindow()
    {
        const Platform::WindowHandle window = MakeWindow(Platform::Style::Popup, Platform::kNoWindow);
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
    }

    CPluginGUIDouble gui;
    CRecordingPlugFrame frame;
    CPlugEditorTestComponent component;
};

TEST_F(VST3PlugEditorTest, OnlyTheX11EmbedTypeIsSupported)
{
    CVST3PlugEditor* const view = MakeView(&gui);
    // The near misses matter here: "X11Embed" is a prefix of the accepted name and
    // "X11EmbedWindowIDs" has one character more, so only a comparison of the whole string passes.
    // The null row requires a refusal without reading the pointer.
    const struct
    {
        const char* type;
        Steinberg::tresult expected;
    } cases[] = {
        {"X11EmbedWindowID", Steinberg::kResultOk},
        {"HWND", Steinberg::kInvalidArgument},
        {"NSView", Steinberg::kInvalidArgument},
        {"", Steinberg::kInvalidArgument},
        {"X11Embed", Steinberg::kInvalidArgument},
        {"X11EmbedWindowIDs", Steinberg::kInvalidArgument},
        {nullptr, Steinberg::kInvalidArgument},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type != nullptr ? c.type : "null");
        EXPECT_EQ(view->isPlatformTypeSupported(c.type), c.expected);
    }
    view->release();
}

TEST_F(VST3PlugEditorTest, AttachingFailsWithoutShowingAnything)
{
    // Each row spoils one condition of an attach that would otherwise succeed. Only the wrong type
    // counts as a bad argument; a GUI that will not open and a missing frame or run loop give
    // kResultFalse.
    struct CAttachFailureCase
    {
        const char* name;
        const char* type;
        bool refuses;
        bool hasFrame;
        bool hasRunLoop;
        Steinberg::tresult expected;
    };
    const CAttachFailureCase cases[] = {
        {"unsupported type", "HWND", false, true, true, Steinberg::kInvalidArgument},
        {"GUI refuses to open", "X11EmbedWindowID", true, true, true, Steinberg::kResultFalse},
        {"frame without run loop", "X11EmbedWindowID", false, true, false, Steinberg::kResultFalse},
        {"no frame", "X11EmbedWindowID", false, false, true, Steinberg::kResultFalse},
    };
    for (const CAttachFailureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new GUI and frame for each row keep one failure from colouring the next. Both are
        // declared before the view is made and outlive it, since the view is released at the end
        // of the loop body.
        CPluginGUIDouble failing;
        failing.refusesToOpen = c.refuses;
        CRecordingPlugFrame host;
        host.hasRunLoop = c.hasRunLoop;
        CVST3PlugEditor* const view = MakeView(&failing);
        // In the "no frame" row the host object exists but is never given to the view, so its
        // hasRunLoop value plays no part.
        if (c.hasFrame)
            view->setFrame(&host);
        EXPECT_EQ(view->attached(MakeHostWindow(), c.type), c.expected);
        EXPECT_FALSE(failing.isVisible);
        EXPECT_FALSE(failing.isOpen);
        // Nothing of the view stays with the host's loop.
        EXPECT_TRUE(host.runLoop.events.empty());
        // The row where the GUI refuses to open is the telling one: its frame does offer a run
        // loop, so whatever was registered before the failure must have been taken out again.
        EXPECT_TRUE(host.runLoop.timers.empty());
        view->release();
    }
}

TEST_F(VST3PlugEditorTest, SizeAskedBeforeAttachingOpensTheGUIHidden)
{
    CVST3PlugEditor* const view = MakeView(&gui);
    EXPECT_EQ(view->getSize(nullptr), Steinberg::kResultFalse);
    // Starts at 5 on all sides so that the zeros below prove that left and top are written too,
    // not just right and bottom.
    Steinberg::ViewRect size(5, 5, 5, 5);
    ASSERT_EQ(view->getSize(&size), Steinberg::kResultOk);
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    // 320 x 200 is the size the GUI double has when nothing has resized it. With the origin at 0,
    // right and bottom equal width and height.
    EXPECT_EQ(size.right, 320);
    EXPECT_EQ(size.bottom, 200);
    // The GUI needs a parent to open and the host has given none yet, so the size query opens it
    // in some other window. That window has to stay hidden, or merely asking the size would flash
    // something on the screen.
    EXPECT_NE(gui.parent, Platform::kNoWindow);
    EXPECT_FALSE(Platform::IsWindowVisible(gui.parent));
    EXPECT_FALSE(gui.isVisible);
    view->release();

    // A view over no GUI can still be made and released; it just has no size to give.
    CVST3PlugEditor* const withoutGUI = MakeView(nullptr);
    EXPECT_EQ(withoutGUI->getSize(&size), Steinberg::kResultFalse);
    withoutGUI->release();
}

TEST_F(VST3PlugEditorTest, GUISizeChangesReachTheFrameOnceSet)
{
    CVST3PlugEditor* const view = MakeView(&gui);
    // Opened (hidden) by the size query, as hosts do before attaching.
    Steinberg::ViewRect size;
    ASSERT_EQ(view->getSize(&size), Steinberg::kResultOk);
    // No frame is set yet, so this change has nobody to go to.
    gui.Resize({400, 250});
    EXPECT_TRUE(frame.resizes.empty());
    view->setFrame(&frame);
    gui.Resize({500, 300});
    // Exactly one entry, the 500 x 300 one: the earlier change to 400 x 250 is not kept and
    // replayed when the frame arrives.
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_EQ(frame.resizes[0].left, 0);
    EXPECT_EQ(frame.resizes[0].top, 0);
    EXPECT_EQ(frame.resizes[0].right, 500);
    EXPECT_EQ(frame.resizes[0].bottom, 300);
    view->release();
    // The view no longer listens.
    gui.Resize({600, 300});
    // The GUI outlives the view here, so a listener left registered would be called on a destroyed
    // object. The count staying at 1 shows that the frame heard nothing more.
    EXPECT_EQ(frame.resizes.size(), 1u);
}

// A zoom that makes the editor larger than the screen's work area (150 % of the product's skin
// on a 1600x1000 screen whose bottom 40 px are a panel's) asks the host's frame for a size within
// the work area less what surrounds the editor (the host's window frame and title bar), and the
// size the host reads back is the same; a size within it goes as it is. The size the host gives
// is taken.
TEST_F(VST3PlugEditorTest, ZoomedSizesAreAskedOfTheFrameWithinTheWorkAreaLessTheFrame)
{
    // Any monitors already there are dropped first, so that the work area set below is the only
    // one the view can find.
    Platform::Headless::RemoveMonitors();
    const Platform::MonitorHandle monitor = Platform::Headless::AddMonitor({0, 0, 1600, 1000}, 96);
    ASSERT_TRUE(Platform::SetMonitorWorkArea(monitor, {0, 0, 1600, 960}));
    for (const std::uint32_t hostStyle : {Platform::Style::Popup, Platform::Style::OverlappedWindow})
    {
        SCOPED_TRACE(hostStyle == Platform::Style::Popup ? "frameless" : "framed");
        CPluginGUIDouble zoomed;
        CRecordingPlugFrame host;
        CVST3PlugEditor* const view = MakeView(&zoomed);
        // The host window is much smaller than the sizes asked for below. A 1180 x 720 request
        // passing unchanged therefore shows that the limit comes from the work area and not from
        // the window's present size.
        const Platform::WindowHandle hostWindow =
            MakeWindow(hostStyle, Platform::kNoWindow, {100, 20, 500, 300});
        Platform::CRect outer;
        Platform::CRect client;
        ASSERT_TRUE(Platform::GetWindowRect(hostWindow, outer));
        ASSERT_TRUE(Platform::GetClientRect(hostWindow, client));
        // Outer size less client size is what the window's frame takes. If it took 16 px of width,
        // the room would be 1600 - 16 = 1584; a window without a frame leaves the full 1600 x 960.
        const int roomWidth = 1600 - (outer.GetWidth() - client.GetWidth());
        const int roomHeight = 960 - (outer.GetHeight() - client.GetHeight());
        if (hostStyle != Platform::Style::Popup)
        {
            // Makes sure the framed pass really has something to subtract; without it, both passes
            // could test the same numbers.
            ASSERT_LT(roomHeight, 960 - 10) << "a frame with a title bar";
        }
        // The zoom kept from the last session: the size the host reads before attaching is the
        // GUI's, and once the screen is known it is asked again within it.
        zoomed.Resize({1770, 1080});
        Steinberg::ViewRect before;
        ASSERT_EQ(view->getSize(&before), Steinberg::kResultOk);
        EXPECT_EQ(before.getWidth(), 1770);
        view->setFrame(&host);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow)),
                                 "X11EmbedWindowID"),
                  Steinberg::kResultOk);
        // The frame was set before attaching, so the corrected size has somewhere to go, and it is
        // asked for once only.
        ASSERT_EQ(host.resizes.size(), 1u);
        EXPECT_EQ(host.resizes[0].getWidth(), roomWidth);
        EXPECT_EQ(host.resizes[0].getHeight(), roomHeight);
        // Width and height are limited separately: 1180 x 1080 keeps its width and loses only
        // height. The last two rows test the edge, where the exact room passes as it is and one
        // pixel more in each direction comes back to it.
        const struct
        {
            Mirren::Core::C2DSize asked;
            int width;
            int height;
        } cases[] = {
            {{1770, 1080}, roomWidth, roomHeight},
            {{1180, 1080}, 1180, roomHeight},
            {{1180, 720}, 1180, 720},
            {{roomWidth, roomHeight}, roomWidth, roomHeight},
            {{roomWidth + 1, roomHeight + 1}, roomWidth, roomHeight},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.asked.width) + "x" + std::to_string(c.asked.height));
            host.resizes.clear();
            zoomed.Resize(c.asked);
            ASSERT_EQ(host.resizes.size(), 1u);
            EXPECT_EQ(host.resizes[0].getWidth(), c.width);
            EXPECT_EQ(host.resizes[0].getHeight(), c.height);
            Steinberg::ViewRect size;
            ASSERT_EQ(view->getSize(&size), Steinberg::kResultOk);
            EXPECT_EQ(size.getWidth(), c.width);
            EXPECT_EQ(size.getHeight(), c.height);
            // Plays the host's half of the exchange by handing the agreed size back to the view,
            // so the next row starts from a settled size.
            EXPECT_EQ(view->onSize(&host.resizes[0]), Steinberg::kResultOk);
        }
        // Width 0 with height 10: one empty dimension is enough for a refusal.
        Steinberg::ViewRect empty(0, 0, 0, 10);
        EXPECT_EQ(view->onSize(&empty), Steinberg::kInvalidArgument);
        EXPECT_EQ(view->removed(), Steinberg::kResultOk);
        view->release();
    }
}

TEST_F(VST3PlugEditorTest, RemovedThenAttachedElsewhereReopensThere)
{
    CVST3PlugEditor* const view = MakeView(&gui);
    view->setFrame(&frame);
    void* const first = MakeHostWindow();
    ASSERT_EQ(view->attached(first, "X11EmbedWindowID"), Steinberg::kResultOk);
    // Once attached, the GUI sits directly in the host's window.
    EXPECT_EQ(gui.parent, WrapPlugEditorTestParent(reinterpret_cast<std::uintptr_t>(first)));
    EXPECT_TRUE(gui.isVisible);
    EXPECT_FALSE(frame.runLoop.events.empty());
    // Removing closes the GUI and takes the view's handlers out of the host's loop, but the test
    // still holds its reference, so the same view can be attached again.
    EXPECT_EQ(view->removed(), Steinberg::kResultOk);
    EXPECT_FALSE(gui.isOpen);
    EXPECT_TRUE(frame.runLoop.events.empty());
    EXPECT_TRUE(frame.runLoop.timers.empty());

    void* const second = MakeHostWindow();
    // Cleared so that the list compared below holds the second attach alone: one Open, then the
    // show, in that order.
    gui.calls.clear();
    ASSERT_EQ(view->attached(second, "X11EmbedWindowID"), Steinberg::kResultOk);
    EXPECT_EQ(gui.parent, WrapPlugEditorTestParent(reinterpret_cast<std::uintptr_t>(second)));
    EXPECT_EQ(gui.calls, (std::vector<std::string>{"Open", "SetVisible(true)"}));
    EXPECT_EQ(view->removed(), Steinberg::kResultOk);
    view->release();
}

TEST_F(VST3PlugEditorTest, ReferencesAndInterfaces)
{
    CVST3PlugEditor* const view = MakeView(&gui);
    // The fixture's own reference plus the one the new view takes.
    EXPECT_EQ(component.refs, 2);
    void* asked = nullptr;
    ASSERT_EQ(view->queryInterface(Steinberg::IPlugView::iid, &asked), Steinberg::kResultOk);
    EXPECT_EQ(asked, static_cast<Steinberg::IPlugView*>(view));
    ASSERT_EQ(view->queryInterface(Steinberg::FUnknown::iid, &asked), Steinberg::kResultOk);
    // A refused query must null the pointer, which still holds the view from the query before, and
    // must add no reference.
    EXPECT_EQ(view->queryInterface(Steinberg::IPlugFrame::iid, &asked), Steinberg::kNoInterface);
    EXPECT_EQ(asked, nullptr);
    // The two successful queries raised the view's count from 1 to 3, so the releases return 2 and
    // then 1.
    EXPECT_EQ(view->release(), 2u);
    EXPECT_EQ(view->release(), 1u);
    // These calls come while the last reference is still held; after the next release the view is
    // gone.
    EXPECT_EQ(view->canResize(), Steinberg::kNotImplemented);
    EXPECT_EQ(view->onSize(nullptr), Steinberg::kInvalidArgument);
    EXPECT_EQ(view->release(), 0u);
    EXPECT_EQ(component.refs, 1);
}

// The keys a host offers the view are not the editor's (its boxes get theirs from the window
// system): each answers that the view did not use it, so that the host acts on it (Space, Ctrl+S).
TEST_F(VST3PlugEditorTest, TheKeysAHostOffersGoBackToTheHost)
{
    CVST3PlugEditor* const view = MakeView(&gui);
    ASSERT_EQ(view->setFrame(&frame), Steinberg::kResultOk);
    ASSERT_EQ(view->attached(MakeHostWindow(), "X11EmbedWindowID"), Steinberg::kResultOk);
    // Plain characters with key code 0; 1 << 3 is the Ctrl bit for the Ctrl+S row. The view is
    // attached first, so the answers are those of an open editor.
    const struct
    {
        Steinberg::char16 key;
        Steinberg::int16 keyCode;
        Steinberg::int16 modifiers;
    } kKeys[] = {{u' ', 0, 0}, {u's', 0, 1 << 3}, {u'\r', 0, 0}};
    for (const auto& key : kKeys)
    {
        EXPECT_EQ(view->onKeyDown(key.key, key.keyCode, key.modifiers), Steinberg::kResultFalse);
        EXPECT_EQ(view->onKeyUp(key.key, key.keyCode, key.modifiers), Steinberg::kResultFalse);
    }
    EXPECT_EQ(view->removed(), Steinberg::kResultOk);
    view->release();
}

TEST_F(VST3PlugEditorTest, TheControllerMakesAnEditorViewOnlyOverAGUI)
{
    // Declared before the plug-ins so that it outlives both of them.
    const Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const Mirren::Audio::Plugin::CPackageInfo package("Halvern Audio", "VX Corvex Test", "View");
    for (const bool hasGUI : {true, false})
    {
        SCOPED_TRACE(hasGUI ? "with GUI" : "without GUI");
        Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
        params.core = new CVST3TestCore(ETestLayouts::kChoice);
        params.packageInfo = &package;
        // The test keeps this pointer only to look at the GUI later and never deletes it; the
        // plug-in receives it through the params.
        auto* const instanceGUI = hasGUI ? new CPluginGUIDouble() : nullptr;
        params.gui = instanceGUI;
        auto* const plug = new CVST3Plug(params);
        ASSERT_EQ(plug->initialize(nullptr), Steinberg::kResultOk);
        CVST3Controller& controller = plug->GetController();
        // An unknown name and a null one give no view, whether or not there is a GUI.
        EXPECT_EQ(controller.createView("other"), nullptr);
        EXPECT_EQ(controller.createView(nullptr), nullptr);
        Steinberg::IPlugView* const view = controller.createView("editor");
        EXPECT_EQ(view != nullptr, hasGUI);
        if (view != nullptr)
        {
            Steinberg::ViewRect size;
            EXPECT_EQ(view->getSize(&size), Steinberg::kResultOk);
            EXPECT_EQ(size.right, 320);
            // The caller holds the only reference to a created view, so one release ends it and
            // must close the GUI. That is checked before the plug-in is terminated and released.
            EXPECT_EQ(view->release(), 0u);
            EXPECT_FALSE(instanceGUI->isOpen);
        }
        plug->terminate();
        // A reference the view had failed to give back would show here as a count above 0.
        EXPECT_EQ(plug->release(), 0u);
    }
}

} // namespace MirrenExt::VST3Plugin::Testing
