// Whether a block a sender writes now would come too late over its connection: the rule by which
// a sender on a link slower than the stream leaves whole blocks out rather than queueing them.
#pragma once

#include "Mirren/Audio/IO/TCPIO/StreamBacklog.h"

#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{

// What the sender knows of its connection as it is about to write a block.
struct CLinkFigures
{
    // The bytes written on the connection that the peer has not acknowledged yet, and of them
    // those the kernel has not sent yet (held back by its window): the queue this side fills.
    // What a longer path holds in flight is owed but sent.
    int64_t owedBytes = 0;
    int64_t unsentBytes = 0;
    // The segments in flight (sent, not acknowledged), which are what a congestion window counts,
    // and the largest segment the connection sends, in bytes (0 while not known). A block a
    // little longer than a segment leaves as a full one and a short one; what waits unsent the
    // kernel packs into full segments.
    int64_t segmentsInFlight = 0;
    int64_t segmentBytes = 0;
    // The round trip the link has now (never below the least measured on the connection) and
    // the pause its TCP is expected to make (probing its round trip), in ms.
    double roundTripMs = 0.0;
    double linkPauseMs = 0.0;
    // The send queue's length, which is what this side may fall behind by on a loaded machine,
    // and the block's wait in it since the host played it, in ms.
    double queueMs = 0.0;
    double queuedMs = 0.0;
    // The lag the receiver plays at, from when the host played a sample (0 while it has said
    // none), in ms.
    double receiverLatencyMs = 0.0;
};

// The share of the receiver's room (its latency beyond half a round trip and the expected pause)
// that what waits unsent on this side may take. The rest is the path's: a router's queue in front
// of a slow link, which CUBIC keeps filling whatever this side holds back (100 ms in the entries
// between network namespaces), and the late blocks of its losses. At 60 % of the stream's rate,
// 20 ms each way, a tenth to a fifth had 0.27-0.30 of the slow seconds heard, a quarter 0.24, a
// third 0.11-0.14 and 0.6 none: every block came later than the receiver's target.
inline constexpr double kUnsentShare = 0.15;

// Whether the block, written now (in the backlog's clock), would reach the receiver later than a
// round trip, the expected pause and the send queue's length after the host played it; or, once
// the receiver has said its latency, would wait unsent behind what this side has queued on the
// connection longer than the pause and kUnsentShare of the receiver's room. What waits unsent
// within the room the segments in flight leave empty does not count: it leaves packed into the
// segments the peer's next acknowledgements free. A path that grows longer holds more in flight
// and leaves nothing unsent beyond that room: its lag is the receiver's to follow. The backlog
// has noted how far the peer has acknowledged by now.
[[nodiscard]] bool IsLinkBehind(const CStreamBacklog& backlog, const CLinkFigures& figures,
                                int64_t now) noexcept;

} // namespace Mirren::Audio::IO::TCPIO
