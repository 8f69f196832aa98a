// The room in which a bus's staged MIDI events are put in order, left unwritten until events
// first need ordering.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace Mirren::Audio::MIDI
{

// Owned by whoever orders a bus's staged events (CMIDIBusStaging::ForwardInOrder), one thread at
// a time. The ordering writes every entry before it reads it, so the room is not cleared: its
// pages cost no memory until events first reach them, and then only a page fault on the thread
// that writes them, never an allocation.
class CMIDIOrderScratch
{
public:
    CMIDIOrderScratch() = default;
    // Not RT: room for count entries (none for 0 or less). Throws std::bad_alloc.
    explicit CMIDIOrderScratch(int count)
        : entries(count > 0 ? std::make_unique_for_overwrite<uint64_t[]>(
                                  static_cast<size_t>(count))
                            : nullptr),
          count(static_cast<size_t>(std::max(count, 0)))
    {
    }

    // RT: the whole room; its contents are whatever the last ordering left.
    [[nodiscard]] std::span<uint64_t> GetEntries() noexcept { return {entries.get(), count}; }

private:
    std::unique_ptr<uint64_t[]> entries;
    size_t count = 0;
};

} // namespace Mirren::Audio::MIDI
