// Layer III from spectrum to subband samples: short-block reordering, aliasing reduction, the
// IMDCT with its block windows and overlap-add, and the inversion of odd subbands.
#include "Mirren/Audio/IO/Mp3Header.h"
#include "Mirren/Audio/IO/Mp3Layer3Granule.h"
#include "Mirren/Audio/IO/Mp3Tables.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Mirren::Audio
{

namespace
{

// Turns the 576 lines of one channel into 18 time slots of 32 subband samples. TransformMp3Granule
// first puts short blocks into frequency order or runs the aliasing butterflies over long ones,
// then applies the IMDCT per subband, adds the half saved by the previous granule and saves the
// new second half. That overlap belongs to one channel and lives with the caller, so the granules
// of a channel must come in order. The constant tables are built once, on first use.
constexpr unsigned kLongColumnFloats = 20;

struct CTransformTables
{
    float aliasCs[8];
    float aliasCa[8];
    // Long IMDCT weights of input k for outputs 0 to 8 and 18 to 26 (column k, padded with
    // zeros to whole registers); the other 18 outputs follow by symmetry.
    alignas(16) float longCosines[18][kLongColumnFloats];
    float shortCosines[12][6];
    float windows[4][36];
    float shortWindow[12];

    CTransformTables()
    {
        static constexpr double kAliasCoefficients[8] = {-0.6,   -0.535,  -0.33,   -0.185,
                                                         -0.095, -0.041,  -0.0142, -0.0037};
        for (unsigned i = 0; i < 8; ++i)
        {
            // Makes cs * cs + ca * ca = 1, so a butterfly is a rotation and keeps the energy of
            // its two lines.
            const double root = std::sqrt(1.0 + kAliasCoefficients[i] * kAliasCoefficients[i]);
            aliasCs[i] = static_cast<float>(1.0 / root);
            aliasCa[i] = static_cast<float>(kAliasCoefficients[i] / root);
        }
        const double pi = std::numbers::pi;
        for (unsigned row = 0; row < 18; ++row)
        {
            // Rows 0 to 8 hold outputs 0 to 8, and rows 9 to 17 hold outputs 18 to 26.
            const unsigned i = row < 9 ? row : row + 9;
            for (unsigned k = 0; k < 18; ++k)
                longCosines[k][18] = longCosines[k][19] = 0.0f;
            for (unsigned k = 0; k < 18; ++k)
                longCosines[k][row] =
                    static_cast<float>(std::cos(pi / 72.0 * (2.0 * i + 19.0) * (2.0 * k + 1.0)));
        }
        for (unsigned i = 0; i < 12; ++i)
            for (unsigned k = 0; k < 6; ++k)
                shortCosines[i][k] =
                    static_cast<float>(std::cos(pi / 24.0 * (2.0 * i + 7.0) * (2.0 * k + 1.0)));
        for (unsigned i = 0; i < 36; ++i)
        {
            // The squares of entries i and i + 18 add up to 1, being a sine and a cosine of the
            // same angle, as overlap-add needs.
            const float normal = static_cast<float>(std::sin(pi / 36.0 * (i + 0.5)));
            windows[0][i] = normal;
            // Row 2 stays zero: short blocks go through InverseShort, which has its own 12-point
            // window.
            windows[2][i] = 0.0f;
            // Start block: long rise, flat top, short fall.
            windows[1][i] = i < 18   ? normal
                            : i < 24 ? 1.0f
                            : i < 30 ? static_cast<float>(std::sin(pi / 12.0 * (i - 18 + 0.5)))
                                     : 0.0f;
            // Stop block: short rise, flat top, long fall.
            windows[3][i] = i < 6    ? 0.0f
                            : i < 12 ? static_cast<float>(std::sin(pi / 12.0 * (i - 6 + 0.5)))
                            : i < 18 ? 1.0f
                                     : normal;
        }
        for (unsigned i = 0; i < 12; ++i)
            shortWindow[i] = static_cast<float>(std::sin(pi / 12.0 * (i + 0.5)));
    }
};

const CTransformTables& GetTables()
{
    static const CTransformTables tables;
    return tables;
}

// Changes a band from window after window to three neighbouring values per frequency, the layout
// InverseShort reads. With a width of 4 and start 0, frequency 2 of window 1 moves from index 6 to
// 7. A copy is needed because sources and targets overlap; lines before firstShort are left alone.
void ReorderShort(const uint16_t* shortBands, unsigned firstShort, float* values) noexcept
{
    float reordered[576];
    const unsigned first = shortBands[firstShort] * 3u;
    for (unsigned sfb = firstShort; sfb < 13; ++sfb)
    {
        const unsigned width = shortBands[sfb + 1] - shortBands[sfb];
        const unsigned start = shortBands[sfb] * 3u;
        for (unsigned w = 0; w < 3; ++w)
            for (unsigned f = 0; f < width; ++f)
                reordered[start + 3 * f + w] = values[start + w * width + f];
    }
    std::memcpy(values + first, reordered + first, (576 - first) * sizeof(float));
}

void ReduceAliasing(float* values, unsigned boundaries) noexcept
{
    const CTransformTables& tables = GetTables();
    for (unsigned sb = 1; sb <= boundaries; ++sb)
    {
        float* upper = values + 18 * sb;
        for (unsigned i = 0; i < 8; ++i)
        {
            const float below = upper[-1 - static_cast<int>(i)];
            const float above = upper[i];
            upper[-1 - static_cast<int>(i)] = below * tables.aliasCs[i] - above * tables.aliasCa[i];
            upper[i] = above * tables.aliasCs[i] + below * tables.aliasCa[i];
        }
    }
}

void InverseLong(const float* in, unsigned blockType, float* out) noexcept
{
    const CTransformTables& tables = GetTables();
    // The 18 sums stay in five registers while every input adds its column.
    __m128 sums[5] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(),
                      _mm_setzero_ps()};
    for (unsigned k = 0; k < 18; ++k)
    {
        const __m128 input = _mm_set1_ps(in[k]);
        const float* column = tables.longCosines[k];
        sums[0] = _mm_add_ps(sums[0], _mm_mul_ps(_mm_load_ps(column), input));
        sums[1] = _mm_add_ps(sums[1], _mm_mul_ps(_mm_load_ps(column + 4), input));
        sums[2] = _mm_add_ps(sums[2], _mm_mul_ps(_mm_load_ps(column + 8), input));
        sums[3] = _mm_add_ps(sums[3], _mm_mul_ps(_mm_load_ps(column + 12), input));
        sums[4] = _mm_add_ps(sums[4], _mm_mul_ps(_mm_load_ps(column + 16), input));
    }
    alignas(16) float half[kLongColumnFloats];
    for (unsigned v = 0; v < 5; ++v)
        _mm_store_ps(half + 4 * v, sums[v]);
    const float* window = tables.windows[blockType];
    for (unsigned i = 0; i < 9; ++i)
    {
        // Half the outputs come from symmetry before the window is applied: output 17 - i is the
        // negative of output i, and output 35 - i equals output 18 + i. So 18 sums give 36 values.
        out[i] = half[i] * window[i];
        out[17 - i] = -half[i] * window[17 - i];
        out[18 + i] = half[9 + i] * window[18 + i];
        out[35 - i] = half[9 + i] * window[35 - i];
    }
}

void InverseShort(const float* in, float* out) noexcept
{
    const CTransformTables& tables = GetTables();
    for (unsigned i = 0; i < 36; ++i)
        out[i] = 0.0f;
    for (unsigned w = 0; w < 3; ++w)
    {
        for (unsigned i = 0; i < 12; ++i)
        {
            float sum = 0.0f;
            for (unsigned k = 0; k < 6; ++k)
                sum += tables.shortCosines[i][k] * in[3 * k + w];
            // The three 12-point blocks start at 6, 12 and 18 and overlap by half, so they are
            // added into out. The first and last six outputs stay zero.
            out[6 + 6 * w + i] += sum * tables.shortWindow[i];
        }
    }
}

} // namespace

void TransformMp3Granule(const CMp3Header& header, const CMp3GranuleChannel& channel,
                         CMp3Spectrum& spectrum, float* overlap, float (*output)[32]) noexcept
{
    float* values = spectrum.values;
    unsigned active = 32;
    if (channel.blockType == 2)
    {
        const uint16_t* shortBands = Mp3Tables::GetShortBands(header.rateTableIndex);
        unsigned firstShort = 0;
        if (channel.isMixed)
            while (firstShort < 13 && shortBands[firstShort] * 3u < 36)
                ++firstShort;
        ReorderShort(shortBands, firstShort, values);
        // Just the boundary between the two long subbands is treated; pure short blocks get no
        // butterflies.
        if (channel.isMixed)
            ReduceAliasing(values, 1);
    }
    else
    {
        // Rounds up to whole subbands: an end of 100 gives 117 / 18 = 6, so subbands 0 to 5 hold
        // data, and after the butterflies subband 6 may as well, which makes 7 active.
        const unsigned used = std::min(32u, (spectrum.nonZeroEnd + 17) / 18);
        // The butterflies spread the last used subband into the next one.
        ReduceAliasing(values, std::min(used, 31u));
        active = std::min(32u, used + 1);
    }
    for (unsigned sb = 0; sb < 32; ++sb)
    {
        float* saved = overlap + 18 * sb;
        float result[18];
        if (sb >= active)
        {
            // The IMDCT of zeros is zero, so the output is what the last granule saved. The saved
            // half must still be cleared, or it would sound again in the next granule.
            for (unsigned i = 0; i < 18; ++i)
            {
                result[i] = saved[i];
                saved[i] = 0.0f;
            }
        }
        else
        {
            float block[36];
            // In a mixed block the first two subbands are long and use the normal window.
            const unsigned type = (channel.isMixed && sb < 2) ? 0 : channel.blockType;
            if (type == 2)
                InverseShort(values + 18 * sb, block);
            else
                InverseLong(values + 18 * sb, type, block);
            for (unsigned i = 0; i < 18; ++i)
            {
                // The first half is completed by the previous granule's second half, which is read
                // before it is replaced.
                result[i] = block[i] + saved[i];
                saved[i] = block[18 + i];
            }
        }
        const bool isOdd = (sb & 1) != 0;
        // Negates odd time slots of odd subbands, which undoes their reversed frequency order
        // before the synthesis filter.
        for (unsigned t = 0; t < 18; ++t)
            output[t][sb] = (isOdd && (t & 1) != 0) ? -result[t] : result[t];
    }
}

} // namespace Mirren::Audio
