// Capturing windows from their top-level window's pixels, and PNG files through libpng.
#include "Platform/Headless/Capture.h"

#include "Platform/DcTarget.h"
#include "Platform/Desktop.h"
#include "Platform/Frame.h"
#include "Platform/Styles.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace Platform::Headless
{

namespace
{

// Straight alpha from premultiplied, rounded.
std::uint8_t Unpremultiply(std::uint32_t value, std::uint32_t alpha)
{
    // Adding half the divisor rounds to nearest: value 64 at alpha 128 gives (16320 + 64) / 128 =
    // 128. Value must not exceed alpha, or the result no longer fits a byte. Alpha 0 has no colour
    // to recover and would divide by zero.
    return static_cast<std::uint8_t>(alpha == 0 ? 0 : (value * 255 + alpha / 2) / alpha);
}

// The reverse of Unpremultiply, rounded by adding 127, half of 255: value 128 at alpha 128 gives
// 16511 / 255 = 64.
std::uint8_t Premultiply(std::uint32_t value, std::uint32_t alpha)
{
    return static_cast<std::uint8_t>((value * alpha + 127) / 255);
}

} // namespace

cairo_surface_t* Capture(WindowHandle window, bool isWholeWindow)
{
    CDesktop& desktop = CDesktop::Get();
    // Held until the return, because the record and the backing store are used right through the
    // painting.
    const std::lock_guard lock(desktop.mutex);
    CWindowRecord* const record = desktop.Find(window);
    CWindowRecord* topLevel = nullptr;
    CPoint origin;
    if (record == nullptr ||
        !FindTopLevelOrigin(desktop, *record, topLevel, origin, isWholeWindow))
        return nullptr;
    const CRect area = isWholeWindow ? GetWindowBounds(*record) : GetClientBounds(*record);
    // A window without width or height still yields an image, at least one pixel each way.
    const int width = std::max(area.GetWidth(), 1);
    const int height = std::max(area.GetHeight(), 1);
    cairo_surface_t* const image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* const context = cairo_create(image);
    // Opaque black goes first; it is all that shows when the top-level window has no backing
    // store.
    cairo_set_source_rgb(context, 0, 0, 0);
    cairo_paint(context);
    if (cairo_surface_t* const store = topLevel->backingStore.get())
    {
        const bool isLayered = (topLevel->exStyle & ExStyle::Layered) != 0;
        // The offset moves the store's pixel at origin to (0, 0) of the image: with origin (30,
        // 40), store pixel (35, 40) lands at (5, 0). Whatever falls outside the image is cut off.
        cairo_set_source_surface(context, store, -origin.x, -origin.y);
        // A layeredAlpha of 51 paints at 0.2, leaving a fifth of each colour over the black. The
        // image stays opaque, since the black beneath it is.
        cairo_paint_with_alpha(context, isLayered ? topLevel->layeredAlpha / 255.0 : 1.0);
    }
    cairo_destroy(context);
    // Completes pending drawing so that the pixels can be read directly.
    cairo_surface_flush(image);
    return image;
}

bool WritePng(cairo_surface_t* image, const char* path)
{
    if (image == nullptr || path == nullptr ||
        cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(image);
    // Both accepted formats keep a pixel in one 32-bit word, which the loop below depends on.
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return false;
    cairo_surface_flush(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* const data = cairo_image_surface_get_data(image);
    // Rows are packed here at width * 4 bytes, while the surface's rows are stride bytes apart and
    // may be padded.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t word = 0;
            // Cairo stores a pixel as a word in the machine's byte order, so it is read whole and
            // split by shifts; picking single bytes would depend on that order.
            std::memcpy(&word, data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, 4);
            // The top byte of an RGB24 pixel is undefined, so it counts as opaque; with alpha 255
            // the colours pass through unchanged.
            const std::uint32_t alpha = format == CAIRO_FORMAT_RGB24 ? 255 : word >> 24;
            std::uint8_t* const out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            out[0] = Unpremultiply((word >> 16) & 0xFF, alpha);
            out[1] = Unpremultiply((word >> 8) & 0xFF, alpha);
            out[2] = Unpremultiply(word & 0xFF, alpha);
            out[3] = static_cast<std::uint8_t>(alpha);
        }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are packed.
    return png_image_write_to_file(&png, path, 0, rgba.data(), 0, nullptr) != 0;
}

cairo_surface_t* ReadPng(const char* path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (path == nullptr || !png_image_begin_read_from_file(&png, path))
        return nullptr;
    // Set between the two read steps: libpng then converts whatever the file holds to 8-bit RGBA,
    // and PNG_IMAGE_SIZE measures the buffer by this format.
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr))
    {
        png_image_free(&png);
        return nullptr;
    }
    const int width = static_cast<int>(png.width);
    const int height = static_cast<int>(png.height);
    cairo_surface_t* const image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through the surface's status, not by a null pointer.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(image);
        return nullptr;
    }
    unsigned char* const data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::uint8_t* const in = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const std::uint32_t alpha = in[3];
            // Alpha goes in the top byte, then red, green and blue, each scaled by alpha as ARGB32
            // requires.
            const std::uint32_t word = (alpha << 24) |
                (std::uint32_t{Premultiply(in[0], alpha)} << 16) |
                (std::uint32_t{Premultiply(in[1], alpha)} << 8) | Premultiply(in[2], alpha);
            std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, &word, 4);
        }
    // Tells cairo that the pixels were changed behind its back, so it drops anything it derived
    // from them.
    cairo_surface_mark_dirty(image);
    return image;
}

} // namespace Platform::Headless
