// The silent input of a filter that runs on silence: one float that stands for every sample, so
// a stream of any length costs nothing, and vectors of such streams.
#pragma once

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Containers/Vector.h"

namespace Mirren::Audio::DSP
{

// Its increment is 0 and its silence is its value being 0 (of either sign, or not a number). A
// writer stores into the one value, which every sample then reads, until the stream is marked
// silent again.
class CEmptyStream : public virtual IAudioStream
{
public:
    explicit CEmptyStream(int samplesCount = 0) noexcept : samplesCount(samplesCount) {}
    CEmptyStream(const CEmptyStream& other) = default;
    CEmptyStream& operator=(const CEmptyStream& other) = default;
    ~CEmptyStream() override = default;

    [[nodiscard]] float* GetData() noexcept override { return &value; }
    [[nodiscard]] const float* GetData() const noexcept override { return &value; }
    [[nodiscard]] int GetSamplesCount() const noexcept override { return samplesCount; }
    [[nodiscard]] int GetIncrement() const noexcept override { return 0; }
    [[nodiscard]] bool IsSilent() const noexcept override
    {
        return !(value < 0.0f || value > 0.0f);
    }
    // Only true has an effect: it stores 0.
    void SetSilent(bool silent) noexcept override
    {
        if (silent)
            value = 0.0f;
    }

    void SetSamplesCount(int count) noexcept { samplesCount = count; }

private:
    float value = 0.0f;
    int samplesCount;
};

// count streams of samplesCount silent samples, all one CEmptyStream.
class CEmptyStreams : public virtual Containers::IVector<IAudioStream>
{
public:
    CEmptyStreams(int count, int samplesCount) noexcept : count(count), stream(samplesCount) {}
    CEmptyStreams(const CEmptyStreams& other) = default;
    CEmptyStreams& operator=(const CEmptyStreams& other) = default;
    ~CEmptyStreams() override = default;

    [[nodiscard]] int GetCount() const override { return count; }
    [[nodiscard]] const IAudioStream& GetAt(int) const override { return stream; }
    [[nodiscard]] IAudioStream& GetAt(int) override { return stream; }

    // RT.
    void SetCount(int newCount) noexcept { count = newCount; }
    // RT.
    void SetSamplesCount(int samplesCount) noexcept { stream.SetSamplesCount(samplesCount); }

private:
    int count;
    CEmptyStream stream;
};

} // namespace Mirren::Audio::DSP
