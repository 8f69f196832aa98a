// The MPEG audio stream decoder: buffering of the compressed bytes read through the callback,
// delivery of each frame's PCM (converted to the stream's channel count), reading whole.
#include "Mirren/Audio/IO/Mp3Decoder.h"

#include "Mirren/Audio/IO/Mp3Header.h"
#include "Mirren/Audio/IO/StdioCallbacks.h"
#include "Mirren/System/Win32Utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace Mirren::Audio
{

namespace
{

// Held ahead of the decoder so that a frame's ten-frame confirmation normally lies in memory.
constexpr size_t kMinimumHeldBytes = 16384;
constexpr size_t kBufferStepBytes = 65536;
constexpr size_t kMaxHeldBytes = std::numeric_limits<int32_t>::max();
// Frames a whole-file buffer starts with when the stream declares no count (1.4 s at 48 kHz),
// and the most floats a declared count may reserve at once (1 GiB).
constexpr uint64_t kGuessedFrames = 65536;
constexpr uint64_t kMaxDeclaredFloats = uint64_t{1} << 28;

struct CFreeDeleter
{
    void operator()(float* block) const noexcept { std::free(block); }
};

} // namespace

CMp3Decoder::~CMp3Decoder()
{
    Close();
}

bool CMp3Decoder::Init(WavReadCallback readCallback, void* callbackUserData)
{
    Close();
    streamBytes = 0;
    if (readCallback == nullptr)
        return false;
    read = readCallback;
    userData = callbackUserData;
    if (Start())
        return true;
    std::free(buffer);
    buffer = nullptr;
    capacity = held = consumed = 0;
    // The caller still owns the stream.
    read = nullptr;
    userData = nullptr;
    return false;
}

bool CMp3Decoder::InitMemory(const void* data, size_t byteCount)
{
    Close();
    if (data == nullptr || byteCount == 0)
        return false;
    memory = static_cast<const uint8_t*>(data);
    memoryBytes = byteCount;
    streamBytes = byteCount;
    if (Start())
        return true;
    memory = nullptr;
    memoryBytes = 0;
    return false;
}

bool CMp3Decoder::InitFile(const char* path)
{
    if (path == nullptr)
        return false;
    std::FILE* file = nullptr;
    if (Win32Utf8::FileOpen(&file, path, "rb") != 0 || file == nullptr)
        return false;
    if (Init(&StdioRead, file))
    {
        streamBytes = StdioSize(file);
        return true;
    }
    std::fclose(file);
    return false;
}

bool CMp3Decoder::Start()
{
    frameDecoder.Reset();
    isAtEnd = false;
    nextFrameIndex = 0;
    framesDelivered = framesRemaining = 0;
    memoryConsumed = 0;
    declaredFrames = 0;
    isFirstFrame = true;
    const bool isDecoded = DecodeNextFrame() != 0;
    isFirstFrame = false;
    if (!isDecoded)
        return false;
    channels = frameChannels;
    sampleRate = frameSampleRate;
    return true;
}

void CMp3Decoder::Close()
{
    if (read == &StdioRead && userData != nullptr)
        std::fclose(static_cast<std::FILE*>(userData));
    read = nullptr;
    userData = nullptr;
    std::free(buffer);
    buffer = nullptr;
    capacity = held = consumed = 0;
    memory = nullptr;
    memoryBytes = memoryConsumed = 0;
    framesRemaining = 0;
    isAtEnd = true;
}

void CMp3Decoder::TakeFrame(unsigned samples, const CMp3FrameInfo& info, const uint8_t* frameEnd)
{
    if (isFirstFrame)
    {
        const uint32_t count = ReadMp3DeclaredFrameCount(frameEnd - info.frameBytes,
                                                         static_cast<size_t>(info.frameBytes));
        declaredFrames = count == 0 ? 0 : (uint64_t{count} + 1) * samples;
    }
    frameChannels = info.channels;
    frameSampleRate = info.sampleRate;
    framesDelivered = 0;
    framesRemaining = samples;
}

bool CMp3Decoder::FillBuffer(size_t minimumCapacity)
{
    // Unconsumed bytes move to the front; the buffer grows only when it must.
    if (consumed > 0)
    {
        std::memmove(buffer, buffer + consumed, held - consumed);
        held -= consumed;
        consumed = 0;
    }
    if (capacity < minimumCapacity)
    {
        void* grown = std::realloc(buffer, minimumCapacity);
        if (grown == nullptr)
            return false;
        buffer = static_cast<uint8_t*>(grown);
        capacity = minimumCapacity;
    }
    return true;
}

uint32_t CMp3Decoder::DecodeNextFrame()
{
    if (memory != nullptr)
        return DecodeNextFromMemory();
    if (isAtEnd || read == nullptr)
        return 0;
    for (;;)
    {
        if (held - consumed < kMinimumHeldBytes)
        {
            if (!FillBuffer(std::max(capacity, kBufferStepBytes)))
                return 0;
            const uint64_t got = read(userData, buffer + held, capacity - held);
            held += static_cast<size_t>(std::min<uint64_t>(got, capacity - held));
            if (held == 0)
            {
                isAtEnd = true;
                return 0;
            }
        }
        if (held > kMaxHeldBytes)
        {
            isAtEnd = true;
            return 0;
        }
        CMp3FrameInfo info;
        const unsigned samples =
            frameDecoder.DecodeFrame(buffer + consumed, held - consumed, pcm, info);
        const size_t used = std::min(static_cast<size_t>(std::max(info.bytesConsumed, 0)),
                                     held - consumed);
        consumed += used;
        if (samples > 0)
        {
            TakeFrame(samples, info, buffer + consumed);
            return samples;
        }
        if (used > 0)
            continue;
        // Nothing decodable in what is held: read more, growing a full buffer.
        const size_t wanted = held == capacity ? capacity + kBufferStepBytes : capacity;
        if (!FillBuffer(wanted))
            return 0;
        const uint64_t got = read(userData, buffer + held, capacity - held);
        if (got == 0)
        {
            isAtEnd = true;
            return 0;
        }
        held += static_cast<size_t>(std::min<uint64_t>(got, capacity - held));
    }
}

uint32_t CMp3Decoder::DecodeNextFromMemory()
{
    while (memoryConsumed < memoryBytes)
    {
        CMp3FrameInfo info;
        const unsigned samples = frameDecoder.DecodeFrame(
            memory + memoryConsumed, memoryBytes - memoryConsumed, pcm, info);
        const size_t used = std::min(static_cast<size_t>(std::max(info.bytesConsumed, 0)),
                                     memoryBytes - memoryConsumed);
        memoryConsumed += used;
        if (samples > 0)
        {
            TakeFrame(samples, info, memory + memoryConsumed);
            return samples;
        }
        if (used == 0)
            break;
    }
    return 0;
}

void CMp3Decoder::CopyFrames(uint32_t first, uint32_t count, float* output) const noexcept
{
    const float* source = pcm + static_cast<size_t>(first) * frameChannels;
    if (frameChannels == channels)
    {
        std::memcpy(output, source, static_cast<size_t>(count) * channels * sizeof(float));
        return;
    }
    // A stream may switch between mono and stereo: keep the first frame's layout.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (channels == 2)
        {
            output[2 * i] = source[i];
            output[2 * i + 1] = source[i];
        }
        else
        {
            output[i] = 0.5f * (source[2 * i] + source[2 * i + 1]);
        }
    }
}

bool CMp3Decoder::HasPendingFrames()
{
    return framesRemaining > 0 || DecodeNextFrame() != 0;
}

uint64_t CMp3Decoder::ReadFramesFloat(uint64_t frameCount, float* output)
{
    uint64_t total = 0;
    while (total < frameCount)
    {
        if (framesRemaining == 0)
        {
            if (DecodeNextFrame() == 0)
                break;
            continue;
        }
        const uint32_t count =
            static_cast<uint32_t>(std::min<uint64_t>(frameCount - total, framesRemaining));
        if (output != nullptr)
            CopyFrames(framesDelivered, count, output + total * channels);
        framesDelivered += count;
        framesRemaining -= count;
        total += count;
        nextFrameIndex += count;
    }
    return total;
}

float* CMp3Decoder::ReadAllFloatAndClose(unsigned* channelsOut, unsigned* sampleRateOut,
                                         uint64_t* frameCountOut)
{
    if (channels == 0)
    {
        Close();
        wholeReadError = EWholeReadError::kNothingDecoded;
        return nullptr;
    }
    // A count beyond what the file's size can decode to is no count to trust, and decoding
    // stops one frame past that bound, which tells a stream that exceeds it from one that ends
    // there.
    const uint64_t maxFrames = GetMaxDecodedFrames(streamBytes, channels);
    // The declared count sizes the buffer once; a count that is missing, wrong or too large to
    // trust starts from a guess and grows by doubling.
    const bool isCountTrusted = declaredFrames > 0 &&
                                declaredFrames <= kMaxDeclaredFloats / channels &&
                                declaredFrames <= maxFrames;
    uint64_t capacityFrames =
        isCountTrusted ? declaredFrames : std::min(kGuessedFrames, maxFrames + 1);
    std::unique_ptr<float, CFreeDeleter> result(static_cast<float*>(
        std::malloc(static_cast<size_t>(capacityFrames * channels * sizeof(float)))));
    uint64_t frames = 0;
    while (result)
    {
        const uint64_t wanted = capacityFrames - frames;
        const uint64_t got = ReadFramesFloat(wanted, result.get() + frames * channels);
        frames += got;
        // A buffer filled to the last frame grows only when another frame follows: an exact
        // declared count then costs no copy of everything decoded.
        if (got < wanted || !HasPendingFrames() || frames > maxFrames)
            break;
        capacityFrames = std::min(capacityFrames * 2, maxFrames + 1);
        void* grown = std::realloc(result.get(),
                                   static_cast<size_t>(capacityFrames * channels * sizeof(float)));
        if (grown == nullptr)
        {
            result.reset();
            break;
        }
        static_cast<void>(result.release());
        result.reset(static_cast<float*>(grown));
    }
    const unsigned decodedChannels = channels;
    const unsigned decodedRate = sampleRate;
    Close();
    wholeReadError = !result ? EWholeReadError::kOutOfMemory
                     : frames == 0      ? EWholeReadError::kNothingDecoded
                     : frames > maxFrames ? EWholeReadError::kTooLong
                                          : EWholeReadError::kNone;
    if (wholeReadError != EWholeReadError::kNone)
        return nullptr;
    if (channelsOut != nullptr)
        *channelsOut = decodedChannels;
    if (sampleRateOut != nullptr)
        *sampleRateOut = decodedRate;
    if (frameCountOut != nullptr)
        *frameCountOut = frames;
    return result.release();
}

float* CMp3Decoder::OpenFileAndReadAllFloat(const char* path, unsigned* channelsOut,
                                            unsigned* sampleRateOut, uint64_t* frameCountOut)
{
    CMp3Decoder decoder;
    if (!decoder.InitFile(path))
        return nullptr;
    return decoder.ReadAllFloatAndClose(channelsOut, sampleRateOut, frameCountOut);
}

} // namespace Mirren::Audio
