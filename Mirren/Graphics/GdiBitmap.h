// Window-system bitmaps as IBitmap: a bitmap owning its handle through a shared record, the
// shared form that clones share that record, the DIB section of a size and depth, and the
// adapter over a bitmap that may belong to someone else.
#pragma once

#include "Mirren/Graphics/Bitmap.h"

namespace Mirren::Graphics
{

class CSharedGdiHandle;

// Releases its record when destroyed. One thread at a time; records count atomically.
class CBitmap : public virtual IBitmap
{
public:
    // A new record owning bitmap (which may be null).
    explicit CBitmap(Platform::GdiHandle bitmap);
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    ~CBitmap() override;

    [[nodiscard]] Platform::GdiHandle GetNativeHandle() const override;
    [[nodiscard]] Core::C2DSize GetSize() const override;
    [[nodiscard]] int GetBitsPerPixel() const override;
    [[nodiscard]] const void* GetBits() const override;
    [[nodiscard]] void* GetBits() override;
    [[nodiscard]] IDrawSurface* OpenDrawSurface() const override;
    [[nodiscard]] IDrawSurface* OpenDrawSurface() override;
    void Clear() override;
    // A new CSharedImage sharing the record, owned by the caller.
    [[nodiscard]] ISharedImage* CreateSharedImage() const override;
    [[nodiscard]] IRGBPixelAccess* CreatePixelAccess() const override;
    [[nodiscard]] IRGBPixelAccess* CreatePixelAccess() override;

    // Releases the record and takes a new one owning bitmap.
    void SetHandle(Platform::GdiHandle bitmap);

protected:
    // Shares record (one more use).
    explicit CBitmap(CSharedGdiHandle* record);

    CSharedGdiHandle* record;
};

class CSharedBitmap : public CBitmap, public virtual ISharedBitmap
{
public:
    explicit CSharedBitmap(Platform::GdiHandle bitmap) : CBitmap(bitmap) {}
    // Shares record: one more use, its holders notified.
    explicit CSharedBitmap(CSharedGdiHandle* record) : CBitmap(record) {}

    [[nodiscard]] ISharedBitmap* Clone() const override;
    [[nodiscard]] ISharedBitmap* Clone() override;
    [[nodiscard]] int GetShareCount() const override;
};

// A top-down DIB section; no handle (and no pixels) for a size that is not positive.
class CDIBBitmap : public CSharedBitmap
{
public:
    explicit CDIBBitmap(Core::C2DSize size, int bitCount = 32);

    [[nodiscard]] int GetBitsPerPixel() const override;
    // A new section of the size and the current depth; no pixels for a size not positive; the
    // current size changes nothing.
    void Resize(Core::C2DSize size);

private:
    mutable int bitCount;
};

class CBitmapAdapter : public CBitmap
{
public:
    explicit CBitmapAdapter(Platform::GdiHandle bitmap) : CBitmap(bitmap) {}

    // Hands the handle to the caller; the adapter is left without one.
    [[nodiscard]] Platform::GdiHandle DetachHandle();
    // The bitmap stays when the adapter goes (it belongs to a device context of someone else).
    void SetNotOwner();
};

// Bytes Clear sets to zero for a bitmap of the size and depth.
[[nodiscard]] std::size_t GetClearBytes(Core::C2DSize size, int bitsPerPixel);

} // namespace Mirren::Graphics
