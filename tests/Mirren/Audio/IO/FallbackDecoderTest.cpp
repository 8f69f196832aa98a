// The fallback decoder: AIFF frame counts read from the tags by extension, and files refused
// without a decoder (never reported as decoded).
#include "Mirren/Audio/IO/FallbackDecoder.h"

#include "Mirren/Audio/IO/AudioData.h"
#include "WavTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::CAudioData;
using Mirren::Audio::DecodeWithDirectShow;
using Mirren::Audio::ProbeSampleFrames;
using Mirren::Audio::Test::CScratchFolder;
using Mirren::Audio::Test::WriteFileBytes;

// Appends the low size bytes of value, most significant first: 0x0102 with size 2 gives 01 then
// 02. Higher bytes are dropped, and size must not exceed 8, or the shift would reach the width of
// value.
void PutBE(std::vector<uint8_t>& bytes, uint64_t value, int size)
{
    for (int index = size - 1; index >= 0; --index)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * index)));
}

// A 16-bit stereo AIFF file of frames frames at 44100 Hz.
std::vector<uint8_t> MakeAiff(uint32_t frames)
{
    std::vector<uint8_t> bytes = {'F', 'O', 'R', 'M'};
    // Two channels of two bytes each, so 441 frames give 1764 bytes.
    const uint32_t dataBytes = frames * 4;
    // The FORM size leaves out its own 8-byte header: 4 for "AIFF", 26 for COMM (8 + 18), 16 for
    // the SSND header with its two fields, then the samples; 1810 for 441 frames.
    PutBE(bytes, 4 + 26 + 16 + dataBytes, 4);
    for (char c : std::string("AIFFCOMM"))
        bytes.push_back(static_cast<uint8_t>(c));
    PutBE(bytes, 18, 4);
    PutBE(bytes, 2, 2);
    PutBE(bytes, frames, 4);
    PutBE(bytes, 16, 2);
    // 44100 as an 80-bit extended number.
    for (uint8_t b : {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0})
        bytes.push_back(b);
    for (char c : std::string("SSND"))
        bytes.push_back(static_cast<uint8_t>(c));
    PutBE(bytes, 8 + dataBytes, 4);
    // SSND's offset and block size, 4 bytes each, which is why its chunk size adds 8.
    PutBE(bytes, 0, 8);
    bytes.resize(bytes.size() + dataBytes, 0);
    return bytes;
}

TEST(FallbackDecoderTest, AiffFrameCountsByExtension)
{
    const CScratchFolder folder;
    const struct
    {
        const char* name;
        uint64_t frames;
    } kCases[] = {
        {"a.aif", 441}, {"a.AIFF", 441}, {"a.aifc", 441}, {"a.afc", 441},
        {"a.wav", 0},   {"aiff", 0},     {"x.aiff/a", 0},
    };
    // Every case holds the same valid AIFF bytes, so a 0 can only come from the name: a dot in a
    // folder name does not count as an extension.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.name);
        // Needed for "x.aiff/a", whose folder does not exist yet.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileBytes(path, MakeAiff(441));
        EXPECT_EQ(ProbeSampleFrames(path.c_str()), c.frames);
    }
    EXPECT_EQ(ProbeSampleFrames(folder.File("missing.aiff").c_str()), 0u);
    EXPECT_EQ(ProbeSampleFrames(nullptr), 0u);
}

TEST(FallbackDecoderTest, FilesWithoutADecoderAreRefused)
{
    const CScratchFolder folder;
    const std::string aiff = folder.File("tone.aiff");
    WriteFileBytes(aiff, MakeAiff(100));
    const std::string unknown = folder.File("noise.xyz");
    WriteFileBytes(unknown, {1, 2, 3, 4});
    // The AIFF is well formed, yet still refused; missing.ogg is never written.
    for (const std::string& path : {aiff, unknown, folder.File("missing.ogg")})
    {
        SCOPED_TRACE(path);
        // The unique_ptr frees an unexpected result when the check fails.
        EXPECT_EQ(std::unique_ptr<CAudioData>(DecodeWithDirectShow(path.c_str())), nullptr);
    }
    EXPECT_EQ(DecodeWithDirectShow(nullptr), nullptr);
}

} // namespace
