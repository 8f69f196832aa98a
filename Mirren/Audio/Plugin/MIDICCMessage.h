// The last control message that went through the plug-in's MIDI control, for the set-up dialogs
// that show what came in and for MIDI learn.
#pragma once

#include "Mirren/System/MTEventProvider.h"

#include <atomic>

namespace Mirren::Audio::Plugin
{

class IConstMIDICCMessage
{
public:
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

// The three values of a message.
struct SMIDICCMessageValues
{
    int channel = 0;
    int number = 0;
    int value = 0;
};

// Written by MIDI control, read by a timer proxy of the GUI: fields are relaxed atomics. The
// audio thread posts its messages (Post) and never runs a listener: the notifications it owes
// are given by DeliverPosted on another thread.
class CMIDICCMessage : public virtual IMIDICCMessage
{
public:
    CMIDICCMessage() = default;
    CMIDICCMessage(const CMIDICCMessage&) = delete;
    CMIDICCMessage& operator=(const CMIDICCMessage&) = delete;

    [[nodiscard]] int GetChannel() const override { return channel.load(kRelaxed); }
    [[nodiscard]] int GetNumber() const override { return number.load(kRelaxed); }
    [[nodiscard]] int GetValue() const override { return value.load(kRelaxed); }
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

    void SetField(std::atomic<int>& field, int newValue);

    std::atomic<int> channel{0};
    std::atomic<int> number{0};
    std::atomic<int> value{0};
    std::atomic<bool> isPostOwed{false};
    System::CMTEventProvider changedEvent;
    System::CMTEventProvider receivedEvent;
};

} // namespace Mirren::Audio::Plugin
