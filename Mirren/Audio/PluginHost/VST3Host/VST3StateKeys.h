// The entry names of a hosted VST3 plug-in's state, shared by the plug-in adapter that writes
// and reads them and the holder that keeps them while the plug-in is missing.
#pragma once

#include <cstdint>

namespace Mirren::Audio::VST3Host::StateKeys
{

inline constexpr const char* kVersion = "version";
inline constexpr const char* kBypassed = "bypassed";
// The component's getState bytes, unchanged.
inline constexpr const char* kChunk = "chunk";
// The controller's getState bytes, unchanged.
inline constexpr const char* kControllerChunk = "controllerChunk";
inline constexpr int32_t kCurrentVersion = 1;

} // namespace Mirren::Audio::VST3Host::StateKeys
