// Vector images of skins: SVG documents parsed from files or from text with a current colour, drawn
// through a draw surface at any scale, and rendered into 32-bit premultiplied bitmaps.
#pragma once

#include "Mirren/Graphics/Bitmap.h"

#include <cstdint>

typedef struct _RsvgHandle RsvgHandle;

namespace Platform
{
enum class GdiHandle : std::uint64_t;
}

namespace Mirren::Graphics
{

class IDrawSurface;

class IConstSVGImage
{
public:
    // The document's size in pixels at 96 per inch; 0 when it gives none.
    [[nodiscard]] virtual double GetWidth() const = 0;
    [[nodiscard]] virtual double GetHeight() const = 0;
    // Draws the document at the surface's origin under its current transformation, one user unit
    // a pixel. Leaves the surface's settings, transformation, clip and source as they were; the
    // current path is cleared. Nothing for a surface without a cairo context.
    virtual void Draw(IDrawSurface& surface) const = 0;
    virtual ~IConstSVGImage() {}
};

// A parsed document. Immutable once made, but drawn by one thread at a time.
class CSVGImage : public virtual IConstSVGImage
{
public:
    // Takes handle, a loaded document.
    explicit CSVGImage(RsvgHandle* handle);
    CSVGImage(const CSVGImage&) = delete;
    CSVGImage& operator=(const CSVGImage&) = delete;
    ~CSVGImage() override;

    [[nodiscard]] double GetWidth() const override { return width; }
    [[nodiscard]] double GetHeight() const override { return height; }
    void Draw(IDrawSurface& surface) const override;

private:
    RsvgHandle* handle;
    double width = 0.0;
    double height = 0.0;
};

// The SVG file (UTF-8 path) parsed with black as the current colour; a new image owned by the
// caller, or null for a null path, a file that cannot be read or markup that does not parse.
// Files the document refers to are not read.
[[nodiscard]] IConstSVGImage* CreateSVGImageFromFile(const char* path);
// The markup parsed with currentColor standing for color until a color attribute of the document
// changes it; a new image owned by the caller, or null for null text or markup that does not
// parse.
[[nodiscard]] IConstSVGImage* CreateSVGImageFromText(const char* text, CRGBColor color);

// A new bitmap of the image drawn at scale, owned by the caller: each side is the image's times
// scale rounded half away from zero, and the drawing is stretched to fill it exactly. hasAlpha
// is true when any pixel's alpha is below 255, and whenever no bitmap results: a side below 1
// pixel or beyond kMaxImageSidePixels, or a failed allocation.
[[nodiscard]] Platform::GdiHandle RasterizeSVGImage(const IConstSVGImage& image, double scale,
                                                    bool* hasAlpha = nullptr);
// The same of the SVG file parsed as CreateSVGImageFromFile does.
[[nodiscard]] Platform::GdiHandle RasterizeSVGFile(const char* path, double scale,
                                                   bool* hasAlpha = nullptr);

} // namespace Mirren::Graphics
