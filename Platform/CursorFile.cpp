// The reader of cursor files: the icon-directory container of type 2 with PNG or DIB images.
#include "Platform/CursorFile.h"

#include "Platform/FileBytes.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Platform
{

namespace
{

// The directory: reserved 0, type 2 (cursor), image count; then 16 bytes per image.
constexpr std::size_t kDirectoryBytes = 6;
constexpr std::size_t kEntryBytes = 16;
constexpr std::uint16_t kCursorType = 2;
// A width or height byte of 0 stands for 256, the largest image the container holds.
constexpr int kLargestSide = 256;
constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// The information headers a DIB payload may start with (plain, version 4, version 5).
constexpr std::uint32_t kPlainHeaderBytes = 40;
constexpr std::uint32_t kV4HeaderBytes = 108;
constexpr std::uint32_t kV5HeaderBytes = 124;
constexpr std::uint32_t kUncompressed = 0;

// One directory entry after checking. payload points into the caller's bytes and owns nothing, so
// it must not outlive them; null marks an entry not yet filled.
struct CEntry
{
    int width = 0;
    int height = 0;
    CPoint hotSpot;
    const std::uint8_t* payload = nullptr;
    std::size_t payloadBytes = 0;
};

// The entries' sizes and places, every one checked against the file.
bool ReadEntry(const std::uint8_t* bytes, std::size_t size, std::size_t index,
    std::size_t directoryEnd, CEntry& entry)
{
    // The caller has checked that the whole directory lies within size, so these 16 bytes can be
    // read for any index below the count.
    const std::uint8_t* const at = bytes + kDirectoryBytes + index * kEntryBytes;
    entry.width = at[0] == 0 ? kLargestSide : at[0];
    entry.height = at[1] == 0 ? kLargestSide : at[1];
    entry.hotSpot = {ReadLittleEndian16(at + 4), ReadLittleEndian16(at + 6)};
    // Both values are widened to 64 bits so that offset + payloadBytes cannot wrap: two 32-bit
    // values near their maximum would otherwise add up to a small number and pass the size check.
    const std::uint64_t payloadBytes = ReadLittleEndian32(at + 8);
    const std::uint64_t offset = ReadLittleEndian32(at + 12);
    // A payload may not be empty, overlap the directory or run past the end of the file.
    if (payloadBytes == 0 || offset < directoryEnd || offset + payloadBytes > size)
        return false;
    if (entry.hotSpot.x >= entry.width || entry.hotSpot.y >= entry.height)
        return false;
    entry.payload = bytes + offset;
    entry.payloadBytes = static_cast<std::size_t>(payloadBytes);
    return true;
}

// The read position that cairo hands back to ReadPngBytes on each call; left bounds what may still
// be copied.
struct CPngSource
{
    const std::uint8_t* bytes = nullptr;
    std::size_t left = 0;
};

// Gives cairo exactly the length it asks for or fails. A truncated PNG therefore ends in an error
// surface instead of a read past the payload.
cairo_status_t ReadPngBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* const source = static_cast<CPngSource*>(closure);
    if (length > source->left)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, source->bytes, length);
    source->bytes += length;
    source->left -= length;
    return CAIRO_STATUS_SUCCESS;
}

// Accepts only a picture whose real size equals the directory's, because the hot spot was checked
// against the directory. ARGB32 in cairo is already premultiplied 32-bit words, the form
// CCursorImage wants, so rows are copied unconverted.
bool DecodePng(const CEntry& entry, CCursorImage& image)
{
    CPngSource source{entry.payload, entry.payloadBytes};
    cairo_surface_t* const surface =
        cairo_image_surface_create_from_png_stream(&ReadPngBytes, &source);
    const bool isRead = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 &&
        cairo_image_surface_get_width(surface) == entry.width &&
        cairo_image_surface_get_height(surface) == entry.height;
    if (isRead)
    {
        // cairo requires a flush before its pixel memory is read directly.
        cairo_surface_flush(surface);
        const unsigned char* const data = cairo_image_surface_get_data(surface);
        // cairo chooses the stride, which may exceed width * 4, so rows are copied one by one into
        // the tightly packed result.
        const int stride = cairo_image_surface_get_stride(surface);
        image.pixels.resize(static_cast<std::size_t>(entry.width) * entry.height);
        for (int y = 0; y < entry.height; ++y)
            std::memcpy(&image.pixels[static_cast<std::size_t>(y) * entry.width],
                data + static_cast<std::ptrdiff_t>(y) * stride,
                static_cast<std::size_t>(entry.width) * 4);
    }
    // Needed on failure too: cairo returns an error surface rather than null, and destroying that
    // is allowed.
    cairo_surface_destroy(surface);
    return isRead;
}

// The layout of a DIB payload: a colour image of the entry's size above (in the file, below) a
// one-bit mask, both bottom-up, so the header's height is twice the entry's.
struct CDib
{
    int bitsPerPixel = 0;
    const std::uint8_t* colors = nullptr;
    std::uint32_t colorCount = 0;
    const std::uint8_t* colorRows = nullptr;
    std::size_t colorStride = 0;
    const std::uint8_t* maskRows = nullptr;
    std::size_t maskStride = 0;
};

// Checks the header against the entry and works out where the colour table, colour rows and mask
// rows start. Once it returns true, the decoding code can index rows without further bounds
// checks; only colour table indexes still need one.
bool ReadDibLayout(const CEntry& entry, CDib& dib)
{
    const std::uint8_t* const at = entry.payload;
    if (entry.payloadBytes < kPlainHeaderBytes)
        return false;
    const std::uint32_t headerBytes = ReadLittleEndian32(at);
    const auto width = static_cast<std::int32_t>(ReadLittleEndian32(at + 4));
    const auto height = static_cast<std::int32_t>(ReadLittleEndian32(at + 8));
    dib.bitsPerPixel = ReadLittleEndian16(at + 14);
    const std::uint32_t compression = ReadLittleEndian32(at + 16);
    const std::uint32_t colorsUsed = ReadLittleEndian32(at + 32);
    const bool isKnownHeader = headerBytes == kPlainHeaderBytes || headerBytes == kV4HeaderBytes ||
        headerBytes == kV5HeaderBytes;
    const bool isKnownDepth = dib.bitsPerPixel == 1 || dib.bitsPerPixel == 4 ||
        dib.bitsPerPixel == 8 || dib.bitsPerPixel == 24 || dib.bitsPerPixel == 32;
    // Matching the entry's size also bounds the width to 256 and the doubled height to 512, which
    // keeps the size arithmetic below small.
    if (!isKnownHeader || !isKnownDepth || ReadLittleEndian16(at + 12) != 1 ||
        compression != kUncompressed || width != entry.width || height != 2 * entry.height)
        return false;
    // An indexed image can use at most 2 to the power of its depth colours, 16 for 4 bits. Deeper
    // images need no table but may carry one, which is limited to 256 entries and skipped.
    const std::uint32_t paletteSize =
        dib.bitsPerPixel <= 8 ? (1u << dib.bitsPerPixel) : kLargestSide;
    if (colorsUsed > paletteSize)
        return false;
    // A count of 0 means a full table at 8 bits or fewer, and no table above that.
    dib.colorCount = colorsUsed != 0 || dib.bitsPerPixel > 8 ? colorsUsed : paletteSize;
    // Rows are padded to whole 32-bit units. A width of 33 at 24 bits is 792 bits, rounded up to
    // 25 units or 100 bytes; its one-bit mask row takes 2 units or 8 bytes.
    dib.colorStride = ((static_cast<std::size_t>(width) * dib.bitsPerPixel + 31) / 32) * 4;
    dib.maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t needed = headerBytes + std::size_t{dib.colorCount} * 4 +
        (dib.colorStride + dib.maskStride) * static_cast<std::size_t>(entry.height);
    if (needed > entry.payloadBytes)
        return false;
    dib.colors = at + headerBytes;
    dib.colorRows = dib.colors + std::size_t{dib.colorCount} * 4;
    dib.maskRows = dib.colorRows + dib.colorStride * static_cast<std::size_t>(entry.height);
    return true;
}

// Scales each colour by alpha, rounding to nearest: 200 at alpha 128 gives (25600 + 127) / 255 =
// 100. At alpha 255 colours come out unchanged.
std::uint32_t MakePremultiplied(std::uint32_t blue, std::uint32_t green, std::uint32_t red,
    std::uint32_t alpha)
{
    const auto scale = [alpha](std::uint32_t c) { return (c * alpha + 127) / 255; };
    return (alpha << 24) | (scale(red) << 16) | (scale(green) << 8) | scale(blue);
}

// The colour of pixel x of a row as blue, green, red, alpha; false for an index past the
// colour table.
bool ReadDibPixel(const CDib& dib, const std::uint8_t* row, int x, std::uint8_t (&bgra)[4])
{
    if (dib.bitsPerPixel >= 24)
    {
        const std::uint8_t* const at = row + static_cast<std::size_t>(x) * dib.bitsPerPixel / 8;
        bgra[0] = at[0];
        bgra[1] = at[1];
        bgra[2] = at[2];
        bgra[3] = dib.bitsPerPixel == 32 ? at[3] : 0;
        return true;
    }
    // Pixels are packed from the high bits down. At 4 bits, x = 2 starts at bit 8, so it is byte 1
    // shifted by 4, the high half; x = 3 starts at bit 12 and takes the low half with shift 0.
    const int bitOffset = x * dib.bitsPerPixel;
    const int shift = 8 - dib.bitsPerPixel - bitOffset % 8;
    const std::uint32_t index =
        (row[bitOffset / 8] >> shift) & ((1u << dib.bitsPerPixel) - 1u);
    if (index >= dib.colorCount)
        return false;
    std::memcpy(bgra, dib.colors + std::size_t{index} * 4, 4);
    // The fourth byte of a table entry is not alpha, so it is cleared.
    bgra[3] = 0;
    return true;
}

// Tells whether a 32-bit image really uses its fourth byte. If that byte is 0 in every pixel,
// taking it as alpha would make the whole cursor invisible, so DecodeDib falls back to the mask.
bool HasAlphaChannel(const CDib& dib, int width, int height)
{
    if (dib.bitsPerPixel != 32)
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dib.colorRows[dib.colorStride * static_cast<std::size_t>(y) + x * 4 + 3] != 0)
                return true;
    return false;
}

bool DecodeDib(const CEntry& entry, CCursorImage& image)
{
    CDib dib;
    if (!ReadDibLayout(entry, dib))
        return false;
    const bool hasAlpha = HasAlphaChannel(dib, entry.width, entry.height);
    // Starts fully transparent; masked black pixels are never written below and keep this 0.
    image.pixels.assign(static_cast<std::size_t>(entry.width) * entry.height, 0);
    for (int y = 0; y < entry.height; ++y)
    {
        // Rows are stored bottom-up.
        const std::size_t fileRow = static_cast<std::size_t>(entry.height - 1 - y);
        const std::uint8_t* const colorRow = dib.colorRows + dib.colorStride * fileRow;
        const std::uint8_t* const maskRow = dib.maskRows + dib.maskStride * fileRow;
        for (int x = 0; x < entry.width; ++x)
        {
            std::uint8_t bgra[4];
            if (!ReadDibPixel(dib, colorRow, x, bgra))
                return false;
            // Mask bits also run from the high bit down: x = 10 is bit 5 of byte 1. A set bit
            // means the screen shows through.
            const bool isMasked = ((maskRow[x / 8] >> (7 - x % 8)) & 1u) != 0;
            std::uint32_t& pixel = image.pixels[static_cast<std::size_t>(y) * entry.width + x];
            // With real alpha the mask is ignored; otherwise unmasked pixels are fully opaque.
            if (hasAlpha)
                pixel = MakePremultiplied(bgra[0], bgra[1], bgra[2], bgra[3]);
            else if (!isMasked)
                pixel = MakePremultiplied(bgra[0], bgra[1], bgra[2], 255);
            else if (bgra[0] != 0 || bgra[1] != 0 || bgra[2] != 0)
                // A masked pixel with a colour inverts the screen; it is shown black.
                pixel = MakePremultiplied(0, 0, 0, 255);
        }
    }
    return true;
}

} // namespace

// Checks every entry, not just the chosen one, so one bad entry refuses the whole file. image is
// written only on success.
bool ReadCursorFile(const std::uint8_t* bytes, std::size_t size, int preferredSize,
    CCursorImage& image)
{
    if (bytes == nullptr || size < kDirectoryBytes || ReadLittleEndian16(bytes) != 0 ||
        ReadLittleEndian16(bytes + 2) != kCursorType)
        return false;
    const std::size_t count = ReadLittleEndian16(bytes + 4);
    const std::size_t directoryEnd = kDirectoryBytes + count * kEntryBytes;
    if (count == 0 || directoryEnd > size)
        return false;
    CEntry best;
    for (std::size_t index = 0; index < count; ++index)
    {
        CEntry entry;
        if (!ReadEntry(bytes, size, index, directoryEnd, entry))
            return false;
        const auto distance = [preferredSize](const CEntry& e)
        { return std::abs(e.width - preferredSize) + std::abs(e.height - preferredSize); };
        // The first entry is taken unconditionally; later ones must be strictly nearer, so ties
        // keep the earlier. For a preferred 32, 16 x 16 and 48 x 48 both score 32 and whichever
        // comes first wins.
        if (best.payload == nullptr || distance(entry) < distance(best))
            best = entry;
    }
    // The directory does not say which format a payload has, so its first bytes decide; the length
    // is compared first to keep memcmp inside the payload.
    const bool isPng = best.payloadBytes >= sizeof(kPngSignature) &&
        std::memcmp(best.payload, kPngSignature, sizeof(kPngSignature)) == 0;
    CCursorImage read;
    if (!(isPng ? DecodePng(best, read) : DecodeDib(best, read)))
        return false;
    read.width = best.width;
    read.height = best.height;
    read.hotSpot = best.hotSpot;
    image = std::move(read);
    return true;
}

} // namespace Platform
