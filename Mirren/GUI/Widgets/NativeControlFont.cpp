// The system control's font and its DPI-scaled copy.
#include "Mirren/GUI/Widgets/NativeControlFont.h"

#include "Mirren/Graphics/Font.h"
#include "Mirren/Graphics/FontManager.h"
#include "Mirren/Graphics/OwnedFont.h"
#include "Mirren/GUI/DpiSupport.h"

#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Types.h"

namespace Mirren::GUI::Widgets
{

CNativeControlFont::CNativeControlFont() = default;

CNativeControlFont::~CNativeControlFont() = default;

void CNativeControlFont::ApplyToWindow(Platform::WindowHandle window)
{
    if (window == Platform::kNoWindow)
        return;
    if (!font)
        font.reset(Graphics::GetDefaultFont().Clone());
    nativeFont.reset(font->Clone());
    // Unchanged at a factor of 1: the copy is then the font itself.
    ScaleFontUp(window, nativeFont.get());
    Platform::GdiHandle handle = nativeFont->GetHandle();
    if (handle == Platform::kNoGdiObject)
    {
        nativeFont.reset();
        handle = font->GetHandle();
    }
    Platform::SendMessage(window, Platform::Msg::SetFont, static_cast<Platform::WParam>(handle), 0);
}

void CNativeControlFont::SetFont(const Graphics::IFont* newFont, Platform::WindowHandle window)
{
    font.reset(newFont != nullptr ? newFont->Clone() : nullptr);
    ApplyToWindow(window);
}

Graphics::IFont* CNativeControlFont::GetFont(Platform::WindowHandle window)
{
    // No window to ask yet: the font set earlier is the one the window will get.
    if (window == Platform::kNoWindow)
        return font.get();
    const auto current = static_cast<Platform::GdiHandle>(
        Platform::SendMessage(window, Platform::Msg::GetFont, 0, 0));
    if (nativeFont && current != Platform::kNoGdiObject && current == nativeFont->GetHandle())
        return font.get();
    if (!nativeFont && font && current != Platform::kNoGdiObject && current == font->GetHandle())
        return font.get();
    nativeFont.reset();
    if (current == Platform::kNoGdiObject)
    {
        font = std::make_unique<Graphics::CFont>(current);
        return font.get();
    }
    // The window keeps using its font: the copy describes it without taking it.
    auto wrapped = std::make_unique<Graphics::CFont>(current);
    font.reset(wrapped->Clone());
    static_cast<void>(wrapped->Detach());
    return font.get();
}

} // namespace Mirren::GUI::Widgets
