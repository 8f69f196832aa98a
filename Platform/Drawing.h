// Drawing calls on device contexts: filling rectangles, copying blocks of pixels, single pixels.
// Coordinates are logical (moved by the viewport), and drawing stays inside the clip.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstdint>

namespace Platform
{

// Fills the rectangle (right and bottom outside) with the brush, or with a system colour when
// brush is a system colour index + 1. False for bad handles.
bool FillRect(DcHandle dc, const CRect& rect, std::uintptr_t brush);
// Copies width x height pixels from the source context at (sourceX, sourceY) to (x, y),
// converting between the pixel layouts of the two targets; pixels outside the source are left.
// Only Rop::SrcCopy is drawn; any other operation, or bad handles, answer false.
bool BitBlt(DcHandle destination, int x, int y, int width, int height, DcHandle source,
    int sourceX, int sourceY, std::uint32_t rop);
// The colour of a pixel (alpha left out); kInvalidColor outside the target or the clip.
[[nodiscard]] ColorRef GetPixel(DcHandle dc, int x, int y);
// Sets an opaque pixel; answers the colour set, kInvalidColor when nothing was set.
ColorRef SetPixel(DcHandle dc, int x, int y, ColorRef color);

} // namespace Platform
