// How often a sender's connect to a receiver it has reached before sends a new handshake while
// it is unanswered: back from an outage, the link is found within that period, where TCP itself
// sends a lost handshake again only after 1, 3 and 7 s.
#pragma once

#include "Platform/Sockets/Socket.h"

namespace Mirren::Audio::IO::TCPIO
{

// A quarter more than the round trip last measured, so that a handshake's answer comes before
// the next handshake leaves, and at least kLeastRenewalMs, so that a short link is not flooded
// with handshakes it has no use for. Zero (the resends left to TCP) without a round trip, as for
// a first connect, and over one longer than kMostRenewedRoundTripMs: each renewed connect is
// given up just before TCP would send its handshake a third time (1.9 s after the first), before
// a longer round trip's answer could come.
class CConnectRenewal
{
public:
    static constexpr double kRoundTripShare = 1.25;
    static constexpr double kLeastRenewalMs = 200.0;
    static constexpr double kMostRenewedRoundTripMs = 1000.0;

    [[nodiscard]] static Platform::Sockets::Timeout GetPeriod(double roundTripMs) noexcept;
};

} // namespace Mirren::Audio::IO::TCPIO
