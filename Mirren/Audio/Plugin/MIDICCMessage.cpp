// The last control message: a change is told once, and every arrival is told, so that a
// listener learning a controller sees a controller that keeps sending the same value.
#include "Mirren/Audio/Plugin/MIDICCMessage.h"

namespace Mirren::Audio::Plugin
{

void CMIDICCMessage::SetField(std::atomic<int>& field, int newValue)
{
    if (field.load(kRelaxed) != newValue)
    {
        field.store(newValue, kRelaxed);
        changedEvent.Notify();
    }
    receivedEvent.Notify();
}

void CMIDICCMessage::SetChannel(int newChannel)
{
    SetField(channel, newChannel);
}

void CMIDICCMessage::SetNumber(int newNumber)
{
    SetField(number, newNumber);
}

void CMIDICCMessage::SetValue(int newValue)
{
    SetField(value, newValue);
}

void CMIDICCMessage::CopyFrom(IConstMIDICCMessage& source, bool force)
{
    Set({source.GetChannel(), source.GetNumber(), source.GetValue()}, force);
}

void CMIDICCMessage::Set(const SMIDICCMessageValues& values, bool force)
{
    const bool differs = values.channel != GetChannel() || values.number != GetNumber() ||
                         values.value != GetValue();
    if (force || differs)
    {
        channel.store(values.channel, kRelaxed);
        number.store(values.number, kRelaxed);
        value.store(values.value, kRelaxed);
        changedEvent.Notify();
    }
    receivedEvent.Notify();
}

void CMIDICCMessage::Post(const SMIDICCMessageValues& values) noexcept
{
    channel.store(values.channel, kRelaxed);
    number.store(values.number, kRelaxed);
    value.store(values.value, kRelaxed);
    // Released after the values: a delivery that takes the mark reads them whole.
    isPostOwed.store(true, std::memory_order_release);
}

bool CMIDICCMessage::DeliverPosted()
{
    if (!isPostOwed.exchange(false, std::memory_order_acq_rel))
        return false;
    changedEvent.Notify();
    receivedEvent.Notify();
    return true;
}

} // namespace Mirren::Audio::Plugin
