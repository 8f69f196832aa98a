// libFuzzer target for the WAVE reader (RIFF, RF64 and Wave64; PCM, float, A-law, mu-law and
// both ADPCMs): any input must be refused at Init or decoded without a crash, a leak or a read
// out of bounds, both in chunks and whole.
#include "Mirren/Audio/IO/WavReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

struct CInput
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

uint64_t ReadInput(void* userData, void* destination, uint64_t byteCount)
{
    auto& input = *static_cast<CInput*>(userData);
    const uint64_t got = std::min<uint64_t>(byteCount, input.size - input.position);
    std::memcpy(destination, input.data + input.position, static_cast<size_t>(got));
    input.position += static_cast<size_t>(got);
    return got;
}

bool SeekInput(void* userData, int32_t offset, int origin)
{
    auto& input = *static_cast<CInput*>(userData);
    const int64_t base =
        origin == Mirren::Audio::kWavSeekFromCurrent ? static_cast<int64_t>(input.position) : 0;
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(input.size))
        return false;
    input.position = static_cast<size_t>(target);
    return true;
}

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
