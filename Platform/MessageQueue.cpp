// Sending, posting and retrieving messages, and window timers, over the threads' queues.
#include "Platform/MessageQueue.h"

#include "Platform/Backend.h"
#include "Platform/Desktop.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/ThreadQueue.h"

#include <algorithm>

namespace Platform
{

namespace
{

// The queue of the window's thread; null for a dead handle and for the roots.
std::shared_ptr<CThreadQueue> FindQueue(WindowHandle window, bool& isWindow)
{
    // The shared_ptr is copied while the desktop mutex is held, so the caller's copy keeps the
    // queue alive after the lock is gone, even if the window is destroyed meanwhile.
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    // Reported apart from the queue because a root has a record but no queue: null with isWindow
    // true is a root, null with false a dead handle.
    isWindow = record != nullptr;
    return record != nullptr ? record->queue : nullptr;
}

// The queue of a window of the calling thread; null otherwise.
std::shared_ptr<CThreadQueue> FindOwnQueue(WindowHandle window)
{
    bool isWindow = false;
    auto queue = FindQueue(window, isWindow);
    if (queue == nullptr || queue->GetThreadId() != GetCurrentThreadIdValue())
        return nullptr;
    return queue;
}

// Blocks until the other thread has finished with the message. The queue receives a pointer to a
// local variable, so once PushSent has accepted it this function must not return before isDone is
// set.
bool SendToOtherThread(CThreadQueue& queue, WindowHandle window, MessageId id, WParam wParam,
    LParam lParam, LResult& result)
{
    CSentMessage sent;
    sent.window = window;
    sent.id = id;
    sent.wParam = wParam;
    sent.lParam = lParam;
    sent.sender = Mirren::System::GetThreadWaiter();
    if (!queue.PushSent(&sent))
        return false;
    // The acquire load orders the plain reads of result and isDelivered after isDone; the thread
    // that sets isDone has to write both before it, with a release store.
    WaitOnCurrentThread([&sent] { return sent.isDone.load(std::memory_order_acquire); },
        "a message sent to another thread");
    result = sent.result;
    return sent.isDelivered;
}

} // namespace

// Runs the procedure on the calling thread. Refuses dead windows and windows of another thread; a
// root, which has no queue, is accepted from any thread.
bool DeliverHere(WindowHandle window, MessageId id, WParam wParam, LParam lParam,
    LResult& result)
{
    WindowProcedure procedure = nullptr;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        const CWindowRecord* const record = desktop.Find(window);
        if (record == nullptr ||
            (record->queue != nullptr && record->queue->GetThreadId() != GetCurrentThreadIdValue()))
            return false;
        procedure = record->procedure;
    }
    // The lock ends before this point because the procedure may send or post messages itself, and
    // FindQueue would then lock the same mutex again.
    GetBackend().OnDeliver(window, id, wParam, lParam);
    result = procedure(window, id, wParam, lParam);
    return true;
}

bool TrySendMessage(WindowHandle window, MessageId id, WParam wParam, LParam lParam,
    LResult& result)
{
    // Set first, so that the paths that return false without reaching a procedure leave 0 behind.
    result = 0;
    bool isWindow = false;
    const std::shared_ptr<CThreadQueue> queue = FindQueue(window, isWindow);
    if (!isWindow)
        return false;
    // A live window without a queue is a root: no thread owns it, so its procedure runs on the
    // caller's thread.
    if (queue == nullptr || queue->GetThreadId() == GetCurrentThreadIdValue())
        return DeliverHere(window, id, wParam, lParam, result);
    return SendToOtherThread(*queue, window, id, wParam, lParam, result);
}

LResult SendMessage(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    LResult result = 0;
    return TrySendMessage(window, id, wParam, lParam, result) ? result : 0;
}

bool PostMessage(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    // The time keeps only the low 32 bits of the millisecond clock, so it wraps about every 49.7
    // days; compare times by unsigned difference.
    const CMessage message{window, id, wParam, lParam, static_cast<std::uint32_t>(GetClockMs())};
    if (window == kNoWindow)
        return GetCurrentQueue()->PushPosted(message);
    bool isWindow = false;
    const std::shared_ptr<CThreadQueue> queue = FindQueue(window, isWindow);
    // Null for a root as well as for a dead handle, so posting to either answers false.
    return queue != nullptr && queue->PushPosted(message);
}

void PostQuitMessage(int exitCode)
{
    GetCurrentQueue()->PostQuit(exitCode);
}

bool PeekMessage(CMessage& message, WindowHandle window, MessageId first, MessageId last,
    unsigned flags)
{
    const std::shared_ptr<CThreadQueue>& queue = GetCurrentQueue();
    // Sent messages are answered before the search, so whatever their procedures post can already
    // be found by Take.
    queue->ServeSent();
    return queue->Take({window, first, last}, (flags & Peek::Remove) != 0, message);
}

int GetMessage(CMessage& message, WindowHandle window, MessageId first, MessageId last)
{
    // Checked once, before waiting: the filter could otherwise name a window whose messages never
    // reach this thread's queue.
    if (window != kNoWindow && FindOwnQueue(window) == nullptr)
        return -1;
    const std::shared_ptr<CThreadQueue>& queue = GetCurrentQueue();
    const CMessageFilter filter{window, first, last};
    // The condition does the retrieval itself: the call to Take that succeeds removes the message
    // and fills it in, so nothing is left to fetch after the wait.
    WaitOnCurrentThread([&] { return queue->Take(filter, true, message); }, "GetMessage");
    return message.id == Msg::Quit ? 0 : 1;
}

void WaitMessage()
{
    const std::shared_ptr<CThreadQueue>& queue = GetCurrentQueue();
    WaitOnCurrentThread(
        [&queue]
        {
            // A scratch copy: Take is told not to remove, so the message stays queued for the next
            // PeekMessage or GetMessage.
            CMessage message;
            return queue->Take({}, false, message);
        },
        "WaitMessage");
}

LResult DispatchMessage(const CMessage& message)
{
    LResult result = 0;
    // DeliverHere also refuses a window of another thread, so dispatching such a message answers 0
    // and runs nothing.
    if (message.window == kNoWindow ||
        !DeliverHere(message.window, message.id, message.wParam, message.lParam, result))
        return 0;
    return result;
}

bool ServeCurrentThread()
{
    return GetCurrentQueue()->Serve();
}

std::uintptr_t SetTimer(WindowHandle window, std::uintptr_t id, unsigned periodMs)
{
    const std::shared_ptr<CThreadQueue> queue = FindOwnQueue(window);
    // Id 0 is refused because 0 is the failure answer.
    if (id == 0 || queue == nullptr)
        return 0;
    queue->SetTimer(window, id, std::clamp(periodMs, TimerPeriod::Minimum, TimerPeriod::Maximum));
    return id;
}

bool KillTimer(WindowHandle window, std::uintptr_t id)
{
    const std::shared_ptr<CThreadQueue> queue = FindOwnQueue(window);
    return queue != nullptr && queue->KillTimer(window, id);
}

} // namespace Platform
