// Shared by the audio file tests: the known signal of the fixtures, an in-memory byte stream
// behind the reader and writer callbacks, sox as the reference decoder, and a scratch folder.
#pragma once

#include "Mirren/Audio/IO/WavFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

// The signal every fixture was made from (tests/fixtures/audio/make-fixtures.sh).
[[nodiscard]] inline float SourceSample(int frame, int channel)
{
    return static_cast<float>((5 * frame + 37 * channel) % 256 - 128) / 128.0f;
}

[[nodiscard]] inline std::string FixturePath(const std::string& name)
{
    return std::string(CORVEX_FIXTURES_DIR) + "/audio/" + name;
}

[[nodiscard]] inline std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

inline uint32_t GetLE32(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

inline void PutLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int index = 0; index < 4; ++index)
        bytes[at + index] = static_cast<uint8_t>(value >> (8 * index));
}

inline void PutLE64(std::vector<uint8_t>& bytes, size_t at, uint64_t value)
{
    for (int index = 0; index < 8; ++index)
        bytes[at + index] = static_cast<uint8_t>(value >> (8 * index));
}

// Offset of a RIFF chunk's header, searched from the first chunk after "WAVE"; npos when absent.
inline size_t FindRiffChunk(const std::vector<uint8_t>& bytes, const char* id)
{
    size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        if (std::memcmp(bytes.data() + at, id, 4) == 0)
            return at;
        const uint32_t size = GetLE32(bytes, at + 4);
        at += 8 + size + size % 2;
    }
    return std::string::npos;
}

// A file in memory behind the callbacks, which can also count the reads past its end.
struct CMemoryFile
{
    std::vector<uint8_t> bytes;
    uint64_t position = 0;

    static uint64_t Read(void* userData, void* destination, uint64_t byteCount)
    {
        auto& file = *static_cast<CMemoryFile*>(userData);
        if (file.position >= file.bytes.size())
            return 0;
        const uint64_t got = std::min<uint64_t>(byteCount, file.bytes.size() - file.position);
        std::memcpy(destination, file.bytes.data() + file.position, got);
        file.position += got;
        return got;
    }

    // Like a file, a seek past the end succeeds.
    static bool Seek(void* userData, int32_t offset, int origin)
    {
        auto& file = *static_cast<CMemoryFile*>(userData);
        const int64_t base =
            origin == kWavSeekFromCurrent ? static_cast<int64_t>(file.position) : 0;
        if (base + offset < 0)
            return false;
        file.position = static_cast<uint64_t>(base + offset);
        return true;
    }

    static uint64_t Write(void* userData, const void* source, uint64_t byteCount)
    {
        auto& file = *static_cast<CMemoryFile*>(userData);
        if (file.bytes.size() < file.position + byteCount)
            file.bytes.resize(file.position + byteCount);
        std::memcpy(file.bytes.data() + file.position, source, byteCount);
        file.position += byteCount;
        return byteCount;
    }
};

// sox's own decoding of a file as interleaved floats; the test fails when sox cannot run.
[[nodiscard]] inline std::vector<float> DecodeWithSox(const std::string& path)
{
    const std::string command = "sox -D '" + path + "' -t f32 - 2>/dev/null";
    std::vector<float> samples;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        ADD_FAILURE() << "cannot run sox";
        return samples;
    }
    float value = 0.0f;
    while (std::fread(&value, sizeof(float), 1, pipe) == 1)
        samples.push_back(value);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << "sox failed on " << path;
    return samples;
}

// A fresh folder under the system's temporary folder, removed with its content at the end.
class CScratchFolder
{
public:
    CScratchFolder()
    {
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               ("mirren-audio-io-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~CScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    [[nodiscard]] std::string File(const std::string& name) const { return (path / name).string(); }

private:
    std::filesystem::path path;
};

} // namespace Mirren::Audio::Test
