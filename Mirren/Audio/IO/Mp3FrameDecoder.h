// Decodes one MPEG-1/2/2.5 audio frame (Layers I, II and III) at a time from bytes held by the
// caller: finds and checks the frame, keeps the Layer III bit reservoir, IMDCT overlap and
// synthesis history from frame to frame, and writes 32-bit float PCM.
#pragma once

#include "Mirren/Audio/IO/Mp3Synthesis.h"

#include <cstddef>
#include <cstdint>

namespace Mirren::Audio
{

struct CMp3Header;
class CMp3BitReader;

struct CMp3FrameInfo
{
    // Bytes skipped before the frame plus the frame's own; every call reports it.
    int32_t bytesConsumed = 0;
    // The frame's own bytes, the last of those consumed; 0 when no frame was found.
    int32_t frameBytes = 0;
    unsigned channels = 0;
    unsigned sampleRate = 0;
    unsigned layer = 0;
    unsigned bitRateKbps = 0;
};

// Frames must be given in stream order: the reservoir, the overlap and the synthesis history
// carry over. Any byte block is safe: headers are checked against the frames that follow
// them, sizes and counts from the stream never index past the bytes given, and a frame that
// does not decode cleanly yields no samples. No allocation. One thread at a time.
class CMp3FrameDecoder
{
public:
    static constexpr unsigned kMaxSamplesPerFrame = 1152;
    static constexpr unsigned kMaxReservoirBytes = 511;

    // Forgets every earlier frame.
    void Reset() noexcept;

    // The number of PCM frames written to pcm (interleaved, info.channels values each; pcm has
    // room for kMaxSamplesPerFrame × 2 floats): the header's samples per frame, or 0 when no
    // frame was found or the frame yielded no samples. info always tells the bytes consumed.
    unsigned DecodeFrame(const uint8_t* bytes, size_t byteCount, float* pcm,
                         CMp3FrameInfo& info) noexcept;

private:
    // Offset and size of the frame to decode, or false when there is none.
    [[nodiscard]] bool FindFrame(const uint8_t* bytes, size_t byteCount, size_t& offset,
                                 unsigned& frameBytes) noexcept;
    [[nodiscard]] bool IsConfirmed(const uint8_t* bytes, size_t byteCount, size_t offset,
                                   unsigned frameBytes) const noexcept;
    void FindFreeFormatBytes(const uint8_t* bytes, size_t byteCount, size_t offset) noexcept;

    // Layers I and II (Mp3Layer12.cpp); false when the frame reads past its end.
    [[nodiscard]] bool DecodeLayer12(const CMp3Header& header, const uint8_t* frame,
                                     unsigned frameBytes, float* pcm) noexcept;
    // Layer III (Mp3Layer3.cpp): samples per frame, 0 when the reservoir was short, -1 when
    // the side information is invalid.
    [[nodiscard]] int DecodeLayer3(const CMp3Header& header, const uint8_t* frame,
                                   unsigned frameBytes, float* pcm) noexcept;
    void KeepReservoir(const uint8_t* mainData, size_t mainDataBytes,
                       size_t firstUnreadByte) noexcept;

    friend class CMp3Layer3Granule;

    float overlap[2][576]{};
    CMp3Synthesis synthesis;
    int32_t reservoirBytes = 0;
    int32_t freeFormatBytes = 0;
    uint8_t lastHeader[4]{};
    uint8_t reservoir[kMaxReservoirBytes]{};
};

} // namespace Mirren::Audio
