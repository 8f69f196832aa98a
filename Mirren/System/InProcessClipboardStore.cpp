// The in-memory clipboard store: who holds it, its formats in order and its sequence number.
#include "Mirren/System/InProcessClipboardStore.h"

#include "Mirren/System/ClipboardBlock.h"
#include "Mirren/System/ClipboardFormats.h"

#include <algorithm>

namespace Mirren::System
{

// Keeps formats and their shared blocks in a vector, guarded by one mutex, and lets one owner at a
// time work on them. An owner calls Open, then empties, puts, gets or lists, then calls Close;
// those steps fail for anyone who is not the holder. Opening again as the holder succeeds but is
// not counted, so a single Close releases the store. Format availability and the sequence number
// can be asked without holding it.
bool CInProcessClipboardStore::Open(const void* owner)
{
    if (owner == nullptr)
        return false;
    const std::lock_guard<std::mutex> guard(mutex);
    if (holder != nullptr && holder != owner)
        return false;
    holder = owner;
    return true;
}

bool CInProcessClipboardStore::Close(const void* owner)
{
    const std::lock_guard<std::mutex> guard(mutex);
    if (!IsHeldBy(owner))
        return false;
    // Only the hold ends; the formats stay for the next owner.
    holder = nullptr;
    return true;
}

bool CInProcessClipboardStore::Empty(const void* owner)
{
    const std::lock_guard<std::mutex> guard(mutex);
    if (!IsHeldBy(owner))
        return false;
    // Blocks that nobody else shares are destroyed here with the mutex held, so their destructors
    // must not call this store.
    formats.clear();
    ++sequenceNumber;
    return true;
}

bool CInProcessClipboardStore::SetData(const void* owner, unsigned format,
                                       std::shared_ptr<const CClipboardBlock> block)
{
    // The no-format value starts and ends the listing in GetNextFormat, so it can never be stored
    // as a format.
    if (format == kNoClipboardFormat || block == nullptr)
        return false;
    const std::lock_guard<std::mutex> guard(mutex);
    if (!IsHeldBy(owner))
        return false;
    const auto found = std::find_if(formats.begin(), formats.end(),
                                    [format](const CFormatEntry& entry)
                                    { return entry.first == format; });
    // Replacing in place keeps the listing order: putting A, B and then A again still lists A, B.
    if (found != formats.end())
        found->second = std::move(block);
    else
        formats.emplace_back(format, std::move(block));
    ++sequenceNumber;
    return true;
}

std::shared_ptr<const CClipboardBlock> CInProcessClipboardStore::GetData(const void* owner,
                                                                         unsigned format) const
{
    const std::lock_guard<std::mutex> guard(mutex);
    if (!IsHeldBy(owner))
        return nullptr;
    const auto found = FindFormat(format);
    // The returned share keeps the block alive even after the store is emptied or the format
    // replaced.
    return found != formats.end() ? found->second : nullptr;
}

unsigned CInProcessClipboardStore::GetNextFormat(const void* owner, unsigned format) const
{
    const std::lock_guard<std::mutex> guard(mutex);
    if (!IsHeldBy(owner) || formats.empty())
        return kNoClipboardFormat;
    if (format == kNoClipboardFormat)
        return formats.front().first;
    const auto found = FindFormat(format);
    // An unknown format ends the listing just as the last one does.
    if (found == formats.end() || found + 1 == formats.end())
        return kNoClipboardFormat;
    return (found + 1)->first;
}

bool CInProcessClipboardStore::IsFormatAvailable(unsigned format) const
{
    const std::lock_guard<std::mutex> guard(mutex);
    return FindFormat(format) != formats.end();
}

uint32_t CInProcessClipboardStore::GetSequenceNumber() const
{
    const std::lock_guard<std::mutex> guard(mutex);
    return sequenceNumber;
}

CInProcessClipboardStore::~CInProcessClipboardStore() = default;

std::vector<CInProcessClipboardStore::CFormatEntry>::const_iterator
CInProcessClipboardStore::FindFormat(unsigned format) const
{
    // The iterator is good only while the caller keeps the lock, since SetData and Empty change
    // the vector.
    return std::find_if(formats.begin(), formats.end(),
                        [format](const CFormatEntry& entry) { return entry.first == format; });
}

} // namespace Mirren::System
