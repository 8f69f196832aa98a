// The processor count from the system configuration.
#include "Mirren/System/Processor.h"

#include <unistd.h>

#include <algorithm>

namespace Mirren::System
{

int GetProcessorCount() noexcept
{
    // sysconf answers -1 when it cannot tell; a pool still needs one processor to run on.
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<int>(std::max(count, 1L));
}

} // namespace Mirren::System
