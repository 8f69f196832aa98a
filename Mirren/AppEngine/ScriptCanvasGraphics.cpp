// A script canvas drawing: the surface prepared, made current, drawn by the script and restored.
#include "Mirren/AppEngine/ScriptCanvasGraphics.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/CurrentDrawSurface.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/Font.h"

namespace Mirren::AppEngine
{

CScriptCanvasGraphics::CScriptCanvasGraphics(Core::ICommand* script, bool isMouseSensitive)
    : script(script), mouseSensitive(isMouseSensitive)
{
}

CScriptCanvasGraphics::~CScriptCanvasGraphics() = default;

void CScriptCanvasGraphics::SetFont(const Graphics::IFont& newFont)
{
    font.reset(newFont.Clone());
    isFontUsed = true;
    InvalidateAll();
}

void CScriptCanvasGraphics::SetTextColor(const Core::CColor& color)
{
    if (color == textColor)
        return;
    textColor = color;
    InvalidateAll();
}

void CScriptCanvasGraphics::Draw(Graphics::IDrawSurface& surface)
{
    if (script == nullptr)
        return;
    surface.SaveState();
    // The state does not hold the path: the script starts without the caller's (a clip keeps
    // its path) and leaves none of its own behind.
    surface.GetPath().Clear();
    if (isFontUsed && font != nullptr)
        surface.GetFont().SetFont(font.get());
    surface.GetSource().SetRGB(textColor.red / 255.0, textColor.green / 255.0,
                               textColor.blue / 255.0);
    surface.GetTransform().Scale(scale, scale);
    Graphics::IDrawSurface* const previous = Graphics::SetCurrentDrawSurface(&surface);
    script->Execute();
    (void)Graphics::SetCurrentDrawSurface(previous);
    surface.GetPath().Clear();
    surface.RestoreState();
}

bool CScriptCanvasGraphics::HitTest(const Core::C2DPoint& point)
{
    if (!mouseSensitive)
        return false;
    const Core::C2DSize size = GetSize();
    return point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
}

bool CScriptCanvasGraphics::SetOpacity(double alpha)
{
    if (!scriptHandlesOpacity)
        return false;
    opacity = alpha;
    InvalidateAll();
    return true;
}

} // namespace Mirren::AppEngine
