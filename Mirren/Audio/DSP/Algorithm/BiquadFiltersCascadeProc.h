// The coefficients of a cascade of second-order sections with one optional first-order stage,
// and the bookkeeping of a possibly fractional order that fades its last stages in and out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{

// One section: y = c0·x + c1·x[n−1] + c2·x[n−2] + c3·y[n−1] + c4·y[n−2], so c3 and c4 are the
// feedback coefficients negated (b0/a0, b1/a0, b2/a0, −a1/a0, −a2/a0).
struct CascadeSectionCoefficients
{
    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
    double c3 = 0.0;
    double c4 = 0.0;
};

// The first-order stage: y = f0·x + f1·x[n−1] + g1·y[n−1].
struct FirstOrderCoefficients
{
    double f0 = 0.0;
    double f1 = 0.0;
    double g1 = 0.0;
};

// Holds the cascade; ButterworthFilterProc fills and runs it. T is the sample type (double).
// Not thread-safe: one owner at a time.
template<class T>
class BiquadFiltersCascadeProc
{
public:
    // Not RT: order / 2 sections of zero coefficients and the odd flag of order.
    explicit BiquadFiltersCascadeProc(int order)
        : sections(static_cast<size_t>(order > 0 ? order / 2 : 0)),
          isOdd(static_cast<uint8_t>(order > 0 ? (order & 1) : 0)),
          angleStep(3.141592653589793 / static_cast<double>(order))
    {
    }
    // Not RT: keeps the source's capacity, so a copy grows to the same order without allocating.
    BiquadFiltersCascadeProc(const BiquadFiltersCascadeProc& other)
        : firstOrder(other.firstOrder), isOdd(other.isOdd),
          lastSectionWeight(other.lastSectionWeight), firstOrderWeight(other.firstOrderWeight),
          angleStep(other.angleStep)
    {
        sections.reserve(other.sections.capacity());
        sections = other.sections;
    }
    BiquadFiltersCascadeProc& operator=(const BiquadFiltersCascadeProc&) = delete;
    virtual ~BiquadFiltersCascadeProc() = default;

    [[nodiscard]] int GetSectionsCount() const noexcept
    {
        return static_cast<int>(sections.size());
    }
    [[nodiscard]] const CascadeSectionCoefficients& GetSection(int index) const noexcept
    {
        return sections[static_cast<size_t>(index)];
    }
    [[nodiscard]] const FirstOrderCoefficients& GetFirstOrder() const noexcept
    {
        return firstOrder;
    }
    // True when the integer order of the last SetOrder is odd: the full design then includes
    // the first-order stage.
    [[nodiscard]] bool IsOdd() const noexcept { return isOdd != 0; }
    // 0: the last section runs like the others; otherwise its output is faded with it.
    [[nodiscard]] double GetLastSectionWeight() const noexcept { return lastSectionWeight; }
    // 0: the first-order stage is skipped; otherwise it runs faded with it.
    [[nodiscard]] double GetFirstOrderWeight() const noexcept { return firstOrderWeight; }
    [[nodiscard]] double GetAngleStep() const noexcept { return angleStep; }

protected:
    std::vector<CascadeSectionCoefficients> sections;
    FirstOrderCoefficients firstOrder;
    uint8_t isOdd = 0;
    double lastSectionWeight = 0.0;
    double firstOrderWeight = 0.0;
    double angleStep = 0.0;
};

} // namespace Mirren::Audio::DSP::Algorithm
