// Splitting of ADDR:PORT arguments, with IPv6 addresses in brackets.
#include "tools/net-fault-relay/Endpoint.h"

#include <charconv>

namespace Corvex::NetFaultRelay
{

namespace
{

constexpr int kMaxPort = 65535;

} // namespace

bool ParseEndpoint(std::string_view text, CEndpoint& endpoint)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view host = text.substr(0, colon);
    const std::string_view portText = text.substr(colon + 1);
    // An unbracketed IPv6 address would be split at its last colon: refuse it.
    const bool isBracketed = host.starts_with('[') && host.ends_with(']') && host.size() >= 2;
    if (isBracketed)
        host = host.substr(1, host.size() - 2);
    const char* const forbidden = isBracketed ? "[]" : "[]:";
    if (host.empty() || host.find_first_of(forbidden) != std::string_view::npos)
        return false;
    int port = 0;
    const auto [end, status] = std::from_chars(portText.data(),
                                               portText.data() + portText.size(), port);
    if (portText.empty() || status != std::errc() || end != portText.data() + portText.size() ||
        port < 0 || port > kMaxPort)
        return false;
    endpoint.host = std::string(host);
    endpoint.port = port;
    return true;
}

} // namespace Corvex::NetFaultRelay
