// The graph drawers' shared settings and how they reach the surface.
#include "Mirren/DataModel/GUIWidgets/GraphDrawerBase.h"

#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/DrawTypes.h"
#include "Mirren/Graphics/SourceColor.h"

namespace Mirren::DataModel::GUIWidgets
{

bool CGraphDrawerBase::SetOpacity(double alpha)
{
    // A caller that wants the new opacity shown at once has to ask for the redraw itself.
    opacity = alpha;
    return true;
}

void CGraphDrawerBase::SetColor(const Core::CColor& newColor)
{
    // Only red, green and blue are compared, so a colour that differs in nothing else is not
    // stored.
    if (Graphics::HasSameRGB(newColor, color))
        return;
    color = newColor;
    InvalidateAll();
}

void CGraphDrawerBase::SetPenStyle(int style)
{
    if (style == penStyle)
        return;
    penStyle = style;
    InvalidateAll();
}

void CGraphDrawerBase::SetGraphStyle(int style)
{
    if (style == graphStyle)
        return;
    graphStyle = style;
    InvalidateAll();
}

void CGraphDrawerBase::SetAntiAlias(bool isOn)
{
    if (isOn == isAntiAliased)
        return;
    isAntiAliased = isOn;
    InvalidateAll();
}

void CGraphDrawerBase::SetAntiAliasMode(int mode)
{
    if (mode == antiAliasMode)
        return;
    // The mode is kept even while anti-aliasing is off and takes effect once it is on.
    antiAliasMode = mode;
    if (mode != 0)
        InvalidateAll();
}

void CGraphDrawerBase::SetLineWidth(double width)
{
    // An exact comparison: the smallest difference in width asks for a redraw.
    if (width == lineWidth)
        return;
    lineWidth = width;
    InvalidateAll();
}

// Sets the surface up from the stored values, so it has to run before the strokes they are meant
// for. With the initial values the mode is 6 but the flag is off, so the surface gets no
// anti-aliasing.
void CGraphDrawerBase::ApplyDrawSettings(Graphics::IDrawSurface& surface) const
{
    Graphics::SetSourceColor(surface, color, opacity);
    Graphics::IDrawSettings& settings = surface.GetSettings();
    settings.SetLineWidth(lineWidth);
    settings.SetAntialias(isAntiAliased ? static_cast<Graphics::AntialiasMode>(antiAliasMode)
                                        : Graphics::kAntialiasNone);
}

} // namespace Mirren::DataModel::GUIWidgets
