// Text drawer colours from the GUI core's system colours.
#include "Mirren/GUI/LightWidgets/SystemTextColors.h"

#include "Mirren/Core/Color.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "Mirren/GUI/WindowAttributes.h"

namespace Mirren::GUI::LightWidgets
{
namespace
{

// The GUI core's colour kinds: 0 the window text, 1 the window background.
constexpr int kWindowTextColorKind = 0;
constexpr int kWindowColorKind = 1;

} // namespace

void ApplySystemTextColors(Graphics::CTextDrawer& drawer)
{
    drawer.SetBackgroundColor(GetSystemColor(kWindowColorKind));
    drawer.SetTextColor(GetSystemColor(kWindowTextColorKind));
}

} // namespace Mirren::GUI::LightWidgets
