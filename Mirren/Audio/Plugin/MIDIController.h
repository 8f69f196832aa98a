// Everything that says how a plug-in is controlled from MIDI and what it reports on MIDI: one
// setting per input and output parameter, the preset and bank triggers, the last control
// message and the MIDI-out switches.
#pragma once

#include "Mirren/Audio/Plugin/MIDIActionTriggerSetting.h"
#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/Plugin/MIDICCSettingRecord.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/EventProvider.h"

#include <atomic>

namespace Mirren::Audio::Plugin
{

class IMIDIController
{
public:
    [[nodiscard]] virtual bool IsMIDIOutForInputParamsEnabled() const = 0;
    virtual void SetMIDIOutForInputParamsEnabled(bool isEnabled) = 0;
    [[nodiscard]] virtual bool IsMIDIOutForProgramChangeEnabled() const = 0;
    virtual void SetMIDIOutForProgramChangeEnabled(bool isEnabled) = 0;
    [[nodiscard]] virtual bool IsMIDIOutForBankSelectEnabled() const = 0;
    virtual void SetMIDIOutForBankSelectEnabled(bool isEnabled) = 0;
    // Setting i belongs to input parameter i.
    [[nodiscard]] virtual const Containers::IConstVector<IMIDICCSetting>&
    GetInputSettings() const = 0;
    [[nodiscard]] virtual Containers::IVector<IMIDICCSetting>& GetInputSettings() = 0;
    // Setting i belongs to output parameter i.
    [[nodiscard]] virtual const Containers::IConstVector<IMIDICCSetting>&
    GetOutputSettings() const = 0;
    [[nodiscard]] virtual Containers::IVector<IMIDICCSetting>& GetOutputSettings() = 0;
    [[nodiscard]] virtual const IMIDIActionTriggerSetting& GetNextPresetSetting() const = 0;
    [[nodiscard]] virtual IMIDIActionTriggerSetting& GetNextPresetSetting() = 0;
    [[nodiscard]] virtual const IMIDIActionTriggerSetting& GetPrevPresetSetting() const = 0;
    [[nodiscard]] virtual IMIDIActionTriggerSetting& GetPrevPresetSetting() = 0;
    [[nodiscard]] virtual const IMIDIActionTriggerSetting& GetNextBankSetting() const = 0;
    [[nodiscard]] virtual IMIDIActionTriggerSetting& GetNextBankSetting() = 0;
    [[nodiscard]] virtual const IMIDIActionTriggerSetting& GetPrevBankSetting() const = 0;
    [[nodiscard]] virtual IMIDIActionTriggerSetting& GetPrevBankSetting() = 0;
    [[nodiscard]] virtual IMIDICCMessage& GetLastMessage() = 0;
    virtual ~IMIDIController() {}
};

// Owned by the plug-in internals, with as many settings as the plug-in has input and output
// parameters; the counts never change afterwards, so references to settings stay valid. The
// three switches are stored without notifying.
class CMIDIController : public virtual IMIDIController
{
public:
    // Negative counts read as 0.
    CMIDIController(int inputParamCount, int outputParamCount);
    CMIDIController(const CMIDIController&) = delete;
    CMIDIController& operator=(const CMIDIController&) = delete;

    [[nodiscard]] bool IsMIDIOutForInputParamsEnabled() const override;
    void SetMIDIOutForInputParamsEnabled(bool isEnabled) override;
    [[nodiscard]] bool IsMIDIOutForProgramChangeEnabled() const override;
    void SetMIDIOutForProgramChangeEnabled(bool isEnabled) override;
    [[nodiscard]] bool IsMIDIOutForBankSelectEnabled() const override;
    void SetMIDIOutForBankSelectEnabled(bool isEnabled) override;
    [[nodiscard]] const Containers::IConstVector<IMIDICCSetting>& GetInputSettings() const override
    {
        return inputSettings;
    }
    [[nodiscard]] Containers::IVector<IMIDICCSetting>& GetInputSettings() override
    {
        return inputSettings;
    }
    [[nodiscard]] const Containers::IConstVector<IMIDICCSetting>& GetOutputSettings() const override
    {
        return outputSettings;
    }
    [[nodiscard]] Containers::IVector<IMIDICCSetting>& GetOutputSettings() override
    {
        return outputSettings;
    }
    [[nodiscard]] const IMIDIActionTriggerSetting& GetNextPresetSetting() const override
    {
        return nextPresetSetting;
    }
    [[nodiscard]] IMIDIActionTriggerSetting& GetNextPresetSetting() override
    {
        return nextPresetSetting;
    }
    [[nodiscard]] const IMIDIActionTriggerSetting& GetPrevPresetSetting() const override
    {
        return prevPresetSetting;
    }
    [[nodiscard]] IMIDIActionTriggerSetting& GetPrevPresetSetting() override
    {
        return prevPresetSetting;
    }
    [[nodiscard]] const IMIDIActionTriggerSetting& GetNextBankSetting() const override
    {
        return nextBankSetting;
    }
    [[nodiscard]] IMIDIActionTriggerSetting& GetNextBankSetting() override
    {
        return nextBankSetting;
    }
    [[nodiscard]] const IMIDIActionTriggerSetting& GetPrevBankSetting() const override
    {
        return prevBankSetting;
    }
    [[nodiscard]] IMIDIActionTriggerSetting& GetPrevBankSetting() override
    {
        return prevBankSetting;
    }
    [[nodiscard]] IMIDICCMessage& GetLastMessage() override { return lastMessage; }
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() { return changedEvent; }

    // The records themselves, for the state writer and reader.
    [[nodiscard]] CInputMIDICCSettings& GetInputSettingRecords() noexcept { return inputSettings; }
    [[nodiscard]] COutputMIDICCSettings& GetOutputSettingRecords() noexcept
    {
        return outputSettings;
    }
    [[nodiscard]] CMIDIActionTriggerSetting& GetNextPresetRecord() noexcept
    {
        return nextPresetSetting;
    }
    [[nodiscard]] CMIDIActionTriggerSetting& GetPrevPresetRecord() noexcept
    {
        return prevPresetSetting;
    }
    [[nodiscard]] CMIDIActionTriggerSetting& GetNextBankRecord() noexcept
    {
        return nextBankSetting;
    }
    [[nodiscard]] CMIDIActionTriggerSetting& GetPrevBankRecord() noexcept
    {
        return prevBankSetting;
    }
    // The last message itself, for MIDI control, which sets all three values at once.
    [[nodiscard]] CMIDICCMessage& GetLastMessageRecord() noexcept { return lastMessage; }

private:
    CInputMIDICCSettings inputSettings;
    COutputMIDICCSettings outputSettings;
    CMIDIActionTriggerSetting nextPresetSetting;
    CMIDIActionTriggerSetting prevPresetSetting;
    CMIDIActionTriggerSetting nextBankSetting;
    CMIDIActionTriggerSetting prevBankSetting;
    CMIDICCMessage lastMessage;
    Core::CEventProvider changedEvent;
    std::atomic<bool> isMIDIOutForInputParamsEnabled{false};
    std::atomic<bool> isMIDIOutForProgramChangeEnabled{false};
    std::atomic<bool> isMIDIOutForBankSelectEnabled{false};
};

} // namespace Mirren::Audio::Plugin
