// One MIDI message of at most four bytes with its time inside the current audio block: the
// record every MIDI road of the system carries, made to be copied and sorted on the audio thread
// without allocation.
#pragma once

#include <cstdint>

namespace Mirren::Audio::MIDI
{

// Number of message bytes an event holds inline. Longer system-exclusive messages travel as
// consecutive events of the same time, four bytes each.
inline constexpr int kMIDIEventDataBytes = 4;

// Read-only view of an event. The time is in samples from the first sample of the current block;
// fractions are allowed, and times at or past the block length belong to later blocks.
class IConstMIDIEvent
{
public:
    // Number of meaningful bytes of GetData(), 0 to 4.
    [[nodiscard]] virtual int GetSize() const noexcept = 0;
    // The four message bytes, status byte first; bytes past the size are unused.
    [[nodiscard]] virtual const uint8_t* GetData() const noexcept = 0;
    [[nodiscard]] virtual double GetTime() const noexcept = 0;
    // A value that travels with the event; the MIDI code carries it and never reads it.
    [[nodiscard]] virtual int GetExtra() const noexcept = 0;
    virtual ~IConstMIDIEvent() {}
};

// Writable event. No setter checks or clamps its argument.
class IMIDIEvent : public virtual IConstMIDIEvent
{
public:
    using IConstMIDIEvent::GetData;
    virtual void SetSize(int size) noexcept = 0;
    [[nodiscard]] virtual uint8_t* GetData() noexcept = 0;
    virtual void SetTime(double time) noexcept = 0;
    virtual void SetExtra(int extra) noexcept = 0;
};

// The event record: inline bytes, no storage of its own, so arrays of events are built once and
// reused. A new event is 00 00 00 00, size 3, time 0, extra -1. Copies take all four bytes
// whatever the size, and the extra value.
class CMIDIEvent final : public virtual IMIDIEvent
{
public:
    CMIDIEvent() noexcept = default;

    CMIDIEvent(const CMIDIEvent& other) noexcept { CopyFields(other); }

    // An event without data (a null GetData) copies as four zero bytes.
    explicit CMIDIEvent(const IConstMIDIEvent& other) noexcept { CopyFrom(other); }

    CMIDIEvent& operator=(const CMIDIEvent& other) noexcept
    {
        CopyFields(other);
        return *this;
    }

    CMIDIEvent& operator=(const IConstMIDIEvent& other) noexcept
    {
        CopyFrom(other);
        return *this;
    }

    [[nodiscard]] int GetSize() const noexcept override { return size; }
    [[nodiscard]] const uint8_t* GetData() const noexcept override { return data; }
    [[nodiscard]] double GetTime() const noexcept override { return time; }
    [[nodiscard]] int GetExtra() const noexcept override { return extra; }

    void SetSize(int newSize) noexcept override { size = newSize; }
    [[nodiscard]] uint8_t* GetData() noexcept override { return data; }
    void SetTime(double newTime) noexcept override { time = newTime; }
    void SetExtra(int newExtra) noexcept override { extra = newExtra; }

    // Sets the bytes and the size in one call; bytes past size become 0. size is clamped to 0..4.
    void SetMessage(int messageSize, uint8_t byte0, uint8_t byte1 = 0, uint8_t byte2 = 0,
                    uint8_t byte3 = 0) noexcept
    {
        size = messageSize < 0
                   ? 0
                   : (messageSize > kMIDIEventDataBytes ? kMIDIEventDataBytes : messageSize);
        const uint8_t bytes[kMIDIEventDataBytes] = {byte0, byte1, byte2, byte3};
        for (int index = 0; index < kMIDIEventDataBytes; ++index)
            data[index] = index < size ? bytes[index] : 0;
    }

private:
    // The sort and the buffers copy events by the thousand: no virtual calls between records.
    void CopyFields(const CMIDIEvent& other) noexcept
    {
        for (int index = 0; index < kMIDIEventDataBytes; ++index)
            data[index] = other.data[index];
        size = other.size;
        time = other.time;
        extra = other.extra;
    }

    void CopyFrom(const IConstMIDIEvent& other) noexcept
    {
        if (&other == static_cast<const IConstMIDIEvent*>(this))
            return;
        const uint8_t* const otherData = other.GetData();
        for (int index = 0; index < kMIDIEventDataBytes; ++index)
            data[index] = otherData != nullptr ? otherData[index] : 0;
        size = other.GetSize();
        time = other.GetTime();
        extra = other.GetExtra();
    }

    uint8_t data[kMIDIEventDataBytes] = {0, 0, 0, 0};
    int size = 3;
    double time = 0.0;
    int extra = -1;
};

} // namespace Mirren::Audio::MIDI
