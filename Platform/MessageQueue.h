// Messages between windows and threads: sent (answered before the call returns), posted (queued
// for the window's thread), retrieved in the model's order (sent, then posted, then the quit
// request, then paint messages for windows with update regions, then timers), and window timers.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Platform
{

// The window's procedure runs the message and its answer is returned. On the window's thread it
// runs at once; from another thread the message waits in the window thread's queue and the
// caller blocks until that thread answers it, meanwhile answering messages sent to its own
// thread. False when it was not delivered (dead handle, a window destroyed or a thread ended
// before the message reached it); result is then 0.
[[nodiscard]] bool TrySendMessage(WindowHandle window, MessageId id, WParam wParam, LParam lParam,
    LResult& result);
// TrySendMessage's result; 0 when the message was not delivered.
LResult SendMessage(WindowHandle window, MessageId id, WParam wParam, LParam lParam);
// Any thread. Queues the message for the window's thread; a null window queues it for the
// calling thread with no window. False for a dead handle or a thread that has ended.
bool PostMessage(WindowHandle window, MessageId id, WParam wParam, LParam lParam);
// Asks the calling thread's retrieval to end: Msg::Quit with the code comes after the posted
// messages, whatever the filter.
void PostQuitMessage(int exitCode);

// On the calling thread: answers the messages sent to it, then looks for a message for the
// window (null: any of the thread's, and those without a window) within the range of ids (both 0:
// any). Peek::Remove takes it out of the queue. False when there is none.
bool PeekMessage(CMessage& message, WindowHandle window, MessageId first, MessageId last,
    unsigned flags);
// As PeekMessage with Peek::Remove, waiting until a message comes: 0 for Msg::Quit, -1 when
// window is neither null nor a window of the calling thread, 1 otherwise.
int GetMessage(CMessage& message, WindowHandle window, MessageId first, MessageId last);
// Waits until the calling thread's queue holds a message to retrieve.
void WaitMessage();
// Hands a retrieved message to its window's procedure and returns the answer; 0 for messages
// without a window or of a dead window.
LResult DispatchMessage(const CMessage& message);
// Runs what the calling thread's waits serve (messages sent to it, its run loop's descriptors and
// timers) without waiting; true when it did anything.
bool ServeCurrentThread();

// On the window's thread: starts (or restarts) the window's timer of that id; the period is kept
// within TimerPeriod's bounds. A Msg::Timer with wParam = id is retrieved when the timer is due
// and nothing else waits; one at most is pending per timer, and the next period counts from its
// retrieval. Returns id, or 0 for a dead handle, id 0 or a window of another thread.
std::uintptr_t SetTimer(WindowHandle window, std::uintptr_t id, unsigned periodMs);
// False when the window has no timer of that id.
bool KillTimer(WindowHandle window, std::uintptr_t id);

} // namespace Platform
