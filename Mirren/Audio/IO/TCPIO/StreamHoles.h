// The holes a sender left in its stream that the receive ring holds back to back: where the
// reader passes one, what plays comes that much earlier after the sender played it.
#pragma once

#include <atomic>
#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{

// A single-producer, single-consumer queue of the ring positions where the sender's samples
// ran on beyond those written (the blocks it left out), each with the total left out before
// it. The producer notes a hole at the position of the first sample after it; the consumer
// passes the holes up to its read position. Both totals count from construction: the sender's
// position of a ring position is that position and the total left out before it, so that the
// total of the newest block written less the total passed is what lies between the reader and
// it. A hole taken back (the producer found it was none) is noted again at its position with
// the samples negative. When more holes wait than the queue keeps, the newest kept one takes the
// total of those beyond it: they count as passed there, a little early. RT: no allocation,
// neither side waits for the other.
class CStreamHoles
{
public:
    static constexpr int kKept = 256;

    // RT, producer: samples of the sender's stream left out before position (positions never
    // fall from one call to the next); negative to take back a hole noted there.
    void Note(int64_t position, int64_t samples) noexcept;
    // RT, producer: the samples left out before every position noted so far.
    [[nodiscard]] int64_t GetNoted() const noexcept { return noted; }
    // RT, consumer: the holes at or before read passed; returns the samples left out before
    // read.
    int64_t Pass(int64_t read) noexcept;
    // RT, consumer: the samples left out before the position passed last.
    [[nodiscard]] int64_t GetPassed() const noexcept { return passed; }

private:
    struct CHole
    {
        std::atomic<int64_t> position{0};
        std::atomic<int64_t> total{0};
    };

    CHole holes[kKept];
    // Holes noted (the producer's) and passed (the consumer's), counted from construction.
    std::atomic<uint64_t> head{0};
    std::atomic<uint64_t> tail{0};
    int64_t noted = 0;
    int64_t passed = 0;
};

} // namespace Mirren::Audio::IO::TCPIO
