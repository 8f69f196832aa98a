// Offscreen (device-dependent) bitmaps for double buffering: pixels only drawing reaches.
#pragma once

#include "Mirren/Core/Geometry.h"
#include "Platform/GdiTypes.h"

namespace Mirren::Graphics
{

class CSharedGdiHandle;
class IDrawSurface;

class IOffscreen
{
public:
    [[nodiscard]] virtual Platform::GdiHandle GetNativeHandle() const = 0;
    [[nodiscard]] virtual Platform::GdiHandle GetNativeHandle() = 0;
    [[nodiscard]] virtual Core::C2DSize GetSize() const = 0;
    // A new surface painting into the offscreen, owned by the caller; null when there are no
    // pixels. reference may be null.
    [[nodiscard]] virtual IDrawSurface* OpenDrawSurface(IDrawSurface* reference) const = 0;
    [[nodiscard]] virtual IDrawSurface* OpenDrawSurface(IDrawSurface* reference) = 0;
    virtual ~IOffscreen() {}
};

// Releases its record when destroyed.
class COffscreen : public virtual IOffscreen
{
public:
    explicit COffscreen(Platform::GdiHandle bitmap);
    COffscreen(const COffscreen&) = delete;
    COffscreen& operator=(const COffscreen&) = delete;
    ~COffscreen() override;

    [[nodiscard]] Platform::GdiHandle GetNativeHandle() const override;
    [[nodiscard]] Platform::GdiHandle GetNativeHandle() override;
    [[nodiscard]] Core::C2DSize GetSize() const override;
    [[nodiscard]] IDrawSurface* OpenDrawSurface(IDrawSurface* reference) const override;
    [[nodiscard]] IDrawSurface* OpenDrawSurface(IDrawSurface* reference) override;

    // Releases the record and takes a new one owning bitmap.
    void SetHandle(Platform::GdiHandle bitmap);

private:
    CSharedGdiHandle* record;
};

// A bitmap compatible with the reference surface's device context (the screen's when it has
// none); no pixels when a side is 0.
class CDDBOffscreen : public COffscreen
{
public:
    CDDBOffscreen(Core::C2DSize size, IDrawSurface* reference);
};

} // namespace Mirren::Graphics
