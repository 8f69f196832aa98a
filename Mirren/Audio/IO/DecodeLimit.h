// How much a whole-file read may decode, so that a short file declaring a long decode (a
// decompression bomb) is refused with a clear error instead of filling memory.
#pragma once

#include <algorithm>
#include <cstdint>

namespace Mirren::Audio
{

// What a clip holds: each of its channels counts its samples in an int.
inline constexpr uint64_t kMaxClipFrames = 2147483647;

// Decoded floats allowed per byte of the file. Audio decodes to a few floats per byte in every
// format read here (8-bit and ADPCM WAVE at most 2, MP3 at most about 24); only digital silence
// compresses further, and a FLAC stream within the format's subset (blocks of at most 16384
// frames) stays below this figure even when it is all silence on 8 channels. Constant frames
// of 65535 frames reach about 20000: a file that would decode to more than this is refused, so
// that the decoded floats never take more than 16 KiB per byte of the file.
inline constexpr uint64_t kMaxDecodedFloatsPerFileByte = 4096;

// Why a whole-file read returned nothing.
enum class EWholeReadError
{
    kNone,
    // The stream holds no frame, or the decoder was closed.
    kNothingDecoded,
    kOutOfMemory,
    // The frames would exceed GetMaxDecodedFrames: the read stopped there.
    kTooLong,
};

// Frames of channels floats that a whole-file read of a stream of streamBytes may deliver: the
// smaller of what a clip holds and the ratio to the file size above. streamBytes 0 (size
// unknown) leaves only the clip's bound.
[[nodiscard]] inline uint64_t GetMaxDecodedFrames(uint64_t streamBytes, unsigned channels) noexcept
{
    if (streamBytes == 0 || channels == 0)
        return kMaxClipFrames;
    const uint64_t maxFloats = streamBytes > UINT64_MAX / kMaxDecodedFloatsPerFileByte
                                   ? UINT64_MAX
                                   : streamBytes * kMaxDecodedFloatsPerFileByte;
    return std::min(kMaxClipFrames, maxFloats / channels);
}

} // namespace Mirren::Audio
