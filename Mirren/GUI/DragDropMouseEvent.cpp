// The mouse event of a drag, read from the drag's key state.
#include "Mirren/GUI/DragDropMouseEvent.h"

#include "Platform/DragDrop.h"
#include "Platform/Mouse.h"

namespace Mirren::GUI
{

namespace DragDropMouseEventBits
{
// Two bits stand behind the single kExtraButton, so a caller cannot tell which of the two buttons
// is down.
constexpr std::uint32_t kExtraButtons = Platform::Mk::XButton1 | Platform::Mk::XButton2;
constexpr std::uint32_t kAnyButton = 0x73;
} // namespace DragDropMouseEventBits

INativeEvent* CDragDropMouseEvent::GetNativeEvent() const
{
    // The dummy is a member, so the native event should not be used once this short-lived object
    // is gone.
    return dummy.GetNativeEvent();
}

bool CDragDropMouseEvent::IsButtonDown(MouseButton button) const
{
    switch (button)
    {
    case MouseButton::kLeftButton:
        return (keyState & Platform::Mk::LButton) != 0;
    case MouseButton::kRightButton:
        return (keyState & Platform::Mk::RButton) != 0;
    case MouseButton::kMiddleButton:
        return (keyState & Platform::Mk::MButton) != 0;
    case MouseButton::kExtraButton:
        return (keyState & DragDropMouseEventBits::kExtraButtons) != 0;
    default:
        return false;
    }
}

bool CDragDropMouseEvent::IsAnyButtonDown() const
{
    // One set bit of the mask is enough. The mask contains 0x20, the bit that also stands for Alt,
    // so a keyState of 0x20 alone gives 0x20 & 0x73 = 0x20 and counts as a button.
    return (keyState & DragDropMouseEventBits::kAnyButton) != 0;
}

bool CDragDropMouseEvent::IsModifierDown(ModifierKey key) const
{
    switch (key)
    {
    case ModifierKey::kAlt:
        return (keyState & Platform::Mk::Alt) != 0;
    case ModifierKey::kShift:
        return (keyState & Platform::Mk::Shift) != 0;
    case ModifierKey::kCtrl:
        return (keyState & Platform::Mk::Control) != 0;
    default:
        return false;
    }
}

} // namespace Mirren::GUI
