// The record of one initialisation of a filter: what the host or the parent filter announces
// (block size, channels, the chosen channel layout) and whether the filter starts from its
// defaults. It doubles as the plug-in core's processing set-up record.
#pragma once

#include <cstdint>

namespace Mirren::Audio::DSP
{

// A plain record copied by value; owners compare it field by field with the record of the
// previous initialisation to see whether anything changed. The defaults are the record a host
// adapter starts from before it fills in what the host announces.
struct CFilterInitConfig
{
    // The filter ends its initialisation by pushing the default of every input into itself;
    // aggregates pass the flag on to their sub-filters.
    bool applyDefaults = false;
    // Largest sample count of one block; negative when not given.
    int32_t maxBlockSize = -1;
    // Increment vectors reserved per input kind for the ramps of a block.
    int32_t changeListSize = 2;
    // Index into the process info's list of I/O configurations; -1 for its main configuration.
    int32_t selectedConfiguration = -1;
    // Channels the host actually provides (consumes); negative: those of the selected
    // configuration.
    int32_t inputChannels = -1;
    int32_t outputChannels = -1;
    // The host renders offline.
    bool offline = false;

    friend bool operator==(const CFilterInitConfig&, const CFilterInitConfig&) = default;
};

} // namespace Mirren::Audio::DSP
