// The sender's rule for leaving a block out: a queue this side filled against a path that grew
// longer, read from a connection's figures.
#include "Mirren/Audio/IO/TCPIO/LinkBehind.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

// A connection's figures after 1.2 s (a clock of 1000 counts a second) in which the peer took
// bytesPerMs and owed bytes stood unacknowledged throughout, the frames written every 10 ms.
struct CLink
{
    const char* name;
    int64_t bytesPerMs;
    int64_t owed;
    int64_t unsent;
    double roundTripMs;
    double linkPauseMs;
    double queuedMs;
    double receiverLatencyMs;
    bool isBehind;
    // The segments in flight and their largest size (0: not known).
    int64_t segmentsInFlight = 0;
    int64_t segmentBytes = 0;
};

constexpr int64_t kEnd = 1200;

[[nodiscard]] bool IsBehind(const CLink& link)
{
    CStreamBacklog backlog;
    backlog.Reserve(256, 1000);
    backlog.Add(static_cast<uint64_t>(link.owed), 0);
    for (int64_t now = 10; now <= kEnd; now += 10)
    {
        backlog.Add(static_cast<uint64_t>(link.bytesPerMs * 10), now);
        backlog.TakeAcknowledged(link.owed, now);
    }
    CLinkFigures figures;
    figures.owedBytes = link.owed;
    figures.unsentBytes = link.unsent;
    figures.roundTripMs = link.roundTripMs;
    figures.linkPauseMs = link.linkPauseMs;
    // 8 blocks of 4096 samples at 48 kHz.
    figures.queueMs = 682.7;
    figures.queuedMs = link.queuedMs;
    figures.receiverLatencyMs = link.receiverLatencyMs;
    figures.segmentsInFlight = link.segmentsInFlight;
    figures.segmentBytes = link.segmentBytes;
    return IsLinkBehind(backlog, figures, kEnd);
}

TEST(LinkBehindTest, AQueueThisSideFilledIsBehindWhereAPathThatGrewLongerIsNot)
{
    // The stream: 384 bytes a millisecond. 20 ms each way, the receiver at 181 ms.
    const CLink links[] = {
        // The link takes 60 % of the stream; 260 ms owed, 217 of them unsent: every block written
        // comes later than the receiver plays it, though within the send queue's length.
        {"a queue this side filled", 230, 60000, 50000, 41.0, 0.0, 0.2, 181.0, true},
        // As much owed, all of it in flight (a router's queue on the path): the receiver's.
        {"as much owed, all in flight", 230, 60000, 0, 41.0, 0.0, 0.2, 181.0, false},
        // The same before the receiver has said its latency: only the send queue's length counts.
        {"the same, no latency said", 230, 60000, 50000, 41.0, 0.0, 0.2, 0.0, false},
        // A queue past the send queue's length is behind, said or not.
        {"past the send queue's length", 230, 180000, 150000, 41.0, 0.0, 0.2, 0.0, true},
        // This side's share of the receiver's 160 ms of room is 24 ms: 40 ms unsent is behind,
        // 15 ms and a frame not sent yet on a link that keeps up are not.
        {"40 ms unsent", 230, 30000, 9200, 41.0, 0.0, 0.2, 181.0, true},
        {"15 ms unsent", 230, 30000, 3450, 41.0, 0.0, 0.2, 181.0, false},
        {"a frame not sent yet", 384, 20000, 3000, 41.0, 0.0, 0.2, 181.0, false},
        // 80 ms each way grown by 250 (the receiver still at the shorter path's 260 ms): the link
        // takes the stream's rate, 540 ms of it in flight and nothing unsent.
        {"a path that grew longer", 384, 207000, 0, 160.0, 0.0, 0.5, 260.0, false},
        {"a longer path, a frame not sent yet", 384, 210000, 3000, 160.0, 0.0, 0.5, 260.0, false},
        // A loaded machine: the block waited 400 ms in the send queue, the link keeps up.
        {"a loaded machine's send queue", 384, 14000, 0, 41.0, 0.0, 400.0, 181.0, false},
        // BBR probing its round trip at 80 ms each way: 300 ms unsent, younger than the round trip
        // and the pause the receiver holds.
        {"a probe's pause", 384, 140000, 115000, 160.0, 360.0, 0.5, 740.0, false},
        // Lossless-compressed blocks (150 bytes a millisecond), each a full segment and a short
        // one, a path grown to 330 ms each way and CUBIC's window of 98 segments a few short of
        // its round trip: 40 ms unsent, for which the 84 kB in flight, packed full, leave room,
        // is no link behind. The same 84 kB in full segments leave none: behind; in 60, room for
        // 3 kB, and 10 kB unsent leave 47 ms beyond it: behind.
        {"a window short of half-empty segments", 150, 90000, 6000, 160.0, 0.0, 0.5, 245.0,
         false, 98, 1448},
        {"as much unsent, the segments full", 150, 90000, 6000, 160.0, 0.0, 0.5, 245.0, true, 58,
         1448},
        {"unsent beyond their room", 150, 94000, 10000, 160.0, 0.0, 0.5, 245.0, true, 60, 1448},
    };
    for (const CLink& link : links)
        EXPECT_EQ(IsBehind(link), link.isBehind) << link.name;
}

TEST(LinkBehindTest, FramesWrittenTogetherWaitUnsentAMomentBeforeTheyCountAsBehind)
{
    // A link that takes the stream (384 bytes a millisecond, 20 ms each way), then four frames of
    // 43 ms written at once after this side was held up: 36 ms of them unsent, more than this
    // side's 24 ms share of the receiver's room, but only just written.
    CStreamBacklog backlog;
    backlog.Reserve(256, 1000);
    constexpr int64_t kOwed = 14000;
    backlog.Add(kOwed, 0);
    for (int64_t now = 10; now <= kEnd; now += 10)
    {
        backlog.Add(3840, now);
        backlog.TakeAcknowledged(kOwed, now);
    }
    for (int frame = 0; frame < 4; ++frame)
        backlog.Add(4096, kEnd);
    CLinkFigures figures;
    figures.owedBytes = kOwed + 4 * 4096;
    figures.unsentBytes = 14000;
    figures.roundTripMs = 41.0;
    figures.queueMs = 682.7;
    figures.queuedMs = 40.0;
    figures.receiverLatencyMs = 181.0;
    EXPECT_FALSE(IsLinkBehind(backlog, figures, kEnd + 1));
    // Still unsent 30 ms on: the link does not take them.
    EXPECT_TRUE(IsLinkBehind(backlog, figures, kEnd + 30));
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
