// The last control message that went through the plug-in's MIDI control, for the set-up dialogs
// that show what came in and for MIDI learn.
#pragma once

#include "Mirren/System/MTEventProvider.h"

#include <atomic>
#include <cstdint>

namespace Mirren::Audio::Plugin
{

// The three values of a message.
struct SMIDICCMessageValues
{
    int channel = 0;
    int number = 0;
    int value = 0;
};

class IConstMIDICCMessage
{
public:
    // The three values of one message, never parts of two: what a reader that needs more than
    // one of them takes while messages may arrive.
    [[nodiscard]] virtual SMIDICCMessageValues GetValues() const = 0;
    [[nodiscard]] virtual int GetChannel() const = 0;
    [[nodiscard]] virtual int GetNumber() const = 0;
    [[nodiscard]] virtual int GetValue() const = 0;
    // Notified when a field changed.
    [[nodiscard]] virtual Core::IEventProvider& GetChangedEvent() = 0;
    // Notified on every write, changed or not: a repeated message is still a message.
    [[nodiscard]] virtual Core::IEventProvider& GetReceivedEvent() = 0;
    virtual ~IConstMIDICCMessage() {}
};

class IMIDICCMessage : public virtual IConstMIDICCMessage
{
public:
    // Each setter stores the value and notifies the changed event when it differs, then the
    // received event in every case.
    virtual void SetChannel(int channel) = 0;
    virtual void SetNumber(int number) = 0;
    virtual void SetValue(int value) = 0;
    // Takes all three values of source, notifying the changed event once when one differs (or
    // always with force), then the received event.
    virtual void CopyFrom(IConstMIDICCMessage& source, bool force) = 0;
    virtual ~IMIDICCMessage() {}
};

// Written by MIDI control, read by a timer proxy of the GUI: the three values share one relaxed
// atomic word, so that a message is stored and read whole. Each value keeps 21 bits (values
// beyond -2^20 .. 2^20-1 are held at those ends; MIDI's never come near). The audio thread posts
// its messages (Post) and never runs a listener: the notifications it owes are given by
// DeliverPosted on another thread.
class CMIDICCMessage : public virtual IMIDICCMessage
{
public:
    CMIDICCMessage() = default;
    CMIDICCMessage(const CMIDICCMessage&) = delete;
    CMIDICCMessage& operator=(const CMIDICCMessage&) = delete;

    [[nodiscard]] SMIDICCMessageValues GetValues() const override
    {
        return Unpack(packed.load(kRelaxed));
    }
    [[nodiscard]] int GetChannel() const override { return GetValues().channel; }
    [[nodiscard]] int GetNumber() const override { return GetValues().number; }
    [[nodiscard]] int GetValue() const override { return GetValues().value; }
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() override { return changedEvent; }
    [[nodiscard]] Core::IEventProvider& GetReceivedEvent() override { return receivedEvent; }

    void SetChannel(int newChannel) override;
    void SetNumber(int newNumber) override;
    void SetValue(int newValue) override;
    void CopyFrom(IConstMIDICCMessage& source, bool force) override;
    // As CopyFrom, from plain values.
    void Set(const SMIDICCMessageValues& values, bool force);
    // RT: stores the three values and owes one forced notification (changed, then received).
    void Post(const SMIDICCMessageValues& values) noexcept;
    // Not RT: gives the notification that posts owe, once however many came since the last
    // delivery; true when there was one. Any thread that may run the listeners.
    bool DeliverPosted();

private:
    static constexpr auto kRelaxed = std::memory_order_relaxed;

    [[nodiscard]] static std::uint64_t Pack(const SMIDICCMessageValues& values) noexcept;
    [[nodiscard]] static SMIDICCMessageValues Unpack(std::uint64_t word) noexcept;
    // Replaces one value, keeping the other two of whatever message is stored meanwhile.
    void SetField(int SMIDICCMessageValues::*field, int newValue);

    std::atomic<std::uint64_t> packed{0};
    std::atomic<bool> isPostOwed{false};
    System::CMTEventProvider changedEvent;
    System::CMTEventProvider receivedEvent;
};

} // namespace Mirren::Audio::Plugin
