/*
 * Tests the MIDI event buffer from the outside: events go in through its receive calls, Seek sorts
 * them and limits the view that GetEvents returns, and Advance drops the events of a finished
 * block and moves the rest back in time. Most tests fill a small buffer with notes whose number or
 * time identifies them, then compare the view with an expected list. Others check growth, locking
 * and assignment, and the last two count heap allocations.
 */
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"

#include "AllocationCounter.h"
#include "MIDITestSupport.h"
#include "Mirren/Core/Lock.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirren::Audio::MIDI
{
namespace
{

using MIDITestSupport::CAllocationCounter;
using MIDITestSupport::ImagesOf;
using MIDITestSupport::MakeEvent;
using MIDITestSupport::SEventImage;

// Note-on events told apart by their note number.
CMIDIEvent Note(uint8_t note, double time)
{
    return MakeEvent({0x90, note, 0x40, 0}, 3, time);
}

// Must carry the same bytes and size as Note, since the tests compare the two.
SEventImage NoteImage(uint8_t note, double time)
{
    return {{0x90, note, 0x40, 0}, 3, time};
}

// Reads through the vector interface, so for GetEvents it gives just the events within the current
// view, in view order.
std::vector<double> TimesOf(const Containers::IConstVector<IConstMIDIEvent>& events)
{
    std::vector<double> times;
    for (int index = 0; index < events.GetCount(); ++index)
        times.push_back(events.GetAt(index).GetTime());
    return times;
}

// Numbers the notes from 0 in the order given. A failed assertion leaves only this helper; the
// calling test runs on.
void Fill(CBufferMIDITarget& buffer, const std::vector<double>& times)
{
    uint8_t note = 0;
    for (const double time : times)
        ASSERT_TRUE(buffer.ReceiveEvent(Note(note++, time)));
}

// A plain vector of events handed to ReceiveEvents.
class CEventList : public virtual Containers::IConstVector<IConstMIDIEvent>
{
public:
    explicit CEventList(std::vector<CMIDIEvent> events) : events(std::move(events)) {}
    int GetCount() const override { return static_cast<int>(events.size()); }
    const IConstMIDIEvent& GetAt(int index) const override { return events[index]; }

private:
    std::vector<CMIDIEvent> events;
};

// Excludes nobody, it only counts. Separate counts show whether each Lock had its Unlock.
class CCountingLock : public virtual Core::ILock
{
public:
    void Lock() override { ++locks; }
    void Unlock() override { ++unlocks; }
    int locks = 0;
    int unlocks = 0;
};

// The sort has to be stable: note 2 moves to the front, and notes 1 and 3, both at 5.0, stay in
// the order they came.
TEST(BufferMIDITargetTest, EqualTimesKeepTheirReceivedOrder)
{
    CBufferMIDITarget buffer(16);
    ASSERT_TRUE(buffer.ReceiveEvent(Note(1, 5.0)));
    ASSERT_TRUE(buffer.ReceiveEvent(Note(2, 2.0)));
    ASSERT_TRUE(buffer.ReceiveEvent(Note(3, 5.0)));
    EXPECT_FALSE(buffer.IsSorted());
    buffer.Seek(10.0);
    EXPECT_EQ(ImagesOf(buffer.GetEvents()),
              (std::vector<SEventImage>{NoteImage(2, 2.0), NoteImage(1, 5.0), NoteImage(3, 5.0)}));
}

// Seek shows the events strictly before the given time and returns the time of the first one left
// out: seeking 3.0 in 1, 2, 3, 4 shows 1 and 2 and returns 3.0. With none left out it returns the
// last event's time. A negative time shows everything and returns 0, as does an empty buffer. The
// last case arrives unsorted, so Seek must sort before it cuts.
TEST(BufferMIDITargetTest, SeekLimitsTheViewToEarlierEvents)
{
    const struct
    {
        std::vector<double> times;
        double seekTime;
        double result;
        std::vector<double> shown;
    } kCases[] = {
        {{1, 2, 3, 4}, 3.0, 3.0, {1, 2}},
        {{1, 2, 3, 4}, 10.0, 4.0, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, -1.0, 0.0, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, 0.5, 1.0, {}},
        {{}, 0.0, 0.0, {}},
        {{4, 3, 1, 2}, 2.5, 3.0, {1, 2}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.seekTime);
        CBufferMIDITarget buffer(8);
        Fill(buffer, c.times);
        EXPECT_EQ(buffer.Seek(c.seekTime), c.result);
        EXPECT_EQ(TimesOf(buffer.GetEvents()), c.shown);
    }
}

// Advance by 64 drops 10 and 63.5, but keeps the event at exactly 64, which becomes 0, and turns
// 100 into 36. In the unsorted case 10 goes although it was received after 70.
TEST(BufferMIDITargetTest, AdvanceDropsConsumedEventsAndShiftsTheRest)
{
    const struct
    {
        std::vector<double> times;
        double advance;
        std::vector<double> left;
    } kCases[] = {
        {{10, 63.5, 64, 100}, 64.0, {0, 36}},
        {{}, 64.0, {}},
        {{0, 5}, 0.0, {0, 5}},
        {{70, 10}, 64.0, {6}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.advance);
        CBufferMIDITarget buffer(8);
        Fill(buffer, c.times);
        buffer.Advance(c.advance);
        // Lifts any limit on the view, so the comparison covers all that is left.
        buffer.Seek(-1.0);
        EXPECT_EQ(TimesOf(buffer.GetEvents()), c.left);
    }
}

// An event on a block's end belongs to the next block: 512 is hidden from the first and read as 0
// in the second, beside 700 - 512 = 188 and 1023.5 - 512 = 511.5. After two advances 1024 is 0 in
// the third.
TEST(BufferMIDITargetTest, BlockByBlockReadingSeesEachEventOnce)
{
    CBufferMIDITarget buffer(16);
    Fill(buffer, {700, 10, 300, 512, 1023.5, 1024});
    constexpr double kBlock = 512.0;
    std::vector<std::vector<double>> blocks;
    for (int block = 0; block < 3; ++block)
    {
        buffer.Seek(kBlock);
        blocks.push_back(TimesOf(buffer.GetEvents()));
        buffer.Seek(-1.0);
        buffer.Advance(kBlock);
    }
    EXPECT_EQ(blocks, (std::vector<std::vector<double>>{{10, 300}, {0, 188, 511.5}, {0}}));
    EXPECT_EQ(buffer.GetCount(), 0);
}

// The seek limits the view to three events. Advancing by 3.0 drops 1 and 2 and leaves two, now at
// 0 and 1, so a view still three long would read past the end.
TEST(BufferMIDITargetTest, ViewNeverShowsMoreThanRemains)
{
    CBufferMIDITarget buffer(8);
    Fill(buffer, {1, 2, 3, 4});
    buffer.Seek(3.5);
    ASSERT_EQ(buffer.GetEvents().GetCount(), 3);
    buffer.Advance(3.0);
    EXPECT_EQ(TimesOf(buffer.GetEvents()), (std::vector<double>{0, 1}));
    buffer.Clear();
    EXPECT_EQ(buffer.GetEvents().GetCount(), 0);
    EXPECT_TRUE(buffer.IsSorted());
}

// A seek past the last event shows the events held at that moment: a reader that writes back into
// the buffer it reads (a slot's output merged into the bus it reads) does not meet its own
// events in the same block. A seek with a negative time shows them all, later ones too.
TEST(BufferMIDITargetTest, EventsReceivedAfterASeekPastTheEndStayOutOfItsView)
{
    CBufferMIDITarget buffer(8);
    Fill(buffer, {1, 2});
    EXPECT_EQ(buffer.Seek(10.0), 2.0);
    // 3.0 is earlier than the 10.0 sought, yet stays hidden: the view is held to the events
    // present at the seek, not to a time.
    ASSERT_TRUE(buffer.ReceiveEvent(Note(9, 3.0)));
    EXPECT_EQ(TimesOf(buffer.GetEvents()), (std::vector<double>{1, 2}));
    buffer.Seek(-1.0);
    EXPECT_EQ(TimesOf(buffer.GetEvents()), (std::vector<double>{1, 2, 3}));
    ASSERT_TRUE(buffer.ReceiveEvent(Note(10, 4.0)));
    EXPECT_EQ(TimesOf(buffer.GetEvents()), (std::vector<double>{1, 2, 3, 4}));
}

// One event beyond a full reserve raises the capacity by one, to 4097, rather than by a factor.
TEST(BufferMIDITargetTest, GrowsToExactlyTheNewCount)
{
    CBufferMIDITarget buffer(4096);
    for (int index = 0; index < 4096; ++index)
        ASSERT_TRUE(buffer.ReceiveEvent(Note(1, index)));
    EXPECT_EQ(buffer.GetCapacity(), 4096);
    EXPECT_TRUE(buffer.ReceiveEvent(Note(2, 1.0)));
    EXPECT_EQ(buffer.GetCapacity(), 4097);
    EXPECT_EQ(buffer.GetCount(), 4097);
    // The new event is last although its time is 1.0: receiving appends and leaves sorting for
    // later.
    EXPECT_EQ(buffer.GetEventAt(4096).GetData()[1], 2);
    EXPECT_EQ(buffer.GetEventAt(0).GetTime(), 0.0);
}

TEST(BufferMIDITargetTest, RefusesPastCapacityWhenGrowthIsOff)
{
    CBufferMIDITarget buffer(3);
    buffer.SetGrowthAllowed(false);
    ASSERT_TRUE(buffer.ReceiveEvent(Note(1, 1.0)));
    // One place is taken, so two of the three fit. The call returns false, but those two stay in
    // the buffer: a refused batch is not undone.
    EXPECT_FALSE(buffer.ReceiveEvents(CEventList({Note(2, 2.0), Note(3, 3.0), Note(4, 4.0)})));
    EXPECT_EQ(ImagesOf(buffer),
              (std::vector<SEventImage>{NoteImage(1, 1.0), NoteImage(2, 2.0), NoteImage(3, 3.0)}));
    EXPECT_FALSE(buffer.ReceiveEvent(Note(5, 5.0)));
    EXPECT_EQ(buffer.GetCount(), 3);
    EXPECT_EQ(buffer.GetCapacity(), 3);
}

TEST(BufferMIDITargetTest, ReceiveEventsCopiesInVectorOrder)
{
    CBufferMIDITarget buffer(2);
    ASSERT_TRUE(buffer.ReceiveEvent(Note(1, 9.0)));
    // Starts from a sorted buffer, so the next lines can show that an empty batch leaves that
    // state alone and an out-of-order one ends it.
    buffer.SortIfNeeded();
    EXPECT_TRUE(buffer.ReceiveEvents(CEventList({})));
    EXPECT_TRUE(buffer.IsSorted());
    EXPECT_TRUE(buffer.ReceiveEvents(CEventList({Note(2, 4.0), Note(3, 1.0)})));
    EXPECT_FALSE(buffer.IsSorted());
    EXPECT_EQ(ImagesOf(buffer),
              (std::vector<SEventImage>{NoteImage(1, 9.0), NoteImage(2, 4.0), NoteImage(3, 1.0)}));
}

TEST(BufferMIDITargetTest, ReceiversTakeTheLockAndOthersDoNot)
{
    CCountingLock lock;
    CBufferMIDITarget buffer(8);
    buffer.SetLock(&lock);
    ASSERT_TRUE(buffer.ReceiveEvent(Note(1, 3.0)));
    ASSERT_TRUE(buffer.ReceiveEvents(CEventList({Note(2, 1.0)})));
    buffer.Seek(2.0);
    buffer.Advance(1.0);
    buffer.Clear();
    // One lock for each of the two receive calls. Seek, Advance and Clear take none, so the
    // reading side must not count on the buffer to guard them.
    EXPECT_EQ(lock.locks, 2);
    EXPECT_EQ(lock.unlocks, 2);
    buffer.SetLock(nullptr);
    ASSERT_TRUE(buffer.ReceiveEvent(Note(1, 3.0)));
    EXPECT_EQ(lock.locks, 2);
}

TEST(BufferMIDITargetTest, AssignmentCopiesEventsButKeepsLockAndView)
{
    CBufferMIDITarget source(4);
    Fill(source, {3, 1});
    CCountingLock lock;
    CBufferMIDITarget copy(1);
    copy.SetLock(&lock);
    // The target has room for one event and gets two, so assignment must also make room.
    copy = source;
    EXPECT_EQ(ImagesOf(copy), ImagesOf(source));
    EXPECT_FALSE(copy.IsSorted());
    copy.Seek(2.0);
    EXPECT_EQ(TimesOf(copy.GetEvents()), (std::vector<double>{1}));
    // Sorting the copy has not touched the source, which still shows its events as received.
    EXPECT_EQ(TimesOf(source.GetEvents()), (std::vector<double>{3, 1}));
    ASSERT_TRUE(copy.ReceiveEvent(Note(9, 0.0)));
    // Only the receive call locked: the assignment kept the target's lock without taking it.
    EXPECT_EQ(lock.locks, 1);
}

// Times stay below 1500 and each block advances by 512, so an event is gone after three blocks. At
// most 3 * 153 = 459 events are held at once, far below the reserve.
TEST(BufferMIDITargetTest, NoAllocationWithinTheReserve)
{
    CBufferMIDITarget buffer(4096);
    // Built before the counter is armed, because its own vector allocates.
    const CEventList batch({Note(1, 300.0), Note(2, 7.0), Note(3, 7.0)});
    CAllocationCounter counter;
    for (int block = 0; block < 20; ++block)
    {
        for (int index = 0; index < 150; ++index)
            buffer.ReceiveEvent(Note(4, (index * 7919) % 1500));
        buffer.ReceiveEvents(batch);
        buffer.Seek(512.0);
        buffer.Seek(-1.0);
        buffer.Advance(512.0);
    }
    buffer.Clear();
    EXPECT_EQ(counter.GetCount(), 0u);
}

// The control for the test above: it shows that the counter does see this buffer's allocations,
// without which a count of zero would prove nothing.
TEST(BufferMIDITargetTest, GrowingPastTheReserveIsSeenAllocating)
{
    CBufferMIDITarget buffer(1);
    ASSERT_TRUE(buffer.ReceiveEvent(Note(1, 0.0)));
    CAllocationCounter counter;
    ASSERT_TRUE(buffer.ReceiveEvent(Note(2, 0.0)));
    EXPECT_GE(counter.GetCount(), 1u);
}

} // namespace
} // namespace Mirren::Audio::MIDI
