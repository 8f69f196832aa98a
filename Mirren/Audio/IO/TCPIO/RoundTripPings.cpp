// When a live connection's next Ping goes, and the round trip its reply tells.
#include "Mirren/Audio/IO/TCPIO/RoundTripPings.h"

#include <algorithm>

namespace Mirren::Audio::IO::TCPIO
{

void CRoundTripPings::Start(Clock::time_point now) noexcept
{
    isStarted = true;
    // Nothing is out, so a reply read before the first Sent is treated as stray.
    isOut = false;
    isHandshakeOut = false;
    lastSent = now;
}

void CRoundTripPings::StartAwaitingHandshake(Clock::time_point now) noexcept
{
    isStarted = true;
    // The handshake's Ping counts as the one out, so IsDue holds back the next until Answered
    // clears it.
    isOut = true;
    isHandshakeOut = true;
    lastSent = now;
}

// lastSent keeps its old value, which IsDue ignores until a start sets it again.
void CRoundTripPings::Clear() noexcept
{
    isStarted = false;
    isOut = false;
    isHandshakeOut = false;
}

bool CRoundTripPings::IsDue(Clock::time_point now) const noexcept
{
    // The period runs from the sending, not the reply: a Ping answered after 1.4 s makes the next
    // due at once, one answered after 0.2 s leaves 0.8 s to wait.
    return isStarted && !isOut &&
           now - lastSent >= std::chrono::duration<double>(kEverySeconds);
}

void CRoundTripPings::Sent(Clock::time_point now) noexcept
{
    isOut = true;
    lastSent = now;
}

std::optional<double> CRoundTripPings::Answered(Clock::time_point now) noexcept
{
    // Each Ping yields one round trip at most: a second reply finds isOut already cleared.
    if (!isOut)
        return std::nullopt;
    isOut = false;
    isHandshakeOut = false;
    return std::max(std::chrono::duration<double, std::milli>(now - lastSent).count(), 0.0);
}

} // namespace Mirren::Audio::IO::TCPIO
