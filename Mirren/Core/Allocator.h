// Where an array takes its block from when the heap will not do: a pool, a real-time arena, a
// probe that counts bytes. The array that holds an allocator owns it.
#pragma once

#include <cstddef>
#include <memory>

namespace Mirren::Core
{

class IAllocator
{
public:
    // A block of at least byteCount bytes, aligned for every fundamental type, or null when the
    // allocator has no memory left.
    [[nodiscard]] virtual void* Allocate(size_t byteCount) = 0;
    // Takes back a block from Allocate; byteCount is the count that it was taken with.
    virtual void Free(void* memory, size_t byteCount) = 0;
    // A new allocator of the same kind for a copy of the array, which will own it; null when
    // none can be made (the copy then fails with std::bad_alloc).
    [[nodiscard]] virtual std::unique_ptr<IAllocator> Clone() const = 0;
    virtual ~IAllocator() {}
};

} // namespace Mirren::Core
