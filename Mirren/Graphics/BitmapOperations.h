// Whole-bitmap operations that graphic resources and drawers need: a scaled copy, a bitmap
// painted into another, a colour image combined with a grey mask, the alpha of an image as a
// grey mask, and reading one pixel. Each new bitmap is owned by the caller.
#pragma once

#include "Mirren/Graphics/Bitmap.h"

namespace Mirren::Graphics
{

// A new bitmap of the source's depth, each side times scale rounded half away from zero, the
// source painted over it bilinearly with padded edges. Left cleared when it gives no surface.
[[nodiscard]] ISharedBitmap* CreateScaledBitmap(const IBitmap& source, double scale);
// Paints the source, unscaled, with its top-left pixel at the target's; nothing when the target
// gives no surface.
void CopyBitmapInto(const IBitmap& source, IBitmap& target);
// A new 32-bit bitmap of the colour bitmap's size: each colour pixel (its own alpha ignored)
// premultiplied by the mask's grey (blue + 2 green + red) / 4, which becomes the alpha. The mask
// is not scaled: outside its size the grey is 0.
[[nodiscard]] ISharedBitmap* CombineColorAndMask(const IBitmap& color, const IBitmap& mask);
// A new 8-bit grey bitmap of the bitmap's size whose greys are the bitmap's alphas.
[[nodiscard]] ISharedBitmap* ExtractAlphaAsGrey(const IBitmap& bitmap);
// Red, green and blue of the pixel; black outside the bitmap or when no accessor fits it.
[[nodiscard]] CRGBColor GetBitmapPixel(const IBitmap& bitmap, const Core::C2DPoint& point);

} // namespace Mirren::Graphics
