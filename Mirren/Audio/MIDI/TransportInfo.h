// The host transport of the current audio block as filters read it while they process: tempo,
// time signature, play state and position. A plug-in adapter presents its host's transport
// through it. It keeps the DSP framework's namespace, whose process context carries it, and lives
// in the lowest layer that reads it: the beat clock and time code made from it here, then the
// tempo-synced algorithms, the filters, the player, the recorder and the network filters.
#pragma once

#include <cstdint>

namespace Mirren::Audio::DSP
{

// Valid for one block only: the adapter builds it per block and readers must not keep it. Every
// query answers 0 (or false) for what the host did not give. Read on the audio thread, so an
// implementation must not allocate, lock or block.
class ITransportInfo
{
public:
    // Quarter notes per minute.
    [[nodiscard]] virtual double GetTempo() const = 0;
    [[nodiscard]] virtual int32_t GetTimeSigNumerator() const = 0;
    [[nodiscard]] virtual int32_t GetTimeSigDenominator() const = 0;
    [[nodiscard]] virtual bool IsPlaying() const = 0;
    [[nodiscard]] virtual bool IsCycleActive() const = 0;
    [[nodiscard]] virtual bool IsRecording() const = 0;
    // Position of the block's first sample.
    [[nodiscard]] virtual int64_t GetProjectTimeSamples() const = 0;
    [[nodiscard]] virtual double GetProjectTimeSeconds() const = 0;
    // Position of the block's first sample in quarter notes.
    [[nodiscard]] virtual double GetProjectTimeMusic() const = 0;
    // Start of the current bar in quarter notes.
    [[nodiscard]] virtual double GetBarPositionMusic() const = 0;
    [[nodiscard]] virtual double GetCycleStartMusic() const = 0;
    [[nodiscard]] virtual double GetCycleEndMusic() const = 0;
    // Frame-rate code: 1 for 24 frames per second, 2 for 25, 5 for 30, 6 for 30 drop-frame,
    // 10 for 60, 0 for none or any other rate.
    [[nodiscard]] virtual int32_t GetFrameRate() const = 0;
    // Offset of the time code from the project time, in frames (fractions allowed).
    [[nodiscard]] virtual double GetSMPTEOffset() const = 0;
    virtual ~ITransportInfo() {}
};

} // namespace Mirren::Audio::DSP
