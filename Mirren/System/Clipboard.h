// The clipboard over a shared store, and the one instance that serves the whole process.
#pragma once

#include "Mirren/Serialization/ClipboardInterface.h"

#include <cstdint>
#include <mutex>

namespace Mirren::System
{

class IClipboardStore;

// How often a clipboard tries to open a store that someone else holds, and the pause before each
// further try: at most 90 ms of waiting in all.
constexpr int kClipboardOpenAttempts = 10;
constexpr int kClipboardOpenRetryDelayMs = 10;

// A clipboard over a store that other clipboard objects may share. The clipboard counts its own
// openings: the first one opens the store, the last release closes it, so operations called
// while an iterator from GetFormats is alive need no further opening and cannot be refused.
// When the store is held by someone else, opening is tried kClipboardOpenAttempts times with a
// short pause between tries. Any thread; one thread at a time is the intended use.
class CClipboard : public virtual IClipboard
{
public:
    // store is borrowed: it must outlive the clipboard and every iterator the clipboard made.
    explicit CClipboard(IClipboardStore& store) noexcept;
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    bool Clear() override;
    [[nodiscard]] bool SetData(const void* data, int size, const char* formatName) override;
    [[nodiscard]] bool HasFormat(const char* formatName) override;
    [[nodiscard]] uint32_t GetSequenceNumber() const override;
    [[nodiscard]] Core::IConstBuffer* GetData(const char* formatName) override;
    [[nodiscard]] Containers::IConstValueIterator<const char*>* GetFormats() override;

    // Every iterator from GetFormats must be deleted first.
    ~CClipboard() override;

private:
    class CFormatsIterator;
    class COpening;

    // Opens the clipboard for one use, retrying while someone else holds it; false when every
    // attempt was refused, the count then unchanged.
    [[nodiscard]] bool Acquire();
    [[nodiscard]] bool TryAcquire();
    // Ends one use; the last one closes the store.
    void Release();

    IClipboardStore& store;
    // Guards openCount together with the store's opening and closing, so that a use that begins
    // on one thread while the last use ends on another never finds the store closed under it.
    // The store's own lock is only ever taken inside this one.
    std::mutex openMutex;
    // Uses that currently hold the store open through this object.
    int32_t openCount = 0;
};

// The clipboard that serves the whole process, built on first use and destroyed at exit; never
// null. It is built over the store installed by SetSystemClipboardStore, else over the
// in-process store.
[[nodiscard]] IClipboard* GetSystemClipboard();
// Installs a platform's store for the system clipboard, one that stands in front of the
// in-process store (for example to exchange text with other programs). Not owned: it must live
// as long as the process. False for null, or once the system clipboard is built.
bool SetSystemClipboardStore(IClipboardStore* store);
// The in-process store of the system clipboard, which a platform's store keeps its formats in.
[[nodiscard]] IClipboardStore& GetInProcessClipboardStore();

} // namespace Mirren::System
