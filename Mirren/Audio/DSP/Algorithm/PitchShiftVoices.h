// The two ways owners pair pitch-shifter settings with channels: one voice per channel, when each
// channel shifts by its own amount, or one voice for all channels.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/PitchShiftChannel.h"
#include "Mirren/Audio/DSP/Algorithm/PitchShiftVoice.h"

#include <cstddef>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{

// One voice and the one channel it shifts.
struct CPitchShiftChannelVoice
{
    CPitchShiftVoice voice;
    CPitchShiftChannel channel;
};

// One voice whose settings serve every channel of the array.
struct CSharedPitchShiftVoice
{
    CPitchShiftVoice voice;
    std::vector<CPitchShiftChannel> channels;

    // Not RT: count channels; existing ones keep their state, added ones have no history until
    // SetCapacity.
    void SetChannelCount(int count)
    {
        const size_t wanted = static_cast<size_t>(count > 0 ? count : 0);
        // The channels cannot be assigned (their histories are owned storage), so the array
        // shrinks from the end instead of being resized.
        while (channels.size() > wanted)
            channels.pop_back();
        while (channels.size() < wanted)
            channels.emplace_back();
    }
    // RT: every channel's history and phase cleared.
    void Reset() noexcept
    {
        for (CPitchShiftChannel& channel : channels)
            channel.Reset();
    }
    // RT: every channel's phase back into the window after a block.
    void WrapPhases() noexcept
    {
        for (CPitchShiftChannel& channel : channels)
            channel.WrapPhase(voice.length);
    }
};

} // namespace Mirren::Audio::DSP::Algorithm
