// The MIDI message that triggers one action of the plug-in: the next or previous preset or bank.
#pragma once

#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/System/MTEventProvider.h"

#include <atomic>

namespace Mirren::Audio::Plugin
{

// Fields are relaxed atomics for the same reason as the controller settings': the audio thread
// reads them while another thread writes. The stored form has the entries "channel", "number",
// "midiEnabled" and "type" (a name: "CC" or "NoteOn").
class CMIDIActionTriggerSetting : public virtual IMIDIActionTriggerSetting,
                                  public virtual Serialization::ISerializable
{
public:
    CMIDIActionTriggerSetting() = default;
    // The other's type, channel, number and switch; listeners are not copied.
    CMIDIActionTriggerSetting(const CMIDIActionTriggerSetting& other);
    // Takes the other's values without notifying and keeps its own listeners.
    CMIDIActionTriggerSetting& operator=(const CMIDIActionTriggerSetting& other);
    ~CMIDIActionTriggerSetting() override = default;

    void SetMIDIEnabled(bool isEnabled) override;
    [[nodiscard]] bool IsMIDIEnabled() const override;
    [[nodiscard]] int GetType() const override;
    void SetType(int type) override;
    [[nodiscard]] int GetChannel() const override;
    void SetChannel(int channel) override;
    [[nodiscard]] int GetNumber() const override;
    void SetNumber(int number) override;
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() override { return changedEvent; }
    // Reserved for the set-up dialogs; nothing here notifies it.
    [[nodiscard]] Core::IEventProvider& GetEditEvent() { return editEvent; }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Notifies once when a field changed. False as for a controller setting: a missing entry of
    // a complete stream, an unknown type name, a channel or number out of range.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    void Change(std::atomic<int>& field, int value);

    std::atomic<int> type{kMIDITriggerTypeCC};
    std::atomic<int> channel{0};
    std::atomic<int> number{0};
    std::atomic<bool> isMIDIEnabled{false};
    System::CMTEventProvider editEvent;
    System::CMTEventProvider changedEvent;
};

} // namespace Mirren::Audio::Plugin
