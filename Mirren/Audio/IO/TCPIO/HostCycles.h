// The receiver's pulls in its host's cycle and which of the two instances the host runs first:
// together they count the host blocks a sender in the same host has begun since a stamped call.
#pragma once

#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{

// A host runs the sending and the receiving instance one after the other in every cycle, always in
// the same order. A stamped call lies between two pulls; it belongs to the cycle of the later one
// when the host runs the sender first, of the earlier one otherwise. On time, the two calls of a
// cycle come close together and the next cycle's a block later, so the nearer pull tells the order;
// but a host held up by a busy machine runs what fell due back to back, and then both pulls lie
// as near as the instances' own work, either way. So the order is learned only from the calls
// that fall in a cycle run on time (the nearer pull within a quarter of a block, the farther one
// at least half a block away), by a vote that a single odd cycle does not turn, and it counts
// every call, those of a held-up host's cycles too. A new stream forgets it. RT: no allocation,
// on the consumer's thread only.
class CHostCycles
{
public:
    // The pulls kept.
    static constexpr int kKeptPulls = 64;
    // The vote stops at this many for either order.
    static constexpr int kMaxVotes = 8;

    // RT: a pull whose host call began at callCount (performance counter); calls come in order.
    void TakePull(int64_t callCount) noexcept;
    // RT: a sender's call at callCount votes for the order when it lies in a cycle run on time;
    // blockCounts is the length of a host block on the performance counter. A call taken before
    // (a block seen again) does not vote twice.
    void Learn(int64_t callCount, double blockCounts) noexcept;
    // RT: a new stream: the order is learned anew. The pulls stay.
    void ForgetOrder() noexcept;
    // RT: the host blocks begun after the sender's call at callCount (0: the current pull's cycle
    // is the call's); -1 while the order is not known, and when the pulls kept do not reach back
    // to the call or it came after the last pull.
    [[nodiscard]] int64_t CountBlocksSince(int64_t callCount) const noexcept;

private:
    // The pull last before callCount, the first one after it and how many came after it; false
    // when the pulls kept do not hold them.
    [[nodiscard]] bool FindCycle(int64_t callCount, int64_t& before, int64_t& firstAfter,
                                 int64_t& after) const noexcept;

    int64_t pullTimes[kKeptPulls] = {};
    // Pulls taken; the newest at (pullCount - 1) modulo kKeptPulls.
    int64_t pullCount = 0;
    // Above 0: the sender first; below: the receiver first; 0: not known.
    int vote = 0;
    int64_t lastLearnedCall = -1;
};

} // namespace Mirren::Audio::IO::TCPIO
