// Image lists: rows of equally sized images cut from bitmaps, drawn one at a time; what tab
// controls show beside their texts.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstdint>

namespace Platform
{

// An image list; null is none.
enum class ImageListHandle : std::uintptr_t
{
};
inline constexpr ImageListHandle kNoImageList{};

// A new empty list of images of that size (16 x 16 for tabs); flags and the counts are hints
// nothing needs. Null for a size that is not positive. Destroy it with ImageListDestroy.
[[nodiscard]] ImageListHandle ImageListCreate(int width, int height, unsigned flags,
    int initial, int grow);
// Cuts the bitmap into images of the list's width, left to right, and appends them (the mask is
// not used). Answers the index of the first, -1 when nothing was added.
int ImageListAdd(ImageListHandle list, GdiHandle bitmap, GdiHandle mask);
[[nodiscard]] int ImageListGetImageCount(ImageListHandle list);
// Draws the image with its top-left corner at (x, y); style is not used. False for a bad list,
// index or context.
bool ImageListDraw(ImageListHandle list, int index, DcHandle dc, int x, int y, unsigned style);
// Frees the list and its images. False for null.
bool ImageListDestroy(ImageListHandle list);

} // namespace Platform
