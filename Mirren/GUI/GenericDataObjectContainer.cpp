// The formats and media of a data object.
#include "Mirren/GUI/GenericDataObjectContainer.h"

namespace Mirren::GUI
{

namespace GenericDataObjectContainerMedia
{

using namespace Platform;

// A copy of source's data that the copy owns alone: the handle kinds are duplicated, a stream
// or storage is shared with one reference more. Only a shared interface keeps the release object,
// since a duplicate freed through someone else's release object would never be freed.
HResult CopyMedium(const CStorageMedium& source, unsigned format, CStorageMedium& copy)
{
    // Clearing first means a null kind or a failure leaves an empty medium. It also means source
    // and copy must be different objects, or the source would be wiped before it is read.
    copy = CStorageMedium{};
    copy.kind = source.kind;
    if (source.kind == Tymed::Null)
        return Hr::Ok;
    const bool isShared = source.kind == Tymed::IStream || source.kind == Tymed::IStorage;
    const bool isDuplicated = source.kind == Tymed::HGlobal || source.kind == Tymed::File ||
                              source.kind == Tymed::Gdi || source.kind == Tymed::MetafilePicture ||
                              source.kind == Tymed::EnhancedMetafile;
    if (isShared)
    {
        copy.object = source.object;
        if (copy.object != nullptr)
            copy.object->AddRef();
        // The release object needs its own reference, because releasing the copy later gives up
        // one on it as well as one on the stream or storage.
        copy.releaseObject = source.releaseObject;
        if (copy.releaseObject != nullptr)
            copy.releaseObject->AddRef();
    }
    else if (isDuplicated)
    {
        const HResult result = OleDuplicateData(source, format, 0, &copy);
        if (!Succeeded(result))
        {
            // Without this reset the copy would keep a kind with no valid data behind it.
            copy = CStorageMedium{};
            return result;
        }
    }
    return Hr::Ok;
}

// Medium kind and target device take no part, so setting a stream where a global handle is stored
// under the same format, aspect and index replaces the handle.
bool IsSameEntry(const CFormatDescription& a, const CFormatDescription& b)
{
    return a.format == b.format && a.aspect == b.aspect && a.index == b.index;
}

} // namespace GenericDataObjectContainerMedia

// The descriptions and media are plain values that free nothing themselves, so each entry's target
// device and medium are released here.
CGenericDataObjectContainer::~CGenericDataObjectContainer()
{
    for (CEntry& entry : entries)
    {
        Platform::CoTaskMemFree(entry.format.targetDevice);
        Platform::ReleaseStgMedium(&entry.medium);
    }
}

const CGenericDataObjectContainer::CEntry*
CGenericDataObjectContainer::Find(const Platform::CFormatDescription& format) const
{
    for (const CEntry& entry : entries)
    {
        if (GenericDataObjectContainerMedia::IsSameEntry(entry.format, format))
            return &entry;
    }
    return nullptr;
}

Platform::HResult CGenericDataObjectContainer::GetData(const Platform::CFormatDescription* format,
                                                       Platform::CStorageMedium* medium) const
{
    if (format == nullptr)
        return Platform::Hr::InvalidArgument;
    if (medium == nullptr)
        return Platform::Hr::Pointer;
    *medium = Platform::CStorageMedium{};
    const CEntry* entry = Find(*format);
    if (entry == nullptr)
        return Platform::Hr::BadFormat;
    // The kinds are bits: a request for global handle or stream accepts an entry stored as either.
    if ((entry->format.tymed & format->tymed) == 0)
        return Platform::Hr::BadMediumKind;
    return GenericDataObjectContainerMedia::CopyMedium(entry->medium, format->format, *medium);
}

Platform::HResult
CGenericDataObjectContainer::QueryGetData(const Platform::CFormatDescription* format) const
{
    if (format == nullptr)
        return Platform::Hr::InvalidArgument;
    if ((format->aspect & Platform::Aspect::Content) == 0)
        return Platform::Hr::BadAspect;
    // Must come before the last line, which reads the last entry and needs a list that is not
    // empty.
    if (entries.empty())
        return Platform::Hr::BadMediumKind;
    for (const CEntry& entry : entries)
    {
        if ((entry.format.tymed & format->tymed) != 0 && entry.format.format == format->format)
            return Platform::Hr::Ok;
    }
    // With one entry, format A as a global handle, a request for format B as a global handle gives
    // BadClipboardFormat, and one for B as a stream gives BadMediumKind.
    return (entries.back().format.tymed & format->tymed) != 0 ? Platform::Hr::BadClipboardFormat
                                                              : Platform::Hr::BadMediumKind;
}

Platform::HResult CGenericDataObjectContainer::SetData(const Platform::CFormatDescription* format,
                                                       Platform::CStorageMedium* medium,
                                                       bool release)
{
    if (format == nullptr || medium == nullptr)
        return Platform::Hr::InvalidArgument;
    // With release, this plain copy of the handles is what the container comes to own, so the
    // caller must not release the medium after success.
    Platform::CStorageMedium stored = *medium;
    // The duplicate is made before the list is touched, so a failure leaves the existing entries
    // as they were.
    if (!release)
    {
        const Platform::HResult result =
            GenericDataObjectContainerMedia::CopyMedium(*medium, format->format, stored);
        if (!Platform::Succeeded(result))
            return result;
    }
    CEntry* entry = const_cast<CEntry*>(Find(*format));
    if (entry != nullptr)
    {
        // The old device and medium are freed before they are overwritten, since the entry holds
        // the pointers to them.
        Platform::CoTaskMemFree(entry->format.targetDevice);
        Platform::ReleaseStgMedium(&entry->medium);
    }
    else
    {
        // The pointer is taken after the append, because growing the vector can move its entries.
        entries.push_back(CEntry{});
        entry = &entries.back();
    }
    // Copies the target device pointer, not the device, so its ownership passes to the entry
    // whatever release says.
    entry->format = *format;
    entry->medium = stored;
    return Platform::Hr::Ok;
}

} // namespace Mirren::GUI
