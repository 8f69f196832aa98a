// What the clipboard keeps its formats in: the shared store that programs (here: clipboard
// objects) open in turn, put blocks of data into under format ids and read back.
#pragma once

#include <cstdint>
#include <memory>

namespace Mirren::System
{

class CClipboardBlock;

// The store behind the clipboard objects. Whoever changes or reads the data opens the store
// first and closes it when done; while one owner holds it, others cannot open it. Opening is not
// counted: an owner that opens twice is freed by one close, so owners count their own uses.
// Owners are identified by an address they choose (a clipboard object uses its own). Any thread.
class IClipboardStore
{
public:
    // True when the store was free or owner holds it already; false while another owner does.
    [[nodiscard]] virtual bool Open(const void* owner) = 0;
    // Frees the store when owner holds it; false (and nothing changes) otherwise.
    virtual bool Close(const void* owner) = 0;

    // The changes and reads below fail (false, null, kNoClipboardFormat) unless owner holds the
    // store. Every successful change moves the sequence number on.

    // Removes every format.
    [[nodiscard]] virtual bool Empty(const void* owner) = 0;
    // Puts block under format, in place of any data the format had (the format keeps its place
    // in the order); a new format goes after the others. False for a null block or
    // kNoClipboardFormat.
    [[nodiscard]] virtual bool SetData(const void* owner, unsigned format,
                                       std::shared_ptr<const CClipboardBlock> block) = 0;
    // Null when the format is absent.
    [[nodiscard]] virtual std::shared_ptr<const CClipboardBlock> GetData(const void* owner,
                                                                         unsigned format) const = 0;
    // The format after format in the order the formats were put (the first one for
    // kNoClipboardFormat); kNoClipboardFormat after the last one or when format is absent.
    [[nodiscard]] virtual unsigned GetNextFormat(const void* owner, unsigned format) const = 0;

    // Queries that need no opening.
    [[nodiscard]] virtual bool IsFormatAvailable(unsigned format) const = 0;
    // Changes with every change of the content, emptying included; wraps around.
    [[nodiscard]] virtual uint32_t GetSequenceNumber() const = 0;

    virtual ~IClipboardStore() {}
};

} // namespace Mirren::System
