// Window-system bitmaps as IBitmap.
#include "Mirren/Graphics/GdiBitmap.h"

#include "Mirren/Graphics/BitmapFunctions.h"
#include "Mirren/Graphics/CairoBridge.h"
#include "Mirren/Graphics/CairoDrawSurface.h"
#include "Mirren/Graphics/Image.h"
#include "Mirren/Graphics/PixelAccess.h"
#include "Mirren/Graphics/SharedGdiHandle.h"

#include <cairo.h>

#include <cstring>

namespace Mirren::Graphics
{

// Neither dimension may be negative: the conversion to size_t would wrap it to a huge count.
std::size_t GetClearBytes(Core::C2DSize size, int bitsPerPixel)
{
    const std::size_t width = static_cast<std::size_t>(size.width);
    const std::size_t height = static_cast<std::size_t>(size.height);
    switch (bitsPerPixel)
    {
    case 32:
        return height * width * 4;
    case 24:
        // Rows are padded to whole 32-bit units: 5 pixels are 120 bits, (120 + 31) >> 5 is 4
        // units, so 16 bytes for 15 bytes of pixels.
        return height * (((width * 24 + 31) >> 5) * 4);
    case 8:
        return height * (((width * 8 + 31) >> 5) * 4);
    case 16:
        // An odd width gains one pixel of padding: 5 pixels take 6 * 2 = 12 bytes.
        return height * (width + (width & 1)) * 2;
    default:
        // For any other depth the count is 0, so Clear leaves the pixels as they are.
        return 0;
    }
}

CBitmap::CBitmap(Platform::GdiHandle bitmap) : record(CSharedGdiHandle::Create(bitmap)) {}

CBitmap::CBitmap(CSharedGdiHandle* shared) : record(shared)
{
    // This use is paired with the Release in the destructor or in SetHandle.
    record->AddUse();
}

CBitmap::~CBitmap()
{
    record->Release();
}

// Only this object changes over; clones and shared images keep the old record and its bitmap. The
// old record is released first, so bitmap must not be the handle already held.
void CBitmap::SetHandle(Platform::GdiHandle bitmap)
{
    record->Release();
    record = CSharedGdiHandle::Create(bitmap);
}

Platform::GdiHandle CBitmap::GetNativeHandle() const
{
    return record->GetHandle();
}

Core::C2DSize CBitmap::GetSize() const
{
    return GetBitmapSize(record->GetHandle());
}

int CBitmap::GetBitsPerPixel() const
{
    return GetBitmapBitsPerPixel(record->GetHandle());
}

const void* CBitmap::GetBits() const
{
    return GetBitmapBits(record->GetHandle());
}

void* CBitmap::GetBits()
{
    return GetBitmapBits(record->GetHandle());
}

IDrawSurface* CBitmap::OpenDrawSurface() const
{
    return const_cast<CBitmap*>(this)->OpenDrawSurface();
}

IDrawSurface* CBitmap::OpenDrawSurface()
{
    cairo_surface_t* const surface = CreateCairoSurfaceForBitmap(*this);
    if (surface == nullptr)
        return nullptr;
    cairo_t* const context = cairo_create(surface);
    // The context holds its own reference to the surface, so this one can go at once.
    cairo_surface_destroy(surface);
    // cairo_create reports failure through the context's status, not by a null pointer, so the
    // context is destroyed below in either case.
    IDrawSurface* const drawSurface =
        cairo_status(context) == CAIRO_STATUS_SUCCESS ? new CairoDrawSurface(context) : nullptr;
    cairo_destroy(context);
    return drawSurface;
}

void CBitmap::Clear()
{
    void* const bits = GetBits();
    if (bits != nullptr)
        std::memset(bits, 0, GetClearBytes(GetSize(), GetBitsPerPixel()));
}

ISharedImage* CBitmap::CreateSharedImage() const
{
    return new CSharedImage(record);
}

IRGBPixelAccess* CBitmap::CreatePixelAccess() const
{
    return const_cast<CBitmap*>(this)->CreatePixelAccess();
}

IRGBPixelAccess* CBitmap::CreatePixelAccess()
{
    void* const bits = GetBits();
    if (bits == nullptr)
        return nullptr;
    const int depth = GetBitsPerPixel();
    // This access gets the bare address of the pixels, not a use of the record, so the bitmap must
    // keep its handle while the access is in use. A depth it declines falls through to the access
    // that works through the bitmap.
    if (IRGBPixelAccess* const access = CreateDIBPixelAccess(bits, GetSize(), depth))
        return access;
    return new CSysBitmapPixelAccess(*this);
}

ISharedBitmap* CSharedBitmap::Clone() const
{
    // Both objects show the same pixels until one of them takes a new handle, as Resize does.
    return new CSharedBitmap(record);
}

ISharedBitmap* CSharedBitmap::Clone()
{
    return new CSharedBitmap(record);
}

int CSharedBitmap::GetShareCount() const
{
    return record->GetUseCount();
}

CDIBBitmap::CDIBBitmap(Core::C2DSize size, int bitCount)
    : CSharedBitmap(CreateDIBSectionBitmap(size, bitCount)), bitCount(bitCount)
{
}

// The depth is remembered while there is a handle, so a 24-bit bitmap resized to nothing and then
// to 10 by 10 is 24-bit again.
int CDIBBitmap::GetBitsPerPixel() const
{
    if (GetNativeHandle() != Platform::kNoGdiObject)
        bitCount = CBitmap::GetBitsPerPixel();
    return bitCount;
}

void CDIBBitmap::Resize(Core::C2DSize size)
{
    const Core::C2DSize current = GetSize();
    // The same size keeps the pixels there are.
    if (size.width == current.width && size.height == current.height)
        return;
    // The depth is read before SetHandle lets the old section go. The old pixels are not carried
    // over.
    if (size.width > 0 && size.height > 0)
        SetHandle(CreateDIBSectionBitmap(size, GetBitsPerPixel()));
    else
        SetHandle(Platform::kNoGdiObject);
}

Platform::GdiHandle CBitmapAdapter::DetachHandle()
{
    // The record itself stays, now without a bitmap, and the destructor still releases it.
    return record->DetachHandle();
}

void CBitmapAdapter::SetNotOwner()
{
    // Ownership belongs to the record, so this also holds for shared images made from the adapter.
    record->owned = false;
}

} // namespace Mirren::Graphics
