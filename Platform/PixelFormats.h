// Inside the window system: conversion between the pixel layouts of bitmaps and the premultiplied
// 32-bit pixels that drawing works on. Not for use outside Platform.
#pragma once

#include <cstdint>

namespace Platform
{

struct CBitmapObject;

// Fills width x height words (rows of stridePixels) from the bitmap: 32-bit pixels as they are,
// others opaque.
void ReadBitmapPixels(CBitmapObject& bitmap, std::uint32_t* pixels, int stridePixels);
// Stores the words back in the bitmap's layout: 24 and 16 bits keep the colour (as if over
// black), palette depths take the nearest colour of their table.
void WriteBitmapPixels(CBitmapObject& bitmap, const std::uint32_t* pixels, int stridePixels);

} // namespace Platform
