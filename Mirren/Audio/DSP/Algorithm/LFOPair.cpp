// The shapes, the weight and the mixed reads of the oscillator pair.
#include "Mirren/Audio/DSP/Algorithm/LFOPair.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Algorithm/LFO.h"

#include <cmath>
#include <numbers>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

[[nodiscard]] double SmoothShape(double x)
{
    return -std::sin((2.0 * x - 1.0) * std::numbers::pi + std::numbers::pi * 0.5);
}

[[nodiscard]] double PeakedShape(double x)
{
    const double centred = 2.0 * x - 1.0;
    const double squared = centred * centred;
    return -std::sin(squared * squared * std::numbers::pi + std::numbers::pi * 0.5);
}

// The values are the tables' floats: the mix stays in single precision as the tables are.
[[nodiscard]] float Mix(float a, float b, float weight) noexcept
{
    return (1.0f - std::fabs(weight)) * a - b * weight;
}

} // namespace

void FillLFOPair(CLFO& lfoA, CLFO& lfoB) noexcept
{
    lfoA.FillFunction(&SmoothShape);
    lfoB.FillFunction(&PeakedShape);
}

float LFOPairWeight(double amount) noexcept
{
    return FlushDenormal(static_cast<float>(amount));
}

float ReadLFOPair(CLFO& lfoA, CLFO& lfoB, float weight, double extraSamples) noexcept
{
    const auto a = static_cast<float>(lfoA.Step(extraSamples));
    const auto b = static_cast<float>(lfoB.Step(extraSamples));
    return Mix(a, b, weight);
}

float PeekLFOPair(const CLFO& lfoA, const CLFO& lfoB, float weight, double positionA,
                  double positionB) noexcept
{
    const auto a = static_cast<float>(lfoA.ValueAt(positionA));
    const auto b = static_cast<float>(lfoB.ValueAt(positionB));
    return Mix(a, b, weight);
}

} // namespace Mirren::Audio::DSP::Algorithm
