// The GUI thread driven from a host's run loop: a poll loop of the test stands in for the host's,
// given the thread's registrations through AttachHostRunLoop, and the pump it runs.
#include "X11StandInLoop.h"
#include "X11TestSupport.h"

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
    // A descriptor handed to the host's loop, which does not run while the thread is inside one
    // of its calls: the modal loop serves it, and the window's timer, itself.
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

} // namespace Platform::X11::Testing
