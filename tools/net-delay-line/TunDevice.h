// The delay line's two ends: a TUN device in a network namespace, whose file descriptor stays
// usable from any namespace once opened.
#pragma once

#include <string>

namespace Corvex::NetDelayLine
{

// Why an end could not be made: the machine refuses (no TUN driver, no right to make a device
// or to enter a namespace), which a test reports as skipped, or anything else (a bad name).
enum class EOpenFailure
{
    kNone,
    kRefused,
    kFailed,
};

// Moves the calling thread into the named network namespace ("NAME" as `ip netns add` makes it,
// under /var/run/netns, or a path such as /proc/PID/ns/net). False with the error; the thread
// then stays where it was.
[[nodiscard]] bool EnterNetworkNamespace(const std::string& nameOrPath, std::string& error,
                                         EOpenFailure& failure);

// Makes a TUN device of that name in the calling thread's namespace (IP packets without a
// header of their own), down and without an address, and returns its non-blocking file
// descriptor; the device lasts as long as the descriptor. -1 with the error.
[[nodiscard]] int OpenTunDevice(const std::string& name, std::string& error,
                                EOpenFailure& failure);

} // namespace Corvex::NetDelayLine
