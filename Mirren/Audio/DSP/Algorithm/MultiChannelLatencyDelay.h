// Per-channel delays over power-of-two rings: they align the branches of parallel groups and
// delay the dry path of hosted plug-ins by their latency. Works on raw sample pointers; the
// stream-facing steps over a process context live with the filter framework.
#pragma once

#include "Mirren/Core/CircularBuffer.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{

// Set up (Setup, SetDelay, SetChannelCount, SetBufferLength) off the audio thread; the
// per-sample calls then only mask, read and write. Every channel always has a ring of the common
// length (at least 2), so any channel can be processed at any time. A delay is exact while it
// does not exceed the ring length: SetDelay grows the rings up to kMaxRingLength, SetChannelDelay
// does not (a longer delay wraps, never reading outside the ring). Owned by one filter; not
// locked.
class CMultiChannelLatencyDelay
{
public:
    // The longest ring (about 87 s at 48 kHz, 16 MiB a channel): delays come from hosted
    // plug-ins' latencies, which must not size an allocation unchecked.
    static constexpr int32_t kMaxRingLength = int32_t{1} << 22;

    // Not RT: channels cleared channels with delay 0.
    explicit CMultiChannelLatencyDelay(int32_t channels = 0);

    // Not RT: channel count (when not negative), minimum ring length, rings sized and cleared.
    void Setup(int32_t minimumLength, int32_t channels);
    // Not RT: new channels get cleared rings of the common length and delay 0; kept ones keep
    // rings, delays and contents.
    void SetChannelCount(int32_t count);
    // Not RT: every channel's delay (negative read as 0, at most kMaxRingLength), and the rings
    // sized for it (both ways, never below the minimum length); a ring that changes length is
    // cleared.
    void SetDelay(int32_t delaySamples);
    // RT: one channel's delay (negative read as 0); ring lengths stay. Ignored for a channel
    // that does not exist.
    void SetChannelDelay(int32_t channel, int32_t delaySamples) noexcept;
    // Not RT: rings of max(length, minimum) rounded up to a power of two, at most
    // kMaxRingLength; changed rings are cleared.
    void SetBufferLength(int32_t length);
    // RT: zeroes every ring.
    void Clear() noexcept;

    [[nodiscard]] int32_t GetChannelCount() const noexcept
    {
        return static_cast<int32_t>(channels.size());
    }
    [[nodiscard]] int32_t GetChannelDelay(int32_t channel) const noexcept;
    [[nodiscard]] int32_t GetRingLength(int32_t channel) const noexcept;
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
    struct CChannel
    {
        Core::TCircularBuffer<float> ring;
        int32_t delay = 0;
        bool clear = true;
    };

    static void ClearRing(CChannel& channel) noexcept;
    static void ClearRingOnce(CChannel& channel) noexcept;

    std::vector<CChannel> channels;
    int32_t minimumLength = 0;
    // The length of every ring, also of channels added later.
    int32_t ringLength = Core::TCircularBuffer<float>::RoundLength(1);
    int32_t silenceCounter = 0;
};

} // namespace Mirren::Audio::DSP::Algorithm
