// For the tests that run audio blocks as watched spans of the real-time watch (loaded with
// LD_PRELOAD; the test command runs them in strict mode): whether the watch is there to record.
#pragma once

#include "tools/rt-watch/RTWatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace Mirren::Testing
{

// True when the watch records the spans. False, for the caller to skip, when the watch is not
// loaded and the run did not ask for it; a strict run that lost its watch fails here instead of
// passing unwatched.
[[nodiscard]] inline bool IsRealTimeWatchLoaded()
{
    if (std::getenv("RT_WATCH_STRICT") == nullptr)
        return Corvex::RTWatch::IsWatching();
    EXPECT_TRUE(Corvex::RTWatch::IsWatching()) << "RT_WATCH_STRICT is set without the watch";
    return true;
}

// Expects that the watch recorded nothing since its last Reset; writes its report on stderr
// otherwise.
inline void ExpectNothingRecorded()
{
    EXPECT_EQ(Corvex::RTWatch::GetViolationCount(), 0U)
        << "the blocks allocated, waited on a lock or did I/O on the audio thread";
    if (Corvex::RTWatch::GetViolationCount() != 0)
        (void)Corvex::RTWatch::WriteReport(2);
}

// Runs block count times on a thread of its own ("the audio thread"), each run in a watched
// span, after forgetting what the watch recorded before; when the watch is loaded, expects that
// nothing was recorded and writes the report on stderr otherwise.
template<class Block>
void RunWatchedBlocksOnAnotherThread(int count, Block block)
{
    const bool isWatched = IsRealTimeWatchLoaded();
    if (isWatched)
        Corvex::RTWatch::Reset();
    std::thread audio(
        [&]
        {
            for (int i = 0; i < count; ++i)
            {
                const Corvex::RTWatch::CWatchedSpan span;
                block();
            }
        });
    audio.join();
    if (isWatched)
        ExpectNothingRecorded();
}

} // namespace Mirren::Testing
