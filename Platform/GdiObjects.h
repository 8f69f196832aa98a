// Inside the window system: the table of drawing objects and device contexts, and what each kind
// keeps. Not for use outside Platform.
#pragma once

#include "Platform/GdiFlags.h"
#include "Platform/GdiTypes.h"
#include "Platform/HandleSlots.h"
#include "Platform/Region.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Platform
{

struct CGdiObject
{
    explicit CGdiObject(int type) : type(type) {}
    virtual ~CGdiObject() = default;
    const int type;
    // Stock objects are shared by every device context and never deleted.
    bool isStock = false;
};

// A bitmap. 32-bit top-down bitmaps keep their pixels in a cairo image surface that drawing uses
// directly; every other layout keeps them in a byte buffer that drawing converts through a
// scratch surface.
struct CBitmapObject : CGdiObject
{
    CBitmapObject() : CGdiObject(ObjectType::Bitmap) {}
    ~CBitmapObject() override;

    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool isTopDown = true;
    // False for compatible bitmaps: their pixels exist but are not handed out.
    bool isAddressable = true;
    int stride = 0;
    std::vector<CRgbQuad> colors;
    // Owned reference; null unless 32-bit top-down.
    cairo_surface_t* surface = nullptr;
    std::vector<std::uint8_t> buffer;
    // The memory device context it is selected into; a bitmap is in one at most.
    DcHandle selectedInto{};

    [[nodiscard]] std::uint8_t* GetBits() noexcept;
    // The bytes of row y counted from the top.
    [[nodiscard]] std::uint8_t* GetRow(int y) noexcept;
};

struct CRegionObject : CGdiObject
{
    CRegionObject() : CGdiObject(ObjectType::Region) {}
    CRegion region;
};

struct CBrushObject : CGdiObject
{
    CBrushObject() : CGdiObject(ObjectType::Brush) {}
    ColorRef color = 0;
    // A system colour's stock brush paints that colour as the scheme has it now; -1 otherwise.
    int systemIndex = -1;
};

struct CFontObject : CGdiObject
{
    CFontObject() : CGdiObject(ObjectType::Font) {}
    ~CFontObject() override;
    CLogFont description;
    // Matched on first use and again after the set of fonts changed; owned reference.
    cairo_font_face_t* face = nullptr;
    unsigned faceGeneration = 0;
};

// What SaveDC keeps and RestoreDC brings back.
struct CDcState
{
    CPoint viewportOrigin;
    // In device coordinates; none means the whole target.
    std::optional<CRegion> clip;
    GdiHandle bitmap{};
    GdiHandle font{};
    GdiHandle brush{};
    ColorRef textColor = 0x000000;
    ColorRef backgroundColor = 0xFFFFFF;
    int backgroundMode = 2;
};

struct CDcObject : CGdiObject
{
    CDcObject() : CGdiObject(ObjectType::Dc) {}
    // The window whose pixels it draws; null for memory and screen contexts.
    WindowHandle window{};
    bool isMemory = false;
    // A window context over the whole window, frame included, (0, 0) at its top-left corner.
    bool isWholeWindow = false;
    // A paint context draws only inside the region it was opened for (client coordinates).
    std::optional<CRegion> paintRegion;
    CDcState state;
    std::vector<CDcState> saved;
};

// The process's drawing objects. Lookups hand out shared owners, so that an object deleted on one
// thread stays valid for a call already using it on another.
class CGdiTable
{
public:
    static CGdiTable& Get();

    std::uint64_t Add(std::shared_ptr<CGdiObject> object);
    [[nodiscard]] std::shared_ptr<CGdiObject> Find(std::uint64_t value) const;
    // False for a dead handle or a stock object.
    bool Remove(std::uint64_t value);
    // Frees every object, the stock ones included: a handle looked up after that finds nothing.
    // Run when the module exits.
    void Release();

    GdiHandle GetStockBitmap() const noexcept { return stockBitmap; }
    GdiHandle GetStockFont() const noexcept { return stockFont; }
    GdiHandle GetStockBrush() const noexcept { return stockBrush; }

private:
    CGdiTable();
    mutable std::mutex mutex;
    // Guarded by mutex.
    THandleSlots<std::shared_ptr<CGdiObject>> objects;
    GdiHandle stockBitmap{};
    GdiHandle stockFont{};
    GdiHandle stockBrush{};
};

template <typename T>
[[nodiscard]] std::shared_ptr<T> FindGdiObject(GdiHandle handle)
{
    return std::dynamic_pointer_cast<T>(CGdiTable::Get().Find(static_cast<std::uint64_t>(handle)));
}
[[nodiscard]] inline std::shared_ptr<CDcObject> FindDc(DcHandle handle)
{
    return std::dynamic_pointer_cast<CDcObject>(
        CGdiTable::Get().Find(static_cast<std::uint64_t>(handle)));
}
[[nodiscard]] inline GdiHandle AddGdiObject(std::shared_ptr<CGdiObject> object)
{
    return GdiHandle{CGdiTable::Get().Add(std::move(object))};
}

// Whether bitmaps of that many bits per pixel can be made: 1, 4, 8, 16, 24 or 32.
[[nodiscard]] bool IsSupportedBitmapDepth(int bitsPerPixel);

// A new bitmap of that layout with zeroed pixels; null for a size or depth it cannot hold.
[[nodiscard]] std::shared_ptr<CBitmapObject> MakeBitmap(int width, int height, int bitsPerPixel,
    bool isTopDown);
// The colour the brush paints now.
[[nodiscard]] ColorRef GetBrushColor(const CBrushObject& brush);
// The brush a FillRect or class background names: a brush handle, or a system colour index + 1.
[[nodiscard]] bool ResolveBrushColor(std::uintptr_t brush, ColorRef& color);

} // namespace Platform
