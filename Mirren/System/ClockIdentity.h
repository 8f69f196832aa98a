// Which monotonic clock the performance counter reads and which process reads it, as texts
// another process can compare with its own: equal clock texts mean one clock.
#pragma once

#include <string>

namespace Mirren::System
{

// The clock behind GetSystemPerformanceCounter: the identity of this boot of this machine, which
// every process started since the boot reads alike. Empty when the system does not say; an empty
// text never names a shared clock.
[[nodiscard]] const std::string& GetPerformanceCounterIdentity();
// A random text drawn once per process (never empty): equal texts mean one process.
[[nodiscard]] const std::string& GetProcessIdentity();

} // namespace Mirren::System
