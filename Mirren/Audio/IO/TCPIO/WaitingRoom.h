// What a listener asks of the protocol it serves about the connections that wait while another
// is served: each waiting one is read as it speaks, and may take the place of a served one that
// no longer streams.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{

// One waiting connection as its protocol sees it. Read on the listener's accepting thread while
// it waits, under the listener's lock for the waiting ones; handed to the connection handler once
// served (CLightTCPServer::GetServedPeer).
class IWaitingPeer
{
public:
    using Clock = std::chrono::steady_clock;

    virtual ~IWaitingPeer() = default;
    // The connection has something to read (or was closed): takes what is there without
    // waiting and answers what asks for an answer. False when the connection is to be closed.
    [[nodiscard]] virtual bool ReadAvailable(int socket) = 0;
    // Whether its peer streams audio now.
    [[nodiscard]] virtual bool IsStreaming(Clock::time_point now) const = 0;
    // The bytes read past the last whole frame, which the served connection reads first.
    [[nodiscard]] virtual std::vector<uint8_t> TakeUnread() = 0;
};

class IWaitingRoom
{
public:
    using Clock = std::chrono::steady_clock;

    virtual ~IWaitingRoom() = default;
    // Whether waiting connections are read now; while not, they wait unread.
    [[nodiscard]] virtual bool IsOpen() const = 0;
    // A connection begins to wait.
    [[nodiscard]] virtual std::unique_ptr<IWaitingPeer> Admit() = 0;
    // Asked on the serving thread while the served connection's handler waits for data: whether
    // it streams audio. A waiting connection that streams takes the place only of one that does
    // not.
    [[nodiscard]] virtual bool IsServedStreaming(Clock::time_point now) const = 0;
};

} // namespace Mirren::Audio::IO::TCPIO
