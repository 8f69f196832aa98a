// An object backed by a native window: its creation and destruction, client area, timers,
// invoker, scale factor and synchronous messages.
#pragma once

#include "Mirren/Core/Geometry.h"

namespace Mirren::Core
{
class IEventProvider;
}

namespace Mirren::System
{
class IThreadInvoker;
class ITimerProvider;
} // namespace Mirren::System

namespace Mirren::GUI
{

class INativeEvent;

// Used on the GUI thread.
class ISystemObjectDestroy
{
public:
    // Destroys the native window and forgets its handle; the object itself stays.
    virtual void Destroy() = 0;
    virtual ~ISystemObjectDestroy() {}
};

// Used on the GUI thread, except the thread invoker, which any thread may use.
class ISystemObject : public virtual ISystemObjectDestroy
{
public:
    // Notified after the native window processed its creation.
    [[nodiscard]] virtual Core::IEventProvider& GetCreateEvents() = 0;
    // Notified after the native window processed its destruction.
    [[nodiscard]] virtual Core::IEventProvider& GetDestroyEvents() = 0;
    // Whether a native window exists.
    [[nodiscard]] virtual bool IsCreated() const = 0;
    // The stored size less the frame the window's styles add.
    [[nodiscard]] virtual Core::C2DSize GetClientSize() const = 0;
    // The client area in the coordinates of the outer frame; (0, 0, stored size) without a
    // native window.
    [[nodiscard]] virtual Core::C2DRectangle GetClientArea() const = 0;
    // Timers that run on the object's thread.
    [[nodiscard]] virtual System::ITimerProvider& GetTimerProvider() = 0;
    // Runs commands on the thread that owns the native window.
    [[nodiscard]] virtual System::IThreadInvoker& GetThreadInvoker() = 0;
    // The native window's DPI over 96; 1 without a native window.
    [[nodiscard]] virtual double GetScaleFactor() const = 0;
    // Sends the event's message to the native window and stores the answer in the event;
    // nothing without a native window.
    virtual void SendNativeEvent(INativeEvent& event) = 0;
};

} // namespace Mirren::GUI
