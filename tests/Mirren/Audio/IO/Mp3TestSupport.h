// Shared by the MP3 tests: fixtures encoded at test time with lame and twolame from sox signals,
// mpg123's float decoding as the reference, and decoding of byte blocks through the decoder.
#pragma once

#include "Mirren/Audio/IO/Mp3Decoder.h"
#include "WavTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

[[nodiscard]] inline bool RunMp3Tool(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

[[nodiscard]] inline bool HasMp3Tools()
{
    static const bool hasTools = RunMp3Tool("command -v lame") &&
                                 RunMp3Tool("command -v twolame") &&
                                 RunMp3Tool("command -v mpg123") && RunMp3Tool("command -v sox");
    return hasTools;
}

#define MIRREN_SKIP_WITHOUT_MP3_TOOLS()                                                            \
    do                                                                                             \
    {                                                                                              \
        if (!::Mirren::Audio::Test::HasMp3Tools())                                                 \
            GTEST_SKIP() << "lame, twolame, mpg123 or sox is not installed";                       \
    } while (false)

// A few seconds of plucked tones over noise, with a burst of clicks so that the encoders use
// short blocks too; sox runs in repeatable mode.
[[nodiscard]] inline bool MakeMp3Signal(const CScratchFolder& folder, unsigned sampleRate,
                                        unsigned channels, const std::string& wavPath)
{
    const std::string format = " -r " + std::to_string(sampleRate) + " -c " +
                               std::to_string(channels) + " -b 16 ";
    const std::string tones = folder.File("tones.wav");
    const std::string clicks = folder.File("clicks.wav");
    return RunMp3Tool("sox -R -n" + format + "'" + tones +
                      "' synth 1.5 pluck 220 pluck 330 synth 1.5 pinknoise mix vol 0.5") &&
           RunMp3Tool("sox -R -n" + format + "'" + clicks +
                      "' synth 0.02 sine 1500 pad 0 0.15 repeat 4 vol 0.8") &&
           RunMp3Tool("sox '" + tones + "' '" + clicks + "' '" + wavPath + "'");
}

// mpg123's decoding as interleaved floats, every frame kept (no gapless trimming).
[[nodiscard]] inline std::vector<float> DecodeWithMpg123(const std::string& path)
{
    const std::string command = "mpg123 -q --no-gapless -e f32 -s '" + path + "' 2>/dev/null";
    std::vector<float> samples;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        ADD_FAILURE() << "cannot run mpg123";
        return samples;
    }
    float block[4096];
    size_t got = 0;
    while ((got = std::fread(block, sizeof(float), 4096, pipe)) > 0)
        samples.insert(samples.end(), block, block + got);
    pclose(pipe);
    return samples;
}

struct CMp3Decoded
{
    std::vector<float> samples;
    unsigned channels = 0;
    unsigned sampleRate = 0;
    uint64_t frames = 0;
    bool isInitialised = false;
};

// Everything the decoder delivers from bytes read through the callback.
[[nodiscard]] inline CMp3Decoded DecodeMp3Bytes(const std::vector<uint8_t>& bytes)
{
    CMp3Decoded decoded;
    CMemoryFile file;
    file.bytes = bytes;
    auto decoder = std::make_unique<CMp3Decoder>();
    if (!decoder->Init(&CMemoryFile::Read, &file))
        return decoded;
    decoded.isInitialised = true;
    float* buffer =
        decoder->ReadAllFloatAndClose(&decoded.channels, &decoded.sampleRate, &decoded.frames);
    if (buffer == nullptr)
        return decoded;
    decoded.samples.assign(buffer, buffer + decoded.frames * decoded.channels);
    std::free(buffer);
    return decoded;
}

struct CErrorFigures
{
    double rms = 0.0;
    double maxAbs = 0.0;
};

// Error against full scale over the samples both hold.
[[nodiscard]] inline CErrorFigures CompareSamples(const std::vector<float>& actual,
                                                  const std::vector<float>& expected,
                                                  size_t expectedOffset = 0)
{
    CErrorFigures figures;
    if (expectedOffset >= expected.size())
        return figures;
    const size_t count = std::min(actual.size(), expected.size() - expectedOffset);
    if (count == 0)
        return figures;
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const double difference = static_cast<double>(actual[i]) - expected[expectedOffset + i];
        sum += difference * difference;
        figures.maxAbs = std::max(figures.maxAbs, std::fabs(difference));
    }
    figures.rms = std::sqrt(sum / static_cast<double>(count));
    return figures;
}

// The standard's full-accuracy bounds for a decoder: RMS error below 2^-15 / sqrt(12) and no
// sample off by 2^-14 or more, both against full scale.
inline const double kFullAccuracyRms = std::ldexp(1.0, -15) / std::sqrt(12.0);
inline const double kFullAccuracyMax = std::ldexp(1.0, -14);

} // namespace Mirren::Audio::Test
