// Measuring text where no surface is at hand (on a process-wide scratch surface that any thread
// may use in turn), and the box a rotated text needs.
#pragma once

#include "Mirren/Graphics/DrawGeometry.h"

namespace Mirren::Core
{
struct C2DSize;
}

namespace Mirren::Graphics
{

class IDrawSurface;
class IFont;

// The text's extents in typographic-line mode (IDrawFont::GetTextExtents), in the text's own
// units: scale only sets the resolution at which the font is rasterised and hinted (0 and
// values that are not finite measure at 1). A null font measures in the surface's current font.
// The surface's state is left as it was. Without a surface the process-wide scratch surface is
// used under its lock, from any thread; (0, 0, 0, 0) when it cannot be opened.
[[nodiscard]] Geometry::Rectangle<double> MeasureText(const char* text, const IFont* font,
                                                      IDrawSurface* surface, double scale);

// The whole-pixel box holding a text box of that size, with a margin of 3, turned by degrees.
[[nodiscard]] Core::C2DSize GetRotatedTextBoxSize(double width, double height, double degrees);

} // namespace Mirren::Graphics
