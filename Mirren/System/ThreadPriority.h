// Thread priorities: the framework's scale from 0 (lowest) to 1 (highest), its seven levels, and
// giving a thread its level, which Linux grants only as far as the process is allowed.
#pragma once

#include <array>
#include <optional>

namespace Mirren::System
{

// The seven levels, lowest first. The numbers are the level values the framework has always
// used for them; code may compare levels by their number.
enum class EThreadPriorityLevel : int
{
    kIdle = -15,
    kLowest = -2,
    kBelowNormal = -1,
    kNormal = 0,
    kAboveNormal = 1,
    kHighest = 2,
    kTimeCritical = 15,
};

// The levels by index into the scale: six equal steps from 0 up to just below 1, and 1 itself.
inline constexpr std::array<EThreadPriorityLevel, 7> kThreadPriorityLevels = {
    EThreadPriorityLevel::kIdle,        EThreadPriorityLevel::kLowest,
    EThreadPriorityLevel::kBelowNormal, EThreadPriorityLevel::kNormal,
    EThreadPriorityLevel::kAboveNormal, EThreadPriorityLevel::kHighest,
    EThreadPriorityLevel::kTimeCritical,
};

// The level of a priority: a value above 1 counts as 1; the index is the single-precision
// product of the priority and 6, truncated, so only exactly 1 (or more) is time critical.
// Empty for a negative priority or one that is not a number: the thread keeps what it has.
[[nodiscard]] std::optional<EThreadPriorityLevel> ThreadPriorityToLevel(float priority) noexcept;

// Gives the thread with this id (see GetCurrentThreadId) the level of the priority. Idle to
// highest are nice values; time critical is first-in-first-out real-time scheduling, or failing
// that the most favourable nice value allowed. A refused raise moves the thread only as close to
// the level as the process may go, never away from it. True when the system accepted the level
// itself, or when the priority asks for no level; false for id 0 or a refused level.
bool SetThreadPriorityLevel(unsigned threadId, float priority);

} // namespace Mirren::System
