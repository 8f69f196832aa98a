// The clipboard over a shared store: counting its own openings, retrying while the store is
// held elsewhere, and handing data and format names out; and the process-wide instance.
#include "Mirren/System/Clipboard.h"

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/System/ClipboardBlock.h"
#include "Mirren/System/ClipboardFormats.h"
#include "Mirren/System/ClipboardStore.h"
#include "Mirren/System/InProcessClipboardStore.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace Mirren::System
{
namespace
{

// A reader's view of one block: holding the block keeps its bytes alive.
class CClipboardDataBuffer : public virtual Core::IConstBuffer
{
public:
    explicit CClipboardDataBuffer(std::shared_ptr<const CClipboardBlock> block) noexcept
        : block(std::move(block))
    {
    }

    [[nodiscard]] const void* GetData() const override { return block->GetData(); }
    [[nodiscard]] size_t GetSize() const override { return block->GetSize(); }

private:
    const std::shared_ptr<const CClipboardBlock> block;
};

} // namespace

// One use of the clipboard for the span of an operation.
class CClipboard::COpening
{
public:
    explicit COpening(CClipboard& clipboard) : clipboard(clipboard), isOpen(clipboard.Acquire())
    {
    }
    COpening(const COpening&) = delete;
    COpening& operator=(const COpening&) = delete;

    ~COpening()
    {
        if (isOpen)
            clipboard.Release();
    }

    [[nodiscard]] bool IsOpen() const { return isOpen; }

private:
    CClipboard& clipboard;
    const bool isOpen;
};

// Walks the formats in the store's order. Made with one use of the clipboard already acquired,
// which it ends when deleted.
class CClipboard::CFormatsIterator : public virtual Containers::IConstValueIterator<const char*>
{
public:
    explicit CFormatsIterator(CClipboard& clipboard) noexcept : clipboard(clipboard) {}
    CFormatsIterator(const CFormatsIterator&) = delete;
    CFormatsIterator& operator=(const CFormatsIterator&) = delete;

    ~CFormatsIterator() override { clipboard.Release(); }

    [[nodiscard]] bool IsDone() const override { return format == kNoClipboardFormat; }

    void MoveToEnd() override { MoveTo(kNoClipboardFormat); }

    void First() override
    {
        MoveTo(clipboard.store.GetNextFormat(&clipboard, kNoClipboardFormat));
    }

    void Next() override
    {
        if (IsDone())
            return;
        MoveTo(clipboard.store.GetNextFormat(&clipboard, format));
    }

    // The empty text past the end, and for predefined formats that have no framework name.
    [[nodiscard]] const char* GetCurrent() const override { return name; }

private:
    void MoveTo(unsigned newFormat)
    {
        format = newFormat;
        name[0] = 0;
        if (format != kNoClipboardFormat)
            GetClipboardFormatName(format, name, kClipboardFormatNameBytes);
    }

    CClipboard& clipboard;
    unsigned format = kNoClipboardFormat;
    char name[kClipboardFormatNameBytes] = {};
};

CClipboard::CClipboard(IClipboardStore& store) noexcept : store(store) {}

bool CClipboard::Clear()
{
    const COpening opening(*this);
    return opening.IsOpen() && store.Empty(this);
}

bool CClipboard::SetData(const void* data, int size, const char* formatName)
{
    if (data == nullptr || size <= 0)
        return false;
    const COpening opening(*this);
    if (!opening.IsOpen())
        return false;
    const unsigned format = GetClipboardFormatId(formatName);
    if (format == kNoClipboardFormat)
        return false;
    std::shared_ptr<const CClipboardBlock> block =
        CClipboardBlock::Make(data, static_cast<size_t>(size));
    if (block == nullptr)
        return false;
    return store.SetData(this, format, std::move(block));
}

bool CClipboard::HasFormat(const char* formatName)
{
    if (formatName == nullptr)
        return false;
    const COpening opening(*this);
    if (!opening.IsOpen())
        return false;
    const unsigned format = GetClipboardFormatId(formatName);
    return format != kNoClipboardFormat && store.IsFormatAvailable(format);
}

uint32_t CClipboard::GetSequenceNumber() const
{
    return store.GetSequenceNumber();
}

Core::IConstBuffer* CClipboard::GetData(const char* formatName)
{
    const COpening opening(*this);
    if (!opening.IsOpen())
        return nullptr;
    const unsigned format = GetClipboardFormatId(formatName);
    if (format == kNoClipboardFormat)
        return nullptr;
    std::shared_ptr<const CClipboardBlock> block = store.GetData(this, format);
    if (block == nullptr)
        return nullptr;
    // The caller takes the buffer.
    return new (std::nothrow) CClipboardDataBuffer(std::move(block));
}

Containers::IConstValueIterator<const char*>* CClipboard::GetFormats()
{
    if (!Acquire())
        return nullptr;
    // The caller takes the iterator, and with it this use of the clipboard.
    auto* const iterator = new (std::nothrow) CFormatsIterator(*this);
    if (iterator == nullptr)
        Release();
    return iterator;
}

CClipboard::~CClipboard() = default;

bool CClipboard::Acquire()
{
    for (int attempt = 0; attempt < kClipboardOpenAttempts; ++attempt)
    {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kClipboardOpenRetryDelayMs));
        if (TryAcquire())
            return true;
    }
    return false;
}

bool CClipboard::TryAcquire()
{
    const std::lock_guard<std::mutex> guard(openMutex);
    if (openCount > 0)
    {
        ++openCount;
        return true;
    }
    if (!store.Open(this))
        return false;
    openCount = 1;
    return true;
}

void CClipboard::Release()
{
    const std::lock_guard<std::mutex> guard(openMutex);
    if (openCount <= 0)
        return;
    --openCount;
    if (openCount == 0)
        store.Close(this);
}

namespace
{

struct CSystemStoreChoice
{
    std::mutex mutex;
    // Guarded by mutex.
    IClipboardStore* platformStore = nullptr;
    bool isClipboardBuilt = false;
};

CSystemStoreChoice& GetSystemStoreChoice()
{
    static CSystemStoreChoice choice;
    return choice;
}

IClipboardStore& ChooseSystemStore()
{
    CSystemStoreChoice& choice = GetSystemStoreChoice();
    const std::lock_guard<std::mutex> guard(choice.mutex);
    choice.isClipboardBuilt = true;
    return choice.platformStore != nullptr ? *choice.platformStore : GetInProcessClipboardStore();
}

} // namespace

IClipboardStore& GetInProcessClipboardStore()
{
    static CInProcessClipboardStore store;
    return store;
}

bool SetSystemClipboardStore(IClipboardStore* store)
{
    CSystemStoreChoice& choice = GetSystemStoreChoice();
    const std::lock_guard<std::mutex> guard(choice.mutex);
    if (store == nullptr || choice.isClipboardBuilt)
        return false;
    choice.platformStore = store;
    return true;
}

IClipboard* GetSystemClipboard()
{
    // The stores are built first, so they are destroyed after the clipboard that uses them.
    [[maybe_unused]] IClipboardStore& inProcess = GetInProcessClipboardStore();
    static CClipboard clipboard(ChooseSystemStore());
    return &clipboard;
}

} // namespace Mirren::System
