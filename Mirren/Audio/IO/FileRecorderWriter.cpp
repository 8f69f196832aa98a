// The recorder's WAV file writing.
#include "Mirren/Audio/IO/FileRecorderWriter.h"

#include "Mirren/Audio/IO/WavFormat.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

// Streams interleaved float frames into one WAV file at a time. SetFormat must give a positive
// channel count and rate before Open can create a file; Write then feeds it until Close or the
// destructor ends it. A negative start offset is spent inside Open as silence, a positive one is
// counted down across the Write calls.
constexpr int32_t kDefaultChunkFrames = 1024;

[[nodiscard]] uint32_t RoundRate(double sampleRate) noexcept
{
    // Negated so that NaN also gives 0, the rate Open refuses.
    if (!(sampleRate > 0.0) || sampleRate >= static_cast<double>(UINT32_MAX))
        return 0;
    return static_cast<uint32_t>(std::lround(sampleRate));
}

} // namespace

CFileRecorderWriter::~CFileRecorderWriter()
{
    Close();
}

void CFileRecorderWriter::SetFormat(int32_t newChannels, double sampleRate, int32_t newChunkFrames)
{
    const uint32_t newRate = RoundRate(sampleRate);
    if (IsOpen() && (newChannels != channels || newRate != rate))
        Close();
    channels = std::max(newChannels, 0);
    rate = newRate;
    chunkFrames = newChunkFrames > 0 ? newChunkFrames : kDefaultChunkFrames;
    // One chunk of zeros, which Open writes repeatedly however long the lead-in is.
    silence.assign(static_cast<size_t>(chunkFrames) * static_cast<size_t>(channels), 0.0f);
}

bool CFileRecorderWriter::Open(const char* path, int32_t startOffset)
{
    Close();
    if (channels <= 0 || rate == 0)
        return false;
    CWavDataFormat format;
    format.formatTag = kWavFormatIeeeFloat;
    format.channels = static_cast<uint32_t>(channels);
    format.sampleRate = rate;
    format.bitsPerSample = 32;
    auto newWriter = std::make_unique<CWavWriter>();
    // Held locally until this succeeds, so a failed Open leaves IsOpen false.
    if (!newWriter->InitFile(path, format))
        return false;
    writer = std::move(newWriter);
    framesToSkip = std::max(startOffset, 0);
    // The smallest value has no opposite: it is taken as no offset.
    if (startOffset >= 0 || startOffset == std::numeric_limits<int32_t>::min())
        return true;
    int64_t remaining = -static_cast<int64_t>(startOffset);
    while (remaining > 0)
    {
        // An offset of -2500 with chunks of 1024 writes 1024, 1024, then 452 frames.
        const int64_t frames = std::min<int64_t>(remaining, chunkFrames);
        if (writer->WriteFrames(static_cast<uint64_t>(frames), silence.data()) !=
            static_cast<uint64_t>(frames))
        {
            Close();
            return false;
        }
        remaining -= frames;
    }
    return true;
}

bool CFileRecorderWriter::Write(const float* interleaved, int32_t frames)
{
    if (!IsOpen() || frames <= 0)
        return IsOpen();
    // With 100 frames to skip and blocks of 64, the first block is dropped whole and the second
    // loses 36 and writes 28.
    const int32_t skipped = std::min(framesToSkip, frames);
    framesToSkip -= skipped;
    const int32_t written = frames - skipped;
    if (written == 0)
        return true;
    const float* first = interleaved + static_cast<ptrdiff_t>(skipped) * channels;
    return writer->WriteFrames(static_cast<uint64_t>(written), first) ==
           static_cast<uint64_t>(written);
}

void CFileRecorderWriter::Close()
{
    if (!IsOpen())
        return;
    // The writer is released whatever this returns, so IsOpen is false afterwards.
    static_cast<void>(writer->Close());
    writer.reset();
    framesToSkip = 0;
}

} // namespace Mirren::Audio::DSP::Filters
