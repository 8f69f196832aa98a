// Duplicating the data of a storage medium: a copy that its holder owns and frees on its own,
// for every kind a data object hands out.
#include "Platform/DataTransfer.h"

#include "Platform/GdiObjects.h"

#include <cairo.h>
#include <cstring>
#include <memory>

namespace Platform
{
namespace
{

std::shared_ptr<CGdiObject> CopyBitmap(CBitmapObject& source)
{
    auto copy = MakeBitmap(source.width, source.height, source.bitsPerPixel, source.isTopDown);
    if (copy == nullptr || copy->stride != source.stride)
        return nullptr;
    copy->isAddressable = source.isAddressable;
    copy->colors = source.colors;
    if (source.surface != nullptr)
        cairo_surface_flush(source.surface);
    for (int y = 0; y < source.height; ++y)
        std::memcpy(copy->GetRow(y), source.GetRow(y), static_cast<std::size_t>(source.stride));
    if (copy->surface != nullptr)
        cairo_surface_mark_dirty(copy->surface);
    return copy;
}

// A new object of the same kind and content; stock objects give ordinary ones. Null for a dead
// handle, a kind that is not copied, or when memory runs out.
std::shared_ptr<CGdiObject> CopyGdiObject(GdiHandle handle)
{
    const auto object = FindGdiObject<CGdiObject>(handle);
    if (object == nullptr)
        return nullptr;
    switch (object->type)
    {
    case ObjectType::Bitmap:
        return CopyBitmap(static_cast<CBitmapObject&>(*object));
    case ObjectType::Region:
    {
        auto copy = std::make_shared<CRegionObject>();
        copy->region = static_cast<CRegionObject&>(*object).region;
        return copy;
    }
    case ObjectType::Brush:
    {
        auto copy = std::make_shared<CBrushObject>();
        copy->color = GetBrushColor(static_cast<CBrushObject&>(*object));
        return copy;
    }
    case ObjectType::Font:
    {
        // The face is matched again on first use.
        auto copy = std::make_shared<CFontObject>();
        copy->description = static_cast<CFontObject&>(*object).description;
        return copy;
    }
    default:
        return nullptr;
    }
}

void* CopyPath(const void* path)
{
    const auto* const text = static_cast<const char*>(path);
    const std::size_t bytes = std::strlen(text) + 1;
    void* const copy = CoTaskMemAlloc(bytes);
    if (copy != nullptr)
        std::memcpy(copy, text, bytes);
    return copy;
}

} // namespace

// The format says what the data means; how it is copied depends on the medium's kind alone.
HResult OleDuplicateData(const CStorageMedium& source, unsigned /*format*/, unsigned flags,
    CStorageMedium* copy)
{
    if (copy == nullptr)
        return Hr::Pointer;
    *copy = CStorageMedium{};
    switch (source.kind)
    {
    case Tymed::Null:
        return Hr::Ok;
    case Tymed::HGlobal:
        if (GlobalLock(source.global) == nullptr)
            return Hr::InvalidArgument;
        copy->global = CopyGlobalBlock(source.global, flags == 0 ? Gmem::Moveable : flags);
        GlobalUnlock(source.global);
        if (copy->global == kNoGlobal)
            return Hr::OutOfMemory;
        break;
    case Tymed::File:
        if (source.handle == nullptr)
            return Hr::InvalidArgument;
        copy->handle = CopyPath(source.handle);
        if (copy->handle == nullptr)
            return Hr::OutOfMemory;
        break;
    case Tymed::Gdi:
    {
        auto object = CopyGdiObject(GdiHandleOf(source));
        if (object == nullptr)
            return Hr::InvalidArgument;
        copy->handle = MediumHandleOf(AddGdiObject(std::move(object)));
        break;
    }
    case Tymed::IStream:
    case Tymed::IStorage:
        if (source.object == nullptr)
            return Hr::InvalidArgument;
        source.object->AddRef();
        copy->object = source.object;
        break;
    default:
        // No metafiles here.
        return Hr::BadMediumKind;
    }
    copy->kind = source.kind;
    return Hr::Ok;
}

} // namespace Platform
