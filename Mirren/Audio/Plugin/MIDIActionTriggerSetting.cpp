// Trigger settings and their stored form.
#include "Mirren/Audio/Plugin/MIDIActionTriggerSetting.h"

#include "Mirren/Audio/Plugin/MIDISettingReader.h"
#include "Mirren/Audio/Plugin/RelaxedOrder.h"
#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Audio::Plugin
{

// The atomics cannot be copied, so the members first take their initial values and the assignment
// then fills them in. The events start out new, without listeners.
CMIDIActionTriggerSetting::CMIDIActionTriggerSetting(const CMIDIActionTriggerSetting& other)
{
    *this = other;
}

CMIDIActionTriggerSetting&
CMIDIActionTriggerSetting::operator=(const CMIDIActionTriggerSetting& other)
{
    const IMIDIActionTriggerSetting& source = other;
    // Each field is loaded and stored on its own. Assigning an object to itself just puts the same
    // values back.
    type.store(source.GetType(), kRelaxed);
    channel.store(source.GetChannel(), kRelaxed);
    number.store(source.GetNumber(), kRelaxed);
    isMIDIEnabled.store(source.IsMIDIEnabled(), kRelaxed);
    return *this;
}

// Stores the value as given, with no range check. The store comes before Notify so that a listener
// reading the setting finds the new value; setting channel 5 to 5 notifies nobody.
void CMIDIActionTriggerSetting::Change(std::atomic<int>& field, int value)
{
    if (field.load(kRelaxed) == value)
        return;
    field.store(value, kRelaxed);
    changedEvent.Notify();
}

// Follows the rule of Change, which takes only int fields.
void CMIDIActionTriggerSetting::SetMIDIEnabled(bool isEnabled)
{
    if (isMIDIEnabled.load(kRelaxed) == isEnabled)
        return;
    isMIDIEnabled.store(isEnabled, kRelaxed);
    changedEvent.Notify();
}

bool CMIDIActionTriggerSetting::IsMIDIEnabled() const
{
    return isMIDIEnabled.load(kRelaxed);
}

int CMIDIActionTriggerSetting::GetType() const
{
    return type.load(kRelaxed);
}

void CMIDIActionTriggerSetting::SetType(int newType)
{
    Change(type, newType);
}

int CMIDIActionTriggerSetting::GetChannel() const
{
    return channel.load(kRelaxed);
}

void CMIDIActionTriggerSetting::SetChannel(int newChannel)
{
    Change(channel, newChannel);
}

int CMIDIActionTriggerSetting::GetNumber() const
{
    return number.load(kRelaxed);
}

void CMIDIActionTriggerSetting::SetNumber(int newNumber)
{
    Change(number, newNumber);
}

bool CMIDIActionTriggerSetting::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Each write stands left of &&, so a failed entry does not keep the later ones from being
    // written. The type is stored as a name, not as its number.
    bool isComplete = stream.WriteInt32("channel", GetChannel());
    isComplete = stream.WriteInt32("number", GetNumber()) && isComplete;
    isComplete = stream.WriteBool("midiEnabled", IsMIDIEnabled()) && isComplete;
    isComplete = WriteMIDISettingName(stream, "type", GetMIDITriggerTypeName(GetType())) && isComplete;
    return isComplete;
}

bool CMIDIActionTriggerSetting::DeSerialize(Serialization::IReadDataStream& stream)
{
    CMIDISettingReader reader(stream);
    // The locals start from the current values, so an entry the reader leaves untouched keeps its
    // field.
    int readChannel = GetChannel();
    int readNumber = GetNumber();
    bool readEnabled = IsMIDIEnabled();
    int readType = GetType();
    reader.ReadChannel("channel", readChannel);
    reader.ReadNumber("number", readNumber);
    reader.ReadBool("midiEnabled", readEnabled);
    reader.ReadTriggerTypeName("type", readType);

    // All entries are read before any field is stored, and the stores bypass the setters: channel
    // 1 to 3 with number 7 to 9 notifies once, not twice.
    const bool hasChanged = readChannel != GetChannel() || readNumber != GetNumber() ||
                            readEnabled != IsMIDIEnabled() || readType != GetType();
    if (hasChanged)
    {
        channel.store(readChannel, kRelaxed);
        number.store(readNumber, kRelaxed);
        isMIDIEnabled.store(readEnabled, kRelaxed);
        type.store(readType, kRelaxed);
        changedEvent.Notify();
    }
    // The result does not undo anything: values that were read stay stored even when another entry
    // failed.
    return reader.Succeeded();
}

} // namespace Mirren::Audio::Plugin
