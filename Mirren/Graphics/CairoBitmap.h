// A cairo image surface seen as a bitmap: its pixels, depth and a draw surface painting into it.
#pragma once

#include "Mirren/Graphics/Bitmap.h"

typedef struct _cairo_surface cairo_surface_t;

namespace Mirren::Graphics
{

// Holds one reference on its surface. It has no window-system handle and no shared image.
class CCairoBitmap : public virtual IBitmap
{
public:
    // Takes its own reference on surface.
    explicit CCairoBitmap(cairo_surface_t* surface);
    CCairoBitmap(const CCairoBitmap&) = delete;
    CCairoBitmap& operator=(const CCairoBitmap&) = delete;
    ~CCairoBitmap() override;

    [[nodiscard]] Platform::GdiHandle GetNativeHandle() const override;
    [[nodiscard]] Core::C2DSize GetSize() const override;
    [[nodiscard]] int GetBitsPerPixel() const override;
    [[nodiscard]] const void* GetBits() const override;
    [[nodiscard]] void* GetBits() override;
    [[nodiscard]] IDrawSurface* OpenDrawSurface() const override;
    [[nodiscard]] IDrawSurface* OpenDrawSurface() override;
    void Clear() override;
    [[nodiscard]] ISharedImage* CreateSharedImage() const override { return nullptr; }
    [[nodiscard]] IRGBPixelAccess* CreatePixelAccess() const override;
    [[nodiscard]] IRGBPixelAccess* CreatePixelAccess() override;

private:
    cairo_surface_t* surface;
};

} // namespace Mirren::Graphics
