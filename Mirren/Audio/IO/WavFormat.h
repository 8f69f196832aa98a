// The records and callbacks shared by the WAVE reader and writer: the format chunk as read, the
// format a writer is asked for, and the byte-stream callbacks through which both reach a file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Mirren::Audio
{

// Format tags of the "fmt " chunk (values of the WAVE format registry).
inline constexpr uint16_t kWavFormatPcm = 1;
inline constexpr uint16_t kWavFormatMsAdpcm = 2;
inline constexpr uint16_t kWavFormatIeeeFloat = 3;
inline constexpr uint16_t kWavFormatALaw = 6;
inline constexpr uint16_t kWavFormatMuLaw = 7;
inline constexpr uint16_t kWavFormatImaAdpcm = 0x0011;
inline constexpr uint16_t kWavFormatExtensible = 0xFFFE;

// Origins of the seek callback.
inline constexpr int kWavSeekFromStart = 0;
inline constexpr int kWavSeekFromCurrent = 1;

// Returns the bytes read into destination; fewer than asked means the stream has ended.
using WavReadCallback = uint64_t (*)(void* userData, void* destination, uint64_t byteCount);
// Moves by offset from the start (kWavSeekFromStart) or from the current position
// (kWavSeekFromCurrent); true on success.
using WavSeekCallback = bool (*)(void* userData, int32_t offset, int origin);
// Returns the bytes written from source.
using WavWriteCallback = uint64_t (*)(void* userData, const void* source, uint64_t byteCount);

// The allocator of a reader's output buffer; the caller releases that buffer with free.
struct CWavMemoryFunctions
{
    void* (*allocate)(size_t byteCount) = nullptr;
    void* (*reallocate)(void* block, size_t byteCount) = nullptr;
    void (*free)(void* block) = nullptr;
};

// The runtime library's malloc, realloc and free.
[[nodiscard]] CWavMemoryFunctions GetDefaultWavMemoryFunctions() noexcept;

// The "fmt " chunk as read; the last four fields stay zero unless the chunk is extensible.
struct CWavFmt
{
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extensionSize = 0;
    uint16_t validBitsPerSample = 0;
    uint32_t channelMask = 0;
    uint8_t subFormat[16] = {};
};

// What a writer is asked to write.
struct CWavDataFormat
{
    uint32_t formatTag = kWavFormatIeeeFloat;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bitsPerSample = 32;
};

} // namespace Mirren::Audio
