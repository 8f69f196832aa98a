// One channel of 32-bit float samples as a filter sees it: the first sample's address, a count,
// a stride and a silent flag that lets readers skip samples known to be zero.
#pragma once

namespace Mirren::Audio::DSP
{

// Sample k is the float k x GetIncrement() places after the address GetData returns; an
// increment of 0 means that every sample is the same float. Whoever writes asks for the
// writable address, which clears the silent flag; marking a stream silent zeroes its samples
// (at once, or before they are next handed out). Streams carry no lock: one thread at a time.
class IAudioStream
{
public:
    // RT: performs a pending clear, clears the silent flag; null for a stream without buffer.
    [[nodiscard]] virtual float* GetData() noexcept = 0;
    // RT: performs a pending clear (the silent flag is left alone).
    [[nodiscard]] virtual const float* GetData() const noexcept = 0;
    [[nodiscard]] virtual int GetSamplesCount() const noexcept = 0;
    [[nodiscard]] virtual int GetIncrement() const noexcept = 0;
    [[nodiscard]] virtual bool IsSilent() const noexcept = 0;
    // RT.
    virtual void SetSilent(bool silent) noexcept = 0;
    virtual ~IAudioStream() {}
};

// A view onto a float buffer, owned or borrowed: host channel buffers, one channel of an
// interleaved buffer, the channels of a clip. Marking it silent zeroes its samples at once,
// unless deferred clearing is on, in which case they are zeroed before they are next handed
// out.
class CAudioStream : public virtual IAudioStream
{
public:
    CAudioStream() noexcept = default;
    // ownsData: data was allocated with new float[] for this stream, which deletes it.
    CAudioStream(float* data, int samplesCount, int offset = 0, int increment = 1,
                 bool ownsData = false) noexcept
        : data(data), offset(offset), samplesCount(samplesCount), increment(increment),
          ownsData(ownsData)
    {
    }
    // Not RT. A copy of a stream that owns its buffer owns a copy of it (increment x samples
    // + offset floats from the buffer start); any other copy shares the buffer.
    CAudioStream(const CAudioStream& other);
    CAudioStream& operator=(const CAudioStream& other);
    ~CAudioStream() override;

    [[nodiscard]] float* GetData() noexcept override;
    [[nodiscard]] const float* GetData() const noexcept override;
    [[nodiscard]] int GetSamplesCount() const noexcept override { return samplesCount; }
    [[nodiscard]] int GetIncrement() const noexcept override { return increment; }
    [[nodiscard]] bool IsSilent() const noexcept override { return silent; }
    void SetSilent(bool newSilent) noexcept override;

    [[nodiscard]] bool IsClearDeferred() const noexcept { return deferredClear; }
    void SetClearDeferred(bool deferred) noexcept { deferredClear = deferred; }
    [[nodiscard]] bool IsClearPending() const noexcept { return clearPending; }

private:
    void ReleaseData() noexcept;
    void PerformPendingClear() const noexcept;

    float* data = nullptr;
    int offset = 0;
    int samplesCount = 0;
    int increment = 1;
    bool ownsData = false;
    bool silent = false;
    // Mutable: the read-only accessor performs a pending clear, which no reader can observe.
    mutable bool clearPending = false;
    bool deferredClear = false;
};

// RT: zeroes count samples at stride increment from data (one for an increment of 0); a null
// data or a count below 1 does nothing.
void ZeroSamples(float* data, int count, int increment) noexcept;

} // namespace Mirren::Audio::DSP
