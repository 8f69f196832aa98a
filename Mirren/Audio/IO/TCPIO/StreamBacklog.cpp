// The age of a link's backlog, read from the frames written and the bytes still unacknowledged.
#include "Mirren/Audio/IO/TCPIO/StreamBacklog.h"

#include <algorithm>

namespace Mirren::Audio::IO::TCPIO
{

void CStreamBacklog::Reserve(int frameCount, int64_t clockCountsPerSecond)
{
    frames.assign(static_cast<size_t>(std::max(frameCount, 1)), CFrame{});
    countsPerSecond = std::max<int64_t>(clockCountsPerSecond, 1);
    Clear();
}

void CStreamBacklog::Clear() noexcept
{
    count = 0;
    next = 0;
    totalBytes = 0;
    acknowledgedCount = 0;
    acknowledgedNext = 0;
    answeredBytes = 0;
    answeredAt = 0;
}

void CStreamBacklog::TakeAcknowledged(int64_t unacknowledgedBytes, int64_t now) noexcept
{
    const uint64_t owed = static_cast<uint64_t>(std::max<int64_t>(unacknowledgedBytes, 0));
    const uint64_t bytes = totalBytes - std::min(owed, totalBytes);
    if (bytes > answeredBytes || owed == 0)
    {
        answeredBytes = bytes;
        answeredAt = now;
    }
    // One note per kAcknowledgedKept-th of the window, so that the notes kept span it.
    const auto spacing = static_cast<int64_t>(
        kRateWindowSeconds * static_cast<double>(countsPerSecond) / kAcknowledgedKept);
    if (acknowledgedCount > 0)
    {
        const int newest = (acknowledgedNext - 1 + kAcknowledgedKept) % kAcknowledgedKept;
        if (now - acknowledged[newest].at < spacing)
            return;
    }
    acknowledged[acknowledgedNext] = CAcknowledged{now, bytes, owed > 0};
    acknowledgedNext = (acknowledgedNext + 1) % kAcknowledgedKept;
    acknowledgedCount = std::min(acknowledgedCount + 1, kAcknowledgedKept);
}

int64_t CStreamBacklog::GetUnansweredTime(int64_t unacknowledgedBytes, int64_t now) const noexcept
{
    return unacknowledgedBytes > 0 ? std::max<int64_t>(now - answeredAt, 0) : 0;
}

const CStreamBacklog::CAcknowledged& CStreamBacklog::GetNote(int index) const noexcept
{
    const int oldest = (acknowledgedNext - acknowledgedCount + kAcknowledgedKept) % kAcknowledgedKept;
    return acknowledged[(oldest + index) % kAcknowledgedKept];
}

void CStreamBacklog::GetSilentTime(int last, int split, int64_t& before,
                                   int64_t& lately) const noexcept
{
    const auto shortest =
        static_cast<int64_t>(kSilenceSeconds * static_cast<double>(countsPerSecond));
    before = 0;
    lately = 0;
    // The silence running up to a note: where it began (the last answer before it, or the
    // oldest note kept), and its time within each half.
    int64_t runBefore = 0;
    int64_t runLately = 0;
    for (int index = 1; index <= last; ++index)
    {
        const CAcknowledged& previous = GetNote(index - 1);
        const CAcknowledged& note = GetNote(index);
        // The answer that ends a silence came within the note's spacing: the spacing counts to it.
        (index <= split ? runBefore : runLately) += note.at - previous.at;
        if (previous.isOwed && note.bytes == previous.bytes)
            continue;
        if (runBefore + runLately > shortest && runBefore + runLately > note.at - previous.at)
        {
            before += runBefore;
            lately += runLately;
        }
        runBefore = 0;
        runLately = 0;
    }
}

int64_t CStreamBacklog::GetExpectedWait(int64_t unacknowledgedBytes) const noexcept
{
    if (unacknowledgedBytes <= 0 || acknowledgedCount < 3)
        return -1;
    const CAcknowledged& first = GetNote(0);
    const auto window = static_cast<double>(countsPerSecond) * kRateWindowSeconds;
    // Most of the window, so that one burst of acknowledgements is not taken for a rate.
    if (static_cast<double>(GetNote(acknowledgedCount - 1).at - first.at) < window * 0.75)
        return -1;
    // The rate runs to the peer's last answer: a silence that still runs is the age's to judge
    // (an outage's, or a longer path's not over yet).
    int answer = acknowledgedCount - 1;
    while (answer > 0 && GetNote(answer).bytes == GetNote(answer - 1).bytes)
        --answer;
    if (answer == 0)
        return INT64_MAX;
    const CAcknowledged& last = GetNote(answer);
    const int middleIndex = answer / 2;
    const CAcknowledged& middle = GetNote(middleIndex);
    // The time in which the peer answered, in all and in each half.
    int64_t silentBefore = 0;
    int64_t silentLately = 0;
    GetSilentTime(answer, middleIndex, silentBefore, silentLately);
    const int64_t answered = last.at - first.at - silentBefore - silentLately;
    if (static_cast<double>(answered) < window * kLeastAnsweredShare)
        return -1;
    const uint64_t taken = last.bytes - first.bytes;
    const uint64_t takenLately = last.bytes - middle.bytes;
    const uint64_t takenBefore = middle.bytes - first.bytes;
    const double lateSpan =
        static_cast<double>(std::max<int64_t>(last.at - middle.at - silentLately, 1));
    const double beforeSpan =
        static_cast<double>(std::max<int64_t>(middle.at - first.at - silentBefore, 1));
    // A rate still growing, as in a new connection's slow start, tells nothing of the wait: the
    // link takes more with every round trip.
    if (static_cast<double>(takenLately) / lateSpan >
        kGrowingRate * static_cast<double>(takenBefore) / beforeSpan)
        return -1;
    return static_cast<int64_t>(static_cast<double>(unacknowledgedBytes) /
                                static_cast<double>(taken) * static_cast<double>(answered));
}

void CStreamBacklog::Add(uint64_t bytes, int64_t writtenAt) noexcept
{
    if (frames.empty())
        return;
    if (totalBytes == answeredBytes)
        answeredAt = writtenAt;
    frames[static_cast<size_t>(next)] = CFrame{totalBytes, totalBytes + bytes, writtenAt};
    totalBytes += bytes;
    next = (next + 1) % static_cast<int>(frames.size());
    count = std::min(count + 1, static_cast<int>(frames.size()));
}

int64_t CStreamBacklog::GetAge(int64_t unacknowledgedBytes, int64_t now) const noexcept
{
    if (unacknowledgedBytes <= 0 || count == 0)
        return 0;
    const int size = static_cast<int>(frames.size());
    const int first = (next - count + size) % size;
    const auto at = [&](int index) -> const CFrame&
    { return frames[static_cast<size_t>((first + index) % size)]; };
    // The first byte not acknowledged; the frame holding it is the oldest that ends past it.
    const uint64_t owed = static_cast<uint64_t>(unacknowledgedBytes);
    if (owed > totalBytes || totalBytes - owed < at(0).startByte)
        return std::max<int64_t>(now - at(0).writtenAt, 0);
    const uint64_t oldestOwed = totalBytes - owed;
    // The frames' ends grow in the ring's order from the oldest.
    int low = 0;
    int high = count - 1;
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (at(middle).endByte > oldestOwed)
            high = middle;
        else
            low = middle + 1;
    }
    return std::max<int64_t>(now - at(low).writtenAt, 0);
}

} // namespace Mirren::Audio::IO::TCPIO
