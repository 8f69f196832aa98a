// Sample decoding of the WAVE reader: the uncompressed conversions to float, read into the
// caller's buffer where the samples are no wider than a float, and the two ADPCM decoders, each
// working through one small fixed buffer per call.
#include "Mirren/Audio/IO/WavReader.h"

#include "Mirren/Audio/IO/G711.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Mirren::Audio
{

namespace
{

constexpr uint32_t kRawBufferBytes = 4096;
// Output bytes read and converted per pass of the in-place path: a pass stays in the cache
// between its read and its conversion.
constexpr uint64_t kInPlacePassBytes = 64 * 1024;
constexpr uint32_t kAdpcmBufferSamples = 2048;
constexpr float kScale16 = 1.0f / 32768.0f;
constexpr float kScale24 = 1.0f / 8388608.0f;
constexpr double kScale32 = 1.0 / 2147483648.0;
constexpr double kScale64 = 1.0 / 9223372036854775808.0;
// The single-precision value nearest 2/255: 8-bit 0 decodes to -1 and 255 to 1.
constexpr float kScale8 = 2.0f / 255.0f;

// Microsoft ADPCM: step adaptation by nibble and the seven predictor coefficient pairs.
constexpr int32_t kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                       768, 614, 512, 409, 307, 230, 230, 230};
constexpr int32_t kMsCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                           {240, 0}, {460, -208}, {392, -232}};
constexpr uint16_t kMsPredictorCount = 7;
constexpr int32_t kMsMinDelta = 16;
constexpr int32_t kMsMaxDelta = 1 << 24;

// IMA ADPCM step sizes and step index adjustments by the nibble's low three bits.
constexpr int32_t kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int32_t kImaIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int32_t kImaMaxStepIndex = 88;
constexpr uint32_t kImaFramesPerGroup = 8;

[[nodiscard]] int32_t Clamp16(int32_t value) noexcept
{
    return std::clamp(value, static_cast<int32_t>(std::numeric_limits<int16_t>::min()),
                      static_cast<int32_t>(std::numeric_limits<int16_t>::max()));
}

[[nodiscard]] int32_t GetSigned16(const uint8_t* bytes) noexcept
{
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

[[nodiscard]] float ConvertPcm8(const uint8_t* bytes) noexcept
{
    return static_cast<float>(bytes[0]) * kScale8 - 1.0f;
}

[[nodiscard]] float ConvertPcm16(const uint8_t* bytes) noexcept
{
    return static_cast<float>(GetSigned16(bytes)) * kScale16;
}

[[nodiscard]] float ConvertPcm24(const uint8_t* bytes) noexcept
{
    const int32_t value = static_cast<int32_t>((static_cast<uint32_t>(bytes[0]) << 8) |
                                               (static_cast<uint32_t>(bytes[1]) << 16) |
                                               (static_cast<uint32_t>(bytes[2]) << 24)) >>
                          8;
    return static_cast<float>(value) * kScale24;
}

[[nodiscard]] float ConvertPcm32(const uint8_t* bytes) noexcept
{
    int32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return static_cast<float>(static_cast<double>(value) * kScale32);
}

[[nodiscard]] float ConvertALaw(const uint8_t* bytes) noexcept
{
    return static_cast<float>(IO::ExpandALaw(bytes[0])) * kScale16;
}

[[nodiscard]] float ConvertMuLaw(const uint8_t* bytes) noexcept
{
    return static_cast<float>(IO::ExpandMuLaw(bytes[0])) * kScale16;
}

// Samples wider than 32 bits are aligned to the top of 64 bits, their lowest bytes first.
[[nodiscard]] float ConvertWidePcm(const uint8_t* bytes, uint32_t bytesPerSample) noexcept
{
    if (bytesPerSample > 8)
        return 0.0f;
    uint64_t bits = 0;
    for (uint32_t index = 0; index < bytesPerSample; ++index)
        bits |= static_cast<uint64_t>(bytes[index]) << (8 * (8 - bytesPerSample + index));
    return static_cast<float>(static_cast<double>(static_cast<int64_t>(bits)) * kScale64);
}

// Converts count samples in order, each read before its float is written: the floats may start
// at or before the bytes, as when a pass is read into the end of its own output.
template<float (*kConvert)(const uint8_t*), uint32_t kBytesPerSample>
void ConvertRun(const uint8_t* bytes, uint64_t count, float* output) noexcept
{
    for (uint64_t index = 0; index < count; ++index, bytes += kBytesPerSample)
        output[index] = kConvert(bytes);
}

// 32-bit float samples read into their own output are already in place.
void KeepFloats(const uint8_t*, uint64_t, float*) noexcept {}

// The converter of an encoding whose samples are at most as wide as a float, so that they can be
// read into the output itself; null for the wider ones.
[[nodiscard]] CWavReader::ConvertSampleRun GetInPlaceConverter(uint16_t tag,
                                                               uint32_t bytesPerSample) noexcept
{
    if (tag == kWavFormatIeeeFloat)
        return bytesPerSample == 4 ? &KeepFloats : nullptr;
    if (tag == kWavFormatALaw)
        return &ConvertRun<ConvertALaw, 1>;
    if (tag == kWavFormatMuLaw)
        return &ConvertRun<ConvertMuLaw, 1>;
    switch (bytesPerSample)
    {
    case 1:
        return &ConvertRun<ConvertPcm8, 1>;
    case 2:
        return &ConvertRun<ConvertPcm16, 2>;
    case 3:
        return &ConvertRun<ConvertPcm24, 3>;
    case 4:
        return &ConvertRun<ConvertPcm32, 4>;
    default:
        return nullptr;
    }
}

// The samples wider than a float: 64-bit float and PCM of 5 to 8 bytes.
void ConvertWideSamples(uint16_t tag, const uint8_t* bytes, uint64_t count,
                        uint32_t bytesPerSample, float* output) noexcept
{
    for (uint64_t index = 0; index < count; ++index, bytes += bytesPerSample)
    {
        if (tag != kWavFormatIeeeFloat)
        {
            output[index] = ConvertWidePcm(bytes, bytesPerSample);
            continue;
        }
        double value = 0.0;
        if (bytesPerSample == 8)
            std::memcpy(&value, bytes, 8);
        output[index] = static_cast<float>(value);
    }
}

[[nodiscard]] int32_t DecodeMsNibble(int32_t nibble, int32_t& delta, int32_t& sample1,
                                     int32_t& sample2, uint16_t predictor) noexcept
{
    const int32_t* coefficients = kMsCoefficients[predictor];
    const int64_t signedNibble = nibble >= 8 ? nibble - 16 : nibble;
    const int64_t predicted =
        (int64_t{sample1} * coefficients[0] + int64_t{sample2} * coefficients[1]) >> 8;
    const int32_t sample = static_cast<int32_t>(
        std::clamp<int64_t>(predicted + signedNibble * delta, INT16_MIN, INT16_MAX));
    // The step grows by up to three times per nibble: a crafted block would overflow it, so it
    // is held far above any step that still reaches a 16-bit sample.
    const int64_t nextDelta = (int64_t{kMsAdaptation[nibble]} * delta) >> 8;
    delta = static_cast<int32_t>(std::clamp<int64_t>(nextDelta, kMsMinDelta, kMsMaxDelta));
    sample2 = sample1;
    sample1 = sample;
    return sample;
}

[[nodiscard]] int32_t DecodeImaNibble(int32_t nibble, int32_t& predictor,
                                      int32_t& stepIndex) noexcept
{
    const int32_t step = kImaSteps[stepIndex];
    int32_t difference = step >> 3;
    if ((nibble & 1) != 0)
        difference += step >> 2;
    if ((nibble & 2) != 0)
        difference += step >> 1;
    if ((nibble & 4) != 0)
        difference += step;
    if ((nibble & 8) != 0)
        difference = -difference;
    predictor = Clamp16(predictor + difference);
    stepIndex = std::clamp(stepIndex + kImaIndexAdjust[nibble & 7], 0, kImaMaxStepIndex);
    return predictor;
}

} // namespace

uint32_t CWavReader::GetBytesPerFrame() const noexcept
{
    const uint32_t bytesPerFrame = bitsPerSample % 8 == 0
                                       ? static_cast<uint32_t>(bitsPerSample) * channels / 8
                                       : fmt.blockAlign;
    if ((formatTag == kWavFormatALaw || formatTag == kWavFormatMuLaw) && bytesPerFrame != channels)
        return 0;
    return bytesPerFrame;
}

uint64_t CWavReader::ReadRaw(void* destination, uint64_t byteCount)
{
    const uint64_t got = Read(destination, std::min(byteCount, bytesRemaining));
    bytesRemaining -= got;
    return got;
}

uint64_t CWavReader::ReadFramesFloat(uint64_t frameCount, float* output)
{
    if (frameCount == 0 || output == nullptr || isClosed || read == nullptr)
        return 0;
    switch (formatTag)
    {
    case kWavFormatPcm:
    case kWavFormatIeeeFloat:
    case kWavFormatALaw:
    case kWavFormatMuLaw:
        return ReadUncompressed(frameCount, output);
    case kWavFormatMsAdpcm:
        return ReadAdpcm(frameCount, output, &CWavReader::DecodeMsAdpcm);
    case kWavFormatImaAdpcm:
        return ReadAdpcm(frameCount, output, &CWavReader::DecodeImaAdpcm);
    default:
        return 0;
    }
}

uint64_t CWavReader::ReadUncompressed(uint64_t frameCount, float* output)
{
    const uint32_t bytesPerFrame = GetBytesPerFrame();
    if (bytesPerFrame == 0)
        return 0;
    const uint32_t bytesPerSample = bytesPerFrame / channels;
    if (bytesPerSample < 1 || bytesPerSample * channels != bytesPerFrame)
        return 0;
    const ConvertSampleRun convert = GetInPlaceConverter(formatTag, bytesPerSample);
    if (convert != nullptr)
        return ReadInPlace(frameCount, output, bytesPerSample, convert);
    const uint64_t framesPerPass = kRawBufferBytes / bytesPerFrame;
    uint8_t buffer[kRawBufferBytes];
    uint64_t delivered = 0;
    while (delivered < frameCount && framesPerPass > 0)
    {
        const uint64_t wanted = std::min(frameCount - delivered, framesPerPass);
        const uint64_t frames = ReadRaw(buffer, wanted * bytesPerFrame) / bytesPerFrame;
        if (frames == 0)
            break;
        nextFrameIndex += frames;
        ConvertWideSamples(formatTag, buffer, frames * channels, bytesPerSample,
                           output + delivered * channels);
        delivered += frames;
    }
    return delivered;
}

uint64_t CWavReader::ReadInPlace(uint64_t frameCount, float* output, uint32_t bytesPerSample,
                                 ConvertSampleRun convert)
{
    const uint64_t floatsPerFrame = channels;
    const uint64_t bytesPerFrame = floatsPerFrame * bytesPerSample;
    const uint64_t framesPerPass =
        std::max<uint64_t>(kInPlacePassBytes / (floatsPerFrame * sizeof(float)), 1);
    uint64_t delivered = 0;
    while (delivered < frameCount)
    {
        // Never more than the data holds, so that at its end no file bytes are left in the
        // output beyond the frames delivered.
        const uint64_t wanted =
            std::min({frameCount - delivered, framesPerPass, bytesRemaining / bytesPerFrame});
        if (wanted == 0)
            break;
        float* pass = output + delivered * floatsPerFrame;
        // The file's bytes fill the end of the pass and the floats its front, so that no float
        // overwrites a sample still to be converted.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(pass) +
                         wanted * floatsPerFrame * (sizeof(float) - bytesPerSample);
        const uint64_t frames = ReadRaw(bytes, wanted * bytesPerFrame) / bytesPerFrame;
        if (frames == 0)
            break;
        nextFrameIndex += frames;
        convert(bytes, frames * floatsPerFrame, pass);
        delivered += frames;
    }
    return delivered;
}

uint64_t CWavReader::ReadAdpcm(uint64_t frameCount, float* output, DecodeAdpcm decode)
{
    int16_t buffer[kAdpcmBufferSamples];
    const uint64_t framesPerPass = kAdpcmBufferSamples / channels;
    uint64_t delivered = 0;
    while (delivered < frameCount)
    {
        const uint64_t frames =
            (this->*decode)(std::min(frameCount - delivered, framesPerPass), buffer);
        if (frames == 0)
            break;
        for (uint64_t index = 0; index < frames * channels; ++index)
            output[delivered * channels + index] = static_cast<float>(buffer[index]) * kScale16;
        delivered += frames;
    }
    return delivered;
}

void CWavReader::SkipBlockRest(uint32_t blockRest)
{
    const uint64_t skipped = std::min<uint64_t>(blockRest, bytesRemaining);
    if (SkipForward(skipped))
        bytesRemaining -= skipped;
}

uint64_t CWavReader::DeliverCachedFrames(const int32_t* cachedSamples, uint32_t& cachedFrames,
                                         uint64_t frameCount, int16_t* output,
                                         uint64_t delivered) noexcept
{
    while (delivered < frameCount && cachedFrames > 0 && nextFrameIndex < totalFrameCount)
    {
        --cachedFrames;
        for (uint32_t channel = 0; channel < channels; ++channel)
            output[delivered * channels + channel] =
                static_cast<int16_t>(cachedSamples[cachedFrames * channels + channel]);
        ++delivered;
        ++nextFrameIndex;
    }
    return delivered;
}

bool CWavReader::ReadMsAdpcmBlockHeader()
{
    uint8_t header[14];
    const uint32_t headerSize = 7u * channels;
    if (ReadRaw(header, headerSize) != headerSize)
        return false;
    const uint32_t blockRest = fmt.blockAlign - headerSize;
    for (uint32_t channel = 0; channel < channels; ++channel)
    {
        CMsAdpcmChannel& state = msChannels[channel];
        state.predictor = header[channel];
        const uint8_t* words = header + channels;
        state.delta = GetSigned16(words + 2 * channel);
        state.sample1 = GetSigned16(words + 2 * (channels + channel));
        state.sample2 = GetSigned16(words + 2 * (2 * channels + channel));
        // The coefficient table has seven pairs; a block pointing past it cannot be decoded and
        // is skipped whole, so that the file fails to load instead of reading out of bounds.
        if (state.predictor >= kMsPredictorCount)
        {
            SkipBlockRest(blockRest);
            return false;
        }
        // Cached in reverse: the last slot is delivered first, and sample 2 is the older one.
        msCachedSamples[channels + channel] = state.sample2;
        msCachedSamples[channel] = state.sample1;
    }
    msCachedFrames = 2;
    msBytesLeftInBlock = blockRest;
    return true;
}

uint64_t CWavReader::DecodeMsAdpcm(uint64_t frameCount, int16_t* output)
{
    uint64_t delivered = 0;
    while (delivered < frameCount && nextFrameIndex < totalFrameCount)
    {
        if (msCachedFrames == 0 && msBytesLeftInBlock == 0 && !ReadMsAdpcmBlockHeader())
            break;
        delivered =
            DeliverCachedFrames(msCachedSamples, msCachedFrames, frameCount, output, delivered);
        if (delivered == frameCount || nextFrameIndex >= totalFrameCount)
            break;
        if (msCachedFrames != 0 || msBytesLeftInBlock == 0)
            continue;
        uint8_t byte = 0;
        if (ReadRaw(&byte, 1) != 1)
            break;
        --msBytesLeftInBlock;
        const int32_t high = byte >> 4;
        const int32_t low = byte & 0x0F;
        CMsAdpcmChannel& first = msChannels[0];
        if (channels == 1)
        {
            msCachedSamples[1] =
                DecodeMsNibble(high, first.delta, first.sample1, first.sample2, first.predictor);
            msCachedSamples[0] =
                DecodeMsNibble(low, first.delta, first.sample1, first.sample2, first.predictor);
            msCachedFrames = 2;
            continue;
        }
        CMsAdpcmChannel& second = msChannels[1];
        msCachedSamples[0] =
            DecodeMsNibble(high, first.delta, first.sample1, first.sample2, first.predictor);
        msCachedSamples[1] =
            DecodeMsNibble(low, second.delta, second.sample1, second.sample2, second.predictor);
        msCachedFrames = 1;
    }
    return delivered;
}

bool CWavReader::ReadImaAdpcmBlockHeader()
{
    uint8_t header[8];
    const uint32_t headerSize = 4u * channels;
    if (ReadRaw(header, headerSize) != headerSize)
        return false;
    const uint32_t blockRest = fmt.blockAlign - headerSize;
    for (uint32_t channel = 0; channel < channels; ++channel)
    {
        const uint8_t* bytes = header + 4 * channel;
        if (bytes[2] > kImaMaxStepIndex)
        {
            SkipBlockRest(blockRest);
            return false;
        }
        imaChannels[channel].predictor = GetSigned16(bytes);
        imaChannels[channel].stepIndex = bytes[2];
        imaCachedSamples[channel] = imaChannels[channel].predictor;
    }
    imaCachedFrames = 1;
    imaBytesLeftInBlock = blockRest;
    return true;
}

bool CWavReader::DecodeImaAdpcmGroup()
{
    for (uint32_t channel = 0; channel < channels; ++channel)
    {
        uint8_t bytes[4];
        if (ReadRaw(bytes, 4) != 4)
        {
            imaCachedFrames = 0;
            return false;
        }
        imaBytesLeftInBlock -= std::min<uint32_t>(4, imaBytesLeftInBlock);
        CImaAdpcmChannel& state = imaChannels[channel];
        for (uint32_t index = 0; index < kImaFramesPerGroup; ++index)
        {
            const uint8_t byte = bytes[index / 2];
            const int32_t nibble = (index % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
            // Cached in reverse: the last slot is delivered first.
            const uint32_t slot = kImaFramesPerGroup - 1 - index;
            imaCachedSamples[slot * channels + channel] =
                DecodeImaNibble(nibble, state.predictor, state.stepIndex);
        }
    }
    imaCachedFrames = kImaFramesPerGroup;
    return true;
}

uint64_t CWavReader::DecodeImaAdpcm(uint64_t frameCount, int16_t* output)
{
    uint64_t delivered = 0;
    while (delivered < frameCount && nextFrameIndex < totalFrameCount)
    {
        if (imaCachedFrames == 0 && imaBytesLeftInBlock == 0 && !ReadImaAdpcmBlockHeader())
            break;
        delivered =
            DeliverCachedFrames(imaCachedSamples, imaCachedFrames, frameCount, output, delivered);
        if (delivered == frameCount || nextFrameIndex >= totalFrameCount)
            break;
        if (imaCachedFrames == 0 && imaBytesLeftInBlock > 0 && !DecodeImaAdpcmGroup())
            break;
    }
    return delivered;
}

float* CWavReader::ReadAllFloatAndClose(unsigned* channelsOut, unsigned* sampleRateOut,
                                        uint64_t* frameCountOut)
{
    // The frame count was checked against the data present, but the product is still computed
    // in 64 bits and bounded before it sizes the buffer.
    const uint64_t samplesPerFrame = channels;
    const uint64_t maxFrames =
        std::numeric_limits<size_t>::max() / sizeof(float) / std::max<uint64_t>(samplesPerFrame, 1);
    if (isClosed || channels == 0 || totalFrameCount > maxFrames)
    {
        Close();
        return nullptr;
    }
    // At least one byte, so that a file without frames still gives a buffer.
    const size_t byteCount =
        std::max<size_t>(static_cast<size_t>(totalFrameCount * samplesPerFrame * sizeof(float)), 1);
    void* block = memory.allocate != nullptr     ? memory.allocate(byteCount)
                  : memory.reallocate != nullptr ? memory.reallocate(nullptr, byteCount)
                                                 : nullptr;
    if (block == nullptr)
    {
        Close();
        return nullptr;
    }
    float* samples = static_cast<float*>(block);
    const uint64_t frames = totalFrameCount == 0 ? 0 : ReadFramesFloat(totalFrameCount, samples);
    Close();
    if (frames != totalFrameCount)
    {
        if (memory.free != nullptr)
            memory.free(block);
        return nullptr;
    }
    if (channelsOut != nullptr)
        *channelsOut = channels;
    if (sampleRateOut != nullptr)
        *sampleRateOut = sampleRate;
    if (frameCountOut != nullptr)
        *frameCountOut = totalFrameCount;
    return samples;
}

} // namespace Mirren::Audio
