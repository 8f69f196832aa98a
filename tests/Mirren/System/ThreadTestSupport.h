// Helpers shared by the thread tests: real threads, synchronised by events.
#pragma once

#include <chrono>
#include <thread>

namespace Mirren::System::Testing
{

// Gives a thread that has just announced that it is about to wait the time to block in that
// wait. No result depends on it: a waiter that has not blocked yet passes its wait at once, and
// the test still checks the same outcome.
inline void LetWaiterBlock()
{
    constexpr auto kBlockingTime = std::chrono::milliseconds(20);
    std::this_thread::sleep_for(kBlockingTime);
}

} // namespace Mirren::System::Testing
