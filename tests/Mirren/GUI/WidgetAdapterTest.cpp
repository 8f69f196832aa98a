// Widget adapters over foreign windows: one per window, deleted exactly once after the window's
// final message also when it comes inside another message, swept with their windows restored
// and their pending commands dropped; the adapter's own invoker; the native window functions.
#include "Mirren/GUI/WidgetAdapter.h"

#include "GuiTestSupport.h"

#include "Mirren/Core/Command.h"
#include "Mirren/GUI/AdapterRegistry.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/ModuleIdentity.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/Win32ThreadInvokerBase.h"
#include "Mirren/GUI/WindowProperties.h"
#include "Mirren/System/ThreadInvoker.h"

#include "Platform/Headless/MessageSpy.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Mirren::GUI
{
namespace
{

using Platform::WindowHandle;

constexpr const char* kSelfDestroyingClass = "AdapterSelfDestroyingWindow";
// The self-destroying class destroys its window while it handles this message.
constexpr Platform::MessageId kDestroyYourself = Platform::Msg::User + 5;

// Destroys the window in the middle of handling a message. DestroyWindow sends Destroy and
// NcDestroy before it returns, so both are nested inside the outer message.
Platform::LResult SelfDestroyingProcedure(WindowHandle window, Platform::MessageId message,
    Platform::WParam wParam, Platform::LParam lParam)
{
    if (message == kDestroyYourself)
    {
        Platform::DestroyWindow(window);
        // A distinct result, so that a test can tell that this branch ran and that its answer got
        // back to the sender even though the window is gone.
        return 5;
    }
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

class CAdapterTestCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// Counts its runs and its deletion.
class CTrackedCommand final : public Core::ICommand
{
public:
    // The counters belong to the test and are held by reference, so the deletion can still be
    // counted once the command itself no longer exists.
    CTrackedCommand(int& runs, int& deletions) : runs(runs), deletions(deletions) {}
    ~CTrackedCommand() override { ++deletions; }
    void Execute() override { ++runs; }

private:
    int& runs;
    int& deletions;
};

// Records the messages an adapter's native events carry, reading the adapter each time: a
// deleted adapter would show under the address sanitizer.
class CNativeEventsRecorder final : public Core::TIArgCommand<const IEvent&>
{
public:
    // Holds a plain reference, so the adapter must be alive for each event that arrives.
    explicit CNativeEventsRecorder(CWidgetAdapter& adapter) : adapter(adapter) {}
    void Execute(const IEvent& event) override
    {
        ids.push_back(event.GetNativeEvent()->GetMessageId());
        // The answer matters less than the read itself, which touches the adapter's memory. The
        // entries run parallel to ids.
        isCreated.push_back(adapter.IsCreated());
    }
    CWidgetAdapter& adapter;
    std::vector<std::uint32_t> ids;
    std::vector<bool> isCreated;
};

class WidgetAdapterTest : public Testing::CGuiTest
{
protected:
    // Registers the class under the same module that MakeSelfDestroying passes, because a window
    // class is looked up by name and module together.
    void SetUp() override
    {
        CGuiTest::SetUp();
        Platform::CWindowClass selfDestroying;
        selfDestroying.procedure = &SelfDestroyingProcedure;
        selfDestroying.module = Platform::GetThisModule();
        selfDestroying.name = kSelfDestroyingClass;
        ASSERT_TRUE(Platform::RegisterClass(selfDestroying));
    }

    static WindowHandle MakeSelfDestroying()
    {
        return Platform::CreateWindowEx(0, kSelfDestroyingClass, "", Platform::Style::Popup, 0, 0,
            20, 20, Platform::kNoWindow, 0, Platform::GetThisModule(), nullptr);
    }
};

// The first lookup creates the adapter and later ones return the same object. Handles without a
// window give null and must not leave an entry in the registry.
TEST_F(WidgetAdapterTest, AForeignWindowHasOneAdapterAndBadHandlesNone)
{
    const WindowHandle window = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 40,
        30);
    IWidget* const widget = GetWidgetForWindow(window);
    ASSERT_NE(dynamic_cast<CWidgetAdapter*>(widget), nullptr);
    EXPECT_EQ(GetWidgetForWindow(window), widget);
    EXPECT_EQ(AdapterRegistry::GetCount(), 1);
    EXPECT_EQ(widget->GetNativeHandle(), window);
    EXPECT_EQ(widget->GetSize(), Core::C2DSize(40, 30));

    // The adapter is deleted within this call, with no pumping needed; the widget pointer must not
    // be used from here on.
    Platform::DestroyWindow(window);
    EXPECT_EQ(AdapterRegistry::GetCount(), 0);
    EXPECT_EQ(GetWidgetForWindow(window), nullptr);
    EXPECT_EQ(GetWidgetForWindow(Platform::kNoWindow), nullptr);
    // Neither failed lookup added an entry.
    EXPECT_EQ(AdapterRegistry::GetCount(), 0);
}

TEST_F(WidgetAdapterTest, AForeignParentWindowIsReachedThroughItsAdapter)
{
    const WindowHandle parent = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 40,
        40);
    const WindowHandle child = MakeWindow(Platform::Style::Child, parent, 0, 0, 10, 10);
    IWidget* const childWidget = GetWidgetForWindow(child);
    ASSERT_NE(childWidget, nullptr);
    // Nobody has asked for the parent's adapter yet, so it is created on demand here. The direct
    // lookup below then finds the same object.
    IWidget* const parentWidget = childWidget->GetParentWidget();
    ASSERT_NE(dynamic_cast<CWidgetAdapter*>(parentWidget), nullptr);
    EXPECT_EQ(parentWidget->GetNativeHandle(), parent);
    EXPECT_EQ(GetWidgetForWindow(parent), parentWidget);
    // The chain ends at a popup without an owner.
    EXPECT_EQ(parentWidget->GetParentWidget(), nullptr);
}

// The adapter may not be deleted while one of the window's messages is still being handled. In the
// nested pass NcDestroy comes inside another message, so the deletion has to wait until that outer
// one has finished.
TEST_F(WidgetAdapterTest, TheAdapterGoesOnceAfterTheOutermostFinalMessage)
{
    // Destroyed from outside, and from inside the window's handling of another message.
    for (const bool isNested : {false, true})
    {
        SCOPED_TRACE(isNested);
        const WindowHandle window = MakeSelfDestroying();
        auto* const adapter = dynamic_cast<CWidgetAdapter*>(GetWidgetForWindow(window));
        ASSERT_NE(adapter, nullptr);
        CAdapterTestCounter deleted;
        // Neither listener is removed, because the adapter is deleted before they go out of scope.
        adapter->GetDeleteEvents().AddListener(deleted);
        CNativeEventsRecorder recorder(*adapter);
        adapter->GetNativeEvents().AddListener(recorder);

        if (isNested)
            EXPECT_EQ(Platform::SendMessage(window, kDestroyYourself, 0, 0), 5);
        else
            Platform::DestroyWindow(window);

        EXPECT_FALSE(Platform::IsWindow(window));
        // Exactly once in both passes, and already done when the outermost call returns.
        EXPECT_EQ(deleted.count, 1);
        EXPECT_EQ(AdapterRegistry::GetCount(), 0);
        // The final message comes before the outer one ends; the adapter outlived both.
        std::vector<std::uint32_t> expected{Platform::Msg::Destroy, Platform::Msg::NcDestroy};
        // The outer message starts first but is recorded last, since native events are raised
        // after the window has handled the message. The nested pass therefore expects Destroy,
        // NcDestroy, kDestroyYourself.
        if (isNested)
            expected.push_back(kDestroyYourself);
        std::vector<std::uint32_t> seen;
        // Other messages also arrive during destruction, so only the expected ids are kept, in the
        // order in which they came.
        for (const std::uint32_t id : recorder.ids)
            if (std::find(expected.begin(), expected.end(), id) != expected.end())
                seen.push_back(id);
        EXPECT_EQ(seen, expected);
    }
}

// Uses two windows with different procedures, so that each must get back its own and not just a
// common default.
TEST_F(WidgetAdapterTest, TheSweepRestoresEachWindowAndDropsPendingCommandsUnrun)
{
    const WindowHandle windows[] = {
        MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 10, 10),
        MakeSelfDestroying(),
    };
    int runs = 0;
    int deletions = 0;
    for (const WindowHandle window : windows)
    {
        IWidget* const widget = GetWidgetForWindow(window);
        ASSERT_NE(widget, nullptr);
        // Passing true hands the heap command over to the invoker, which then has to delete it
        // whether it runs or not. Nothing is pumped before the sweep, so both commands are still
        // pending.
        EXPECT_TRUE(widget->GetThreadInvoker().Post(new CTrackedCommand(runs, deletions), true));
    }
    ASSERT_EQ(AdapterRegistry::GetCount(), 2);

    AdapterRegistry::DetachAndDeleteAll();
    EXPECT_EQ(AdapterRegistry::GetCount(), 0);
    EXPECT_EQ(deletions, 2);
    // Pumped after the sweep, so a message left in the queue would have its chance to run a
    // dropped command.
    Platform::Headless::Pump();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Platform::GetWindowProcedure(windows[0]), &Platform::DefWindowProc);
    EXPECT_EQ(Platform::GetWindowProcedure(windows[1]), &SelfDestroyingProcedure);
    for (const WindowHandle window : windows)
    {
        // The sweep takes away the adapters and leaves the windows alive, whereas deleting a
        // single live adapter destroys its window.
        EXPECT_TRUE(Platform::IsWindow(window));
        // Looks up an existing widget only. GetWidgetForWindow would create a new adapter here and
        // so hide whether the old one is gone.
        EXPECT_EQ(GetWidgetFromHandle(window), nullptr);
    }
    // The windows work on without adapters.
    EXPECT_EQ(Platform::SendMessage(windows[1], kDestroyYourself, 0, 0), 5);
}

TEST_F(WidgetAdapterTest, CommandsTravelThroughTheAdaptersHiddenWindowOnly)
{
    const WindowHandle window = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 10,
        10);
    IWidget* const widget = GetWidgetForWindow(window);
    ASSERT_NE(widget, nullptr);
    CAdapterTestCounter command;
    // Starts watching before the post, so that it sees every window that receives the invoke
    // message.
    Platform::Headless::CMessageSpy spy;
    // Passing false leaves the command with the test, as it lives on the stack.
    ASSERT_TRUE(widget->GetThreadInvoker().Post(&command, false));
    Platform::Headless::Pump();
    EXPECT_EQ(command.count, 1);
    const std::vector<WindowHandle> carriers = spy.GetWindows(kInvokeMessage);
    // A single carrier that is not the foreign window but is owned by it: the foreign procedure
    // does not get to see a message it knows nothing about.
    ASSERT_EQ(carriers.size(), 1u);
    EXPECT_NE(carriers[0], window);
    EXPECT_EQ(Platform::GetWindow(carriers[0], Platform::Gw::Owner), window);
}

TEST_F(WidgetAdapterTest, DeletingALiveAdapterDestroysItsWindow)
{
    const WindowHandle window = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 10,
        10);
    // The reverse of the usual order, in which the window goes first. The destruction that this
    // starts must not lead to a second deletion of the same adapter.
    delete dynamic_cast<CWidgetAdapter*>(GetWidgetForWindow(window));
    EXPECT_EQ(AdapterRegistry::GetCount(), 0);
    EXPECT_FALSE(Platform::IsWindow(window));
}

TEST_F(WidgetAdapterTest, ZOrderFunctionsPlaceTheFirstWindow)
{
    using Function = bool (*)(WindowHandle, WindowHandle);
    // All cases share one signature with two windows, and the lambdas ignore the one they do not
    // need. As they capture nothing, they convert to plain function pointers.
    const struct
    {
        const char* name;
        Function function;
        // Indexes into the siblings made A, B, C from the top; the order after the call.
        std::vector<int> order;
    } kCases[] = {
        {"A above C", [](WindowHandle a, WindowHandle c) { return SetWindowAbove(a, c); },
            {1, 0, 2}},
        {"A below C", [](WindowHandle a, WindowHandle c) { return SetWindowBelow(a, c); },
            {1, 2, 0}},
        {"A to the bottom", [](WindowHandle a, WindowHandle) { return SetWindowToBottom(a); },
            {1, 2, 0}},
        {"C to the top", [](WindowHandle, WindowHandle c) { return SetWindowToTop(c); },
            {2, 0, 1}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const WindowHandle parent = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0,
            50, 50);
        // Each new child goes below its siblings: A, B, C from the top.
        WindowHandle siblings[3];
        for (WindowHandle& sibling : siblings)
            sibling = MakeWindow(Platform::Style::Child, parent, 0, 0, 5, 5);
        // Fixes the starting order: B goes to the top and then A above it, which gives A, B, C.
        ASSERT_TRUE(SetWindowToTop(siblings[1]));
        ASSERT_TRUE(SetWindowToTop(siblings[0]));
        // Passes A and C. Placing A directly above C, for example, turns A, B, C into B, A, C,
        // which reads 1, 0, 2 as indexes.
        EXPECT_TRUE(c.function(siblings[0], siblings[2]));
        std::vector<int> order;
        // Walks the children from the top down and turns each handle into its index among the
        // siblings.
        for (WindowHandle child = Platform::GetWindow(parent, Platform::Gw::Child);
             child != Platform::kNoWindow;
             child = Platform::GetWindow(child, Platform::Gw::HwndNext))
            order.push_back(static_cast<int>(std::find(std::begin(siblings), std::end(siblings),
                child) - std::begin(siblings)));
        EXPECT_EQ(order, c.order);
        Platform::DestroyWindow(parent);
    }
}

// The system places a window behind a given one, so going above another means going behind its
// predecessor. The top child has none, and the call must then move the window to the top.
TEST_F(WidgetAdapterTest, AboveTheTopChildMeansOnTop)
{
    const WindowHandle parent = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 50,
        50);
    const WindowHandle a = MakeWindow(Platform::Style::Child, parent, 0, 0, 5, 5);
    const WindowHandle b = MakeWindow(Platform::Style::Child, parent, 0, 0, 5, 5);
    ASSERT_TRUE(SetWindowToTop(b));
    // Confirms that b has no sibling above it before the call under test.
    ASSERT_EQ(Platform::GetWindow(parent, Platform::Gw::Child), b);
    EXPECT_TRUE(SetWindowAbove(a, b));
    EXPECT_EQ(Platform::GetWindow(parent, Platform::Gw::Child), a);
}

TEST_F(WidgetAdapterTest, SmallFunctions)
{
    // A null handle must be accepted without any effect.
    DestroyNativeWindow(Platform::kNoWindow);
    const WindowHandle window = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 5,
        5);
    DestroyNativeWindow(window);
    EXPECT_FALSE(Platform::IsWindow(window));
    // The unique name is the module's prefix, two colons and the given name, in that order.
    EXPECT_EQ(std::string(MakeModuleUniqueName("Name").c_str()),
        std::string(GetModulePrefix()) + "::Name");
}

} // namespace
} // namespace Mirren::GUI
