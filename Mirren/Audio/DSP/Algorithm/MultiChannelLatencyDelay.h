// Per-channel delays over power-of-two rings: they align the branches of parallel groups and
// delay the dry path of hosted plug-ins by their latency. Works on raw sample pointers; the
// stream-facing steps over a process context live with the filter framework.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{

// Setup and SetChannelCount run off the audio thread: they give every channel ring storage for
// the longest delay the owner announces. Everything else runs on the audio thread and never
// allocates: a delay only chooses how much of that storage the rings use. Every channel always
// has a ring of the common length (at least 2), so any channel can be processed at any time. A
// delay is exact while it does not exceed the ring length: SetDelay lengthens the rings up to
// the storage, SetChannelDelay does not (a longer delay wraps, never reading outside the ring).
// Owned by one filter; not locked.
class CMultiChannelLatencyDelay
{
public:
    // The longest ring (about 87 s at 48 kHz, 16 MiB a channel): the announced maximum comes
    // from the owner, which must not size an allocation unchecked.
    static constexpr int32_t kMaxRingLength = int32_t{1} << 22;

    // Not RT: channels cleared channels with delay 0 and rings of 2 samples; no delay longer
    // than 0 until Setup announces one.
    explicit CMultiChannelLatencyDelay(int32_t channels = 0);

    // Not RT: channel count (when not negative), minimum ring length, and storage for delays up
    // to maxDelaySamples (negative read as 0, at most kMaxRingLength); every ring is cleared and
    // the delays are cut to the new maximum.
    void Setup(int32_t minimumLength, int32_t maxDelaySamples, int32_t channels);
    // Not RT: new channels get storage like the others, the common ring length, cleared rings
    // and delay 0; kept ones keep rings, delays and contents.
    void SetChannelCount(int32_t count);
    // RT: every channel's delay, negative read as 0; a delay beyond GetMaxDelay is clamped to
    // it, so that delay is shorter than asked rather than the storage grown on the audio thread.
    // The rings take the length the delay needs (never below the minimum length); a ring that
    // changes length is cleared.
    void SetDelay(int32_t delaySamples) noexcept;
    // RT: one channel's delay (negative read as 0); ring lengths stay. Ignored for a channel
    // that does not exist.
    void SetChannelDelay(int32_t channel, int32_t delaySamples) noexcept;
    // RT: rings of max(length, minimum) rounded up to a power of two, at most the storage set
    // up; rings that change length are cleared.
    void SetBufferLength(int32_t length) noexcept;
    // RT: zeroes every ring.
    void Clear() noexcept;
    // RT: the state a block through the delay leaves when every channel's delay is 0: the
    // delays at 0 (as SetDelay(0)), every ring cleared once and the silence counter reset. Such
    // a block in place changes no sample, so an owner with nothing to delay calls this instead.
    void SettleWithoutDelay() noexcept;

    [[nodiscard]] int32_t GetChannelCount() const noexcept
    {
        return static_cast<int32_t>(channels.size());
    }
    [[nodiscard]] int32_t GetChannelDelay(int32_t channel) const noexcept;
    // The ring length in use, the same for every channel.
    [[nodiscard]] int32_t GetRingLength() const noexcept { return ringLength; }
    // The longest delay SetDelay gives, as announced to Setup.
    [[nodiscard]] int32_t GetMaxDelay() const noexcept { return maxDelay; }
    // Samples of storage each channel holds: the longest ring.
    [[nodiscard]] int32_t GetStorageLength() const noexcept { return storageLength; }
    [[nodiscard]] int32_t GetSilenceCounter() const noexcept { return silenceCounter; }

    // RT: channel c (below the channel count) delays n samples of input into output, each at
    // its stride; input and output may be the same samples. With delay 0 the ring is cleared
    // once and false is returned: the caller copies the input itself.
    bool DelayChannel(int32_t channel, const float* input, int32_t inputIncrement, float* output,
                      int32_t outputIncrement, int32_t samplesCount) noexcept;
    // RT: the same with silent input; true while the ring may still hold signal (the silence
    // counter is below the delay). With delay 0 the ring is cleared once and false returned.
    bool DelaySilence(int32_t channel, float* output, int32_t outputIncrement,
                      int32_t samplesCount) noexcept;
    // RT: pushes n input samples into the ring without output.
    void WriteChannel(int32_t channel, const float* input, int32_t inputIncrement,
                      int32_t samplesCount) noexcept;
    // RT: the silence counter follows the input: reset by signal, advanced by silent blocks
    // that still produced output.
    void ResetSilenceCounter() noexcept { silenceCounter = 0; }
    void AddSilence(int32_t samplesCount) noexcept;

private:
    // A ring over the first ringLength samples of storage that is never resized on the audio
    // thread; position is the index of the most recently written sample. The storage beyond the
    // ring is left unwritten, so that its pages cost no memory until a longer ring is cleared
    // into them.
    struct CChannel
    {
        std::unique_ptr<float[]> samples;
        int32_t position = 0;
        int32_t delay = 0;
        bool clear = true;
    };

    // Not RT: storage of storageLength samples, unwritten.
    void AllocateStorage(CChannel& channel) const;
    void ClearRing(CChannel& channel) const noexcept;
    void ClearRingOnce(CChannel& channel) const noexcept;
    // RT: the sample written back pushes ago, then value pushed.
    [[nodiscard]] float Exchange(CChannel& channel, int32_t back, float value) const noexcept;

    std::vector<CChannel> channels;
    int32_t minimumLength = 0;
    int32_t maxDelay = 0;
    int32_t storageLength = 2;
    // The length of every ring, also of channels added later; a power of two.
    int32_t ringLength = 2;
    int32_t silenceCounter = 0;
};

} // namespace Mirren::Audio::DSP::Algorithm
