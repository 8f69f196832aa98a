// The clock by which the animated links, parameter animators and recordings over time that model
// factories create time their movements and samples, so that a test can drive it by hand together
// with the model's timer provider.
#pragma once

namespace Mirren::System
{
class IPerformanceCounter;
} // namespace Mirren::System

namespace Mirren::AppEngine
{

// Borrowed; it must outlive the animated links made while it is set. Null restores the system
// clock. Returns the previous clock (null for the system clock). Not locked: set at load time, or
// by a test on the thread of the models it builds.
const System::IPerformanceCounter* SetAnimatedLinkClock(const System::IPerformanceCounter* clock);
// The clock set, else the system clock.
[[nodiscard]] const System::IPerformanceCounter& GetAnimatedLinkClock();

} // namespace Mirren::AppEngine
