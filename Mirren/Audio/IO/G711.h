// ITU-T G.711 expansion of A-law and mu-law bytes to 16-bit linear samples.
#pragma once

#include <cstdint>

namespace Mirren::Audio::IO
{

[[nodiscard]] inline int32_t ExpandALaw(uint8_t code) noexcept
{
    // Even bits are inverted on the line.
    code ^= 0x55;
    int32_t magnitude = (code & 0x0F) << 4;
    const int32_t segment = (code & 0x70) >> 4;
    if (segment == 0)
        magnitude += 8;
    else
        magnitude = (magnitude + 0x108) << (segment - 1);
    return (code & 0x80) != 0 ? magnitude : -magnitude;
}

[[nodiscard]] inline int32_t ExpandMuLaw(uint8_t code) noexcept
{
    // Every bit is inverted on the line; 0x84 is the bias added before compression.
    code = static_cast<uint8_t>(~code);
    const int32_t magnitude = (((code & 0x0F) << 3) + 0x84) << ((code & 0x70) >> 4);
    return (code & 0x80) != 0 ? 0x84 - magnitude : magnitude - 0x84;
}

} // namespace Mirren::Audio::IO
