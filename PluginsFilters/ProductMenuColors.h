// The product's menus in its editor's colours: the desktop's colours for menus (the editor's
// context, zoom, MIDI and value menus, which the window system draws) set to the default skin's
// dark panel, text and a darkened accent for the item under the pointer.
#pragma once

#include "Platform/GdiTypes.h"

namespace PluginsFilters
{

struct CProductMenuColors
{
    Platform::ColorRef background;
    Platform::ColorRef text;
    // The item under the pointer, whose text is the desktop's highlighted text (white).
    Platform::ColorRef hot;
};

[[nodiscard]] CProductMenuColors GetProductMenuColors();
// Sets the desktop's menu colours to the product's, for every menu of the module's window
// system; the menus opened after take them. Repeating it changes nothing.
void ApplyProductMenuColors();

} // namespace PluginsFilters
