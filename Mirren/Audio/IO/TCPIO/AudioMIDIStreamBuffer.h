// The receive side's stream buffer: blocks of audio and MIDI arrive from a network thread or an
// in-process sender and play back one host block at a time after a target fill, with dropouts
// counted and the latency it adds computed.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/CircularBuffer.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/PreciseCPUWatch.h"

#include <atomic>
#include <memory>

namespace Mirren::Audio::MIDI
{
class IConstMIDIEvent;
class IMIDITarget;
} // namespace Mirren::Audio::MIDI

namespace Mirren::Audio::IO::TCPIO
{

// One ring per channel sharing one read position, and a MIDI store whose times count from the
// read position. Push runs on the producer's thread, Pull on the receive filter's audio thread;
// both hold the audio lock for one block, nothing else holds it longer. The level, dropout count
// and MIDI activity are atomics the filter reads without locking; the names have a lock of their
// own. Configure sizes everything: Push and Pull allocate nothing.
class CAudioMIDIStreamBuffer
{
public:
    static constexpr const char* kNotConnected = "[NOT CONNECTED]";
    // A fill above this many times the target is an overflow.
    static constexpr double kOverflowFactor = 2.0;

    // Both names "[NOT CONNECTED]", no channels, audio and MIDI enabled.
    explicit CAudioMIDIStreamBuffer(int port);
    CAudioMIDIStreamBuffer(const CAudioMIDIStreamBuffer&) = delete;
    CAudioMIDIStreamBuffer& operator=(const CAudioMIDIStreamBuffer&) = delete;
    ~CAudioMIDIStreamBuffer();

    [[nodiscard]] int GetPort() const noexcept { return port; }

    // Not RT: channels rings of capacity samples rounded up to a power of two (1 gives 2),
    // zeroed, and room for capacity MIDI events. Negative values read as 0.
    void Configure(int channels, int capacity);
    // RT: a fresh stopped state for a new connection at sampleRate: counters, fill, level,
    // latency terms and MIDI activity at 0, stored MIDI events dropped. Names are kept. The
    // in-process filters call it from their audio threads, so it allocates nothing.
    void Reset(double sampleRate) noexcept;
    // Empties the buffer and stops playback until the target fill is reached again; the wait
    // measured at the last start is kept.
    void Flush();

    // RT: appends count samples of each input (missing channels: copies of a single input, or
    // zeros; no inputs or audio disabled: zeros) and the events (times from the block start),
    // which play after what is already buffered. Past the capacity only the newest samples are
    // kept; events beyond the store's room are dropped. inputs and midi may be null.
    void Push(const DSP::IConstAudioStreams* inputs, int count,
              const Containers::IConstVector<MIDI::IConstMIDIEvent>* midi) noexcept;
    // RT: writes count samples into every output (what is buffered, then zeros) and hands the
    // block's events to midiOutput (may be null). True when the block was played from the
    // buffer in full; false while filling, for count below 1, and for a block cut short by an
    // underflow (counted as a dropout).
    bool Pull(DSP::IAudioStreams& outputs, int count, MIDI::IMIDITarget* midiOutput) noexcept;

    // The latency the buffer adds, in samples, for extraMs of delay the caller adds on its
    // side: whole blocks of the measured wait plus the prefill and the resampler delay.
    [[nodiscard]] double ComputeLatency(double extraMs) const;
    // The requested fill when set, else the target of the last start.
    [[nodiscard]] int GetTargetFill() const;
    // Samples; 0 lets the block lengths decide.
    void SetRequestedFill(int samples) noexcept;
    [[nodiscard]] int GetRequestedFill() const noexcept { return requestedFill.load(); }
    // Samples the producer's resampler delays its output by.
    void SetResamplerDelay(double samples);
    // Samples over which the MIDI activity falls from 1 to 0.
    void SetMIDIActivityDecay(double samples);

    void SetAudioEnabled(bool isEnabled) noexcept { isAudioEnabled.store(isEnabled); }
    void SetMIDIEnabled(bool isEnabled) noexcept { isMIDIEnabled.store(isEnabled); }

    // Fill over target (0 when no target), for the receive filter's meter.
    [[nodiscard]] double GetLevel() const noexcept { return level.load(); }
    [[nodiscard]] int GetDropouts() const noexcept { return dropouts.load(); }
    // RT: the receive filter's "Dropouts Reset".
    void ResetDropouts() noexcept { dropouts.store(0); }
    // 1 when the last block played events, falling to 0 over the decay length.
    [[nodiscard]] double GetMIDIActivity() const noexcept { return midiActivity.load(); }

    [[nodiscard]] int GetChannelCount() const;
    [[nodiscard]] int GetCapacity() const;
    [[nodiscard]] int GetFill() const;
    [[nodiscard]] bool IsPlaying() const;

    // Assign only when the text differs.
    void SetClientName(const char* name);
    void SetServerName(const char* name);
    [[nodiscard]] Core::CCharString GetClientName() const;
    [[nodiscard]] Core::CCharString GetServerName() const;

    void SetConnected(bool connected) noexcept { isConnected.store(connected); }
    [[nodiscard]] bool IsConnected() const noexcept { return isConnected.load(); }

    // Which sides of the in-process scope hold the buffer; read and written only under the
    // registry's lock.
    bool isSenderAttached = false;
    bool isReceiverAttached = false;

private:
    void WriteRing(Core::TCircularBuffer<float>& ring, const DSP::IAudioStream* input,
                   int count) noexcept;
    void PushEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events) noexcept;
    void StartPlaying(int target, int count) noexcept;
    void WriteOutputs(DSP::IAudioStreams& outputs, int count) noexcept;
    void PlayEvents(MIDI::IMIDITarget& midiOutput, int count) noexcept;
    void Advance(int count, bool isUnderflow, bool isOverflow) noexcept;

    const int port;
    mutable System::CCriticalSection nameLock;
    Core::CCharString clientName;
    Core::CCharString serverName;

    mutable System::CCriticalSection audioLock;
    std::unique_ptr<Core::TCircularBuffer<float>[]> rings;
    int ringCount = 0;
    int ringCapacity = 0;
    int readIndex = 0;
    MIDI::CBufferMIDITarget midiStore;
    int fill = 0;
    bool isPlaying = false;
    bool isRemeasureBlocked = false;
    int lastPushCount = 0;
    int effectiveTarget = 0;
    double midiDecaySamples = 0.0;
    int prefillSamples = 0;
    double resamplerDelaySamples = 0.0;
    double measuredWaitMs = 0.0;
    int startBlockLength = 0;
    double sampleRate = 0.0;
    System::CPreciseCPUWatch fillWatch;

    std::atomic<int> requestedFill{0};
    std::atomic<bool> isAudioEnabled{true};
    std::atomic<bool> isMIDIEnabled{true};
    std::atomic<double> level{0.0};
    std::atomic<int> dropouts{0};
    std::atomic<double> midiActivity{0.0};
    std::atomic<bool> isConnected{false};
};

} // namespace Mirren::Audio::IO::TCPIO
