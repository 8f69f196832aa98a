// The time a block takes from a remote sender to the receiver, from the round trips each side and
// the transport measured at the connection.
#pragma once

namespace Mirren::Audio::IO::TCPIO
{

// Half a round trip. The receiver's own, from its Connect reply written to the Ping's arrival,
// counts first; the sender's ("dly", its own round trip of the Ping) may shorten it, as a sender
// that waited before its Ping lengthened the receiver's, but never lengthen it, nor shorten it
// below the round trip the transport measured from its own acknowledgements: no sender's trip is
// quicker than the way to the first hop that answers for it (the sender itself, or a relay in
// between, whose trip beyond it only the receiver's own round trip sees). A sender that says 0
// cannot make a long link look short. Every value is in ms, -1 while unknown.
class CTransitEstimate
{
public:
    void Clear() noexcept { *this = CTransitEstimate(); }
    void SetOwnRoundTrip(double ms) noexcept { ownMs = ms; }
    void SetPeerRoundTrip(double ms) noexcept { peerMs = ms; }
    void SetTransportRoundTrip(double ms) noexcept { transportMs = ms; }
    [[nodiscard]] double GetTransportRoundTrip() const noexcept { return transportMs; }
    // -1 without a round trip of the receiver's own.
    [[nodiscard]] double GetTransitMs() const noexcept;

private:
    double ownMs = -1.0;
    double peerMs = -1.0;
    double transportMs = -1.0;
};

} // namespace Mirren::Audio::IO::TCPIO
