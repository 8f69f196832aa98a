// The per-channel state of the effects that process the smaller of their input and output
// counts, kept across a new set-up for the channels that stay.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Not RT: one item per processed channel (the smaller of the input and output counts); the items
// that stay keep their state, new ones are built from args.
template<class T, class... Args>
void FitToProcessedChannels(std::vector<T>& items, int32_t inputChannels, int32_t outputChannels,
                            const Args&... args)
{
    const auto count = static_cast<size_t>(std::max(std::min(inputChannels, outputChannels), 0));
    while (items.size() > count)
        items.pop_back();
    while (items.size() < count)
        items.emplace_back(args...);
}

} // namespace Mirren::Audio::DSP::Filters
