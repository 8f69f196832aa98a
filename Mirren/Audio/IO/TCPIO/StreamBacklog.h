// How far a connection's link has fallen behind: how long the oldest byte the peer has not
// acknowledged yet has been on its way.
#pragma once

#include <cstdint>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{

// The sender notes each frame it wrote (its bytes, the time it was written); asked with the
// socket's count of unacknowledged bytes, it finds the frame the oldest of them belongs to and
// tells how long ago that frame was written. On a link that keeps up that is about a round trip;
// on one slower than the stream it grows without end, as the socket's buffers fill. Times are in
// any one clock's counts. Used by one thread; allocates only in Reserve.
class CStreamBacklog
{
public:
    // Room for the newest frames (at least 1); a byte older than all of them is aged from the
    // oldest kept, which is then less than its true age.
    // countsPerSecond: the clock's.
    void Reserve(int frames, int64_t countsPerSecond);
    [[nodiscard]] int64_t GetCountsPerSecond() const noexcept { return countsPerSecond; }
    // A new connection: nothing is owed.
    void Clear() noexcept;
    void Add(uint64_t bytes, int64_t writtenAt) noexcept;
    // now less the time the frame holding the oldest of the unacknowledged bytes was written;
    // 0 when nothing is owed.
    [[nodiscard]] int64_t GetAge(int64_t unacknowledgedBytes, int64_t now) const noexcept;
    // Notes how far the peer has acknowledged by now; called before each frame.
    void TakeAcknowledged(int64_t unacknowledgedBytes, int64_t now) noexcept;
    // How long the peer has acknowledged nothing while bytes were owed: since its last
    // acknowledgement, or since the first byte of those owed was written when all before it had
    // been acknowledged; 0 when nothing is owed. A link that has died answers nothing more, though
    // the sender writes nothing to it either.
    [[nodiscard]] int64_t GetUnansweredTime(int64_t unacknowledgedBytes, int64_t now) const noexcept;
    // How long a byte written now can expect to wait behind those owed: their count over the
    // rate at which the peer acknowledged over about the last kRateWindowSeconds; -1 while that
    // rate is not known (too short a history, nothing owed, acknowledgements over less than
    // kLeastAnsweredShare of the window) or still growing (the newer half of the window took more
    // than kGrowingRate times the older's rate, as in a slow start), and the largest value for a
    // link that acknowledged nothing over the window. The rate counts the time in which the peer
    // answered: a stretch longer than kSilenceSeconds in which it acknowledged nothing of what
    // was owed, ended or not, is left out of it. A path that grew longer holds every
    // acknowledgement back by what it added, twice over (the acknowledgements' own way, then the
    // data's), and a loss's recovery holds the cumulative one back a round trip, though the link
    // carries the stream; counted, such a silence made the wait of a block written a round trip
    // later look longer by as much again.
    [[nodiscard]] int64_t GetExpectedWait(int64_t unacknowledgedBytes) const noexcept;

    // The history the rate is read over: long enough that each half holds a round trip of a
    // long link, whose acknowledgements come in bursts.
    static constexpr double kRateWindowSeconds = 1.0;
    static constexpr double kGrowingRate = 1.5;
    // Longer than a stream's acknowledgements lie apart (a host block of 4096 samples and the
    // peer's delayed acknowledgement), shorter than a round trip of a long link.
    static constexpr double kSilenceSeconds = 0.15;
    static constexpr double kLeastAnsweredShare = 0.25;

private:
    // Where a frame lies in the stream's bytes, and when it was written.
    struct CFrame
    {
        uint64_t startByte = 0;
        uint64_t endByte = 0;
        int64_t writtenAt = 0;
    };
    // How far the peer had acknowledged at a moment.
    struct CAcknowledged
    {
        int64_t at = 0;
        uint64_t bytes = 0;
        // Whether bytes were owed then: a peer owed nothing has nothing to answer.
        bool isOwed = false;
    };
    static constexpr int kAcknowledgedKept = 32;

    [[nodiscard]] const CAcknowledged& GetNote(int index) const noexcept;
    // The time up to the note last (indices from the oldest kept) spent in silences longer than
    // kSilenceSeconds that an answer ended, before and after the note split.
    void GetSilentTime(int last, int split, int64_t& before, int64_t& lately) const noexcept;

    std::vector<CFrame> frames;
    int count = 0;
    int next = 0;
    uint64_t totalBytes = 0;
    // How far the peer had acknowledged when last noted, and when that last grew (or owed bytes
    // began after none).
    uint64_t answeredBytes = 0;
    int64_t answeredAt = 0;
    CAcknowledged acknowledged[kAcknowledgedKept] = {};
    int acknowledgedCount = 0;
    int acknowledgedNext = 0;
    int64_t countsPerSecond = 1;
};

} // namespace Mirren::Audio::IO::TCPIO
