// Layer I and Layer II frames: bit allocation, scale factors (with Layer II's selection
// information), dequantisation of the subband samples, and their synthesis.
#include "Mirren/Audio/IO/Mp3FrameDecoder.h"

#include "Mirren/Audio/IO/Mp3BitReader.h"
#include "Mirren/Audio/IO/Mp3Header.h"
#include "Mirren/Audio/IO/Mp3Tables.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio
{

namespace
{

constexpr unsigned kLayer1Slots = 12;
constexpr unsigned kLayer2Slots = 36;

struct CScaleTable
{
    // 2^(1 - i/3): index 0 is 2.0; 63 is not a valid index but is decoded like the others.
    float values[64];

    CScaleTable()
    {
        // Three steps halve the value: index 3 gives 1.0, index 6 gives 0.5. With 64 entries, any
        // 6-bit scale factor is a valid subscript.
        for (unsigned i = 0; i < 64; ++i)
            values[i] = static_cast<float>(std::pow(2.0, 1.0 - i / 3.0));
    }
};

const float* GetScaleTable()
{
    // Built once, on the first call; the readers then hold the pointer in statics of their own.
    static const CScaleTable table;
    return table.values;
}

// A code of a quantiser with an odd number of levels, as a fraction of the scale factor.
float Dequantise(unsigned code, unsigned levels) noexcept
{
    // With 3 levels, codes 0, 1 and 2 give -2/3, 0 and 2/3: evenly spaced around zero.
    return (2.0f * static_cast<float>(code) - static_cast<float>(levels - 1)) /
           static_cast<float>(levels);
}

// First subband whose samples both channels share. Joint stereo gives 4, 8, 12 or 16 for
// extensions 0 to 3; the other modes give 32, so nothing is shared and mono never reaches the
// shared branches.
unsigned GetJointBound(const CMp3Header& header) noexcept
{
    return header.mode == 1 ? (header.modeExtension + 1) * 4 : 32;
}

[[nodiscard]] bool ReadLayer1(const CMp3Header& header, CMp3BitReader& bits,
                              float (*subbands)[kLayer2Slots][32]) noexcept
{
    static const float* const scaleTable = GetScaleTable();
    const unsigned channels = header.channels;
    const unsigned bound = std::min(GetJointBound(header), 32u);
    unsigned allocation[2][32]{};
    unsigned scale[2][32]{};
    for (unsigned sb = 0; sb < 32; ++sb)
    {
        for (unsigned ch = 0; ch < (sb < bound ? channels : 1); ++ch)
        {
            allocation[ch][sb] = bits.Get(4);
            if (allocation[ch][sb] == 15)
                return false;
        }
        // The single allocation read above the bound serves both channels; without the copy, the
        // second channel's scale factor would not be read and the bits after it would be
        // misaligned.
        if (sb >= bound)
            allocation[1][sb] = allocation[0][sb];
    }
    for (unsigned sb = 0; sb < 32; ++sb)
        for (unsigned ch = 0; ch < channels; ++ch)
            if (allocation[ch][sb] != 0)
                scale[ch][sb] = bits.Get(6);
    for (unsigned slot = 0; slot < kLayer1Slots; ++slot)
    {
        for (unsigned sb = 0; sb < 32; ++sb)
        {
            const unsigned coded = sb < bound ? channels : 1;
            for (unsigned ch = 0; ch < coded; ++ch)
            {
                // Allocation n means n + 1 bits: 1 gives 2-bit codes with 3 levels, 14 gives
                // 15-bit codes with 32767. Zero takes no bits from the stream.
                const unsigned width = allocation[ch][sb] == 0 ? 0 : allocation[ch][sb] + 1;
                const float value =
                    width == 0 ? 0.0f : Dequantise(bits.Get(width), (1u << width) - 1);
                subbands[ch][slot][sb] = value * scaleTable[scale[ch][sb]];
                // Above the bound both channels share the sample, each with its own scale.
                if (coded == 1 && channels == 2)
                    subbands[1][slot][sb] = value * scaleTable[scale[1][sb]];
            }
        }
    }
    return !bits.IsOverrun();
}

[[nodiscard]] bool ReadLayer2(const CMp3Header& header, CMp3BitReader& bits,
                              float (*subbands)[kLayer2Slots][32]) noexcept
{
    static const float* const scaleTable = GetScaleTable();
    const unsigned channels = header.channels;
    // The table is chosen by the bit rate per channel: 192 kbps in stereo looks up 96.
    const Mp3Tables::CLayer2Allocation& table = Mp3Tables::GetLayer2Allocation(
        header.isLsf, header.sampleRate, header.bitRateKbps / channels);
    const unsigned limit = table.subbandLimit;
    // The joint bound can lie above the last coded subband, so it is cut to the limit.
    const unsigned bound = std::min(GetJointBound(header), limit);
    unsigned classes[2][32]{}; // class number + 1, 0 when nothing is allocated
    for (unsigned sb = 0; sb < limit; ++sb)
    {
        for (unsigned ch = 0; ch < (sb < bound ? channels : 1); ++ch)
        {
            const unsigned allocation = bits.Get(table.allocationBits[sb]);
            // The class is stored plus one to keep 0 free for "nothing allocated"; GetQuantClass
            // below takes the one off again.
            classes[ch][sb] = allocation == 0 ? 0 : table.classes[sb][allocation] + 1u;
        }
        if (sb >= bound)
            classes[1][sb] = classes[0][sb];
    }
    // The selections of all subbands come before the first scale factor, hence a loop of their
    // own.
    unsigned selection[2][32]{};
    for (unsigned sb = 0; sb < limit; ++sb)
        for (unsigned ch = 0; ch < channels; ++ch)
            if (classes[ch][sb] != 0)
                selection[ch][sb] = bits.Get(2);
    unsigned scale[2][32][3]{};
    for (unsigned sb = 0; sb < limit; ++sb)
    {
        for (unsigned ch = 0; ch < channels; ++ch)
        {
            if (classes[ch][sb] == 0)
                continue;
            unsigned* parts = scale[ch][sb];
            // The selection tells which of the three parts of the frame share a scale factor, so
            // 18, 12, 6 or 12 bits are read for selections 0 to 3.
            switch (selection[ch][sb])
            {
            case 0:
                parts[0] = bits.Get(6);
                parts[1] = bits.Get(6);
                parts[2] = bits.Get(6);
                break;
            case 1:
                parts[0] = parts[1] = bits.Get(6);
                parts[2] = bits.Get(6);
                break;
            case 2:
                parts[0] = parts[1] = parts[2] = bits.Get(6);
                break;
            default:
                parts[0] = bits.Get(6);
                parts[1] = parts[2] = bits.Get(6);
                break;
            }
        }
    }
    for (unsigned granule = 0; granule < 12; ++granule)
    {
        // Granules 0 to 3 use the first scale factor, 4 to 7 the second, 8 to 11 the third.
        const unsigned part = granule / 4;
        for (unsigned sb = 0; sb < limit; ++sb)
        {
            const unsigned coded = sb < bound ? channels : 1;
            for (unsigned ch = 0; ch < coded; ++ch)
            {
                float values[3] = {0.0f, 0.0f, 0.0f};
                if (classes[ch][sb] != 0)
                {
                    const Mp3Tables::CQuantClass& quant =
                        Mp3Tables::GetQuantClass(classes[ch][sb] - 1);
                    unsigned codes[3];
                    if (quant.isGrouped)
                    {
                        // One number packs three codes as digits in base levels, the earliest
                        // sample lowest. With 3 levels, 14 unpacks to 2, 1, 1, since 2 + 1 × 3 + 1
                        // × 9 = 14.
                        unsigned group = bits.Get(quant.bits);
                        for (unsigned& code : codes)
                        {
                            code = group % quant.levels;
                            group /= quant.levels;
                        }
                    }
                    else
                    {
                        for (unsigned& code : codes)
                            code = bits.Get(quant.bits);
                    }
                    for (unsigned k = 0; k < 3; ++k)
                        values[k] = Dequantise(codes[k], quant.levels);
                }
                for (unsigned k = 0; k < 3; ++k)
                {
                    // Twelve granules of three samples fill slots 0 to 35.
                    subbands[ch][granule * 3 + k][sb] = values[k] * scaleTable[scale[ch][sb][part]];
                    // Above the bound the codes are read once, and the second channel applies its
                    // own scale factor to them.
                    if (coded == 1 && channels == 2)
                        subbands[1][granule * 3 + k][sb] =
                            values[k] * scaleTable[scale[1][sb][part]];
                }
            }
        }
    }
    return !bits.IsOverrun();
}

} // namespace

bool CMp3FrameDecoder::DecodeLayer12(const CMp3Header& header, const uint8_t* frame,
                                     unsigned frameBytes, float* pcm) noexcept
{
    CMp3BitReader bits(frame, frameBytes);
    // Passes over the 32 header bits and, when present, the 16 CRC bits, to stand at the first
    // allocation.
    bits.Skip(header.hasCrc ? 48 : 32);
    // Zeroed because ReadLayer2 writes only the subbands below its limit, while synthesis is
    // handed all 32.
    float subbands[2][kLayer2Slots][32]{};
    const bool isRead = header.layer == 1 ? ReadLayer1(header, bits, subbands)
                                          : ReadLayer2(header, bits, subbands);
    // Leaves before pcm or the synthesis history is touched; DecodeFrame then clears lastHeader,
    // so the next call searches afresh.
    if (!isRead)
        return false;
    const unsigned channels = header.channels;
    const unsigned slots = header.layer == 1 ? kLayer1Slots : kLayer2Slots;
    // A slot yields 32 samples per channel, interleaved with a stride of channels: in stereo, slot
    // 2 of the second channel starts at 2 × 32 × 2 + 1 = 129. Slots must go in time order, as the
    // synthesis builds on earlier ones. The totals are 12 × 32 = 384 and 36 × 32 = 1152, matching
    // samplesPerFrame.
    for (unsigned slot = 0; slot < slots; ++slot)
        for (unsigned ch = 0; ch < channels; ++ch)
            synthesis.Synthesize(ch, subbands[ch][slot], pcm + slot * 32 * channels + ch,
                                 channels);
    return true;
}

} // namespace Mirren::Audio
