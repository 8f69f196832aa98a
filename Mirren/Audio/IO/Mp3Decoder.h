// Decodes an MPEG audio stream (".mp3": MPEG-1, 2 and 2.5, Layers I to III) into interleaved
// 32-bit float frames, reading the bytes through a read callback or from a memory block; the
// decoder never opens a file unless asked to by InitFile.
#pragma once

#include "Mirren/Audio/IO/DecodeLimit.h"
#include "Mirren/Audio/IO/Mp3FrameDecoder.h"
#include "Mirren/Audio/IO/WavFormat.h"

#include <cstddef>
#include <cstdint>

namespace Mirren::Audio
{

// One forward decode of one stream: Init (or InitMemory, InitFile), read, then
// ReadAllFloatAndClose or Close. Bytes that are not frames (tags, garbage, cut frames) are
// passed over. The channel count and sample rate are the first frame's; a later frame with
// another channel count is delivered converted to it (mono doubled, stereo averaged). Frames
// that yield no samples are missing from the output. Large (about 23 kB): callers may keep it
// on the stack. One thread at a time.
class CMp3Decoder
{
public:
    CMp3Decoder() = default;
    CMp3Decoder(const CMp3Decoder&) = delete;
    CMp3Decoder& operator=(const CMp3Decoder&) = delete;
    ~CMp3Decoder();

    // True when a first frame was decoded; on false the data buffer is released and the caller
    // still owns the stream.
    [[nodiscard]] bool Init(WavReadCallback readCallback, void* callbackUserData);
    // Frames are decoded in place from the block, which must outlive the decoder's use.
    [[nodiscard]] bool InitMemory(const void* data, size_t byteCount);
    // Opens a UTF-8 path over the stdio callbacks; the decoder then owns and closes the file.
    // The file's size (InitFile) or the block's (InitMemory) bounds ReadAllFloatAndClose.
    [[nodiscard]] bool InitFile(const char* path);

    // The size of the whole stream in bytes, which bounds what ReadAllFloatAndClose decodes
    // (GetMaxDecodedFrames); 0 leaves only what a clip holds. After Init, which resets it.
    void SetStreamBytes(uint64_t bytes) noexcept { streamBytes = bytes; }

    // Up to frameCount interleaved frames (GetChannels floats each) into output; fewer when the
    // stream ends. With a null output the frames are counted off and discarded.
    uint64_t ReadFramesFloat(uint64_t frameCount, float* output);

    // Every remaining frame in one buffer from malloc (the caller frees it), or null when there
    // is none, memory runs out or the frames would exceed GetMaxDecodedFrames
    // (GetWholeReadError says which); decoding stops at that bound, and a declared count beyond
    // it reserves nothing. The decoder is closed in every case; out values are written only on
    // success and each may be null.
    [[nodiscard]] float* ReadAllFloatAndClose(unsigned* channels, unsigned* sampleRate,
                                              uint64_t* frameCount);

    // Init on a stack decoder, then ReadAllFloatAndClose.
    [[nodiscard]] static float* OpenFileAndReadAllFloat(const char* path, unsigned* channels,
                                                        unsigned* sampleRate,
                                                        uint64_t* frameCount);

    // Releases the data buffer and closes a file opened through the stdio callbacks.
    // Idempotent.
    void Close();

    [[nodiscard]] unsigned GetChannels() const noexcept { return channels; }
    [[nodiscard]] unsigned GetSampleRate() const noexcept { return sampleRate; }
    [[nodiscard]] uint64_t GetNextFrameIndex() const noexcept { return nextFrameIndex; }
    // Why the last ReadAllFloatAndClose returned null; kNone after a success.
    [[nodiscard]] EWholeReadError GetWholeReadError() const noexcept { return wholeReadError; }

private:
    // PCM frames of the next MPEG frame that yields any, 0 at the end or when memory runs out.
    uint32_t DecodeNextFrame();
    uint32_t DecodeNextFromMemory();
    // True when a decoded frame still holds samples or the next one yields some.
    [[nodiscard]] bool HasPendingFrames();
    [[nodiscard]] bool FillBuffer(size_t minimumCapacity);
    // frameEnd: one past the frame's last byte, where its info.frameBytes bytes end.
    void TakeFrame(unsigned samples, const CMp3FrameInfo& info, const uint8_t* frameEnd);
    void CopyFrames(uint32_t first, uint32_t count, float* output) const noexcept;
    [[nodiscard]] bool Start();

    CMp3FrameDecoder frameDecoder;
    unsigned channels = 0;
    unsigned sampleRate = 0;
    WavReadCallback read = nullptr;
    void* userData = nullptr;
    unsigned frameChannels = 0;
    unsigned frameSampleRate = 0;
    uint32_t framesDelivered = 0;
    uint32_t framesRemaining = 0;
    uint64_t nextFrameIndex = 0;
    // PCM frames of the stream as its first frame's tag declares them (the tag frame included);
    // 0 when it declares none.
    uint64_t declaredFrames = 0;
    uint64_t streamBytes = 0;
    EWholeReadError wholeReadError = EWholeReadError::kNone;
    bool isFirstFrame = false;
    float pcm[CMp3FrameDecoder::kMaxSamplesPerFrame * 2]{};
    uint8_t* buffer = nullptr;
    size_t capacity = 0;
    size_t held = 0;
    size_t consumed = 0;
    bool isAtEnd = false;
    const uint8_t* memory = nullptr;
    size_t memoryBytes = 0;
    size_t memoryConsumed = 0;
};

} // namespace Mirren::Audio
