// How a lookup table answers between its samples: nearest sample, straight line or constrained
// cubic spline. Each policy says how many guard elements it reads beyond both ends of the samples.
#pragma once

namespace Mirren::Core
{

// The policies hold no state. ValueAt reads the stored elements of a table (leading guards, then
// the samples, then the trailing guards) at a sample position in [0, count - 1]; the guards let it
// read neighbours beyond both ends without a bounds test. All arithmetic is done in T, so float
// tables interpolate in single precision. The second type is the position type; the tables use T
// for both.

// The sample whose position is nearest; a position exactly halfway gives the higher sample.
template<class T, class Position>
class TNearestInterpolator
{
public:
    static constexpr int kLeadingGuards = 0;
    static constexpr int kTrailingGuards = 0;

    [[nodiscard]] static T ValueAt(const T* storage, Position position) noexcept
    {
        const Position kHalf = Position(0.5);
        return storage[static_cast<int>(position + kHalf)];
    }
};

// The straight line between the two samples around the position. The trailing guard is read at the
// last sample (with weight 0) and for positions that rounding pushed just past it.
template<class T, class Position>
class TLinearInterpolator
{
public:
    static constexpr int kLeadingGuards = 0;
    static constexpr int kTrailingGuards = 1;

    [[nodiscard]] static T ValueAt(const T* storage, Position position) noexcept
    {
        const int index = static_cast<int>(position);
        const T fraction = T(position - Position(index));
        return storage[index] + (storage[index + 1] - storage[index]) * fraction;
    }
};

// A cubic Hermite segment between each pair of samples whose end tangents are the harmonic mean of
// the adjacent differences, and zero where the curve turns or runs flat: the curve never overshoots
// a local maximum or minimum of the samples. The guards stand in for samples -1, count, count + 1.
template<class T, class Position>
class TConstrainedSplineInterpolator
{
public:
    static constexpr int kLeadingGuards = 1;
    static constexpr int kTrailingGuards = 2;

    [[nodiscard]] static T ValueAt(const T* storage, Position position) noexcept
    {
        // Skips the leading guard: stored element q holds sample q - 1.
        const Position storedPosition = position + Position(kLeadingGuards);
        const int index = static_cast<int>(storedPosition);
        const T t = T(storedPosition - Position(index));
        return Interpolate(storage[index - 1], storage[index], storage[index + 1],
                           storage[index + 2], t);
    }

    // The segment from y1 (t = 0) to y2 (t = 1) on unit spacing, as the Bézier curve with control
    // points y1, y1 + m1, y2 - m2, y2; m1 and m2 are a third of the end tangents. The strict
    // positivity tests keep every denominator away from zero.
    [[nodiscard]] static T Interpolate(T y0, T y1, T y2, T y3, T t) noexcept
    {
        const T kThirdOfTangent = T(2.0 / 3.0);
        const T kThree = T(3);
        const T d = y2 - y1;
        const T leftProduct = (y1 - y0) * d;
        const T rightProduct = (y3 - y2) * d;
        const T m1 = leftProduct > T(0) ? leftProduct * kThirdOfTangent / (y2 - y0) : T(0);
        const T m2 = rightProduct > T(0) ? rightProduct * kThirdOfTangent / (y3 - y1) : T(0);
        const T a = d - (m1 + m1 + m2);
        const T b = (m2 + m2 + m1 - d) - a;
        return (d - kThree * a - b) * t + t * t * (b * t + kThree * a) + y1;
    }
};

} // namespace Mirren::Core
