// The container walk of the WAVE reader: file header, "ds64", format chunk, data chunk and frame
// count, with every size from the file checked against what the file holds.
#include "Mirren/Audio/IO/WavReader.h"

#include "Mirren/Audio/IO/StdioCallbacks.h"
#include "Mirren/System/Win32Utf8.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Mirren::Audio
{

namespace
{

// Seeks take a signed 32-bit offset, so longer moves go in steps of this many bytes.
constexpr uint64_t kMaxSeekStep = 0x7FFFFFFF;
constexpr uint32_t kMinRiffSize = 36;
constexpr uint64_t kMinWave64Size = 80;
constexpr uint64_t kWave64ChunkHeaderSize = 24;
constexpr uint32_t kRf64Placeholder = 0xFFFFFFFF;
// "ds64" content before its table: RIFF size, data size, sample count (64 bits each).
constexpr uint64_t kDs64FixedSize = 24;
constexpr uint64_t kFmtBaseSize = 16;
constexpr uint64_t kFmtWithExtensionSizeField = 18;
constexpr uint16_t kExtensibleExtensionSize = 22;
constexpr uint32_t kMaxSampleRate = 384000;
constexpr uint16_t kMaxChannels = 256;
constexpr uint16_t kMaxBitsPerSample = 64;
// ADPCM block header bytes per channel: predictor index, delta and two samples (Microsoft);
// predictor and step index with a reserved byte (IMA).
constexpr uint64_t kMsAdpcmHeaderBytesPerChannel = 7;
constexpr uint64_t kImaAdpcmHeaderBytesPerChannel = 4;
// IMA ADPCM data comes in groups of 4 bytes (8 samples) per channel.
constexpr uint64_t kImaAdpcmGroupBytesPerChannel = 4;

// Wave64 identifiers: the GUIDs of its 'riff', 'wave', 'fmt ', 'data' and 'fact' chunks as
// stored in the file.
constexpr uint8_t kWave64Riff[16] = {0x72, 0x69, 0x66, 0x66, 0x2E, 0x91, 0xCF, 0x11,
                                     0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
constexpr uint8_t kWave64Wave[16] = {0x77, 0x61, 0x76, 0x65, 0xF3, 0xAC, 0xD3, 0x11,
                                     0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
constexpr uint8_t kWave64Fmt[16] = {0x66, 0x6D, 0x74, 0x20, 0xF3, 0xAC, 0xD3, 0x11,
                                    0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
constexpr uint8_t kWave64Data[16] = {0x64, 0x61, 0x74, 0x61, 0xF3, 0xAC, 0xD3, 0x11,
                                     0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
constexpr uint8_t kWave64Fact[16] = {0x66, 0x61, 0x63, 0x74, 0xF3, 0xAC, 0xD3, 0x11,
                                     0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

[[nodiscard]] uint16_t Get16(const uint8_t* bytes) noexcept
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

[[nodiscard]] uint32_t Get32(const uint8_t* bytes) noexcept
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

[[nodiscard]] uint64_t Get64(const uint8_t* bytes) noexcept
{
    return static_cast<uint64_t>(Get32(bytes)) | (static_cast<uint64_t>(Get32(bytes + 4)) << 32);
}

[[nodiscard]] bool IsId(const uint8_t* bytes, const char* id) noexcept
{
    return std::memcmp(bytes, id, 4) == 0;
}

} // namespace

CWavReader::CWavReader() noexcept : memory(GetDefaultWavMemoryFunctions()) {}

uint64_t CWavReader::Read(void* destination, uint64_t byteCount)
{
    const uint64_t got = read(userData, destination, byteCount);
    position += got;
    return got;
}

bool CWavReader::ReadExactly(void* destination, uint64_t byteCount)
{
    return Read(destination, byteCount) == byteCount;
}

bool CWavReader::SkipForward(uint64_t byteCount)
{
    // Seeking past the end of a file succeeds, so each long step reads its last byte: a size
    // from the file then cannot keep the walk seeking far beyond the end.
    while (byteCount > kMaxSeekStep)
    {
        uint8_t lastByte = 0;
        if (!seek(userData, static_cast<int32_t>(kMaxSeekStep - 1), kWavSeekFromCurrent))
            return false;
        position += kMaxSeekStep - 1;
        if (!ReadExactly(&lastByte, 1))
            return false;
        byteCount -= kMaxSeekStep;
    }
    if (byteCount == 0)
        return true;
    if (!seek(userData, static_cast<int32_t>(byteCount), kWavSeekFromCurrent))
        return false;
    position += byteCount;
    return true;
}

bool CWavReader::SeekTo(uint64_t target)
{
    const uint64_t first = std::min(target, kMaxSeekStep);
    if (!seek(userData, static_cast<int32_t>(first), kWavSeekFromStart))
        return false;
    position = first;
    return SkipForward(target - first);
}

CWavReader::EHeaderRead CWavReader::ReadChunkHeader(CChunkHeader& header)
{
    header = CChunkHeader();
    if (container == EContainer::kWave64)
    {
        if (!ReadExactly(header.id, 16))
            return EHeaderRead::kEnd;
        uint8_t size[8];
        if (!ReadExactly(size, 8))
            return EHeaderRead::kInvalid;
        const uint64_t chunkSize = Get64(size);
        if (chunkSize < kWave64ChunkHeaderSize)
            return EHeaderRead::kInvalid;
        header.contentSize = chunkSize - kWave64ChunkHeaderSize;
        header.paddingSize = (8 - header.contentSize % 8) % 8;
        return EHeaderRead::kOk;
    }
    if (!ReadExactly(header.id, 4))
        return EHeaderRead::kEnd;
    uint8_t size[4];
    if (!ReadExactly(size, 4))
        return EHeaderRead::kInvalid;
    header.contentSize = Get32(size);
    header.paddingSize = header.contentSize % 2;
    return EHeaderRead::kOk;
}

bool CWavReader::IsChunk(const CChunkHeader& header, const char* riffId,
                         const uint8_t* wave64Guid) const noexcept
{
    if (container == EContainer::kWave64)
        return std::memcmp(header.id, wave64Guid, 16) == 0;
    return IsId(header.id, riffId);
}

bool CWavReader::Init(WavReadCallback readCallback, WavSeekCallback seekCallback,
                      void* callbackUserData)
{
    if (readCallback == nullptr || seekCallback == nullptr)
        return false;
    read = readCallback;
    seek = seekCallback;
    userData = callbackUserData;
    if (!ReadFileHeader())
        return false;
    if (container == EContainer::kRf64 && !ReadDs64())
        return false;
    if (!ReadFormatChunk() || !FindDataChunk())
        return false;
    sampleRate = fmt.sampleRate;
    channels = fmt.channels;
    bitsPerSample = fmt.bitsPerSample;
    formatTag = fmt.formatTag == kWavFormatExtensible ? Get16(fmt.subFormat) : fmt.formatTag;
    bytesRemaining = dataSize;
    if (!CountFrames())
        return false;
    if (!IsDataPresent())
        return false;
    return SeekTo(dataPosition);
}

bool CWavReader::ReadFileHeader()
{
    uint8_t bytes[16];
    if (!ReadExactly(bytes, 4))
        return false;
    if (IsId(bytes, "RIFF"))
        container = EContainer::kRiff;
    else if (IsId(bytes, "RF64"))
        container = EContainer::kRf64;
    else if (IsId(bytes, "riff"))
        container = EContainer::kWave64;
    else
        return false;
    if (container == EContainer::kWave64)
    {
        if (!ReadExactly(bytes + 4, 12) || std::memcmp(bytes, kWave64Riff, 16) != 0)
            return false;
        uint8_t size[8];
        if (!ReadExactly(size, 8) || Get64(size) < kMinWave64Size)
            return false;
        return ReadExactly(bytes, 16) && std::memcmp(bytes, kWave64Wave, 16) == 0;
    }
    uint8_t size[4];
    if (!ReadExactly(size, 4))
        return false;
    const uint32_t riffSize = Get32(size);
    if (container == EContainer::kRiff && riffSize < kMinRiffSize)
        return false;
    if (container == EContainer::kRf64 && riffSize != kRf64Placeholder)
        return false;
    return ReadExactly(bytes, 4) && IsId(bytes, "WAVE");
}

bool CWavReader::ReadDs64()
{
    CChunkHeader header;
    if (ReadChunkHeader(header) != EHeaderRead::kOk || !IsId(header.id, "ds64"))
        return false;
    if (header.contentSize < kDs64FixedSize)
        return false;
    uint8_t sizes[kDs64FixedSize];
    if (!ReadExactly(sizes, kDs64FixedSize))
        return false;
    dataSize = Get64(sizes + 8);
    declaredFrameCount = Get64(sizes + 16);
    return SkipForward(header.contentSize - kDs64FixedSize + header.paddingSize);
}

bool CWavReader::ReadFormatChunk()
{
    CChunkHeader header;
    for (;;)
    {
        if (ReadChunkHeader(header) != EHeaderRead::kOk)
            return false;
        if (IsChunk(header, "fmt ", kWave64Fmt))
            break;
        if (!SkipForward(header.contentSize + header.paddingSize))
            return false;
    }
    // A format chunk too short for its fixed fields describes nothing that can be decoded.
    if (header.contentSize < kFmtBaseSize)
        return false;
    uint8_t base[kFmtBaseSize];
    if (!ReadExactly(base, kFmtBaseSize))
        return false;
    fmt.formatTag = Get16(base);
    fmt.channels = Get16(base + 2);
    fmt.sampleRate = Get32(base + 4);
    fmt.averageBytesPerSecond = Get32(base + 8);
    fmt.blockAlign = Get16(base + 12);
    fmt.bitsPerSample = Get16(base + 14);
    uint64_t consumed = kFmtBaseSize;
    if (header.contentSize >= kFmtWithExtensionSizeField)
    {
        uint8_t size[2];
        if (!ReadExactly(size, 2))
            return false;
        consumed = kFmtWithExtensionSizeField;
        fmt.extensionSize = Get16(size);
        // The extension must lie within the chunk, whatever its tag.
        if (fmt.extensionSize > header.contentSize - consumed)
            return false;
        if (fmt.extensionSize != 0 && fmt.formatTag == kWavFormatExtensible)
        {
            if (fmt.extensionSize != kExtensibleExtensionSize)
                return false;
            uint8_t extension[kExtensibleExtensionSize];
            if (!ReadExactly(extension, kExtensibleExtensionSize))
                return false;
            fmt.validBitsPerSample = Get16(extension);
            fmt.channelMask = Get32(extension + 2);
            std::memcpy(fmt.subFormat, extension + 6, 16);
            consumed += kExtensibleExtensionSize;
        }
    }
    if (!SkipForward(header.contentSize - consumed + header.paddingSize))
        return false;
    return fmt.sampleRate >= 1 && fmt.sampleRate <= kMaxSampleRate && fmt.channels >= 1 &&
           fmt.channels <= kMaxChannels && fmt.bitsPerSample >= 1 &&
           fmt.bitsPerSample <= kMaxBitsPerSample && fmt.blockAlign != 0;
}

bool CWavReader::FindDataChunk()
{
    const uint16_t translatedTag =
        fmt.formatTag == kWavFormatExtensible ? Get16(fmt.subFormat) : fmt.formatTag;
    bool isDataFound = false;
    bool isFirstChunk = true;
    for (;; isFirstChunk = false)
    {
        CChunkHeader header;
        if (ReadChunkHeader(header) != EHeaderRead::kOk)
        {
            if (isFirstChunk)
                return false;
            break;
        }
        uint64_t contentLeft = header.contentSize;
        uint64_t paddingSize = header.paddingSize;
        if (IsChunk(header, "data", kWave64Data))
        {
            // The first data chunk is the audio; any later one is skipped like metadata.
            if (!isDataFound)
            {
                isDataFound = true;
                dataPosition = position;
                if (container != EContainer::kRf64)
                    dataSize = header.contentSize;
            }
            if (container == EContainer::kRf64 && header.contentSize == kRf64Placeholder)
            {
                contentLeft = dataSize;
                paddingSize = dataSize % 2;
            }
        }
        else if (container == EContainer::kRiff && IsId(header.id, "fact") &&
                 header.contentSize >= 4)
        {
            uint8_t count[4];
            if (!ReadExactly(count, 4))
                break;
            contentLeft -= 4;
            // Only compressed data needs the count: its last block is padded beyond the audio.
            // Both ADPCM forms take it, so that no frame is decoded from that padding.
            const bool isAdpcm =
                translatedTag == kWavFormatMsAdpcm || translatedTag == kWavFormatImaAdpcm;
            declaredFrameCount = isAdpcm ? Get32(count) : 0;
        }
        else if (container == EContainer::kWave64 && IsChunk(header, "fact", kWave64Fact) &&
                 header.contentSize >= 8)
        {
            uint8_t count[8];
            if (!ReadExactly(count, 8))
                break;
            contentLeft -= 8;
            declaredFrameCount = Get64(count);
        }
        if (contentLeft > std::numeric_limits<uint64_t>::max() - paddingSize ||
            !SkipForward(contentLeft + paddingSize))
        {
            if (isFirstChunk)
                return false;
            break;
        }
    }
    return isDataFound;
}

bool CWavReader::CountFrames()
{
    const uint64_t channelCount = channels;
    const uint64_t blockAlign = fmt.blockAlign;
    uint64_t decodableFrames = 0;
    if (formatTag == kWavFormatMsAdpcm || formatTag == kWavFormatImaAdpcm)
    {
        if (channels > 2)
            return false;
        const bool isMs = formatTag == kWavFormatMsAdpcm;
        const uint64_t headerSize =
            channelCount * (isMs ? kMsAdpcmHeaderBytesPerChannel : kImaAdpcmHeaderBytesPerChannel);
        const uint64_t groupSize = channelCount * kImaAdpcmGroupBytesPerChannel;
        // A block must hold its header and whole sample groups, or its frames cannot be told.
        if (blockAlign < headerSize || (!isMs && (blockAlign - headerSize) % groupSize != 0))
            return false;
        // Frames in a block (or in the last, shorter one) of the given size.
        const auto framesIn = [&](uint64_t bytes) -> uint64_t
        {
            if (bytes < headerSize)
                return 0;
            if (isMs)
                return 2 + (bytes - headerSize) * 2 / channelCount;
            return 1 + (bytes - headerSize) / groupSize * 8;
        };
        decodableFrames =
            dataSize / blockAlign * framesIn(blockAlign) + framesIn(dataSize % blockAlign);
    }
    else
    {
        const uint32_t bytesPerFrame = GetBytesPerFrame();
        if (bytesPerFrame == 0)
            return false;
        decodableFrames = dataSize / bytesPerFrame;
    }
    // A declared count beyond what the data holds is an inconsistent file: refused whole.
    if (declaredFrameCount > decodableFrames)
        return false;
    totalFrameCount = declaredFrameCount != 0 ? declaredFrameCount : decodableFrames;
    return true;
}

bool CWavReader::IsDataPresent()
{
    if (dataSize == 0)
        return true;
    if (dataPosition > std::numeric_limits<uint64_t>::max() - dataSize)
        return false;
    // Seeking past the end of a file succeeds, so only reading the last byte proves it is there.
    uint8_t lastByte = 0;
    return SeekTo(dataPosition + dataSize - 1) && ReadExactly(&lastByte, 1);
}

void CWavReader::Close()
{
    if (isClosed)
        return;
    isClosed = true;
    if (read == &StdioRead && userData != nullptr)
        std::fclose(static_cast<FILE*>(userData));
    userData = nullptr;
}

bool CWavReader::OpenFile(const char* path)
{
    // The system's error code is not reported further: the open fails silently.
    FILE* file = nullptr;
    if (Win32Utf8::FileOpen(&file, path, "rb") != 0)
        return false;
    if (Init(&StdioRead, &StdioSeek, file))
        return true;
    std::fclose(file);
    return false;
}

float* CWavReader::OpenFileAndReadAllFloat(const char* path, unsigned* channelsOut,
                                           unsigned* sampleRateOut, uint64_t* frameCountOut)
{
    if (channelsOut != nullptr)
        *channelsOut = 0;
    if (sampleRateOut != nullptr)
        *sampleRateOut = 0;
    if (frameCountOut != nullptr)
        *frameCountOut = 0;
    CWavReader reader;
    if (!reader.OpenFile(path))
        return nullptr;
    return reader.ReadAllFloatAndClose(channelsOut, sampleRateOut, frameCountOut);
}

} // namespace Mirren::Audio
