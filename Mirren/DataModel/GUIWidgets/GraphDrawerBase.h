// What the curve graph and the XY curves graph share: the colour, pen and graph styles,
// anti-aliasing, line width and opacity they draw with, and the event that tells when the pixels
// a zoomed axis adds may have changed.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Graphics/2DGraphicsBase.h"

#include <cstdint>

namespace Mirren::DataModel::GUIWidgets
{

// GUI thread only.
class CGraphDrawerBase : public Graphics::C2DGraphicsBase
{
public:
    // Stored for the next drawing; no redraw is asked.
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override { return true; }

    // Each setter asks for a full redraw only when the value changes.
    void SetColor(const Core::CColor& newColor);
    [[nodiscard]] Core::CColor GetColor() const { return color; }
    // An EPenStyle; stored, lines stay solid.
    void SetPenStyle(int style);
    [[nodiscard]] int GetPenStyle() const { return penStyle; }
    // The drawer's own style numbers, 0 its first.
    void SetGraphStyle(int style);
    [[nodiscard]] int GetGraphStyle() const { return graphStyle; }
    void SetAntiAlias(bool isOn);
    [[nodiscard]] bool GetAntiAlias() const { return isAntiAliased; }
    // The surface's antialias mode while anti-aliasing is on (1 none, 4 fast, 6 best); setting 0
    // asks for no redraw.
    void SetAntiAliasMode(int mode);
    [[nodiscard]] int GetAntiAliasMode() const { return antiAliasMode; }
    void SetLineWidth(double width);
    [[nodiscard]] double GetLineWidth() const { return lineWidth; }

    // Fires on a zoom change of an axis the drawer follows and on a resize; listeners read the
    // drawer's extra pixels.
    [[nodiscard]] Core::IEventProvider& GetExtraPixelsChangedEvent() { return extraPixelsChanged; }

protected:
    CGraphDrawerBase() = default;

    // Colour with the opacity, line width, and the antialias mode, or none while anti-aliasing
    // is off.
    void ApplyDrawSettings(Graphics::IDrawSurface& surface) const;
    void NotifyExtraPixelsChanged() { extraPixelsChanged.Notify(); }

private:
    Core::CColor color{0, 0, 0};
    std::int32_t penStyle = 0;
    std::int32_t graphStyle = 0;
    Core::CEventProvider extraPixelsChanged;
    bool isAntiAliased = false;
    std::int32_t antiAliasMode = 6;
    double opacity = 1.0;
    double lineWidth = 1.0;
};

} // namespace Mirren::DataModel::GUIWidgets
