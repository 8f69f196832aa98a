// The host side's event list and parameter changes: what they hand back, and their room.
#include "Mirren/Audio/VST3Boundary/EventList.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::VST3Boundary
{
namespace
{
using Steinberg::int32;
using Steinberg::Vst::Event;
using Steinberg::Vst::IParamValueQueue;
using Steinberg::Vst::ParamValue;

// Fills the event list and the parameter changes up to their room, through the VST3 interface
// methods as well as the host's own Add and Clear. The room is fixed at construction, and a full
// container refuses with kResultFalse, false or a null queue, depending on the method. Parameter
// changes collect points by parameter id, one queue for each id. Clear empties a container but
// keeps its storage, which the tests show by comparing addresses before and after.
TEST(EventListTest, FullListRefusesAndClearingGivesTheRoomBack)
{
    CEventList list(2);
    Event event{};
    for (int offset = 0; offset < 3; ++offset)
    {
        event.sampleOffset = offset;
        EXPECT_EQ(list.addEvent(event), offset < 2 ? Steinberg::kResultOk : Steinberg::kResultFalse);
    }
    ASSERT_EQ(list.getEventCount(), 2);
    Event read{};
    ASSERT_EQ(list.getEvent(1, read), Steinberg::kResultOk);
    // The stored event still has its own offset; the refused third one, at offset 2, overwrote
    // nothing.
    EXPECT_EQ(read.sampleOffset, 1);
    // Valid indices run from 0 to the count less one, so 2 is just past the end.
    EXPECT_EQ(list.getEvent(2, read), Steinberg::kResultFalse);
    EXPECT_EQ(list.getEvent(-1, read), Steinberg::kResultFalse);
    const Event* storage = list.Events().data();
    list.Clear();
    EXPECT_TRUE(list.Add(event));
    EXPECT_EQ(list.Events().data(), storage);  // the reserved room, not a new one
}

TEST(EventListTest, DefaultRoomIsFourThousandNinetySixEvents)
{
    CEventList list;
    const Event event{};
    for (int index = 0; index < CEventList::kDefaultCapacity; ++index)
        ASSERT_TRUE(list.Add(event)) << index;
    // Exactly kDefaultCapacity events went in above, and the next one is refused.
    EXPECT_FALSE(list.Add(event));
}

TEST(ParameterChangesTest, PointsGatherInTheQueueOfTheirParameter)
{
    CParameterChanges changes(4, 4);
    EXPECT_TRUE(changes.Add(7, 0, 0.25));
    EXPECT_TRUE(changes.Add(9, 3, 0.5));
    // Id 7 already has a queue, so this point joins it: two queues in the order of their first
    // points, 7 then 9, and two points in the first.
    EXPECT_TRUE(changes.Add(7, 10, 0.75));
    ASSERT_EQ(changes.getParameterCount(), 2);
    IParamValueQueue* queue = changes.getParameterData(0);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->getParameterId(), 7u);
    ASSERT_EQ(queue->getPointCount(), 2);
    int32 offset = 0;
    ParamValue value = 0;
    ASSERT_EQ(queue->getPoint(1, offset, value), Steinberg::kResultOk);
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(value, 0.75);
    EXPECT_EQ(queue->getPoint(2, offset, value), Steinberg::kResultFalse);
    EXPECT_EQ(changes.getParameterData(2), nullptr);
    int32 index = -1;
    // Adding a parameter that already has a queue returns that queue and writes its index, 1 for
    // id 9. The -1 before shows that the index was written.
    EXPECT_EQ(changes.addParameterData(9, index), changes.getParameterData(1));
    EXPECT_EQ(index, 1);
}

TEST(ParameterChangesTest, RoomRunsOutWithoutGrowing)
{
    CParameterChanges changes(2, 2);
    EXPECT_TRUE(changes.Add(1, 0, 0.1));
    EXPECT_TRUE(changes.Add(1, 1, 0.2));
    EXPECT_FALSE(changes.Add(1, 2, 0.3));  // the queue is full
    EXPECT_TRUE(changes.Add(2, 0, 0.4));
    EXPECT_FALSE(changes.Add(3, 0, 0.5));  // every queue is taken
    int32 index = -1;
    EXPECT_EQ(changes.addParameterData(3, index), nullptr);
    EXPECT_EQ(changes.getParameterCount(), 2);

    // After clearing, a queue comes back for another parameter without the old points.
    IParamValueQueue* first = changes.getParameterData(0);
    // The queue objects outlive Clear. The first one had two points for id 1; taken again for id 5
    // it must report the new id and one point, not three.
    changes.Clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    EXPECT_TRUE(changes.Add(5, 0, 0.9));
    EXPECT_EQ(changes.getParameterData(0), first);
    EXPECT_EQ(first->getParameterId(), 5u);
    EXPECT_EQ(first->getPointCount(), 1);
}

TEST(ParameterChangesTest, EachAnswersForItsOwnInterfaceOnly)
{
    CEventList list(1);
    CParameterChanges changes(1, 1);
    CParamValueQueue queue(1);
    const struct
    {
        const char* name;
        Steinberg::FUnknown* object;
        const Steinberg::TUID& own;
        const Steinberg::TUID& other;
        // The whole object's address, so the interface that is answered has to begin at the
        // object's start.
        void* expected;
    } kCases[] = {
        {"event list", static_cast<Steinberg::Vst::IEventList*>(&list),
         Steinberg::Vst::IEventList::iid, Steinberg::Vst::IParameterChanges::iid, &list},
        {"parameter changes", static_cast<Steinberg::Vst::IParameterChanges*>(&changes),
         Steinberg::Vst::IParameterChanges::iid, Steinberg::Vst::IEventList::iid, &changes},
        {"value queue", static_cast<IParamValueQueue*>(&queue), IParamValueQueue::iid,
         Steinberg::Vst::IParameterChanges::iid, &queue},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        void* answer = nullptr;
        EXPECT_EQ(c.object->queryInterface(c.own, &answer), Steinberg::kResultOk);
        EXPECT_EQ(answer, c.expected);
        // This answer also leaves the pointer set, which gives the refused query below something
        // to reset to null.
        EXPECT_EQ(c.object->queryInterface(Steinberg::FUnknown::iid, &answer),
                  Steinberg::kResultOk);
        EXPECT_EQ(c.object->queryInterface(c.other, &answer), Steinberg::kNoInterface);
        EXPECT_EQ(answer, nullptr);
    }
}

} // namespace
} // namespace Mirren::Audio::VST3Boundary
