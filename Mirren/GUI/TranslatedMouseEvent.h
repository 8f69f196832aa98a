// A mouse event seen from a light widget: the position moved into the widget's coordinates, the
// rest that of the event it wraps.
#pragma once

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/LightWidget.h"

namespace Mirren::GUI::Private
{

// Wraps an event that must outlive it.
class CTranslatedMouseEvent final : public IMouseEvent
{
public:
    CTranslatedMouseEvent(const IMouseEvent& event, Core::C2DPoint offset)
        : event(event), offset(offset)
    {
    }

    // The event as the light widget sees it, from the host window's event.
    [[nodiscard]] static CTranslatedMouseEvent ForWidget(const IMouseEvent& event,
        const ILightWidget& widget)
    {
        const Core::C2DPoint origin = widget.GetPositionInWindow();
        return CTranslatedMouseEvent(event, Core::C2DPoint(-origin.x, -origin.y));
    }

    [[nodiscard]] INativeEvent* GetNativeEvent() const override { return event.GetNativeEvent(); }
    [[nodiscard]] Core::C2DPoint GetPosition() const override
    {
        const Core::C2DPoint position = event.GetPosition();
        return Core::C2DPoint(position.x + offset.x, position.y + offset.y);
    }
    [[nodiscard]] bool IsModifierDown(ModifierKey key) const override
    {
        return event.IsModifierDown(key);
    }
    [[nodiscard]] bool IsButtonDown(MouseButton button) const override
    {
        return event.IsButtonDown(button);
    }
    [[nodiscard]] bool IsAnyButtonDown() const override { return event.IsAnyButtonDown(); }

private:
    const IMouseEvent& event;
    const Core::C2DPoint offset;
};

} // namespace Mirren::GUI::Private
