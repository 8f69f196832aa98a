#include "PluginsFilters/ProductMenuColors.h"

#include "Platform/Brush.h"
#include "Platform/GdiFlags.h"

namespace PluginsFilters
{

CProductMenuColors GetProductMenuColors()
{
    // The skin's panel (C_PANEL) and text (C_TEXT); its accent (C_ACCENT) darkened to 60 %, so
    // that the white text of the item under the pointer reads on it.
    return {Platform::MakeRgb(0x1F, 0x24, 0x2A), Platform::MakeRgb(0xD6, 0xDC, 0xE3),
            Platform::MakeRgb(0x2F, 0x62, 0x82)};
}

void ApplyProductMenuColors()
{
    const CProductMenuColors colors = GetProductMenuColors();
    const int indexes[3] = {Platform::SysColor::Menu, Platform::SysColor::MenuText,
                            Platform::SysColor::MenuHighlight};
    const Platform::ColorRef values[3] = {colors.background, colors.text, colors.hot};
    [[maybe_unused]] const bool isSet = Platform::SetSysColors(3, indexes, values);
}

} // namespace PluginsFilters
