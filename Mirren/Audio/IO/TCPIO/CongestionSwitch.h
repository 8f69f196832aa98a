// When a sender's TCP leaves a congestion control that probes its round trip (BBR) for one that
// does not: once the path's round trip has moved for good to more than twice the connection's
// least. A probing control sizes its window by about twice its bandwidth estimate times the
// least round trip it saw in the last 10 s; over a round trip more than twice that, the window
// carries less than the estimate, each new sample of the bandwidth is smaller, and its pacing
// falls to about the stream's rate and below until its next probe of the round trip (up to 10 s
// after the path grew longer): the sender falls behind and the route drops out a second time.
// One that grows its window by what is acknowledged carries the stream at the longer round trip
// within a few of them. Used by the sender's thread only.
#pragma once

#include <array>
#include <string>

namespace Mirren::Audio::IO::TCPIO
{

class CCongestionSwitch
{
public:
    // The path's round trip over the connection's least beyond which the probing control's
    // window no longer carries its own bandwidth estimate; and the least it must lie beyond it
    // (what the round trip a handshake measured, with the programs' answers in it, may exceed
    // the kernel's on a short link).
    static constexpr double kLeastRoundTrips = 2.0;
    static constexpr double kLeastRiseMs = 50.0;
    // What the sender asks for, in turn until the kernel takes one: CUBIC, which a process
    // without the network administrator's capability may choose only where
    // net.ipv4.tcp_allowed_congestion_control lists it (by default the system's own and Reno),
    // then Reno, which every kernel builds in and lets any process choose.
    static constexpr std::array<const char*, 2> kSteadyControls = {"cubic", "reno"};

    enum class EOutcome
    {
        // Nothing asked, or a refusal already told.
        None,
        // The socket runs one of kSteadyControls from now on.
        Switched,
        // The kernel refused every one; told once for the filter's life.
        Refused,
    };

    // A new connection, on the system's own congestion control: a switch may be asked again.
    void Start() noexcept { isAsked = false; }

    // Looks at a block's figures: when congestionControl probes, the path's round trip
    // (pathRoundTripMs, what CLinkRoundTrip follows) is more than kLeastRoundTrips times the
    // connection's least (leastRoundTripMs, the kernel's) and kLeastRiseMs beyond it, and
    // nothing was asked on this connection yet, asks setControl(name) (a callable returning
    // whether the kernel took it) for each of kSteadyControls in turn until one is taken; the
    // one taken is written to congestionControl.
    template<class SetControl>
    EOutcome Take(std::string& congestionControl, double pathRoundTripMs, double leastRoundTripMs,
                  SetControl&& setControl)
    {
        if (isAsked || !IsDue(congestionControl, pathRoundTripMs, leastRoundTripMs))
            return EOutcome::None;
        isAsked = true;
        for (const char* name : kSteadyControls)
            if (setControl(name))
            {
                congestionControl = name;
                return EOutcome::Switched;
            }
        if (isRefusalTold)
            return EOutcome::None;
        isRefusalTold = true;
        return EOutcome::Refused;
    }

    // Whether a connection on congestionControl with these round trips should leave it.
    [[nodiscard]] static bool IsDue(const std::string& congestionControl, double pathRoundTripMs,
                                    double leastRoundTripMs) noexcept;

private:
    bool isAsked = false;
    bool isRefusalTold = false;
};

} // namespace Mirren::Audio::IO::TCPIO
