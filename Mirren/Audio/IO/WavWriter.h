// Writes interleaved frames into a RIFF WAVE file through write and seek callbacks: a 44-byte
// header with provisional sizes, the samples as given, and the sizes patched at close.
#pragma once

#include "Mirren/Audio/IO/WavFormat.h"

#include <cstdint>

namespace Mirren::Audio
{

// Init once (writes the header), WriteFrames any number of times, Close once. Until Close the
// header holds the provisional sizes 28 and 0. One thread at a time; not reusable.
class CWavWriter
{
public:
    CWavWriter() noexcept = default;
    CWavWriter(const CWavWriter&) = delete;
    CWavWriter& operator=(const CWavWriter&) = delete;

    // False when a callback is missing, the format is an ADPCM or extensible tag, or it has no
    // channels or bits; the results of the header's writes are not checked.
    [[nodiscard]] bool Init(const CWavDataFormat& format, WavWriteCallback writeCallback,
                            WavSeekCallback seekCallback, void* callbackUserData);

    // Creates (or truncates) the file at a UTF-8 path and initialises over it. On a failed Init
    // the created file is closed and left on disk.
    [[nodiscard]] bool InitFile(const char* path, const CWavDataFormat& format);

    // The frames written, fewer when the callback writes short. samples holds frameCount
    // frames of channels samples of the format's size.
    uint64_t WriteFrames(uint64_t frameCount, const void* samples);

    // Pads an odd data size, patches the RIFF and data sizes (clamped to 32 bits; a failed seek
    // leaves its provisional size) and closes a file opened through the stdio callbacks. 0, or -2
    // for a writer that was never initialised or is already closed.
    int Close();

    [[nodiscard]] const CWavFmt& GetFmt() const noexcept { return fmt; }
    [[nodiscard]] uint64_t GetDataSize() const noexcept { return dataSize; }

private:
    void WriteBytes(const void* bytes, uint64_t byteCount);
    void Write16(uint16_t value);
    void Write32(uint32_t value);

    WavWriteCallback write = nullptr;
    WavSeekCallback seek = nullptr;
    void* userData = nullptr;
    CWavFmt fmt;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bitsPerSample = 0;
    uint32_t formatTag = 0;
    uint64_t dataSize = 0;
    bool isOpen = false;
};

} // namespace Mirren::Audio
