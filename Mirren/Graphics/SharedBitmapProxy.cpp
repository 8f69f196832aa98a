// A shareable bitmap over a bitmap that another manager owns.
#include "Mirren/Graphics/SharedBitmapProxy.h"

#include "Platform/GdiTypes.h"

#include <memory>

namespace Mirren::Graphics
{

// One per proxied bitmap.
class CSharedBitmapProxyHolder
{
public:
    // Takes ownership of bitmap. The count starts at 1 for the proxy that creates the holder, so
    // that proxy must not add itself.
    explicit CSharedBitmapProxyHolder(IBitmap* bitmap) : bitmap(bitmap) {}

    const std::unique_ptr<IBitmap> bitmap;
    int useCount = 1;
};

CSharedBitmapProxy::CSharedBitmapProxy(IBitmap* bitmap)
    : holder(new CSharedBitmapProxyHolder(bitmap))
{
}

// Used by Clone. The holder already counts its other proxies, so this one adds itself; the
// destructor takes it off again.
CSharedBitmapProxy::CSharedBitmapProxy(CSharedBitmapProxyHolder* holder) : holder(holder)
{
    ++holder->useCount;
}

CSharedBitmapProxy::~CSharedBitmapProxy()
{
    --holder->useCount;
    // Deleting the holder also deletes the bitmap through its unique_ptr, so pointers got from
    // GetBits must not outlive the last proxy.
    if (holder->useCount == 0)
        delete holder;
}

Platform::GdiHandle CSharedBitmapProxy::GetNativeHandle() const
{
    return holder->bitmap->GetNativeHandle();
}

Core::C2DSize CSharedBitmapProxy::GetSize() const
{
    return holder->bitmap->GetSize();
}

int CSharedBitmapProxy::GetBitsPerPixel() const
{
    return holder->bitmap->GetBitsPerPixel();
}

const void* CSharedBitmapProxy::GetBits() const
{
    // A const unique_ptr still gives access to a non-const bitmap. Without the cast the non-const
    // GetBits would be called; OpenDrawSurface and CreatePixelAccess do the same.
    return static_cast<const IBitmap&>(*holder->bitmap).GetBits();
}

void* CSharedBitmapProxy::GetBits()
{
    return holder->bitmap->GetBits();
}

IDrawSurface* CSharedBitmapProxy::OpenDrawSurface() const
{
    return static_cast<const IBitmap&>(*holder->bitmap).OpenDrawSurface();
}

IDrawSurface* CSharedBitmapProxy::OpenDrawSurface()
{
    return holder->bitmap->OpenDrawSurface();
}

void CSharedBitmapProxy::Clear()
{
    holder->bitmap->Clear();
}

ISharedImage* CSharedBitmapProxy::CreateSharedImage() const
{
    return holder->bitmap->CreateSharedImage();
}

IRGBPixelAccess* CSharedBitmapProxy::CreatePixelAccess() const
{
    return static_cast<const IBitmap&>(*holder->bitmap).CreatePixelAccess();
}

IRGBPixelAccess* CSharedBitmapProxy::CreatePixelAccess()
{
    return holder->bitmap->CreatePixelAccess();
}

ISharedBitmap* CSharedBitmapProxy::Clone() const
{
    // No pixels are copied: the clone works on the same bitmap, so a Clear through either shows in
    // both. One proxy and its clone give a share count of 2.
    return new CSharedBitmapProxy(holder);
}

ISharedBitmap* CSharedBitmapProxy::Clone()
{
    return new CSharedBitmapProxy(holder);
}

int CSharedBitmapProxy::GetShareCount() const
{
    return holder->useCount;
}

} // namespace Mirren::Graphics
