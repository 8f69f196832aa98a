// Counts heap allocations made by the test executable while a counter is armed, to show that an
// audio-thread path allocates nothing after set-up.
#pragma once

#include <cstddef>

namespace MIDITestSupport
{

// Arms on construction, disarms on destruction. Counts allocations of every thread while armed;
// only one may be alive at a time.
class CAllocationCounter
{
public:
    CAllocationCounter() noexcept;
    CAllocationCounter(const CAllocationCounter&) = delete;
    CAllocationCounter& operator=(const CAllocationCounter&) = delete;
    ~CAllocationCounter();

    [[nodiscard]] size_t GetCount() const noexcept;
};

} // namespace MIDITestSupport
