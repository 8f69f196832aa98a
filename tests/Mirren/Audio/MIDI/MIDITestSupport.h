// Small helpers shared by the MIDI tests: building events from bytes and reading them back as
// comparable records.
#pragma once

#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

namespace MIDITestSupport
{

using Mirren::Audio::MIDI::CBufferMIDITarget;
using Mirren::Audio::MIDI::CMIDIEvent;
using Mirren::Audio::MIDI::IConstMIDIEvent;

inline CMIDIEvent MakeEvent(std::array<uint8_t, 4> bytes, int size, double time, int extra = -1)
{
    CMIDIEvent event;
    for (int index = 0; index < 4; ++index)
        event.GetData()[index] = bytes[index];
    event.SetSize(size);
    event.SetTime(time);
    event.SetExtra(extra);
    return event;
}

// An event as plain values, so that expectations read as tables.
struct SEventImage
{
    std::array<uint8_t, 4> bytes;
    int size;
    double time;

    bool operator==(const SEventImage& other) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SEventImage& image)
{
    out << std::hex;
    for (const uint8_t byte : image.bytes)
        out << static_cast<int>(byte) << ' ';
    return out << std::dec << "size " << image.size << " at " << image.time;
}

inline SEventImage ImageOf(const IConstMIDIEvent& event)
{
    SEventImage image{{}, event.GetSize(), event.GetTime()};
    for (int index = 0; index < 4; ++index)
        image.bytes[index] = event.GetData()[index];
    return image;
}

// Every event the buffer holds, in stored order.
inline std::vector<SEventImage> ImagesOf(const CBufferMIDITarget& buffer)
{
    std::vector<SEventImage> images;
    for (int index = 0; index < buffer.GetCount(); ++index)
        images.push_back(ImageOf(buffer.GetEventAt(index)));
    return images;
}

// The events a view shows, in order.
inline std::vector<SEventImage>
ImagesOf(const Mirren::Containers::IConstVector<IConstMIDIEvent>& events)
{
    std::vector<SEventImage> images;
    for (int index = 0; index < events.GetCount(); ++index)
        images.push_back(ImageOf(events.GetAt(index)));
    return images;
}

} // namespace MIDITestSupport
