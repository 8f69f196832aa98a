/*
 * Exercises the links that let a slot's controls follow the parameters of its hosted plug-in, with
 * the GUI thread played by a queue that the test runs by hand. An event of a parameter is first
 * only marked or posted; the control moves when the queue runs or the owner asks for a delivery,
 * so the tests look at both sides of that moment. The first fixture passes the mapping table in
 * directly. The second keeps it in a property, whose change handler clears and rebuilds the links,
 * and adds the commands, alert boxes and learn mode on top.
 */
#include "Mirren/Audio/PluginHost/MappedParameter.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Audio/PluginHost/SlotParameterMapping.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Lock.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/System/ThreadInvoker.h"
#include "tests/Mirren/Audio/PluginHost/SlotTestDoubles.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;

// The parameter starts at its minimum. The template argument lets a test put in a subclass, such
// as one whose begin event fires on registration.
template<class Param = CCaptureParam>
std::unique_ptr<Param> MakeMappingTestParam(const std::string& name, double min, double max)
{
    auto param = std::make_unique<Param>();
    param->GetWritableInfo() =
        DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, min, max, min,
                                       name.c_str());
    param->SetValue(min);
    return param;
}

// A plug-in's parameters "P0", "P1", ... from 0 to 10.
class CMappingTestParams final : public Containers::IVector<HostedParameter>
{
public:
    explicit CMappingTestParams(int count)
    {
        for (int i = 0; i < count; ++i)
            params.push_back(MakeMappingTestParam("P" + std::to_string(i), 0.0, 10.0));
    }
    [[nodiscard]] int GetCount() const override { return static_cast<int>(params.size()); }
    // Does no range check, so the mapping itself has to turn away an index such as 99 when there
    // are six parameters.
    [[nodiscard]] const HostedParameter& GetAt(int index) const override { return *params[index]; }
    [[nodiscard]] HostedParameter& GetAt(int index) override { return *params[index]; }
    [[nodiscard]] CCaptureParam& Param(int index) { return *params[index]; }
    // Destroys the former parameter at once, so no link or learner may still be listening to it.
    void Replace(int index, std::unique_ptr<CCaptureParam> param)
    {
        params[index] = std::move(param);
    }

private:
    std::vector<std::unique_ptr<CCaptureParam>> params;
};

// A gesture that begins on another thread the moment a listener registers with it: the listener
// hears it before whoever built the listener could change anything on it.
class CEagerBeginEvent final : public Core::CEventProvider
{
public:
    using Core::CEventProvider::AddListener;
    void AddListener(Core::ICommand& listener) override
    {
        Core::CEventProvider::AddListener(listener);
        // Joining before the return fixes the order: the notification is over when AddListener
        // comes back, yet it came from a thread other than the registering one.
        std::thread raising([this] { Notify(); });
        raising.join();
    }
};

// Only the begin event is eager; the value and end events remain those of CCaptureParam.
class CEagerBeginParam final : public CCaptureParam
{
public:
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return eagerBegin; }

private:
    CEagerBeginEvent eagerBegin;
};

// A slot (index 2) with a plug-in of six parameters and four controls "C0".."C3" from 0 to 100,
// each with a name string (default "Macro N") and an enabled flag.
class SlotParameterMappingTest : public testing::Test
{
protected:
    static constexpr int32_t kSlot = 2;

    SlotParameterMappingTest()
    {
        mapping.invoker = &queue;
        mapping.slotIndex = kSlot;
        mapping.parameters = &plugin;
        mapping.messageString = &message;
        // The three lists run in parallel: index i of controls, names and flags belongs to row i
        // of the mapping table.
        for (int i = 0; i < 4; ++i)
        {
            controls.push_back(MakeMappingTestParam("C" + std::to_string(i), 0.0, 100.0));
            names.push_back(std::make_unique<CCaptureString>());
            const std::string name = "Macro " + std::to_string(i);
            // The default matters apart from the value, because releasing a control puts its name
            // back to the default: "P1" turns into "Macro 1" again.
            names.back()->GetWritableInfo().SetDefault(name.c_str());
            names.back()->SetValue(name.c_str());
            flags.push_back(MakeMappingTestParam("E" + std::to_string(i), 0.0, 1.0));
            mapping.controls.push_back(controls.back().get());
            mapping.nameStrings.push_back(names.back().get());
            mapping.enabledFlags.push_back(flags.back().get());
        }
    }

    [[nodiscard]] std::string Name(int i) const { return names[i]->GetValue(); }
    // Gives a row's targets as pairs of slot and parameter and leaves out their ranges, so an
    // expected row reads as {{2, 5}}.
    [[nodiscard]] std::vector<std::pair<int32_t, int32_t>> Row(int32_t row) const
    {
        std::vector<std::pair<int32_t, int32_t>> targets;
        for (int32_t t = 0; t < table.GetEntriesCount(row); ++t)
            targets.emplace_back(table.GetEntry(row, t)->pluginPropIndex,
                                 table.GetEntry(row, t)->paramIndex);
        return targets;
    }

    // The GUI thread, run by the test.
    System::Testing::CQueueInvoker queue;
    CMappingTestParams plugin{6};
    std::vector<std::unique_ptr<CCaptureParam>> controls;
    std::vector<std::unique_ptr<CCaptureString>> names;
    std::vector<std::unique_ptr<CCaptureParam>> flags;
    CCaptureString message;
    CParamsMappingTable table;
    // Declared last and so destroyed first, while the invoker, parameters, controls and strings of
    // this fixture that it points to are still there.
    CSlotParameterMapping mapping;
};

TEST_F(SlotParameterMappingTest, AssignsOneEntryPerControlThenFails)
{
    // Moved off its minimum before the mapping, so that the control has a position to take over.
    plugin.Param(3).SetValue(2.5);
    for (int32_t p = 0; p < 4; ++p)
    {
        ASSERT_TRUE(mapping.MapParameter(table, p)) << p;
        // The table starts without rows and grows by one for each assignment, in the order of the
        // controls.
        EXPECT_EQ(table.GetRowsCount(), p + 1);
        EXPECT_EQ(Row(p), (std::vector<std::pair<int32_t, int32_t>>{{kSlot, p}}));
    }
    // Mapping brings the control to the parameter's position: 2.5 of 0..10 is a quarter, which is
    // 25 of 0..100. No gesture stays open on the control afterwards.
    EXPECT_DOUBLE_EQ(controls[3]->GetValue(), 25.0);
    EXPECT_EQ(std::string(message.GetValue()), "P3 mapped to C3");
    EXPECT_FALSE(controls[3]->IsCaptured());

    // All four controls have an entry by now. The fifth parameter is refused, and no row is added
    // or given a second target.
    EXPECT_FALSE(mapping.MapParameter(table, 4));
    EXPECT_EQ(table.GetRowsCount(), 4);
    for (int32_t row = 0; row < 4; ++row)
        EXPECT_EQ(table.GetEntriesCount(row), 1);
}

TEST_F(SlotParameterMappingTest, ChoosingAnAssignedParameterReleasesItAndResetsItsName)
{
    ASSERT_TRUE(mapping.MapParameter(table, 0));
    ASSERT_TRUE(mapping.MapParameter(table, 1));
    names[1]->SetValue("P1");

    // Mapping a parameter that already has an entry works as a toggle and releases it. The row is
    // emptied but stays in the table, since rows belong to controls by their index.
    ASSERT_TRUE(mapping.MapParameter(table, 1));
    EXPECT_TRUE(table.IsEmpty(1));
    EXPECT_EQ(Name(1), "Macro 1");
    EXPECT_EQ(table.GetRowsCount(), 2);

    // The first empty entry takes the next assignment, before any growth.
    ASSERT_TRUE(mapping.MapParameter(table, 5));
    EXPECT_EQ(Row(1), (std::vector<std::pair<int32_t, int32_t>>{{kSlot, 5}}));
    EXPECT_EQ(table.GetRowsCount(), 2);
}

TEST_F(SlotParameterMappingTest, ResettingTheSlotKeepsNamesOfSharedEntries)
{
    table.SetRowsCount(3);
    table.AddTarget(0, kSlot, 0);
    table.AddTarget(1, kSlot, 1);
    table.AddTarget(1, 7, 4);
    table.AddTarget(2, 7, 2);
    for (int i = 0; i < 3; ++i)
        names[i]->SetValue("named");

    // An index of -1 removes all targets of this slot. Row 0 becomes empty and gets its default
    // name back; row 1 still drives parameter 4 of slot 7, and row 2 never belonged to this slot,
    // so both keep their names.
    ASSERT_TRUE(mapping.MapParameter(table, -1));
    EXPECT_TRUE(table.IsEmpty(0));
    EXPECT_EQ(Row(1), (std::vector<std::pair<int32_t, int32_t>>{{7, 4}}));
    EXPECT_EQ(Row(2), (std::vector<std::pair<int32_t, int32_t>>{{7, 2}}));
    EXPECT_EQ(Name(0), "Macro 0");
    EXPECT_EQ(Name(1), "named");
    EXPECT_EQ(Name(2), "named");
}

TEST_F(SlotParameterMappingTest, RebuildNamesSingleTargetEntriesAndEnablesTheirControls)
{
    table.SetRowsCount(4);
    table.AddTarget(0, kSlot, 1);
    table.AddTarget(1, kSlot, 2);
    table.AddTarget(1, 7, 2);
    table.AddTarget(2, kSlot, 99); // beyond the plug-in's parameters
    names[0]->SetValue("Macro 0");

    mapping.RebuildMappedParameters(&table, true);
    // Four rows give two links: row 2 points beyond the six parameters and row 3 is empty. Row 1
    // is linked and enabled, but keeps its name because it also has a target in slot 7.
    ASSERT_EQ(mapping.GetMappedParameters().size(), 2u);
    EXPECT_EQ(Name(0), "P1");
    EXPECT_EQ(Name(1), "Macro 1");
    EXPECT_EQ(flags[0]->GetValue(), 1.0);
    EXPECT_EQ(flags[1]->GetValue(), 1.0);
    EXPECT_EQ(flags[2]->GetValue(), 0.0);

    // Raised by hand so that the clear finds a flag without a target behind it. It lowers the flag
    // of row 3, whose row is empty, and leaves that of row 0, which still has its entry in the
    // table.
    flags[3]->SetValue(1.0);
    mapping.ClearMappedParameters(&table);
    EXPECT_TRUE(mapping.GetMappedParameters().empty());
    EXPECT_EQ(flags[0]->GetValue(), 1.0);
    EXPECT_EQ(flags[3]->GetValue(), 0.0);
    // The clear leaves the deletion of the links to the queue, so it is run while the parameters
    // and controls still exist.
    queue.RunAll();
}

TEST_F(SlotParameterMappingTest, ControlFollowsItsParameterOnlyDuringAGesture)
{
    table.SetRowsCount(1);
    table.AddTarget(0, kSlot, 0);
    mapping.RebuildMappedParameters(&table, true);
    CCaptureParam& hosted = plugin.Param(0);

    hosted.SetValue(4.0); // automation: no gesture
    queue.RunAll();
    EXPECT_EQ(controls[0]->GetValue(), 0.0);

    hosted.BeginCapture();
    // The begin and the value are both waiting when the queue runs. The control is then captured
    // first and set to 6 of 0..10, which is 60 of 0..100.
    hosted.SetValue(6.0);
    EXPECT_FALSE(controls[0]->IsCaptured()); // nothing runs before the GUI thread does
    queue.RunAll();
    EXPECT_TRUE(controls[0]->IsCaptured());
    EXPECT_DOUBLE_EQ(controls[0]->GetValue(), 60.0);
    hosted.EndCapture();
    queue.RunAll();
    EXPECT_FALSE(controls[0]->IsCaptured());

    // The gesture is over, so this change is ignored: the control stays at 60 while the parameter
    // stands at 1.
    hosted.SetValue(1.0);
    queue.RunAll();
    EXPECT_DOUBLE_EQ(controls[0]->GetValue(), 60.0);
}

TEST(MappedParameterTest, ControlPositionOverTheTargetRange)
{
    struct Case
    {
        double hosted, min, max, expected;
    };
    // The result is the place of the hosted value within min..max, kept in 0..1. For 0.75 over
    // 0.5..1 that is 0.25 / 0.5 = 0.5, and 0.25 lies below the range and gives 0. A reversed range
    // turns the direction, so 0.3 over 1..0 gives 0.7. An empty range has no width to divide by
    // and gives its own bound, at most 1: 0.5 for 0.5..0.5 and 1 for 2..2.
    const Case cases[] = {
        {0.5, 0.0, 1.0, 0.5}, {0.75, 0.5, 1.0, 0.5}, {0.25, 0.5, 1.0, 0.0},
        {1.0, 0.0, 0.5, 1.0}, {0.3, 1.0, 0.0, 0.7}, {0.9, 0.5, 0.5, 0.5},
        {0.1, 0.5, 0.5, 0.5}, {0.2, 2.0, 2.0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CMappedParameter::ControlPosition(c.hosted, c.min, c.max), c.expected)
            << c.hosted << " over " << c.min << ".." << c.max;
}

TEST_F(SlotParameterMappingTest, EmptyRangePutsTheControlAtItsMinimum)
{
    CMappedParameter link(&queue, &plugin.Param(0), controls[0].get(), 0.5, 0.5);
    plugin.Param(0).BeginCapture();
    plugin.Param(0).SetValue(9.0);
    queue.RunAll();
    // The value 9.0 has no influence: an empty range at 0.5 gives position 0.5, which is 50 on a
    // control from 0 to 100.
    EXPECT_DOUBLE_EQ(controls[0]->GetValue(), 50.0);
    // Detaching in the middle of a gesture releases the control at once, without waiting for the
    // parameter's end event or for the queue.
    link.Detach();
    EXPECT_FALSE(controls[0]->IsCaptured());
    plugin.Param(0).EndCapture();
}

TEST_F(SlotParameterMappingTest, LinkBuiltDuringAGestureCapturesAtOnceAndInactiveLinksIgnore)
{
    plugin.Param(1).BeginCapture();
    {
        // A link built now has missed the begin event. It must take up the running gesture in its
        // constructor, or the control would stay uncaptured until the next one.
        CMappedParameter link(&queue, &plugin.Param(1), controls[1].get(), 0.0, 1.0);
        EXPECT_TRUE(link.IsCapturing());
        EXPECT_TRUE(controls[1]->IsCaptured());
        link.Detach();
    }
    plugin.Param(1).EndCapture();
    EXPECT_FALSE(controls[1]->IsCaptured());

    table.SetRowsCount(1);
    table.AddTarget(0, kSlot, 0);
    // With false the links are built but inactive. They post nothing at all, rather than posting a
    // delivery that is ignored later.
    mapping.RebuildMappedParameters(&table, false);
    // Compared as a difference, so that posts made up to this point do not count.
    const int postsBefore = queue.numPosts;
    plugin.Param(0).BeginCapture();
    plugin.Param(0).SetValue(5.0);
    EXPECT_EQ(queue.numPosts, postsBefore);
    plugin.Param(0).EndCapture();
}

TEST_F(SlotParameterMappingTest, EventsFromAnotherThreadOnlyPostAndQueuedWorkOutlivesTheClear)
{
    table.SetRowsCount(1);
    table.AddTarget(0, kSlot, 0);
    mapping.RebuildMappedParameters(&table, true);
    const int postsBefore = queue.numPosts;
    std::thread audio([&] {
        plugin.Param(0).BeginCapture();
        plugin.Param(0).SetValue(3.0);
    });
    audio.join();
    // The delivery posted for the begin has not run when the value arrives, so the value joins it
    // and needs no post of its own.
    EXPECT_EQ(queue.numPosts - postsBefore, 1) << "one delivery for both events";
    EXPECT_EQ(controls[0]->GetValue(), 0.0);

    // The links are deleted after the work they posted: that work runs on live, detached links
    // and leaves the control alone.
    mapping.ClearMappedParameters(&table);
    // The second post is the clear's own. It lies behind the delivery in the queue, which keeps
    // the links alive until that delivery has run.
    EXPECT_EQ(queue.numPosts - postsBefore, 2);
    queue.RunAll();
    EXPECT_FALSE(controls[0]->IsCaptured());
    EXPECT_EQ(controls[0]->GetValue(), 0.0);
    plugin.Param(0).EndCapture();
}

// Writes down the work a listener runs on the GUI thread: "B", "V", "E".
class CDeliveryRecordingListener final : public CParameterListener
{
public:
    using CParameterListener::CParameterListener;
    std::string seen;

protected:
    void BeginCaptureOnInvoker() override { seen += "B"; }
    void ValueChangedOnInvoker() override { seen += "V"; }
    void EndCaptureOnInvoker() override { seen += "E"; }
};

// Notifies one event of the parameter: 'b' begin, 'v' value, 'e' end.
void RaiseMappingTestEvent(CCaptureParam& parameter, char event)
{
    Core::IEventProvider& provider = event == 'b'   ? parameter.GetBeginCaptureEvent()
                                     : event == 'v' ? parameter.GetValueChangedEvent()
                                                    : parameter.GetEndCaptureEvent();
    // The cast to a reference throws std::bad_cast for an event without INotify, so a wrong event
    // cannot pass unnoticed. Only the event is raised here; no capture is begun on the parameter
    // and no value is set.
    dynamic_cast<Core::INotify&>(provider).Notify();
}

// Raises the events of the letters ("b" begin, "v" value, "e" end) on a thread of its own.
void RaiseOnAnotherThread(CCaptureParam& parameter, const std::string& events)
{
    // Joined before the return, so every listener has heard all the events when the caller goes
    // on, and the references held by the lambda stay valid.
    std::thread raising(
        [&]
        {
            for (const char event : events)
                RaiseMappingTestEvent(parameter, event);
        });
    raising.join();
}

// A polled listener only marks what another thread raises; each delivery runs every marked kind
// once, in an order that leaves the GUI's gesture where the parameter's is.
TEST(ParameterListenerDeliveryTest, APolledListenerDeliversMarkedEventsInGestureOrder)
{
    // The letters in before bring the listener into a state, idle or with an open gesture. Those
    // in events are then raised together, and delivered is what a single delivery makes of them.
    struct Case
    {
        const char* before;
        const char* events;
        const char* delivered;
    };
    // Repeats are folded together, so "vvv" runs one V. From idle, "bvebv" gives EBV: the earlier
    // begin and value merge with the later ones and the gesture is left open. With a gesture
    // already open, "ebv" closes it before opening the next, and "ebve" needs one more E at the
    // end because the parameter finishes released.
    const Case cases[] = {
        {"", "bve", "BVE"},    {"", "bv", "BV"},       {"bv", "e", "E"},
        {"bv", "ebv", "EBV"},  {"bv", "ebve", "EBVE"}, {"", "vvv", "V"},
        {"", "e", "E"},        {"bv", "v", "V"},       {"", "bvebv", "EBV"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        SlotTesting::CSlotGUIInvoker gui;
        auto parameter = MakeMappingTestParam("P", 0.0, 1.0);
        CDeliveryRecordingListener listener(&gui, parameter.get());
        // Set before anything is raised, so that events from the other thread only leave marks and
        // the queue stays empty.
        listener.SetPolled(true);
        RaiseOnAnotherThread(*parameter, c.before);
        // Uses up the events of the first batch and leaves its state behind. The record is then
        // emptied, so that only the second batch is compared.
        listener.DeliverPending();
        listener.seen.clear();
        RaiseOnAnotherThread(*parameter, c.events);
        EXPECT_EQ(gui.GetQueuedCount(), 0U) << c.before << "|" << c.events;
        EXPECT_EQ(listener.seen, "") << "nothing before the delivery";
        listener.DeliverPending();
        EXPECT_EQ(listener.seen, c.delivered) << c.before << "|" << c.events;
        listener.seen.clear();
        // A delivery takes its marks with it. A second one, with nothing raised in between, must
        // find no work.
        listener.DeliverPending();
        EXPECT_EQ(listener.seen, "") << "delivered once";
        listener.Detach();
    }
}

// On the GUI thread, and from any thread when it is not polled, the listener posts one delivery
// at a time; an inactive listener marks nothing.
TEST(ParameterListenerDeliveryTest, PostsOneDeliveryAtATimeAndAnInactiveListenerMarksNothing)
{
    SlotTesting::CSlotGUIInvoker gui;
    auto parameter = MakeMappingTestParam("P", 0.0, 1.0);
    CDeliveryRecordingListener listener(&gui, parameter.get());
    RaiseOnAnotherThread(*parameter, "bve");
    EXPECT_EQ(gui.GetQueuedCount(), 1U) << "not polled: posted from the raising thread";
    gui.RunAll();
    EXPECT_EQ(listener.seen, "BVE");

    listener.SetPolled(true);
    listener.seen.clear();
    // Raised on the test's own thread, which this invoker counts as the GUI thread. There a polled
    // listener posts like any other, so no call of DeliverPending is needed.
    RaiseMappingTestEvent(*parameter, 'b');
    RaiseMappingTestEvent(*parameter, 'v');
    EXPECT_EQ(gui.GetQueuedCount(), 1U) << "polled, on the GUI thread: posted";
    EXPECT_EQ(listener.seen, "");
    gui.RunAll();
    EXPECT_EQ(listener.seen, "BV");

    // Events that arrive while the listener is inactive are dropped and not kept for later:
    // neither the queue nor a direct delivery finds any of them.
    listener.SetActive(false);
    listener.seen.clear();
    RaiseOnAnotherThread(*parameter, "ve");
    RaiseMappingTestEvent(*parameter, 'e');
    gui.RunAll();
    listener.DeliverPending();
    EXPECT_EQ(listener.seen, "");
    listener.Detach();
}

// A polled mapping: a link follows what another thread raised at the owner's delivery only.
TEST_F(SlotParameterMappingTest, APolledMappingFollowsAnotherThreadAtItsDelivery)
{
    SlotTesting::CSlotGUIInvoker gui;
    // The invoker and the polling flag are set before the rebuild, because the links take both
    // over when they are built.
    mapping.invoker = &gui;
    mapping.isPolled = true;
    table.SetRowsCount(1);
    table.AddTarget(0, kSlot, 0);
    mapping.RebuildMappedParameters(&table, true);
    std::thread audio(
        [&]
        {
            plugin.Param(0).BeginCapture();
            plugin.Param(0).SetValue(3.0);
        });
    audio.join();
    EXPECT_EQ(gui.GetQueuedCount(), 0U);
    EXPECT_FALSE(controls[0]->IsCaptured());
    // Only this call moves the control: 3 of 0..10 becomes 30 of 0..100. The end raised below has
    // to wait for the next delivery in the same way.
    mapping.DeliverPending();
    EXPECT_TRUE(controls[0]->IsCaptured());
    EXPECT_DOUBLE_EQ(controls[0]->GetValue(), 30.0);
    std::thread ending([&] { plugin.Param(0).EndCapture(); });
    ending.join();
    mapping.DeliverPending();
    EXPECT_FALSE(controls[0]->IsCaptured());
    // The local invoker is destroyed before the fixture's mapping, so the links that post to it
    // are cleared and its queue is run here.
    mapping.ClearMappedParameters(&table);
    gui.RunAll();
}

// A link is inactive or polled from its first event on: a gesture raised on another thread while
// the mapping is rebuilt is dropped by an inactive link and only marked by a polled one.
TEST_F(SlotParameterMappingTest, RebuiltLinksTakeTheirFirstEventActiveAndPolledAsAsked)
{
    struct Case
    {
        const char* what;
        bool active;
        bool polled;
        size_t posted;
        bool capturedAtDelivery;
    };
    const Case cases[] = {
        {"inactive", false, false, 0U, false},
        {"polled", true, true, 0U, true},
        {"neither", true, false, 1U, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SlotTesting::CSlotGUIInvoker gui;
        // The former parameter may go at this point, since the round before has cleared its links
        // and run the queue.
        plugin.Replace(0, MakeMappingTestParam<CEagerBeginParam>("P0", 0.0, 10.0));
        mapping.invoker = &gui;
        mapping.isPolled = c.polled;
        CParamsMappingTable links;
        links.SetRowsCount(1);
        links.AddTarget(0, kSlot, 0);
        mapping.RebuildMappedParameters(&links, c.active);
        ASSERT_EQ(mapping.GetMappedParameters().size(), 1U);
        EXPECT_EQ(gui.GetQueuedCount(), c.posted);
        // Both ways of delivery are run in every case, so one check fits all three: the posted
        // work goes through the queue, the marked work through DeliverPending, and the inactive
        // link has neither.
        gui.RunAll();
        mapping.DeliverPending();
        EXPECT_EQ(controls[0]->IsCaptured(), c.capturedAtDelivery);
        mapping.ClearMappedParameters(&links);
        gui.RunAll();
        EXPECT_FALSE(controls[0]->IsCaptured());
    }
}

// Records the boxes the user would see.
class CMappingTestAlerts final : public IMappingAlerts
{
public:
    void ShowWarning(const char* title, const char* text) override
    {
        // Kind, title and text are joined into one string, so a test compares a whole box, and the
        // list also shows how many there were and in which order.
        shown.push_back(std::string("warning|") + title + "|" + text);
    }
    void ShowError(const char* title, const char* text) override
    {
        shown.push_back(std::string("error|") + title + "|" + text);
    }
    std::vector<std::string> shown;
};

// Counts how deep it is held.
class CMappingTestLock final : public Core::ILock
{
public:
    void Lock() override { ++depth; }
    void Unlock() override { --depth; }
    // Zero means that each Lock has had its Unlock. A plain number excludes nobody, so this lock
    // is for use on a single thread.
    int depth = 0;
};

// The same slot with the table held by the mapping property.
class SlotMappingPropertyTest : public SlotParameterMappingTest
{
protected:
    SlotMappingPropertyTest()
    {
        mapping.mappingProperty = &property;
        mapping.alerts = &alerts;
        mapping.guiLock = &lock;
        valueListener = std::make_unique<Core::TCommand<SlotMappingPropertyTest>>(
            this, &SlotMappingPropertyTest::OnPropertyChanged);
        property.GetValueChangedEvent().AddListener(*valueListener);
    }
    ~SlotMappingPropertyTest() override
    {
        // Needed because valueListener is declared after the property and is destroyed before it;
        // the property's event must not be left with a listener that is gone.
        property.GetValueChangedEvent().RemoveListener(*valueListener);
    }

    // What the owner does on a change of the table: rebuild the links.
    void OnPropertyChanged()
    {
        ++changes;
        // Noted during the change, because the lock has been released again by the time the test
        // can look.
        lockDepthAtChange = lock.depth;
        // One copy serves both calls, so the links are cleared and rebuilt against the same table.
        const CParamsMappingTable held = Held();
        mapping.ClearMappedParameters(&held);
        mapping.RebuildMappedParameters(&held, true);
    }
    // Copies the table out of the property. A property that holds no such table reads as an empty
    // one, so tests may ask before the first mapping.
    [[nodiscard]] CParamsMappingTable Held() const
    {
        const auto* table = static_cast<const CParamsMappingTable*>(
            property.GetValue().GetInterface(CParamsMappingTable::kClassId));
        return table != nullptr ? CParamsMappingTable(*table) : CParamsMappingTable();
    }
    // Gives one number per row: the parameter of its first target, or -1 for an empty row. The
    // slot and further targets do not show.
    [[nodiscard]] std::vector<int32_t> AssignedParams() const
    {
        const CParamsMappingTable held = Held();
        std::vector<int32_t> params;
        for (int32_t row = 0; row < held.GetRowsCount(); ++row)
            params.push_back(held.IsEmpty(row) ? -1 : held.GetEntry(row, 0)->paramIndex);
        return params;
    }

    DataModel::Objects::CCaptureCustomProperty property;
    CMappingTestAlerts alerts;
    CMappingTestLock lock;
    std::unique_ptr<Core::TCommand<SlotMappingPropertyTest>> valueListener;
    int changes = 0;
    int lockDepthAtChange = -1;
};

TEST_F(SlotMappingPropertyTest, MapAllMapsWhatFitsAndSaysSo)
{
    struct Case
    {
        bool withMessage;
        std::string message;
        std::vector<std::string> boxes;
    };
    // A shortage is reported in one place only: in the message string if there is one, otherwise
    // in a warning box.
    const Case cases[] = {
        {true, "Not enough controls for all parameters.", {}},
        {false,
         "",
         {"warning|Not Enough Controls for All Parameters|All parameters could not be mapped: "
          "not enough controls available."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.withMessage);
        message.SetValue("");
        alerts.shown.clear();
        mapping.messageString = c.withMessage ? &message : nullptr;
        CParamsMappingTable earlier;
        earlier.SetRowsCount(1);
        // An assignment left in the first row. Mapping all starts afresh for the slot, so the
        // result is 0, 1, 2, 3 and parameter 5 loses its control; with six parameters and four
        // controls, 4 and 5 are left out.
        earlier.AddTarget(0, kSlot, 5);
        property.SetValue(earlier);

        mapping.MapAllParameters();
        EXPECT_EQ(AssignedParams(), (std::vector<int32_t>{0, 1, 2, 3}));
        EXPECT_EQ(std::string(message.GetValue()), c.message);
        EXPECT_EQ(alerts.shown, c.boxes);
        EXPECT_EQ(mapping.GetMappedParameters().size(), 4u);
        EXPECT_FALSE(property.IsCaptured());
    }
}

TEST_F(SlotMappingPropertyTest, MappingCommandFailsWithABoxWhenEveryControlIsAssigned)
{
    for (int32_t p = 0; p < 4; ++p)
        mapping.MapParameterCommand(p);
    EXPECT_TRUE(alerts.shown.empty());
    // The handler counts every change of the property, so an equal count afterwards shows that the
    // refused mapping did not write the table back, even unchanged.
    const int changesBefore = changes;

    mapping.MapParameterCommand(4);
    EXPECT_EQ(alerts.shown,
              (std::vector<std::string>{"error|Parameter Mapping Failed|Could not map parameter: "
                                        "all controls are already assigned."}));
    EXPECT_EQ(changes, changesBefore) << "a failed mapping leaves the property alone";

    // Releases all of the slot's targets. The four rows remain and read as -1 each, and the change
    // handler rebuilds without any links.
    mapping.MapParameterCommand(-1);
    EXPECT_EQ(AssignedParams(), (std::vector<int32_t>{-1, -1, -1, -1}));
    EXPECT_TRUE(mapping.GetMappedParameters().empty());
}

TEST_F(SlotMappingPropertyTest, WithoutThePropertyNothingMaps)
{
    mapping.mappingProperty = nullptr;
    EXPECT_FALSE(mapping.ApplyMapping(0));
    mapping.MapParameterCommand(0);
    mapping.MapAllParameters();
    mapping.StartLearning();
    // Without a property there is no table to work on. The commands then return quietly instead of
    // telling the user that a mapping failed.
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(mapping.GetLearners().empty());
}

TEST_F(SlotMappingPropertyTest, LearnAssignsATouchedParameterOnce)
{
    ASSERT_TRUE(mapping.ApplyMapping(1));
    mapping.ToggleLearnMode();
    ASSERT_TRUE(mapping.IsLearning());
    ASSERT_EQ(mapping.GetLearners().size(), 6u);
    // Each of the six parameters gets a learner, but the one for parameter 1 starts disabled
    // because that parameter already has a control.
    EXPECT_TRUE(mapping.GetLearners()[0]->IsEnabled());
    EXPECT_FALSE(mapping.GetLearners()[1]->IsEnabled());

    std::thread audio([&] { plugin.Param(3).SetValue(7.0); });
    audio.join();
    // The touch on the other thread has only posted work so far, so the table is still the old one
    // until the queue runs.
    EXPECT_EQ(AssignedParams(), (std::vector<int32_t>{1}));
    queue.RunAll();
    EXPECT_EQ(AssignedParams(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(lockDepthAtChange, 1) << "the learner maps under the GUI lock";
    EXPECT_EQ(lock.depth, 0);
    // The learner goes quiet once its parameter has a control. Otherwise the next touch would
    // reach the mapping again, where choosing an assigned parameter releases it.
    EXPECT_FALSE(mapping.GetLearners()[3]->IsEnabled());

    // Touching it again changes nothing; touching the assigned one neither.
    plugin.Param(3).SetValue(8.0);
    plugin.Param(1).SetValue(8.0);
    queue.RunAll();
    EXPECT_EQ(AssignedParams(), (std::vector<int32_t>{1, 3}));

    mapping.ToggleLearnMode();
    EXPECT_FALSE(mapping.IsLearning());
    EXPECT_TRUE(mapping.GetLearners().empty());
    plugin.Param(0).SetValue(2.0);
    queue.RunAll();
    EXPECT_EQ(AssignedParams(), (std::vector<int32_t>{1, 3}));
}

// A polled learner is polled from its first event on: a touch raised on another thread as it
// starts listening waits for the owner's delivery.
TEST_F(SlotMappingPropertyTest, APolledLearnerOnlyMarksATouchRaisedAsItStarts)
{
    SlotTesting::CSlotGUIInvoker gui;
    // Its begin event fires while the learner is still registering, so a learner switched to
    // polled only afterwards would already have posted.
    plugin.Replace(4, MakeMappingTestParam<CEagerBeginParam>("P4", 0.0, 10.0));
    mapping.invoker = &gui;
    mapping.isPolled = true;
    mapping.StartLearning();
    ASSERT_EQ(mapping.GetLearners().size(), 6U);
    EXPECT_EQ(gui.GetQueuedCount(), 0U);
    EXPECT_EQ(AssignedParams(), (std::vector<int32_t>{}));
    mapping.DeliverPending();
    EXPECT_EQ(AssignedParams(), (std::vector<int32_t>{4}));
    mapping.StopLearning();
    const CParamsMappingTable held = Held();
    // The delivery changed the property, and the handler built a link on the local invoker. That
    // link has to go and the queue has to run before the invoker is destroyed.
    mapping.ClearMappedParameters(&held);
    gui.RunAll();
}

TEST_F(SlotMappingPropertyTest, LearnerWithNoControlLeftSaysSoAndStaysArmed)
{
    for (int32_t p = 0; p < 4; ++p)
        ASSERT_TRUE(mapping.ApplyMapping(p));
    mapping.StartLearning();
    // Parameter 5 has no control and all four are taken, so its learner runs and finds no room. It
    // stays enabled, and a later touch can succeed once a control is free.
    plugin.Param(5).SetValue(1.0);
    queue.RunAll();
    EXPECT_EQ(std::string(message.GetValue()), "Mapping failed: no control available.");
    EXPECT_TRUE(mapping.GetLearners()[5]->IsEnabled());

    // Releasing a control re-arms the learner of the released parameter.
    ASSERT_TRUE(mapping.ApplyMapping(2));
    EXPECT_TRUE(mapping.GetLearners()[2]->IsEnabled());
    EXPECT_FALSE(mapping.GetLearners()[0]->IsEnabled());
    mapping.StopLearning();
    queue.RunAll();
}

} // namespace
} // namespace Mirren::Audio::PluginHost
