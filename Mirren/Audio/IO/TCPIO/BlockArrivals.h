// When the newest blocks of a receive buffer came, and how late: what a start keeps so that a
// re-start plays no later than a start on time.
#pragma once

#include <atomic>
#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{

// The newest kRecords blocks pushed: where each ended (the buffer's sample position), when it
// came (performance counter) and how much later than the quickest of its stream. One producer
// notes them and one consumer reads them, neither waiting: the producer writes a record, then
// counts it.
class CBlockArrivals
{
public:
    static constexpr int kRecords = 64;

    // RT, producer: the block that ends at end came now, lateSamples late (0 when not known).
    void Note(int64_t end, int lateSamples) noexcept;
    // RT, producer: the blocks noted came riseSamples less late than noted (the stream's lateness
    // counts from a reference that rose by that much; a negative rise, one that fell, makes them
    // later).
    void Rebase(int riseSamples) noexcept;
    // RT, consumer: the next start counts as the first again (a reset).
    void ForgetFirstStart() noexcept { firstStartLate = -1; }
    // RT, consumer: how much later than the first start's newest block the newest block pushed
    // up to write came (0 before the first start or without a record).
    [[nodiscard]] int GetNewestLate(int64_t write) const noexcept;
    // RT, consumer: of the target's fill before write, the newest samples that would play no
    // later than the target's lag, for pulls of count samples at sampleRate (a block that came
    // within a pull's length and 3 ms of the newest came with it); target itself without a rate.
    // Lateness counts from the newest block's at the first start since ForgetFirstStart, which
    // the first call takes, up to two pulls and the grace: the quickest block of the stream,
    // which a busy machine's threads seldom match again, already played that much later; a
    // link that brings its blocks later still (a new connection's slow start) is late.
    [[nodiscard]] int GetPlayableFill(int64_t write, int target, int count,
                                      double sampleRate) noexcept;

private:
    struct CRecord
    {
        std::atomic<int64_t> end{0};
        std::atomic<int64_t> arrivalCount{0};
        std::atomic<int> lateSamples{0};
    };

    CRecord records[kRecords];
    std::atomic<uint64_t> recordCount{0};
    // The consumer's: how late the newest block was at the first start, -1 before it.
    int firstStartLate = -1;
};

} // namespace Mirren::Audio::IO::TCPIO
