// One image of an image catalog, drawn through the image resource drawing functions.
#include "Mirren/Graphics/ImageElement.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/DrawGeometry.h"
#include "Mirren/Graphics/ImageResourceDrawing.h"
#include "Mirren/Graphics/SharedImageResource.h"

namespace Mirren::Graphics
{

namespace ImageElement
{
namespace
{

// Elements hand the resource no opacity of their own: it draws with the one it holds.
constexpr double kFullOpacity = 1.0;

} // namespace
} // namespace ImageElement

CImageElement::CImageElement(ISharedImageResource* image, I2DDrawer* mask)
    : image(image), mask(mask)
{
}

CImageElement::~CImageElement() = default;

void CNormalImageElement::DrawRegion(IDrawSurface& surface,
                                     const Geometry::Rectangle<double>& source,
                                     const Geometry::XYCoordinates& at)
{
    static_cast<void>(
        DrawImageRegion(GetImage(), surface, source, at, ImageElement::kFullOpacity));
}

void CNormalImageElement::DrawRect(IDrawSurface& surface, const Core::C2DRectangle& source,
                                   const Core::C2DPoint& at)
{
    static_cast<void>(DrawImageRect(GetImage(), surface, source, at, ImageElement::kFullOpacity));
}

void CNormalImageElement::DrawAt(IDrawSurface& surface, const Core::C2DPoint& at)
{
    static_cast<void>(DrawImageAt(GetImage(), surface, at, ImageElement::kFullOpacity));
}

} // namespace Mirren::Graphics
