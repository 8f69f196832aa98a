// The memory order of the plug-in's setting fields that each stand alone: another thread reads
// them one at a time, and nothing else is published through them.
#pragma once

#include <atomic>

namespace Mirren::Audio::Plugin
{

inline constexpr auto kRelaxed = std::memory_order_relaxed;

} // namespace Mirren::Audio::Plugin
