// Strangers on a receive port, for the tests of who may take its bus: connections that say
// Connect and nothing else, each opened again as soon as the receiver closes it.
#pragma once

#include <ostream>

namespace Corvex::VST3Host
{

// Keeps count connections to host:port open for seconds, each having said one Connect, reading
// and dropping whatever comes back, and prints how many it opened. Exit code 0, or 1 when not
// one of them could connect.
[[nodiscard]] int RunPortStrangers(const char* host, int port, int count, double seconds,
                                   std::ostream& out, std::ostream& errors);

} // namespace Corvex::VST3Host
