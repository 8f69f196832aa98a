// Layer III joint stereo: mid/side, and intensity stereo above the last non-zero band of the
// right channel (MPEG-1 ratios and MPEG-2 scaled positions).
#include "Mirren/Audio/IO/Mp3Header.h"
#include "Mirren/Audio/IO/Mp3Layer3Granule.h"
#include "Mirren/Audio/IO/Mp3Tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Mirren::Audio
{

namespace
{

// Rebuilds left and right from a jointly coded pair of spectra, in place. ApplyMp3Stereo looks for
// the last non-zero band of the right channel, per window in short blocks: up to it the bands are
// mid/side or plain, and above it IntensityBand derives both channels from the left one, with the
// right channel's scale factors as positions. Both spectra must already be requantised and still
// be in band order, with the windows of a short band one after another, so this has to run before
// the transform reorders them.
constexpr float kInverseSqrt2 = 0.70710678118654752f;

struct CIntensityTables
{
    // MPEG-1: left and right factors of positions 0 to 6.
    float mpeg1[7][2];
    // MPEG-2: powers of the two intensity scales, 2^(-n/4) and 2^(-n/2), n from 0 to 31.
    float lsf[2][32];

    CIntensityTables()
    {
        for (unsigned p = 0; p < 7; ++p)
        {
            const double s = std::sin(p * std::numbers::pi / 12.0);
            const double c = std::cos(p * std::numbers::pi / 12.0);
            // This is tan / (1 + tan) written with sine and cosine, so position 6 needs no
            // infinite tangent. Position 0 gives all to the right, 3 gives 0.5 to each, and 6
            // gives all to the left.
            mpeg1[p][0] = static_cast<float>(s / (s + c));
            mpeg1[p][1] = static_cast<float>(c / (s + c));
        }
        for (unsigned n = 0; n < 32; ++n)
        {
            lsf[0][n] = static_cast<float>(std::pow(2.0, -0.25 * n));
            lsf[1][n] = static_cast<float>(std::pow(2.0, -0.5 * n));
        }
    }
};

const CIntensityTables& GetIntensityTables()
{
    static const CIntensityTables tables;
    return tables;
}

// Both inputs are read before either is written, as the result replaces them. The factor 1 /
// sqrt(2) keeps the energy of the pair: mid 1 and side 0 give 0.7071 in both channels.
void MidSide(float* left, float* right, unsigned count) noexcept
{
    for (unsigned i = 0; i < count; ++i)
    {
        const float mid = left[i];
        const float side = right[i];
        left[i] = (mid + side) * kInverseSqrt2;
        right[i] = (mid - side) * kInverseSqrt2;
    }
}

bool IsZero(const float* values, unsigned count) noexcept
{
    return std::all_of(values, values + count, [](float v) { return v == 0.0f; });
}

// Intensity stereo of one band, or mid/side (or nothing) when its position is the illegal one.
void IntensityBand(const CMp3Header& header, unsigned position, unsigned maxPosition,
                   unsigned compressBit, bool isMidSide, float* left, float* right,
                   unsigned count) noexcept
{
    const CIntensityTables& tables = GetIntensityTables();
    float leftFactor = 1.0f;
    float rightFactor = 1.0f;
    if (!header.isLsf)
    {
        // Position 7 marks a band without intensity in MPEG-1, and the table ends at 6, so the
        // check also guards the index.
        if (position >= 7)
        {
            if (isMidSide)
                MidSide(left, right, count);
            return;
        }
        leftFactor = tables.mpeg1[position][0];
        rightFactor = tables.mpeg1[position][1];
    }
    else
    {
        // In MPEG-2 the marker is the largest value of the width the factor was sent with. For a
        // width of 0 maxPosition is 0xFF, so position 0 counts as a real one.
        if (position == maxPosition)
        {
            if (isMidSide)
                MidSide(left, right, count);
            return;
        }
        const float* powers = tables.lsf[compressBit & 1];
        // Odd positions attenuate the left channel and even ones the right; the other keeps factor
        // 1. Position 3 uses step 2, so with scale 0 the left is multiplied by 2^(-0.5) = 0.7071.
        // Position 0 leaves both at full level.
        if ((position & 1) != 0)
            leftFactor = powers[std::min((position + 1) / 2, 31u)];
        else
            rightFactor = powers[std::min(position / 2, 31u)];
    }
    for (unsigned i = 0; i < count; ++i)
    {
        // The left channel carries the shared signal, so it is saved before it is overwritten.
        const float value = left[i];
        left[i] = value * leftFactor;
        right[i] = value * rightFactor;
    }
}

} // namespace

void ApplyMp3Stereo(const CMp3Header& header, const CMp3GranuleChannel& right,
                    const CMp3ScaleFactors& rightScale, unsigned intensityCompressBit,
                    CMp3Spectrum& left, CMp3Spectrum& rightSpectrum) noexcept
{
    const bool isMidSide = (header.modeExtension & 2) != 0;
    const bool isIntensity = (header.modeExtension & 1) != 0;
    // Mixing makes lines non-zero in both channels wherever either had one, so both take the
    // larger end.
    const unsigned end = std::max(left.nonZeroEnd, rightSpectrum.nonZeroEnd);
    left.nonZeroEnd = end;
    rightSpectrum.nonZeroEnd = end;
    float* l = left.values;
    float* r = rightSpectrum.values;
    if (!isIntensity)
    {
        if (isMidSide)
            MidSide(l, r, end);
        return;
    }
    const uint16_t* longBands = Mp3Tables::GetLongBands(header.rateTableIndex);
    const uint16_t* shortBands = Mp3Tables::GetShortBands(header.rateTableIndex);
    if (right.blockType != 2)
    {
        // Intensity starts above the band of the right channel's last non-zero line.
        unsigned firstIntensity = 0;
        // No early exit: a zero band may lie between non-zero ones, and the last non-zero band
        // decides. If the right channel is all zero, intensity starts at band 0.
        for (unsigned sfb = 0; sfb < 22; ++sfb)
            if (!IsZero(r + longBands[sfb], longBands[sfb + 1] - longBands[sfb]))
                firstIntensity = sfb + 1;
        for (unsigned sfb = 0; sfb < 22; ++sfb)
        {
            const unsigned start = longBands[sfb];
            const unsigned count = longBands[sfb + 1] - start;
            if (sfb < firstIntensity)
            {
                if (isMidSide)
                    MidSide(l + start, r + start, count);
                continue;
            }
            // Band 21 has no scale factor of its own and uses the position of band 20.
            const unsigned coded = std::min(sfb, 20u);
            IntensityBand(header, rightScale.longBands[coded], rightScale.longMax[coded],
                          intensityCompressBit, isMidSide, l + start, r + start, count);
        }
        // The whole spectrum may have been written, so the bound is set to its end; a bound that
        // is too high only costs the transform time.
        left.nonZeroEnd = 576;
        rightSpectrum.nonZeroEnd = 576;
        return;
    }
    unsigned firstShort = 0;
    if (right.isMixed)
    {
        // The long part of a mixed block keeps plain or mid/side coding.
        while (firstShort < 13 && shortBands[firstShort] * 3u < 36)
            ++firstShort;
        if (isMidSide)
            MidSide(l, r, shortBands[firstShort] * 3u);
    }
    // The windows are independent: each finds its own start of intensity, so one band can be
    // mid/side in one window and intensity in another.
    for (unsigned w = 0; w < 3; ++w)
    {
        unsigned firstIntensity = firstShort;
        for (unsigned sfb = firstShort; sfb < 13; ++sfb)
        {
            const unsigned width = shortBands[sfb + 1] - shortBands[sfb];
            if (!IsZero(r + shortBands[sfb] * 3 + w * width, width))
                firstIntensity = sfb + 1;
        }
        for (unsigned sfb = firstShort; sfb < 13; ++sfb)
        {
            const unsigned width = shortBands[sfb + 1] - shortBands[sfb];
            const unsigned start = shortBands[sfb] * 3 + w * width;
            if (sfb < firstIntensity)
            {
                if (isMidSide)
                    MidSide(l + start, r + start, width);
                continue;
            }
            // Short band 12 is not sent either and takes the position of band 11 in the same
            // window.
            const unsigned coded = std::min(sfb, 11u);
            IntensityBand(header, rightScale.shortBands[coded][w], rightScale.shortMax[coded],
                          intensityCompressBit, isMidSide, l + start, r + start, width);
        }
    }
    left.nonZeroEnd = 576;
    rightSpectrum.nonZeroEnd = 576;
}

} // namespace Mirren::Audio
