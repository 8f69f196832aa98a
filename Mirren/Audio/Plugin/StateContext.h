// The stream attributes that tell the plug-in state writer and reader what a stream is for: a
// host's state, a preset file, the default preset or an undo step.
#pragma once

#include "Mirren/Containers/NamedAttributes.h"

#include <cstring>

namespace Mirren::Audio::Plugin
{

inline constexpr char kContextAttribute[] = "ApplicativeContext";
inline constexpr char kContextPreset[] = "Preset";
inline constexpr char kContextInit[] = "Init";
// The undo history's snapshots.
inline constexpr char kContextUndo[] = "Undo";
// Set by a hosting plug-in that loads a preset into this one: the MIDI set-up stays.
inline constexpr char kHostControllerLockedAttribute[] = "host_controller_locked";

// Whether the stream's context is context; a stream without attributes has none.
[[nodiscard]] inline bool IsStateContext(const Containers::IConstNamedAttributes* attributes,
                                         const char* context)
{
    const char* value = attributes == nullptr ? nullptr : attributes->GetValue(kContextAttribute);
    return value != nullptr && std::strcmp(value, context) == 0;
}

[[nodiscard]] inline bool
IsHostControllerLocked(const Containers::IConstNamedAttributes* attributes)
{
    const char* value =
        attributes == nullptr ? nullptr : attributes->GetValue(kHostControllerLockedAttribute);
    return value != nullptr && std::strcmp(value, "true") == 0;
}

} // namespace Mirren::Audio::Plugin
