// The GUI's events: a read-only view over one native message that listeners and event targets
// receive by reference during the call, the raw message with the result the window procedure
// returns, and the typed views that decode positions, sizes, keys and buttons.
#pragma once

#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/Keys.h"

#include "Platform/Types.h"

#include <cstdint>

namespace Mirren::GUI
{

class INativeEvent;

// The modifier a key or mouse event is asked about, numbered as EModifierKind. kCmd has no key
// here and is never down.
enum class ModifierKey : int
{
    kAlt = 0,
    kShift = 1,
    kCmd = 2,
    kCtrl = 3,
};

// The buttons of a mouse message, the left one always the physical left; kExtraButton is either
// extended button.
enum class MouseButton : int
{
    kLeftButton = 0,
    kRightButton = 1,
    kMiddleButton = 2,
    kExtraButton = 3,
};

class IEvent
{
public:
    // The message behind the event; its result is what the window procedure returns.
    [[nodiscard]] virtual INativeEvent* GetNativeEvent() const = 0;
    virtual ~IEvent() {}
};

class INativeEvent
{
public:
    [[nodiscard]] virtual std::uint32_t GetMessageId() const = 0;
    [[nodiscard]] virtual Platform::WParam GetWParam() const = 0;
    [[nodiscard]] virtual Platform::LParam GetLParam() const = 0;
    [[nodiscard]] virtual Platform::WindowHandle GetWindowHandle() const = 0;
    [[nodiscard]] virtual Platform::LResult GetResult() const = 0;
    virtual void SetResult(Platform::LResult result) = 0;
    virtual ~INativeEvent() {}
};

// Positions are logical units in the receiving window's client space.
class IPositionEvent : public virtual IEvent
{
public:
    [[nodiscard]] virtual Core::C2DPoint GetPosition() const = 0;
};

class IMouseEvent : public virtual IPositionEvent, public virtual IEvent
{
public:
    // Modifiers as the keyboard state stands when asked; false for values outside ModifierKey.
    [[nodiscard]] virtual bool IsModifierDown(ModifierKey key) const = 0;
    // The message's button state; false for values outside MouseButton.
    [[nodiscard]] virtual bool IsButtonDown(MouseButton button) const = 0;
    [[nodiscard]] virtual bool IsAnyButtonDown() const = 0;
};

class IMouseWheelEvent : public virtual IEvent
{
public:
    // Whole notches, positive away from the user; a partial notch gives 0.
    [[nodiscard]] virtual std::int32_t GetWheelSteps() const = 0;
    [[nodiscard]] virtual bool IsModifierDown(ModifierKey key) const = 0;
};

class IKeyEvent : public virtual IEvent
{
public:
    // kCharacter for a character message, else the key's code.
    [[nodiscard]] virtual Keys::EVirtualKey GetKey() const = 0;
    // The character's low byte; -1 for a key message.
    [[nodiscard]] virtual char GetCharacter() const = 0;
    // The character as zero-terminated UTF-8; null for a key message. Valid while the event is.
    [[nodiscard]] virtual const char* GetText() const = 0;
    [[nodiscard]] virtual bool IsModifierDown(ModifierKey key) const = 0;
    [[nodiscard]] virtual std::uint16_t GetRepeatCount() const = 0;
};

class ISizeEvent : public virtual IEvent
{
public:
    [[nodiscard]] virtual Core::C2DSize GetSize() const = 0;
};

class IEnableEvent : public virtual IEvent
{
public:
    [[nodiscard]] virtual bool IsEnabled() const = 0;
};

class IHotKeyEvent : public virtual IEvent
{
public:
    // The virtual-key code.
    [[nodiscard]] virtual std::uint32_t GetKey() const = 0;
    // Alt 1, Control 2, Shift 4, Windows 8.
    [[nodiscard]] virtual std::uint16_t GetModifiers() const = 0;
};

class IWindowCreateEvent : public virtual IEvent
{
public:
    // The creation position and size as given, in the creator's units.
    [[nodiscard]] virtual Core::C2DRectangle GetRectangle() const = 0;
};

// Chooses the key events a listener wants.
class IKeyEventFilter
{
public:
    [[nodiscard]] virtual bool Accept(const IKeyEvent& event) = 0;
    virtual ~IKeyEventFilter() {}
};

} // namespace Mirren::GUI
