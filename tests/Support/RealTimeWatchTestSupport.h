// For the tests that run audio blocks as watched spans of the real-time watch (loaded with
// LD_PRELOAD; the test command runs them in strict mode): whether the watch is there to record.
#pragma once

#include "tools/rt-watch/RTWatch.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

} // namespace Mirren::Testing
