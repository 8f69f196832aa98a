// The first streams of another stream vector, built on the stack for one block: the channels a
// hosted processor is handed when it takes fewer than the block has.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"

namespace Mirren::Audio::DSP
{

// Only read with a source, and count within it; a null source may be held while unused.
class CLeadingInputs : public virtual IConstAudioStreams
{
public:
    CLeadingInputs(const IConstAudioStreams* source, int count) noexcept
        : source(source), count(count)
    {
    }
    [[nodiscard]] int GetCount() const override { return count; }
    [[nodiscard]] const IAudioStream& GetAt(int index) const override
    {
        return source->GetAt(index);
    }

private:
    const IConstAudioStreams* const source;
    const int count;
};

class CLeadingOutputs : public virtual IAudioStreams
{
public:
    CLeadingOutputs(IAudioStreams* source, int count) noexcept : source(source), count(count) {}
    [[nodiscard]] int GetCount() const override { return count; }
    [[nodiscard]] const IAudioStream& GetAt(int index) const override
    {
        return static_cast<const IAudioStreams*>(source)->GetAt(index);
    }
    [[nodiscard]] IAudioStream& GetAt(int index) override { return source->GetAt(index); }

private:
    IAudioStreams* const source;
    const int count;
};

} // namespace Mirren::Audio::DSP
