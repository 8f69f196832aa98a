// What the host's process holds at a moment, as the system counts it: its threads and its
// resident memory, so that a run shows whether opening and closing an editor leaves them grown.
#pragma once

#include <optional>

namespace Corvex::VST3Host
{

struct CProcessFootprint
{
    int threads = 0;
    long residentKb = 0;
};

// Not RT: reads the process's status (Threads, VmRSS) from /proc/self/status; none when the file
// cannot be read or lacks either line.
[[nodiscard]] std::optional<CProcessFootprint> ReadProcessFootprint();

} // namespace Corvex::VST3Host
