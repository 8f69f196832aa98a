/*
 * Checks that SortMIDIEvents orders events by time in place, keeps the order of equal times and
 * takes no heap memory. MakeEvents numbers the events through their extra value, and OrderOf turns
 * a result into time and number pairs, so a swapped tie is visible. The main test compares those
 * pairs with std::stable_sort; the others cover sorted and reversed input, times that are NaN, and
 * allocation.
 */
#include "Mirren/Audio/MIDI/MIDIEventSort.h"

#include "AllocationCounter.h"
#include "MIDITestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace Mirren::Audio::MIDI
{
namespace
{

using MIDITestSupport::CAllocationCounter;

// Events whose extra value records their starting place, so a stable order can be checked.
std::vector<CMIDIEvent> MakeEvents(int count, int distinctTimes, unsigned seed)
{
    // The seed fixes the sequence, so a failing case can be repeated with the same events.
    std::mt19937 random(seed);
    // Times are multiples of 0.5 below distinctTimes * 0.5. With 3 events and 2 distinct times at
    // least one tie is certain.
    std::uniform_int_distribution<int> time(0, distinctTimes - 1);
    std::vector<CMIDIEvent> events(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index)
    {
        events[index].SetTime(time(random) * 0.5);
        events[index].SetExtra(index);
        // A second mark, held in the message bytes. It lets a test see whether the data moved
        // together with time and extra; the mask keeps it within seven bits, so index 130 stores
        // 2.
        events[index].GetData()[1] = static_cast<uint8_t>(index & 0x7F);
    }
    return events;
}

// Comparing times alone would miss a broken tie: (0.5, 4), (0.5, 1) has the right times but the
// wrong order if event 1 came first.
std::vector<std::pair<double, int>> OrderOf(const std::vector<CMIDIEvent>& events)
{
    std::vector<std::pair<double, int>> order;
    for (const CMIDIEvent& event : events)
        order.emplace_back(event.GetTime(), event.GetExtra());
    return order;
}

TEST(MIDIEventSortTest, MatchesAStableSortByTime)
{
    // Counts on both sides of each cache size and past the largest cache, where halves merge by
    // rotation; few distinct times make many ties.
    const struct
    {
        int count;
        int distinctTimes;
    } kCases[] = {
        {2, 2},   {3, 2},    {7, 3},   {8, 2},     {9, 4},    {63, 10},    {64, 5},   {255, 30},
        {256, 7}, {300, 20}, {511, 3}, {1024, 40}, {1500, 9}, {5000, 100}, {5000, 2}, {20000, 5000},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.count);
        // The seed depends on the count alone, so the two cases of 5000 events differ only in how
        // many distinct times they draw from.
        std::vector<CMIDIEvent> events = MakeEvents(c.count, c.distinctTimes, c.count * 31u);
        std::vector<CMIDIEvent> expected = events;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const CMIDIEvent& a, const CMIDIEvent& b)
                         { return a.GetTime() < b.GetTime(); });
        SortMIDIEvents(events.data(), c.count);
        EXPECT_EQ(OrderOf(events), OrderOf(expected));
        // The whole record travels, not only the time.
        for (const CMIDIEvent& event : events)
            ASSERT_EQ(event.GetData()[1], event.GetExtra() & 0x7F);
    }
}

// Here no two times are equal, so order is the whole question: the input runs from 0 up to 2999,
// or from 3000 down to 1.
TEST(MIDIEventSortTest, ReversedAndSortedInputs)
{
    for (const bool isReversed : {false, true})
    {
        SCOPED_TRACE(isReversed);
        std::vector<CMIDIEvent> events(3000);
        for (int index = 0; index < 3000; ++index)
        {
            events[index].SetTime(isReversed ? 3000 - index : index);
            events[index].SetExtra(index);
        }
        SortMIDIEvents(events.data(), 3000);
        for (int index = 1; index < 3000; ++index)
            ASSERT_LE(events[index - 1].GetTime(), events[index].GetTime());
    }
}

// NaN compares false with everything, so there is no defined order to expect and std::stable_sort
// could not serve as a reference. What must hold is that the sort ends and that the result is a
// permutation of the input.
TEST(MIDIEventSortTest, TimesThatAreNotNumbersKeepEveryEvent)
{
    std::vector<CMIDIEvent> events = MakeEvents(700, 50, 7);
    // Every thirteenth event from 0 to 689 is changed, which spreads 54 NaN times among the
    // ordinary ones.
    for (int index = 0; index < 700; index += 13)
        events[index].SetTime(std::nan(""));
    SortMIDIEvents(events.data(), 700);
    std::vector<int> extras;
    for (const CMIDIEvent& event : events)
        extras.push_back(event.GetExtra());
    // Once sorted, the extras must read 0 to 699. A lost event would leave a gap and a doubled one
    // a repeat.
    std::sort(extras.begin(), extras.end());
    for (int index = 0; index < 700; ++index)
        ASSERT_EQ(extras[index], index);
}

TEST(MIDIEventSortTest, NoHeapMemory)
{
    std::vector<CMIDIEvent> events = MakeEvents(6000, 300, 3);
    // Built after the vector, so the test's own storage is not counted.
    CAllocationCounter counter;
    SortMIDIEvents(events.data(), 6000);
    // A null array with a count above zero must be left alone: no access and no allocation.
    SortMIDIEvents(nullptr, 5);
    EXPECT_EQ(counter.GetCount(), 0u);
}

} // namespace
} // namespace Mirren::Audio::MIDI
