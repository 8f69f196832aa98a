// PNG files decoded by libpng into premultiplied 32-bit bitmaps.
#include "Mirren/Graphics/ImageLoading.h"

#include "Mirren/Graphics/BitmapFunctions.h"
#include "Mirren/System/Win32Utf8.h"
#include "Platform/Gdi.h"
#include "Platform/GdiTypes.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Mirren::Graphics
{
namespace PNGFile
{

// Everything a read makes, held by the caller so that it outlives a long jump out of the reader
// and is released on every path. Plain data only: no destructor may be skipped by the jump.
struct CPNGReadState
{
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    Platform::GdiHandle bitmap = Platform::kNoGdiObject;
    png_bytep* rows = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

// libpng reports errors here; the long jump goes back to the setjmp of ReadPNGPixels. Nothing is
// printed: a refused file is answered by a null bitmap.
[[noreturn]] void OnPNGError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnPNGWarning(png_structp, png_const_charp) {}

// Every row becomes red, green, blue and alpha bytes, in the order the transformations apply.
void SetRGBATransformations(png_structp png, png_infop info, int bitDepth, int colorType,
                            int interlaceType)
{
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (interlaceType != PNG_INTERLACE_NONE)
        static_cast<void>(png_set_interlace_handling(png));
}

// Fills state.bitmap with the image's R, G, B, A bytes. False on any libpng error, on a size
// beyond the cap and on a failed allocation; the caller releases what state holds.
// No object with a destructor may live in this function: libpng leaves it by a long jump.
bool ReadPNGPixels(CPNGReadState& state)
{
    if (setjmp(png_jmpbuf(state.png)) != 0)
        return false;
    png_init_io(state.png, state.file);
    png_read_info(state.png, state.info);
    int bitDepth = 0;
    int colorType = 0;
    int interlaceType = 0;
    png_get_IHDR(state.png, state.info, &state.width, &state.height, &bitDepth, &colorType,
                 &interlaceType, nullptr, nullptr);
    // The header is outside input: no allocation for a size beyond the cap.
    if (state.width == 0 || state.height == 0 || state.width > kMaxImageSidePixels ||
        state.height > kMaxImageSidePixels)
        return false;
    SetRGBATransformations(state.png, state.info, bitDepth, colorType, interlaceType);
    png_read_update_info(state.png, state.info);
    // The rows are written straight into the bitmap: anything but 4 bytes a pixel would overrun.
    const std::size_t rowBytes = static_cast<std::size_t>(state.width) * 4;
    if (png_get_rowbytes(state.png, state.info) != rowBytes)
        return false;
    state.bitmap = CreateDIBSectionBitmap(
        Core::C2DSize(static_cast<int>(state.width), static_cast<int>(state.height)), 32);
    png_bytep const bits = static_cast<png_bytep>(GetBitmapBits(state.bitmap));
    if (bits == nullptr)
        return false;
    state.rows = static_cast<png_bytep*>(std::malloc(state.height * sizeof(png_bytep)));
    if (state.rows == nullptr)
        return false;
    for (png_uint_32 row = 0; row < state.height; ++row)
        state.rows[row] = bits + row * rowBytes;
    png_read_image(state.png, state.rows);
    return true;
}

// Red, green, blue, alpha bytes become the premultiplied word 0xAARRGGBB, each colour rounded
// as (c * alpha + 127) / 255. True when any alpha is below 255.
bool PremultiplyRGBA(std::uint8_t* bytes, std::size_t pixelCount)
{
    bool hasAlpha = false;
    for (std::size_t i = 0; i < pixelCount; ++i, bytes += 4)
    {
        const std::uint32_t alpha = bytes[3];
        const std::uint32_t red = (bytes[0] * alpha + 127) / 255;
        const std::uint32_t green = (bytes[1] * alpha + 127) / 255;
        const std::uint32_t blue = (bytes[2] * alpha + 127) / 255;
        hasAlpha = hasAlpha || alpha != 255;
        const std::uint32_t word = alpha << 24 | red << 16 | green << 8 | blue;
        bytes[0] = static_cast<std::uint8_t>(word);
        bytes[1] = static_cast<std::uint8_t>(word >> 8);
        bytes[2] = static_cast<std::uint8_t>(word >> 16);
        bytes[3] = static_cast<std::uint8_t>(word >> 24);
    }
    return hasAlpha;
}

} // namespace PNGFile

Platform::GdiHandle LoadPNGFile(const char* path, bool* hasAlpha)
{
    PNGFile::CPNGReadState state;
    if (Win32Utf8::FileOpen(&state.file, path, "rb") != 0)
    {
        if (hasAlpha != nullptr)
            *hasAlpha = false;
        return Platform::kNoGdiObject;
    }
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PNGFile::OnPNGError,
                                       PNGFile::OnPNGWarning);
    if (state.png != nullptr)
        state.info = png_create_info_struct(state.png);
    const bool isRead = state.info != nullptr && PNGFile::ReadPNGPixels(state);
    png_destroy_read_struct(state.png != nullptr ? &state.png : nullptr,
                            state.info != nullptr ? &state.info : nullptr, nullptr);
    std::fclose(state.file);
    std::free(state.rows);
    if (!isRead)
    {
        if (state.bitmap != Platform::kNoGdiObject)
            static_cast<void>(Platform::DeleteObject(state.bitmap));
        if (hasAlpha != nullptr)
            *hasAlpha = false;
        return Platform::kNoGdiObject;
    }
    const bool anyAlpha = PNGFile::PremultiplyRGBA(
        static_cast<std::uint8_t*>(GetBitmapBits(state.bitmap)),
        static_cast<std::size_t>(state.width) * state.height);
    if (hasAlpha != nullptr)
        *hasAlpha = anyAlpha;
    return state.bitmap;
}

} // namespace Mirren::Graphics
