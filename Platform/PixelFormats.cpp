// Pixel layouts of bitmaps: 32-bit words B, G, R, A; 24-bit B, G, R; 16-bit 0RRRRRGGGGGBBBBB;
// 8, 4 and 1 bits as indexes into the colour table, the leftmost pixel in the high bits.
#include "Platform/PixelFormats.h"

#include "Platform/GdiObjects.h"

#include <cstring>
#include <limits>

namespace Platform
{

namespace
{

// Alpha of 255 for the layouts that store none. With full alpha, the premultiplied colour equals
// the plain one, so the channels need no scaling.
constexpr std::uint32_t kOpaque = 0xFF000000u;

std::uint32_t FromColorEntry(const CRgbQuad& entry)
{
    return kOpaque | (std::uint32_t{entry.red} << 16) | (std::uint32_t{entry.green} << 8) |
        entry.blue;
}

// Five bits widened to eight, so that 31 gives 255.
std::uint32_t Widen5(std::uint32_t value)
{
    return (value << 3) | (value >> 2);
}

// Depths other than 8 and 4 are read as 1 bit. At 4 bits, x = 5 is the low half of byte 2; at 1
// bit, x = 10 is bit 5 of byte 1.
int GetIndex(const std::uint8_t* row, int x, int bitsPerPixel)
{
    switch (bitsPerPixel)
    {
    case 8:
        return row[x];
    case 4:
        return (row[x / 2] >> ((x % 2 == 0) ? 4 : 0)) & 0x0F;
    default:
        return (row[x / 8] >> (7 - x % 8)) & 0x01;
    }
}

// Counterpart of GetIndex: clears the pixel's own bits and ORs the index in, so the neighbours
// sharing the byte keep theirs. The index is not masked, so it must already fit the depth.
void SetIndex(std::uint8_t* row, int x, int bitsPerPixel, int index)
{
    switch (bitsPerPixel)
    {
    case 8:
        row[x] = static_cast<std::uint8_t>(index);
        return;
    case 4:
    {
        const int shift = (x % 2 == 0) ? 4 : 0;
        row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0x0F << shift)) | (index << shift));
        return;
    }
    default:
    {
        const int bit = 7 - x % 8;
        row[x / 8] = static_cast<std::uint8_t>((row[x / 8] & ~(1 << bit)) | (index << bit));
        return;
    }
    }
}

// Compares squared distances over red, green and blue; alpha plays no part. The largest possible
// sum, 3 * 255 * 255 = 195075, fits an int. The strict comparison leaves a tie with the lowest
// index, and an empty table gives 0.
int NearestColorIndex(const std::vector<CRgbQuad>& colors, std::uint32_t pixel)
{
    const int red = static_cast<int>((pixel >> 16) & 0xFFu);
    const int green = static_cast<int>((pixel >> 8) & 0xFFu);
    const int blue = static_cast<int>(pixel & 0xFFu);
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < colors.size(); ++i)
    {
        const int dr = red - colors[i].red;
        const int dg = green - colors[i].green;
        const int db = blue - colors[i].blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

std::uint32_t ReadPixel(const CBitmapObject& bitmap, const std::uint8_t* row, int x)
{
    switch (bitmap.bitsPerPixel)
    {
    case 32:
    {
        std::uint32_t word = 0;
        // Copied through memcpy because a byte pointer promises no alignment for a 32-bit read.
        // Alpha comes along unchanged.
        std::memcpy(&word, row + 4 * x, 4);
        return word;
    }
    case 24:
        return kOpaque | (std::uint32_t{row[3 * x + 2]} << 16) |
            (std::uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
    case 16:
    {
        // Put together from bytes, low one first, so the host's byte order does not matter. The
        // top bit is ignored: 0x7C00 has red 31, which widens to 255 and gives 0xFFFF0000.
        const std::uint32_t word = row[2 * x] | (std::uint32_t{row[2 * x + 1]} << 8);
        return kOpaque | (Widen5((word >> 10) & 0x1F) << 16) | (Widen5((word >> 5) & 0x1F) << 8) |
            Widen5(word & 0x1F);
    }
    default:
    {
        const auto index = static_cast<std::size_t>(GetIndex(row, x, bitmap.bitsPerPixel));
        // An index beyond a short colour table reads as opaque black instead of running past its
        // end.
        return index < bitmap.colors.size() ? FromColorEntry(bitmap.colors[index]) : kOpaque;
    }
    }
}

void WritePixel(CBitmapObject& bitmap, std::uint8_t* row, int x, std::uint32_t pixel)
{
    switch (bitmap.bitsPerPixel)
    {
    case 32:
        std::memcpy(row + 4 * x, &pixel, 4);
        return;
    case 24:
        row[3 * x] = static_cast<std::uint8_t>(pixel);
        row[3 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(pixel >> 16);
        return;
    case 16:
    {
        // Each shift drops the channel's three low bits: 0x00FF8040 becomes red 31, green 16, blue
        // 8, stored as 0x7E08. Values widened by Widen5 come back exactly.
        const std::uint32_t word = (((pixel >> 19) & 0x1F) << 10) | (((pixel >> 11) & 0x1F) << 5) |
            ((pixel >> 3) & 0x1F);
        row[2 * x] = static_cast<std::uint8_t>(word);
        row[2 * x + 1] = static_cast<std::uint8_t>(word >> 8);
        return;
    }
    default:
        // When two entries hold the same colour, an index that is read and written back comes out
        // as the lower of the two.
        SetIndex(row, x, bitmap.bitsPerPixel, NearestColorIndex(bitmap.colors, pixel));
        return;
    }
}

} // namespace

void ReadBitmapPixels(CBitmapObject& bitmap, std::uint32_t* pixels, int stridePixels)
{
    for (int y = 0; y < bitmap.height; ++y)
    {
        const std::uint8_t* const row = bitmap.GetRow(y);
        // The stride counts words, not bytes. Widening y first keeps the product from overflowing
        // an int on large bitmaps.
        std::uint32_t* const out = pixels + static_cast<std::ptrdiff_t>(y) * stridePixels;
        for (int x = 0; x < bitmap.width; ++x)
            out[x] = ReadPixel(bitmap, row, x);
    }
}

void WriteBitmapPixels(CBitmapObject& bitmap, const std::uint32_t* pixels, int stridePixels)
{
    for (int y = 0; y < bitmap.height; ++y)
    {
        std::uint8_t* const row = bitmap.GetRow(y);
        const std::uint32_t* const in = pixels + static_cast<std::ptrdiff_t>(y) * stridePixels;
        for (int x = 0; x < bitmap.width; ++x)
            WritePixel(bitmap, row, x, in[x]);
    }
    // The rows were written behind cairo's back; without this call it could go on using what it
    // had cached of the surface.
    if (bitmap.surface != nullptr)
        cairo_surface_mark_dirty(bitmap.surface);
}

} // namespace Platform
