// The entry names of a hosted VST2 plug-in's state, shared by the plug-in adapter that writes
// and reads them and the holder that keeps them while the plug-in is missing.
#pragma once

#include <cstdint>
#include <string>

namespace Mirren::Audio::VSTHost::StateKeys
{

inline constexpr const char* kVersion = "version";
inline constexpr const char* kBypassed = "bypassed";
inline constexpr const char* kUniqueID = "uniqueID";
inline constexpr const char* kChunk = "chunk";
inline constexpr const char* kProgramNumber = "programNumber";
inline constexpr const char* kProgramName = "programName";
// The version written. Version 1 is the older layout, whose chunk is a program chunk and which
// has no program entries.
inline constexpr int32_t kCurrentVersion = 2;

// "p" followed by the decimal index: the entry of one parameter's value.
[[nodiscard]] inline std::string ParameterKey(int32_t index)
{
    return "p" + std::to_string(index);
}

} // namespace Mirren::Audio::VSTHost::StateKeys
