// The RIFF WAVE writer: the header every file starts with, unbuffered sample writes and the
// size patches that make a file readable once it is closed.
#include "Mirren/Audio/IO/WavWriter.h"

#include "Mirren/Audio/IO/StdioCallbacks.h"
#include "Mirren/System/Win32Utf8.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace Mirren::Audio
{

namespace
{

// Header layout of the file this writer makes.
constexpr uint32_t kRiffSizePlaceholder = 28;
constexpr uint32_t kFmtChunkSize = 16;
constexpr int32_t kRiffSizeOffset = 4;
// Counted from the file start: 12 bytes of RIFF header, 8 of format chunk header, 16 of format
// fields and the 4-byte "data" id give 40.
constexpr int32_t kDataSizeOffset = 40;
// RIFF size = the bytes after its own field: "WAVE", the format chunk and the data header.
constexpr uint64_t kRiffSizeOverhead = 36;
constexpr uint64_t kMaxSizeField = std::numeric_limits<uint32_t>::max();

} // namespace

bool CWavWriter::Init(const CWavDataFormat& format, WavWriteCallback writeCallback,
                      WavSeekCallback seekCallback, void* callbackUserData)
{
    if (isOpen || writeCallback == nullptr || seekCallback == nullptr)
        return false;
    // These tags need format fields beyond the 16 bytes written here, so they are refused before
    // anything reaches the callback.
    if (format.formatTag == kWavFormatMsAdpcm || format.formatTag == kWavFormatImaAdpcm ||
        format.formatTag == kWavFormatExtensible)
        return false;
    // Frame sizes divide by both; a format without them could write nothing sensible.
    if (format.channels == 0 || format.bitsPerSample == 0)
        return false;
    write = writeCallback;
    seek = seekCallback;
    userData = callbackUserData;
    channels = format.channels;
    sampleRate = format.sampleRate;
    bitsPerSample = format.bitsPerSample;
    formatTag = format.formatTag;
    fmt = CWavFmt();
    fmt.formatTag = static_cast<uint16_t>(formatTag);
    fmt.channels = static_cast<uint16_t>(channels);
    fmt.sampleRate = sampleRate;
    // Stereo 16-bit at 48000 Hz gives 2 * 16 * 48000 / 8 = 192000 bytes per second and a block of
    // 4 bytes.
    fmt.averageBytesPerSecond = channels * bitsPerSample * sampleRate / 8;
    fmt.blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
    fmt.bitsPerSample = static_cast<uint16_t>(bitsPerSample);

    WriteBytes("RIFF", 4);
    Write32(kRiffSizePlaceholder);
    WriteBytes("WAVE", 4);
    WriteBytes("fmt ", 4);
    Write32(kFmtChunkSize);
    Write16(fmt.formatTag);
    Write16(fmt.channels);
    Write32(fmt.sampleRate);
    Write32(fmt.averageBytesPerSecond);
    Write16(fmt.blockAlign);
    Write16(fmt.bitsPerSample);
    WriteBytes("data", 4);
    Write32(0);
    dataSize = 0;
    // Set only here, so after a refused Init both WriteFrames and Close do nothing.
    isOpen = true;
    return true;
}

bool CWavWriter::InitFile(const char* path, const CWavDataFormat& format)
{
    FILE* file = nullptr;
    if (Win32Utf8::FileOpen(&file, path, "wb") != 0)
        return false;
    if (!Init(format, &StdioWrite, &StdioSeek, file))
    {
        // Close would return -2 without releasing the file, because the failed Init left the
        // writer not open.
        std::fclose(file);
        return false;
    }
    return true;
}

uint64_t CWavWriter::WriteFrames(uint64_t frameCount, const void* samples)
{
    if (!isOpen || samples == nullptr || frameCount == 0)
        return 0;
    const uint64_t bitsPerFrame = static_cast<uint64_t>(channels) * bitsPerSample;
    // The product below must fit 64 bits. The divisor is nonzero because Init refuses zero
    // channels or bits.
    if (frameCount > std::numeric_limits<uint64_t>::max() / bitsPerFrame)
        return 0;
    const uint64_t byteCount = frameCount * bitsPerFrame / 8;
    const auto* bytes = static_cast<const uint8_t*>(samples);
    uint64_t written = 0;
    // A short write is continued from where it stopped; only a callback result of 0 ends the loop
    // early.
    while (written < byteCount)
    {
        const uint64_t got = write(userData, bytes + written, byteCount - written);
        if (got == 0)
            break;
        written += got;
    }
    // Counts bytes, including those of a partly written frame, so the patched sizes match what the
    // file holds.
    dataSize += written;
    // Rounds down to whole frames: 10 bytes of stereo 16-bit are 80 bits, 5 samples, 2 frames.
    return written * 8 / bitsPerSample / channels;
}

int CWavWriter::Close()
{
    if (!isOpen)
        return -2;
    isOpen = false;
    // The padding byte counts in the RIFF size but not in the data size: 5 data bytes give 36 + 5
    // + 1 = 42 and 5. It must be written before the seeks below move away from the end.
    const uint64_t paddingSize = dataSize % 2;
    if (paddingSize != 0)
    {
        const uint8_t zero = 0;
        WriteBytes(&zero, 1);
    }
    if (seek(userData, kRiffSizeOffset, kWavSeekFromStart))
        Write32(static_cast<uint32_t>(
            std::min(kRiffSizeOverhead + dataSize + paddingSize, kMaxSizeField)));
    if (seek(userData, kDataSizeOffset, kWavSeekFromStart))
        Write32(static_cast<uint32_t>(std::min(dataSize, kMaxSizeField)));
    // The stdio write callback marks userData as a FILE to close here; with any other callback it
    // stays the caller's to release.
    if (write == &StdioWrite && userData != nullptr)
        std::fclose(static_cast<FILE*>(userData));
    userData = nullptr;
    return 0;
}

void CWavWriter::WriteBytes(const void* bytes, uint64_t byteCount)
{
    // The header's writes are not checked: a short one shows when the file is read back.
    (void)write(userData, bytes, byteCount);
}

void CWavWriter::Write16(uint16_t value)
{
    // Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    WriteBytes(bytes, 2);
}

void CWavWriter::Write32(uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    WriteBytes(bytes, 4);
}

} // namespace Mirren::Audio
