// Decodes a FLAC stream, native or carried in Ogg, into interleaved 32-bit float frames through
// read and seek callbacks; the decoder never opens a file unless asked to by OpenFile.
#pragma once

#include "Mirren/Audio/IO/DecodeLimit.h"
#include "Mirren/Audio/IO/FlacBitReader.h"
#include "Mirren/Audio/IO/WavFormat.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace Mirren::Audio
{

class COggPageReader;

// One forward decode of one stream: Open, read, then Close (or ReadAllFloatAndClose). Sizes and
// counts from the stream are outside input: nothing they give is trusted to size memory beyond
// the decoded-sample buffer, whose bound (65535 frames of 8 channels) the format itself fixes.
// A frame that fails its CRC-16 is dropped and decoding resumes at the next frame; anything else
// wrong inside a frame ends decoding, and the read calls then simply deliver fewer frames.
// One thread at a time.
class CFlacDecoder
{
public:
    enum class EContainer
    {
        kNative = 0,
        kOgg = 1,
    };

    CFlacDecoder(const CFlacDecoder&) = delete;
    CFlacDecoder& operator=(const CFlacDecoder&) = delete;
    ~CFlacDecoder();

    // A decoder positioned on the first frame, or null when the stream is not FLAC (native or
    // Ogg), its STREAMINFO or a metadata block header is malformed, or memory runs out. On null
    // the caller still owns (and closes) the stream. The container is detected; ID3v2 tags
    // before it are passed over.
    [[nodiscard]] static std::unique_ptr<CFlacDecoder>
    Open(WavReadCallback readCallback, WavSeekCallback seekCallback, void* callbackUserData);

    // Opens a UTF-8 path over the stdio callbacks; the decoder owns and closes the file, and
    // the file's size bounds ReadAllFloatAndClose.
    [[nodiscard]] static std::unique_ptr<CFlacDecoder> OpenFile(const char* path);

    // The size of the whole stream in bytes, which bounds what ReadAllFloatAndClose decodes
    // (GetMaxStreamFrames); 0, the default, leaves only what a clip holds.
    void SetStreamBytes(uint64_t bytes) noexcept { streamBytes = bytes; }

    // Up to frameCount interleaved frames (GetChannels floats each, in the FLAC channel order)
    // into output; fewer when the stream ends or decoding stops. With a null output the frames
    // are decoded and discarded and the count skipped is returned. 0 after Close.
    uint64_t ReadFramesFloat(uint64_t frameCount, float* output);

    // Every remaining frame in one buffer from malloc (the caller frees it), or null when memory
    // runs out or the frames would exceed GetMaxStreamFrames (GetWholeReadError says which);
    // decoding stops at that bound, so memory never grows past it. The decoder is closed in
    // every case. The buffer holds the frames actually decoded, never more than STREAMINFO's
    // total when it gives one; out values are written only on success and each may be null.
    [[nodiscard]] float* ReadAllFloatAndClose(unsigned* channels, unsigned* sampleRate,
                                              uint64_t* frameCount);

    // Releases the stream: a file opened through the stdio callbacks is closed. Idempotent.
    void Close();

    // The most frames a stream of streamBytes can hold under its STREAMINFO: no frame is longer
    // than maxBlockSize, and every frame takes at least the format's smallest frame of its length
    // (a frame header, a constant or silent sub-frame per channel, the CRC), so the densest
    // frames decide. Also held to GetMaxDecodedFrames; streamBytes 0 (size unknown) leaves only
    // that.
    [[nodiscard]] static uint64_t GetMaxStreamFrames(uint64_t streamBytes, unsigned channels,
                                                     unsigned bitsPerSample,
                                                     unsigned maxBlockSize) noexcept;

    // Takes the baseline paths from here on, even where the processor has the faster ones that
    // Open chose (SSE4.1, the leading-zero count). The samples are the same either way; tests
    // and benchmarks compare the two.
    void UseScalarPaths() noexcept;
    // Whether prediction, decorrelation and conversion run four at a time.
    [[nodiscard]] bool UsesVectorPaths() const noexcept { return isVectorised; }

    [[nodiscard]] EContainer GetContainer() const noexcept { return container; }
    [[nodiscard]] uint32_t GetSampleRate() const noexcept { return sampleRate; }
    [[nodiscard]] unsigned GetChannels() const noexcept { return channels; }
    [[nodiscard]] unsigned GetBitsPerSample() const noexcept { return bitsPerSample; }
    [[nodiscard]] unsigned GetMaxBlockSize() const noexcept { return maxBlockSize; }
    // 0 when STREAMINFO does not give it.
    [[nodiscard]] uint64_t GetTotalFrameCount() const noexcept { return totalFrameCount; }
    [[nodiscard]] uint64_t GetNextFrameIndex() const noexcept { return nextFrameIndex; }
    // Why the last ReadAllFloatAndClose returned null; kNone after a success.
    [[nodiscard]] EWholeReadError GetWholeReadError() const noexcept { return wholeReadError; }

private:
    enum class EHeader
    {
        kOk,
        kInvalid,
        kEnd,
    };

    enum class EFrame
    {
        kOk,
        kCrcMismatch,
        kEnd,
    };

    // What decoding needs of the current frame's header; its number and sample rate are
    // checked by its CRC-8 only.
    struct CFrameHeader
    {
        uint32_t blockSize = 0;
        uint8_t channelAssignment = 0;
        uint8_t bitsPerSample = 0;
    };

    struct CFreeDeleter
    {
        void operator()(void* block) const noexcept { std::free(block); }
    };

    CFlacDecoder() = default;

    // Opening (FlacDecoderOpen.cpp).
    [[nodiscard]] bool OpenStream(WavReadCallback readCallback, WavSeekCallback seekCallback,
                                  void* callbackUserData);
    [[nodiscard]] bool ReadContainerMagic(uint8_t (&magic)[4]);
    [[nodiscard]] bool ReadStreamInfo(const uint8_t (&magic)[4], bool& isLastBlock);
    void SetStreamInfo(const uint8_t* streamInfo);
    [[nodiscard]] bool SkipMetadataBlocks();
    [[nodiscard]] bool AllocateSamples();
    uint64_t StreamRead(void* destination, uint64_t byteCount);
    [[nodiscard]] bool StreamSkip(uint32_t byteCount);

    // Frames (FlacDecoderFrame.cpp).
    [[nodiscard]] bool FindSync(uint8_t& secondByte);
    [[nodiscard]] EHeader ReadFrameHeader();
    [[nodiscard]] EFrame DecodeFrame();
    [[nodiscard]] bool ReadNextFrame();
    void Decorrelate();
    void ConvertFrames(uint32_t first, uint32_t count, float* output) const noexcept;

    // Sub-frames (FlacDecoderSubframe.cpp).
    [[nodiscard]] bool DecodeSubframe(unsigned channel, int32_t* samples);
    [[nodiscard]] bool DecodePredicted(unsigned order, bool isLpc, unsigned sampleWidth,
                                       int32_t* samples);

    WavReadCallback read = nullptr;
    WavSeekCallback seek = nullptr;
    void* userData = nullptr;
    CFlacBitReader bits;
    EContainer container = EContainer::kNative;
    std::unique_ptr<COggPageReader> ogg;
    uint32_t sampleRate = 0;
    unsigned channels = 0;
    unsigned bitsPerSample = 0;
    unsigned maxBlockSize = 0;
    uint64_t totalFrameCount = 0;
    uint64_t nextFrameIndex = 0;
    CFrameHeader frame;
    uint32_t framesRemaining = 0;
    // Channel c of the current frame starts at c * channelStride.
    std::unique_ptr<int32_t[], CFreeDeleter> samples;
    uint32_t channelStride = 0;
    bool isEnded = false;
    bool isClosed = false;
    bool isVectorised = false;
    uint64_t streamBytes = 0;
    EWholeReadError wholeReadError = EWholeReadError::kNone;
};

} // namespace Mirren::Audio
