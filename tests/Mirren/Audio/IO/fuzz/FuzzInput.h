// The fuzz input as a stream for the decoders' read and seek callbacks.
#pragma once

#include "Mirren/Audio/IO/WavFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Mirren::Audio::Fuzz
{

struct CInput
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// Whole reads up to the end of the input.
inline uint64_t ReadInput(void* userData, void* destination, uint64_t byteCount)
{
    auto& input = *static_cast<CInput*>(userData);
    const uint64_t got = std::min<uint64_t>(byteCount, input.size - input.position);
    std::memcpy(destination, input.data + input.position, static_cast<size_t>(got));
    input.position += static_cast<size_t>(got);
    return got;
}

// A seek past the end stops at the end, as a file's position reads there; before the start fails.
inline bool SeekInput(void* userData, int32_t offset, int origin)
{
    auto& input = *static_cast<CInput*>(userData);
    const int64_t base = origin == kWavSeekFromCurrent ? static_cast<int64_t>(input.position) : 0;
    const int64_t target = base + offset;
    if (target < 0)
        return false;
    input.position =
        static_cast<size_t>(std::min<int64_t>(target, static_cast<int64_t>(input.size)));
    return true;
}

} // namespace Mirren::Audio::Fuzz
