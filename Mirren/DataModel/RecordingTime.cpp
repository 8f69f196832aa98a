// Recording time: span, sample count, time axis and sample time.
#include "Mirren/DataModel/RecordingTime.h"

#include "Mirren/Math/SweptRing.h"
#include "Mirren/System/PreciseCPUWatch.h"

namespace Mirren::DataModel::Objects
{

namespace
{

constexpr float kSecondsPerMsSingle = 0.001f;
constexpr double kSecondsPerMs = 0.001;
constexpr double kMsPerSecond = 1000.0;

} // namespace

double GetRecordingSpanSeconds(int spanMs) noexcept
{
    return static_cast<double>(static_cast<float>(spanMs) * kSecondsPerMsSingle);
}

int32_t GetRecordingSampleCount(double spanSeconds, double periodMs) noexcept
{
    const double count = spanSeconds * kMsPerSecond / periodMs;
    if (!(count > 0.0))
        return 0;
    if (count >= static_cast<double>(Math::kMaxSweptCapacity))
        return Math::kMaxSweptCapacity;
    return static_cast<int32_t>(count);
}

CParamInfo MakeRecordingTimeAxis(int spanMs)
{
    const double minSeconds = static_cast<double>(spanMs) * -kSecondsPerMs;
    return CParamInfo(kParamTypeReal, minSeconds, 0.0, 0.0, kRecordingTimeAxisName,
                      kRecordingTimeAxisUnit);
}

double GetRecordingTimeSeconds(const System::CPreciseCPUWatch& watch) noexcept
{
    // In floating point: counts are nanoseconds, whose product with 1000 would leave the integer
    // range after some months. In double precision: single precision steps by 62.5 ms after six
    // days of life, past a 50 ms period, and an instance lives that long on a studio machine.
    const double elapsedMs = static_cast<double>(watch.GetElapsedCounts()) * kMsPerSecond /
                             static_cast<double>(watch.GetFrequency());
    return elapsedMs * kSecondsPerMs;
}

} // namespace Mirren::DataModel::Objects
