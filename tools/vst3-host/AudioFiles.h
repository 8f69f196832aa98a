// The WAV files of the offline host: a whole input file as interleaved float frames, and the
// 32-bit float output files.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Corvex::VST3Host
{

struct CFreeDeleter
{
    void operator()(float* data) const noexcept { std::free(data); }
};

struct CInputFile
{
    // Interleaved, channels per frame.
    std::unique_ptr<float, CFreeDeleter> frames;
    unsigned channels = 0;
    unsigned sampleRate = 0;
    uint64_t frameCount = 0;

    // The sample of a channel, 0 beyond the file's channels or frames.
    [[nodiscard]] float GetSample(uint64_t frame, unsigned channel) const noexcept
    {
        return frame < frameCount && channel < channels ? frames.get()[frame * channels + channel]
                                                        : 0.0f;
    }
};

// False with a message when the file cannot be read or holds no channel.
[[nodiscard]] bool ReadInputFile(const std::string& path, CInputFile& input,
                                 std::ostream& errors);

// Writes interleaved frames as a 32-bit float WAV file; false with a message on failure.
[[nodiscard]] bool WriteOutputFile(const std::string& path, const std::vector<float>& frames,
                                   int32_t channels, unsigned sampleRate, std::ostream& errors);

} // namespace Corvex::VST3Host
