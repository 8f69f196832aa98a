// A re-pointed view of a stream vector: a prefix of its channels, or its first channel repeated,
// so that a signal is fitted to another channel layout without copying samples.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"

namespace Mirren::Audio::DSP
{

// Borrows its source; the owner re-points it per block (RT, nothing allocated). Entry i reads
// source channel i, or channel 0 when spreading.
class CAudioStreamsMapper : public virtual IConstAudioStreams
{
public:
    CAudioStreamsMapper() = default;
    ~CAudioStreamsMapper() override = default;

    // RT: the first count channels of source.
    void MapPrefix(const IConstAudioStreams& newSource, int newCount) noexcept
    {
        source = &newSource;
        count = newCount;
        spread = false;
    }
    // RT: count entries that all read channel 0 of source.
    void MapSpread(const IConstAudioStreams& newSource, int newCount) noexcept
    {
        source = &newSource;
        count = newCount;
        spread = true;
    }

    [[nodiscard]] int GetCount() const override { return source == nullptr ? 0 : count; }
    [[nodiscard]] const IAudioStream& GetAt(int index) const override
    {
        return source->GetAt(spread ? 0 : index);
    }

private:
    const IConstAudioStreams* source = nullptr;
    int count = 0;
    bool spread = false;
};

} // namespace Mirren::Audio::DSP
