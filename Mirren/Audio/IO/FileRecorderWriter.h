// The file side of the recorder: one 32-bit float WAV file per take, with the start offset that
// aligns the recording with the timeline.
#pragma once

#include "Mirren/Audio/IO/WavWriter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Used by the recorder's worker only (one thread at a time). A positive start offset drops that
// many frames at the start of the file (the recorder writes as many after the stop); a negative
// one writes that many frames of silence first.
class CFileRecorderWriter
{
public:
    CFileRecorderWriter() = default;
    CFileRecorderWriter(const CFileRecorderWriter&) = delete;
    CFileRecorderWriter& operator=(const CFileRecorderWriter&) = delete;
    // Closes the file, which finalises its header.
    ~CFileRecorderWriter();

    // Not RT: the format of the next files; the rate is rounded to the nearest integer. An open
    // file whose channel count or rate differs is closed first. chunkFrames (1024 when not
    // positive) sizes the silence written for a negative start offset.
    void SetFormat(int32_t channels, double sampleRate, int32_t chunkFrames);
    // Closes any open file, then creates path (an existing file is truncated). False when the
    // file cannot be created or its leading silence cannot be written completely.
    [[nodiscard]] bool Open(const char* path, int32_t startOffset);
    // frames interleaved frames of the format's channel count. False when some could not be
    // written (a full disk); the frames written stay in the file.
    bool Write(const float* interleaved, int32_t frames);
    void Close();
    [[nodiscard]] bool IsOpen() const noexcept { return writer != nullptr; }
    [[nodiscard]] int32_t GetChannelsCount() const noexcept { return channels; }

private:
    // A writer serves one file only: each Open makes a new one.
    std::unique_ptr<CWavWriter> writer;
    std::vector<float> silence;
    int32_t channels = 0;
    uint32_t rate = 0;
    int32_t chunkFrames = 1024;
    // Frames still to drop at the start of the open file.
    int32_t framesToSkip = 0;
};

} // namespace Mirren::Audio::DSP::Filters
