// The colours a text widget starts with: the window system's window background and window text.
#pragma once

namespace Mirren::Graphics
{
class CTextDrawer;
}

namespace Mirren::GUI::LightWidgets
{

// The background becomes the system window colour, then the text the system window-text colour.
void ApplySystemTextColors(Graphics::CTextDrawer& drawer);

} // namespace Mirren::GUI::LightWidgets
