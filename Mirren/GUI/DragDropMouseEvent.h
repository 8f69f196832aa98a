// The mouse event that drop targets receive during a drag: the drag's key state (buttons and
// modifiers as the drag loop reports them) at a position in the widget.
#pragma once

#include "Mirren/GUI/Win32Events.h"

#include <cstdint>

namespace Mirren::GUI
{

// Made on the stack for one call; it has no message behind it, so its native event is an empty
// one whose result goes nowhere.
class CDragDropMouseEvent final : public IMouseEvent
{
public:
    // keyState holds the drag's key bits (the mouse messages' button, Shift and Control bits,
    // 0x20 for Alt); position is in logical client coordinates.
    CDragDropMouseEvent(std::uint32_t keyState, const Core::C2DPoint& position)
        : keyState(keyState), position(position)
    {
    }

    [[nodiscard]] INativeEvent* GetNativeEvent() const override;
    [[nodiscard]] Core::C2DPoint GetPosition() const override { return position; }
    // kExtraButton answers either extended button's bit, which the Alt bit shares.
    [[nodiscard]] bool IsButtonDown(MouseButton button) const override;
    [[nodiscard]] bool IsAnyButtonDown() const override;
    // kCmd and values outside ModifierKey are never down.
    [[nodiscard]] bool IsModifierDown(ModifierKey key) const override;

private:
    std::uint32_t keyState;
    Core::C2DPoint position;
    Private::CDummyEvent dummy;
};

} // namespace Mirren::GUI
