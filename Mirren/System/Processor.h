// What the machine offers for parallel work, for sizing the worker pools.
#pragma once

namespace Mirren::System
{

// The number of logical processors online as the system reports it; at least 1.
[[nodiscard]] int GetProcessorCount() noexcept;

} // namespace Mirren::System
