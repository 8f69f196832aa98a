// One clipboard format's data as the store keeps it: copied once, never changed, shared by the
// store and every reader.
#pragma once

#include <cstddef>
#include <memory>

namespace Mirren::System
{

// Bytes handed out from a block stay valid after the clipboard changes, for as long as a reader
// holds the block. A zero byte follows the content without being counted in the size, so that a
// reader that takes the data as zero-terminated text stops inside the block even when the writer
// left the terminator out. Immutable, so any thread may read it.
class CClipboardBlock
{
public:
    // A block holding a copy of size bytes from data. Null when data is null, size is 0 or too
    // large to hold, or memory runs out.
    [[nodiscard]] static std::shared_ptr<const CClipboardBlock> Make(const void* data,
                                                                     size_t size);

    CClipboardBlock(const CClipboardBlock&) = delete;
    CClipboardBlock& operator=(const CClipboardBlock&) = delete;

    [[nodiscard]] const void* GetData() const noexcept { return bytes.get(); }
    [[nodiscard]] size_t GetSize() const noexcept { return size; }

private:
    CClipboardBlock(std::unique_ptr<unsigned char[]> bytes, size_t size) noexcept;

    // size bytes of content, then the zero byte.
    std::unique_ptr<unsigned char[]> bytes;
    size_t size;
};

} // namespace Mirren::System
