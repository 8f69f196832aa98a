// A function of one real argument sampled at evenly spaced arguments, answered in constant time:
// the effects' fast approximations and the storage of sampled curves.
#pragma once

#include "Mirren/Core/Interpolators.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Mirren::Core
{

// count samples of a function at evenly spaced arguments from min to max, interpolated by
// Interpolator (TNearestInterpolator, TLinearInterpolator or TConstrainedSplineInterpolator over
// T, T). The storage holds the interpolator's leading guards, the samples, then its trailing
// guards, so that interpolation reads neighbours beyond both ends without a bounds test. A plain
// value: copies are deep. One thread at a time; writers must not overlap GetValue.
template<class T, class Interpolator>
class TLookupTable
{
public:
    using ValueType = T;
    using InterpolatorType = Interpolator;
    // A plain function that Fill samples.
    using SampledFunction = T (*)(T);

    static constexpr int kLeadingGuards = Interpolator::kLeadingGuards;
    static constexpr int kTrailingGuards = Interpolator::kTrailingGuards;

    // Samples function over [min, max], or without a function holds count zeros on [min, max].
    // (0, nullptr, 0, 0) gives the empty table that the object factories create.
    explicit TLookupTable(int count = 0, SampledFunction function = nullptr, T min = T(0),
                          T max = T(0))
        : count(std::max(count, 0)), storage(static_cast<std::size_t>(this->count + kGuards), T(0))
    {
        if (function != nullptr)
        {
            Fill(min, max, function);
            return;
        }
        SetMin(min);
        SetMax(max);
    }

    // RT: the value interpolated at x. NaN reads at min; arguments outside [min, max] read at the
    // nearer bound. An empty table answers 0.
    [[nodiscard]] T GetValue(T x) const noexcept
    {
        if (std::isnan(x))
            x = min;
        if (x > max)
            x = max;
        else if (min > x)
            x = min;
        return GetValueAtPosition((x - min) * scale);
    }

    // RT: the value interpolated at a sample position (sample k lies at position k). A position
    // outside [0, count - 1], or NaN (a range too narrow for a finite scale gives one), reads the
    // nearer end, so nothing outside the storage is ever read. An empty table answers 0.
    [[nodiscard]] T GetValueAtPosition(T position) const noexcept
    {
        if (count < 1)
            return T(0);
        const T lastPosition = T(count - 1);
        if (!(position > T(0)))
            position = T(0);
        else if (position > lastPosition)
            position = lastPosition;
        return Interpolator::ValueAt(storage.data(), position);
    }

    // RT: sample index, clamped into [0, count - 1]; 0 for an empty table.
    [[nodiscard]] T GetSample(int index) const noexcept
    {
        if (count < 1)
            return T(0);
        return storage[static_cast<std::size_t>(kLeadingGuards + std::clamp(index, 0, count - 1))];
    }

    void SetMin(T value) noexcept
    {
        min = value;
        UpdateScale();
    }

    void SetMax(T value) noexcept
    {
        max = value;
        UpdateScale();
    }

    // Sets the range and samples function at count evenly spaced arguments, in increasing order;
    // the leading guards hold function(min), the trailing guards function(max). A table of one
    // sample holds function(min).
    void Fill(T newMin, T newMax, SampledFunction function)
    {
        min = newMin;
        max = newMax;
        UpdateScale();
        T* const stored = storage.data();
        for (int guard = 0; guard < kLeadingGuards; ++guard)
            stored[guard] = function(min);
        const T step = count > 1 ? T(1) / T(count - 1) : T(0);
        for (int k = 0; k < count; ++k)
            stored[kLeadingGuards + k] = function(((T(k) * step) * (max - min)) + min);
        for (int guard = 0; guard < kTrailingGuards; ++guard)
            stored[kLeadingGuards + count + guard] = function(max);
    }

    // Holds exactly the n samples values[0 .. n - 1] (none for n <= 0); the guards repeat the end
    // samples.
    void SetValues(const T* values, int n)
    {
        SetCount(n);
        if (count > 0)
            std::copy(values, values + count, storage.begin() + kLeadingGuards);
        CopyEndSamplesIntoGuards();
    }

    // Resizes to n samples (0 for n < 0). The samples below the smaller of the two counts keep
    // their values, added ones are 0, and the guards are not rewritten: a producer that writes the
    // samples in place calls CopyEndSamplesIntoGuards afterwards.
    void SetCount(int n)
    {
        count = std::max(n, 0);
        storage.resize(static_cast<std::size_t>(count + kGuards), T(0));
        UpdateScale();
    }

    // Copies the first sample into the leading guards and the last one into the trailing guards,
    // which makes the curve run flat into both ends. Nothing for an empty table.
    void CopyEndSamplesIntoGuards() noexcept
    {
        if (count < 1)
            return;
        std::fill_n(storage.begin(), kLeadingGuards, storage[kLeadingGuards]);
        std::fill_n(storage.begin() + kLeadingGuards + count, kTrailingGuards,
                    storage[static_cast<std::size_t>(kLeadingGuards + count - 1)]);
    }

    [[nodiscard]] int GetCount() const noexcept { return count; }
    // The first stored element (the leading guard of a spline table), for in-place writes of
    // GetStorageSize elements.
    [[nodiscard]] T* GetStorage() noexcept { return storage.data(); }
    [[nodiscard]] const T* GetStorage() const noexcept { return storage.data(); }
    [[nodiscard]] int GetStorageSize() const noexcept { return count + kGuards; }
    // The first sample, past the leading guards.
    [[nodiscard]] T* GetSamples() noexcept { return storage.data() + kLeadingGuards; }
    [[nodiscard]] const T* GetSamples() const noexcept { return storage.data() + kLeadingGuards; }
    [[nodiscard]] T GetMin() const noexcept { return min; }
    [[nodiscard]] T GetMax() const noexcept { return max; }
    // Sample positions per unit of argument.
    [[nodiscard]] T GetScale() const noexcept { return scale; }

private:
    static constexpr int kGuards = kLeadingGuards + kTrailingGuards;

    // Keeps the previous scale when the bounds are equal or unordered: with min = max every
    // argument maps to position 0 anyway, and the position clamp absorbs a NaN bound.
    void UpdateScale() noexcept
    {
        if (max < min || max > min)
            scale = T(count - 1) / (max - min);
    }

    int count = 0;
    std::vector<T> storage;
    T min = T(0);
    T max = T(0);
    T scale = T(0);
};

template<class T>
using TNearestLookupTable = TLookupTable<T, TNearestInterpolator<T, T>>;
template<class T>
using TLinearLookupTable = TLookupTable<T, TLinearInterpolator<T, T>>;
template<class T>
using TSplineLookupTable = TLookupTable<T, TConstrainedSplineInterpolator<T, T>>;

} // namespace Mirren::Core
