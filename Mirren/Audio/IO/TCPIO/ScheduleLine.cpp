// The earliest of the newest offsets a schedule's blocks came with.
#include "Mirren/Audio/IO/TCPIO/ScheduleLine.h"

#include <algorithm>

namespace Mirren::Audio::IO::TCPIO
{

void CScheduleLine::Take(double offset) noexcept
{
    offsets[next] = offset;
    next = (next + 1) % kKept;
    count = std::min(count + 1, kKept);
    start = offsets[0];
    for (int index = 1; index < count; ++index)
        start = std::min(start, offsets[index]);
}

} // namespace Mirren::Audio::IO::TCPIO
