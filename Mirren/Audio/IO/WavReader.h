// Decodes a WAVE file (RIFF, RF64 or Wave64) into interleaved 32-bit float frames, through read
// and seek callbacks: integer PCM, IEEE float, A-law, mu-law, Microsoft ADPCM and IMA ADPCM.
#pragma once

#include "Mirren/Audio/IO/WavFormat.h"

#include <cstdint>

namespace Mirren::Audio
{

// One decode of one stream: Init once, read, then Close (or ReadAllFloatAndClose). Sizes from
// the file are outside input: Init refuses a file whose data chunk is not all present or whose
// frame count does not fit the data, so that everything sized from them is backed by the file.
// One thread at a time; not reusable after Close.
class CWavReader
{
public:
    enum class EContainer
    {
        kRiff = 0,
        kWave64 = 1,
        kRf64 = 2,
    };

    // Converts count samples of the file's encoding to floats, in order (see ReadInPlace).
    using ConvertSampleRun = void (*)(const uint8_t* bytes, uint64_t count, float* output) noexcept;

    CWavReader() noexcept;
    CWavReader(const CWavReader&) = delete;
    CWavReader& operator=(const CWavReader&) = delete;

    // Before Init; by default the runtime library's malloc, realloc and free.
    void SetMemoryFunctions(const CWavMemoryFunctions& functions) noexcept { memory = functions; }

    // True when the stream is a WAVE file this reader decodes, positioned on its first sample
    // byte. On false nothing is decoded and the caller still owns (and closes) the stream.
    [[nodiscard]] bool Init(WavReadCallback readCallback, WavSeekCallback seekCallback,
                            void* callbackUserData);

    // Up to frameCount interleaved frames into output (channels floats per frame); fewer when
    // the data ends or a block is invalid, 0 for a frameCount of 0 or a format that decodes
    // nothing.
    uint64_t ReadFramesFloat(uint64_t frameCount, float* output);

    // Every frame in one buffer from the memory functions (the caller frees it), or null when
    // not every counted frame decodes; the reader is closed in every case. A file without frames
    // gives a valid empty buffer. Out values are written only on success; each may be null.
    [[nodiscard]] float* ReadAllFloatAndClose(unsigned* channels, unsigned* sampleRate,
                                              uint64_t* frameCount);

    // Opens a UTF-8 path and calls Init on it; on false the file is closed again. Close closes
    // it after a true.
    [[nodiscard]] bool OpenFile(const char* path);

    // Closes the file given as user data when it was opened through the stdio callbacks.
    void Close();

    // Opens a UTF-8 path and reads it whole as ReadAllFloatAndClose does; the out values are 0
    // on failure.
    [[nodiscard]] static float* OpenFileAndReadAllFloat(const char* path, unsigned* channels,
                                                        unsigned* sampleRate, uint64_t* frameCount);

    [[nodiscard]] EContainer GetContainer() const noexcept { return container; }
    [[nodiscard]] const CWavFmt& GetFmt() const noexcept { return fmt; }
    [[nodiscard]] uint32_t GetSampleRate() const noexcept { return sampleRate; }
    [[nodiscard]] uint16_t GetChannels() const noexcept { return channels; }
    [[nodiscard]] uint16_t GetBitsPerSample() const noexcept { return bitsPerSample; }
    // The tag after the extensible translation; every decoding decision uses it.
    [[nodiscard]] uint16_t GetFormatTag() const noexcept { return formatTag; }
    [[nodiscard]] uint64_t GetTotalFrameCount() const noexcept { return totalFrameCount; }
    [[nodiscard]] uint64_t GetDataSize() const noexcept { return dataSize; }

private:
    enum class EHeaderRead
    {
        kOk,
        kEnd,
        kInvalid,
    };

    struct CChunkHeader
    {
        uint8_t id[16] = {};
        uint64_t contentSize = 0;
        uint64_t paddingSize = 0;
    };

    struct CMsAdpcmChannel
    {
        uint16_t predictor = 0;
        int32_t delta = 0;
        int32_t sample1 = 0;
        int32_t sample2 = 0;
    };

    struct CImaAdpcmChannel
    {
        int32_t predictor = 0;
        int32_t stepIndex = 0;
    };

    // Container walk (WavReaderInit.cpp).
    uint64_t Read(void* destination, uint64_t byteCount);
    [[nodiscard]] bool ReadExactly(void* destination, uint64_t byteCount);
    [[nodiscard]] bool SkipForward(uint64_t byteCount);
    [[nodiscard]] bool SeekTo(uint64_t position);
    [[nodiscard]] EHeaderRead ReadChunkHeader(CChunkHeader& header);
    [[nodiscard]] bool IsChunk(const CChunkHeader& header, const char* riffId,
                               const uint8_t* wave64Guid) const noexcept;
    [[nodiscard]] bool ReadFileHeader();
    [[nodiscard]] bool ReadDs64();
    [[nodiscard]] bool ReadFormatChunk();
    [[nodiscard]] bool FindDataChunk();
    [[nodiscard]] bool CountFrames();
    [[nodiscard]] bool IsDataPresent();

    // Decoding (WavReaderDecode.cpp).
    [[nodiscard]] uint32_t GetBytesPerFrame() const noexcept;
    uint64_t ReadRaw(void* destination, uint64_t byteCount);
    uint64_t ReadUncompressed(uint64_t frameCount, float* output);
    // Reads the bytes of samples no wider than a float straight into output and converts them
    // there, without a copy in between.
    uint64_t ReadInPlace(uint64_t frameCount, float* output, uint32_t bytesPerSample,
                         ConvertSampleRun convert);
    // One of the ADPCM decoders below, which fill at most frameCount 16-bit frames.
    using DecodeAdpcm = uint64_t (CWavReader::*)(uint64_t frameCount, int16_t* output);
    uint64_t ReadAdpcm(uint64_t frameCount, float* output, DecodeAdpcm decode);
    uint64_t DecodeMsAdpcm(uint64_t frameCount, int16_t* output);
    uint64_t DecodeImaAdpcm(uint64_t frameCount, int16_t* output);
    // False on a short read, or on a predictor outside its table (the block is skipped).
    [[nodiscard]] bool ReadMsAdpcmBlockHeader();
    // False on a short read, or on a step index outside its table (the block is skipped).
    [[nodiscard]] bool ReadImaAdpcmBlockHeader();
    [[nodiscard]] bool DecodeImaAdpcmGroup();
    // Skips what is left of a block that cannot be decoded, within the data chunk.
    void SkipBlockRest(uint32_t blockRest);
    // Moves frames out of an ADPCM cache, last slot first, from delivered on, until the request,
    // the cache or the data ends; returns the new delivered count.
    uint64_t DeliverCachedFrames(const int32_t* cachedSamples, uint32_t& cachedFrames,
                                 uint64_t frameCount, int16_t* output, uint64_t delivered) noexcept;

    WavReadCallback read = nullptr;
    WavSeekCallback seek = nullptr;
    void* userData = nullptr;
    CWavMemoryFunctions memory;
    EContainer container = EContainer::kRiff;
    CWavFmt fmt;
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    uint16_t formatTag = 0;
    uint64_t totalFrameCount = 0;
    uint64_t dataSize = 0;
    uint64_t dataPosition = 0;
    uint64_t bytesRemaining = 0;
    uint64_t nextFrameIndex = 0;
    // Position of the stream as the walk counts it (the callbacks report none).
    uint64_t position = 0;
    // Frame count from "ds64" or "fact"; 0 when none.
    uint64_t declaredFrameCount = 0;
    bool isClosed = false;

    uint32_t msBytesLeftInBlock = 0;
    CMsAdpcmChannel msChannels[2];
    int32_t msCachedSamples[4] = {};
    uint32_t msCachedFrames = 0;

    uint32_t imaBytesLeftInBlock = 0;
    CImaAdpcmChannel imaChannels[2];
    int32_t imaCachedSamples[16] = {};
    uint32_t imaCachedFrames = 0;
};

} // namespace Mirren::Audio
