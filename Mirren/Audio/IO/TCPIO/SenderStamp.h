// What a sender tells its receiver of the timing of the audio it sends, so that the receiver can
// tell how late it plays it.
#pragma once

#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{

// When the sender's host processed the audio a pushed block ends with: the performance counter
// (the monotonic clock every process of this machine shares, in nanoseconds) at the start of the
// host block the last sample came from, that host block's length, and how many of its samples the
// pushed block ends with (all of them when packets follow the host's blocks); and the host's sample
// position at the start of that host block while its transport plays, -1 otherwise. A host gives
// every instance the same position in one cycle: a receiver in the same host counts the blocks
// since by positions, which no late or early process call moves.
struct CSenderStamp
{
    int64_t callCount = 0;
    int32_t hostBlockLength = 0;
    int32_t samplesOfHostBlock = 0;
    int64_t hostPosition = -1;
};

} // namespace Mirren::Audio::IO::TCPIO
