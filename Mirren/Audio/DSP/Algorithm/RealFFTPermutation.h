// The bit-reversal permutation that puts the complex stages' output in natural order, in place.
// Internal to the transform sources.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

namespace Mirren::Audio::DSP::Algorithm::Detail
{

// Indices are cut into a high and a low part of this many bits around a middle part; the points
// whose index shares the middle part form a tile of 8 × 8, whose rows are runs of consecutive
// points, and its partner tile is the one of the reversed middle part.
inline constexpr int kTileBits = 3;

inline constexpr size_t kTile = size_t{1} << kTileBits;
inline constexpr size_t kReversed[kTile] = {0, 4, 2, 6, 1, 5, 3, 7};

// (high, low) of a tile that is its own partner whose point moves to a later index: each swap
// of such a tile, listed once, so that its loop has no data-dependent branch.
struct CTilePair
{
    size_t high;
    size_t low;
};

inline constexpr auto kOwnTilePairs = []
{
    constexpr size_t kCount = (kTile * kTile - kTile) / 2;
    std::array<CTilePair, kCount> pairs{};
    size_t next = 0;
    for (size_t high = 0; high < kTile; ++high)
    {
        for (size_t low = 0; low < kTile; ++low)
        {
            if (kReversed[low] > high)
                pairs[next++] = {high, low};
        }
    }
    return pairs;
}();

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

// Both values of a point move as one, in one register.
template<typename T>
void SwapPoints(T* a, size_t i, size_t j) noexcept
{
    T first[2];
    T second[2];
    std::memcpy(first, a + 2 * i, sizeof(first));
    std::memcpy(second, a + 2 * j, sizeof(second));
    std::memcpy(a + 2 * i, second, sizeof(second));
    std::memcpy(a + 2 * j, first, sizeof(first));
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
    const int middleBits = bits - 2 * kTileBits;
    const int highShift = bits - kTileBits;
    for (size_t middle = 0; middle < (size_t{1} << middleBits); ++middle)
    {
        const size_t reversedMiddle = ReverseBits(middle, middleBits);
        // The tile pair is swapped from its lower tile.
        if (reversedMiddle < middle)
            continue;
        const size_t base = middle << kTileBits;
        const size_t reversedBase = reversedMiddle << kTileBits;
        if (reversedMiddle == middle)
        {
            for (const CTilePair& pair : kOwnTilePairs)
                SwapPoints(a, (pair.high << highShift) | base | pair.low,
                           (kReversed[pair.low] << highShift) | base | kReversed[pair.high]);
            continue;
        }
        for (size_t high = 0; high < kTile; ++high)
        {
            const size_t row = (high << highShift) | base;
            const size_t reversedColumn = reversedBase | kReversed[high];
            for (size_t low = 0; low < kTile; ++low)
                SwapPoints(a, row | low, (kReversed[low] << highShift) | reversedColumn);
        }
    }
}

} // namespace Mirren::Audio::DSP::Algorithm::Detail
