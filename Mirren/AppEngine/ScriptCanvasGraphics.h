// The drawing of a skin's script canvas: a compiled script that draws through the surface made
// current for it, with the canvas' font, text colour and scale already set on that surface.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Graphics/2DGraphicsBase.h"

#include <memory>

namespace Mirren::Core
{
class ICommand;
} // namespace Mirren::Core

namespace Mirren::Graphics
{
class IFont;
} // namespace Mirren::Graphics

namespace Mirren::AppEngine
{

// GUI thread only. The script (not owned: the skin model owns it) runs inside Draw; canvases are
// drawn one at a time, since the current draw surface is a single slot. Disconnection forgets the
// script: from then on the canvas draws nothing.
class CScriptCanvasGraphics final : public Graphics::C2DGraphicsBase,
                                    public virtual Core::IDisconnect
{
public:
    // isMouseSensitive: points of the canvas' area hit it.
    CScriptCanvasGraphics(Core::ICommand* script, bool isMouseSensitive);
    ~CScriptCanvasGraphics() override;

    void Disconnect() override { script = nullptr; }
    [[nodiscard]] Core::ICommand* GetScript() const { return script; }

    // The script draws the opacity itself: the canvas takes any opacity it is given.
    void SetScriptHandlesOpacity(bool isHandled) { scriptHandlesOpacity = isHandled; }
    [[nodiscard]] bool IsOpacityHandledByScript() const { return scriptHandlesOpacity; }
    // The opacity last taken (1 until one is).
    [[nodiscard]] double GetOpacity() const { return opacity; }
    // The skin's pixels per canvas unit: the script draws in skin units.
    void SetScale(double newScale) { scale = newScale; }
    [[nodiscard]] double GetScale() const { return scale; }
    void SetTransparent(bool isTransparent) { transparent = isTransparent; }

    // The surface's font while the script draws: a copy of font; a redraw is asked.
    void SetFont(const Graphics::IFont& font);
    // Null until a font is given.
    [[nodiscard]] Graphics::IFont* GetFont() const { return isFontUsed ? font.get() : nullptr; }
    // The colour the script's drawing starts with; a redraw when it changes.
    void SetTextColor(const Core::CColor& color);
    [[nodiscard]] Core::CColor GetTextColor() const { return textColor; }
    // Asks for a redraw of the whole canvas.
    void Invalidate() { InvalidateAll(); }

    // Saves the surface's state, empties its path, sets font, colour and scale, makes the
    // surface current, runs the script, makes the former surface current again, empties the path
    // and restores the state. Nothing without a script.
    void Draw(Graphics::IDrawSurface& surface) override;
    // Inside the area when mouse-sensitive; never otherwise.
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override { return transparent; }

private:
    bool scriptHandlesOpacity = false;
    double scale = 1.0;
    bool transparent = true;
    Core::ICommand* script;
    Core::CColor textColor{0, 0, 0};
    std::unique_ptr<Graphics::IFont> font;
    bool isFontUsed = false;
    const bool mouseSensitive;
    double opacity = 1.0;
};

// The font values of a canvas (FontExposure.h): the canvas' font, or the default font while it
// has none.
template<typename T>
struct TFontTargetAccess;

template<>
struct TFontTargetAccess<CScriptCanvasGraphics>
{
    static Graphics::IFont* Read(CScriptCanvasGraphics& target) { return target.GetFont(); }
    static void Replace(CScriptCanvasGraphics& target, const Graphics::IFont& font)
    {
        target.SetFont(font);
    }
};

} // namespace Mirren::AppEngine
