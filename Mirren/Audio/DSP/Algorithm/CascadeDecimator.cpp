// The detector's decimation chain: stage count, design and the per-sample push.
#include "Mirren/Audio/DSP/Algorithm/CascadeDecimator.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

// Each stage takes two samples for every one it passes on.
constexpr int kPair = 2;

} // namespace

CCascadeDecimator::CCascadeDecimator()
    : stages{CHalfBandFilter(0.5), CHalfBandFilter(0.5), CHalfBandFilter(0.5), CHalfBandFilter(0.5),
             CHalfBandFilter(0.5)},
      rings{Core::TCircularBuffer<double>(kPair), Core::TCircularBuffer<double>(kPair),
            Core::TCircularBuffer<double>(kPair), Core::TCircularBuffer<double>(kPair),
            Core::TCircularBuffer<double>(kPair)}
{
    Reset();
}

void CCascadeDecimator::SetStageCount(int count) noexcept
{
    stageCount = std::clamp(count, 0, kMaxStages);
    // Stages switched off lose a half-filled pair, so they start on a fresh one when switched on
    // again; running stages keep their phase.
    for (int stage = stageCount; stage < kMaxStages; ++stage)
        counters[static_cast<size_t>(stage)] = 0;
}

void CCascadeDecimator::Design(int order, uint8_t set) noexcept
{
    // Stages beyond stageCount are designed too, so the count can rise later without a new design.
    for (CHalfBandFilter& stage : stages)
        stage.Design(order, set);
}

// With three stages every eighth call returns true; with none, each call does and the sample is
// unchanged. After false, sample may hold an intermediate stage's output and is not a result.
bool CCascadeDecimator::Push(double& sample) noexcept
{
    for (int stage = 0; stage < stageCount; ++stage)
    {
        const auto index = static_cast<size_t>(stage);
        Core::TCircularBuffer<double>& ring = rings[index];
        ring.Push(sample);
        if (++counters[index] != kPair)
            return false;
        counters[index] = 0;
        sample = stages[index].Decimate(0, ring.GetDelayed(1), ring.GetDelayed(0));
    }
    return true;
}

void CCascadeDecimator::Reset() noexcept
{
    // The chain passes samples straight through until SetStageCount is called again.
    stageCount = 0;
    for (size_t stage = 0; stage < kMaxStages; ++stage)
    {
        stages[stage].ResetStates();
        rings[stage].Clear();
        counters[stage] = 0;
    }
}

} // namespace Mirren::Audio::DSP::Algorithm
