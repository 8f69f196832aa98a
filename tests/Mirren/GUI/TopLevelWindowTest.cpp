// Top-level windows: stored state applied at creation, the owner checks, attaching and detaching,
// the content widget and fitting to it, timers, the modal loop with the owner disabled, and
// visibility and enabled state changed from another thread.
#include "ChildWindowTestSupport.h"
#include "GuiTestSupport.h"

#include "Mirren/Core/Command.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Mirren/GUI/WidgetEventsTarget.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Mirren/GUI/WindowProperties.h"
#include "Mirren/System/TimerProvider.h"
#include "Platform/Dpi.h"
#include "Platform/Focus.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include <thread>

namespace Mirren::GUI
{
namespace
{

using Platform::WindowHandle;
using System::Testing::CFunctionCommand;

// A framed popup of a test class; an events target may replace the window's own.
class CTestTopLevelWindow final : public CWindow
{
public:
    // The base call's result goes back unchanged, so a refused owner or a refused create event
    // reaches the test as false. The style leaves out Visible: whether a window shows after
    // creation comes from its stored state.
    bool Create(WindowHandle owner) override
    {
        return CreateNativeWindow(owner, {"::_Mirren_GUI_TopLevelTestClass_", 0,
                                             Platform::Style::Popup | Platform::Style::Caption |
                                                 Platform::Style::ThickFrame,
                                             0});
    }
    // Reads the pointer at each call, so a test can swap or clear the target between two creations
    // of the same object.
    [[nodiscard]] IWidgetEventsTarget& GetWidgetEventsTarget() override
    {
        return eventsTarget != nullptr ? *eventsTarget : CWindow::GetWidgetEventsTarget();
    }

    // Not owned. Null means the window's own target; any other target must outlive its use by the
    // window.
    IWidgetEventsTarget* eventsTarget = nullptr;
};

// Counts its runs.
class CTopLevelCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// Runs a function for each native message of one id that the window processed.
class CTopLevelMessageListener final : public Core::TIArgCommand<const IEvent&>
{
public:
    // The function is kept by value, but what it captures by reference must live as long as the
    // listener stays registered.
    CTopLevelMessageListener(Platform::MessageId id, std::function<void()> run)
        : id(id), run(std::move(run))
    {
    }
    // Events without a native message are skipped before the id is read. Nothing of the event is
    // touched after run returns, so run may destroy the window that sent it.
    void Execute(const IEvent& event) override
    {
        const INativeEvent* const native = event.GetNativeEvent();
        if (native != nullptr && native->GetMessageId() == id)
            run();
    }

private:
    Platform::MessageId id;
    std::function<void()> run;
};

// The windows are locals of the test bodies and die before the fixture's members, which lets a
// member listener stay registered on a window to its end.
class TopLevelWindowTest : public Testing::CGuiTest
{
protected:
    // A shown plain popup to own windows.
    static WindowHandle MakeOwner()
    {
        return MakeWindow(Platform::Style::Popup | Platform::Style::Visible, Platform::kNoWindow,
            500, 500, 100, 100);
    }

    // Once the thread waits, posts the window a message whose handler destroys it.
    void DestroyFromAHandler(CWindow& window)
    {
        // Kept in the fixture because the caller has no listener to remove. A second call frees
        // the previous listener, so the window that holds it must be gone by then.
        destroyer = std::make_unique<CTopLevelMessageListener>(
            kDestroyMessage, [&] { window.Destroy(); });
        window.GetNativeEvents().AddListener(*destroyer);
        // Call this before RunModal, which blocks. Posting, rather than destroying right here,
        // makes the destruction happen inside the window's own message handling. The handle is
        // read when the callback runs, not when it is registered.
        Platform::Headless::WhenIdle(
            [&] { Platform::PostMessage(window.GetNativeHandle(), kDestroyMessage, 0, 0); });
    }

    // Kept apart from App + 7 and App + 8, which the EndModal test uses for its own messages.
    static constexpr Platform::MessageId kDestroyMessage = Platform::Msg::App + 9;
    std::unique_ptr<CTopLevelMessageListener> destroyer;

    // Call it for a layered window only, since a window without layered attributes has no alpha to
    // read. The check is an EXPECT because a Google Test ASSERT cannot stand in a function that
    // returns a value.
    static std::uint8_t ReadAlpha(WindowHandle window)
    {
        std::uint8_t alpha = 0;
        EXPECT_TRUE(Platform::GetLayeredWindowAttributes(window, nullptr, &alpha, nullptr));
        return alpha;
    }
};

// Every setter runs while there is no native window, so the values read from the native handle
// afterwards can only have come from the stored state.
TEST_F(TopLevelWindowTest, StateSetBeforeCreationAppliesToTheCreatedWindow)
{
    for (const bool isVisible : {true, false})
    {
        SCOPED_TRACE(isVisible);
        CTestTopLevelWindow window;
        window.SetTitle("Mixer");
        window.SetSize({200, 100});
        window.SetPosition({30, 40});
        window.SetOpacity(0.5F);
        window.SetVisible(isVisible);
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
        const WindowHandle native = window.GetNativeHandle();
        EXPECT_EQ(Platform::GetWindowText(native), "Mixer");
        EXPECT_EQ(GetOuterSize(native), (Core::C2DSize{200, 100}));
        EXPECT_EQ(GetFrameOrigin(native), (Core::C2DPoint{30, 40}));
        EXPECT_TRUE(window.IsTranslucent());
        // 0.5 of 255 is 127.5, and the fraction is dropped rather than rounded up to 128.
        EXPECT_EQ(ReadAlpha(native), 127);
        EXPECT_EQ(window.IsShown(), isVisible);
        // The handle must lead back to this very object, so creation has to attach the two.
        EXPECT_EQ(GetWindowFromHandle(native), static_cast<IWindow*>(&window));
    }
}

// 144 dpi is 1.5 times 96, so a logical 200 x 100 becomes 300 x 150 pixels, while GetSize converts
// back to the logical size.
TEST_F(TopLevelWindowTest, TheStoredSizeIsLogicalAtCreationAbove96Dpi)
{
    UseOneMonitorAt144Dpi();
    // Must come before creation, because a window takes its awareness from the thread that creates
    // it. An unaware window would report a scaled rectangle instead of real pixels.
    Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
    CTestTopLevelWindow window;
    window.SetSize({200, 100});
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    Platform::CRect rect;
    ASSERT_TRUE(Platform::GetWindowRect(window.GetNativeHandle(), rect));
    EXPECT_EQ(rect.GetWidth(), 300);
    EXPECT_EQ(rect.GetHeight(), 150);
    EXPECT_EQ(window.GetSize(), (Core::C2DSize{200, 100}));
}

// Counts WindowPosChanging, which comes ahead of a native move, so a count of zero means that no
// move was even tried. Comparing positions alone would miss a needless call.
TEST_F(TopLevelWindowTest, MovingToWhereTheWindowIsOrByNothingDoesNotMoveIt)
{
    CTestTopLevelWindow window;
    window.SetPosition({10, 10});
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    int positionChanges = 0;
    CTopLevelMessageListener spy(Platform::Msg::WindowPosChanging, [&] { ++positionChanges; });
    window.GetNativeEvents().AddListener(spy);

    window.SetPosition({10, 10});
    window.MoveBy({0, 0});
    EXPECT_EQ(positionChanges, 0);

    // From 10, 10 the offset 5, 7 leads to 15, 17, with a single native move for both axes.
    window.MoveBy({5, 7});
    EXPECT_EQ(positionChanges, 1);
    EXPECT_EQ(window.GetPosition(), (Core::C2DPoint{15, 17}));
    window.SetPosition({40, 50});
    EXPECT_EQ(positionChanges, 2);
    EXPECT_EQ(GetFrameOrigin(window.GetNativeHandle()), (Core::C2DPoint{40, 50}));
    // The spy is declared after the window and dies before it, so it has to leave the list while
    // both still exist.
    window.GetNativeEvents().RemoveListener(spy);
}

// Each case starts from a fresh window at 0.25 and sets its opacity twice. The stored value, the
// layered style, the alpha and the number of notifications must then agree.
TEST_F(TopLevelWindowTest, OpacityClampsAndSetsTheLayeredStyle)
{
    struct Case
    {
        float opacity;
        float stored;
        bool isLayered;
        // -1 marks a case without a layered style, where the alpha is not read. Otherwise it is
        // the opacity times 255 with the fraction dropped: 0.25 gives 63.75 and so 63.
        int alpha;
        // Counts both calls together; 1 means that the repeated call stayed silent.
        int notifications;
    };
    // A NaN leaves the window as it was.
    const Case cases[] = {{0.5F, 0.5F, true, 127, 1}, {1.0F, 1.0F, false, -1, 1},
        {1.5F, 1.0F, false, -1, 1}, {-0.5F, 0.0F, true, 0, 1},
        {std::numeric_limits<float>::quiet_NaN(), 0.25F, true, 63, 0}};
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.opacity);
        CTestTopLevelWindow window;
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
        // Starts translucent, so that 1.0 has a layered style to remove.
        window.SetOpacity(0.25F);
        ASSERT_TRUE(window.IsTranslucent());
        // Registered after the change to 0.25, so that first change is not counted.
        CTopLevelCounter notified;
        window.GetOpacityEvents().AddListener(notified);
        window.SetOpacity(item.opacity);
        // The repeat must compare the clamped value: 1.5 is stored as 1.0, and comparing the raw
        // 1.5 with that would notify a second time.
        window.SetOpacity(item.opacity);
        EXPECT_EQ(notified.count, item.notifications);
        // Exact comparison works here because 0, 0.25, 0.5 and 1 have exact float representations.
        EXPECT_EQ(window.GetOpacity(), item.stored);
        EXPECT_EQ(window.IsTranslucent(), item.isLayered);
        if (item.isLayered)
        {
            EXPECT_EQ(ReadAlpha(window.GetNativeHandle()), item.alpha);
        }
        window.GetOpacityEvents().RemoveListener(notified);
    }
}

// Two unsuitable owners with different outcomes: a null window makes creation fail, while a
// message window is dropped and creation goes on without an owner.
TEST_F(TopLevelWindowTest, CreationRefusesANullWindowOwnerAndDropsAMessageOwner)
{
    const WindowHandle owner = MakeOwner();
    ASSERT_TRUE(SetNullWindow(owner, true));
    CTestTopLevelWindow refused;
    EXPECT_FALSE(refused.Create(owner));
    EXPECT_FALSE(refused.IsCreated());

    const WindowHandle messageOnly = MakeWindow(0, Platform::kMessageParent, 0, 0, 0, 0);
    // The message window's handle is taken from a child created under it; the assertion after it
    // confirms that the premise holds before the owner is tried.
    const WindowHandle messageClass = Platform::GetAncestor(messageOnly, Platform::Ga::Parent);
    ASSERT_TRUE(IsMessageWindow(messageClass));
    CTestTopLevelWindow unowned;
    ASSERT_TRUE(unowned.Create(messageClass));
    EXPECT_EQ(unowned.GetOwnerWindowHandle(), Platform::kNoWindow);

    // The same owner is accepted once its mark is taken away, so the mark alone caused the refusal
    // above.
    ASSERT_TRUE(SetNullWindow(owner, false));
    CTestTopLevelWindow owned;
    ASSERT_TRUE(owned.Create(owner));
    EXPECT_EQ(owned.GetOwnerWindowHandle(), owner);
}

TEST_F(TopLevelWindowTest, ARefusedCreateEventFailsCreation)
{
    // Declared before the window, so the target outlives the window that points to it.
    Testing::CRefusingEventsTarget refusing;
    CTestTopLevelWindow window;
    window.eventsTarget = &refusing;
    CTopLevelCounter created;
    window.GetCreateEvents().AddListener(created);
    // A refusal must leave nothing half made: Create returns false, and the object has neither the
    // created state nor a handle.
    EXPECT_FALSE(window.Create(Platform::kNoWindow));
    EXPECT_FALSE(window.IsCreated());
    EXPECT_EQ(window.GetNativeHandle(), Platform::kNoWindow);
    window.GetCreateEvents().RemoveListener(created);

    // The object keeps its state and creates again once the target accepts.
    window.eventsTarget = nullptr;
    EXPECT_TRUE(window.Create(Platform::kNoWindow));
}

// Goes through one full life of the native window and the start of a second, with the same object
// and the same listeners.
TEST_F(TopLevelWindowTest, DestroyingDetachesAndTheObjectCreatesAgain)
{
    CTestTopLevelWindow window;
    CTopLevelCounter created;
    CTopLevelCounter destroyed;
    CTopLevelCounter closed;
    window.GetCreateEvents().AddListener(created);
    window.GetDestroyEvents().AddListener(destroyed);
    window.GetCloseEvents().AddListener(closed);
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    // Kept aside because the object gives up its handle on Destroy, and the test still has to ask
    // whether that native window is gone.
    const WindowHandle first = window.GetNativeHandle();
    // The window's own widget became its content, not owned.
    ASSERT_NE(window.GetContentWidget(), nullptr);
    EXPECT_EQ(window.GetContentWidget()->GetNativeHandle(), first);

    window.Destroy();
    EXPECT_FALSE(window.IsCreated());
    EXPECT_FALSE(Platform::IsWindow(first));
    EXPECT_EQ(window.GetContentWidget(), nullptr);
    EXPECT_EQ(created.count, 1);
    EXPECT_EQ(destroyed.count, 1);
    // Destroy called by the program is not a close by the user, so the close event stays silent.
    // The system close test below covers the other case.
    EXPECT_EQ(closed.count, 0);

    // Set between two native windows, so the title is stored and has to show up in the second one.
    window.SetTitle("Again");
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    EXPECT_EQ(window.GetTitle(), Core::CCharString("Again"));
    // The second count comes from a listener added before the first creation, so listeners survive
    // the detaching.
    EXPECT_EQ(created.count, 2);
    window.GetCreateEvents().RemoveListener(created);
    window.GetDestroyEvents().RemoveListener(destroyed);
    window.GetCloseEvents().RemoveListener(closed);
}

TEST_F(TopLevelWindowTest, AContentWidgetSizesTheClientAreaBothWays)
{
    // A borrowed content outlives the window.
    Testing::CTestChildWidget content({0, 0}, {120, 80});
    CTestTopLevelWindow window;
    window.SetPosition({50, 50});
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    // Creating the widget in the window also makes it the content, in place of the window's own
    // widget, and fits the client area to its 120 x 80.
    ASSERT_TRUE(content.CreateInWindow(&window));
    EXPECT_EQ(window.GetContentWidget(), static_cast<IWidget*>(&content));
    EXPECT_EQ(Platform::GetParent(content.GetNativeHandle()), window.GetNativeHandle());
    EXPECT_EQ(window.GetClientSize(), (Core::C2DSize{120, 80}));

    content.SetSize({150, 90});
    EXPECT_EQ(window.GetClientSize(), (Core::C2DSize{150, 90}));

    // Growing from the measured outer size keeps the frame's thickness out of the test. The frame
    // stays the same, so all of the growth goes to the client area: 150 + 20 = 170 and 90 + 10 =
    // 100.
    const Core::C2DSize outer = window.GetSize();
    window.SetSize({outer.width + 20, outer.height + 10});
    EXPECT_EQ(content.GetSize(), (Core::C2DSize{170, 100}));
    EXPECT_EQ(window.GetClientSize(), (Core::C2DSize{170, 100}));
}

TEST_F(TopLevelWindowTest, AWindowDeletesAnOwnedContentAndForgetsAReplacedOne)
{
    // On the heap because the window takes it over through SetContentWidget below and deletes it
    // at the end of the inner scope.
    auto* owned = new Testing::CTestChildWidget({0, 0}, {60, 40});
    CTopLevelCounter deleted;
    owned->GetDeleteEvents().AddListener(deleted);
    // Declared outside the inner scope so that it outlives the window, which does not own it.
    Testing::CTestChildWidget borrowed({0, 0}, {70, 30});
    {
        CTestTopLevelWindow window;
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
        ASSERT_TRUE(borrowed.CreateInWindow(&window));
        // The borrowed widget is the content by now, so the owned one is created under it before
        // it takes its place.
        ASSERT_TRUE(owned->CreateInParent(window.GetContentWidget()));
        window.SetContentWidget(owned, true);
        EXPECT_EQ(window.GetClientSize(), (Core::C2DSize{60, 40}));
        // The borrowed widget no longer sizes the window.
        borrowed.SetSize({90, 90});
        EXPECT_EQ(window.GetClientSize(), (Core::C2DSize{60, 40}));
    }
    // Exactly one deletion, although the native window and the owning object both end in that
    // scope.
    EXPECT_EQ(deleted.count, 1);
    // The borrowed object lives on, but its native window went together with the window it was in.
    EXPECT_FALSE(borrowed.IsCreated());
}

TEST_F(TopLevelWindowTest, TimersAddedBeforeCreationRunOnceTheWindowExists)
{
    CTestTopLevelWindow window;
    int runs = 0;
    CFunctionCommand tick([&] { ++runs; });
    ASSERT_TRUE(window.GetTimerProvider().AddTimer(100, &tick));
    // Two intervals of 100 pass without a window. They must not run the command now, nor be made
    // up for later: after creation a single interval gives exactly one run.
    Platform::Headless::AdvanceClock(250);
    Platform::Headless::Pump();
    EXPECT_EQ(runs, 0);

    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    Platform::Headless::AdvanceClock(100);
    Platform::Headless::Pump();
    EXPECT_EQ(runs, 1);
    // The command is a local that dies before the window, so it has to be removed. Three more
    // intervals then pass without a run.
    window.GetTimerProvider().RemoveTimer(&tick, false);
    Platform::Headless::AdvanceClock(300);
    Platform::Headless::Pump();
    EXPECT_EQ(runs, 1);
}

// EndModal clears the modal state at once, but the loop is by then heading for its next wait and
// returns only after another message wakes it.
TEST_F(TopLevelWindowTest, EndModalFromAHandlerReturnsAfterTheNextMessage)
{
    constexpr Platform::MessageId kEndMessage = Platform::Msg::App + 7;
    constexpr Platform::MessageId kNextMessage = Platform::Msg::App + 8;
    CTestTopLevelWindow window;
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    CTopLevelMessageListener ender(kEndMessage, [&] { window.EndModal(); });
    window.GetNativeEvents().AddListener(ender);
    bool isNextPosted = false;
    // The two idle callbacks depend on their order: this one posts the message that ends the loop,
    // and the next one runs when the loop is idle again after handling it.
    Platform::Headless::WhenIdle(
        [&] { Platform::PostMessage(window.GetNativeHandle(), kEndMessage, 0, 0); });
    Platform::Headless::WhenIdle(
        [&]
        {
            // Still inside RunModal here, yet no longer modal. The message posted next is what
            // lets the loop return.
            EXPECT_FALSE(window.IsModal());
            isNextPosted = Platform::PostMessage(window.GetNativeHandle(), kNextMessage, 0, 0);
        });
    window.RunModal(false);
    // Shows that the loop really waited a second time; had it returned straight after EndModal,
    // the second callback would not have run within it.
    EXPECT_TRUE(isNextPosted);
    EXPECT_FALSE(window.IsModal());
    EXPECT_TRUE(window.IsCreated());
    window.GetNativeEvents().RemoveListener(ender);
}

// Nobody calls EndModal here, so the loop itself has to notice that its window is gone and leave
// the modal state.
TEST_F(TopLevelWindowTest, DestroyingTheWindowInsideTheLoopEndsIt)
{
    CTestTopLevelWindow window;
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    DestroyFromAHandler(window);
    window.RunModal(false);
    EXPECT_FALSE(window.IsCreated());
    EXPECT_FALSE(window.IsModal());
}

TEST_F(TopLevelWindowTest, TheLoopDisablesTheOwnerAndGivesBackItsStateAndTheFocus)
{
    for (const bool wasEnabled : {true, false})
    {
        SCOPED_TRACE(wasEnabled);
        const WindowHandle owner = MakeOwner();
        Platform::EnableWindow(owner, wasEnabled);
        CTestTopLevelWindow window;
        ASSERT_TRUE(window.Create(owner));
        // Takes the focus away from the owner before the loop, so finding it on the owner
        // afterwards is the loop's doing.
        window.SetFocus(true);
        bool wasDisabledInside = false;
        Platform::Headless::WhenIdle(
            [&]
            {
                // Has to be read inside the loop, since the owner's state is given back before
                // RunModal returns.
                wasDisabledInside = !Platform::IsWindowEnabled(owner);
                window.EndModal();
                // Wakes the loop after EndModal; without a further message it would keep waiting.
                Platform::PostMessage(window.GetNativeHandle(), Platform::Msg::Null, 0, 0);
            });
        window.RunModal(true);
        EXPECT_TRUE(wasDisabledInside);
        // The earlier state comes back, not simply an enabled one: an owner that was disabled
        // before the loop stays disabled after it.
        EXPECT_EQ(Platform::IsWindowEnabled(owner), wasEnabled);
        // A disabled window takes no focus.
        if (wasEnabled)
        {
            EXPECT_EQ(Platform::GetFocus(), owner);
        }
        Platform::DestroyWindow(owner);
    }
}

TEST_F(TopLevelWindowTest, WithoutOwnerOrNativeWindowTheLoopTouchesNothing)
{
    CTestTopLevelWindow notCreated;
    // Must return at once, as there is no native window whose messages could end a loop.
    notCreated.RunModal(true);
    EXPECT_FALSE(notCreated.IsModal());

    const WindowHandle other = MakeOwner();
    CTestTopLevelWindow window;
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    // Set after creation, on a window that is not the owner. A loop that disabled it or moved the
    // focus would show in the checks at the end.
    Platform::SetFocus(other);
    DestroyFromAHandler(window);
    window.RunModal(true);
    EXPECT_TRUE(Platform::IsWindowEnabled(other));
    EXPECT_EQ(Platform::GetFocus(), other);
}

// Sends the user's close command within a modal loop and follows both settings to the same end:
// the loop returns, the linked owner is enabled again, and destruction reports the close first.
TEST_F(TopLevelWindowTest, TheSystemCloseCommandHidesOrDestroysTheWindow)
{
    for (const bool hidesOnClose : {true, false})
    {
        SCOPED_TRACE(hidesOnClose);
        const WindowHandle owner = MakeOwner();
        CTestTopLevelWindow window;
        window.SetHideOnClose(hidesOnClose);
        ASSERT_TRUE(window.Create(owner));
        // Disables the owner, so the later check that it is enabled proves that hiding releases it
        // as well as destroying does.
        window.SetOwnerLinked(true);
        std::vector<std::string> heard;
        CFunctionCommand closed([&] { heard.emplace_back("closed"); });
        CFunctionCommand destroyed([&] { heard.emplace_back("destroyed"); });
        window.GetCloseEvents().AddListener(closed);
        window.GetDestroyEvents().AddListener(destroyed);
        Platform::Headless::WhenIdle(
            [&]
            {
                Platform::PostMessage(window.GetNativeHandle(), Platform::Msg::SysCommand,
                    Platform::SysCommand::Close, 0);
            });
        window.RunModal(false);
        // Lets changes that still wait in the queue reach the native window before its state is
        // read.
        Platform::Headless::Pump();
        EXPECT_TRUE(Platform::IsWindowEnabled(owner));
        if (hidesOnClose)
        {
            EXPECT_TRUE(window.IsCreated());
            EXPECT_FALSE(window.IsShown());
            // Hiding reports nothing yet. The close event waits for the Destroy call below, which
            // then counts as a close by the user, unlike a plain Destroy.
            EXPECT_TRUE(heard.empty());
            // The close stays the user's until the window is destroyed.
            window.Destroy();
        }
        EXPECT_FALSE(window.IsCreated());
        EXPECT_EQ(heard, (std::vector<std::string>{"closed", "destroyed"}));
        window.GetCloseEvents().RemoveListener(closed);
        window.GetDestroyEvents().RemoveListener(destroyed);
    }
}

// The link is released in three ways: by switching it off, by destroying the native window, and by
// the end of the object while still linked.
TEST_F(TopLevelWindowTest, OwnerLinkDisablesTheOwnerUntilTheWindowGoes)
{
    const WindowHandle owner = MakeOwner();
    {
        CTestTopLevelWindow window;
        ASSERT_TRUE(window.Create(owner));
        window.SetOwnerLinked(true);
        EXPECT_FALSE(Platform::IsWindowEnabled(owner));
        window.SetOwnerLinked(false);
        EXPECT_TRUE(Platform::IsWindowEnabled(owner));
        window.SetOwnerLinked(true);
        window.Destroy();
        EXPECT_TRUE(Platform::IsWindowEnabled(owner));
        // Links the recreated window and leaves the scope without unlinking, so the destructor has
        // to enable the owner.
        ASSERT_TRUE(window.Create(owner));
        window.SetOwnerLinked(true);
    }
    EXPECT_TRUE(Platform::IsWindowEnabled(owner));
}

// A window starts visible and enabled, so setting either to false is a real change that must
// notify once, on the thread that owns the window.
TEST_F(TopLevelWindowTest, VisibilityAndEnabledStateFromAWorkerNotifyOnTheGuiThread)
{
    for (const bool isVisibility : {true, false})
    {
        SCOPED_TRACE(isVisibility);
        CTestTopLevelWindow window;
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
        const std::thread::id guiThread = std::this_thread::get_id();
        std::thread::id heardOn;
        int heard = 0;
        CFunctionCommand listener(
            [&]
            {
                heardOn = std::this_thread::get_id();
                ++heard;
            });
        Core::IEventProvider& events = isVisibility ? window.GetVisibilityEvents()
                                                    : window.GetEnabledChangedEvent();
        events.AddListener(listener);
        std::thread worker(
            [&]
            {
                if (isVisibility)
                    window.SetVisible(false);
                else
                    window.SetEnabled(false);
            });
        // Joining first makes the plain variables safe to read and proves that the worker's call
        // did not wait for the GUI thread, which is not pumping yet.
        worker.join();
        // Had the listener run on the worker, the count would already be 1.
        EXPECT_EQ(heard, 0);
        Platform::Headless::Pump();
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(heardOn, guiThread);
        if (isVisibility)
            EXPECT_FALSE(window.IsShown());
        else
            EXPECT_FALSE(Platform::IsWindowEnabled(window.GetNativeHandle()));
        events.RemoveListener(listener);
    }
}

// On the window's own thread the stored state and the notification change within the call. The
// native window is checked only after the queue has been pumped.
TEST_F(TopLevelWindowTest, OnItsOwnThreadTheNativeChangeFollowsThroughTheInvoker)
{
    CTestTopLevelWindow window;
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    CTopLevelCounter notified;
    window.GetVisibilityEvents().AddListener(notified);
    window.SetVisible(false);
    EXPECT_EQ(notified.count, 1);
    // IsVisible gives the stored wish and IsShown the native state, which is why the two are
    // checked on different sides of the pump.
    EXPECT_FALSE(window.IsVisible());
    Platform::Headless::Pump();
    EXPECT_FALSE(window.IsShown());
    window.GetVisibilityEvents().RemoveListener(notified);
}

} // namespace
} // namespace Mirren::GUI
