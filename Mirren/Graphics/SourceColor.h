// Selecting a colour of the skin's byte form as a surface's source, with an opacity: what the
// simple drawers and the text drawer paint with.
#pragma once

namespace Mirren::Core
{
struct CColor;
}

namespace Mirren::Graphics
{

class IDrawSurface;

// Each byte over 255 in single precision; an alpha of 1 or more selects an opaque colour, a
// smaller one a translucent colour with that alpha. The colour's own alpha byte is not used.
void SetSourceColor(IDrawSurface& surface, const Core::CColor& color, double alpha);

// Whether red, green and blue agree; the drawers' colour setters ignore the alpha byte.
[[nodiscard]] bool HasSameRGB(const Core::CColor& a, const Core::CColor& b);

} // namespace Mirren::Graphics
