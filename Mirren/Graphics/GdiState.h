// Device-context state carried to and from cairo (clip regions, viewport origins), and the small
// device-context and region helpers that drawing code brackets native drawing with.
#pragma once

#include "Mirren/Core/Geometry.h"

#include <cstdint>

typedef struct _cairo cairo_t;

namespace Platform
{
enum class DcHandle : std::uint64_t;
enum class GdiHandle : std::uint64_t;
}

namespace Mirren::Graphics
{

// Intersects the cairo clip with the device context's clip region, when it has one.
void ApplyGdiClipToCairo(Platform::DcHandle dc, cairo_t* context);
// Intersects the cairo clip with the region's rectangles; an empty region changes nothing.
void ClipCairoToRegion(Platform::GdiHandle region, cairo_t* context);
// Makes the cairo clip, in device pixels of the device context, its clip region. An empty cairo
// clip leaves the device context's region alone.
void ClipToGdiRegion(cairo_t* context, Platform::DcHandle dc);
// Moves the device context's viewport origin by the cairo context's translation, so that native
// drawing at (0, 0) lands where cairo draws user (0, 0). Run before ClipToGdiRegion.
void OffsetViewportToCairoOrigin(cairo_t* context, Platform::DcHandle dc);

void SaveDCState(Platform::DcHandle dc);
// Back to the state of the last SaveDCState.
void RestoreDCState(Platform::DcHandle dc);
void OffsetViewportOrigin(Platform::DcHandle dc, int x, int y);
[[nodiscard]] Core::C2DPoint GetViewportOrigin(Platform::DcHandle dc);
void IntersectClipRectangle(Platform::DcHandle dc, const Core::C2DRectangle& rect);
// True also for a dead region.
[[nodiscard]] bool IsRegionEmpty(Platform::GdiHandle region);
void DeleteGdiObject(Platform::GdiHandle object);
// A window's device context goes back to its window, any other is deleted; null does nothing.
void ReleaseDeviceContext(Platform::DcHandle dc);

} // namespace Mirren::Graphics
