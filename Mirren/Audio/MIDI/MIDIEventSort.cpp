#include "Mirren/Audio/MIDI/MIDIEventSort.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Mirren::Audio::MIDI
{

namespace
{

// Runs this short are sorted by insertion before the merge levels start.
constexpr int kRunLength = 8;
constexpr int kSmallCacheEvents = 64;
constexpr int kMediumCacheEvents = 256;
constexpr int kLargeCacheEvents = 512;

[[nodiscard]] inline bool IsEarlier(const CMIDIEvent& first, const CMIDIEvent& second) noexcept
{
    return first.GetTime() < second.GetTime();
}

void InsertionSort(CMIDIEvent* events, int count) noexcept
{
    for (int index = 1; index < count; ++index)
    {
        if (!IsEarlier(events[index], events[index - 1]))
            continue;
        const CMIDIEvent moving = events[index];
        int slot = index;
        while (slot > 0 && IsEarlier(moving, events[slot - 1]))
        {
            events[slot] = events[slot - 1];
            --slot;
        }
        events[slot] = moving;
    }
}

// First index in [first, last) whose event is not earlier than key.
[[nodiscard]] int LowerBound(const CMIDIEvent* events, int first, int last,
                             const CMIDIEvent& key) noexcept
{
    while (first < last)
    {
        const int middle = first + (last - first) / 2;
        if (IsEarlier(events[middle], key))
            first = middle + 1;
        else
            last = middle;
    }
    return first;
}

// First index in [first, last) whose event is later than key.
[[nodiscard]] int UpperBound(const CMIDIEvent* events, int first, int last,
                             const CMIDIEvent& key) noexcept
{
    while (first < last)
    {
        const int middle = first + (last - first) / 2;
        if (IsEarlier(key, events[middle]))
            last = middle;
        else
            first = middle + 1;
    }
    return first;
}

class CMerger
{
public:
    CMerger(CMIDIEvent* events, CMIDIEvent* cache, int cacheCount) noexcept
        : events(events), cache(cache), cacheCount(cacheCount)
    {
    }

    // Merges the sorted neighbours [first, middle) and [middle, last); on equal times the left
    // one comes first.
    void Merge(int first, int middle, int last) noexcept
    {
        const int leftCount = middle - first;
        const int rightCount = last - middle;
        if (leftCount == 0 || rightCount == 0 || !IsEarlier(events[middle], events[middle - 1]))
            return;
        if (leftCount <= cacheCount)
            MergeLeftThroughCache(first, middle, last);
        else if (rightCount <= cacheCount)
            MergeRightThroughCache(first, middle, last);
        else
            MergeByRotation(first, middle, last);
    }

private:
    void MergeLeftThroughCache(int first, int middle, int last) noexcept
    {
        const int leftCount = middle - first;
        std::copy(events + first, events + middle, cache);
        int left = 0;
        int right = middle;
        int out = first;
        while (left < leftCount && right < last)
        {
            if (IsEarlier(events[right], cache[left]))
                events[out++] = events[right++];
            else
                events[out++] = cache[left++];
        }
        std::copy(cache + left, cache + leftCount, events + out);
    }

    void MergeRightThroughCache(int first, int middle, int last) noexcept
    {
        const int rightCount = last - middle;
        std::copy(events + middle, events + last, cache);
        int left = middle - 1;
        int right = rightCount - 1;
        int out = last - 1;
        // From the back, a tie takes the right event so that the left one stays before it.
        while (left >= first && right >= 0)
        {
            if (IsEarlier(cache[right], events[left]))
                events[out--] = events[left--];
            else
                events[out--] = cache[right--];
        }
        std::copy(cache, cache + right + 1, events + first);
    }

    // Both halves exceed the cache: cut them where the longer one halves, swap the inner pieces
    // by rotation and merge the two smaller problems, which soon fit the cache.
    void MergeByRotation(int first, int middle, int last) noexcept
    {
        int firstCut = 0;
        int secondCut = 0;
        if (middle - first > last - middle)
        {
            firstCut = first + (middle - first) / 2;
            secondCut = LowerBound(events, middle, last, events[firstCut]);
        }
        else
        {
            secondCut = middle + (last - middle) / 2;
            firstCut = UpperBound(events, first, middle, events[secondCut]);
        }
        std::rotate(events + firstCut, events + middle, events + secondCut);
        const int newMiddle = firstCut + (secondCut - middle);
        Merge(first, firstCut, newMiddle);
        Merge(newMiddle, secondCut, last);
    }

    CMIDIEvent* events;
    CMIDIEvent* cache;
    int cacheCount;
};

template<int kCacheEvents>
void SortWithCache(CMIDIEvent* events, int count) noexcept
{
    for (int first = 0; first < count; first += kRunLength)
        InsertionSort(events + first, std::min(kRunLength, count - first));
    if (count <= kRunLength)
        return;
    CMIDIEvent cache[kCacheEvents];
    CMerger merger(events, cache, kCacheEvents);
    // 64-bit steps: the last pair's end may pass the end of the array by up to a width.
    for (int64_t width = kRunLength; width < count; width *= 2)
    {
        for (int64_t first = 0; first + width < count; first += 2 * width)
        {
            const int64_t middle = first + width;
            merger.Merge(static_cast<int>(first), static_cast<int>(middle),
                         static_cast<int>(std::min<int64_t>(middle + width, count)));
        }
    }
}

} // namespace

void SortMIDIEvents(CMIDIEvent* events, int count) noexcept
{
    if (events == nullptr || count < 2)
        return;
    if (count < kSmallCacheEvents)
        SortWithCache<kSmallCacheEvents>(events, count);
    else if (count < kMediumCacheEvents)
        SortWithCache<kMediumCacheEvents>(events, count);
    else
        SortWithCache<kLargeCacheEvents>(events, count);
}

} // namespace Mirren::Audio::MIDI
