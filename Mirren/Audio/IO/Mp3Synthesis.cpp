// Polyphase synthesis: matrixing through a 32-point DCT-II (the 64 values of the standard's
// matrixing follow from its 32 by symmetry), then windowing of the history.
#include "Mirren/Audio/IO/Mp3Synthesis.h"

#include "Mirren/Audio/IO/Mp3Tables.h"

#include <cmath>
#include <numbers>

namespace Mirren::Audio
{

namespace
{

struct CDctTable
{
    // Column k holds the weights of subband k for the 32 outputs, so that the sums run over
    // contiguous outputs.
    float cosines[32][32];

    CDctTable()
    {
        for (unsigned k = 0; k < 32; ++k)
            for (unsigned j = 0; j < 32; ++j)
                cosines[k][j] = static_cast<float>(
                    std::cos(j * (2.0 * k + 1.0) * std::numbers::pi / 64.0));
    }
};

const CDctTable& GetDctTable()
{
    static const CDctTable table;
    return table;
}

} // namespace

void CMp3Synthesis::Reset() noexcept
{
    for (auto& channel : history)
        for (float& value : channel)
            value = 0.0f;
    offset[0] = 0;
    offset[1] = 0;
}

void CMp3Synthesis::Synthesize(unsigned channel, const float* subbands, float* output,
                               size_t outputStride) noexcept
{
    static const CDctTable& dct = GetDctTable();
    static const float* const window = Mp3Tables::GetSynthesisWindow();
    float dctOut[32] = {};
    for (unsigned k = 0; k < 32; ++k)
    {
        const float input = subbands[k];
        if (input == 0.0f)
            continue;
        const float* column = dct.cosines[k];
        for (unsigned j = 0; j < 32; ++j)
            dctOut[j] += column[j] * input;
    }
    float* v = history[channel];
    unsigned& start = offset[channel];
    start = (start + 1024 - 64) & 1023;
    float* newest = v + start;
    // V[i] = cos((16 + i)(2k + 1)π/64) applied to the subbands, read off the DCT.
    for (unsigned i = 0; i < 16; ++i)
        newest[i] = dctOut[16 + i];
    newest[16] = 0.0f;
    for (unsigned i = 17; i < 48; ++i)
        newest[i] = -dctOut[48 - i];
    for (unsigned i = 48; i < 64; ++i)
        newest[i] = -dctOut[i - 48];
    // start is a multiple of 64, so each run of 32 history values is contiguous.
    float sums[32] = {};
    for (unsigned i = 0; i < 8; ++i)
    {
        const float* first = v + ((start + 128 * i) & 1023);
        const float* second = v + ((start + 128 * i + 96) & 1023);
        const float* firstWindow = window + 64 * i;
        const float* secondWindow = firstWindow + 32;
        for (unsigned j = 0; j < 32; ++j)
            sums[j] += first[j] * firstWindow[j] + second[j] * secondWindow[j];
    }
    for (unsigned j = 0; j < 32; ++j)
        output[j * outputStride] = sums[j];
}

} // namespace Mirren::Audio
