// The complex stages shared by the real transforms of both precisions: radix-4 decimation in
// frequency on SSE2 registers, breadth first over the whole array while a stage is longer than
// a leaf, so that every block of a stage shares one run of factors, then depth first within
// leaves that stay in the first-level cache. Internal to the transform sources; callers use
// RealFFT.h or OouraFFT.h.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/RealFFTPermutation.h"
#include "Mirren/Audio/DSP/Algorithm/RealFFTTwiddles.h"
#include "Mirren/Audio/DSP/Algorithm/RealFFTVector.h"

#include <algorithm>
#include <cstddef>
#include <numbers>

namespace Mirren::Audio::DSP::Algorithm::Detail
{

// Points of the largest leaf: 512 values, 4 KiB in double precision.
inline constexpr size_t kLeafPoints = 256;
// Factors of every stage of the largest leaf: stages of 256, 64 and 16 points.
inline constexpr size_t kLeafFactors = kLeafPoints / 4 + kLeafPoints / 16 + kLeafPoints / 64;

// A group holds, for the points of one register, the factors W^e, W^2e and W^3e, each as a
// real and an imaginary register (see TComplexVector).
template<typename T>
inline constexpr size_t kGroupValues = 6 * TComplexVector<T>::kWidth;

// Factors of exponents e0 … e0 + count − 1 of a stage of `points` into count / lanes groups,
// from a supply of plain arrays; the inverse conjugates them. A supply returns whether it gave
// W^3e itself; otherwise it is W·W², as is W² = W·W always.
template<typename T, bool IsInverse, typename Supply>
void FillGroupsFromArrays(const Supply& supply, size_t points, size_t e0, size_t count,
                          T* groups) noexcept
{
    using CV = TComplexVector<T>;
    using V = typename CV::V;
    constexpr size_t w = CV::kWidth;
    T c1[kChunkFactors];
    T s1[kChunkFactors];
    T c3[kChunkFactors];
    T s3[kChunkFactors];
    const bool hasThird = supply.Factors(points, e0, count, c1, s1, c3, s3);
    size_t i = 0;
    for (; i + CV::kExpandBatch <= count; i += CV::kExpandBatch)
    {
        CV::template ExpandFactors<IsInverse>(c1 + i, s1 + i, hasThird ? c3 + i : nullptr,
                                              hasThird ? s3 + i : nullptr,
                                              groups + i / CV::kLanes * kGroupValues<T>);
    }
    // Runs shorter than a batch: the 8-point constants of single precision.
    for (; i < count; i += CV::kLanes)
    {
        T c[3][CV::kLanes];
        T s[3][CV::kLanes];
        for (size_t lane = 0; lane < CV::kLanes; ++lane)
        {
            const T c1i = c1[i + lane];
            const T s1i = s1[i + lane];
            const T c2i = c1i * c1i - s1i * s1i;
            const T s2i = T(2) * c1i * s1i;
            c[0][lane] = c1i;
            s[0][lane] = s1i;
            c[1][lane] = c2i;
            s[1][lane] = s2i;
            c[2][lane] = hasThird ? c3[i + lane] : c1i * c2i - s1i * s2i;
            s[2][lane] = hasThird ? s3[i + lane] : c1i * s2i + s1i * c2i;
        }
        T* group = groups + i / CV::kLanes * kGroupValues<T>;
        for (size_t power = 0; power < 3; ++power)
        {
            V re;
            V im;
            CV::template MakeFactor<IsInverse>(c[power], s[power], re, im);
            CV::StoreAligned(group + 2 * power * w, re);
            CV::StoreAligned(group + (2 * power + 1) * w, im);
        }
    }
}

// The groups of exponents e0 … e0 + count − 1 of a stage of `points`, conjugated for the
// inverse, from a supply that writes them itself or from one of plain arrays.
template<typename T, bool IsInverse, typename Supply>
void FillGroups(const Supply& supply, size_t points, size_t e0, size_t count, T* groups) noexcept
{
    if constexpr (requires { supply.template WriteGroups<IsInverse>(points, e0, count, groups); })
    {
        static_assert(Supply::kGroupDoubles == kGroupValues<T>);
        supply.template WriteGroups<IsInverse>(points, e0, count, groups);
    }
    else
    {
        FillGroupsFromArrays<T, IsInverse>(supply, points, e0, count, groups);
    }
}

// The factors of the 8-point stage, which are constants.
template<typename T, bool IsInverse>
void FillEightPointGroups(T* groups) noexcept
{
    struct CEighth
    {
        bool Factors(size_t, size_t, size_t, T* c1, T* s1, T* c3, T* s3) const noexcept
        {
            const T root = static_cast<T>(std::numbers::sqrt2 / 2.0);
            c1[0] = T(1);
            s1[0] = T(0);
            c3[0] = T(1);
            s3[0] = T(0);
            c1[1] = root;
            s1[1] = root;
            c3[1] = -root;
            s3[1] = root;
            return true;
        }
    };
    FillGroups<T, IsInverse>(CEighth{}, 8, 0, 2, groups);
}

// One radix-4 step over `groupCount` registers of each quarter of every block: quarter 0
// receives the sum, quarters 1, 2 and 3 the outputs 2, 1 and 3 times W^2e, W^e and W^3e, which
// leaves the block's result in bit-reversed order.
template<typename T, bool IsInverse>
void Radix4Butterflies(T* a, size_t blockCount, size_t blockValues, size_t quarterValues,
                       const T* groups, size_t groupCount, size_t groupStride = 1) noexcept
{
    using CV = TComplexVector<T>;
    using V = typename CV::V;
    constexpr size_t w = CV::kWidth;
    for (size_t block = 0; block < blockCount; ++block, a += blockValues)
    {
        T* p = a;
        const T* f = groups;
        for (size_t g = 0; g < groupCount; ++g, p += w, f += groupStride * kGroupValues<T>)
        {
            const V x0 = CV::Load(p);
            const V x1 = CV::Load(p + quarterValues);
            const V x2 = CV::Load(p + 2 * quarterValues);
            const V x3 = CV::Load(p + 3 * quarterValues);
            const V s02 = CV::Add(x0, x2);
            const V d02 = CV::Sub(x0, x2);
            const V s13 = CV::Add(x1, x3);
            const V d13 = CV::template MulI<IsInverse>(CV::Sub(x1, x3));
            CV::Store(p, CV::Add(s02, s13));
            CV::Store(p + quarterValues, CV::Mul(CV::Sub(s02, s13), CV::LoadAligned(f + 2 * w),
                                                 CV::LoadAligned(f + 3 * w)));
            CV::Store(p + 2 * quarterValues,
                      CV::Mul(CV::Add(d02, d13), CV::LoadAligned(f), CV::LoadAligned(f + w)));
            CV::Store(p + 3 * quarterValues, CV::Mul(CV::Sub(d02, d13), CV::LoadAligned(f + 4 * w),
                                                     CV::LoadAligned(f + 5 * w)));
        }
    }
}

// A stage longer than a leaf over every block of the array, a run of factors at a time.
template<typename T, bool IsInverse, typename Supply>
void UpperStage(T* a, size_t points, size_t stagePoints, const Supply& supply) noexcept
{
    using CV = TComplexVector<T>;
    alignas(16) T groups[kChunkFactors / CV::kLanes * kGroupValues<T>];
    const size_t quarter = stagePoints / 4;
    for (size_t e0 = 0; e0 < quarter; e0 += kChunkFactors)
    {
        const size_t count = std::min(kChunkFactors, quarter - e0);
        FillGroups<T, IsInverse>(supply, stagePoints, e0, count, groups);
        Radix4Butterflies<T, IsInverse>(a + 2 * e0, points / stagePoints, 2 * stagePoints,
                                        2 * quarter, groups, count / CV::kLanes);
    }
}

// With one point a register, the factors of a stage of L/4 points are every fourth group of
// the stage of L points, so a leaf needs the groups of its first stage only.
template<typename T>
inline constexpr bool kSharesLeafGroups = TComplexVector<T>::kLanes == 1;

// Every remaining stage of one leaf: radix-4 steps down to 16 points, then the fixed 8-point
// or 4-point kernel.
template<typename T, bool IsInverse>
void LeafTransform(T* a, size_t leafPoints, const T* leafGroups, const T* eightPointGroups) noexcept
{
    using CV = TComplexVector<T>;
    size_t stagePoints = leafPoints;
    for (; stagePoints >= 16; stagePoints /= 4)
    {
        const size_t groupCount = stagePoints / 4 / CV::kLanes;
        const size_t stride = kSharesLeafGroups<T> ? leafPoints / stagePoints : 1;
        Radix4Butterflies<T, IsInverse>(a, leafPoints / stagePoints, 2 * stagePoints,
                                        stagePoints / 2, leafGroups, groupCount, stride);
        if constexpr (!kSharesLeafGroups<T>)
            leafGroups += groupCount * kGroupValues<T>;
    }
    if (stagePoints == 8)
    {
        CV::template Radix8Blocks<IsInverse>(a, leafPoints / 8, eightPointGroups);
    }
    else if (stagePoints == 4)
    {
        CV::template Radix4Quads<IsInverse>(a, leafPoints / 4);
    }
    else if (stagePoints == 2)
    {
        CV::Radix2Pairs(a, 1);
    }
}

// The complex transform of `points` points stored as (re, im) pairs, with the kernel
// e^(±2πi·j·k/points), + forward; the result in natural order.
template<typename T, bool IsInverse, typename Supply>
void ComplexTransform(T* a, size_t points, const Supply& supply) noexcept
{
    using CV = TComplexVector<T>;
    if (points < 2)
        return;
    size_t leafPoints = points;
    while (leafPoints > kLeafPoints)
    {
        UpperStage<T, IsInverse>(a, points, leafPoints, supply);
        leafPoints /= 4;
    }
    alignas(16) T leafGroups[kLeafFactors / CV::kLanes * kGroupValues<T>];
    T* next = leafGroups;
    for (size_t stagePoints = leafPoints; stagePoints >= 16; stagePoints /= 4)
    {
        FillGroups<T, IsInverse>(supply, stagePoints, 0, stagePoints / 4, next);
        if constexpr (kSharesLeafGroups<T>)
            break;
        next += stagePoints / 4 / CV::kLanes * kGroupValues<T>;
    }
    // One point a register multiplies by the 8-point constants directly.
    alignas(16) T eightPointGroups[2 / CV::kLanes * kGroupValues<T>];
    if constexpr (CV::kLanes > 1)
        FillEightPointGroups<T, IsInverse>(eightPointGroups);
    for (size_t block = 0; block < points; block += leafPoints)
        LeafTransform<T, IsInverse>(a + 2 * block, leafPoints, leafGroups, eightPointGroups);
    BitReverse(a, points);
}

} // namespace Mirren::Audio::DSP::Algorithm::Detail
