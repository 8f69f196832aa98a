// The halving chain of one channel: pairs collected on the way down, samples handed back up.
#include "Mirren/Audio/DSP/Algorithm/RateReducer.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

constexpr int kMaxAntiAliasOrder = 6;
constexpr uint8_t kDeepCoefficients = 0;

} // namespace

CRateReducer::CRateReducer()
{
    for (int k = 0; k < kMaxStages; ++k)
    {
        downBuffers[static_cast<size_t>(k)].SetCount(2);
        // Stage k hands back 2^(kMaxStages − k) samples per cycle at most.
        upBuffers[static_cast<size_t>(k)].SetCount(1 << (kMaxStages - k));
    }
    Reset();
}

void CRateReducer::SetStages(int stages, int antiAliasOrder) noexcept
{
    stages = std::clamp(stages, 0, kMaxStages);
    const int order = std::clamp(antiAliasOrder, 0, kMaxAntiAliasOrder);
    // Runs only when the count drops, so it must come before stageCount is overwritten. A dropped
    // stage left at phase 1 would, once active again, complete a pair with its first new sample.
    for (int k = stages; k < stageCount; ++k)
    {
        phase[static_cast<size_t>(k)] = 0;
        pending[static_cast<size_t>(k)] = 0;
    }
    stageCount = stages;
    antiAlias = order > 0;
    // The filters keep their former coefficients here, since Process and Expand bypass them while
    // antiAlias is false.
    if (!antiAlias)
        return;
    for (CHalfBandStage& stage : stageFilters)
    {
        stage.interpolator.Design(order, kDeepCoefficients);
        stage.decimator.Design(order, kDeepCoefficients);
    }
}

void CRateReducer::Reset() noexcept
{
    for (CHalfBandStage& stage : stageFilters)
    {
        stage.interpolator.ResetStates();
        stage.decimator.ResetStates();
    }
    for (Core::TCircularBuffer<double>& buffer : downBuffers)
        buffer.Clear();
    for (Core::TCircularBuffer<double>& buffer : upBuffers)
        buffer.Clear();
    phase.fill(0);
    pending.fill(0);
}

void CRateReducer::PushUp(int k, double a, double b) noexcept
{
    Core::TCircularBuffer<double>& buffer = upBuffers[static_cast<size_t>(k)];
    buffer.Push(a);
    buffer.Push(b);
    int& count = pending[static_cast<size_t>(k)];
    count = std::min(count + 2, buffer.GetCount());
}

double CRateReducer::PopUp(int k) noexcept
{
    int& count = pending[static_cast<size_t>(k)];
    // Delay 0 is the newest sample, so count - 1 reaches the oldest unread one. The count must be
    // above 0, which both callers check first.
    const double value = upBuffers[static_cast<size_t>(k)].GetDelayed(count - 1);
    --count;
    return value;
}

HalfBandPair CRateReducer::Expand(int k, double x) noexcept
{
    if (!antiAlias)
        return {x, x};
    return stageFilters[static_cast<size_t>(k)].interpolator.Interpolate(0, x);
}

// The phases act as a binary counter: stage k receives a sample every 2^k calls. With two stages
// and no anti-aliasing, inputs s0 to s2 come back unchanged; s3 completes both pairs and queues
// four copies of itself, returned by this call and the next three, until s7 completes the next
// cycle.
double CRateReducer::Process(double v) noexcept
{
    if (stageCount == 0)
        return v;
    // Kept because v is overwritten with the reduced sample on the way down.
    const double input = v;
    bool isCycleComplete = true;
    for (int k = 0; k < stageCount; ++k)
    {
        const auto index = static_cast<size_t>(k);
        Core::TCircularBuffer<double>& pair = downBuffers[index];
        pair.Push(v);
        if (++phase[index] != 2)
        {
            // This stage still lacks the second half of its pair, so the deeper stages get nothing
            // in this call.
            isCycleComplete = false;
            break;
        }
        phase[index] = 0;
        v = antiAlias
                ? stageFilters[index].decimator.Decimate(0, pair.GetDelayed(1), pair.GetDelayed(0))
                : pair.GetDelayed(0);
    }
    if (isCycleComplete)
    {
        const int deepest = stageCount - 1;
        const HalfBandPair top = Expand(deepest, v);
        PushUp(deepest, top.first, top.second);
        for (int j = deepest - 1; j >= 0; --j)
        {
            // Each deeper buffer is drained completely before moving up, doubling the samples per
            // stage, so only stage 0 holds unread samples afterwards.
            while (pending[static_cast<size_t>(j + 1)] > 0)
            {
                const HalfBandPair pairUp = Expand(j, PopUp(j + 1));
                PushUp(j, pairUp.first, pairUp.second);
            }
        }
    }
    // With a steady stage count, a cycle queues 2^stageCount samples, exactly enough for one per
    // call until the next cycle completes.
    if (pending[0] > 0)
        return PopUp(0);
    return input;
}

} // namespace Mirren::Audio::DSP::Algorithm
