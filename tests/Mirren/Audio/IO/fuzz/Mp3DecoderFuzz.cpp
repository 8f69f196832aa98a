// libFuzzer target for the MP3 decoder (Layers I to III, through the read callback and from
// memory): any input must be refused or decoded without a crash, a leak or a read out of
// bounds. Built by tests/fuzz, run by the tests.
#include "Mirren/Audio/IO/Mp3Decoder.h"
#include "tests/Mirren/Audio/IO/fuzz/FuzzInput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using Mirren::Audio::Fuzz::CInput;

uint64_t ReadInput(void* userData, void* destination, uint64_t byteCount)
{
    auto& input = *static_cast<CInput*>(userData);
    const uint64_t left = input.size - input.position;
    // Short reads of odd sizes, so that frames straddle the decoder's refills.
    const uint64_t got = std::min<uint64_t>({byteCount, left, 1 + input.position % 7919});
    std::memcpy(destination, input.data + input.position, static_cast<size_t>(got));
    input.position += static_cast<size_t>(got);
    return got;
}

constexpr uint64_t kChunkFrames = 4096;

void Drain(Mirren::Audio::CMp3Decoder& decoder)
{
    std::vector<float> chunk(kChunkFrames * 2);
    for (uint64_t round = 0;; ++round)
    {
        // Alternate decoding and skipping, so that both paths see every input.
        float* output = round % 2 == 0 ? chunk.data() : nullptr;
        if (decoder.ReadFramesFloat(kChunkFrames, output) < kChunkFrames)
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto decoder = std::make_unique<Mirren::Audio::CMp3Decoder>();
    CInput input{data, size, 0};
    if (decoder->Init(&ReadInput, &input))
        Drain(*decoder);
    decoder->Close();
    if (decoder->InitMemory(data, size))
        Drain(*decoder);
    decoder->Close();
    return 0;
}
