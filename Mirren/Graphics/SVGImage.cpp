// SVG documents parsed and drawn by librsvg through the draw surface's cairo context.
#include "Mirren/Graphics/SVGImage.h"

#include "Mirren/Graphics/BitmapFunctions.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/ImageLoading.h"
#include "Mirren/System/Win32Utf8.h"
#include "Platform/GdiTypes.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace Mirren::Graphics
{
namespace SVGImage
{

// Lengths in the document are pixels of 96 per inch.
constexpr double kSVGDotsPerInch = 96.0;

// The document's width and height in pixels: its width and height attributes when they resolve
// to pixels, else its view box; (0, 0) when it has neither.
void GetSVGDocumentSize(RsvgHandle* handle, double& width, double& height)
{
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height))
        return;
    gboolean hasViewBox = FALSE;
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox,
                                         &viewBox);
    width = hasViewBox ? viewBox.width : 0.0;
    height = hasViewBox ? viewBox.height : 0.0;
}

// The current colour given to the root element, which the rest inherits until the document
// changes it. librsvg applies any style sheet over presentation attributes, so the rule leaves a
// root with a color attribute of its own alone; the document's styles take precedence anyway.
std::string MakeCurrentColorStyleSheet(CRGBColor color)
{
    char text[80];
    std::snprintf(text, sizeof(text), ":root:not([color]) { color: rgb(%u, %u, %u); }",
                  static_cast<unsigned>(color.red), static_cast<unsigned>(color.green),
                  static_cast<unsigned>(color.blue));
    return text;
}

IConstSVGImage* ParseSVG(const std::uint8_t* bytes, std::size_t count, CRGBColor color)
{
    RsvgHandle* const handle = rsvg_handle_new_from_data(bytes, count, nullptr);
    if (handle == nullptr)
        return nullptr;
    rsvg_handle_set_dpi(handle, kSVGDotsPerInch);
    const std::string styleSheet = MakeCurrentColorStyleSheet(color);
    if (!rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(styleSheet.data()),
                                    styleSheet.size(), nullptr))
    {
        g_object_unref(handle);
        return nullptr;
    }
    return new CSVGImage(handle);
}

bool ReadWholeFile(const char* path, std::string& bytes)
{
    std::FILE* file = nullptr;
    if (Win32Utf8::FileOpen(&file, path, "rb") != 0)
        return false;
    char buffer[16384];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, count);
    const bool isRead = std::ferror(file) == 0;
    std::fclose(file);
    return isRead;
}

bool HasTranslucentPixel(const void* bits, Core::C2DSize size)
{
    const std::uint8_t* pixel = static_cast<const std::uint8_t*>(bits);
    const std::size_t count = static_cast<std::size_t>(size.width) * size.height;
    for (std::size_t i = 0; i < count; ++i, pixel += 4)
        if (pixel[3] != 0xFF)
            return true;
    return false;
}

} // namespace SVGImage

CSVGImage::CSVGImage(RsvgHandle* handle) : handle(handle)
{
    SVGImage::GetSVGDocumentSize(handle, width, height);
}

CSVGImage::~CSVGImage()
{
    g_object_unref(handle);
}

void CSVGImage::Draw(IDrawSurface& surface) const
{
    cairo_t* const context = static_cast<cairo_t*>(surface.GetInterface(kCairoContextTypeId));
    // librsvg refuses a context in error; it saves and restores the context's state itself.
    if (context == nullptr || cairo_status(context) != CAIRO_STATUS_SUCCESS)
        return;
    // A path the caller left (a clip preserves its path) would be filled with the first shape.
    cairo_new_path(context);
    const RsvgRectangle viewport{0.0, 0.0, width, height};
    static_cast<void>(rsvg_handle_render_document(handle, context, &viewport, nullptr));
    cairo_new_path(context);
}

IConstSVGImage* CreateSVGImageFromFile(const char* path)
{
    std::string bytes;
    if (path == nullptr || !SVGImage::ReadWholeFile(path, bytes))
        return nullptr;
    return SVGImage::ParseSVG(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                              CRGBColor());
}

IConstSVGImage* CreateSVGImageFromText(const char* text, CRGBColor color)
{
    if (text == nullptr)
        return nullptr;
    return SVGImage::ParseSVG(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text),
                              color);
}

Platform::GdiHandle RasterizeSVGImage(const IConstSVGImage& image, double scale, bool* hasAlpha)
{
    if (hasAlpha != nullptr)
        *hasAlpha = true;
    const double width = std::round(image.GetWidth() * scale);
    const double height = std::round(image.GetHeight() * scale);
    // The size comes from the document, outside input: no bitmap beyond the cap (NaN included).
    if (!(width >= 1.0 && width <= kMaxImageSidePixels && height >= 1.0 &&
          height <= kMaxImageSidePixels))
        return Platform::kNoGdiObject;
    const Core::C2DSize size(static_cast<int>(width), static_cast<int>(height));
    CBitmapAdapter bitmap(CreateDIBSectionBitmap(size, 32));
    std::unique_ptr<IDrawSurface> surface(bitmap.OpenDrawSurface());
    if (!surface)
        return Platform::kNoGdiObject;
    surface->GetTransform().Scale(width / image.GetWidth(), height / image.GetHeight());
    image.Draw(*surface);
    // Deleting the surface completes its drawing into the pixels.
    surface.reset();
    if (hasAlpha != nullptr)
    {
        const void* const bits = bitmap.GetBits();
        *hasAlpha = bits == nullptr || SVGImage::HasTranslucentPixel(bits, size);
    }
    return bitmap.DetachHandle();
}

Platform::GdiHandle RasterizeSVGFile(const char* path, double scale, bool* hasAlpha)
{
    const std::unique_ptr<IConstSVGImage> image(CreateSVGImageFromFile(path));
    if (!image)
    {
        if (hasAlpha != nullptr)
            *hasAlpha = true;
        return Platform::kNoGdiObject;
    }
    return RasterizeSVGImage(*image, scale, hasAlpha);
}

} // namespace Mirren::Graphics
