// The watch's report: a summary line with the total of violations, the counts by kind and of
// the allowed wakes, and every distinct call site with its symbolised frames.
#pragma once

#include <cstdint>

namespace Corvex::RTWatch
{

// Not RT: writes the report of what was recorded so far to fd; the call sites only when
// withSites. Returns the total of violations.
uint64_t WriteWatchReport(int fd, bool withSites) noexcept;

} // namespace Corvex::RTWatch
