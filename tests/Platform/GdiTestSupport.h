// What the drawing tests share: device-independent bitmaps of any layout with their pixels at
// hand, and memory device contexts that draw into them.
#pragma once

#include "Platform/Bitmap.h"
#include "Platform/DeviceContext.h"
#include "Platform/Gdi.h"
#include "Platform/GdiTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace Platform::Testing
{

struct CTestDib
{
    GdiHandle handle{};
    std::uint8_t* bits = nullptr;
};

// A bitmap of that layout; colors fills the table of depths up to 8 bits.
inline CTestDib MakeDib(int width, int height, int bitsPerPixel, bool isTopDown,
    const std::vector<CRgbQuad>& colors = {})
{
    std::vector<std::uint8_t> storage(sizeof(CBitmapInfoHeader) + 4 * std::max<std::size_t>(
        colors.size(), 1));
    CBitmapInfoHeader header;
    header.width = width;
    header.height = isTopDown ? -height : height;
    header.bitCount = static_cast<std::uint16_t>(bitsPerPixel);
    header.colorsUsed = static_cast<std::uint32_t>(colors.size());
    std::memcpy(storage.data(), &header, sizeof(header));
    if (!colors.empty())
        std::memcpy(storage.data() + sizeof(header), colors.data(), 4 * colors.size());
    CTestDib dib;
    void* bits = nullptr;
    dib.handle = CreateDIBSection(kNoDc, reinterpret_cast<const CBitmapInfo*>(storage.data()),
        0, &bits, nullptr, 0);
    dib.bits = static_cast<std::uint8_t*>(bits);
    return dib;
}

// The grey ramp of 2^bits entries.
inline std::vector<CRgbQuad> MakeGreyTable(int bitsPerPixel)
{
    const int count = 1 << bitsPerPixel;
    std::vector<CRgbQuad> colors;
    for (int i = 0; i < count; ++i)
    {
        const auto grey = static_cast<std::uint8_t>(i * 255 / (count - 1));
        colors.push_back({grey, grey, grey, 0});
    }
    return colors;
}

inline std::uint32_t ReadWord(const std::uint8_t* bytes)
{
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    return word;
}

// A memory context with a bitmap selected; both deleted at the end.
class CMemoryDc
{
public:
    explicit CMemoryDc(GdiHandle bitmap) : dc(CreateCompatibleDC(kNoDc)), bitmap(bitmap)
    {
        previous = SelectObject(dc, bitmap);
    }
    CMemoryDc(const CMemoryDc&) = delete;
    CMemoryDc& operator=(const CMemoryDc&) = delete;
    ~CMemoryDc()
    {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    [[nodiscard]] DcHandle Get() const noexcept { return dc; }

private:
    DcHandle dc;
    GdiHandle bitmap;
    GdiHandle previous{};
};

} // namespace Platform::Testing
