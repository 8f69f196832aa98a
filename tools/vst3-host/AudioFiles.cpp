// The offline host's WAV files, over the framework's reader and writer.
#include "tools/vst3-host/AudioFiles.h"

#include "Mirren/Audio/IO/WavReader.h"
#include "Mirren/Audio/IO/WavWriter.h"

namespace Corvex::VST3Host
{

bool ReadInputFile(const std::string& path, CInputFile& input, std::ostream& errors)
{
    // The reader fills the three numbers before reset takes over the buffer, which CFreeDeleter
    // later releases with std::free.
    input.frames.reset(Mirren::Audio::CWavReader::OpenFileAndReadAllFloat(
        path.c_str(), &input.channels, &input.sampleRate, &input.frameCount));
    if (input.frames == nullptr || input.channels == 0 || input.sampleRate == 0)
    {
        errors << "cannot read " << path << "\n";
        return false;
    }
    return true;
}

bool WriteOutputFile(const std::string& path, const std::vector<float>& frames, int32_t channels,
                     unsigned sampleRate, std::ostream& errors)
{
    Mirren::Audio::CWavDataFormat format;
    format.channels = static_cast<uint32_t>(channels);
    format.sampleRate = sampleRate;
    Mirren::Audio::CWavWriter writer;
    // The check prevents a division by zero. Samples that do not fill a frame are left out: 7
    // samples in 2 channels give 3 frames.
    const uint64_t frameCount = channels > 0 ? frames.size() / static_cast<size_t>(channels) : 0;
    // The tests run in order and stop at the first failure; a short write counts as one, and so
    // does an error from Close.
    if (!writer.InitFile(path.c_str(), format) ||
        writer.WriteFrames(frameCount, frames.data()) != frameCount || writer.Close() != 0)
    {
        errors << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

} // namespace Corvex::VST3Host
