// The FLAC decoder's four-wide paths against its scalar ones on the same streams, sample for
// sample: files from the flac tool over every LPC order from 1 to 12 and the FIXED orders, 8-,
// 16- and 24-bit samples (32- and 64-bit sums), every stereo decorrelation, and blocks and
// partitions whose lengths are no multiple of four; and hand-made frames whose predictions
// overflow, where both paths must still wrap alike.
#include "Mirren/Audio/IO/FlacCpuFeatures.h"
#include "Mirren/Audio/IO/FlacDecoder.h"

#include "FlacTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

namespace
{

#define MIRREN_SKIP_WITHOUT_SSE41()                                                                \
    do                                                                                             \
    {                                                                                              \
        if (!::Mirren::Audio::GetFlacCpuFeatures().hasSse41)                                       \
            GTEST_SKIP() << "the processor has no SSE4.1: there is only the scalar path";          \
    } while (false)

// The numbers after each "key=" in the flac tool's analysis.
[[nodiscard]] std::set<std::string> AnalysisValues(const std::string& text, const std::string& key)
{
    std::set<std::string> values;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
    {
        const size_t start = at + key.size();
        values.insert(text.substr(start, text.find_first_of("\t\n", start) - start));
    }
    return values;
}

// The stereo test signal, then 1.5 s of six tones (five on the second channel), where the highest
// LPC orders pay, and a slow low sweep, where the highest FIXED orders do.
[[nodiscard]] bool MakeTonalSignal(const CScratchFolder& folder, unsigned bitsPerSample,
                                   unsigned channels, const std::string& wavPath)
{
    const std::string mixed = folder.File("mixed-signal.wav");
    const std::string six = folder.File("six-tones.wav");
    const std::string tones = folder.File("tones.wav");
    const std::string sweep = folder.File("sweep.wav");
    return MakeFlacTestSignal(folder, bitsPerSample, channels, 44100, mixed) &&
           RunQuietly("sox -R -n -r 44100 -b " + std::to_string(bitsPerSample) + " -c 6 " +
                      (bitsPerSample > 8 ? "-e signed-integer '" : "'") + six +
                      "' synth 1.5 sine 300 sine 1100 sine 2500 sine 4200 sine 6100 sine 7700 "
                      "vol 0.15") &&
           RunQuietly("sox -R '" + six + "' '" + tones + "' remix " +
                      (channels == 1 ? "1-6" : "1-6 2-6")) &&
           RunQuietly("sox -R -n -r 44100 -b " + std::to_string(bitsPerSample) + " -c " +
                      std::to_string(channels) +
                      (bitsPerSample > 8 ? " -e signed-integer '" : " '") + sweep +
                      "' synth 1 sine 40-400 vol 0.8") &&
           RunQuietly("sox '" + mixed + "' '" + tones + "' '" + sweep + "' '" + wavPath + "'");
}

// Both paths decode the stream; the vector one is the one Open chose.
void ExpectPathsAgree(const std::vector<uint8_t>& bytes)
{
    CMemoryFile file;
    file.bytes = bytes;
    const std::unique_ptr<CFlacDecoder> decoder =
        CFlacDecoder::Open(&CMemoryFile::Read, &CMemoryFile::Seek, &file);
    ASSERT_TRUE(decoder);
    EXPECT_TRUE(decoder->UsesVectorPaths());
    const CFlacDecoded vector = DecodeFlacBytes(bytes);
    const CFlacDecoded scalar = DecodeFlacBytes(bytes, true);
    ASSERT_TRUE(scalar.isOpened);
    ASSERT_GT(scalar.frames, 0u);
    EXPECT_EQ(vector.frames, scalar.frames);
    EXPECT_TRUE(vector.samples == scalar.samples);
}

// A frame of blockSize frames (an 8-bit block size field, the stream's rate) whose sub-frames
// are FIXED or LPC of the given order with random warm-up samples, LPC coefficients of 15 bits
// and shift, and raw 20-bit residuals: the predictions leave every sample range and wrap.
[[nodiscard]] std::vector<uint8_t> OverflowingPredictedFrame(uint32_t number, uint32_t blockSize,
                                                             unsigned bitsPerSample,
                                                             unsigned channels, uint32_t assignment,
                                                             bool isFixed, unsigned order,
                                                             std::mt19937& random)
{
    constexpr uint32_t kSizeCodes[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                                       0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 6};
    CBitWriter writer;
    writer.PutBits(0xFFF8, 16);
    writer.PutBits(0x60, 8);
    writer.PutBits((assignment << 4) | (kSizeCodes[bitsPerSample] << 1), 8);
    writer.PutBits(number, 8);
    writer.PutBits(blockSize - 1, 8);
    writer.PutBits(Crc(writer.bytes, 0x07, 8), 8);
    for (unsigned channel = 0; channel < channels; ++channel)
    {
        const bool isSide = (assignment == 8 && channel == 1) ||
                            (assignment == 9 && channel == 0) || (assignment == 10 && channel == 1);
        const unsigned width = bitsPerSample + (isSide ? 1 : 0);
        writer.PutBits((isFixed ? 8 + order : 32 + order - 1) << 1, 8);
        for (unsigned index = 0; index < order; ++index)
            writer.PutBits(static_cast<uint32_t>(random()), width);
        if (!isFixed)
        {
            writer.PutBits(14, 4); // 15-bit coefficients
            writer.PutBits(random() % 16, 5);
            for (unsigned index = 0; index < order; ++index)
                writer.PutBits(static_cast<uint32_t>(random()), 15);
        }
        writer.PutBits(0, 2);
        writer.PutBits(0, 4);
        writer.PutBits(15, 4); // escaped
        writer.PutBits(20, 5);
        for (uint32_t index = order; index < blockSize; ++index)
            writer.PutBits(static_cast<uint32_t>(random()), 20);
    }
    writer.Align();
    writer.PutBits(Crc(writer.bytes, 0x8005, 16), 16);
    return writer.bytes;
}

} // namespace

TEST(FlacVectorPathTest, DecodesTheFlacToolsFilesAsTheScalarPathDoes)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    MIRREN_SKIP_WITHOUT_SSE41();
    // Each LPC order up to 12 as the highest, in odd blocks of one partition each; partitions
    // of 9 residuals, across the groups of four; FIXED orders only.
    std::vector<std::string> options;
    for (int order = 1; order <= 12; ++order)
        options.push_back("-b 1001 -e -l " + std::to_string(order));
    options.push_back("-b 576 -l 8 -r 6 -e");
    options.push_back("-b 1001 -l 0");
    std::set<std::string> fixedOrders;
    for (const unsigned bits : {8u, 16u, 24u})
    {
        for (const unsigned channels : {1u, 2u})
        {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels");
            const CScratchFolder folder;
            const std::string wavPath = folder.File("source.wav");
            const std::string flacPath = folder.File("encoded.flac");
            ASSERT_TRUE(MakeTonalSignal(folder, bits, channels, wavPath));
            std::set<std::string> lpcOrders;
            std::set<std::string> assignments;
            for (const std::string& option : options)
            {
                SCOPED_TRACE(option);
                ASSERT_TRUE(RunQuietly("flac -s -f " + option + " '" + wavPath + "' -o '" +
                                       flacPath + "'"));
                const std::string analysis = FlacAnalysis(flacPath);
                lpcOrders.merge(AnalysisValues(analysis, "type=LPC\torder="));
                fixedOrders.merge(AnalysisValues(analysis, "type=FIXED\torder="));
                assignments.merge(AnalysisValues(analysis, "channel_assignment="));
                const std::vector<uint8_t> bytes = ReadFileBytes(flacPath);
                ExpectPathsAgree(bytes);
                // And both are the flac tool's.
                EXPECT_TRUE(DecodeFlacBytes(bytes).samples ==
                            ToExpectedFloats(DecodeWithFlacTool(flacPath, bits), bits));
            }
            // The files cover what the paths must agree on.
            for (int order = 1; order <= 12; ++order)
                EXPECT_EQ(lpcOrders.count(std::to_string(order)), 1u) << "LPC order " << order;
            if (channels == 2)
            {
                EXPECT_EQ(assignments, (std::set<std::string>{"INDEPENDENT", "LEFT_SIDE",
                                                              "RIGHT_SIDE", "MID_SIDE"}));
            }
        }
    }
    for (int order = 1; order <= 4; ++order)
        EXPECT_EQ(fixedOrders.count(std::to_string(order)), 1u) << "FIXED order " << order;
}

// More channels than two: conversion spreads each channel's groups of four to their places.
TEST(FlacVectorPathTest, ConvertsManyChannelsAsTheScalarPathDoes)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    MIRREN_SKIP_WITHOUT_SSE41();
    for (const unsigned bits : {16u, 24u})
    {
        for (const unsigned channels : {3u, 6u})
        {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels");
            const CScratchFolder folder;
            const std::string wavPath = folder.File("source.wav");
            const std::string flacPath = folder.File("encoded.flac");
            ASSERT_TRUE(MakeFlacTestSignal(folder, bits, channels, 48000, wavPath));
            ASSERT_TRUE(RunQuietly("flac -s -f -5 -b 1001 --channel-map=none '" + wavPath +
                                   "' -o '" + flacPath + "'"));
            ExpectPathsAgree(ReadFileBytes(flacPath));
        }
    }
}

// Samples that leave their width make the 32-bit sums overflow where the width rule chose
// them: the vector path must wrap exactly as the scalar one, and so must its decorrelation.
TEST(FlacVectorPathTest, OverflowingPredictionsWrapAsOnTheScalarPath)
{
    MIRREN_SKIP_WITHOUT_SSE41();
    std::mt19937 random(20261217);
    for (const unsigned bits : {8u, 16u, 24u})
    {
        for (const unsigned channels : {1u, 2u})
        {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels");
            std::vector<uint8_t> bytes = FlacStreamStart(channels, bits, 16, 255);
            uint32_t number = 0;
            for (const uint32_t blockSize : {37u, 64u, 255u})
            {
                for (unsigned kind = 0; kind < 16; ++kind)
                {
                    // FIXED orders 1 to 4, then LPC orders 1 to 12.
                    const bool isFixed = kind < 4;
                    const unsigned order = isFixed ? kind + 1 : kind - 3;
                    for (const uint32_t assignment : {channels - 1, 8u, 9u, 10u})
                    {
                        if (channels == 1 && assignment != 0)
                            continue;
                        const std::vector<uint8_t> frame =
                            OverflowingPredictedFrame(number++ % 128, blockSize, bits, channels,
                                                      assignment, isFixed, order, random);
                        bytes.insert(bytes.end(), frame.begin(), frame.end());
                    }
                }
            }
            ExpectPathsAgree(bytes);
            const CFlacDecoded decoded = DecodeFlacBytes(bytes);
            EXPECT_EQ(decoded.frames, (37u + 64u + 255u) * 16u * (channels == 1 ? 1u : 4u));
        }
    }
}

} // namespace Mirren::Audio::Test
