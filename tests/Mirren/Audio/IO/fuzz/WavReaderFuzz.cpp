// libFuzzer target for the WAVE reader (RIFF, RF64 and Wave64; PCM, float, A-law, mu-law and
// both ADPCMs): any input must be refused at Init or decoded without a crash, a leak or a read
// out of bounds, both in chunks and whole.
#include "Mirren/Audio/IO/WavReader.h"
#include "tests/Mirren/Audio/IO/fuzz/FuzzInput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

using Mirren::Audio::Fuzz::CInput;
using Mirren::Audio::Fuzz::ReadInput;
using Mirren::Audio::Fuzz::SeekInput;

constexpr uint64_t kChunkFrames = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        CInput input{data, size, 0};
        Mirren::Audio::CWavReader reader;
        if (reader.Init(&ReadInput, &SeekInput, &input))
        {
            std::vector<float> chunk(kChunkFrames * std::max<unsigned>(reader.GetChannels(), 1));
            while (reader.ReadFramesFloat(kChunkFrames, chunk.data()) == kChunkFrames)
            {
            }
            reader.Close();
        }
    }
    CInput input{data, size, 0};
    Mirren::Audio::CWavReader reader;
    if (reader.Init(&ReadInput, &SeekInput, &input))
        std::free(reader.ReadAllFloatAndClose(nullptr, nullptr, nullptr));
    return 0;
}
