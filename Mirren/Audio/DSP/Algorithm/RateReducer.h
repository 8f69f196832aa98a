// Lowering one channel's effective sample rate by powers of two and bringing it back to the host
// rate: sample-and-hold, or halfband filters on the way down and up.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/Oversampler.h"
#include "Mirren/Core/CircularBuffer.h"

#include <array>

namespace Mirren::Audio::DSP::Algorithm
{

// Up to kMaxStages halvings. Without anti-aliasing each group of 2^stages samples is replaced by
// its last sample, held for the group, with no delay; with it each halving goes through a
// halfband decimator down and an interpolator up. After a reset the first 2^stages − 1 samples
// pass unchanged. Not thread-safe: one owner at a time.
class CRateReducer
{
public:
    static constexpr int kMaxStages = 10;

    // Not RT: no stage active, no anti-aliasing, filters with zero coefficients, cleared.
    CRateReducer();
    CRateReducer(const CRateReducer&) = default;
    CRateReducer& operator=(const CRateReducer&) = delete;

    // RT: stages halvings (held to 0 .. kMaxStages) and, with an order above 0 (held to 6),
    // anti-aliasing through filters of that order from coefficient set 0 in every stage.
    // Filter memories and buffered samples stay; the counters of stages that are dropped are
    // cleared, those of the remaining stages carry on.
    void SetStages(int stages, int antiAliasOrder) noexcept;
    // RT: every filter memory, buffer and counter cleared; stages, anti-aliasing and
    // coefficients stay.
    void Reset() noexcept;
    // RT: one sample in, one sample out.
    [[nodiscard]] double Process(double v) noexcept;

    [[nodiscard]] int GetStageCount() const noexcept { return stageCount; }
    [[nodiscard]] bool IsAntiAliasing() const noexcept { return antiAlias; }
    [[nodiscard]] const CHalfBandStage& GetStage(int index) const noexcept
    {
        return stageFilters[static_cast<size_t>(index)];
    }

private:
    // RT: a then b into stage k's up buffer. A buffer that already holds as many unread samples
    // as it has room for (only just after the stage count shrank) drops its oldest ones instead
    // of counting past its length.
    void PushUp(int k, double a, double b) noexcept;
    // RT: the oldest unread sample of stage k's up buffer, now read.
    [[nodiscard]] double PopUp(int k) noexcept;
    // RT: x into (a, b) through stage k's interpolator, or held without anti-aliasing.
    [[nodiscard]] HalfBandPair Expand(int k, double x) noexcept;

    int stageCount = 0;
    bool antiAlias = false;
    std::array<CHalfBandStage, kMaxStages> stageFilters;
    std::array<Core::TCircularBuffer<double>, kMaxStages> downBuffers;
    std::array<Core::TCircularBuffer<double>, kMaxStages> upBuffers;
    std::array<int, kMaxStages> phase{};
    std::array<int, kMaxStages> pending{};
};

} // namespace Mirren::Audio::DSP::Algorithm
