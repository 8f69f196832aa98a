// The bit-reversal permutation that puts the complex stages' output in natural order, in place.
// Internal to the transform sources.
#pragma once

#include <cstddef>
#include <utility>

namespace Mirren::Audio::DSP::Algorithm::Detail
{

// Indices are cut into a high and a low part of this many bits around a middle part; the points
// whose index shares the middle part form a tile of 8 × 8, whose rows are runs of consecutive
// points, and its partner tile is the one of the reversed middle part.
inline constexpr int kTileBits = 3;

inline int Log2(size_t n) noexcept
{
    int bits = 0;
    while ((size_t{1} << bits) < n)
        ++bits;
    return bits;
}

inline size_t ReverseBits(size_t x, int bits) noexcept
{
    size_t reversed = 0;
    for (int b = 0; b < bits; ++b, x >>= 1)
        reversed = (reversed << 1) | (x & 1u);
    return reversed;
}

template<typename T>
void SwapPoints(T* a, size_t i, size_t j) noexcept
{
    std::swap(a[2 * i], a[2 * j]);
    std::swap(a[2 * i + 1], a[2 * j + 1]);
}

// A counter that increments in reversed bit order, for the lengths below one tile pair.
template<typename T>
void BitReverseSmall(T* a, size_t points) noexcept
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

// Tile by tile, so that both tiles of a swap stay in the cache while their rows are used whole,
// however large the array.
template<typename T>
void BitReverse(T* a, size_t points) noexcept
{
    const int bits = Log2(points);
    if (bits < 2 * kTileBits)
    {
        BitReverseSmall(a, points);
        return;
    }
    constexpr size_t kTile = size_t{1} << kTileBits;
    constexpr size_t kReversed[kTile] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int middleBits = bits - 2 * kTileBits;
    const int highShift = bits - kTileBits;
    for (size_t middle = 0; middle < (size_t{1} << middleBits); ++middle)
    {
        const size_t reversedMiddle = ReverseBits(middle, middleBits);
        // The tile pair is swapped from its lower tile; a tile that is its own partner swaps
        // within itself.
        if (reversedMiddle < middle)
            continue;
        const bool isOwnPartner = reversedMiddle == middle;
        const size_t base = middle << kTileBits;
        const size_t reversedBase = reversedMiddle << kTileBits;
        for (size_t high = 0; high < kTile; ++high)
        {
            for (size_t low = 0; low < kTile; ++low)
            {
                const size_t i = (high << highShift) | base | low;
                const size_t r = (kReversed[low] << highShift) | reversedBase | kReversed[high];
                if (!isOwnPartner || i < r)
                    SwapPoints(a, i, r);
            }
        }
    }
}

} // namespace Mirren::Audio::DSP::Algorithm::Detail
