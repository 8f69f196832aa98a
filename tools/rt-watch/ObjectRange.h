// The address range a loaded object's segments span: the watch's own code, whose frames the
// call sites leave out, and the dynamic loader, whose allocations a leak checker must ignore.
#pragma once

#include <cstdint>

namespace Corvex::RTWatch
{

struct CAddressRange
{
    uintptr_t start = 0;
    uintptr_t end = 0;

    // RT.
    [[nodiscard]] bool Contains(const void* address) const noexcept
    {
        const auto value = reinterpret_cast<uintptr_t>(address);
        return value >= start && value < end;
    }
};

// Not RT: the range of the loaded object that holds address; empty when none does.
CAddressRange FindObjectRange(const void* address) noexcept;

} // namespace Corvex::RTWatch
