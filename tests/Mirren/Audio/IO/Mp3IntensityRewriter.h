// Turns a joint-stereo MPEG-2 or MPEG-2.5 Layer III stream into a valid intensity-stereo one,
// as no encoder at hand writes it: the right channel's scale factors are written again with the
// intensity tables (chosen positions, bands without intensity and both intensity scales), the
// Huffman data of both channels is kept bit for bit, and each frame is written at 160 kbit/s
// with its own main data, so that nothing comes from the reservoir. Short blocks can become
// mixed blocks; the left channel's scale factors are then rearranged too.
#pragma once

#include "Mirren/Audio/IO/Mp3Header.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::Test
{

class CMp3BitCursor
{
public:
    CMp3BitCursor(const std::vector<uint8_t>& bytes, size_t bit) : data(bytes), position(bit) {}

    unsigned Get(unsigned count)
    {
        unsigned value = 0;
        for (unsigned i = 0; i < count; ++i, ++position)
        {
            const size_t byte = position >> 3;
            const unsigned bit = byte < data.size() ? (data[byte] >> (7 - (position & 7))) & 1 : 0;
            value = (value << 1) | bit;
        }
        return value;
    }

    [[nodiscard]] size_t GetPosition() const { return position; }

private:
    const std::vector<uint8_t>& data;
    size_t position;
};

class CMp3BitWriter
{
public:
    void Put(unsigned value, unsigned count)
    {
        for (unsigned i = count; i-- > 0;)
        {
            if ((size & 7) == 0)
                bytes.push_back(0);
            if (((value >> i) & 1) != 0)
                bytes.back() = static_cast<uint8_t>(bytes.back() | (0x80u >> (size & 7)));
            ++size;
        }
    }

    std::vector<uint8_t> bytes;
    size_t size = 0;
};

struct CMp3IntensityOptions
{
    unsigned modeExtension = 1; // 1 intensity, 3 intensity and mid/side
    bool makeMixed = false;
    unsigned seed = 1;
};

struct CMp3IntensityStream
{
    std::vector<uint8_t> bytes;
    unsigned frames = 0;
    unsigned shortGranules = 0;
    unsigned mixedGranules = 0;
    bool isValid = false;
};

namespace Mp3IntensityRewriterDetail
{

// Scale-factor counts per part of the plain MPEG-2 tables: long, short and mixed blocks.
constexpr uint8_t kPlainCounts[3][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
};
// The right channel's first intensity table (int_scalefac_compress below 180).
constexpr uint8_t kIntensityCounts[3][3] = {{7, 7, 7}, {12, 12, 12}, {6, 15, 12}};

// Bits of the side-information fields of one channel, with and without window switching.
constexpr unsigned kFieldWidths[2][16] = {{12, 9, 8, 9, 1, 2, 1, 5, 5, 3, 3, 3, 1, 1, 0, 0},
                                          {12, 9, 8, 9, 1, 5, 5, 5, 4, 3, 1, 1, 0, 0, 0, 0}};

struct CGranule
{
    unsigned fields[16]{}; // the side-information fields in stream order
    unsigned part23Bits = 0;
    unsigned scalefacCompress = 0;
    bool isShort = false;
};

inline void PlainSlen(unsigned compress, unsigned& table, unsigned (&slen)[4])
{
    if (compress < 400)
    {
        table = 0;
        slen[0] = (compress >> 4) / 5;
        slen[1] = (compress >> 4) % 5;
        slen[2] = (compress & 15) >> 2;
        slen[3] = compress & 3;
    }
    else if (compress < 500)
    {
        table = 1;
        const unsigned c = compress - 400;
        slen[0] = (c >> 2) / 5;
        slen[1] = (c >> 2) % 5;
        slen[2] = c & 3;
        slen[3] = 0;
    }
    else
    {
        table = 2;
        const unsigned c = compress - 500;
        slen[0] = c / 3;
        slen[1] = c % 3;
        slen[2] = 0;
        slen[3] = 0;
    }
}

// An intensity position of a band sent with slen bits, kept to the values mpg123 reads as the
// standard does: mpg123 marks position 7 as the one without intensity at every sampling
// frequency (where the standard marks the largest value of the band's slen), and it reads the
// positions of a mixed block's short bands two entries further on (as if the long part held
// eight). So 7 is written only with 3 bits, where it is the largest value, the largest value
// of other lengths never, and a mixed block's short bands all get position 0.
template <typename TNext>
unsigned PickPosition(unsigned slen, bool isMixedShortPart, TNext& next)
{
    if (isMixedShortPart || slen == 0)
        return 0;
    if (slen == 3)
        return next(4) == 0 ? 7 : next(8);
    const unsigned value = next((1u << slen) - 1);
    return value == 7 ? 6 : value;
}

} // namespace Mp3IntensityRewriterDetail

[[nodiscard]] inline CMp3IntensityStream RewriteForIntensity(const std::vector<uint8_t>& input,
                                                              const CMp3IntensityOptions& options)
{
    using namespace Mp3IntensityRewriterDetail;
    CMp3IntensityStream stream;
    std::vector<uint8_t> mainStream; // the main data of every frame, in order
    uint32_t random = options.seed * 2654435761u + 1;
    auto next = [&random](unsigned range) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % range;
    };
    size_t position = 0;
    while (position + 4 <= input.size() && IsValidMp3Header(input.data() + position))
    {
        const CMp3Header header = ParseMp3Header(input.data() + position);
        const unsigned frameBytes = GetMp3FrameBytes(header, 0);
        if (!header.isLsf || header.layer != 3 || header.mode != 1 || header.hasCrc ||
            frameBytes < 21 || position + frameBytes > input.size())
            return stream;
        const size_t sideBit = (position + 4) * 8;
        CMp3BitCursor side(input, sideBit);
        const unsigned mainDataBegin = side.Get(8);
        side.Get(2);
        CGranule granules[2];
        for (CGranule& granule : granules)
        {
            for (unsigned f = 0; f < 5; ++f)
                granule.fields[f] = side.Get(kFieldWidths[0][f]);
            const unsigned kind = granule.fields[4] != 0 ? 0 : 1;
            for (unsigned f = 5; f < 16 && kFieldWidths[kind][f] != 0; ++f)
                granule.fields[f] = side.Get(kFieldWidths[kind][f]);
            granule.part23Bits = granule.fields[0];
            granule.scalefacCompress = granule.fields[3];
            granule.isShort = kind == 0 && granule.fields[5] == 2;
        }
        const size_t frameMainStart = mainStream.size();
        mainStream.insert(mainStream.end(), input.begin() + static_cast<ptrdiff_t>(position + 21),
                          input.begin() + static_cast<ptrdiff_t>(position + frameBytes));
        if (mainDataBegin > frameMainStart)
            return stream;
        size_t bit = (frameMainStart - mainDataBegin) * 8;
        const bool isShort = granules[0].isShort && granules[1].isShort;
        // Only where both regions of the big values use one table, or all big values lie below
        // 36 lines, so that the region boundary a mixed block moves leaves the Huffman data as
        // it was.
        auto isMixable = [](const CGranule& granule) {
            return granule.fields[6] == 0 &&
                   (granule.fields[7] == granule.fields[8] || granule.fields[1] * 2 <= 36);
        };
        const bool isMixed =
            options.makeMixed && isShort && isMixable(granules[0]) && isMixable(granules[1]);
        stream.shortGranules += isShort ? 1 : 0;
        stream.mixedGranules += isMixed ? 1 : 0;
        CMp3BitWriter main;
        unsigned newPart23[2] = {0, 0};
        unsigned newCompress[2] = {granules[0].scalefacCompress, 0};
        for (unsigned ch = 0; ch < 2; ++ch)
        {
            const CGranule& granule = granules[ch];
            const size_t start = main.size;
            CMp3BitCursor cursor(mainStream, bit);
            unsigned table = 0;
            unsigned slen[4] = {0, 0, 0, 0};
            PlainSlen(granule.scalefacCompress, table, slen);
            const unsigned kind = granule.isShort ? (granule.fields[6] != 0 ? 2 : 1) : 0;
            std::vector<unsigned> values;
            std::vector<unsigned> widths;
            for (unsigned part = 0; part < 4; ++part)
                for (unsigned n = 0; n < kPlainCounts[table][kind][part]; ++n)
                {
                    values.push_back(cursor.Get(slen[part]));
                    widths.push_back(slen[part]);
                }
            if (ch == 0)
            {
                // A mixed block's first part holds 6 long bands instead of 3 short ones.
                const size_t dropped = (isMixed && kind == 1) ? 3 : 0;
                for (size_t i = 0; i < values.size(); ++i)
                    if (i < 6 || i >= 6 + dropped)
                        main.Put(values[i], widths[i]);
            }
            else
            {
                const unsigned newKind = isMixed ? 2 : kind;
                unsigned newSlen[3];
                for (unsigned& s : newSlen)
                    s = next(6);
                newSlen[0] = std::min(newSlen[0], 4u);
                unsigned index = 0;
                for (unsigned part = 0; part < 3; ++part)
                    for (unsigned n = 0; n < kIntensityCounts[newKind][part]; ++n, ++index)
                    {
                        const bool isMixedShortPart = newKind == 2 && index >= 6;
                        main.Put(PickPosition(newSlen[part], isMixedShortPart, next),
                                 newSlen[part]);
                    }
                const unsigned compress = newSlen[0] * 36 + newSlen[1] * 6 + newSlen[2];
                newCompress[1] = compress * 2 + next(2);
            }
            const size_t huffmanStart = cursor.GetPosition();
            const size_t end = bit + granule.part23Bits;
            if (huffmanStart > end)
                return stream;
            CMp3BitCursor huffman(mainStream, huffmanStart);
            for (size_t left = end - huffmanStart; left > 0;)
            {
                const unsigned count = static_cast<unsigned>(std::min<size_t>(left, 16));
                main.Put(huffman.Get(count), count);
                left -= count;
            }
            newPart23[ch] = static_cast<unsigned>(main.size - start);
            bit = end;
        }
        // The new frame: 160 kbit/s, no padding, the chosen mode extension, no reservoir.
        const size_t frameStart = stream.bytes.size();
        stream.bytes.insert(stream.bytes.end(), input.begin() + static_cast<ptrdiff_t>(position),
                            input.begin() + static_cast<ptrdiff_t>(position + 4));
        uint8_t* newHeader = stream.bytes.data() + frameStart;
        newHeader[2] = static_cast<uint8_t>((14u << 4) | (newHeader[2] & 0x0C));
        newHeader[3] = static_cast<uint8_t>((newHeader[3] & 0xCF) | (options.modeExtension << 4));
        const unsigned newFrameBytes = GetMp3FrameBytes(ParseMp3Header(newHeader), 0);
        if (newPart23[0] > 4095 || newPart23[1] > 4095 || 21 + main.bytes.size() > newFrameBytes)
            return stream;
        CMp3BitWriter sideWriter;
        sideWriter.Put(0, 8);
        sideWriter.Put(0, 2);
        for (unsigned ch = 0; ch < 2; ++ch)
        {
            CGranule granule = granules[ch];
            granule.fields[0] = newPart23[ch];
            granule.fields[3] = newCompress[ch];
            if (isMixed)
                granule.fields[6] = 1;
            const unsigned kind = granule.fields[4] != 0 ? 0 : 1;
            for (unsigned f = 0; f < 16 && kFieldWidths[kind][f] != 0; ++f)
                sideWriter.Put(granule.fields[f], kFieldWidths[kind][f]);
        }
        stream.bytes.insert(stream.bytes.end(), sideWriter.bytes.begin(), sideWriter.bytes.end());
        stream.bytes.insert(stream.bytes.end(), main.bytes.begin(), main.bytes.end());
        stream.bytes.resize(frameStart + newFrameBytes, 0);
        ++stream.frames;
        position += frameBytes;
    }
    stream.isValid = stream.frames > 0;
    return stream;
}

} // namespace Mirren::Audio::Test
