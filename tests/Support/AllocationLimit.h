// A size above which allocations fail, as they would under a memory limit, for the tests that
// prove a thread survives an allocation failure. It takes effect in an executable whose
// allocation operators are AllocationCounter.h's; any source of it may include this header.
#pragma once

#include <atomic>
#include <cstddef>
#include <limits>

namespace Mirren::Testing
{

namespace AllocationLimitDetail
{
inline std::atomic<std::size_t> maxBytes{std::numeric_limits<std::size_t>::max()};
} // namespace AllocationLimitDetail

// Every allocation of more than maxBytes, on any thread, throws std::bad_alloc from
// construction until destruction. One at a time.
class CAllocationLimit
{
public:
    explicit CAllocationLimit(std::size_t maxBytes)
    {
        AllocationLimitDetail::maxBytes.store(maxBytes);
    }
    CAllocationLimit(const CAllocationLimit&) = delete;
    CAllocationLimit& operator=(const CAllocationLimit&) = delete;
    ~CAllocationLimit()
    {
        AllocationLimitDetail::maxBytes.store(std::numeric_limits<std::size_t>::max());
    }
};

} // namespace Mirren::Testing
