// Driving a GUI thread from a host's run loop instead of our own waits: the thread's
// registrations go to the host's loop, and a pump that never blocks handles what is ready.
#pragma once

#include "Platform/RunLoop.h"

namespace Platform
{

// On the GUI thread: hands the thread to the host's loop (not owned; it must outlive the
// hand-over): the thread's wake-up descriptor (written by every post, send and invoker call from
// another thread), a timer at the next deadline of the thread's window timers, and every
// descriptor and timer registered with GetRunLoop(), now or later, the window system's own
// connection included. Their handlers then run from the host's loop, and the first two pump.
// False for a null host or when the thread is already handed over.
bool AttachHostRunLoop(IRunLoop* host);
// On the GUI thread: takes everything back from the host's loop; waits serve it again.
void DetachHostRunLoop();
// On the GUI thread: handles what is ready and returns without waiting: the calls and messages
// other threads sent, posted messages and input, due timers and paint, each message translated
// and dispatched. Stops before a quit request, which stays queued, and after a bounded number of
// messages (the thread's descriptor then stays readable, so that the host calls again). True when
// it dispatched any message.
bool PumpReady();

} // namespace Platform
