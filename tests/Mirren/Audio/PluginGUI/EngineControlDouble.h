// An audio engine control for the plug-in GUI's tests: a running engine with a transport that may
// be missing, whose MTC sync switch keeps what is written; the other switches read false.
#pragma once

#include "Mirren/Audio/Plugin/AudioEngineControl.h"
#include "Mirren/Core/EventProvider.h"

namespace Mirren::Audio::Plugin::Testing
{

class CEngineControlDouble final : public IAudioEngineControl
{
public:
    explicit CEngineControlDouble(ITransportControl* transport) : transport(transport) {}
    void SetRunning(bool) override {}
    [[nodiscard]] bool IsRunning() const override { return true; }
    [[nodiscard]] Core::IEventProvider& GetRunningChangedEvent() override { return event; }
    [[nodiscard]] ITransportControl* GetTransportControl() override { return transport; }
    void SetMTCSync(bool value) override { mtcSync = value; }
    [[nodiscard]] bool IsMTCSync() const override { return mtcSync; }
    void SetMIDIClockSync(bool) override {}
    [[nodiscard]] bool IsMIDIClockSync() const override { return false; }
    void SetMTCOutput(bool) override {}
    [[nodiscard]] bool IsMTCOutput() const override { return false; }
    void SetMIDIClockOutput(bool) override {}
    [[nodiscard]] bool IsMIDIClockOutput() const override { return false; }
    [[nodiscard]] Core::IEventProvider& GetSyncSettingsChangedEvent() override { return event; }

    bool mtcSync = false;

private:
    ITransportControl* transport;
    Core::CEventProvider event;
};

} // namespace Mirren::Audio::Plugin::Testing
