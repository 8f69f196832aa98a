// Numbered blocks and a receive buffer to push them into, shared by the receive buffer's tests:
// every output sample says where it came from.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"

#include <memory>
#include <vector>

namespace Mirren::Audio::IO::TCPIO::Testing
{

// A block's events as the vector Push takes.
class CEventVector : public virtual Containers::IConstVector<MIDI::IConstMIDIEvent>
{
public:
    CEventVector(const MIDI::CMIDIEvent* events, int count) : events(events), count(count) {}
    int GetCount() const override { return count; }
    const MIDI::IConstMIDIEvent& GetAt(int index) const override { return events[index]; }

private:
    const MIDI::CMIDIEvent* events;
    int count;
};

// Planar channels of a block; channel c sample i holds next + i + 100000 c.
class CBlock
{
public:
    CBlock(int channels, int samples) : samples(samples), data(channels * samples)
    {
        for (int channel = 0; channel < channels; ++channel)
            streams.emplace_back(data.data() + channel * samples, samples);
        view = std::make_unique<DSP::CAudioStreams>(static_cast<int>(streams.size()),
                                                    streams.data(), false);
    }

    void Number(int& next)
    {
        for (size_t channel = 0; channel < streams.size(); ++channel)
            for (int index = 0; index < samples; ++index)
                data[channel * samples + index] =
                    static_cast<float>(next + index + 100000 * channel);
        next += samples;
    }

    float At(int channel, int index) const { return data[channel * samples + index]; }
    DSP::IAudioStreams& Streams() { return *view; }

private:
    int samples;
    std::vector<float> data;
    std::vector<DSP::CAudioStream> streams;
    std::unique_ptr<DSP::CAudioStreams> view;
};

struct CBufferFixture
{
    CAudioMIDIStreamBuffer buffer{9000};
    int next = 0;

    CBufferFixture(int channels, int capacity)
    {
        buffer.Configure(channels, capacity);
        buffer.Reset(48000.0);
    }

    void Push(int channels, int samples, const CSenderStamp* stamp = nullptr, int late = 0)
    {
        CBlock block(channels, samples);
        block.Number(next);
        buffer.Push(&block.Streams(), samples, nullptr, stamp, late);
    }
};

} // namespace Mirren::Audio::IO::TCPIO::Testing
