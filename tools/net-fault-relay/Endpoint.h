// Addresses on the relay's command line: "127.0.0.1:9000", "[::1]:9000", "localhost:9000".
#pragma once

#include <string>
#include <string_view>

namespace Corvex::NetFaultRelay
{

struct CEndpoint
{
    std::string host;
    // 0 only for a listener, where the system chooses the port.
    int port = 0;
};

// Splits ADDR:PORT; an IPv6 address is written in brackets. False when the host is empty, the
// brackets are unbalanced or the port is not 0 to 65535; endpoint is then unchanged.
[[nodiscard]] bool ParseEndpoint(std::string_view text, CEndpoint& endpoint);

} // namespace Corvex::NetFaultRelay
