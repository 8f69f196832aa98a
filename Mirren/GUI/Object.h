// What every object on screen shares, windows, windowed widgets and light widgets alike:
// visibility, position, z-order, focus, opacity and the native messages it processed.
#pragma once

#include "Mirren/Core/Enable.h"
#include "Mirren/DataModel/2DSize.h"
#include "Platform/Types.h"

namespace Mirren::Core
{
class IEventProvider;
template<typename Arg>
class TArgEventProvider;
} // namespace Mirren::Core

namespace Mirren::GUI
{

class IEvent;

// Positions and sizes are logical units of 96 per inch; a position is relative to the client
// area of the native window that contains the object. The enabled state and the size come from
// the virtual bases. Used on the GUI thread. Event providers belong to the object for its whole
// life.
class IObject : public virtual Core::IEnable, public virtual Graphics::I2DSize
{
public:
    // The native top-level window the object belongs to; null when there is none.
    [[nodiscard]] virtual Platform::WindowHandle GetOwnerWindowHandle() const = 0;
    // The requested visibility, applied to the native window when there is one.
    virtual void SetVisible(bool isVisible) = 0;
    // The requested visibility (initially true).
    [[nodiscard]] virtual bool IsVisible() const = 0;
    // Whether the native window is actually visible on screen; false without one.
    [[nodiscard]] virtual bool IsShown() const = 0;
    // Notified when SetVisible changes the requested visibility.
    [[nodiscard]] virtual Core::IEventProvider& GetVisibilityEvents() = 0;
    virtual void SetPosition(const Core::C2DPoint& position) = 0;
    virtual void MoveBy(const Core::C2DPoint& offset) = 0;
    [[nodiscard]] virtual Core::C2DPoint GetPosition() const = 0;
    // Top of the z-order among its siblings.
    virtual void BringToFront() = 0;
    // Whether what lies behind shows through: it is painted first, and the object is repainted
    // when it changes.
    [[nodiscard]] virtual bool IsTranslucent() const = 0;
    // True takes the keyboard focus; false gives it up when the object has it.
    virtual void SetFocus(bool hasFocus) = 0;
    [[nodiscard]] virtual bool HasFocus() const = 0;
    // Notified when the object gains or loses the focus.
    [[nodiscard]] virtual Core::IEventProvider& GetFocusEvents() = 0;
    // 0 (transparent) to 1 (opaque); values outside are clamped, a NaN is ignored.
    virtual void SetOpacity(float opacity) = 0;
    // The stored opacity (initially 1).
    [[nodiscard]] virtual float GetOpacity() const = 0;
    // Notified when SetOpacity changes the value.
    [[nodiscard]] virtual Core::IEventProvider& GetOpacityEvents() = 0;
    // Notified after the object processed a native message, with that message (a native event).
    [[nodiscard]] virtual Core::TArgEventProvider<const IEvent&>& GetNativeEvents() = 0;
};

} // namespace Mirren::GUI
