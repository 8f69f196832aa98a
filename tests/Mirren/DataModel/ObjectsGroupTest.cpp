// The objects group: one change event and one gesture for many model values, members followed as
// they come and go, groups inside groups, and members that outlive their group.
#include "Mirren/DataModel/ObjectsGroup.h"

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/ObjectsGroupContentValueSerializer.h"
#include "Mirren/DataModel/ResetToDefaults.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/DataStreamAttribute.h"
#include "Mirren/Serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Mirren::DataModel
{
namespace
{

using ObjectsGroupBuilder = CCaptureDynamicObjectBuilder;
using Objects::CCaptureParam;
using Objects::CCaptureString;

class CCounter : public Core::ICommand
{
public:
    // Each notification arrives as one call, so count is the number of times the event was raised.
    // The tests read it directly and never reset it, so expected values are running totals.
    void Execute() override { ++count; }
    int count = 0;
};

// Runs a function on every notification.
class CCallback : public Core::ICommand
{
public:
    explicit CCallback(std::function<void()> run) : run(std::move(run)) {}
    // Runs inside the notification itself, so the function can change the group while the group is
    // still busy with the call that raised the event.
    void Execute() override { run(); }

private:
    std::function<void()> run;
};

// A parameter from 0 to 1, published as the dynamic object a model hands out.
struct SParamMember
{
    // Sets up the parameter completely before publishing it, so whatever later listens through the
    // object sees a member already resting on its default. The default also becomes the current
    // value, which lets a test tell a reset parameter from one that was moved.
    explicit SParamMember(double defaultValue = 0.0)
    {
        param.GetWritableInfo().SetMax(1.0);
        param.GetWritableInfo().SetDefault(defaultValue);
        param.SetValue(defaultValue);
        // The cast picks the overload for a writable parameter. The same parameter type cast to
        // ConstParam gives a member that shows its gesture but takes none, as a later test uses.
        object.reset(ObjectsGroupBuilder(nullptr, nullptr, nullptr)
                         .CreateCaptureDynamicObject(
                             static_cast<ObjectsGroupBuilder::Param*>(&param), false, 0));
    }

    CCaptureParam param;
    // Declared after param, so the published object is destroyed first, while the parameter it
    // stands for still exists.
    std::unique_ptr<Runtime::IDynamicObject> object;
};

// A group and the counts of its three events.
struct SObservedGroup
{
    // The events are given the counters of this very object, so an observed group must stay where
    // it was built and take its listeners back in the destructor.
    SObservedGroup()
    {
        group.GetValueChangedEvent().AddListener(changed);
        group.GetBeginCaptureEvent().AddListener(begun);
        group.GetEndCaptureEvent().AddListener(ended);
    }

    // The counters are declared after the group and so are destroyed before it. Taking them out
    // here, before any member goes, keeps the group's events from holding listeners that no longer
    // exist.
    ~SObservedGroup()
    {
        group.GetValueChangedEvent().RemoveListener(changed);
        group.GetBeginCaptureEvent().RemoveListener(begun);
        group.GetEndCaptureEvent().RemoveListener(ended);
    }

    CObjectsGroup group;
    CCounter changed;
    CCounter begun;
    CCounter ended;
};

// Wraps a group so that it can be a member of another group or the root of a reset. The caller
// owns the result, and the tests declare the group before it, so the wrapper goes first.
std::unique_ptr<Runtime::IDynamicObject> PublishGroup(IObjectsGroup& group)
{
    return std::unique_ptr<Runtime::IDynamicObject>(
        ObjectsGroupBuilder(nullptr, nullptr, nullptr)
            .CreateCaptureDynamicObject(&group, false, 0));
}

// The group's gesture is the union of its members' gestures: it begins with the first captured
// member and ends with the last one released. The rows build on each other, since members and
// counters carry their state from step to step, so a row can't be moved or taken out alone.
TEST(ObjectsGroupTest, OverlappingGesturesOfMembersMakeOneGestureOfTheGroup)
{
    SParamMember first;
    SParamMember second;
    SObservedGroup observed;
    ASSERT_TRUE(observed.group.AddObject("first", first.object.get()));
    ASSERT_TRUE(observed.group.AddObject("second", second.object.get()));

    // Each step: what the member does, then the group's state and event counts after it.
    const struct
    {
        SParamMember* member;
        bool isBegin;
        bool isCaptured;
        int begun;
        // Both counts are totals since the start. Row five releases the last captured member and
        // gives 1 begun and 1 ended; the next row opens a second gesture and gives 2 and 1.
        int ended;
    } kSteps[] = {
        {&first, true, true, 1, 0},
        {&second, true, true, 1, 0},
        {&first, false, true, 1, 0}, // the second gesture goes on
        {&first, false, true, 1, 0}, // an end the member ignores changes nothing
        {&second, false, false, 1, 1},
        {&second, true, true, 2, 1}, // a new gesture is announced again
        {&second, false, false, 2, 2},
    };
    int step = 0;
    for (const auto& s : kSteps)
    {
        // The zero-based row number is the only thing in a failure message that tells which step
        // went wrong.
        SCOPED_TRACE(step++);
        if (s.isBegin)
            s.member->param.BeginCapture();
        else
            s.member->param.EndCapture();
        // The gesture was made on the parameter and not through the group, so the state read here
        // shows that the group was told by its member.
        EXPECT_EQ(observed.group.IsCaptured(), s.isCaptured);
        EXPECT_EQ(observed.begun.count, s.begun);
        EXPECT_EQ(observed.ended.count, s.ended);
    }
}

TEST(ObjectsGroupTest, MembersJoiningOrLeavingInTheirGestureCount)
{
    SParamMember first;
    SParamMember second;
    SObservedGroup observed;
    // Both gestures start before the group knows the members, so it receives no begin event for
    // them. It has to ask for a member's state when the member joins.
    first.param.BeginCapture();
    second.param.BeginCapture();

    ASSERT_TRUE(observed.group.AddObject("first", first.object.get()));
    EXPECT_TRUE(observed.group.IsCaptured());
    EXPECT_EQ(observed.begun.count, 1) << "a captured member starts the group's gesture";
    ASSERT_TRUE(observed.group.AddObject("second", second.object.get()));
    EXPECT_EQ(observed.begun.count, 1);

    // The member leaves with its gesture still open. The group must take that gesture out of its
    // reckoning now, because it will not hear of its end.
    observed.group.RemoveObject("first");
    EXPECT_TRUE(observed.group.IsCaptured()) << "the second member is still captured";
    EXPECT_EQ(observed.ended.count, 0);
    // If this late end still counted, it would cancel the gesture of the second member and the
    // group would look released too early.
    first.param.EndCapture();
    EXPECT_TRUE(observed.group.IsCaptured()) << "a member that left no longer counts";

    observed.group.RemoveObject("second");
    EXPECT_FALSE(observed.group.IsCaptured());
    EXPECT_EQ(observed.ended.count, 1) << "the last captured member leaving ends the gesture";
}

TEST(ObjectsGroupTest, EveryChangeOfAnyMemberIsAnnouncedOnce)
{
    SParamMember param;
    CCaptureString text;
    const std::unique_ptr<Runtime::IDynamicObject> textObject(
        ObjectsGroupBuilder(nullptr, nullptr, nullptr)
            .CreateCaptureDynamicObject(static_cast<ObjectsGroupBuilder::String*>(&text), false,
                                        0));
    // Declared after the members, so the group is destroyed first and can still take its listeners
    // out of them.
    SObservedGroup observed;
    ASSERT_TRUE(observed.group.AddObject("gain", param.object.get()));
    ASSERT_TRUE(observed.group.AddObject("label", textObject.get()));

    param.param.SetValue(0.5);
    EXPECT_EQ(observed.changed.count, 1);
    param.param.SetValue(0.5);
    EXPECT_EQ(observed.changed.count, 1) << "setting the same value is no change";
    // A member of another kind raises the same single event of the group, so the total goes from 1
    // to 2 whichever type of value changed.
    text.SetValue("lead");
    EXPECT_EQ(observed.changed.count, 2);

    observed.group.RemoveObject("label");
    text.SetValue("bass");
    EXPECT_EQ(observed.changed.count, 2) << "a member that left is no longer followed";
    // Disconnect empties the group as well as ending the listening: afterwards the name "gain"
    // finds nothing.
    observed.group.Disconnect();
    // 0.25 differs from the stored 0.5, so the parameter really does change. Only then does the
    // unchanged total of 2 show that the group no longer listens.
    param.param.SetValue(0.25);
    EXPECT_EQ(observed.changed.count, 2);
    EXPECT_EQ(observed.group.GetObjects().GetObject("gain"), nullptr);
}

TEST(ObjectsGroupTest, GroupGestureReachesEveryMemberThatTakesOne)
{
    SParamMember first;
    SParamMember second;
    // A read-only member shows its gesture but cannot be given one; a bare object has no faces.
    CCaptureParam shown;
    const std::unique_ptr<Runtime::IDynamicObject> shownObject(
        ObjectsGroupBuilder(nullptr, nullptr, nullptr)
            .CreateCaptureDynamicObject(static_cast<ObjectsGroupBuilder::ConstParam*>(&shown),
                                        false, 0));
    Runtime::CDynamicObject bare;
    SObservedGroup observed;
    ASSERT_TRUE(observed.group.AddObject("first", first.object.get()));
    ASSERT_TRUE(observed.group.AddObject("shown", shownObject.get()));
    ASSERT_TRUE(observed.group.AddObject("bare", &bare));
    ASSERT_TRUE(observed.group.AddObject("second", second.object.get()));

    // The group hands the gesture to its members and hears of it again through their events. Two
    // parameters begin, yet the group announces one gesture, because the second begin falls inside
    // the first.
    observed.group.BeginCapture();
    EXPECT_TRUE(first.param.IsCaptured());
    EXPECT_TRUE(second.param.IsCaptured());
    // The group passes over the read-only member and the bare object and still reaches "second",
    // so a member that cannot take a gesture does not stop the walk.
    EXPECT_FALSE(shown.IsCaptured());
    EXPECT_TRUE(observed.group.IsCaptured());
    EXPECT_EQ(observed.begun.count, 1);

    observed.group.EndCapture();
    EXPECT_FALSE(first.param.IsCaptured());
    EXPECT_FALSE(second.param.IsCaptured());
    EXPECT_FALSE(observed.group.IsCaptured());
    EXPECT_EQ(observed.ended.count, 1);
}

// A listener may change the membership while BeginCapture is still walking through it. If "first"
// is reached first, its begin raises the group's event, the listener removes "second", and the
// walk must then leave "second" alone. The test holds for either order of the dictionary.
TEST(ObjectsGroupTest, MemberRemovedByAListenerDuringTheGroupGestureIsSkipped)
{
    SParamMember first;
    SParamMember second;
    CObjectsGroup group;
    ASSERT_TRUE(group.AddObject("first", first.object.get()));
    ASSERT_TRUE(group.AddObject("second", second.object.get()));
    // Whichever member the dictionary reaches first removes the other one.
    CCallback removeTheOther(
        [&] { group.RemoveObject(first.param.IsCaptured() ? "second" : "first"); });
    group.GetBeginCaptureEvent().AddListener(removeTheOther);

    group.BeginCapture();
    // The callback is declared after the group and is destroyed before it, so it has to leave the
    // event by hand.
    group.GetBeginCaptureEvent().RemoveListener(removeTheOther);

    // Exactly one of the two must be captured. Both would mean that a removed member was still
    // reached, and neither that the gesture was lost.
    EXPECT_NE(first.param.IsCaptured(), second.param.IsCaptured())
        << "the member that left was not captured after it left";
    EXPECT_TRUE(group.IsCaptured());
    group.EndCapture();
    EXPECT_FALSE(group.IsCaptured());
}

TEST(ObjectsGroupTest, NestedGroupsPassChangesAndGesturesUp)
{
    SParamMember inside;
    SParamMember outside;
    CObjectsGroup inner;
    ASSERT_TRUE(inner.AddObject("inside", inside.object.get()));
    const std::unique_ptr<Runtime::IDynamicObject> innerObject = PublishGroup(inner);
    SObservedGroup outer;
    // The outer group sees the inner one only through its published object, as it would see any
    // parameter. The inner group's own events carry the news up.
    ASSERT_TRUE(outer.group.AddObject("inner", innerObject.get()));
    ASSERT_TRUE(outer.group.AddObject("outside", outside.object.get()));

    inside.param.SetValue(1.0);
    EXPECT_EQ(outer.changed.count, 1);
    inside.param.BeginCapture();
    EXPECT_TRUE(outer.group.IsCaptured());
    EXPECT_EQ(outer.begun.count, 1);

    // The gesture was begun on the innermost parameter, not on the outer group. Ending it from the
    // top still works, because each group passes the end on to its members.
    outer.group.EndCapture();
    EXPECT_FALSE(inside.param.IsCaptured()) << "the outer gesture reaches the inner members";
    EXPECT_FALSE(outer.group.IsCaptured());
    EXPECT_EQ(outer.ended.count, 1);
}

TEST(ObjectsGroupTest, NamesAreRefusedAsTheDictionaryRefusesThem)
{
    SParamMember member;
    SParamMember other;
    SObservedGroup observed;
    ASSERT_TRUE(observed.group.AddObject("gain", member.object.get()));

    // A refused name must leave no trace: the first member stays under "gain", and the object
    // turned away gets no listener. The value changes below check both.
    EXPECT_FALSE(observed.group.AddObject("gain", other.object.get()));
    EXPECT_FALSE(observed.group.AddObject(nullptr, other.object.get()));
    EXPECT_FALSE(observed.group.AddObject("", other.object.get()));
    EXPECT_FALSE(observed.group.AddObject("none", nullptr));
    EXPECT_EQ(observed.group.GetObjects().GetObject("gain"), member.object.get());

    other.param.SetValue(1.0);
    EXPECT_EQ(observed.changed.count, 0) << "a refused object is not followed";
    // A total of 2 here would mean that a refused call had added a second listener to the member
    // already present.
    member.param.SetValue(1.0);
    EXPECT_EQ(observed.changed.count, 1) << "the first member is followed once";
    // Removing an unknown or null name does nothing, so callers need not check for the name first.
    observed.group.RemoveObject("missing");
    observed.group.RemoveObject(nullptr);
    EXPECT_EQ(observed.group.GetObjects().GetObject("gain"), member.object.get());
}

TEST(ObjectsGroupTest, MembersEnteredThroughTheDictionaryAreFollowed)
{
    SParamMember member;
    SObservedGroup observed;
    // The member goes in past the group's own AddObject. The group therefore has to watch its
    // dictionary, and not rely on its own methods, to learn who joins and leaves.
    ASSERT_TRUE(observed.group.GetObjects().AddObject("gain", member.object.get(), false));

    member.param.BeginCapture();
    member.param.SetValue(0.5);
    EXPECT_TRUE(observed.group.IsCaptured());
    EXPECT_EQ(observed.changed.count, 1);
    // The member leaves while captured, which ends the group's gesture just as RemoveObject on the
    // group does.
    observed.group.GetObjectsDictionary().RemoveObject("gain");
    EXPECT_FALSE(observed.group.IsCaptured());
    EXPECT_EQ(observed.ended.count, 1);
}

TEST(ObjectsGroupTest, MembersOutliveTheirGroup)
{
    SParamMember member;
    SParamMember nested;
    // Lives outside the block because it is never removed from the group's event: it must still
    // exist while the group is destroyed.
    CCounter ended;
    {
        CObjectsGroup inner;
        ASSERT_TRUE(inner.AddObject("nested", nested.object.get()));
        const std::unique_ptr<Runtime::IDynamicObject> innerObject = PublishGroup(inner);
        // Declared last, so the outer group goes first, while the inner one is its member.
        CObjectsGroup group;
        ASSERT_TRUE(group.AddObject("gain", member.object.get()));
        // One object may be a member under two names. The group then has two entries to release on
        // the same member, and a listener left behind by either would be called after the group is
        // gone.
        ASSERT_TRUE(group.AddObject("twice", member.object.get()));
        ASSERT_TRUE(group.AddObject("inner", innerObject.get()));
        group.GetEndCaptureEvent().AddListener(ended);
        // Both gestures are still open when the block ends, so the groups are destroyed while
        // captured. Letting go of captured members normally ends the gesture with an event;
        // destruction must not.
        member.param.BeginCapture();
        nested.param.BeginCapture();
    }
    // Every listener of the groups has left the members: these reach nothing that is gone.
    member.param.SetValue(1.0);
    member.param.EndCapture();
    nested.param.SetValue(1.0);
    nested.param.EndCapture();
    EXPECT_EQ(ended.count, 0) << "destroying a group announces nothing";
}

TEST(ObjectsGroupTest, DescriptionIsTheOwnersToFillIn)
{
    CObjectsGroup group;
    // The cast selects the read-only GetInfo. A name that was never set reads as empty text, not
    // as null.
    EXPECT_STREQ(static_cast<const IConstObjectsGroup&>(group).GetInfo().GetName(), "");
    group.GetInfo().SetName("strip");
    group.GetInfo().SetComment("the first strip");
    const IConstObjectsGroup& readOnly = group;
    EXPECT_STREQ(readOnly.GetInfo().GetName(), "strip");
    EXPECT_STREQ(readOnly.GetInfo().GetComment(), "the first strip");
}

// A strip of two parameters and a label, with an inner group of one parameter.
struct SStrip
{
    // The three defaults differ, so a value that went back to the wrong default is noticed. The
    // inner group is filled and published before it joins the outer one. The checks are EXPECT
    // because the ASSERT macros return from the function, which a constructor does not allow.
    SStrip() : gain(0.25), pan(0.5), send(0.75)
    {
        labelObject.reset(ObjectsGroupBuilder(nullptr, nullptr, nullptr)
                              .CreateCaptureDynamicObject(
                                  static_cast<ObjectsGroupBuilder::String*>(&label), false, 0));
        EXPECT_TRUE(inner.AddObject("send", send.object.get()));
        innerObject = PublishGroup(inner);
        EXPECT_TRUE(group.AddObject("gain", gain.object.get()));
        EXPECT_TRUE(group.AddObject("pan", pan.object.get()));
        EXPECT_TRUE(group.AddObject("label", labelObject.get()));
        EXPECT_TRUE(group.AddObject("sends", innerObject.get()));
    }

    // Sets the parameters directly, including the one in the inner group, so the test's own
    // changes do not rely on the groups being tested.
    void SetAll(double value, const char* text)
    {
        gain.param.SetValue(value);
        pan.param.SetValue(value);
        send.param.SetValue(value);
        label.SetValue(text);
    }

    SParamMember gain;
    SParamMember pan;
    SParamMember send;
    CCaptureString label;
    std::unique_ptr<Runtime::IDynamicObject> labelObject;
    CObjectsGroup inner;
    // Declared after inner, so the wrapper is destroyed before the group it publishes.
    std::unique_ptr<Runtime::IDynamicObject> innerObject;
    // Declared last: the groups leave their members before the members go.
    CObjectsGroup group;
};

TEST(ObjectsGroupTest, ContentTravelsAsOneEntryOfTheStream)
{
    SStrip strip;
    strip.SetAll(0.125, "lead");
    Serialization::CMemDataObject record;
    Serialization::CWriteDataStreamAttribute writeHolder(&record, "strip");
    ASSERT_TRUE(CObjectsGroupContentValueSerializer(&strip.group, nullptr).Serialize(writeHolder));
    // Reading "gain" straight from the record must fail: the member was written below "strip" and
    // would otherwise mix with the names of other entries.
    double ungrouped = 0.0;
    EXPECT_FALSE(record.ReadDouble("gain", ungrouped)) << "members live inside the group's entry";

    // Every value is moved away from what was written, so the checks below can pass only if
    // reading put each one back. 0.125 has an exact binary form, which allows comparing with
    // EXPECT_EQ.
    strip.SetAll(1.0, "bass");
    Serialization::CReadDataStreamAttribute readHolder(&record, "strip");
    ASSERT_TRUE(
        CObjectsGroupContentValueDeSerializer(&strip.group, nullptr).DeSerialize(readHolder));
    EXPECT_EQ(strip.gain.param.GetValue(), 0.125);
    EXPECT_EQ(strip.pan.param.GetValue(), 0.125);
    EXPECT_EQ(strip.send.param.GetValue(), 0.125) << "nested groups travel inside the entry";
    EXPECT_STREQ(strip.label.GetValue(), "lead");
}

TEST(ObjectsGroupTest, MissingEntryPutsACompleteStreamsMembersBackToDefaults)
{
    SStrip strip;
    strip.SetAll(1.0, "bass");
    Serialization::CMemDataObject empty;
    Serialization::CReadDataStreamAttribute readHolder(&empty, "strip");
    // The result is deliberately dropped: the test settles only what happens to the values when
    // the entry is absent.
    static_cast<void>(
        CObjectsGroupContentValueDeSerializer(&strip.group, nullptr).DeSerialize(readHolder));
    EXPECT_EQ(strip.gain.param.GetValue(), 0.25);
    EXPECT_EQ(strip.pan.param.GetValue(), 0.5);
    EXPECT_EQ(strip.send.param.GetValue(), 0.75);
}

TEST(ObjectsGroupTest, ResetToDefaultsReachesNestedGroups)
{
    SStrip strip;
    strip.SetAll(1.0, "bass");
    const std::unique_ptr<Runtime::IDynamicObject> stripObject = PublishGroup(strip.group);
    // Observation starts after SetAll, so the four changes made there are not in the count.
    SObservedGroup observed;
    ASSERT_TRUE(observed.group.AddObject("strip", stripObject.get()));
    const std::unique_ptr<Runtime::IDynamicObject> top = PublishGroup(observed.group);

    // The reset starts three groups above the deepest parameter: observed group, strip, inner
    // group, then send.
    EXPECT_TRUE(ResetToDefaults(top.get()));
    EXPECT_EQ(strip.gain.param.GetValue(), 0.25);
    EXPECT_EQ(strip.pan.param.GetValue(), 0.5);
    EXPECT_EQ(strip.send.param.GetValue(), 0.75);
    // Gain, pan and send leave 1.0 for 0.25, 0.5 and 0.75, and the label leaves "bass". Each
    // change is announced once, even though that of send passes through two more groups on its way
    // up.
    EXPECT_EQ(observed.changed.count, 4) << "one change per value that was off its default";

    CObjectsGroup empty;
    // Nothing to reset counts as success. The temporary object lives until the end of the full
    // expression, so it is there for the whole call.
    EXPECT_TRUE(ResetToDefaults(PublishGroup(empty).get()));
}

} // namespace
} // namespace Mirren::DataModel
