// Any data object of the window system seen as the framework's clipboard, so that the providers
// and receivers of drag and drop write and read dragged data as they use the clipboard.
#pragma once

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/Serialization/ClipboardInterface.h"
#include "Mirren/System/ClipboardFormats.h"
#include "Platform/GlobalMemory.h"

#include <vector>

namespace Platform
{
class IDataObject;
class IEnumFormatDescriptions;
class IRefObject;
} // namespace Platform

namespace Mirren::GUI
{

// Holds one reference on its data object while it lives; a view over no data object answers
// false or null to everything. Its buffers and iterators hold references of their own and may
// outlive it. Used on the thread of the data object.
class Win32DataObjectClipboard final : public System::IClipboard
{
public:
    explicit Win32DataObjectClipboard(Platform::IDataObject* dataObject);
    Win32DataObjectClipboard(const Win32DataObjectClipboard&) = delete;
    Win32DataObjectClipboard& operator=(const Win32DataObjectClipboard&) = delete;
    ~Win32DataObjectClipboard() override;

    // A data object cannot be emptied: false, and nothing changes.
    bool Clear() override;
    // Hands a movable global block with a copy of the bytes to the data object; false when it
    // refuses it (the block is then freed).
    [[nodiscard]] bool SetData(const void* data, int size, const char* formatName) override;
    [[nodiscard]] bool HasFormat(const char* formatName) override;
    // A data object has no sequence: always 0xFFFFFFFF.
    [[nodiscard]] std::uint32_t GetSequenceNumber() const override;
    // Only data in a global block is handed out; the buffer owns that block.
    [[nodiscard]] Core::IConstBuffer* GetData(const char* formatName) override;
    [[nodiscard]] Containers::IConstValueIterator<const char*>* GetFormats() override;

private:
    Platform::IDataObject* dataObject;
};

// A global block received from a data object, read-only. Frees the block when destroyed, or
// releases the object that owns it.
class CWin32OwnedGlobalDataBuffer final : public Core::IConstBuffer
{
public:
    CWin32OwnedGlobalDataBuffer(Platform::GlobalHandle block, Platform::IRefObject* releaseObject)
        : block(block), releaseObject(releaseObject)
    {
    }
    CWin32OwnedGlobalDataBuffer(const CWin32OwnedGlobalDataBuffer&) = delete;
    CWin32OwnedGlobalDataBuffer& operator=(const CWin32OwnedGlobalDataBuffer&) = delete;
    ~CWin32OwnedGlobalDataBuffer() override;

    // The block's bytes, read on the first call into a copy followed by a zero byte, as the
    // clipboard promises its readers (the block ends with its last byte); the same address
    // afterwards. Null for a dead block.
    [[nodiscard]] const void* GetData() const override;
    [[nodiscard]] std::size_t GetSize() const override;

private:
    Platform::GlobalHandle block;
    Platform::IRefObject* releaseObject;
    // Read on first use, so that a buffer never read never copies.
    mutable std::vector<char> bytes;
    mutable bool isRead = false;
};

// The names of a data object's formats (empty for formats without a name), read through its
// format enumeration. Holds one reference on the data object. Starts past the end: call First.
class Win32DataObjectFormatsIter final : public Containers::IConstValueIterator<const char*>
{
public:
    // Takes over one reference on dataObject.
    explicit Win32DataObjectFormatsIter(Platform::IDataObject* dataObject) : dataObject(dataObject)
    {
    }
    Win32DataObjectFormatsIter(const Win32DataObjectFormatsIter&) = delete;
    Win32DataObjectFormatsIter& operator=(const Win32DataObjectFormatsIter&) = delete;
    ~Win32DataObjectFormatsIter() override;

    [[nodiscard]] bool IsDone() const override { return enumerator == nullptr; }
    void MoveToEnd() override;
    void First() override;
    void Next() override;
    [[nodiscard]] const char* GetCurrent() const override { return name; }

private:
    void Fetch();

    Platform::IDataObject* dataObject;
    Platform::IEnumFormatDescriptions* enumerator = nullptr;
    char name[System::kClipboardFormatNameBytes] = {};
};

} // namespace Mirren::GUI
