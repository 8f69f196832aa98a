// The colour scale's strip, computed sample by sample along the configuration's positions and
// stretched over the drawer, and the widget holding its configuration.
#include "Mirren/DataModel/GUIWidgets/ColorScale.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Graphics/DrawTypes.h"
#include "Mirren/Graphics/SurfaceHelpers.h"

#include <algorithm>
#include <cstdint>

namespace Mirren::DataModel::GUIWidgets
{

CColorScaleGraphics::CColorScaleGraphics(Controls::IParamViewerConfig& config) : config(config)
{
    config.GetConfigChangedEvent().AddListener(redrawOnChange);
}

CColorScaleGraphics::~CColorScaleGraphics()
{
    config.GetConfigChangedEvent().RemoveListener(redrawOnChange);
}

bool CColorScaleGraphics::SetOpacity(double alpha)
{
    opacity = alpha;
    return true;
}

void CColorScaleGraphics::SetLowColor(const Core::CColor& color)
{
    low = ColorToHSV(color);
    InvalidateAll();
}

void CColorScaleGraphics::SetHighColor(const Core::CColor& color)
{
    high = ColorToHSV(color);
    InvalidateAll();
}

void CColorScaleGraphics::SetVertical(int vertical)
{
    if (vertical == isVertical)
        return;
    isVertical = vertical;
    InvalidateAll();
}

void CColorScaleGraphics::Draw(Graphics::IDrawSurface& surface)
{
    if (config.GetParamInfo() == nullptr)
        return;
    const Core::C2DSize size = GetSize();
    const int length = isVertical != 0 ? size.height : size.width;
    int count = length;
    const double visibleCount = config.GetVisiblePositionsCount();
    if (visibleCount != -1.0)
        count = static_cast<int>(visibleCount + 0.5);
    // A single sample has no step between two ends: nothing is computed, so nothing is shown
    // rather than what an earlier drawing left in the strip.
    if (count < 2)
        return;
    FillStrip(count, length);
    const Core::C2DRectangle source =
        isVertical != 0 ? Core::C2DRectangle{0, 0, 1, count} : Core::C2DRectangle{0, 0, count, 1};
    Graphics::PaintScaledBitmap(surface, strip, source, {0, 0, size.width, size.height},
                                Graphics::kFilterBilinear, 1.0, true);
}

void CColorScaleGraphics::FillStrip(int count, int length)
{
    const int needed = std::max(count, length);
    const Core::C2DSize current = strip.GetSize();
    if (isVertical != 0 ? current.height < needed : current.width < needed)
        strip.Resize(isVertical != 0 ? Core::C2DSize{std::max(current.width, 1), needed}
                                     : Core::C2DSize{needed, std::max(current.height, 1)});
    auto* const pixels = static_cast<std::uint32_t*>(strip.GetBits());
    if (pixels == nullptr)
        return;
    const int rowWords = strip.GetSize().width;
    const Objects::IConstParamInfo& info = *config.GetParamInfo();
    const double min = info.GetMin();
    const double max = info.GetMax();
    const std::uint32_t alpha = OpacityToAlpha(opacity);
    const double step = 1.0 / (count - 1);
    double position = isVertical != 0 ? 1.0 : 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double value = config.PositionToValue(position);
        const double fraction = max == min ? value - min : (value - min) / (max - min);
        const Core::CColor color = GetFractionColor(low, high, fraction);
        pixels[isVertical != 0 ? i * rowWords : i] = ToSampleWord(alpha, color);
        position += isVertical != 0 ? -step : step;
    }
    // The filter reads one pixel beyond the samples at the far end: where the strip goes on,
    // that pixel repeats the last sample instead of fading the end into an older or empty one.
    const Core::C2DSize stripSize = strip.GetSize();
    if (count < (isVertical != 0 ? stripSize.height : stripSize.width))
        pixels[isVertical != 0 ? count * rowWords : count] =
            pixels[isVertical != 0 ? (count - 1) * rowWords : count - 1];
}

CGUIColorScaleViewer::CGUIColorScaleViewer(const Objects::IConstParamInfo* info)
    : config(info), graphics(config)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIColorScaleViewer::~CGUIColorScaleViewer()
{
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
