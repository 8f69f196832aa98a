// The clipboard store of this process: formats and their data held in memory, shared by every
// clipboard object built on it.
#pragma once

#include "Mirren/System/ClipboardStore.h"

#include <mutex>
#include <utility>
#include <vector>

namespace Mirren::System
{

// A store in memory, starting empty and free, with sequence number 0. Each call is atomic under
// the store's own lock, so any thread may call it. Blocks handed out are shared, never copied.
class CInProcessClipboardStore : public virtual IClipboardStore
{
public:
    CInProcessClipboardStore() = default;
    CInProcessClipboardStore(const CInProcessClipboardStore&) = delete;
    CInProcessClipboardStore& operator=(const CInProcessClipboardStore&) = delete;

    [[nodiscard]] bool Open(const void* owner) override;
    bool Close(const void* owner) override;
    [[nodiscard]] bool Empty(const void* owner) override;
    [[nodiscard]] bool SetData(const void* owner, unsigned format,
                               std::shared_ptr<const CClipboardBlock> block) override;
    [[nodiscard]] std::shared_ptr<const CClipboardBlock> GetData(const void* owner,
                                                                 unsigned format) const override;
    [[nodiscard]] unsigned GetNextFormat(const void* owner, unsigned format) const override;
    [[nodiscard]] bool IsFormatAvailable(unsigned format) const override;
    [[nodiscard]] uint32_t GetSequenceNumber() const override;

    ~CInProcessClipboardStore() override;

private:
    using CFormatEntry = std::pair<unsigned, std::shared_ptr<const CClipboardBlock>>;

    // Under the lock.
    [[nodiscard]] bool IsHeldBy(const void* owner) const
    {
        return holder != nullptr && holder == owner;
    }
    [[nodiscard]] std::vector<CFormatEntry>::const_iterator FindFormat(unsigned format) const;

    // mutable: the queries lock too.
    mutable std::mutex mutex;
    // Null while nobody holds the store.
    const void* holder = nullptr;
    // In the order the formats were first put.
    std::vector<CFormatEntry> formats;
    uint32_t sequenceNumber = 0;
};

} // namespace Mirren::System
