// The host's audio engine as a plug-in sees it: whether it runs, its transport, and its MIDI time
// code and MIDI clock synchronisation switches.
#pragma once

namespace Mirren::Core
{
class IEventProvider;
}

namespace Mirren::Audio::Plugin
{

class ITransportControl;

// Supplied by a host of the framework; the framework holds no implementation. The operations
// keep the order in which hosts implement them; the framework uses only those declared here.
// Setters ask the host for a change: the host decides, and the getters and events tell what it
// did. Events fire on the thread that made the change.
class IAudioEngineControl
{
public:
    virtual void SetRunning(bool isRunning) = 0;
    [[nodiscard]] virtual bool IsRunning() const = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetRunningChangedEvent() = 0;

    // Null when the host has no transport. Owned by the host; valid while the engine is.
    [[nodiscard]] virtual ITransportControl* GetTransportControl() = 0;

    // Following incoming MIDI time code.
    virtual void SetMTCSync(bool isSyncing) = 0;
    [[nodiscard]] virtual bool IsMTCSync() const = 0;
    // Following incoming MIDI clock.
    virtual void SetMIDIClockSync(bool isSyncing) = 0;
    [[nodiscard]] virtual bool IsMIDIClockSync() const = 0;
    // Sending MIDI time code.
    virtual void SetMTCOutput(bool isSending) = 0;
    [[nodiscard]] virtual bool IsMTCOutput() const = 0;
    // Sending MIDI clock.
    virtual void SetMIDIClockOutput(bool isSending) = 0;
    [[nodiscard]] virtual bool IsMIDIClockOutput() const = 0;
    // Fires when any of the four synchronisation switches above changes.
    [[nodiscard]] virtual Core::IEventProvider& GetSyncSettingsChangedEvent() = 0;

    virtual ~IAudioEngineControl() {}
};

} // namespace Mirren::Audio::Plugin
