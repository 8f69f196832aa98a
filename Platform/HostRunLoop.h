// Driving a GUI thread from a host's run loop instead of our own waits: the thread's
// registrations go to the host's loop, and a pump that never blocks handles what is ready.
#pragma once

#include "Platform/RunLoop.h"

#include <functional>

namespace Platform
{

// On the GUI thread: hands the thread to the host's loop (not owned; it must outlive the
// hand-over): the thread's wake-up descriptor (written by every post, send and invoker call from
// another thread), a timer at the next deadline of the thread's window timers, and every
// descriptor and timer registered with GetRunLoop(), now or later, the window system's own
// connection included. Their handlers then run from the host's loop, and the first two pump.
// False for a null host or when the thread is already handed over.
bool AttachHostRunLoop(IRunLoop* host);
// On the GUI thread: takes everything back from the host's loop, the window system first
// brought in line with the thread's windows; waits serve it again.
void DetachHostRunLoop();
// On the GUI thread: handles what is ready and returns without waiting: the calls and messages
// other threads sent, posted messages and input, due timers and paint, each message translated
// and dispatched. Stops before a quit request, which stays queued, and after a bounded number of
// messages (the thread's descriptor then stays readable, so that the host calls again). True when
// it dispatched any message.
bool PumpReady();
// For the thread's waits (a modal loop's GetMessage, a send to another thread): while the thread
// is handed to a host's loop and the wait comes from a round of the pump the host called, serves
// what is ready and hands the thread back to the host's loop between rounds until isDone holds,
// so that the host's loop keeps running; the host's next call to the pump resumes the wait.
// True once isDone holds; false (nothing done) for any other wait, which waits itself.
bool WaitInHostPump(const std::function<bool()>& isDone);

} // namespace Platform
