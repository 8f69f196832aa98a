// Text measurement on a process-wide scratch surface, and the box of rotated text.
#include "Mirren/Graphics/TextMeasure.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/System/CriticalSection.h"

#include <cmath>
#include <memory>

namespace Mirren::Graphics
{

namespace TextMeasure
{
namespace
{

// Margin added to each side of a text box before it is turned.
constexpr double kRotatedBoxMargin = 3.0;
// Degrees to radians, as the box computation has always used it (in single precision).
constexpr float kDegreesToRadians = static_cast<float>(0.017453292519943295);

// A tiny bitmap with a surface on it, for measuring; used only under GetScratchLock.
class CScratchSurface
{
public:
    // The surface, opened again when the one there is lost its device context; null when no
    // surface can be opened.
    IDrawSurface* GetSurface()
    {
        if (surface && surface->GetInterface(kDeviceContextTypeId) != nullptr)
            return surface.get();
        surface.reset(bitmap.OpenDrawSurface());
        return surface.get();
    }

private:
    CDIBBitmap bitmap{Core::C2DSize(2, 2), 32};
    std::unique_ptr<IDrawSurface> surface;
};

// Both live until the process exits.
System::CCriticalSection& GetScratchLock()
{
    static System::CCriticalSection lock;
    return lock;
}

CScratchSurface& GetScratchSurface()
{
    static CScratchSurface scratch;
    return scratch;
}

Geometry::Rectangle<double> MeasureOn(IDrawSurface& surface, const char* text, const IFont* font,
                                      double scale)
{
    surface.SaveState();
    // A scale without an inverse would put the context in error for good, and the shared scratch
    // surface would measure nothing ever after: such a scale measures at 1.
    if (std::isfinite(scale) && scale != 0.0)
        surface.GetTransform().Scale(scale, scale);
    IDrawFont& drawFont = surface.GetFont();
    if (font != nullptr)
        drawFont.SetFont(font);
    const Geometry::Rectangle<double> extents =
        drawFont.GetTextExtents(text, kTextAsTypographicLine);
    surface.RestoreState();
    return extents;
}

} // namespace
} // namespace TextMeasure

Geometry::Rectangle<double> MeasureText(const char* text, const IFont* font, IDrawSurface* surface,
                                        double scale)
{
    if (surface != nullptr)
        return TextMeasure::MeasureOn(*surface, text, font, scale);
    const Core::CScopedLock lock(&TextMeasure::GetScratchLock());
    IDrawSurface* const scratch = TextMeasure::GetScratchSurface().GetSurface();
    if (scratch == nullptr)
        return {};
    return TextMeasure::MeasureOn(*scratch, text, font, scale);
}

Core::C2DSize GetRotatedTextBoxSize(double width, double height, double degrees)
{
    const long boxWidth = std::lround(width + TextMeasure::kRotatedBoxMargin);
    const long boxHeight = std::lround(height + TextMeasure::kRotatedBoxMargin);
    if (degrees == 0.0)
        return Core::C2DSize(static_cast<int>(boxWidth), static_cast<int>(boxHeight));
    const float angle = static_cast<float>(degrees) * TextMeasure::kDegreesToRadians;
    const double c = std::fabs(std::cos(angle));
    const double s = std::fabs(std::sin(angle));
    return Core::C2DSize(static_cast<int>(c * boxWidth + s * boxHeight + 0.5),
                         static_cast<int>(c * boxHeight + s * boxWidth + 0.5));
}

} // namespace Mirren::Graphics
