// Polyphase synthesis: matrixing through a fast 32-point DCT-II (the 64 values of the standard's
// matrixing follow from its 32 by symmetry), then windowing of the history.
#include "Mirren/Audio/IO/Mp3Synthesis.h"

#include "Mirren/Audio/IO/Mp3Tables.h"

#include <emmintrin.h>

#include <cmath>
#include <numbers>

namespace Mirren::Audio
{

namespace
{

// The factors 1 / (2 cos((2n + 1)π / 2N)) of each halving step, N = 32, 16, 8, 4, 2.
struct CDctFactors
{
    float factors[5][16];

    CDctFactors()
    {
        for (unsigned level = 0; level < 5; ++level)
        {
            const unsigned size = 32u >> level;
            for (unsigned n = 0; n < size / 2; ++n)
                factors[level][n] = static_cast<float>(
                    0.5 / std::cos((2.0 * n + 1.0) * std::numbers::pi / (2.0 * size)));
        }
    }
};

const CDctFactors& GetDctFactors()
{
    static const CDctFactors factors;
    return factors;
}

// Unnormalised DCT-II, out[k] = sum of in[n] cos((2n + 1)kπ / 2N), by halving: the even
// outputs are the DCT of the folded sums, the odd ones pairwise sums of the DCT of the scaled
// differences.
// Inlined whole into the caller: the halves are too small to pay for calls.
template<unsigned N>
[[gnu::always_inline]] inline void Dct(const float* in, float* out,
                                       const CDctFactors& tables) noexcept
{
    if constexpr (N == 1)
    {
        out[0] = in[0];
    }
    else
    {
        constexpr unsigned kHalf = N / 2;
        constexpr unsigned kLevel = N == 32 ? 0 : N == 16 ? 1 : N == 8 ? 2 : N == 4 ? 3 : 4;
        const float* factors = tables.factors[kLevel];
        float sums[kHalf];
        float differences[kHalf];
        for (unsigned n = 0; n < kHalf; ++n)
        {
            sums[n] = in[n] + in[N - 1 - n];
            differences[n] = (in[n] - in[N - 1 - n]) * factors[n];
        }
        float even[kHalf];
        float odd[kHalf];
        Dct<kHalf>(sums, even, tables);
        Dct<kHalf>(differences, odd, tables);
        for (unsigned k = 0; k < kHalf; ++k)
        {
            out[2 * k] = even[k];
            out[2 * k + 1] = odd[k] + (k + 1 < kHalf ? odd[k + 1] : 0.0f);
        }
    }
}

} // namespace

void CMp3Synthesis::Reset() noexcept
{
    for (auto& channel : history)
        for (float& value : channel)
            value = 0.0f;
    offset[0] = 0;
    offset[1] = 0;
}

void CMp3Synthesis::Synthesize(unsigned channel, const float* subbands, float* output,
                               size_t outputStride) noexcept
{
    static const CDctFactors& dctFactors = GetDctFactors();
    static const float* const window = Mp3Tables::GetSynthesisWindow();
    float dctOut[32];
    Dct<32>(subbands, dctOut, dctFactors);
    float* v = history[channel];
    unsigned& start = offset[channel];
    start = (start + 1024 - 64) & 1023;
    float* newest = v + start;
    // V[i] = cos((16 + i)(2k + 1)π/64) applied to the subbands, read off the DCT.
    for (unsigned i = 0; i < 16; ++i)
        newest[i] = dctOut[16 + i];
    newest[16] = 0.0f;
    for (unsigned i = 17; i < 48; ++i)
        newest[i] = -dctOut[48 - i];
    for (unsigned i = 48; i < 64; ++i)
        newest[i] = -dctOut[i - 48];
    // start is a multiple of 64, so each run of 32 history values is contiguous. Four outputs
    // at a time keep their sum in a register over the eight window taps.
    for (unsigned j = 0; j < 32; j += 4)
    {
        __m128 sum = _mm_setzero_ps();
        for (unsigned i = 0; i < 8; ++i)
        {
            const float* first = v + ((start + 128 * i) & 1023) + j;
            const float* second = v + ((start + 128 * i + 96) & 1023) + j;
            const float* firstWindow = window + 64 * i + j;
            const float* secondWindow = firstWindow + 32;
            sum = _mm_add_ps(sum, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(first),
                                                        _mm_loadu_ps(firstWindow)),
                                             _mm_mul_ps(_mm_loadu_ps(second),
                                                        _mm_loadu_ps(secondWindow))));
        }
        alignas(16) float sums[4];
        _mm_store_ps(sums, sum);
        for (unsigned k = 0; k < 4; ++k)
            output[(j + k) * outputStride] = sums[k];
    }
}

} // namespace Mirren::Audio
