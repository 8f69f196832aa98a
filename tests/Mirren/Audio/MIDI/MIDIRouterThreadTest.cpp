// The router's thread-safe mode: writers of one bus on several threads never wait for one
// another, and buses and ports show what one thread running the slots in order would show.
#include "Mirren/Audio/MIDI/MIDIRouter.h"

#include "AllocationCounter.h"
#include "MIDITestSupport.h"
#include "Mirren/Audio/MIDI/MIDIBusStaging.h"
#include "Mirren/Audio/MIDI/MIDIBusWriter.h"
#include "Mirren/Audio/MIDI/MIDIOrderScratch.h"
#include "Mirren/Audio/MIDI/MIDIRouterPort.h"
#include "Mirren/System/Event.h"
#include "RouterTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace Mirren::Audio::MIDI
{
namespace
{

using MIDITestSupport::BusToSlot;
using MIDITestSupport::CAllocationCounter;
using MIDITestSupport::CRecordingTarget;
using MIDITestSupport::CRoutingTable;
using MIDITestSupport::ImagesOf;
using MIDITestSupport::MakeEvent;
using MIDITestSupport::SEventImage;
using MIDITestSupport::SlotToBus;

constexpr int kMIDIRouterThreadBlock = 512;
// Long enough for any machine; only a writer that waits for another ever reaches it.
constexpr int kWriterTimeoutMs = 20000;

// Events of one writer: status byte status, numbered in their second byte, at times.
std::vector<CMIDIEvent> Numbered(uint8_t status, const std::vector<double>& times)
{
    std::vector<CMIDIEvent> events;
    for (size_t index = 0; index < times.size(); ++index)
        events.push_back(MakeEvent({status, static_cast<uint8_t>(index), 1, 0}, 3, times[index]));
    return events;
}

// A writer's events as a vector; reading one index first reports it and then waits for the
// release, which holds the writer in the middle of its write.
class CHeldEvents final : public Containers::IConstVector<IConstMIDIEvent>
{
public:
    CHeldEvents(const std::vector<CMIDIEvent>& events, int heldIndex, System::CEvent& reached,
                System::CEvent& release)
        : events(events), heldIndex(heldIndex), reached(reached), release(release)
    {
    }
    int GetCount() const override { return static_cast<int>(events.size()); }
    const IConstMIDIEvent& GetAt(int index) const override
    {
        if (index == heldIndex && !wasHeld.exchange(true))
        {
            reached.Set();
            (void)release.Wait(-1);
        }
        return events[static_cast<size_t>(index)];
    }

private:
    const std::vector<CMIDIEvent>& events;
    const int heldIndex;
    System::CEvent& reached;
    System::CEvent& release;
    mutable std::atomic<bool> wasHeld{false};
};

// Plain events as a vector, borrowed.
class CEvents final : public Containers::IConstVector<IConstMIDIEvent>
{
public:
    CEvents(const CMIDIEvent* first, int count) : first(first), count(count) {}
    explicit CEvents(const std::vector<CMIDIEvent>& events)
        : CEvents(events.data(), static_cast<int>(events.size()))
    {
    }
    int GetCount() const override { return count; }
    const IConstMIDIEvent& GetAt(int index) const override { return first[index]; }

private:
    const CMIDIEvent* const first;
    const int count;
};

// What bus index holds at the end of the block, as SendBus hands it on.
std::vector<SEventImage> SentBus(CMIDIRouter& router, int index)
{
    CRecordingTarget sent;
    EXPECT_TRUE(router.SendBus(&sent, index));
    return sent.received;
}

// writer sends to bus 1 of router as slot's output.
void PlaceOnBusOne(CMIDIBusWriter& writer, CMIDIRouter& router, int slot)
{
    writer.SetBus(&router, 1);
    writer.SetSlotOutput(slot);
}

TEST(MIDIRouterThreadTest, AWriterHeldInItsWriteHoldsUpNoOther)
{
    const std::vector<CMIDIEvent> firstEvents = Numbered(0x90, {5, 0, 5, 9, 0, 5});
    const std::vector<CMIDIEvent> secondEvents = Numbered(0x91, {5, 0, 9, 5});
    // Sent by the first writer once released, the second one's by the second.
    const CMIDIEvent firstLate = MakeEvent({0x92, 0, 1, 0}, 3, 5.0);
    const CMIDIEvent secondLate = MakeEvent({0x93, 0, 1, 0}, 3, 0.0);
    // One thread running slot 0 and then slot 1.
    CMIDIRouter sequential(2, false);
    {
        CMIDIBusWriter first;
        PlaceOnBusOne(first, sequential, 0);
        CMIDIBusWriter second;
        PlaceOnBusOne(second, sequential, 1);
        ASSERT_TRUE(first.ReceiveEvents(CEvents(firstEvents)));
        ASSERT_TRUE(first.ReceiveEvent(firstLate));
        ASSERT_TRUE(second.ReceiveEvents(CEvents(secondEvents)));
        ASSERT_TRUE(second.ReceiveEvent(secondLate));
    }

    CMIDIRouter router(2, true);
    router.SetLocking(true);
    CMIDIBusWriter first;
    PlaceOnBusOne(first, router, 0);
    CMIDIBusWriter second;
    PlaceOnBusOne(second, router, 1);
    System::CEvent start(false);
    System::CEvent held(false);
    System::CEvent release(false);
    System::CEvent secondDone(false);
    const CHeldEvents heldEvents(firstEvents, 3, held, release);
    const CEvents plainEvents(secondEvents);
    std::atomic<bool> isFirstKept{false};
    std::atomic<bool> isSecondKept{false};
    std::thread firstThread(
        [&]
        {
            (void)start.Wait(-1);
            isFirstKept = first.ReceiveEvents(heldEvents) && first.ReceiveEvent(firstLate);
        });
    std::thread secondThread(
        [&]
        {
            (void)held.Wait(-1);
            isSecondKept = second.ReceiveEvents(plainEvents) && second.ReceiveEvent(secondLate);
            secondDone.Set();
        });
    CAllocationCounter counter;
    start.Set();
    const bool isSecondDoneWhileFirstHeld = secondDone.Wait(kWriterTimeoutMs);
    release.Set();
    firstThread.join();
    secondThread.join();
    EXPECT_EQ(counter.GetCount(), 0u);
    EXPECT_TRUE(isSecondDoneWhileFirstHeld) << "the second writer waited for the held one";
    EXPECT_TRUE(isFirstKept);
    EXPECT_TRUE(isSecondKept);
    EXPECT_EQ(router.GetDroppedEventsCount(), 0);
    // The second finished first, yet among equal times the first's events come first.
    const std::vector<SEventImage> expected = SentBus(sequential, 1);
    ASSERT_EQ(expected.size(), firstEvents.size() + secondEvents.size() + 2);
    EXPECT_EQ(SentBus(router, 1), expected);
}

// Each writer thread sends to buses 0 and 1 from its own place, some events one by one and some
// in vectors, while a port reads bus 1 again and again. The first halves go in reverse order of
// the places, the second halves all at once.
// The room the events are ordered in is never cleared: whatever an earlier ordering, or the
// allocator, left there must not reach the reader.
TEST(MIDIRouterThreadTest, OrderingIgnoresWhatItsRoomHeldBefore)
{
    constexpr int kCapacity = 8;
    CMIDIBusStaging staging(kCapacity);
    CMIDIOrderScratch scratch(kCapacity);
    ASSERT_EQ(scratch.GetEntries().size(), static_cast<size_t>(kCapacity));
    const std::vector<CMIDIEvent> late = Numbered(0x90, {0, 1, 2});
    const std::vector<CMIDIEvent> early = Numbered(0x80, {0, 1});
    for (const uint64_t stale : {uint64_t{0}, ~uint64_t{0}, uint64_t{0x0123456789abcdef}})
    {
        SCOPED_TRACE(stale);
        for (uint64_t& entry : scratch.GetEntries())
            entry = stale;
        ASSERT_EQ(staging.Append(CEvents(late), 5), 3);
        ASSERT_EQ(staging.Append(CEvents(early), 2), 2);
        CRecordingTarget target;
        EXPECT_EQ(staging.ForwardInOrder(INT_MAX, target, scratch.GetEntries()), 0);
        std::vector<SEventImage> expected = ImagesOf(CEvents(early));
        for (const SEventImage& image : ImagesOf(CEvents(late)))
            expected.push_back(image);
        EXPECT_EQ(target.received, expected);
        staging.Clear();
    }
    // An empty room hands on nothing, whatever the scratch holds.
    CRecordingTarget none;
    EXPECT_EQ(staging.ForwardInOrder(INT_MAX, none, scratch.GetEntries()), 0);
    EXPECT_TRUE(none.received.empty());
    EXPECT_TRUE(CMIDIOrderScratch(0).GetEntries().empty());
}

TEST(MIDIRouterThreadTest, ConcurrentWritersGiveTheSequentialOrder)
{
    // Below 256: the number of an event is its second byte.
    constexpr int kEventsPerWriter = 250;
    constexpr int kFirstHalf = 120;
    constexpr int kBatch = 10;
    constexpr int kReaderSlot = 9;
    // The places of the writers, in the order one thread would run them.
    const std::array<int, 4> kOrders = {
        CMIDIBusWriter::GetOrderBeforeSlot(0), CMIDIBusWriter::GetOrderOfSlotOutput(0),
        CMIDIBusWriter::GetOrderBeforeSlot(4), CMIDIBusWriter::GetOrderOfSlotOutput(4)};
    std::vector<std::vector<CMIDIEvent>> writes;
    for (size_t writer = 0; writer < kOrders.size(); ++writer)
    {
        std::vector<double> times;
        for (int index = 0; index < kEventsPerWriter; ++index)
            times.push_back((index * 7 + static_cast<int>(writer)) % 11);
        writes.push_back(Numbered(static_cast<uint8_t>(0x90 + writer), times));
    }
    // Sends writer's events from to end to buses 0 and 1 through router, from writer's place.
    const auto write = [&](CMIDIRouter& router, size_t writer, int from, int end)
    {
        const std::vector<CMIDIEvent>& events = writes[writer];
        for (int index = from; index < end; index += kBatch)
        {
            const int bus = (index / kBatch + static_cast<int>(writer)) % 2;
            (void)router.WriteEvents(bus, kOrders[writer], CEvents(&events[index], kBatch));
            (void)router.WriteEvent(1 - bus, kOrders[writer], events[static_cast<size_t>(index)]);
        }
    };
    CMIDIRouter sequential(2, false);
    for (size_t writer = 0; writer < kOrders.size(); ++writer)
        write(sequential, writer, 0, kEventsPerWriter);

    CMIDIRouter router(2, true);
    router.SetLocking(true);
    const CRoutingTable table({BusToSlot(1, kReaderSlot)});
    router.SetRoutingTable(&table);
    CMIDIRouterPort port(router);
    System::CEvent start(false);
    std::vector<std::unique_ptr<System::CEvent>> firstHalfDone;
    for (size_t writer = 0; writer < kOrders.size(); ++writer)
        firstHalfDone.push_back(std::make_unique<System::CEvent>(false));
    std::atomic<int> writersDone{0};
    std::atomic<bool> isEveryReadWhole{true};
    std::vector<std::thread> threads;
    for (size_t writer = 0; writer < kOrders.size(); ++writer)
    {
        threads.emplace_back(
            [&, writer]
            {
                (void)start.Wait(-1);
                if (writer + 1 < kOrders.size())
                    (void)firstHalfDone[writer + 1]->Wait(-1);
                write(router, writer, 0, kFirstHalf);
                firstHalfDone[writer]->Set();
                write(router, writer, kFirstHalf, kEventsPerWriter);
                ++writersDone;
            });
    }
    // A read shows whole events only: each writer's time and data agree.
    threads.emplace_back(
        [&]
        {
            (void)start.Wait(-1);
            while (writersDone.load() < static_cast<int>(kOrders.size()))
            {
                CSlotMIDI slotMIDI;
                port.PrepareSlot(kReaderSlot, nullptr, kMIDIRouterThreadBlock, slotMIDI);
                for (int index = 0; index < slotMIDI.events->GetCount(); ++index)
                {
                    const IConstMIDIEvent& event = slotMIDI.events->GetAt(index);
                    const size_t writer = event.GetData()[0] - 0x90u;
                    const size_t number = event.GetData()[1];
                    if (writer >= kOrders.size() || number >= writes[writer].size() ||
                        event.GetTime() != writes[writer][number].GetTime())
                        isEveryReadWhole = false;
                }
            }
        });
    CAllocationCounter counter;
    start.Set();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter.GetCount(), 0u);
    EXPECT_TRUE(isEveryReadWhole);
    EXPECT_EQ(router.GetDroppedEventsCount(), 0);
    for (const int bus : {0, 1})
    {
        SCOPED_TRACE(bus);
        EXPECT_EQ(SentBus(router, bus), SentBus(sequential, bus));
    }
}

// Writes arrive in real time in another order than their places; each slot's input shows only
// what lies before it, as one thread running the slots in order gives.
TEST(MIDIRouterThreadTest, PortsReadWhatTheSlotsBeforeThemWroteInTheirOrder)
{
    // Slots 0, 2 and 5 write bus 3, a writer ahead of slot 3 writes buses 2 and 3; slot 4 reads
    // bus 3 alone, slot 6 bus 2 and channel 2 of bus 3.
    const CRoutingTable table({SlotToBus(0, 3), SlotToBus(2, 3), SlotToBus(5, 3), BusToSlot(3, 4),
                               BusToSlot(2, 6), BusToSlot(3, 6, 2)});
    enum EStep
    {
        kWriteSlot0,
        kWriteSlot2,
        kWriteAheadOfSlot3,
        kWriteSlot5,
        kReadSlot4,
        kReadSlot6,
    };
    const std::array<int, 6> kStepSlots = {0, 2, 3, 5, 4, 6};
    // Slot 0 writes on channel 1, the others on channel 2; 600 lies past the block.
    const std::array<std::vector<CMIDIEvent>, 4> kWrites = {
        Numbered(0x90, {4, 1, 4, 600}), Numbered(0x91, {1, 4, 4}), Numbered(0x91, {4, 1}),
        Numbered(0x91, {1, 4})};
    const auto run = [&](bool threadSafe, const std::vector<EStep>& steps)
    {
        CMIDIRouter router(4, threadSafe);
        router.SetLocking(threadSafe);
        router.SetRoutingTable(&table);
        CMIDIRouterPort port(router);
        CMIDIBusWriter ahead;
        ahead.SetBeforeSlot(kStepSlots[kWriteAheadOfSlot3]);
        std::vector<std::vector<SEventImage>> reads;
        for (const EStep step : steps)
        {
            if (step == kWriteAheadOfSlot3)
            {
                for (const int bus : {2, 3})
                {
                    ahead.SetBus(&router, bus);
                    EXPECT_TRUE(ahead.ReceiveEvents(CEvents(kWrites[step])));
                }
                continue;
            }
            CSlotMIDI slotMIDI;
            port.PrepareSlot(kStepSlots[step], nullptr, kMIDIRouterThreadBlock, slotMIDI);
            if (step == kReadSlot4 || step == kReadSlot6)
                reads.push_back(ImagesOf(*slotMIDI.events));
            else
                EXPECT_TRUE(slotMIDI.midiOutput->ReceiveEvents(CEvents(kWrites[step])));
        }
        EXPECT_EQ(router.GetDroppedEventsCount(), 0);
        return reads;
    };
    const std::vector<EStep> inPlaceOrder = {kWriteSlot0, kWriteSlot2, kWriteAheadOfSlot3,
                                             kReadSlot4,  kWriteSlot5, kReadSlot6};
    const std::vector<std::vector<SEventImage>> expected = run(false, inPlaceOrder);
    ASSERT_EQ(expected.size(), 2u);
    // Slot 4: three of slot 0's, slot 2's and the writer's ahead of slot 3; slot 6: that writer's
    // two on bus 2, and of bus 3 all but slot 0's, which are on channel 1.
    EXPECT_EQ(expected[0].size(), 8u);
    EXPECT_EQ(expected[1].size(), 9u);
    const struct
    {
        const char* name;
        std::vector<EStep> steps;
    } kCases[] = {
        {"in place order", inPlaceOrder},
        {"later places first",
         {kWriteSlot5, kWriteAheadOfSlot3, kWriteSlot2, kWriteSlot0, kReadSlot4, kReadSlot6}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(true, c.steps), expected);
    }
}

} // namespace
} // namespace Mirren::Audio::MIDI
