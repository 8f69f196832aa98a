// The time arithmetic of the values that record another value over time: the span they keep, the
// number of samples that covers it, the time axis they show and the time of a sample.
#pragma once

#include "Mirren/DataModel/ParamInfo.h"

#include <cstdint>

namespace Mirren::System
{
class CPreciseCPUWatch;
}

namespace Mirren::DataModel::Objects
{

// Time axes are named so and shown in seconds.
inline constexpr char kRecordingTimeAxisName[] = "time";
inline constexpr char kRecordingTimeAxisUnit[] = "s";

// The span in seconds as a recording keeps it: the milliseconds taken in single precision, so
// that 10000 gives exactly 10.
[[nodiscard]] double GetRecordingSpanSeconds(int spanMs) noexcept;

// The number of samples, one every periodMs, that spanSeconds holds, truncated. The span comes
// from a skin, so a count beyond what a ring may hold is capped (the ring caps it anyway) and a
// negative or NaN one gives 0, rather than leaving the integer range.
[[nodiscard]] int32_t GetRecordingSampleCount(double spanSeconds, double periodMs) noexcept;

// A real axis named "time" in "s" from spanMs * -0.001 to 0, default 0: the past is negative
// and 0 is the newest sample.
[[nodiscard]] CParamInfo MakeRecordingTimeAxis(int spanMs);

// The watch's elapsed time in seconds, in double precision (finer than a microsecond for a
// century): two samples at one clock reading are at one time, and the ring keeps only the
// first.
[[nodiscard]] double GetRecordingTimeSeconds(const System::CPreciseCPUWatch& watch) noexcept;

} // namespace Mirren::DataModel::Objects
