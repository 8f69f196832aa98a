// Copying clipboard data into a block of its own.
#include "Mirren/System/ClipboardBlock.h"

#include <cstring>
#include <limits>
#include <new>

namespace Mirren::System
{

CClipboardBlock::CClipboardBlock(std::unique_ptr<unsigned char[]> bytes, size_t size) noexcept
    : bytes(std::move(bytes)), size(size)
{
}

std::shared_ptr<const CClipboardBlock> CClipboardBlock::Make(const void* data, size_t size)
{
    // One byte more than the content holds the terminating zero.
    if (data == nullptr || size == 0 || size == std::numeric_limits<size_t>::max())
        return nullptr;
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size + 1]);
    if (!bytes)
        return nullptr;
    std::memcpy(bytes.get(), data, size);
    bytes[size] = 0;
    try
    {
        return std::shared_ptr<const CClipboardBlock>(new CClipboardBlock(std::move(bytes), size));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

} // namespace Mirren::System
