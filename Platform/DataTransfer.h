// The shapes in which data moves between a source and a receiver: a format description (format,
// target device, aspect, index, medium kinds), a storage medium, and the data object and format
// enumerator protocols. Format ids are the clipboard format ids of Mirren/System.
#pragma once

#include "Platform/GdiTypes.h"
#include "Platform/GlobalMemory.h"
#include "Platform/RefObject.h"

#include <cstdint>

namespace Platform
{

// Aspects of a format description; content is the only one exchanged here.
namespace Aspect
{
inline constexpr std::uint32_t Content = 1;
inline constexpr std::uint32_t Thumbnail = 2;
inline constexpr std::uint32_t Icon = 4;
inline constexpr std::uint32_t DocPrint = 8;
} // namespace Aspect

// Kinds of storage medium, one bit each so that a request can name several.
namespace Tymed
{
inline constexpr std::uint32_t Null = 0;
inline constexpr std::uint32_t HGlobal = 1;
inline constexpr std::uint32_t File = 2;
inline constexpr std::uint32_t IStream = 4;
inline constexpr std::uint32_t IStorage = 8;
inline constexpr std::uint32_t Gdi = 16;
inline constexpr std::uint32_t MetafilePicture = 32;
inline constexpr std::uint32_t EnhancedMetafile = 64;
} // namespace Tymed

// Directions of a data object's format enumeration.
namespace DataDirection
{
inline constexpr std::uint32_t Get = 1;
inline constexpr std::uint32_t Set = 2;
} // namespace DataDirection

// What a receiver asks for or a source offers. targetDevice, when not null, is task memory
// (CoTaskMemAlloc) owned by whoever holds the description.
struct CFormatDescription
{
    unsigned format = 0;
    void* targetDevice = nullptr;
    std::uint32_t aspect = Aspect::Content;
    std::int32_t index = -1;
    std::uint32_t tymed = Tymed::HGlobal;
};

// Where data lies. kind is one Tymed value and says which field holds it: global for
// Tymed::HGlobal, object (a referenced interface) for Tymed::IStream and Tymed::IStorage, handle
// for the others (Tymed::File: a task-memory path). releaseObject, when not null, is released
// instead of freeing the data: someone else owns it.
struct CStorageMedium
{
    std::uint32_t kind = Tymed::Null;
    GlobalHandle global = kNoGlobal;
    IRefObject* object = nullptr;
    void* handle = nullptr;
    IRefObject* releaseObject = nullptr;
};

// The drawing object a Tymed::Gdi medium holds in its handle, and the handle that holds one.
[[nodiscard]] inline GdiHandle GdiHandleOf(const CStorageMedium& medium) noexcept
{
    return GdiHandle{reinterpret_cast<std::uintptr_t>(medium.handle)};
}
[[nodiscard]] inline void* MediumHandleOf(GdiHandle object) noexcept
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(object));
}

// Frees what the medium holds when there is no release object: the global block
// (Tymed::HGlobal), the path (Tymed::File) or the drawing object (Tymed::Gdi); the interface
// (Tymed::IStream, Tymed::IStorage) is released in every case, then the release object; the
// medium is then empty (Tymed::Null). Metafile handles are left alone. Nothing for null.
void ReleaseStgMedium(CStorageMedium* medium);

// Fills copy with a duplicate of the source medium's data, of the same kind and owned by the
// copy alone (no release object): a new global block (flags as GlobalAlloc's, 0 meaning
// movable), a new task-memory path, a new drawing object (bitmap, region, brush or font; a stock
// object gives an ordinary one), or, for a stream or a storage, the same interface referenced
// once more. format names what the data is; the medium's kind decides how it is copied. A null
// medium gives a null copy. Hr::InvalidArgument for a dead block or drawing object or a null
// path or interface, Hr::BadMediumKind for metafiles, Hr::OutOfMemory; copy is then empty.
[[nodiscard]] HResult OleDuplicateData(const CStorageMedium& source, unsigned format,
    unsigned flags, CStorageMedium* copy);

class IEnumFormatDescriptions;

// Data offered under format descriptions.
class IDataObject : public IRefObject
{
public:
    static constexpr CInterfaceId kId{0x0000010E, 0x0000, 0x0000,
        {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // Fills medium with the data in that format; the caller releases it (ReleaseStgMedium).
    virtual HResult GetData(const CFormatDescription* format, CStorageMedium* medium) = 0;
    // Writes the data into the medium the caller gives.
    virtual HResult GetDataHere(const CFormatDescription* format, CStorageMedium* medium) = 0;
    // Hr::Ok when GetData of that format would succeed.
    virtual HResult QueryGetData(const CFormatDescription* format) = 0;
    // The description that gives the same data as in; Hr::SameFormat when it is in itself.
    virtual HResult GetCanonicalFormatEtc(const CFormatDescription* in,
        CFormatDescription* out) = 0;
    // Stores data; release true hands the medium over to the object.
    virtual HResult SetData(const CFormatDescription* format, CStorageMedium* medium,
        bool release) = 0;
    // A new enumerator (one reference, the caller's) over the formats of a DataDirection.
    virtual HResult EnumFormatEtc(std::uint32_t direction,
        IEnumFormatDescriptions** enumerator) = 0;
    // Notification of changes: connection receives the id to end it with.
    virtual HResult DAdvise(const CFormatDescription* format, std::uint32_t flags,
        IRefObject* sink, std::uint32_t* connection) = 0;
    virtual HResult DUnadvise(std::uint32_t connection) = 0;
    virtual HResult EnumDAdvise(IRefObject** enumerator) = 0;

protected:
    ~IDataObject() override {}
};

// Walks a list of format descriptions.
class IEnumFormatDescriptions : public IRefObject
{
public:
    static constexpr CInterfaceId kId{0x00000103, 0x0000, 0x0000,
        {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // Copies up to count descriptions into elements; fetched (when given) receives how many.
    // Hr::Ok when all count were given, Hr::False otherwise.
    virtual HResult Next(std::uint32_t count, CFormatDescription* elements,
        std::uint32_t* fetched) = 0;
    virtual HResult Skip(std::uint32_t count) = 0;
    virtual HResult Reset() = 0;
    // A new enumerator at the same place.
    virtual HResult Clone(IEnumFormatDescriptions** enumerator) = 0;

protected:
    ~IEnumFormatDescriptions() override {}
};

} // namespace Platform
