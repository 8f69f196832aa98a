// A read-only block of bytes handed from its keeper to a reader without copying, such as the
// data of one clipboard format.
#pragma once

#include <cstddef>

namespace Mirren::Core
{

// The reader owns the buffer object and deletes it; the bytes behind it belong to whoever made
// the buffer, and how long they stay valid is said by that maker.
class IConstBuffer
{
public:
    // The first of GetSize() bytes.
    [[nodiscard]] virtual const void* GetData() const = 0;
    [[nodiscard]] virtual size_t GetSize() const = 0;
    virtual ~IConstBuffer() {}
};

} // namespace Mirren::Core
