// The stages shared by the real transforms of both precisions: a depth-first split-radix complex
// transform, the bit-reversal permutation and the real post- and pre-processing. Internal to the
// transform sources; callers use RealFFT.h or OouraFFT.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace Mirren::Audio::DSP::Algorithm::Detail
{

// Twiddles are produced a chunk at a time into arrays on the stack, so that the butterfly loop
// reads plain arrays whatever their source. The computed supply also restarts its recurrence
// from exact values at every chunk, which bounds the error that the recurrence accumulates.
inline constexpr size_t kTwiddleChunk = 64;

// Factors of exponents e0 … e0 + count − 1 of a stage of M points: W^e and W^3e with
// W = e^(2πi/M), as cosine and sine.
template<typename T>
struct TTwiddleChunk
{
    T c1[kTwiddleChunk];
    T s1[kTwiddleChunk];
    T c3[kTwiddleChunk];
    T s3[kTwiddleChunk];
};

// Twiddles evaluated during the call, in the working precision only.
template<typename T>
class TComputedTwiddles
{
public:
    void Fill(TTwiddleChunk<T>& chunk, size_t points, size_t e0, size_t count) const noexcept
    {
        const T step = static_cast<T>(2.0 * std::numbers::pi) / static_cast<T>(points);
        const T start = step * static_cast<T>(e0);
        const T stepCos = std::cos(step);
        const T stepSin = std::sin(step);
        const T step3Cos = std::cos(step * T(3));
        const T step3Sin = std::sin(step * T(3));
        T c1 = std::cos(start);
        T s1 = std::sin(start);
        T c3 = std::cos(start * T(3));
        T s3 = std::sin(start * T(3));
        for (size_t i = 0; i < count; ++i)
        {
            chunk.c1[i] = c1;
            chunk.s1[i] = s1;
            chunk.c3[i] = c3;
            chunk.s3[i] = s3;
            const T nextC1 = c1 * stepCos - s1 * stepSin;
            s1 = s1 * stepCos + c1 * stepSin;
            c1 = nextC1;
            const T nextC3 = c3 * step3Cos - s3 * step3Sin;
            s3 = s3 * step3Cos + c3 * step3Sin;
            c3 = nextC3;
        }
    }
};

// Twiddles read from the caller's split-radix table (see RealFFT.h): the table of a stage of M
// points holds M/4 entries and starts at nw − M/2, so one table built for the largest length
// serves every smaller one. Only even exponents up to M/8 are stored; odd ones are the mean of
// their neighbours scaled by the stored 1/(2·cos), and exponents above M/8 mirror those below.
class CTableTwiddles
{
public:
    CTableTwiddles(const double* twiddles, size_t twiddleCount)
        : twiddles(twiddles), twiddleCount(twiddleCount)
    {
    }

    void Fill(TTwiddleChunk<double>& chunk, size_t points, size_t e0, size_t count) const noexcept
    {
        const double* table = points >= 8 ? twiddles + (twiddleCount - points / 2) : nullptr;
        for (size_t i = 0; i < count; ++i)
        {
            const Factors f = At(table, points, e0 + i);
            chunk.c1[i] = f.c1;
            chunk.s1[i] = f.s1;
            chunk.c3[i] = f.c3;
            chunk.s3[i] = f.s3;
        }
    }

private:
    struct Factors
    {
        double c1;
        double s1;
        double c3;
        double s3;
    };

    static Factors AtEven(const double* table, size_t points, size_t e) noexcept
    {
        const size_t eighth = points / 8;
        if (e == 0)
            return {1.0, 0.0, 1.0, 0.0};
        if (e == eighth)
            return {table[1], table[1], -table[1], table[1]};
        const size_t j = 2 * e;
        return {table[j], table[j + 1], table[j + 2], -table[j + 3]};
    }

    static Factors At(const double* table, size_t points, size_t e) noexcept
    {
        const size_t eighth = points / 8;
        if (e > eighth)
        {
            const Factors m = At(table, points, points / 4 - e);
            return {m.s1, m.c1, -m.s3, -m.c3};
        }
        if (e % 2 == 0 || e == eighth)
            return AtEven(table, points, e);
        // The 16-point table stores its one odd factor directly.
        if (points == 16)
            return {table[2], table[3], table[3], table[2]};
        const Factors lo = AtEven(table, points, e - 1);
        const Factors hi = AtEven(table, points, e + 1);
        return {(lo.c1 + hi.c1) * table[2], (lo.s1 + hi.s1) * table[2],
                (lo.c3 + hi.c3) * table[3], (lo.s3 + hi.s3) * table[3]};
    }

    const double* twiddles;
    size_t twiddleCount;
};

// Decimation in frequency over M complex points stored as (re, im) pairs, with the kernel
// e^(sign·2πi·j·k/M); the result is left in bit-reversed order. Depth first, so that the
// sub-transforms of a large length work within the cache.
template<typename T, typename Twiddles>
void SplitRadix(T* a, size_t points, const Twiddles& twiddles, bool isInverse) noexcept
{
    if (points < 2)
        return;
    if (points == 2)
    {
        const T r = a[0] - a[2];
        const T i = a[1] - a[3];
        a[0] += a[2];
        a[1] += a[3];
        a[2] = r;
        a[3] = i;
        return;
    }
    const size_t quarter = points / 4;
    const T sign = isInverse ? T(-1) : T(1);
    TTwiddleChunk<T> chunk;
    for (size_t e0 = 0; e0 < quarter; e0 += kTwiddleChunk)
    {
        const size_t count = std::min(kTwiddleChunk, quarter - e0);
        twiddles.Fill(chunk, points, e0, count);
        T* p0 = a + 2 * e0;
        T* p1 = p0 + 2 * quarter;
        T* p2 = p1 + 2 * quarter;
        T* p3 = p2 + 2 * quarter;
        for (size_t i = 0; i < count; ++i)
        {
            const size_t k = 2 * i;
            const T dr02 = p0[k] - p2[k];
            const T di02 = p0[k + 1] - p2[k + 1];
            const T dr13 = p1[k] - p3[k];
            const T di13 = p1[k + 1] - p3[k + 1];
            p0[k] += p2[k];
            p0[k + 1] += p2[k + 1];
            p1[k] += p3[k];
            p1[k + 1] += p3[k + 1];
            // sign·i times the difference of the odd quarters.
            const T rotR = -sign * di13;
            const T rotI = sign * dr13;
            const T u1r = dr02 + rotR;
            const T u1i = di02 + rotI;
            const T u3r = dr02 - rotR;
            const T u3i = di02 - rotI;
            const T c1 = chunk.c1[i];
            const T s1 = sign * chunk.s1[i];
            const T c3 = chunk.c3[i];
            const T s3 = sign * chunk.s3[i];
            p2[k] = u1r * c1 - u1i * s1;
            p2[k + 1] = u1r * s1 + u1i * c1;
            p3[k] = u3r * c3 - u3i * s3;
            p3[k + 1] = u3r * s3 + u3i * c3;
        }
    }
    SplitRadix(a, points / 2, twiddles, isInverse);
    SplitRadix(a + 4 * quarter, quarter, twiddles, isInverse);
    SplitRadix(a + 6 * quarter, quarter, twiddles, isInverse);
}

template<typename T>
void SwapPoints(T* a, size_t i, size_t j) noexcept
{
    std::swap(a[2 * i], a[2 * j]);
    std::swap(a[2 * i + 1], a[2 * j + 1]);
}

// Bit reversal of M points with a counter that increments in reversed bit order.
template<typename T>
void BitReverse(T* a, size_t points) noexcept
{
    size_t r = 0;
    for (size_t i = 0; i < points; ++i)
    {
        if (i < r)
            SwapPoints(a, i, r);
        size_t bit = points >> 1;
        while (bit != 0 && (r & bit) != 0)
        {
            r ^= bit;
            bit >>= 1;
        }
        r |= bit;
    }
}

// Bit reversal of 2^bits points through a table that reverses tableBits ≥ bits/2 bits: the
// index is cut into a high half, an optional middle bit and a low half, each reversed alone.
template<typename T>
void BitReverseWithTable(T* a, int bits, const int* table, int tableBits) noexcept
{
    const int half = bits / 2;
    const int shift = tableBits - half;
    const size_t halfCount = size_t{1} << half;
    const int middleBits = bits - 2 * half;
    for (size_t middle = 0; middle < (size_t{1} << middleBits); ++middle)
    {
        for (size_t high = 0; high < halfCount; ++high)
        {
            const size_t reversedHigh = static_cast<size_t>(table[high]) >> shift;
            for (size_t low = 0; low < halfCount; ++low)
            {
                const size_t reversedLow = static_cast<size_t>(table[low]) >> shift;
                const size_t i = (((high << middleBits) | middle) << half) | low;
                const size_t r = (((reversedLow << middleBits) | middle) << half) | reversedHigh;
                if (i < r)
                    SwapPoints(a, i, r);
            }
        }
    }
}

// The real stage of a transform of n samples: the n/2-point complex transform of the even and
// odd samples packed as (re, im) is turned into the spectrum of the real signal, or back.
// weights(k, wkr, wki) gives ½(1 − sin(2πk/n)) and ½cos(2πk/n) for 1 ≤ k < n/4.
template<typename T, typename Weights>
void RealPostProcess(T* a, size_t n, Weights& weights) noexcept
{
    const size_t half = n / 2;
    for (size_t k = 1; k < n / 4; ++k)
    {
        T wkr;
        T wki;
        weights(k, wkr, wki);
        T* zk = a + 2 * k;
        T* zm = a + 2 * (half - k);
        const T dr = zk[0] - zm[0];
        const T di = zk[1] + zm[1];
        const T tr = wkr * dr - wki * di;
        const T ti = wkr * di + wki * dr;
        zk[0] -= tr;
        zk[1] -= ti;
        zm[0] += tr;
        zm[1] -= ti;
    }
}

// The inverse of RealPostProcess up to the factor 2 of the DC pair, which the caller handles.
template<typename T, typename Weights>
void RealPreProcess(T* a, size_t n, Weights& weights) noexcept
{
    const size_t half = n / 2;
    for (size_t k = 1; k < n / 4; ++k)
    {
        T wkr;
        T wki;
        weights(k, wkr, wki);
        T* zk = a + 2 * k;
        T* zm = a + 2 * (half - k);
        const T dr = zk[0] - zm[0];
        const T di = zk[1] + zm[1];
        const T tr = wkr * dr + wki * di;
        const T ti = wkr * di - wki * dr;
        zk[0] -= tr;
        zk[1] -= ti;
        zm[0] += tr;
        zm[1] -= ti;
    }
}

} // namespace Mirren::Audio::DSP::Algorithm::Detail
