// Image files chosen by their extension.
#include "Mirren/Graphics/ImageLoading.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Graphics/BitmapFunctions.h"
#include "Mirren/Graphics/SVGImage.h"
#include "Mirren/System/Path.h"
#include "Platform/GdiTypes.h"

#include <memory>

namespace Mirren::Graphics
{
namespace ImageLoading
{

Platform::GdiHandle LoadSVGFileAtScale1(const char* path, bool* hasAlpha)
{
    return RasterizeSVGFile(path, 1.0, hasAlpha);
}

// The readers by lower-case extension, dot included; any other extension goes to the BMP reader.
const struct
{
    const char* extension;
    Platform::GdiHandle (*load)(const char* path, bool* hasAlpha);
} kImageReaders[] = {
    {".png", LoadPNGFile},
    {".svg", LoadSVGFileAtScale1},
};

} // namespace ImageLoading

Platform::GdiHandle LoadImageFile(const char* path, bool* hasAlpha)
{
    if (path == nullptr || path[0] == '\0')
        return Platform::kNoGdiObject;
    Core::CCharString extension(System::GetFileExtension(Core::CCharString(path)), true);
    extension.ToLower();
    for (const auto& reader : ImageLoading::kImageReaders)
        if (extension.Equals(reader.extension))
            return reader.load(path, hasAlpha);
    return LoadBitmapFile(path, hasAlpha);
}

} // namespace Mirren::Graphics
