// Vectors of streams: an array of buffer views, the growable work streams, and a stretch of a
// stream array, all seen as the stream vectors that filters receive.
#pragma once

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/DynamicAudioStream.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"
#include "Mirren/CoreUtilities/VectorAdapter.h"

namespace Mirren::Audio::DSP
{

// Streams that a filter reads and streams that it writes.
using IConstAudioStreams = Containers::IConstVector<IAudioStream>;
using IAudioStreams = Containers::IVector<IAudioStream>;

// Growable work streams, element i being the i-th channel.
using CDynamicAudioStreams = CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream>;

// A stretch of an array of buffer views (count -1 follows the array's size).
using CAudioStreamsAdapter = CoreUtilities::TVectorAdapter<CAudioStream, IAudioStream>;

// An array of buffer views, borrowed or owned (then deleted with delete[]). Not copyable.
class CAudioStreams : public virtual IAudioStreams
{
public:
    CAudioStreams() noexcept = default;
    // A null array gives 0 streams.
    CAudioStreams(int count, CAudioStream* streams, bool ownsStreams) noexcept
        : streams(streams), count(streams == nullptr ? 0 : count), ownsStreams(ownsStreams)
    {
    }
    CAudioStreams(const CAudioStreams&) = delete;
    CAudioStreams& operator=(const CAudioStreams&) = delete;
    ~CAudioStreams() override
    {
        if (ownsStreams)
            delete[] streams;
    }

    [[nodiscard]] int GetCount() const override { return count; }
    [[nodiscard]] const IAudioStream& GetAt(int index) const override { return streams[index]; }
    [[nodiscard]] IAudioStream& GetAt(int index) override { return streams[index]; }

private:
    CAudioStream* streams = nullptr;
    int count = 0;
    bool ownsStreams = false;
};

} // namespace Mirren::Audio::DSP
