// The GUI thread driven from a host's run loop: a poll loop of the test stands in for the host's,
// given the thread's registrations through AttachHostRunLoop, and the pump it runs.
#include "X11StandInLoop.h"
#include "X11TestSupport.h"

#include <X11/keysym.h>
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace Platform::X11::Testing
{

namespace X11HostRunLoopTestDetail
{

constexpr MessageId kWorkerMessage = 0x0400 + 7;
constexpr MessageId kModalMessage = 0x0400 + 8;

// What a window runs for kModalMessage: a modal loop of the test's.
std::function<void()> modalBody;

struct CDelivery
{
    MessageId id = 0;
    std::thread::id thread;
};

std::vector<CDelivery> deliveries;

LResult DeliveryProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == kWorkerMessage || id == Msg::Timer)
        deliveries.push_back({id, std::this_thread::get_id()});
    if (id == kModalMessage && modalBody)
        modalBody();
    if (id == Msg::Timer && wParam == kModalStepTimer)
        RunModalStep();
    return DefWindowProc(window, id, wParam, lParam);
}

bool WasDelivered(MessageId id)
{
    return std::any_of(deliveries.begin(), deliveries.end(),
                       [id](const CDelivery& d) { return d.id == id; });
}

// Other code's descriptor: reads what arrived, on the thread that calls it.
class CPipeReader : public IEventHandler
{
public:
    void OnDescriptorReadable(int descriptor) override
    {
        char byte = 0;
        if (read(descriptor, &byte, 1) == 1)
        {
            ++reads;
            thread = std::this_thread::get_id();
        }
    }
    int reads = 0;
    std::thread::id thread;
};

// A timer of the host's own, as a host's meters and transport are.
class CCountingTimer : public ITimerHandler
{
public:
    void OnTimer() override { ++calls; }
    int calls = 0;
};

MenuHandle MakeTwoItemMenu()
{
    const MenuHandle menu = CreatePopupMenu();
    for (const char* text : {"Learn", "Forget"})
    {
        CMenuItemInfo info;
        info.mask = Miim::FType | Miim::State | Miim::Id | Miim::String;
        info.type = Mft::String;
        info.state = Mfs::Enabled;
        info.id = static_cast<std::uint32_t>(GetMenuItemCount(menu) + 1);
        std::string copy = text;
        info.text = copy.data();
        InsertMenuItem(menu, static_cast<std::uint32_t>(GetMenuItemCount(menu)), true, info);
    }
    return menu;
}

} // namespace X11HostRunLoopTestDetail

using namespace X11HostRunLoopTestDetail;

class X11HostRunLoopTest : public CX11Test
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterTestClass("X11DeliveryTestWindow", &DeliveryProcedure);
        deliveries.clear();
        modalBody = nullptr;
        window = MakeWindow(Style::Popup | Style::Visible, {10, 10, 110, 110}, kNoWindow,
                            "X11DeliveryTestWindow");
        // Everything the window's showing caused is handled before the hand-over.
        RunUntil([] { return true; });
        ASSERT_TRUE(AttachHostRunLoop(&loop));
    }

    void TearDown() override
    {
        DetachHostRunLoop();
        CX11Test::TearDown();
    }

    CStandInLoop loop;
    WindowHandle window = kNoWindow;
};

TEST_F(X11HostRunLoopTest, HandsTheWakeDescriptorAndTheConnectionOverAndPumpsWithoutWaiting)
{
    EXPECT_TRUE(loop.IsWatching(Mirren::System::GetThreadWaiter()->GetDescriptor()));
    EXPECT_TRUE(loop.IsWatching(ConnectionNumber(GetDisplay())));
    EXPECT_FALSE(AttachHostRunLoop(&loop));

    // Nothing ready: the pump returns having dispatched nothing, and leaves no descriptor of the
    // host's loop readable.
    XSync(GetDisplay(), False);
    PumpReady();
    EXPECT_FALSE(PumpReady());
    std::vector<pollfd> polled;
    for (const int descriptor : loop.GetDescriptors())
        polled.push_back({descriptor, POLLIN, 0});
    EXPECT_EQ(poll(polled.data(), polled.size(), 0), 0);

    DetachHostRunLoop();
    EXPECT_FALSE(loop.IsWatching(Mirren::System::GetThreadWaiter()->GetDescriptor()));
    EXPECT_FALSE(loop.IsWatching(ConnectionNumber(GetDisplay())));
}

TEST_F(X11HostRunLoopTest, AWorkersPostWakesTheHostsLoopAndRunsOnItsThread)
{
    std::thread worker([this] { PostMessage(window, kWorkerMessage, 0, 0); });
    worker.join();
    ASSERT_TRUE(loop.RunUntil([] { return WasDelivered(kWorkerMessage); }));
    EXPECT_EQ(deliveries.front().thread, std::this_thread::get_id());
}

TEST_F(X11HostRunLoopTest, AWindowTimerFiresFromTheDeadlineTimer)
{
    SetTimer(window, 1, 15);
    // The deadline reaches the host's loop when the thread next returns to it.
    PumpReady();
    ASSERT_TRUE(loop.RunUntil([] { return WasDelivered(Msg::Timer); }));
    KillTimer(window, 1);
}

TEST_F(X11HostRunLoopTest, ADescriptorRegisteredAfterTheHandOverIsServedByTheHostsLoop)
{
    // Not blocking: a host's loop may call a handler for readiness it saw before another of
    // its calls (here the modal loop) took the byte.
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    CPipeReader reader;
    ASSERT_TRUE(GetRunLoop().RegisterEventHandler(&reader, ends[0]));
    EXPECT_TRUE(loop.IsWatching(ends[0]));
    std::thread writer([&ends] { ASSERT_EQ(write(ends[1], "x", 1), 1); });
    writer.join();
    ASSERT_TRUE(loop.RunUntil([&reader] { return reader.reads == 1; }));
    EXPECT_EQ(reader.thread, std::this_thread::get_id());

    ASSERT_TRUE(GetRunLoop().UnregisterEventHandler(&reader));
    EXPECT_FALSE(loop.IsWatching(ends[0]));
    close(ends[0]);
    close(ends[1]);
}

TEST_F(X11HostRunLoopTest, AModalLoopInsideTheHostsCallServesWhatWasHandedOver)
{
    // A descriptor handed to the host's loop and the window's timer both reach the thread while
    // a modal loop started from one of the host's calls lasts (the loop hands the thread back to
    // the host's loop between its rounds; a wait outside such a round serves them itself).
    // Not blocking: a host's loop may call a handler for readiness it saw before another of
    // its calls (here the modal loop) took the byte.
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    CPipeReader reader;
    ASSERT_TRUE(GetRunLoop().RegisterEventHandler(&reader, ends[0]));
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    bool isModalOver = false;
    modalBody = [&]
    {
        SetTimer(window, 2, 10);
        while (reader.reads == 0 || !WasDelivered(Msg::Timer))
        {
            CMessage message;
            ASSERT_EQ(GetMessage(message, kNoWindow, 0, 0), 1);
            DispatchMessage(message);
        }
        KillTimer(window, 2);
        isModalOver = true;
    };
    PostMessage(window, kModalMessage, 0, 0);
    ASSERT_TRUE(loop.RunUntil([&] { return isModalOver; }));
    EXPECT_EQ(reader.reads, 1);
    GetRunLoop().UnregisterEventHandler(&reader);
    close(ends[0]);
    close(ends[1]);
}

// A menu opened from a message the host's call dispatched: while it is open the host's loop
// keeps running (its own timer fires), and the menu still gets its keys through it.
TEST_F(X11HostRunLoopTest, TheHostsOwnTimerKeepsFiringWhileAMenuIsOpen)
{
    CCountingTimer hostTimer;
    ASSERT_TRUE(loop.RegisterTimer(&hostTimer, 10));
    const MenuHandle menu = MakeTwoItemMenu();
    bool isMenuOver = false;
    int answer = -1;
    modalBody = [&]
    {
        answer = TrackPopupMenu(menu, Tpm::ReturnCmd, 200, 200, 0, window, nullptr);
        isMenuOver = true;
    };
    // Steps run by the window's timer while the menu is open: they note the host's calls from
    // the menu's showing, and close it with Escape 300 ms later.
    int callsAtShowing = -1;
    int callsAtClosing = -1;
    std::chrono::steady_clock::time_point shownAt;
    WhenShown(kMenuWindowClass, 1,
              [&](WindowHandle)
              {
                  callsAtShowing = hostTimer.calls;
                  shownAt = std::chrono::steady_clock::now();
              });
    GetModalSteps().push_back(
        [&]
        {
            if (std::chrono::steady_clock::now() - shownAt < std::chrono::milliseconds(300))
                return false;
            callsAtClosing = hostTimer.calls;
            PressKey(XK_Escape);
            XSync(other, False);
            return true;
        });
    SetTimer(window, kModalStepTimer, 10);
    PostMessage(window, kModalMessage, 0, 0);
    ASSERT_TRUE(loop.RunUntil([&] { return isMenuOver; }));
    KillTimer(window, kModalStepTimer);
    loop.UnregisterTimer(&hostTimer);
    DestroyMenu(menu);
    EXPECT_EQ(answer, 0) << "Escape closed the menu";
    ASSERT_GE(callsAtShowing, 0);
    EXPECT_GE(callsAtClosing - callsAtShowing, 5)
        << "the host's 10 ms timer over the 300 ms the menu was open";
    EXPECT_TRUE(FindShownWindows(kMenuWindowClass).empty());
}

// The host takes its loop back (its editor closes) while a menu is open: the menu closes first,
// answering no choice, and no quit request is left behind for the thread's next loop.
TEST_F(X11HostRunLoopTest, TakingTheLoopBackWhileAMenuIsOpenClosesTheMenuFirst)
{
    const MenuHandle menu = MakeTwoItemMenu();
    bool isMenuOver = false;
    int answer = -1;
    modalBody = [&]
    {
        answer = TrackPopupMenu(menu, Tpm::ReturnCmd, 200, 200, 0, window, nullptr);
        isMenuOver = true;
    };
    // Should the menu hold the thread, the test closes it in time and fails.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    GetModalSteps().push_back(
        [&]
        {
            if (std::chrono::steady_clock::now() < limit)
                return false;
            PressKey(XK_Escape);
            XSync(other, False);
            return true;
        });
    SetTimer(window, kModalStepTimer, 10);
    PostMessage(window, kModalMessage, 0, 0);
    ASSERT_TRUE(loop.RunUntil(
        [&]
        {
            const std::vector<WindowHandle> shown = FindShownWindows(kMenuWindowClass);
            XWindowAttributes attributes{};
            return shown.size() == 1 &&
                   XGetWindowAttributes(other, GetXWindow(shown[0]), &attributes) &&
                   attributes.map_state == IsViewable;
        }));
    EXPECT_FALSE(isMenuOver);
    DetachHostRunLoop();
    EXPECT_TRUE(isMenuOver);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(FindShownWindows(kMenuWindowClass).empty());
    CMessage message;
    EXPECT_FALSE(PeekMessage(message, kNoWindow, Msg::Quit, Msg::Quit, Peek::NoRemove));
    KillTimer(window, kModalStepTimer);
    DestroyMenu(menu);
}

// A message the host's call dispatched ends the hand-over itself (a choice that closes the
// editor): the round finishes, and the thread's own waits serve the thread again.
TEST_F(X11HostRunLoopTest, TheHandOverEndedFromInsideThePumpLetsTheRoundFinish)
{
    bool isOver = false;
    modalBody = [&]
    {
        DetachHostRunLoop();
        // A wait now is the thread's own: the posted message comes without the host's loop.
        PostMessage(window, kWorkerMessage, 0, 0);
        CMessage message;
        ASSERT_EQ(GetMessage(message, window, kWorkerMessage, kWorkerMessage), 1);
        isOver = true;
    };
    PostMessage(window, kModalMessage, 0, 0);
    ASSERT_TRUE(loop.RunUntil([&] { return isOver; }));
    EXPECT_TRUE(loop.GetDescriptors().empty()) << "nothing of ours is left with the host";
    PostMessage(window, kWorkerMessage, 0, 0);
    ASSERT_TRUE(RunUntil([] { return WasDelivered(kWorkerMessage); }));
}

} // namespace Platform::X11::Testing
