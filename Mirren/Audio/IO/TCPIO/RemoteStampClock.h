// A sender's stamps read on another machine's clock, placed on this side's: so that the delay a
// block waited in the sender's queues and on a slow link counts in the latency it plays with.
#pragma once

#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{

// The two clocks differ by an offset nothing here measures; but a block that waited nowhere came
// the quickest way, in half a round trip. So the least difference seen between a block's arrival
// here and its stamp there is taken as the offset plus that transit, and any block that came
// later than that waited as much longer. Clocks that run apart slowly move the least difference:
// it follows one that falls at once, and lets go of its past at kDriftAllowance, so that a sender
// clock running slower than this side's is followed within that rate.
//
// How late a block came is judged against the link it has now, not against its quickest moment:
// the playout reference is the least difference too, but where each of the last kSteadySpans
// spans of arrival brought blocks, together kSteadyAudio of their time in audio, and their
// least lie within kSteadyCounts of each other and at least kLeastRiseCounts above it (a path
// that grew longer and stays so, or a queue that filled and stays full), it rises to them at
// once, which a queue that still grows, a slow link whose sender leaves blocks out to keep its
// queue short, and a link back from an outage with its backlog never show. The spans must also
// bring the stream whole: their stamps may run ahead of their audio by at most kLeftOutCounts.
// Audio alone passes a queue that is no longer path: on a slow link a sender whose write waited
// sends the host's blocks queued meanwhile as one packet, whose audio counts in the span it ends
// in, and on a link back from a slow stretch whose congestion control has not yet learned the
// whole rate a sender that leaves the rest out holds its queue steady for a second or so, until
// the link takes the whole stream and the queue drains. A block quicker than the reference
// lowers it at once. The stamps are still placed by the least difference: a block that comes
// later on a longer path plays that much later, and the latency shown counts it. Used by one
// thread.
class CRemoteStampClock
{
public:
    // How fast the least difference may rise, as a fraction of the time passed: far above what
    // two machines' clocks drift apart (tens of parts per million), far below any queue's growth.
    static constexpr double kDriftAllowance = 200e-6;
    // The spans of arrival time over which the playout reference learns the link, and how many
    // of them must be steady for it to rise.
    static constexpr int64_t kSpanCounts = 250'000'000;
    static constexpr int kSteadySpans = 3;
    // How far the least of the steady spans may lie apart, and the least rise worth following.
    static constexpr int64_t kSteadyCounts = 15'000'000;
    static constexpr int64_t kLeastRiseCounts = 30'000'000;
    static constexpr double kSteadyAudio = 0.8;
    // How far the steady spans' stamps may run ahead of the audio they brought: more than a
    // packet of 1024 samples at 96 kHz, less than two, and more than the jitter of the host's
    // calls the stamps read.
    static constexpr int64_t kLeftOutCounts = 15'000'000;

    // A new connection: nothing seen.
    void Clear() noexcept { *this = CRemoteStampClock(); }
    // The moment, on this side's clock, at which the sender's stamp senderCount would read had
    // the block waited nowhere; arrivalCount is this side's clock as the block arrived and
    // transitCounts the transit of a block that waited nowhere. False, with nothing learned, for
    // a stamp whose difference from this side's clock cannot be carried; false too, with the
    // difference learned, for one whose placed moment cannot.
    // audioCounts is how long the block plays (-1: not known, which the playout reference takes
    // as a stream at its full rate).
    // tailCounts is how far past senderCount the block's last sample lies on the sender's clock.
    [[nodiscard]] bool Place(int64_t senderCount, int64_t arrivalCount, int64_t transitCounts,
                             int64_t& placedCount, int64_t audioCounts = -1,
                             int64_t tailCounts = 0) noexcept;
    // How much later than the playout reference the block of the last Place came (0 before one).
    [[nodiscard]] int64_t GetLateCounts() const noexcept { return lateCounts; }
    // How far the playout reference rose to a longer link since the last call (0 when it did not).
    [[nodiscard]] int64_t TakeRise() noexcept;
    // How far the playout reference fell to quicker blocks since the last call (0 when it did
    // not): the blocks before came that much later than their lateness said.
    [[nodiscard]] int64_t TakeFall() noexcept;

private:
    // The playout reference's part of a Place of difference at arrivalCount.
    // leftOutCounts: how far the block's end ran ahead of the last one's beyond its audio.
    void LearnLink(int64_t difference, int64_t arrivalCount, int64_t audioCounts,
                   int64_t leftOutCounts) noexcept;

    bool hasLeast = false;
    int64_t least = 0;
    int64_t leastAt = 0;
    int64_t playout = 0;
    int64_t lateCounts = 0;
    int64_t risen = 0;
    int64_t fallen = 0;
    bool hasPlayout = false;
    // The least difference of each span of the last kSteadySpans and the current one, by span
    // number (arrival count / kSpanCounts), -1 where a span brought nothing.
    int64_t spanLeast[kSteadySpans + 1] = {};
    int64_t spanNumber[kSteadySpans + 1] = {};
    int64_t spanAudio[kSteadySpans + 1] = {};
    int64_t spanLeftOut[kSteadySpans + 1] = {};
    bool hasSpan[kSteadySpans + 1] = {};
    // The sender's clock at the end of the last block placed.
    int64_t lastEnd = 0;
    bool hasLastEnd = false;
};

} // namespace Mirren::Audio::IO::TCPIO
