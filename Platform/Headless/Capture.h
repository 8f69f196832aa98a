// What the headless desktop shows: the presented pixels of windows, and PNG files of them.
#pragma once

#include "Platform/Types.h"

typedef struct _cairo_surface cairo_surface_t;

namespace Platform::Headless
{

// The pixels a window presents: its part of its top-level window's pixels (the client area, or
// the whole window with its frame), with the opacity of a layered window, over the black
// desktop. A new opaque ARGB32 image surface that the caller
// destroys; null for a dead handle.
[[nodiscard]] cairo_surface_t* Capture(WindowHandle window, bool isWholeWindow = false);
// Writes an ARGB32 or RGB24 image surface as an 8-bit RGBA PNG file; false when it cannot.
bool WritePng(cairo_surface_t* image, const char* path);
// Reads a PNG file into a new ARGB32 image surface (premultiplied); null when it cannot.
[[nodiscard]] cairo_surface_t* ReadPng(const char* path);

} // namespace Platform::Headless
