// Set-up of the watch's allocation functions.
#pragma once

namespace Corvex::RTWatch
{

// Not RT: finds a leak checker behind the watch (the address sanitizer's), which ignores what
// the dynamic loader allocates by the caller's address. Through the watch the caller is the
// watch, so the watch's allocation functions tell it instead. Call at load, before anything else.
void PrepareLeakChecking() noexcept;

} // namespace Corvex::RTWatch
