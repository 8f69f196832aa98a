// The pitch detector's front end: a chain of up to five 2:1 half-band decimation stages that
// brings its input down to a rate where a running autocorrelation over the lags of low notes is
// cheap.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/HalfBandFilter.h"
#include "Mirren/Core/CircularBuffer.h"

#include <array>
#include <cstdint>

namespace Mirren::Audio::DSP::Algorithm
{

// One channel. A copy carries every stage's memories. One thread at a time.
class CCascadeDecimator
{
public:
    static constexpr int kMaxStages = 5;

    // Not RT: no active stage, every stage cleared.
    CCascadeDecimator();
    CCascadeDecimator(const CCascadeDecimator& other) = default;
    CCascadeDecimator& operator=(const CCascadeDecimator&) = delete;

    // RT: stage s halves the rate for s below count (held to 0..kMaxStages); the stages from
    // count on restart their pairing, so that a stage taken up again starts on a pair boundary.
    void SetStageCount(int count) noexcept;
    // RT: every stage's filter designed with order and set (see CHalfBandFilter::Design).
    void Design(int order, uint8_t set) noexcept;
    // RT: true when a decimated sample is ready; it then replaces sample. With no stage every
    // sample passes unchanged; with S stages one comes out for every 2^S in.
    [[nodiscard]] bool Push(double& sample) noexcept;
    // RT: as constructed: no active stage, every stage cleared.
    void Reset() noexcept;

    [[nodiscard]] int GetStageCount() const noexcept { return stageCount; }

private:
    int stageCount = 0;
    std::array<CHalfBandFilter, kMaxStages> stages;
    // The last two inputs of each stage, and how many of a pair it holds.
    std::array<Core::TCircularBuffer<double>, kMaxStages> rings;
    std::array<int, kMaxStages> counters{};
};

} // namespace Mirren::Audio::DSP::Algorithm
