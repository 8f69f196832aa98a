// The schedule a stream of blocks keeps on the clock, read through the late wake-ups of a busy
// machine: a block is processed when it is due or later, never before.
#pragma once

namespace Mirren::Audio::IO::TCPIO
{

// Each block at sample position p is due at start + p / rate on the clock; one handled late by a
// held-up thread reads start + p / rate + its lateness. Fed (time - p / rate) of each block, it
// takes the earliest of the newest kKept as the schedule's start: a wake-up held up for a while,
// and the blocks run back to back after it, do not move it, where a single reading, or a middle
// of readings that are all late, would. A clock that drifts from the samples moves the start
// slowly, and it follows within kKept blocks. RT: no allocation, on the consumer's thread.
class CScheduleLine
{
public:
    static constexpr int kKept = 64;

    // RT: nothing known.
    void Clear() noexcept
    {
        count = 0;
        next = 0;
    }
    // RT: one block's time less its position, in the clock's counts.
    void Take(double offset) noexcept;
    [[nodiscard]] bool IsEmpty() const noexcept { return count == 0; }
    // RT: the schedule's start, the earliest of the newest kKept offsets (0 while empty).
    [[nodiscard]] double GetStart() const noexcept { return start; }

private:
    double offsets[kKept] = {};
    int count = 0;
    int next = 0;
    double start = 0.0;
};

} // namespace Mirren::Audio::IO::TCPIO
