// libFuzzer target for the FLAC decoder (native and Ogg): any input must be refused or decoded
// without a crash, a leak or a read out of bounds. Built by tests/fuzz, run by the tests.
#include "Mirren/Audio/IO/FlacDecoder.h"
#include "tests/Mirren/Audio/IO/fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

using Mirren::Audio::Fuzz::CInput;
using Mirren::Audio::Fuzz::ReadInput;
using Mirren::Audio::Fuzz::SeekInput;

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
