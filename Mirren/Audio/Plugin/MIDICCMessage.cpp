// The last control message: a change is told once, and every arrival is told, so that a
// listener learning a controller sees a controller that keeps sending the same value.
#include "Mirren/Audio/Plugin/MIDICCMessage.h"

#include <algorithm>

namespace Mirren::Audio::Plugin
{
namespace
{

// The audio thread posts through the word: it must never take a lock.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

constexpr int kFieldBits = 21;
constexpr std::uint64_t kFieldMask = (std::uint64_t{1} << kFieldBits) - 1;
constexpr int kFieldMin = -(1 << (kFieldBits - 1));
constexpr int kFieldMax = (1 << (kFieldBits - 1)) - 1;

[[nodiscard]] std::uint64_t PackField(int value, int shift) noexcept
{
    const int held = std::clamp(value, kFieldMin, kFieldMax);
    return (static_cast<std::uint64_t>(static_cast<std::int64_t>(held)) & kFieldMask) << shift;
}

[[nodiscard]] int UnpackField(std::uint64_t word, int shift) noexcept
{
    const auto bits = static_cast<std::int64_t>((word >> shift) & kFieldMask);
    // Sign extension of the field's top bit.
    return static_cast<int>(bits >= (std::int64_t{1} << (kFieldBits - 1))
                                ? bits - (std::int64_t{1} << kFieldBits)
                                : bits);
}

} // namespace

std::uint64_t CMIDICCMessage::Pack(const SMIDICCMessageValues& values) noexcept
{
    return PackField(values.channel, 0) | PackField(values.number, kFieldBits) |
           PackField(values.value, 2 * kFieldBits);
}

SMIDICCMessageValues CMIDICCMessage::Unpack(std::uint64_t word) noexcept
{
    return {UnpackField(word, 0), UnpackField(word, kFieldBits), UnpackField(word, 2 * kFieldBits)};
}

void CMIDICCMessage::SetField(int SMIDICCMessageValues::*field, int newValue)
{
    std::uint64_t stored = packed.load(kRelaxed);
    bool isChanged = false;
    for (;;)
    {
        SMIDICCMessageValues values = Unpack(stored);
        values.*field = newValue;
        const std::uint64_t replaced = Pack(values);
        isChanged = replaced != stored;
        if (!isChanged || packed.compare_exchange_weak(stored, replaced, kRelaxed))
            break;
    }
    if (isChanged)
        changedEvent.Notify();
    receivedEvent.Notify();
}

void CMIDICCMessage::SetChannel(int newChannel)
{
    SetField(&SMIDICCMessageValues::channel, newChannel);
}

void CMIDICCMessage::SetNumber(int newNumber)
{
    SetField(&SMIDICCMessageValues::number, newNumber);
}

void CMIDICCMessage::SetValue(int newValue)
{
    SetField(&SMIDICCMessageValues::value, newValue);
}

void CMIDICCMessage::CopyFrom(IConstMIDICCMessage& source, bool force)
{
    Set(source.GetValues(), force);
}

void CMIDICCMessage::Set(const SMIDICCMessageValues& values, bool force)
{
    const std::uint64_t replaced = Pack(values);
    const bool differs = packed.exchange(replaced, kRelaxed) != replaced;
    if (force || differs)
        changedEvent.Notify();
    receivedEvent.Notify();
}

void CMIDICCMessage::Post(const SMIDICCMessageValues& values) noexcept
{
    packed.store(Pack(values), kRelaxed);
    // Released after the message: a delivery that takes the mark sees it.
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
