// The MIDI control of a host's transport: the control change settings that start playing and
// recording, and the triggers that rewind and tap the tempo. A transport control that offers
// them implements this interface too; the plug-in GUI finds it by a cross-cast from the
// transport control.
#pragma once

namespace Mirren::Audio::Plugin
{

class IMIDIActionTriggerSetting;
class IMIDICCSetting;
class ITransportControl;

// Each setting is owned by the transport and lives as long as it; null when the transport has
// none. Read on the GUI thread.
class ITransportMIDISettings
{
public:
    [[nodiscard]] virtual IMIDICCSetting* GetPlayControlSetting() = 0;
    [[nodiscard]] virtual IMIDICCSetting* GetRecordControlSetting() = 0;
    [[nodiscard]] virtual IMIDIActionTriggerSetting* GetRewindTrigger() = 0;
    [[nodiscard]] virtual IMIDIActionTriggerSetting* GetTapTempoTrigger() = 0;
    virtual ~ITransportMIDISettings() {}
};

// The MIDI settings of transport, when it offers them; null for a null transport. The cross-cast
// needs a polymorphic transport: ITransportControl has virtual operations.
template<class Transport>
[[nodiscard]] ITransportMIDISettings* FindTransportMIDISettings(Transport* transport)
{
    return dynamic_cast<ITransportMIDISettings*>(transport);
}

} // namespace Mirren::Audio::Plugin
