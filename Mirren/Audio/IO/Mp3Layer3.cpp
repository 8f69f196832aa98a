// Layer III frames: side information and its checks, the bit reservoir, scale factors (MPEG-1
// and MPEG-2), Huffman decoding and requantisation; the later steps are in Mp3Layer3Stereo.cpp
// and Mp3Layer3Transform.cpp.
#include "Mirren/Audio/IO/Mp3FrameDecoder.h"

#include "Mirren/Audio/IO/Mp3BitReader.h"
#include "Mirren/Audio/IO/Mp3Header.h"
#include "Mirren/Audio/IO/Mp3Layer3Granule.h"
#include "Mirren/Audio/IO/Mp3Tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Mirren::Audio
{

namespace
{

// Turns one Layer III frame into interleaved PCM. DecodeLayer3 parses the side information, joins
// the frame's main data to bytes kept from earlier frames, and then, granule by granule, reads
// scale factors and Huffman codes per channel, scales the lines, applies joint stereo and runs the
// transform and the synthesis. Channels are taken in stream order, because the bit position of one
// follows from the length of the one before, and stereo has to wait until both spectra are scaled.
// The reservoir and the overlap carry over between calls, so frames must arrive in order.
constexpr unsigned kMaxBigValues = 288;
// The largest main data block: a reservoir and a free-format frame of 2303 bytes and padding.
constexpr size_t kMaxMainDataBytes = CMp3FrameDecoder::kMaxReservoirBytes + 2400;

// Bit widths of MPEG-1 scale factors, indexed by the 4-bit scalefacCompress: the first row serves
// the lower bands, the second the upper ones. A value of 11 gives 3 bits below and 1 bit above; a
// width of 0 means the factors are zero and take no bits.
constexpr uint8_t kSlen[2][16] = {
    {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
    {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3},
};

// Extra attenuation per long band, added to the scale factor before the multiplier is applied.
// Band 20 adds 2, which with a multiplier of 2 is 4 quarter steps, so the band is halved.
constexpr uint8_t kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

// MPEG-2 scale-factor counts of the four parts: per table (three plain, three for the right
// channel in intensity stereo) and block kind (long, short, mixed).
constexpr uint8_t kLsfBandCounts[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
    {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

// The largest escape: 15 plus 13 extra bits, 2^13 - 1 = 8191. The power table has one entry more
// than this, so ReadValue can index it without a check as long as linBits is at most 13.
constexpr unsigned kMaxQuantised = 15 + 8191;
// Above any position a 4-bit (or shorter) scale factor can hold.
constexpr uint8_t kNoIllegalPosition = 0xFF;

struct CPowerTable
{
    float values[kMaxQuantised + 1];

    CPowerTable()
    {
        for (unsigned i = 0; i <= kMaxQuantised; ++i)
            values[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
    }
};

// The table is built on the first call, and initialisation of a local static is thread-safe. It
// takes 8207 calls of pow, which is why it is kept for the life of the process.
const float* GetPowerTable()
{
    static const CPowerTable table;
    return table.values;
}

// 2^(quarterSteps / 4).
float QuarterPower(int quarterSteps) noexcept
{
    static constexpr float kRoots[4] = {1.0f, 1.18920711500272f, 1.41421356237310f,
                                        1.68179283050743f};
    // Splits the exponent into a whole power of two and a remainder from 0 to 3. The mask and the
    // arithmetic shift also work for negative steps: -6 gives remainder 2 and exponent -2, so
    // 1.41421 / 4 = 0.35355, which is 2^(-1.5).
    return std::ldexp(kRoots[quarterSteps & 3], quarterSteps >> 2);
}

// Reads fields strictly in stream order, so none may be moved or skipped. One channel of a granule
// takes 59 bits in MPEG-1 and 63 in MPEG-2; with the leading fields that fills the 17 or 32 bytes
// (MPEG-1) and 9 or 17 bytes (MPEG-2) that DecodeLayer3 hands over. Returns false on values that
// cannot be decoded.
[[nodiscard]] bool ReadSideInfo(const CMp3Header& header, CMp3BitReader& bits,
                                CMp3SideInfo& side) noexcept
{
    const unsigned channels = header.channels;
    if (header.isLsf)
    {
        side.mainDataBegin = bits.Get(8);
        bits.Skip(channels == 1 ? 1 : 2);
    }
    else
    {
        side.mainDataBegin = bits.Get(9);
        bits.Skip(channels == 1 ? 5 : 3);
        for (unsigned ch = 0; ch < channels; ++ch)
            side.scfsi[ch] = bits.Get(4);
    }
    const uint16_t* longBands = Mp3Tables::GetLongBands(header.rateTableIndex);
    const uint16_t* shortBands = Mp3Tables::GetShortBands(header.rateTableIndex);
    const unsigned granules = header.isLsf ? 1 : 2;
    for (unsigned gr = 0; gr < granules; ++gr)
    {
        for (unsigned ch = 0; ch < channels; ++ch)
        {
            CMp3GranuleChannel& gc = side.granules[gr][ch];
            gc.part23Bits = bits.Get(12);
            gc.bigValues = bits.Get(9);
            // Big values are counted in pairs, so 288 pairs are the whole 576 lines, while the
            // 9-bit field could say 511.
            if (gc.bigValues > kMaxBigValues)
                return false;
            gc.globalGain = bits.Get(8);
            gc.scalefacCompress = bits.Get(header.isLsf ? 9 : 4);
            // Both branches consume 22 bits, so the flags after them sit at the same place
            // whichever is taken.
            if (bits.GetFlag())
            {
                gc.blockType = bits.Get(2);
                // Block type 0 is expressed by a clear window flag, so it is not valid inside this
                // branch.
                if (gc.blockType == 0)
                    return false;
                // The flag is read first so that its bit is consumed for every block type; it
                // counts only for short blocks.
                gc.isMixed = bits.GetFlag() && gc.blockType == 2;
                gc.tableSelect[0] = bits.Get(5);
                gc.tableSelect[1] = bits.Get(5);
                gc.tableSelect[2] = 0;
                for (unsigned w = 0; w < 3; ++w)
                    gc.subblockGain[w] = bits.Get(3);
                // Only two regions are sent here. The second runs to the end of the spectrum,
                // which leaves the third empty, so its table 0 is never used for a pair.
                gc.region1Start = (gc.blockType == 2 && !gc.isMixed) ? shortBands[3] * 3u
                                                                     : longBands[8];
                gc.region2Start = 576;
            }
            else
            {
                gc.blockType = 0;
                gc.isMixed = false;
                for (unsigned r = 0; r < 3; ++r)
                    gc.tableSelect[r] = bits.Get(5);
                const unsigned region0Count = bits.Get(4);
                const unsigned region1Count = bits.Get(3);
                // The counts are stored less one, hence + 1 and + 2. The largest sum is 15 + 7 + 2
                // = 24, past the last band edge, so the index is held at 22.
                gc.region1Start = longBands[std::min(region0Count + 1, 22u)];
                gc.region2Start = longBands[std::min(region0Count + region1Count + 2, 22u)];
            }
            gc.hasPreflag = header.isLsf ? false : bits.GetFlag();
            gc.hasScalefacScale = bits.GetFlag();
            gc.count1Table = bits.Get(1);
        }
    }
    return !bits.IsOverrun();
}

// Fills the factors of one channel in MPEG-1 layout. Bands past the last coded one (21 long, 12
// short) get 0. On the second granule, scale must still hold the first granule's values, because
// groups marked in scfsi are left untouched.
void ReadMpeg1ScaleFactors(CMp3BitReader& bits, const CMp3GranuleChannel& gc, unsigned scfsi,
                           unsigned granule, CMp3ScaleFactors& scale) noexcept
{
    const unsigned slen1 = kSlen[0][gc.scalefacCompress & 15];
    const unsigned slen2 = kSlen[1][gc.scalefacCompress & 15];
    if (gc.blockType == 2)
    {
        unsigned firstShort = 0;
        if (gc.isMixed)
        {
            for (unsigned sfb = 0; sfb < 8; ++sfb)
                scale.longBands[sfb] = static_cast<uint8_t>(bits.Get(slen1));
            // The 8 long bands replace the short bands 0 to 2, so short factors start at band 3.
            firstShort = 3;
        }
        for (unsigned sfb = firstShort; sfb < 12; ++sfb)
            for (unsigned w = 0; w < 3; ++w)
                scale.shortBands[sfb][w] = static_cast<uint8_t>(bits.Get(sfb < 6 ? slen1 : slen2));
        for (unsigned w = 0; w < 3; ++w)
            scale.shortBands[12][w] = 0;
        return;
    }
    static constexpr unsigned kGroupStart[5] = {0, 6, 11, 16, 21};
    for (unsigned group = 0; group < 4; ++group)
    {
        // The second granule may reuse the first one's values of a group.
        if (granule == 1 && (scfsi & (8u >> group)) != 0)
            continue;
        for (unsigned sfb = kGroupStart[group]; sfb < kGroupStart[group + 1]; ++sfb)
            scale.longBands[sfb] = static_cast<uint8_t>(bits.Get(group < 2 ? slen1 : slen2));
    }
    scale.longBands[21] = 0;
}

// Splits scalefacCompress into four bit widths and a band-count table, reads the factors as one
// flat list, then spreads the list over long and short bands. It also reports the preflag, which
// MPEG-2 implies by the compress range instead of sending a bit.
void ReadLsfScaleFactors(CMp3BitReader& bits, const CMp3GranuleChannel& gc,
                         bool isIntensityRight, CMp3ScaleFactors& scale,
                         bool& hasPreflag) noexcept
{
    unsigned slen[4] = {0, 0, 0, 0};
    unsigned table = 0;
    const unsigned compress = gc.scalefacCompress;
    hasPreflag = false;
    if (!isIntensityRight)
    {
        if (compress < 400)
        {
            // The value packs the widths in mixed radix: 200 gives 200 >> 4 = 12, so 2 and 2, and
            // its low four bits are 8, so 2 and 0. The top case, 399, gives 4, 4, 3 and 3.
            slen[0] = (compress >> 4) / 5;
            slen[1] = (compress >> 4) % 5;
            slen[2] = (compress & 15) >> 2;
            slen[3] = compress & 3;
            table = 0;
        }
        else if (compress < 500)
        {
            const unsigned c = compress - 400;
            slen[0] = (c >> 2) / 5;
            slen[1] = (c >> 2) % 5;
            slen[2] = c & 3;
            table = 1;
        }
        else
        {
            const unsigned c = compress - 500;
            slen[0] = c / 3;
            slen[1] = c % 3;
            table = 2;
            hasPreflag = true;
        }
    }
    else
    {
        // The lowest bit is not part of the widths; it selects the intensity scale and is passed
        // on to ApplyMp3Stereo. The remaining 8 bits split again: c = 100 gives 100 / 36 = 2, then
        // 28 / 6 = 4 and 28 % 6 = 4.
        const unsigned c = compress >> 1;
        if (c < 180)
        {
            slen[0] = c / 36;
            slen[1] = (c % 36) / 6;
            slen[2] = (c % 36) % 6;
            table = 3;
        }
        else if (c < 244)
        {
            const unsigned d = c - 180;
            slen[0] = (d & 63) >> 4;
            slen[1] = (d & 15) >> 2;
            slen[2] = d & 3;
            table = 4;
        }
        else
        {
            const unsigned d = c - 244;
            slen[0] = d / 3;
            slen[1] = d % 3;
            table = 5;
        }
    }
    // Row of the band counts: 0 long, 1 short, 2 mixed. In all six tables the counts add up to 21,
    // 36 and 33, so the 40 entries of values and maxima are enough.
    const unsigned kind = gc.blockType == 2 ? (gc.isMixed ? 2 : 1) : 0;
    uint8_t values[40]{};
    uint8_t maxima[40]{};
    unsigned count = 0;
    for (unsigned part = 0; part < 4; ++part)
    {
        // A 9-bit compress value can ask for more than 4 bits; such a stream is corrupt.
        const unsigned width = std::min(slen[part], 8u);
        for (unsigned n = 0; n < kLsfBandCounts[table][kind][part] && count < 40; ++n, ++count)
        {
            values[count] = static_cast<uint8_t>(bits.Get(width));
            // A part sent with no bits has position 0 everywhere, which is a legal one.
            maxima[count] = width == 0 ? kNoIllegalPosition
                                       : static_cast<uint8_t>((1u << width) - 1);
        }
    }
    // Clears what an earlier granule left, including the bands that are not sent, such as long
    // band 21 and short band 12.
    scale = CMp3ScaleFactors{};
    unsigned next = 0;
    unsigned firstShort = 0;
    if (kind != 1)
    {
        // Mixed blocks send 6 long bands here, against 8 in MPEG-1; 6 + 9 short bands * 3 windows
        // makes the 33 values of the mixed row.
        const unsigned longCount = kind == 2 ? 6 : 21;
        for (unsigned sfb = 0; sfb < longCount; ++sfb, ++next)
        {
            scale.longBands[sfb] = values[next];
            scale.longMax[sfb] = maxima[next];
        }
        firstShort = 3;
    }
    if (kind != 0)
    {
        for (unsigned sfb = firstShort; sfb < 12; ++sfb)
        {
            for (unsigned w = 0; w < 3; ++w, ++next)
                scale.shortBands[sfb][w] = values[next];
            // One maximum serves all three windows, because a part never ends between the windows
            // of a band: past the long bands the counts are multiples of 3.
            scale.shortMax[sfb] = maxima[next - 1];
        }
    }
}

// The symbol at the top of word; used counts the bits it took. Every code fits the word.
inline unsigned DecodeSymbol(const Mp3Tables::CHuffmanDecodeTable& table, uint64_t word,
                             unsigned& used) noexcept
{
    uint32_t entry = table.entries[word >> (64 - table.rootBits)];
    used = 0;
    if ((entry & Mp3Tables::kSubtableFlag) != 0)
    {
        // Subtables index with at least one bit, so the shift stays below 64.
        used = table.rootBits;
        const uint32_t offset = (entry >> 8) & 0x7FFFFF;
        entry = table.entries[offset + ((word << used) >> (64 - (entry & 0xFF)))];
    }
    used += entry & 0xFF;
    return entry >> 8;
}

// A value of a pair with its escape bits and sign, read from word after used bits, as its
// magnitude to the power 4/3 with its sign.
inline float ReadValue(const float* power, uint64_t word, unsigned& used, unsigned magnitude,
                       unsigned linBits) noexcept
{
    // The test of linBits also avoids a shift by 64, which is undefined. In a table without escape
    // bits, 15 is a plain value.
    if (magnitude == 15 && linBits != 0)
    {
        magnitude += static_cast<unsigned>((word << used) >> (64 - linBits));
        used += linBits;
    }
    // Zero has no sign bit in the stream, so returning before the sign is read keeps the position
    // right.
    if (magnitude == 0)
        return 0.0f;
    const bool isNegative = ((word << used) >> 63) != 0;
    ++used;
    return isNegative ? -power[magnitude] : power[magnitude];
}

// The lines of one channel, each quantised value to the power 4/3 with its sign, unscaled;
// returns the end of the lines that were coded.
unsigned DecodeHuffman(CMp3BitReader& bits, size_t endBit, const CMp3GranuleChannel& gc,
                       float (&lines)[576]) noexcept
{
    static const float* const power = GetPowerTable();
    const unsigned bigEnd = std::min(gc.bigValues * 2, 576u);
    // Region ends are clamped to the big values and kept in ascending order, so i only moves
    // forward and a region that starts past bigEnd is empty.
    const unsigned regionEnd[3] = {std::min(gc.region1Start, bigEnd),
                                   std::min(std::max(gc.region2Start, gc.region1Start), bigEnd),
                                   bigEnd};
    unsigned i = 0;
    for (unsigned region = 0; region < 3; ++region)
    {
        const Mp3Tables::CHuffmanDecodeTable* table =
            Mp3Tables::GetPairTable(gc.tableSelect[region]);
        for (; i + 2 <= regionEnd[region]; i += 2)
        {
            // A region without a table takes no bits: its lines are zero.
            if (table == nullptr)
            {
                lines[i] = 0.0f;
                lines[i + 1] = 0.0f;
                continue;
            }
            // A pair with both escapes takes at most 19 + 2 * 14 bits, within one word.
            const uint64_t word = bits.PeekWord();
            unsigned used = 0;
            const unsigned symbol = DecodeSymbol(*table, word, used);
            lines[i] = ReadValue(power, word, used, symbol >> 4, table->linBits);
            lines[i + 1] = ReadValue(power, word, used, symbol & 15, table->linBits);
            bits.Skip(used);
        }
    }
    const Mp3Tables::CHuffmanDecodeTable& quad = Mp3Tables::GetQuadTable(gc.count1Table);
    while (i + 4 <= 576 && bits.GetPosition() < endBit)
    {
        const uint64_t word = bits.PeekWord();
        unsigned used = 0;
        const unsigned symbol = DecodeSymbol(quad, word, used);
        float values[4];
        // The four magnitudes are the symbol's bits from high to low: symbol 9 (binary 1001) gives
        // 1, 0, 0, 1, followed by two sign bits in the same order.
        for (unsigned k = 0; k < 4; ++k)
            values[k] = ReadValue(power, word, used, (symbol >> (3 - k)) & 1, 0);
        bits.Skip(used);
        // A quadruple that runs past the channel's bits is padding, not data.
        if (bits.GetPosition() > endBit)
            break;
        for (unsigned k = 0; k < 4; ++k)
            lines[i + k] = values[k];
        i += 4;
    }
    for (unsigned k = i; k < 576; ++k)
        lines[k] = 0.0f;
    return i;
}

// Scales the lines that DecodeHuffman left in the spectrum by each band's gain, in place.
void Requantise(const CMp3Header& header, const CMp3GranuleChannel& gc,
                const CMp3ScaleFactors& scale, bool hasPreflag, unsigned codedEnd,
                CMp3Spectrum& spectrum) noexcept
{
    const uint16_t* longBands = Mp3Tables::GetLongBands(header.rateTableIndex);
    const uint16_t* shortBands = Mp3Tables::GetShortBands(header.rateTableIndex);
    // Gains are counted in quarter powers of two, with a global gain of 210 as unity. One
    // scale-factor unit is 2 or 4 steps: gain 210, factor 3 and multiplier 2 give -6 steps, a gain
    // of 0.35355.
    const int base = static_cast<int>(gc.globalGain) - 210;
    const int multiplier = gc.hasScalefacScale ? 4 : 2;
    // Every line below codedEnd lies in a band scaled here; the lines above it are zero.
    auto scaleLines = [&](unsigned first, unsigned count, int quarterSteps) {
        const float gain = QuarterPower(quarterSteps);
        const unsigned end = std::min(first + count, 576u);
        for (unsigned i = first; i < end; ++i)
            spectrum.values[i] *= gain;
    };
    // An upper bound: lines below it may still be zero, but none above it is non-zero.
    // ApplyMp3Stereo and TransformMp3Granule rely on this to skip work.
    spectrum.nonZeroEnd = codedEnd;
    unsigned firstShort = 0;
    if (gc.blockType != 2 || gc.isMixed)
    {
        for (unsigned sfb = 0; sfb < 22; ++sfb)
        {
            // In a mixed block the first 36 lines, two subbands, are long; the rest is scaled per
            // window below.
            if (gc.isMixed && longBands[sfb] >= 36)
                break;
            if (longBands[sfb] >= codedEnd)
                break;
            const int pre = hasPreflag ? kPretab[sfb] : 0;
            scaleLines(longBands[sfb], longBands[sfb + 1] - longBands[sfb],
                       base - multiplier * (scale.longBands[sfb] + pre));
        }
        if (!gc.isMixed)
            return;
        while (firstShort < 13 && shortBands[firstShort] * 3u < 36)
            ++firstShort;
    }
    for (unsigned sfb = firstShort; sfb < 13; ++sfb)
    {
        const unsigned width = shortBands[sfb + 1] - shortBands[sfb];
        // Short band edges are given for one window, so the three windows of a band start at three
        // times the edge and lie one after another. ReorderShort interleaves them later, so this
        // scaling must come first.
        const unsigned start = shortBands[sfb] * 3u;
        if (start >= codedEnd)
            break;
        for (unsigned w = 0; w < 3; ++w)
        {
            scaleLines(start + w * width, width,
                       base - 8 * static_cast<int>(gc.subblockGain[w]) -
                           multiplier * scale.shortBands[sfb][w]);
        }
    }
}

} // namespace

// Returns the samples per channel written to pcm, 0 when the frame is well formed but its earlier
// main data is not at hand, and -1 when it is invalid. On -1 the reservoir and the overlap stay as
// they were, since the checks come before any change of state.
int CMp3FrameDecoder::DecodeLayer3(const CMp3Header& header, const uint8_t* frame,
                                   unsigned frameBytes, float* pcm) noexcept
{
    const unsigned channels = header.channels;
    // The side information follows the 4-byte header and, if present, the 2-byte CRC.
    const size_t sideStart = header.hasCrc ? 6 : 4;
    const size_t sideBytes = header.isLsf ? (channels == 1 ? 9 : 17) : (channels == 1 ? 17 : 32);
    if (frameBytes < sideStart + sideBytes)
        return -1;
    CMp3SideInfo side;
    CMp3BitReader sideBits(frame + sideStart, sideBytes);
    if (!ReadSideInfo(header, sideBits, side))
        return -1;
    const size_t frameMainBytes = frameBytes - sideStart - sideBytes;
    const unsigned granules = header.isLsf ? 1 : 2;
    size_t totalBits = 0;
    for (unsigned gr = 0; gr < granules; ++gr)
        for (unsigned ch = 0; ch < channels; ++ch)
            totalBits += side.granules[gr][ch].part23Bits;
    // The bits that the granules claim must fit in this frame's bytes plus those it borrows, which
    // bounds endBit for every channel decoded below.
    if (totalBits > (frameMainBytes + side.mainDataBegin) * 8)
        return -1;
    // Keeps the copies into the fixed mainData array within its size.
    if (frameMainBytes + kMaxReservoirBytes > kMaxMainDataBytes)
        return -1;
    uint8_t mainData[kMaxMainDataBytes];
    const uint8_t* frameMain = frame + sideStart + sideBytes;
    if (static_cast<unsigned>(reservoirBytes) < side.mainDataBegin)
    {
        // The frame's data starts before what was kept: no samples, but its bytes may serve
        // the frames that follow.
        std::memcpy(mainData, reservoir, static_cast<size_t>(reservoirBytes));
        std::memcpy(mainData + reservoirBytes, frameMain, frameMainBytes);
        KeepReservoir(mainData, static_cast<size_t>(reservoirBytes) + frameMainBytes, 0);
        return 0;
    }
    const size_t begin = side.mainDataBegin;
    // Takes the last begin bytes of the reservoir, so the main data starts at bit 0 of mainData.
    std::memcpy(mainData, reservoir + (static_cast<size_t>(reservoirBytes) - begin), begin);
    std::memcpy(mainData + begin, frameMain, frameMainBytes);
    const size_t mainBytes = begin + frameMainBytes;
    CMp3BitReader bits(mainData, mainBytes);
    // Declared outside the granule loop because the second granule of MPEG-1 may reuse the first
    // one's scale factors.
    CMp3ScaleFactors scale[2];
    CMp3Spectrum spectrum[2];
    float timeSlots[18][32];
    size_t position = 0;
    const bool isIntensity = header.mode == 1 && (header.modeExtension & 1) != 0;
    for (unsigned gr = 0; gr < granules; ++gr)
    {
        for (unsigned ch = 0; ch < channels; ++ch)
        {
            const CMp3GranuleChannel& gc = side.granules[gr][ch];
            bits.SetPosition(position);
            const size_t endBit = position + gc.part23Bits;
            bool hasPreflag = gc.hasPreflag;
            if (header.isLsf)
                ReadLsfScaleFactors(bits, gc, isIntensity && ch == 1, scale[ch], hasPreflag);
            else
                ReadMpeg1ScaleFactors(bits, gc, side.scfsi[ch], gr, scale[ch]);
            const unsigned codedEnd = DecodeHuffman(bits, endBit, gc, spectrum[ch].values);
            Requantise(header, gc, scale[ch], hasPreflag, codedEnd, spectrum[ch]);
            // The next channel starts where the side information says, even if decoding stopped
            // short of it or ran past it.
            position = endBit;
        }
        if (channels == 2 && header.mode == 1 && header.modeExtension != 0)
        {
            ApplyMp3Stereo(header, side.granules[gr][1], scale[1],
                           side.granules[gr][1].scalefacCompress & 1, spectrum[0], spectrum[1]);
        }
        // Runs only after stereo, which rewrites both spectra. timeSlots is shared by the
        // channels, so each must be synthesised before the next transform overwrites it.
        for (unsigned ch = 0; ch < channels; ++ch)
        {
            TransformMp3Granule(header, side.granules[gr][ch], spectrum[ch], overlap[ch],
                                timeSlots);
            // Samples are interleaved: in stereo, granule 1 of channel 1 starts at 576 * 2 + 1 =
            // 1153, and each time slot adds 32 samples per channel.
            float* out = pcm + static_cast<size_t>(gr) * 576 * channels + ch;
            for (unsigned t = 0; t < 18; ++t)
                synthesis.Synthesize(ch, timeSlots[t], out + t * 32 * channels, channels);
        }
    }
    // Bits used are rounded up to whole bytes: 1001 bits count as 126.
    KeepReservoir(mainData, mainBytes, (position + 7) / 8);
    return static_cast<int>(header.samplesPerFrame);
}

} // namespace Mirren::Audio
