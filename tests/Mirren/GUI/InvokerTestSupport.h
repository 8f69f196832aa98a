// What the GUI invoker tests share: a window that treats its invoker as the framework's windows
// do, a worker run while the GUI thread keeps serving what is sent to it, and a wait for the
// GUI thread's next wake-up that serves nothing.
#pragma once

#include "GuiTestSupport.h"

#include "Mirren/GUI/Win32WindowThreadInvoker.h"
#include "Mirren/System/ThreadWaiter.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace Mirren::GUI::Testing
{

using System::Testing::CFunctionCommand;
using System::Testing::kEventTimeoutMs;

inline constexpr const char* kInvokerHostClass = "InvokerHostTestWindow";

// The invoker of a test window. With handlesDestruction, the window runs what is pending when it
// is destroyed and drops what is left once it is gone, as the framework's windows do; without it
// the window leaves its invoker alone. The window goes with the host at the latest.
struct CInvokerHost
{
    ~CInvokerHost()
    {
        if (Platform::IsWindow(window))
            Platform::DestroyWindow(window);
    }

    CWin32WindowThreadInvoker invoker;
    bool handlesDestruction = true;
    Platform::WindowHandle window = Platform::kNoWindow;
};

inline Platform::LResult InvokerHostProcedure(Platform::WindowHandle window, Platform::MessageId id,
    Platform::WParam wParam, Platform::LParam lParam)
{
    if (id == Platform::Msg::Create)
    {
        const auto* const creation = reinterpret_cast<const Platform::CCreateRecord*>(lParam);
        Platform::SetWindowLongPtr(window, Platform::Gwlp::UserData,
            reinterpret_cast<Platform::LongPtr>(creation->lpCreateParams));
    }
    auto* const host = reinterpret_cast<CInvokerHost*>(
        Platform::GetWindowLongPtr(window, Platform::Gwlp::UserData));
    if (host != nullptr)
    {
        if (id == kInvokeMessage &&
            host->invoker.HandleInvokeMessage(wParam, static_cast<std::int32_t>(lParam)))
            return 0;
        if (id == Platform::Msg::Destroy && host->handlesDestruction)
            host->invoker.RunPendingAndDetach();
        if (id == Platform::Msg::NcDestroy && host->handlesDestruction)
            host->invoker.DiscardPending();
    }
    return Platform::DefWindowProc(window, id, wParam, lParam);
}

class CInvokerTest : public CGuiTest
{
protected:
    void SetUp() override
    {
        CGuiTest::SetUp();
        Platform::CWindowClass hostClass;
        hostClass.procedure = &InvokerHostProcedure;
        hostClass.module = Platform::GetThisModule();
        hostClass.name = kInvokerHostClass;
        ASSERT_TRUE(Platform::RegisterClass(hostClass));
    }

    // A hidden top-level window of the calling thread, whose invoker is bound to it.
    static Platform::WindowHandle MakeHostWindow(CInvokerHost& host)
    {
        const Platform::WindowHandle window = Platform::CreateWindowEx(0, kInvokerHostClass, "",
            0, 0, 0, 10, 10, Platform::kNoWindow, 0, Platform::GetThisModule(), &host);
        host.invoker.SetWindow(window);
        host.window = window;
        return window;
    }

    // Runs work on a thread of its own while this thread waits, answering what is sent to it.
    // False when the work did not end within the event timeout.
    static bool RunOnWorkerServing(const std::function<void()>& work)
    {
        const std::shared_ptr<System::CThreadWaiter> waiter = System::GetThreadWaiter();
        std::atomic<bool> isDone{false};
        std::thread worker(
            [&]
            {
                work();
                isDone = true;
                waiter->Signal();
            });
        const bool hasEnded = waiter->Wait([&] { return isDone.load(); }, kEventTimeoutMs);
        worker.join();
        return hasEnded;
    }

    // Forgets the signals this thread's waiter received so far, without serving anything.
    static void ForgetWaiterSignals()
    {
        const int descriptor = System::GetThreadWaiter()->GetDescriptor();
        pollfd readable{descriptor, POLLIN, 0};
        std::uint64_t count = 0;
        while (poll(&readable, 1, 0) > 0 && read(descriptor, &count, sizeof count) > 0)
        {
        }
    }

    // Blocks until another thread signals this thread's waiter (a message sent to this thread
    // does) and takes the signal, serving nothing: what was sent stays unanswered. False after
    // the event timeout.
    static bool WaitForWaiterSignal()
    {
        const int descriptor = System::GetThreadWaiter()->GetDescriptor();
        pollfd readable{descriptor, POLLIN, 0};
        std::uint64_t count = 0;
        return poll(&readable, 1, kEventTimeoutMs) > 0 &&
            read(descriptor, &count, sizeof count) > 0;
    }
};

} // namespace Mirren::GUI::Testing
