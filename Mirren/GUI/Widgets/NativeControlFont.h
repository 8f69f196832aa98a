// The font of a system control that shows text: the widget's font and its realisation at the DPI
// of the control's window, handed to the window with WM_SETFONT.
#pragma once

#include <cstdint>
#include <memory>

namespace Platform
{
enum class WindowHandle : std::uint64_t;
}

namespace Mirren::Graphics
{
class IFont;
}

namespace Mirren::GUI::Widgets
{

// GUI thread only. Both fonts are owned.
class CNativeControlFont
{
public:
    CNativeControlFont();
    CNativeControlFont(const CNativeControlFont&) = delete;
    CNativeControlFont& operator=(const CNativeControlFont&) = delete;
    ~CNativeControlFont();

    // Nothing without a window. Takes the default font when none is set, makes the font for the
    // window's DPI and sends it without redraw (the unscaled font when none could be made).
    void ApplyToWindow(Platform::WindowHandle window);
    // Keeps a copy of font (null: the default font at the next application), then applies it.
    void SetFont(const Graphics::IFont* font, Platform::WindowHandle window);
    // The font the window uses: the held one when the window uses the font this object gave it,
    // else the window's font taken over (both held fonts are dropped). Without a window, the
    // held font as it was set. Null without any font.
    [[nodiscard]] Graphics::IFont* GetFont(Platform::WindowHandle window);

private:
    std::unique_ptr<Graphics::IFont> font;
    // The font at the window's DPI; its handle is what the window received.
    std::unique_ptr<Graphics::IFont> nativeFont;
};

} // namespace Mirren::GUI::Widgets
