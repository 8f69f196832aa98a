// A shareable bitmap over a bitmap that another manager owns: a skin's cache keeps its own count
// of the holders of one reference it took from the process-wide cache.
#pragma once

#include "Mirren/Graphics/Bitmap.h"

namespace Mirren::Graphics
{

class CSharedBitmapProxyHolder;

// Every IBitmap operation forwards to the held bitmap. Clones share one holder, whose plain count
// is used by one thread at a time (the skin's); the last proxy deletes the held bitmap.
class CSharedBitmapProxy final : public ISharedBitmap
{
public:
    // Takes bitmap (not null) into a new holder with one proxy.
    explicit CSharedBitmapProxy(IBitmap* bitmap);
    CSharedBitmapProxy(const CSharedBitmapProxy&) = delete;
    CSharedBitmapProxy& operator=(const CSharedBitmapProxy&) = delete;
    ~CSharedBitmapProxy() override;

    [[nodiscard]] Platform::GdiHandle GetNativeHandle() const override;
    [[nodiscard]] Core::C2DSize GetSize() const override;
    [[nodiscard]] int GetBitsPerPixel() const override;
    [[nodiscard]] const void* GetBits() const override;
    [[nodiscard]] void* GetBits() override;
    [[nodiscard]] IDrawSurface* OpenDrawSurface() const override;
    [[nodiscard]] IDrawSurface* OpenDrawSurface() override;
    void Clear() override;
    [[nodiscard]] ISharedImage* CreateSharedImage() const override;
    [[nodiscard]] IRGBPixelAccess* CreatePixelAccess() const override;
    [[nodiscard]] IRGBPixelAccess* CreatePixelAccess() override;

    [[nodiscard]] ISharedBitmap* Clone() const override;
    [[nodiscard]] ISharedBitmap* Clone() override;
    [[nodiscard]] int GetShareCount() const override;

private:
    // One more proxy of holder.
    explicit CSharedBitmapProxy(CSharedBitmapProxyHolder* holder);

    CSharedBitmapProxyHolder* const holder;
};

} // namespace Mirren::Graphics
