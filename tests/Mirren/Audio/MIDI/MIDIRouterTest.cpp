/*
 * Checks how MIDI travels between the chain input, the router's buses, the plug-in slots and the
 * host. A test sets a routing table, writes events to buses, lets CMIDIRouterPort::PrepareSlot
 * fill a CSlotMIDI with an input view and an output target, then looks at what reached the slot or
 * what SendBus passes on. Within a block, slots are prepared in order, SendBus follows the writes,
 * and ClearAll comes last, because events stay on a bus until then. The later tests cover full
 * buses, the locking mode and heap use. Tables, recording targets and event images come from the
 * support headers.
 */
#include "Mirren/Audio/MIDI/MIDIRouter.h"

#include "AllocationCounter.h"
#include "MIDITestSupport.h"
#include "Mirren/Audio/MIDI/MIDIRouterPort.h"
#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"
#include "Mirren/Audio/MIDI/MIDITargetMux.h"
#include "RouterTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// Buses run from 0 to 17, so kBusCount itself serves as the first number out of range.
constexpr int kBusCount = 18;
// The end of the block on the time scale of the events: a slot is shown times below 512, later
// ones are held out of its view.
constexpr int kBlock = 512;

// The chain's own MIDI input.
class CChainInput : public CBufferMIDITarget
{
public:
    CChainInput() : CBufferMIDITarget(16)
    {
        // Received out of order on purpose, 30.0 before 5.0. The Seek below puts the two in time
        // order, and both lie inside the block.
        EXPECT_TRUE(ReceiveEvent(MakeEvent({0x90, 60, 100, 0}, 3, 30.0)));
        EXPECT_TRUE(ReceiveEvent(MakeEvent({0x91, 61, 100, 0}, 3, 5.0)));
        Seek(kBlock);
    }
};

// The three fields are filled with real pointers first, so the nulls at the end prove that
// PrepareSlot resets what an earlier call or block left in the struct.
TEST(MIDIRouterTest, NoRoutingTableGivesNoMIDI)
{
    CMIDIRouter router(kBusCount, false);
    CMIDIRouterPort port(router);
    CChainInput chainInput;
    CSlotMIDI slotMIDI;
    CRecordingTarget anyTarget;
    slotMIDI.events = &chainInput.GetEvents();
    slotMIDI.midiOutput = &anyTarget;
    slotMIDI.internalMIDITarget = &anyTarget;
    port.PrepareSlot(2, &chainInput.GetEvents(), kBlock, slotMIDI);
    EXPECT_EQ(slotMIDI.events, nullptr);
    EXPECT_EQ(slotMIDI.midiOutput, nullptr);
    EXPECT_EQ(slotMIDI.internalMIDITarget, nullptr);
}

// A route from bus 0 takes its events from the chain input passed to PrepareSlot. With one source
// and no channel filter nothing has to be merged, so the slot gets the caller's own list;
// comparing addresses is what shows that no copy was made.
TEST(MIDIRouterTest, SingleUnfilteredChainInputIsHandedOverUncopied)
{
    CMIDIRouter router(kBusCount, false);
    const CRoutingTable table({BusToSlot(0, 2)});
    router.SetRoutingTable(&table);
    CMIDIRouterPort port(router);
    CChainInput chainInput;
    CSlotMIDI slotMIDI;
    port.PrepareSlot(2, &chainInput.GetEvents(), kBlock, slotMIDI);
    EXPECT_EQ(slotMIDI.events, &chainInput.GetEvents());
    EXPECT_EQ(slotMIDI.midiOutput, nullptr);
    // Another slot is not connected.
    port.PrepareSlot(1, &chainInput.GetEvents(), kBlock, slotMIDI);
    // The struct still held the pointer for slot 2, so this also checks that an unconnected slot
    // clears it.
    EXPECT_EQ(slotMIDI.events, nullptr);
}

// Two sources force a merge into the port's own list. The filter on channel 5 belongs to the bus 3
// route alone: it removes the 0xB5 event, lets events without a channel through, and does not
// touch the chain input's notes on channels 1 and 2.
TEST(MIDIRouterTest, SeveralSourcesMergeFilteredAndSorted)
{
    CMIDIRouter router(kBusCount, false);
    const CRoutingTable table({BusToSlot(0, 2), BusToSlot(3, 2, 5)});
    router.SetRoutingTable(&table);
    IMIDITarget& bus3 = *router.GetTarget(3);
    ASSERT_TRUE(bus3.ReceiveEvent(MakeEvent({0xB4, 7, 1, 0}, 3, 1.0)));     // channel 5
    ASSERT_TRUE(bus3.ReceiveEvent(MakeEvent({0xB5, 7, 2, 0}, 3, 2.0)));     // channel 6
    ASSERT_TRUE(bus3.ReceiveEvent(MakeEvent({0xF8, 0, 0, 0}, 3, 10.0)));    // no channel
    ASSERT_TRUE(bus3.ReceiveEvent(MakeEvent({0xF0, 0x7E, 0, 9}, 4, 40.0))); // no channel
    router.GetBus(3)->Seek(kBlock);
    CMIDIRouterPort port(router);
    CChainInput chainInput;
    CSlotMIDI slotMIDI;
    port.PrepareSlot(2, &chainInput.GetEvents(), kBlock, slotMIDI);
    ASSERT_NE(slotMIDI.events, nullptr);
    // A merge must not write into the chain input's list, since other slots may read it.
    EXPECT_NE(slotMIDI.events, &chainInput.GetEvents());
    // Times from both sources interleave as 1, 5, 10, 30, 40, so the list is sorted after merging
    // and not simply joined.
    EXPECT_EQ(ImagesOf(*slotMIDI.events),
              (std::vector<SEventImage>{{{0xB4, 7, 1, 0}, 3, 1.0},
                                        {{0x91, 61, 100, 0}, 3, 5.0},
                                        {{0xF8, 0, 0, 0}, 3, 10.0},
                                        {{0x90, 60, 100, 0}, 3, 30.0},
                                        {{0xF0, 0x7E, 0, 9}, 4, 40.0}}));
}

TEST(MIDIRouterTest, DirectBusInputShowsOnlyThisBlock)
{
    CMIDIRouter router(kBusCount, false);
    const CRoutingTable table({BusToSlot(4, 0)});
    router.SetRoutingTable(&table);
    IMIDITarget& bus4 = *router.GetTarget(4);
    // Lies past the block's end at 512, so it must not show up in the slot's view, although the
    // bus itself holds it.
    ASSERT_TRUE(bus4.ReceiveEvent(MakeEvent({0x90, 1, 1, 0}, 3, 600.0)));
    ASSERT_TRUE(bus4.ReceiveEvent(MakeEvent({0x90, 2, 1, 0}, 3, 20.0)));
    CMIDIRouterPort port(router);
    CSlotMIDI slotMIDI;
    port.PrepareSlot(0, nullptr, kBlock, slotMIDI);
    // One unfiltered source is handed over directly here as well, so the slot reads the bus's own
    // list. PrepareSlot has to limit and sort that list, because the test never seeks the bus
    // itself.
    EXPECT_EQ(slotMIDI.events, &router.GetBus(4)->GetEvents());
    EXPECT_EQ(ImagesOf(*slotMIDI.events), (std::vector<SEventImage>{{{0x90, 2, 1, 0}, 3, 20.0}}));
}

// A table may name buses the router lacks. Such rows are skipped instead of being used as an
// index, and a slot left with no valid row gets null pointers. The last row names slot 1 too, but
// its first field is 7 and it connects nothing.
TEST(MIDIRouterTest, OutOfRangeConnectionsAreSkipped)
{
    CMIDIRouter router(kBusCount, false);
    const CRoutingTable table({BusToSlot(kBusCount, 1),
                               BusToSlot(-1, 1),
                               SlotToBus(1, kBusCount),
                               SlotToBus(1, -2),
                               {7, 0, kMIDIRouteSlot, 1, 0}});
    router.SetRoutingTable(&table);
    CMIDIRouterPort port(router);
    CChainInput chainInput;
    CSlotMIDI slotMIDI;
    port.PrepareSlot(1, &chainInput.GetEvents(), kBlock, slotMIDI);
    EXPECT_EQ(slotMIDI.events, nullptr);
    EXPECT_EQ(slotMIDI.midiOutput, nullptr);
    // GetTarget answers null for the same numbers, so a caller has to check its result.
    EXPECT_EQ(router.GetTarget(kBusCount), nullptr);
    EXPECT_EQ(router.GetTarget(-1), nullptr);
}

TEST(MIDIRouterTest, OutputFansOutToEveryRoutedBus)
{
    CMIDIRouter router(kBusCount, false);
    // The row for slot 0 checks that another slot's route is not mixed in, and the repeated row
    // that duplicates are kept.
    const CRoutingTable table({SlotToBus(1, 2), SlotToBus(0, 9), SlotToBus(1, 5), SlotToBus(1, 5)});
    router.SetRoutingTable(&table);
    CMIDIRouterPort port(router);
    CSlotMIDI slotMIDI;
    port.PrepareSlot(1, nullptr, kBlock, slotMIDI);
    ASSERT_NE(slotMIDI.midiOutput, nullptr);
    // The slot has output routes only, and having an output must not give it an input.
    EXPECT_EQ(slotMIDI.events, nullptr);
    ASSERT_TRUE(slotMIDI.midiOutput->ReceiveEvent(MakeEvent({0x92, 64, 90, 0}, 3, 12.0)));
    const std::vector<SEventImage> one{{{0x92, 64, 90, 0}, 3, 12.0}};
    EXPECT_EQ(ImagesOf(*router.GetBus(2)), one);
    // Named twice, passed twice.
    EXPECT_EQ(ImagesOf(*router.GetBus(5)), (std::vector<SEventImage>{one[0], one[0]}));
    EXPECT_EQ(router.GetBus(9)->GetCount(), 0);

    CRecordingTarget hostOutput;
    EXPECT_TRUE(router.SendBus(&hostOutput, 2));
    EXPECT_EQ(hostOutput.received, one);
    router.ClearAll();
    for (int bus = 0; bus < kBusCount; ++bus)
        EXPECT_EQ(router.GetBus(bus)->GetCount(), 0);
}

// Bus 3 is both input and output of slot 1. The input view has to stay as it was when the slot was
// prepared; otherwise each event passed through would appear as new input.
TEST(MIDIRouterTest, SlotDoesNotReadBackItsOwnOutput)
{
    CMIDIRouter router(kBusCount, false);
    const CRoutingTable table({BusToSlot(3, 1), SlotToBus(1, 3)});
    router.SetRoutingTable(&table);
    ASSERT_TRUE(router.GetTarget(3)->ReceiveEvent(MakeEvent({0x90, 1, 1, 0}, 3, 8.0)));
    CMIDIRouterPort port(router);
    CSlotMIDI slotMIDI;
    port.PrepareSlot(1, nullptr, kBlock, slotMIDI);
    ASSERT_NE(slotMIDI.events, nullptr);
    ASSERT_NE(slotMIDI.midiOutput, nullptr);
    // A slot that passes its input through, reading while it writes.
    int readCount = 0;
    // GetCount is asked again on each pass, as a plug-in might do. If the writes did show in the
    // view the loop would never end, so readCount stops it at 100 and the check below fails
    // instead.
    for (int index = 0; index < slotMIDI.events->GetCount() && readCount < 100;
         ++index, ++readCount)
        slotMIDI.midiOutput->ReceiveEvent(slotMIDI.events->GetAt(index));
    EXPECT_EQ(readCount, 1);
    // The original event and its copy: the write did reach the bus, it was only kept out of the
    // slot's view.
    EXPECT_EQ(router.GetBus(3)->GetCount(), 2);
}

// An empty bus, a missing target and a bus number out of range all count as success, so the caller
// can send without testing first. The target must not even receive an empty list.
TEST(MIDIRouterTest, SendBusOnEmptyBusDoesNotCallTheTarget)
{
    CMIDIRouter router(kBusCount, false);
    CRecordingTarget target;
    EXPECT_TRUE(router.SendBus(&target, 0));
    EXPECT_TRUE(router.SendBus(nullptr, 0));
    EXPECT_TRUE(router.SendBus(&target, kBusCount));
    EXPECT_EQ(target.vectorCalls + target.singleCalls, 0);
}

TEST(MIDIRouterTest, MuxShiftsCopiesAndLeavesTheCallersEvent)
{
    CMIDITargetMux mux(2);
    CRecordingTarget first;
    CRecordingTarget second;
    // With no targets added yet the mux still reports success.
    EXPECT_TRUE(mux.ReceiveEvent(MakeEvent({0x90, 1, 1, 0}, 3, 1.0)));
    ASSERT_TRUE(mux.AddTarget(&first));
    // A null target is accepted and takes one of the two places, which is why the next AddTarget
    // fails. Delivery skips it without reporting an error.
    ASSERT_TRUE(mux.AddTarget(nullptr));
    EXPECT_FALSE(mux.AddTarget(&second));
    mux.SetTimeOffset(10);
    const CMIDIEvent event = MakeEvent({0x90, 1, 1, 0}, 3, 5.0);
    EXPECT_TRUE(mux.ReceiveEvent(event));
    // The offset is added to a copy, 5.0 + 10 = 15.0. The source event may also be going to other
    // readers and must keep its time.
    EXPECT_EQ(event.GetTime(), 5.0);
    EXPECT_EQ(first.received, (std::vector<SEventImage>{{{0x90, 1, 1, 0}, 3, 15.0}}));

    CBufferMIDITarget batch(4);
    ASSERT_TRUE(batch.ReceiveEvent(MakeEvent({0x80, 2, 0, 0}, 3, 0.0)));
    ASSERT_TRUE(batch.ReceiveEvent(MakeEvent({0x80, 3, 0, 0}, 3, 1.0)));
    first.received.clear();
    EXPECT_TRUE(mux.ReceiveEvents(batch.GetEvents()));
    EXPECT_EQ(first.received,
              (std::vector<SEventImage>{{{0x80, 2, 0, 0}, 3, 10.0}, {{0x80, 3, 0, 0}, 3, 11.0}}));
    // With an offset set, a list is passed on event by event, since each needs a shifted copy.
    // Without one, the list goes through in a single call, as the last check shows.
    EXPECT_EQ(first.vectorCalls, 0);
    mux.SetTimeOffset(0);
    EXPECT_TRUE(mux.ReceiveEvents(batch.GetEvents()));
    EXPECT_EQ(first.vectorCalls, 1);
}

// A slot that reads bus 17 directly limits its view; what later slots write there still goes
// on, to the host and to a slot that merges the bus with another, in this block and the next.
TEST(MIDIRouterTest, ADirectReadHoldsBackNothingWrittenAfterIt)
{
    // Slot 1 reads bus 17 directly and slot 2 writes to it. Slot 3 has bus 4 as a second source;
    // that bus stays empty and is there to force the merge path.
    const CRoutingTable table(
        {BusToSlot(17, 1), SlotToBus(2, 17), BusToSlot(4, 3), BusToSlot(17, 3)});
    const CMIDIEvent written[] = {MakeEvent({0x90, 1, 1, 0}, 3, 7.0),
                                  MakeEvent({0x90, 2, 1, 0}, 3, 2.0),
                                  MakeEvent({0x90, 3, 1, 0}, 3, 600.0)};
    const std::vector<SEventImage> inBlock{{{0x90, 2, 1, 0}, 3, 2.0}, {{0x90, 1, 1, 0}, 3, 7.0}};
    // In contrast to a slot's input, SendBus also passes the event at 600.0, past the end of the
    // block, and it sends the events in time order.
    const std::vector<SEventImage> all{inBlock[0], inBlock[1], {{0x90, 3, 1, 0}, 3, 600.0}};
    for (const bool threadSafe : {false, true})
    {
        SCOPED_TRACE(threadSafe);
        CMIDIRouter router(kBusCount, threadSafe);
        router.SetLocking(threadSafe);
        router.SetRoutingTable(&table);
        CMIDIRouterPort port(router);
        // The second block repeats the same steps, so a limit or an event left over from the first
        // would change the results.
        for (int block = 0; block < 2; ++block)
        {
            SCOPED_TRACE(block);
            CSlotMIDI reader;
            port.PrepareSlot(1, nullptr, kBlock, reader);
            ASSERT_NE(reader.events, nullptr);
            // Nothing has been written yet in this block. This direct read limits the view of an
            // empty bus, and the writes that follow must not be hidden by that limit.
            EXPECT_EQ(reader.events->GetCount(), 0);
            CSlotMIDI writer;
            port.PrepareSlot(2, nullptr, kBlock, writer);
            for (const CMIDIEvent& event : written)
                ASSERT_TRUE(writer.midiOutput->ReceiveEvent(event));
            CSlotMIDI merger;
            port.PrepareSlot(3, nullptr, kBlock, merger);
            EXPECT_EQ(ImagesOf(*merger.events), inBlock);
            CRecordingTarget loopback;
            EXPECT_TRUE(router.SendBus(&loopback, 17));
            // Exactly three events in both blocks: the one at 600.0 is sent once and is not
            // carried into the next block.
            EXPECT_EQ(loopback.received, all);
            router.ClearAll();
        }
    }
}

// ClearAll empties only what was written since the last clear: whichever way an event came in
// (one or several, straight into the bus, staged, staged and moved by switching the mode off),
// no reader of the next block sees it, after a block without MIDI as well.
TEST(MIDIRouterTest, EveryWayOfWritingIsEmptiedByTheNextClear)
{
    struct SCase
    {
        const char* name;
        bool threadSafe;
        bool isVector;
        bool switchOffBeforeClear;
    };
    const SCase cases[] = {
        {"plain, one event", false, false, false},
        {"plain, a vector", false, true, false},
        {"staged, one event", true, false, false},
        {"staged, a vector", true, true, false},
        {"staged, then moved into the bus", true, false, true},
    };
    CBufferMIDITarget batch(2);
    ASSERT_TRUE(batch.ReceiveEvent(MakeEvent({0x93, 2, 3, 0}, 3, 4.0)));
    ASSERT_TRUE(batch.ReceiveEvent(MakeEvent({0x93, 5, 6, 0}, 3, 7.0)));
    // Work space for ForwardBus, given by the caller and as long as a full bus.
    std::vector<uint64_t> scratch(CMIDIRouter::kBusReserveEvents);
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CMIDIRouter router(kBusCount, test.threadSafe);
        router.SetLocking(test.threadSafe);
        const auto write = [&](int bus)
        {
            if (test.isVector)
                return router.WriteEvents(bus, 0, batch.GetEvents());
            return router.WriteEvent(bus, 0, MakeEvent({0x94, 1, 1, 0}, 3, 2.0));
        };
        // Counts what a slot reading the bus would get. It goes through ForwardBus, so staged
        // events are included where the bus's own count might not show them.
        const auto seen = [&](int bus)
        {
            CRecordingTarget reader;
            (void)router.ForwardBus(bus, 0, reader, scratch);
            return reader.received.size();
        };
        for (int block = 0; block < 3; ++block)
        {
            SCOPED_TRACE(block);
            // The middle block writes nothing.
            if (block != 1)
            {
                ASSERT_TRUE(write(3));
                ASSERT_TRUE(write(16));
                // Bus 3 is read before the clear and bus 16 is not, so emptying must not depend on
                // an earlier read.
                EXPECT_EQ(seen(3), test.isVector ? 2u : 1u);
            }
            // Switching the mode off moves the staged events into the bus. ClearAll must still
            // know that the bus was written, though the write itself went to the staging side.
            if (test.switchOffBeforeClear)
                router.SetLocking(false);
            router.ClearAll();
            router.SetLocking(test.threadSafe);
            for (const int bus : {3, 16})
            {
                // Looks from three sides, through ForwardBus, the bus's own count and SendBus,
                // because a leftover may sit in the staging area or in the bus.
                EXPECT_EQ(seen(bus), 0u);
                EXPECT_EQ(router.GetBus(bus)->GetCount(), 0);
                CRecordingTarget output;
                EXPECT_TRUE(router.SendBus(&output, bus));
                EXPECT_TRUE(output.received.empty());
            }
        }
    }
}

// Nothing grows on the audio thread: a bus keeps the first 4096 events and the router counts
// the rest, in either mode.
TEST(MIDIRouterTest, FullBusesDropAndCountTheRest)
{
    CBufferMIDITarget batch(3);
    for (int index = 0; index < 3; ++index)
        ASSERT_TRUE(batch.ReceiveEvent(MakeEvent({0x91, 0, 1, 0}, 3, 1.0)));
    for (const bool threadSafe : {false, true})
    {
        SCOPED_TRACE(threadSafe);
        CMIDIRouter router(2, threadSafe);
        router.SetLocking(threadSafe);
        CRecordingTarget hostOutput;
        // Reserved before counting starts, so the recording target's own growth is not mistaken
        // for an allocation by the router.
        hostOutput.received.reserve(CMIDIRouter::kBusReserveEvents);
        IMIDITarget& bus = *router.GetTarget(1);
        CAllocationCounter counter;
        // Times repeat from 0 to 49, so SendBus has a full, unsorted bus to put in order while
        // allocations are being counted.
        for (int index = 0; index < CMIDIRouter::kBusReserveEvents; ++index)
            ASSERT_TRUE(bus.ReceiveEvent(MakeEvent({0x90, 0, 1, 0}, 3, index % 50)));
        EXPECT_FALSE(bus.ReceiveEvent(MakeEvent({0x90, 1, 1, 0}, 3, 0.0)));
        EXPECT_FALSE(bus.ReceiveEvents(batch.GetEvents()));
        EXPECT_TRUE(router.SendBus(&hostOutput, 1));
        EXPECT_EQ(counter.GetCount(), 0u);
        // One single event and a batch of three were refused, 1 + 3 = 4. A refused list counts by
        // its events, not as one call.
        EXPECT_EQ(router.GetDroppedEventsCount(), 4);
        ASSERT_EQ(hostOutput.received.size(), static_cast<size_t>(CMIDIRouter::kBusReserveEvents));
        EXPECT_EQ(hostOutput.received.front().bytes[0], 0x90);
    }
}

// A slot's merged input keeps what fits in its 4096 events and the router counts the rest.
TEST(MIDIRouterTest, FullSlotInputDropsAndCountsTheRest)
{
    constexpr int kExtra = 10;
    CMIDIRouter router(kBusCount, false);
    const CRoutingTable table({BusToSlot(2, 0), BusToSlot(3, 0)});
    router.SetRoutingTable(&table);
    // Fills the slot's whole input from the first source, so the 10 events of bus 3 find no room
    // although their time is earlier. Only the numbers are checked, not which events were kept.
    for (int index = 0; index < CMIDIRouterPort::kInputReserveEvents; ++index)
        ASSERT_TRUE(router.GetTarget(2)->ReceiveEvent(MakeEvent({0x90, 0, 1, 0}, 3, 1.0)));
    for (int index = 0; index < kExtra; ++index)
        ASSERT_TRUE(router.GetTarget(3)->ReceiveEvent(MakeEvent({0x91, 0, 1, 0}, 3, 0.0)));
    CMIDIRouterPort port(router);
    // Counting starts after the port is built, so only PrepareSlot is measured.
    CAllocationCounter counter;
    CSlotMIDI slotMIDI;
    port.PrepareSlot(0, nullptr, kBlock, slotMIDI);
    EXPECT_EQ(counter.GetCount(), 0u);
    ASSERT_NE(slotMIDI.events, nullptr);
    EXPECT_EQ(slotMIDI.events->GetCount(), CMIDIRouterPort::kInputReserveEvents);
    EXPECT_EQ(router.GetDroppedEventsCount(), kExtra);
}

// Runs a whole block twenty times in locking mode: write to a bus, merge into a slot, fan out,
// send and clear. Router, port and recording storage are built before the counter, so only the
// repeated work is measured.
TEST(MIDIRouterTest, BlockOfRoutingAllocatesNothing)
{
    CMIDIRouter router(kBusCount, true);
    router.SetLocking(true);
    const CRoutingTable table(
        {BusToSlot(0, 0), BusToSlot(2, 0, 3), SlotToBus(0, 1), SlotToBus(0, 17)});
    router.SetRoutingTable(&table);
    CMIDIRouterPort port(router);
    CChainInput chainInput;
    CRecordingTarget hostOutput;
    hostOutput.received.reserve(64 * 20 * 2);
    CAllocationCounter counter;
    for (int block = 0; block < 20; ++block)
    {
        for (int index = 0; index < 30; ++index)
            router.GetTarget(2)->ReceiveEvent(MakeEvent({0x92, 1, 1, 0}, 3, index * 9.0));
        CSlotMIDI slotMIDI;
        port.PrepareSlot(0, &chainInput.GetEvents(), kBlock, slotMIDI);
        slotMIDI.midiOutput->ReceiveEvents(*slotMIDI.events);
        router.SendBus(&hostOutput, 1);
        // Without this the buses would keep the events of earlier blocks, and each block would
        // send more than the one before.
        router.ClearAll();
    }
    EXPECT_EQ(counter.GetCount(), 0u);
    // Each block merges 30 events from bus 2 with 2 from the chain input. All 30 pass the channel
    // 3 filter, as status 0x92 is channel 3, and their last time is 29 * 9 = 261, inside the
    // block. The slot also writes to bus 17, but only bus 1 is sent, so the total is 20 * 32 =
    // 640.
    EXPECT_EQ(hostOutput.received.size(), 20u * 32u);
}

} // namespace
} // namespace Mirren::Audio::MIDI
