// The headless desktop as tests drive it: one per process, on a virtual clock, with the thread
// that resets it as its GUI thread.
#pragma once

#include <cstdint>
#include <functional>

namespace Platform::Headless
{

// How long a wait of the GUI thread that nothing can end may last before the desktop stops the
// process with a message, so that a test that would hang fails instead.
inline constexpr int kDefaultStallLimitMs = 10'000;

// Installs the headless backend when it is not yet installed and makes the calling thread the
// GUI thread. Destroys every window (those of the GUI thread with their messages, others
// silently), drops the classes registered since, the GUI thread's posted messages, quit request,
// timers and run-loop registrations, the idle steps, and sets the clock to 0 and the stall limit
// to its default.
void Reset();
// Moves the virtual clock forward; timers that fall due are served by the GUI thread's next
// wait or Pump.
void AdvanceClock(std::int64_t ms);
// Runs the calling thread's queue until nothing is left: sent messages, run-loop descriptors and
// timers, posted messages and due timers, each dispatched. Stops before a quit request, which
// stays in the queue.
void Pump();
// Queues a step that runs, once, the next time the GUI thread would block in a wait (before the
// clock jumps to the next timer), so that tests drive modal loops and waits from inside.
void WhenIdle(std::function<void()> step);
// Sets the stall limit (real time, milliseconds) of the GUI thread's waits.
void SetStallLimitMs(int limitMs);

} // namespace Platform::Headless
