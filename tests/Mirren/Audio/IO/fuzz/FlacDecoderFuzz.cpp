// libFuzzer target for the FLAC decoder (native and Ogg): any input must be refused or decoded
// without a crash, a leak or a read out of bounds. Built by tests/fuzz, run by the tests.
#include "Mirren/Audio/IO/FlacDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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
    const uint64_t left = input.size - input.position;
    const uint64_t got = std::min(byteCount, left);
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
    if (target < 0)
        return false;
    input.position =
        static_cast<size_t>(std::min<int64_t>(target, static_cast<int64_t>(input.size)));
    return true;
}

// A few constant frames can expand to millions of samples: decoding stops here to keep each
// run short.
constexpr uint64_t kMaxFrames = uint64_t{1} << 20;
constexpr uint64_t kChunkFrames = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CInput input{data, size, 0};
    std::unique_ptr<Mirren::Audio::CFlacDecoder> decoder =
        Mirren::Audio::CFlacDecoder::Open(&ReadInput, &SeekInput, &input);
    if (!decoder)
        return 0;
    std::vector<float> chunk(kChunkFrames * decoder->GetChannels());
    uint64_t frames = 0;
    while (frames < kMaxFrames)
    {
        // Alternate decoding and skipping, so that both paths see every input.
        float* output = (frames / kChunkFrames) % 2 == 0 ? chunk.data() : nullptr;
        const uint64_t got = decoder->ReadFramesFloat(kChunkFrames, output);
        frames += got;
        if (got < kChunkFrames)
            break;
    }
    decoder->Close();
    return 0;
}
