// Shared by the FLAC tests: fixtures made at test time with sox and the flac tool, the flac
// tool's own decoding as the reference samples, byte surgery on encoded streams, and streams
// written bit by bit.
#pragma once

#include "Mirren/Audio/IO/FlacDecoder.h"
#include "WavTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

[[nodiscard]] inline bool RunQuietly(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The tests that need the tools skip without them.
[[nodiscard]] inline bool HasFlacTools()
{
    static const bool hasTools = RunQuietly("command -v flac") && RunQuietly("command -v sox");
    return hasTools;
}

#define MIRREN_SKIP_WITHOUT_FLAC_TOOLS()                                                           \
    do                                                                                             \
    {                                                                                              \
        if (!::Mirren::Audio::Test::HasFlacTools())                                                \
            GTEST_SKIP() << "flac or sox is not installed";                                        \
    } while (false)

// The flac tool's decoding as signed integers, one per sample, interleaved.
[[nodiscard]] inline std::vector<int32_t>
DecodeWithFlacTool(const std::string& path, unsigned bitsPerSample, bool isOgg = false)
{
    // The tool takes a ".flac" name for a native stream unless told otherwise.
    const std::string command = std::string("flac -s -d -c --force-raw-format --endian=little "
                                            "--sign=signed ") +
                                (isOgg ? "--ogg '" : "'") + path + "' 2>/dev/null";
    std::vector<int32_t> samples;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        ADD_FAILURE() << "cannot run flac";
        return samples;
    }
    const unsigned bytesPerSample = (bitsPerSample + 7) / 8;
    uint8_t bytes[4] = {};
    while (std::fread(bytes, 1, bytesPerSample, pipe) == bytesPerSample)
    {
        uint32_t value = 0;
        for (unsigned index = 0; index < bytesPerSample; ++index)
            value |= static_cast<uint32_t>(bytes[index]) << (8 * index);
        const unsigned shift = 32 - 8 * bytesPerSample;
        samples.push_back(static_cast<int32_t>(value << shift) >> shift);
    }
    pclose(pipe);
    return samples;
}

// A signal with a sweep, noises of several colours and a silent tail (CONSTANT sub-frames);
// stereo files add stretches where one channel or the other is the quiet one and one where
// both share most of their content, so that the encoder chooses every stereo decorrelation. sox
// runs in repeatable mode.
[[nodiscard]] inline bool MakeFlacTestSignal(const CScratchFolder& folder, unsigned bitsPerSample,
                                             unsigned channels, unsigned sampleRate,
                                             const std::string& wavPath)
{
    const std::string format = " -r " + std::to_string(sampleRate) + " -b " +
                               std::to_string(bitsPerSample) + " -c " + std::to_string(channels) +
                               (bitsPerSample > 8 ? " -e signed-integer " : " ");
    const std::string main = folder.File("main.wav");
    if (!RunQuietly("sox -R -n" + format + "'" + main +
                    "' synth 0.6 sine 60-9000 pinknoise whitenoise brownnoise sine 440 square 90 "
                    "vol 0.6 pad 0 0.1"))
        return false;
    if (channels != 2)
        return RunQuietly("cp '" + main + "' '" + wavPath + "'");
    const std::string leftQuiet = folder.File("left-quiet.wav");
    const std::string rightQuiet = folder.File("right-quiet.wav");
    const std::string mixed = folder.File("mixed.wav");
    return RunQuietly("sox -R -n" + format + "'" + mixed +
                      "' synth 0.4 pinknoise pinknoise remix 1v0.9,2v0.1 1v0.1,2v0.9") &&
           RunQuietly("sox -R -n" + format + "'" + leftQuiet +
                      "' synth 0.4 whitenoise pinknoise remix 1v0.1 1v0.1,2v0.4") &&
           RunQuietly("sox -R -n" + format + "'" + rightQuiet +
                      "' synth 0.4 whitenoise pinknoise remix 1v0.1,2v0.4 1v0.1") &&
           RunQuietly("sox '" + main + "' '" + leftQuiet + "' '" + rightQuiet + "' '" + mixed +
                      "' '" + wavPath + "'");
}

// The flac tool's analysis of a native file (one line per frame and sub-frame), or nothing.
[[nodiscard]] inline std::string FlacAnalysis(const std::string& flacPath)
{
    if (!RunQuietly("flac -s -f -a '" + flacPath + "'"))
        return {};
    const std::vector<uint8_t> text =
        ReadFileBytes(flacPath.substr(0, flacPath.size() - 5) + ".ana");
    return std::string(text.begin(), text.end());
}

struct CFlacDecoded
{
    std::vector<float> samples;
    unsigned channels = 0;
    unsigned sampleRate = 0;
    uint64_t frames = 0;
    bool isOpened = false;
};

// Everything the decoder delivers from a stream in memory, on the paths Open chose for this
// processor or on the scalar ones.
[[nodiscard]] inline CFlacDecoded DecodeFlacBytes(const std::vector<uint8_t>& bytes,
                                                  bool useScalarPaths = false)
{
    CFlacDecoded decoded;
    CMemoryFile file;
    file.bytes = bytes;
    std::unique_ptr<CFlacDecoder> decoder =
        CFlacDecoder::Open(&CMemoryFile::Read, &CMemoryFile::Seek, &file);
    if (!decoder)
        return decoded;
    if (useScalarPaths)
        decoder->UseScalarPaths();
    decoded.isOpened = true;
    float* buffer =
        decoder->ReadAllFloatAndClose(&decoded.channels, &decoded.sampleRate, &decoded.frames);
    if (buffer == nullptr)
        return decoded;
    decoded.samples.assign(buffer, buffer + decoded.frames * decoded.channels);
    std::free(buffer);
    return decoded;
}

// The flac tool's samples as the decoder must deliver them: over 2^(bits - 1), exact up to 24
// bits and rounded to nearest above.
[[nodiscard]] inline std::vector<float> ToExpectedFloats(const std::vector<int32_t>& samples,
                                                         unsigned bitsPerSample)
{
    std::vector<float> floats;
    floats.reserve(samples.size());
    const float scale = std::ldexp(1.0f, -static_cast<int>(bitsPerSample - 1));
    for (const int32_t sample : samples)
        floats.push_back(static_cast<float>(sample) * scale);
    return floats;
}

// Byte offsets of the native frames: each sync code 0xFF 0xF8/0xF9 after the metadata, taken
// from the flac tool's analysis so that a sync pattern inside audio data is never mistaken.
[[nodiscard]] inline std::vector<size_t> FrameOffsets(const std::string& flacPath)
{
    std::vector<size_t> offsets;
    if (!RunQuietly("flac -s -f -a '" + flacPath + "'"))
        return offsets;
    const std::string analysisPath = flacPath.substr(0, flacPath.size() - 5) + ".ana";
    FILE* analysis = std::fopen(analysisPath.c_str(), "r");
    if (analysis == nullptr)
        return offsets;
    char line[512];
    while (std::fgets(line, sizeof(line), analysis) != nullptr)
    {
        unsigned long long offset = 0;
        if (std::sscanf(line, "frame=%*u offset=%llu", &offset) == 1)
            offsets.push_back(static_cast<size_t>(offset));
    }
    std::fclose(analysis);
    return offsets;
}

// Bits written most significant first, as FLAC lays out its fields.
class CBitWriter
{
public:
    void PutBits(uint32_t value, unsigned width)
    {
        for (unsigned bit = width; bit-- > 0;)
            PutBit((value >> bit) & 1);
    }
    void PutSigned(int32_t value, unsigned width) { PutBits(static_cast<uint32_t>(value), width); }
    void PutUnary(unsigned zeros)
    {
        for (unsigned index = 0; index < zeros; ++index)
            PutBit(0);
        PutBit(1);
    }
    void PutRice(int32_t value, unsigned parameter)
    {
        const uint32_t folded = value >= 0 ? static_cast<uint32_t>(value) << 1
                                           : (static_cast<uint32_t>(-value) << 1) - 1;
        PutUnary(folded >> parameter);
        PutBits(folded & ((1u << parameter) - 1), parameter);
    }
    void Align()
    {
        while (used != 0)
            PutBit(0);
    }
    std::vector<uint8_t> bytes;

private:
    void PutBit(uint32_t bit)
    {
        if (used == 0)
            bytes.push_back(0);
        bytes.back() = static_cast<uint8_t>(bytes.back() | (bit << (7 - used)));
        used = (used + 1) % 8;
    }
    unsigned used = 0;
};

// "fLaC" and a last STREAMINFO: blocks of minBlockSize to maxBlockSize frames, the total frame
// count (0: not given) and no MD5.
[[nodiscard]] inline std::vector<uint8_t>
FlacStreamStart(unsigned channels, unsigned bitsPerSample, uint32_t minBlockSize,
                uint32_t maxBlockSize, uint32_t sampleRate = 8000, uint64_t totalFrames = 0)
{
    // Qualified: a test batched before this header may have a writer of its own.
    ::Mirren::Audio::Test::CBitWriter writer;
    writer.PutBits(0x664C6143, 32); // "fLaC"
    writer.PutBits(0x80000022, 32); // the last block: STREAMINFO of 34 bytes
    writer.PutBits(minBlockSize, 16);
    writer.PutBits(maxBlockSize, 16);
    writer.PutBits(0, 24);
    writer.PutBits(0, 24);
    writer.PutBits(sampleRate, 20);
    writer.PutBits(channels - 1, 3);
    writer.PutBits(bitsPerSample - 1, 5);
    writer.PutBits(static_cast<uint32_t>(totalFrames >> 32), 4);
    writer.PutBits(static_cast<uint32_t>(totalFrames), 32);
    for (int index = 0; index < 4; ++index)
        writer.PutBits(0, 32);
    return writer.bytes;
}

[[nodiscard]] inline uint32_t Crc(const std::vector<uint8_t>& bytes, uint32_t polynomial,
                                  unsigned width)
{
    const uint32_t top = 1u << (width - 1);
    const uint32_t mask = (top << 1) - 1;
    uint32_t crc = 0;
    for (const uint8_t byte : bytes)
    {
        crc ^= static_cast<uint32_t>(byte) << (width - 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = ((crc & top) != 0 ? (crc << 1) ^ polynomial : crc << 1) & mask;
    }
    return crc;
}

} // namespace Mirren::Audio::Test
