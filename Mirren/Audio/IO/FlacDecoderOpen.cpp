// Opening a FLAC stream (container probe, ID3v2 tags, STREAMINFO, metadata blocks), reading it
// whole, and releasing it.
#include "Mirren/Audio/IO/FlacDecoder.h"

#include "Mirren/Audio/IO/FlacCpuFeatures.h"
#include "Mirren/Audio/IO/OggPageReader.h"
#include "Mirren/Audio/IO/StdioCallbacks.h"
#include "Mirren/System/Win32Utf8.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

namespace Mirren::Audio
{

namespace
{

constexpr uint32_t kStreamInfoType = 0;
constexpr uint32_t kStreamInfoBytes = 34;
constexpr uint8_t kLastBlockFlag = 0x80;
// Decoded-sample runs are rounded up to this many frames.
constexpr uint32_t kStrideFrames = 16;
// An ID3v2 header: "ID3", version (2 bytes), flags, a 28-bit size in four 7-bit bytes.
constexpr uint8_t kId3FooterFlag = 0x10;
constexpr uint32_t kId3FooterBytes = 10;

// When STREAMINFO gives the total, read-all trusts it for at most this many floats up front and
// grows with what the stream really delivers beyond that, so that a forged total cannot claim
// gigabytes before a single frame has decoded.
constexpr uint64_t kMaxUpfrontFloats = uint64_t{1} << 22;
// Without a total, read-all starts with 16 KiB and reads chunks of this many floats.
constexpr uint64_t kGrowthStartFloats = 4096;
constexpr uint64_t kGrowthChunkFloats = 4096;

[[nodiscard]] uint32_t BlockLength(const uint8_t* header) noexcept
{
    return (static_cast<uint32_t>(header[1]) << 16) | (static_cast<uint32_t>(header[2]) << 8) |
           header[3];
}

// The smallest length a block of this type can have (the FLAC format's fixed fields), 0 for
// types without one.
[[nodiscard]] uint32_t MinBlockLength(uint32_t type) noexcept
{
    switch (type)
    {
    case 2: // APPLICATION: its id.
        return 4;
    case 4: // VORBIS_COMMENT: vendor length and comment count.
        return 8;
    case 5: // CUESHEET: catalogue, lead-in, flags, reserved, track count.
        return 396;
    case 6: // PICTURE: the eight length and size fields.
        return 32;
    default:
        return 0;
    }
}

// The bytes of the smallest frame of blockSize frames: the header (sync and codes, a one-byte
// frame number, the block size field a length outside the coded ones needs, the CRC-8), one
// sub-frame per channel of its type byte and the fewer bits of a constant value or of an order-0
// fixed predictor with an escaped 0-bit residual, and the CRC-16.
[[nodiscard]] uint64_t MinFrameBytes(uint32_t blockSize, unsigned channels,
                                     unsigned bitsPerSample) noexcept
{
    const bool isCoded = blockSize == 192 || (blockSize % 576 == 0 && blockSize / 576 <= 8 &&
                                              std::has_single_bit(blockSize / 576)) ||
                         (blockSize % 256 == 0 && blockSize / 256 <= 128 &&
                          std::has_single_bit(blockSize / 256));
    const uint64_t sizeField = isCoded ? 0 : (blockSize <= 256 ? 1 : 2);
    const uint64_t subframeBits = 8 + std::min(bitsPerSample, 15u);
    return 6 + sizeField + (channels * subframeBits + 7) / 8 + 2;
}

// The longest coded block length not above maxBlockSize, 0 for none.
[[nodiscard]] uint32_t LongestCodedBlock(uint32_t maxBlockSize) noexcept
{
    uint32_t longest = maxBlockSize >= 192 ? 192 : 0;
    for (uint32_t length = 256; length <= 32768; length *= 2)
        longest = length <= maxBlockSize ? length : longest;
    for (uint32_t length = 576; length <= 4608; length *= 2)
        longest = length <= maxBlockSize && length > longest ? length : longest;
    return longest;
}

uint64_t ReadOgg(void* pageReader, void* destination, uint64_t byteCount)
{
    return static_cast<COggPageReader*>(pageReader)->Read(destination, byteCount);
}

} // namespace

CFlacDecoder::~CFlacDecoder()
{
    Close();
}

std::unique_ptr<CFlacDecoder> CFlacDecoder::Open(WavReadCallback readCallback,
                                                 WavSeekCallback seekCallback,
                                                 void* callbackUserData)
{
    if (readCallback == nullptr || seekCallback == nullptr)
        return nullptr;
    const CFlacCpuFeatures& features = GetFlacCpuFeatures();
    std::unique_ptr<CFlacDecoder> decoder(new (std::nothrow) CFlacDecoder());
    if (!decoder)
        return nullptr;
    decoder->isVectorised = features.hasSse41;
    decoder->bits.SetLzcnt(features.hasLzcnt);
    if (!decoder->OpenStream(readCallback, seekCallback, callbackUserData))
    {
        // The caller keeps its stream on failure.
        decoder->isClosed = true;
        return nullptr;
    }
    return decoder;
}

std::unique_ptr<CFlacDecoder> CFlacDecoder::OpenFile(const char* path)
{
    FILE* file = nullptr;
    if (Win32Utf8::FileOpen(&file, path, "rb") != 0)
        return nullptr;
    std::unique_ptr<CFlacDecoder> decoder = Open(&StdioRead, &StdioSeek, file);
    if (!decoder)
    {
        std::fclose(file);
        return nullptr;
    }
    decoder->SetStreamBytes(StdioSize(file));
    return decoder;
}

bool CFlacDecoder::OpenStream(WavReadCallback readCallback, WavSeekCallback seekCallback,
                              void* callbackUserData)
{
    read = readCallback;
    seek = seekCallback;
    userData = callbackUserData;
    uint8_t magic[4] = {};
    bool isLastBlock = false;
    if (!ReadContainerMagic(magic) || !ReadStreamInfo(magic, isLastBlock))
        return false;
    if (!isLastBlock && !SkipMetadataBlocks())
        return false;
    if (!AllocateSamples())
        return false;
    if (container == EContainer::kOgg)
        bits.SetSource(&ReadOgg, ogg.get());
    else
        bits.SetSource(read, userData);
    return true;
}

bool CFlacDecoder::ReadContainerMagic(uint8_t (&magic)[4])
{
    if (read(userData, magic, 4) != 4)
        return false;
    while (std::memcmp(magic, "ID3", 3) == 0)
    {
        uint8_t rest[6] = {};
        if (read(userData, rest, sizeof(rest)) != sizeof(rest))
            return false;
        uint32_t tagBytes = 0;
        for (int index = 2; index < 6; ++index)
            tagBytes = (tagBytes << 7) | (rest[index] & 0x7F);
        if ((rest[1] & kId3FooterFlag) != 0)
            tagBytes += kId3FooterBytes;
        // At most 2^28 + 10 bytes: always within the seek's signed 32-bit offset.
        if (tagBytes != 0 && !seek(userData, static_cast<int32_t>(tagBytes), kWavSeekFromCurrent))
            return false;
        if (read(userData, magic, 4) != 4)
            return false;
    }
    return true;
}

bool CFlacDecoder::ReadStreamInfo(const uint8_t (&magic)[4], bool& isLastBlock)
{
    uint8_t blockHeader[4] = {};
    uint8_t streamInfo[kStreamInfoBytes] = {};
    if (std::memcmp(magic, "fLaC", 4) == 0)
    {
        container = EContainer::kNative;
        if (read(userData, blockHeader, 4) != 4)
            return false;
        if ((blockHeader[0] & 0x7F) != kStreamInfoType ||
            BlockLength(blockHeader) != kStreamInfoBytes)
            return false;
        if (read(userData, streamInfo, kStreamInfoBytes) != kStreamInfoBytes)
            return false;
    }
    else if (std::memcmp(magic, "OggS", 4) == 0)
    {
        container = EContainer::kOgg;
        ogg.reset(new (std::nothrow) COggPageReader());
        if (!ogg || !ogg->Open(read, seek, userData, blockHeader, streamInfo))
            return false;
    }
    else
    {
        return false;
    }
    isLastBlock = (blockHeader[0] & kLastBlockFlag) != 0;
    SetStreamInfo(streamInfo);
    return true;
}

void CFlacDecoder::SetStreamInfo(const uint8_t* streamInfo)
{
    // Minimum block size (16 bits), maximum block size (16), minimum and maximum frame sizes (24
    // each), then sample rate (20), channels - 1 (3), bits per sample - 1 (5), total frames (36).
    maxBlockSize = (static_cast<unsigned>(streamInfo[2]) << 8) | streamInfo[3];
    uint64_t packed = 0;
    for (int index = 10; index < 18; ++index)
        packed = (packed << 8) | streamInfo[index];
    sampleRate = static_cast<uint32_t>(packed >> 44);
    channels = static_cast<unsigned>((packed >> 41) & 0x7) + 1;
    bitsPerSample = static_cast<unsigned>((packed >> 36) & 0x1F) + 1;
    totalFrameCount = packed & ((uint64_t{1} << 36) - 1);
}

bool CFlacDecoder::SkipMetadataBlocks()
{
    for (;;)
    {
        uint8_t blockHeader[4] = {};
        if (StreamRead(blockHeader, 4) != 4)
            return false;
        const uint32_t type = blockHeader[0] & 0x7F;
        const uint32_t length = BlockLength(blockHeader);
        if (length < MinBlockLength(type))
            return false;
        // The frame search finds the first frame from wherever the pass stopped.
        if (!StreamSkip(length))
            return true;
        if ((blockHeader[0] & kLastBlockFlag) != 0)
            return true;
    }
}

bool CFlacDecoder::AllocateSamples()
{
    // At least one run, so that a STREAMINFO claiming no block size still has a buffer; its
    // frames are then all refused as too large.
    const uint32_t stride =
        maxBlockSize == 0 ? kStrideFrames
                          : (maxBlockSize + kStrideFrames - 1) / kStrideFrames * kStrideFrames;
    const size_t bytes = sizeof(int32_t) * static_cast<size_t>(stride) * channels;
    samples.reset(static_cast<int32_t*>(std::malloc(bytes)));
    if (!samples)
        return false;
    std::memset(samples.get(), 0, bytes);
    channelStride = stride;
    return true;
}

uint64_t CFlacDecoder::StreamRead(void* destination, uint64_t byteCount)
{
    if (container == EContainer::kOgg)
        return ogg->Read(destination, byteCount);
    return read(userData, destination, byteCount);
}

bool CFlacDecoder::StreamSkip(uint32_t byteCount)
{
    if (byteCount == 0)
        return true;
    if (container == EContainer::kOgg)
        return ogg->Skip(byteCount);
    // A block length is at most 2^24 - 1: always within the seek's signed 32-bit offset.
    return seek(userData, static_cast<int32_t>(byteCount), kWavSeekFromCurrent);
}

uint64_t CFlacDecoder::GetMaxStreamFrames(uint64_t streamBytes, unsigned channels,
                                          unsigned bitsPerSample, unsigned maxBlockSize) noexcept
{
    const uint64_t bound = GetMaxDecodedFrames(streamBytes, channels);
    if (streamBytes == 0 || channels == 0)
        return bound;
    // The densest frames are those of the longest coded length or of the longest length; one
    // frame more covers the bytes left over.
    uint64_t most = 0;
    for (const uint32_t length : {LongestCodedBlock(maxBlockSize), uint32_t{maxBlockSize}})
    {
        if (length == 0)
            continue;
        const uint64_t frames = streamBytes / MinFrameBytes(length, channels, bitsPerSample) + 1;
        most = std::max(most, frames > bound / length ? bound : frames * length);
    }
    return std::min(bound, most);
}

void CFlacDecoder::Close()
{
    if (isClosed)
        return;
    isClosed = true;
    isEnded = true;
    framesRemaining = 0;
    if (read == &StdioRead && userData != nullptr)
        std::fclose(static_cast<FILE*>(userData));
    userData = nullptr;
    ogg.reset();
    samples.reset();
}

void CFlacDecoder::UseScalarPaths() noexcept
{
    isVectorised = false;
    bits.SetLzcnt(false);
}

float* CFlacDecoder::ReadAllFloatAndClose(unsigned* channelsOut, unsigned* sampleRateOut,
                                          uint64_t* frameCountOut)
{
    const uint64_t frameFloats = channels;
    const bool isTotalKnown = totalFrameCount != 0;
    const uint64_t totalLeft =
        totalFrameCount > nextFrameIndex ? totalFrameCount - nextFrameIndex : 0;
    // A few bytes of constant frames decode to gigabytes: one frame past the bound tells a
    // stream that exceeds it from one that ends there, and nothing grows beyond it.
    const uint64_t maxFrames =
        GetMaxStreamFrames(streamBytes, channels, bitsPerSample, maxBlockSize);
    const uint64_t limitFrames = std::min(isTotalKnown ? totalLeft : UINT64_MAX, maxFrames + 1);
    // Without a total the stream is read in chunks of a fixed size.
    const uint64_t chunkFrames = isTotalKnown ? UINT64_MAX : kGrowthChunkFloats / frameFloats;
    uint64_t capacityFloats = kGrowthStartFloats;
    if (isTotalKnown)
        capacityFloats =
            std::max<uint64_t>(1, std::min(limitFrames, kMaxUpfrontFloats / frameFloats)) *
            frameFloats;
    std::unique_ptr<float, CFreeDeleter> buffer(
        static_cast<float*>(std::malloc(capacityFloats * sizeof(float))));
    uint64_t frames = 0;
    while (buffer && frames < limitFrames)
    {
        const uint64_t roomFrames = capacityFloats / frameFloats - frames;
        const uint64_t leftFrames = limitFrames - frames;
        const uint64_t wanted = std::min({roomFrames, chunkFrames, leftFrames});
        // With a total, each read fills the room there is; without, a whole chunk (or what is
        // left up to the bound) must fit.
        if (roomFrames == 0 || (!isTotalKnown && wanted < std::min(chunkFrames, leftFrames)))
        {
            const uint64_t grownFloats = std::min(capacityFloats * 2, limitFrames * frameFloats);
            void* moved = std::realloc(buffer.get(), grownFloats * sizeof(float));
            if (moved == nullptr)
            {
                buffer.reset();
                break;
            }
            static_cast<void>(buffer.release());
            buffer.reset(static_cast<float*>(moved));
            capacityFloats = grownFloats;
            continue;
        }
        const uint64_t delivered = ReadFramesFloat(wanted, buffer.get() + frames * frameFloats);
        frames += delivered;
        if (delivered < wanted)
            break;
    }
    const unsigned decodedChannels = channels;
    const uint32_t decodedRate = sampleRate;
    Close();
    wholeReadError =
        !buffer ? EWholeReadError::kOutOfMemory
                : (frames > maxFrames ? EWholeReadError::kTooLong : EWholeReadError::kNone);
    if (wholeReadError != EWholeReadError::kNone)
        return nullptr;
    std::memset(buffer.get() + frames * frameFloats, 0,
                (capacityFloats - frames * frameFloats) * sizeof(float));
    if (channelsOut != nullptr)
        *channelsOut = decodedChannels;
    if (sampleRateOut != nullptr)
        *sampleRateOut = decodedRate;
    if (frameCountOut != nullptr)
        *frameCountOut = frames;
    return buffer.release();
}

} // namespace Mirren::Audio
