// The clipboard view of a data object, its buffers and its format names.
#include "Mirren/GUI/Win32DataObjectClipboard.h"

#include "Mirren/GUI/Win32DragDataObject.h"
#include "Platform/DataTransfer.h"

#include <cstring>

namespace Mirren::GUI
{

Win32DataObjectClipboard::Win32DataObjectClipboard(Platform::IDataObject* dataObject)
    : dataObject(dataObject)
{
    // The view holds a reference of its own, so the data object lives at least as long as the
    // view.
    if (dataObject != nullptr)
        dataObject->AddRef();
}

Win32DataObjectClipboard::~Win32DataObjectClipboard()
{
    if (dataObject != nullptr)
        dataObject->Release();
}

bool Win32DataObjectClipboard::Clear()
{
    // A data object offers no call to remove its formats, so clearing is refused.
    return false;
}

bool Win32DataObjectClipboard::SetData(const void* data, int size, const char* formatName)
{
    if (dataObject == nullptr || data == nullptr || size < 1)
        return false;
    const unsigned format = System::GetClipboardFormatId(formatName);
    if (format == System::kNoClipboardFormat)
        return false;
    Platform::CStorageMedium medium;
    medium.kind = Platform::Tymed::HGlobal;
    medium.global = Platform::GlobalAlloc(Platform::Gmem::Moveable, static_cast<std::size_t>(size));
    void* bytes = Platform::GlobalLock(medium.global);
    // A failed allocation ends here too, since locking a null handle gives null.
    if (bytes == nullptr)
    {
        Platform::GlobalFree(medium.global);
        return false;
    }
    std::memcpy(bytes, data, static_cast<std::size_t>(size));
    Platform::GlobalUnlock(medium.global);
    const Platform::CFormatDescription description = MakeStandardFormat(format);
    // The true argument hands the block over: after success the data object frees it, so it must
    // not be touched here again.
    if (dataObject->SetData(&description, &medium, true) == Platform::Hr::Ok)
        return true;
    // Refused: the block was not taken, and nobody else would free it.
    Platform::GlobalFree(medium.global);
    return false;
}

bool Win32DataObjectClipboard::HasFormat(const char* formatName)
{
    if (dataObject == nullptr)
        return false;
    const unsigned format = System::GetClipboardFormatId(formatName);
    if (format == System::kNoClipboardFormat)
        return false;
    const Platform::CFormatDescription description = MakeStandardFormat(format);
    // Asks only whether the format could be delivered; no data is transferred.
    return dataObject->QueryGetData(&description) == Platform::Hr::Ok;
}

std::uint32_t Win32DataObjectClipboard::GetSequenceNumber() const
{
    // The same number on each call, so comparing two of them tells nothing about a change of the
    // data.
    return 0xFFFFFFFFu;
}

Core::IConstBuffer* Win32DataObjectClipboard::GetData(const char* formatName)
{
    if (dataObject == nullptr)
        return nullptr;
    const unsigned format = System::GetClipboardFormatId(formatName);
    if (format == System::kNoClipboardFormat)
        return nullptr;
    const Platform::CFormatDescription description = MakeStandardFormat(format);
    Platform::CStorageMedium medium;
    if (dataObject->GetData(&description, &medium) != Platform::Hr::Ok)
        return nullptr;
    // The object may answer with another kind of medium, such as a stream; that one is released
    // here because the buffer below can only hold a global block.
    if (medium.kind != Platform::Tymed::HGlobal)
    {
        Platform::ReleaseStgMedium(&medium);
        return nullptr;
    }
    // The buffer takes over the block together with its release object, so the medium must not be
    // released here as well.
    return new CWin32OwnedGlobalDataBuffer(medium.global, medium.releaseObject);
}

Containers::IConstValueIterator<const char*>* Win32DataObjectClipboard::GetFormats()
{
    // This reference is for the iterator, whose destructor releases it; the iterator can therefore
    // outlive this view.
    if (dataObject != nullptr)
        dataObject->AddRef();
    return new Win32DataObjectFormatsIter(dataObject);
}

CWin32OwnedGlobalDataBuffer::~CWin32OwnedGlobalDataBuffer()
{
    // The rule for storage media: without a release object the receiver frees the block, otherwise
    // the block belongs to its provider and only that object is released.
    if (releaseObject == nullptr)
        Platform::GlobalFree(block);
    else
        releaseObject->Release();
}

const void* CWin32OwnedGlobalDataBuffer::GetData() const
{
    if (!isRead)
    {
        // Set before the lock is tried, so a failed lock is not repeated and later calls return
        // null as well.
        isRead = true;
        const auto* source = static_cast<const char*>(Platform::GlobalLock(block));
        if (source != nullptr)
        {
            bytes.assign(source, source + Platform::GlobalSize(block));
            // The added zero lets text without a terminator be read as a C string. A block of 5
            // bytes gives 6 bytes here, while GetSize still reports 5.
            bytes.push_back('\0');
            Platform::GlobalUnlock(block);
        }
    }
    return bytes.empty() ? nullptr : bytes.data();
}

std::size_t CWin32OwnedGlobalDataBuffer::GetSize() const
{
    // The size of the allocated block, which the system may have rounded up above the size asked
    // for.
    return Platform::GlobalSize(block);
}

Win32DataObjectFormatsIter::~Win32DataObjectFormatsIter()
{
    MoveToEnd();
    if (dataObject != nullptr)
        dataObject->Release();
}

void Win32DataObjectFormatsIter::MoveToEnd()
{
    if (enumerator != nullptr)
        enumerator->Release();
    enumerator = nullptr;
    name[0] = '\0';
}

void Win32DataObjectFormatsIter::First()
{
    if (enumerator == nullptr && dataObject != nullptr)
        dataObject->EnumFormatEtc(Platform::DataDirection::Get, &enumerator);
    // Puts an enumerator that is already under way back to the start; Next then fetches the first
    // format.
    if (enumerator != nullptr)
        enumerator->Reset();
    Next();
}

void Win32DataObjectFormatsIter::Next()
{
    // Lets Next work without a First before it.
    if (enumerator == nullptr && dataObject != nullptr)
        dataObject->EnumFormatEtc(Platform::DataDirection::Get, &enumerator);
    if (enumerator == nullptr)
        return;
    Fetch();
}

void Win32DataObjectFormatsIter::Fetch()
{
    Platform::CFormatDescription element;
    // Running out of formats and a failure both give something other than Ok, and both end the
    // iteration with an empty name. The count may be null only because a single element is
    // requested.
    if (enumerator->Next(1, &element, nullptr) != Platform::Hr::Ok)
    {
        MoveToEnd();
        return;
    }
    // The enumerator allocates the target device and leaves it to the caller to free; null is
    // allowed.
    Platform::CoTaskMemFree(element.targetDevice);
    // Each step overwrites the same buffer, so a name needed for longer has to be copied first.
    System::GetClipboardFormatName(element.format, name, sizeof(name));
}

} // namespace Mirren::GUI
