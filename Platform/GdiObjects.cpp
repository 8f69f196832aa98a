// The table of drawing objects, the stock objects and the bitmap layouts.
#include "Platform/GdiObjects.h"

#include "Mirren/Runtime/ModuleTable.h"
#include "Platform/Brush.h"
#include "Platform/Font.h"

#include <cstring>
#include <limits>
#include <utility>

namespace Platform
{

namespace
{

// Bitmaps larger than this many pixels on a side are refused: no caller needs more, and a size
// from a file must never size an allocation unchecked.
constexpr int kMaxBitmapSide = 32768;
constexpr std::int64_t kMaxBitmapBytes = std::int64_t{1} << 30;

// Bytes per row of a bitmap in memory: rows are padded to whole 32-bit words.
std::int64_t RowBytes(int width, int bitsPerPixel)
{
    return ((static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

} // namespace

bool IsSupportedBitmapDepth(int bitsPerPixel)
{
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
        bitsPerPixel == 24 || bitsPerPixel == 32;
}

CBitmapObject::~CBitmapObject()
{
    if (surface != nullptr)
        cairo_surface_destroy(surface);
}

std::uint8_t* CBitmapObject::GetBits() noexcept
{
    if (surface != nullptr)
    {
        cairo_surface_flush(surface);
        return cairo_image_surface_get_data(surface);
    }
    return buffer.empty() ? nullptr : buffer.data();
}

std::uint8_t* CBitmapObject::GetRow(int y) noexcept
{
    std::uint8_t* const bits = GetBits();
    const int row = isTopDown ? y : height - 1 - y;
    return bits + static_cast<std::ptrdiff_t>(row) * stride;
}

CFontObject::~CFontObject()
{
    if (face != nullptr)
        cairo_font_face_destroy(face);
}

CGdiTable& CGdiTable::Get()
{
    return Mirren::Runtime::GetModuleTable<CGdiTable>(
        [](void* storage) { return new (storage) CGdiTable(); });
}

void CGdiTable::Release()
{
    THandleSlots<std::shared_ptr<CGdiObject>> released;
    const std::lock_guard lock(mutex);
    released = std::exchange(objects, {});
}

CGdiTable::CGdiTable()
{
    auto bitmap = MakeBitmap(1, 1, 1, true);
    bitmap->colors = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    bitmap->isStock = true;
    stockBitmap = GdiHandle{Add(bitmap)};
    auto font = std::make_shared<CFontObject>();
    GetMessageFont(font->description);
    font->isStock = true;
    stockFont = GdiHandle{Add(font)};
    auto brush = std::make_shared<CBrushObject>();
    brush->color = MakeRgb(255, 255, 255);
    brush->isStock = true;
    stockBrush = GdiHandle{Add(brush)};
}

std::uint64_t CGdiTable::Add(std::shared_ptr<CGdiObject> object)
{
    const std::lock_guard lock(mutex);
    return objects.Add(std::move(object));
}

std::shared_ptr<CGdiObject> CGdiTable::Find(std::uint64_t value) const
{
    const std::lock_guard lock(mutex);
    const auto* const found = objects.Find(value);
    return found != nullptr ? *found : nullptr;
}

bool CGdiTable::Remove(std::uint64_t value)
{
    std::shared_ptr<CGdiObject> removed;
    {
        const std::lock_guard lock(mutex);
        const auto* const found = objects.Find(value);
        if (found == nullptr || (*found)->isStock)
            return false;
        removed = objects.Remove(value);
    }
    // The object goes outside the lock: its destructor may release cairo resources.
    return true;
}

std::shared_ptr<CBitmapObject> MakeBitmap(int width, int height, int bitsPerPixel,
    bool isTopDown)
{
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        !IsSupportedBitmapDepth(bitsPerPixel))
        return nullptr;
    const std::int64_t stride = RowBytes(width, bitsPerPixel);
    if (stride * height > kMaxBitmapBytes)
        return nullptr;
    auto bitmap = std::make_shared<CBitmapObject>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bitsPerPixel = bitsPerPixel;
    bitmap->isTopDown = isTopDown;
    bitmap->stride = static_cast<int>(stride);
    if (bitsPerPixel == 32 && isTopDown)
    {
        // Cairo's RGB24 rows are whole words too, so the layouts agree; the fourth byte of a
        // pixel is unused in both, so what a caller writes there never reads as transparency.
        bitmap->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        if (cairo_surface_status(bitmap->surface) != CAIRO_STATUS_SUCCESS ||
            cairo_image_surface_get_stride(bitmap->surface) != bitmap->stride)
            return nullptr;
        return bitmap;
    }
    bitmap->buffer.assign(static_cast<std::size_t>(stride * height), 0);
    return bitmap;
}

ColorRef GetBrushColor(const CBrushObject& brush)
{
    return brush.systemIndex >= 0 ? GetSysColor(brush.systemIndex) : brush.color;
}

bool ResolveBrushColor(std::uintptr_t brush, ColorRef& color)
{
    if (brush == 0)
        return false;
    if (brush <= static_cast<std::uintptr_t>(SysColor::Count))
    {
        color = GetSysColor(static_cast<int>(brush) - 1);
        return true;
    }
    const auto object = FindGdiObject<CBrushObject>(GdiHandle{brush});
    if (object == nullptr)
        return false;
    color = GetBrushColor(*object);
    return true;
}

} // namespace Platform
