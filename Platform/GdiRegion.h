// Region objects: areas of pixels as lists of rectangles, combined as clip and update regions are.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstdint>

namespace Platform
{

// A new region of the rectangle; empty when it has no width or height (the corners may come in
// either order).
[[nodiscard]] GdiHandle CreateRectRgn(int left, int top, int right, int bottom);
// Makes the region the rectangle.
bool SetRectRgn(GdiHandle region, int left, int top, int right, int bottom);
// destination = first op second (RegionOp; Copy ignores second). destination may be either
// source. Answers the RegionKind of the result, RegionKind::Error for bad handles.
int CombineRgn(GdiHandle destination, GdiHandle first, GdiHandle second, int op);
int OffsetRgn(GdiHandle region, int dx, int dy);
// The bounding box ((0, 0, 0, 0) when empty) and the RegionKind.
int GetRgnBox(GdiHandle region, CRect& box);
[[nodiscard]] bool PtInRegion(GdiHandle region, int x, int y);
[[nodiscard]] bool EqualRgn(GdiHandle first, GdiHandle second);
// The header and the rectangles, top to bottom and left to right within a band. With a null
// buffer, the bytes needed; the bytes written when they fit into bytes; 0 otherwise.
std::uint32_t GetRegionData(GdiHandle region, std::uint32_t bytes, CRegionDataHeader* data);

} // namespace Platform
