// The Pings a sender sends on a live connection to measure its round trip again, so that one
// measurement at the handshake, taken while the machine or the link was held up, does not stand
// for the whole connection.
#pragma once

#include <chrono>
#include <optional>

namespace Mirren::Audio::IO::TCPIO
{

// One Ping out at a time, the next kEverySeconds after the last was sent; its round trip runs
// from its writing to its reply's reading. The sender keeps the least of them and the
// handshake's, which only waits it ever added can lengthen. Used by the sender's thread only.
class CRoundTripPings
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kEverySeconds = 1.0;

    // A connection measured at its handshake at now: its first Ping is due a period later.
    void Start(Clock::time_point now) noexcept;
    // A connection whose handshake Ping was sent at now and is answered while it streams: the
    // first reply read must be that Ping's, and the next Ping is due a period after it.
    void StartAwaitingHandshake(Clock::time_point now) noexcept;
    // Whether the handshake's Ping is still unanswered.
    [[nodiscard]] bool IsHandshakeAwaited() const noexcept { return isHandshakeOut; }
    // When the last Ping went.
    [[nodiscard]] Clock::time_point GetLastSent() const noexcept { return lastSent; }
    // No connection: no Ping is due, and no reply is awaited.
    void Clear() noexcept;
    // Whether a Ping is to be sent now.
    [[nodiscard]] bool IsDue(Clock::time_point now) const noexcept;
    void Sent(Clock::time_point now) noexcept;
    // A Ping reply read at now: the round trip of the Ping it answers in ms (the handshake's
    // too); none when no Ping was awaiting one (a peer's stray reply).
    [[nodiscard]] std::optional<double> Answered(Clock::time_point now) noexcept;

private:
    bool isStarted = false;
    bool isOut = false;
    bool isHandshakeOut = false;
    Clock::time_point lastSent{};
};

} // namespace Mirren::Audio::IO::TCPIO
