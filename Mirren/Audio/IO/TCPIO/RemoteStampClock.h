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
// clock running slower than this side's is followed within that rate. Used by one thread.
class CRemoteStampClock
{
public:
    // How fast the least difference may rise, as a fraction of the time passed: far above what
    // two machines' clocks drift apart (tens of parts per million), far below any queue's growth.
    static constexpr double kDriftAllowance = 200e-6;

    // A new connection: nothing seen.
    void Clear() noexcept { hasLeast = false; }
    // The moment, on this side's clock, at which the sender's stamp senderCount would read had
    // the block waited nowhere; arrivalCount is this side's clock as the block arrived and
    // transitCounts the transit of a block that waited nowhere. False, with nothing learned, for
    // a stamp whose difference from this side's clock cannot be carried.
    [[nodiscard]] bool Place(int64_t senderCount, int64_t arrivalCount, int64_t transitCounts,
                             int64_t& placedCount) noexcept;

private:
    bool hasLeast = false;
    int64_t least = 0;
    int64_t leastAt = 0;
};

} // namespace Mirren::Audio::IO::TCPIO
