// Light handles on a loaded image: the window-system bitmap behind it, its size and depth, and
// the shared form that several holders (caches, drawers, bitmaps) keep alive through one record.
#pragma once

#include "Mirren/Core/Geometry.h"

#include <cstdint>

namespace Platform
{
enum class GdiHandle : std::uint64_t;
}

namespace Mirren::Graphics
{

class CSharedGdiHandle;

class IImage
{
public:
    // The bitmap, or the null handle; both forms answer the same.
    [[nodiscard]] virtual Platform::GdiHandle GetNativeHandle() const = 0;
    [[nodiscard]] virtual Platform::GdiHandle GetNativeHandle() = 0;
    // (0, 0) without a bitmap.
    [[nodiscard]] virtual Core::C2DSize GetSize() const = 0;
    // 0 without a bitmap.
    [[nodiscard]] virtual int GetBitsPerPixel() const = 0;
    virtual ~IImage() {}
};

// An image whose bitmap is shared through a counted record.
class ISharedImage : public virtual IImage
{
public:
    // A new image sharing this one's record (a new record with no bitmap when this one has
    // none), owned by the caller; both forms do the same.
    [[nodiscard]] virtual ISharedImage* Clone() const = 0;
    [[nodiscard]] virtual ISharedImage* Clone() = 0;
    // How many holders share the record.
    [[nodiscard]] virtual int GetShareCount() const = 0;
};

// Releases its record when destroyed. One thread at a time; records count atomically.
class CImage : public virtual IImage
{
public:
    // A new record owning bitmap (which may be null).
    explicit CImage(Platform::GdiHandle bitmap);
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    ~CImage() override;

    [[nodiscard]] Platform::GdiHandle GetNativeHandle() const override;
    [[nodiscard]] Platform::GdiHandle GetNativeHandle() override;
    [[nodiscard]] Core::C2DSize GetSize() const override;
    [[nodiscard]] int GetBitsPerPixel() const override;

protected:
    // Shares record: one more use, its holders notified.
    explicit CImage(CSharedGdiHandle* record);

    CSharedGdiHandle* record;
};

class CSharedImage : public CImage, public virtual ISharedImage
{
public:
    explicit CSharedImage(Platform::GdiHandle bitmap) : CImage(bitmap) {}
    // Shares record: one more use, its holders notified.
    explicit CSharedImage(CSharedGdiHandle* record) : CImage(record) {}

    [[nodiscard]] ISharedImage* Clone() const override;
    [[nodiscard]] ISharedImage* Clone() override;
    [[nodiscard]] int GetShareCount() const override;
};

} // namespace Mirren::Graphics
