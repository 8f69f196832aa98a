// One MIDI controller assignment of a plug-in: whether it is on, and which channel and controller
// number it listens to or sends on.
#pragma once

namespace Mirren::Core
{
class IEventProvider;
}

namespace Mirren::Audio::Plugin
{

// Implemented by the plug-in internals. The operations keep the order in which the internals
// implement them; the framework uses only those declared here.
class IMIDICCSetting
{
public:
    virtual void SetEnabled(bool isEnabled) = 0;
    [[nodiscard]] virtual bool IsEnabled() const = 0;

    [[nodiscard]] virtual int GetChannel() const = 0;
    virtual void SetChannel(int channel) = 0;

    [[nodiscard]] virtual int GetControllerNumber() const = 0;
    virtual void SetControllerNumber(int controllerNumber) = 0;

    // Fires when the switch, the channel or the controller number changes.
    [[nodiscard]] virtual Core::IEventProvider& GetChangedEvent() = 0;

    virtual ~IMIDICCSetting() {}
};

} // namespace Mirren::Audio::Plugin
