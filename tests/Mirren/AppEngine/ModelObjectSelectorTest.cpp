// Selectors over parameters, strings and custom properties registered in a skin model: what the
// index selects, which target's events and description the selector follows, the gesture
// transitions when switching, Disconnect, targets appended late and destruction.
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureObjectSelector.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueText.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/DataModel/CaptureProbes.h"
#include "tests/Mirren/DataModel/ConvertedText.h"
#include "tests/Mirren/DataModel/FunctionCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine::SelectorTesting
{
namespace
{

using DataModel::CConstParamSelector;
using DataModel::CParamSelector;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::kParamTypeReal;
using DataModel::Testing::CEventCounter;
using DataModel::Testing::CEventLog;
using DataModel::Objects::TakenText;
using Log = std::vector<std::string>;

// Three parameters "p0".."p2" at 10, 20 and 30, ranges 0 .. 100 with defaults 5, 6 and 7, and a
// writable selector "sel" over them, all registered in a model on the test thread.
class ModelObjectSelectorTest : public ::testing::Test
{
protected:
    // Parameters are registered before the selector gets them as targets, and the selector's index
    // is left untouched, so a test starts with three targets and nothing selected.
    ModelObjectSelectorTest()
    {
        for (int i = 0; i < 3; ++i)
        {
            auto* const param = new CCaptureParam();
            const std::string id = "p" + std::to_string(i);
            // The default differs from the value, so a test can tell which of the two it reads: p1
            // has the default 5.0 + 1 = 6 and the value 20.
            const DataModel::Objects::CParamInfo info(kParamTypeReal, 0.0, 100.0, 5.0 + i,
                                                      id.c_str());
            param->GetWritableInfo().CopyFrom(&info);
            param->SetValue(10.0 * (i + 1));
            EXPECT_TRUE(model.AddCaptureParam(id.c_str(), param, nullptr, true));
            params.push_back(param);
        }
        EXPECT_TRUE(model.AddParamDisconnect("sel", selector, nullptr, true));
        for (CCaptureParam* param : params)
            selector->AddTarget(param);
    }

    // The model is given the addresses of the invoker, the timers and the log, so they are
    // declared ahead of it: members are built in order of declaration and destroyed in reverse.
    System::CMutexThreadInvoker invoker;
    System::CMessageLoop timers;
    CoreUtilities::CMemMessageLog log;
    // The counters of the property probes the model holds: declared before the model, so that
    // they outlive the values it deletes at the end of a test.
    DataModel::Testing::SPropertyCounters counters;
    CSkinModel model{&timers, &invoker, nullptr, &log};
    std::vector<CCaptureParam*> params;
    CParamSelector* const selector = new CParamSelector();
};

// Three usable targets are in the list here, so the empty results come from the index alone and
// not from an empty list.
TEST_F(ModelObjectSelectorTest, ANeverWrittenIndexSelectsNothing)
{
    EXPECT_EQ(selector->GetSelectedIndex(), -1);
    EXPECT_FALSE(selector->IsTargetValid());
    EXPECT_EQ(selector->GetValue(), 0.0);
    EXPECT_FALSE(selector->IsCaptured());
    EXPECT_EQ(TakenText(selector->GetValueAsText()), "");
    EXPECT_EQ(selector->GetInfo().GetMax(), 0.0);
    EXPECT_STREQ(selector->GetInfo().GetName(), "");
}

// An index is brought into the range from -1 to the count of targets, both included. With three
// targets 7 is stored as 3 and -5 as -1, and both ends of the range select nothing.
TEST_F(ModelObjectSelectorTest, TheIndexIsLimitedAndSelectsOnlyAnEntryThatIsNotNull)
{
    const struct
    {
        int requested;
        int stored;
        double value;  // the target's, or the empty description's default
    } kCases[] = {
        {1, 1, 20.0}, {0, 0, 10.0}, {2, 2, 30.0},
        {3, 3, 0.0},   // the count itself selects nothing
        {7, 3, 0.0},   // beyond the end stops at the count, not at the last target
        {-5, -1, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.requested);
        CParamSelector own;
        for (CCaptureParam* param : params)
            own.AddTarget(param);
        own.SetSelectedIndex(c.requested);
        EXPECT_EQ(own.GetSelectedIndex(), c.stored);
        EXPECT_EQ(own.IsTargetValid(), c.stored >= 0 && c.stored < 3);
        EXPECT_EQ(own.GetValue(), c.value);
    }

    // A null entry is no target, though the index stays where it was put.
    CParamSelector withHole;
    withHole.AddTarget(params[0]);
    withHole.AddTarget(nullptr);
    // With two entries, index 1 is within the list and is stored as it is; it is the null entry
    // that makes the target invalid.
    withHole.SetSelectedIndex(1);
    EXPECT_EQ(withHole.GetSelectedIndex(), 1);
    EXPECT_FALSE(withHole.IsTargetValid());
    EXPECT_EQ(withHole.GetValue(), 0.0);
    // Both calls have nowhere to go and are dropped. The value of params[0] is read afterwards to
    // show that the selector does not fall back to a neighbouring entry.
    withHole.SetValue(50.0);
    withHole.BeginCapture();
    EXPECT_FALSE(withHole.IsCaptured());
    EXPECT_EQ(params[0]->GetValue(), 10.0);
}

TEST_F(ModelObjectSelectorTest, FollowsTheSelectedTargetOnly)
{
    selector->SetSelectedIndex(1);
    // The counter is attached after the index is set, because the switch itself raises a value
    // event and would be counted.
    CEventCounter changed(selector->GetValueChangedEvent());
    params[1]->SetValue(25.0);
    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(selector->GetValue(), 25.0);
    params[0]->SetValue(15.0);
    params[2]->SetValue(35.0);
    EXPECT_EQ(changed.GetCount(), 1);

    // The same index again: nothing moves and nobody hears of it.
    CEventLog events(*selector, *selector);
    CEventCounter described(selector->GetInfo().GetChangedEvent());
    selector->SetSelectedIndex(1);
    EXPECT_TRUE(events.Take().empty());
    EXPECT_EQ(described.GetCount(), 0);
    EXPECT_EQ(changed.GetCount(), 1);
}

// Begin comes before the value and end after it, so a listener gets the new value while the
// gesture is still open. When the old and the new target are both captured, the gesture runs on
// without a break and just the value is announced.
TEST_F(ModelObjectSelectorTest, SwitchingBracketsTheValueChangeWithTheGestureChange)
{
    const struct
    {
        bool oldCaptured;
        bool newCaptured;
        Log events;
    } kCases[] = {
        {true, false, {"value", "end"}},
        {false, true, {"begin", "value"}},
        {true, true, {"value"}},
        {false, false, {"value"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.oldCaptured) + " to " + std::to_string(c.newCaptured));
        CParamSelector own;
        own.AddTarget(params[0]);
        own.AddTarget(params[1]);
        own.SetSelectedIndex(0);
        if (c.oldCaptured)
            params[0]->BeginCapture();
        if (c.newCaptured)
            params[1]->BeginCapture();
        // The gestures are started before the log exists, so it holds what the switch itself
        // raises. Being declared after own, it is also destroyed before the selector it listens
        // to.
        CEventLog events(own, own);
        own.SetSelectedIndex(1);
        EXPECT_EQ(events.Take(), c.events);
        // Switching never ends a gesture on the target it leaves.
        EXPECT_EQ(params[0]->IsCaptured(), c.oldCaptured);
        EXPECT_EQ(own.IsCaptured(), c.newCaptured);
        // The parameters are shared by the rows, so both gestures are ended here whichever the row
        // began; otherwise a later row would start with a target already captured.
        params[0]->EndCapture();
        params[1]->EndCapture();
    }
}

TEST_F(ModelObjectSelectorTest, TheDescriptionFollowsTheSelectedTargetsAtOnce)
{
    selector->SetSelectedIndex(1);
    EXPECT_STREQ(selector->GetInfo().GetName(), "p1");
    EXPECT_EQ(selector->GetInfo().GetDefault(), 6.0);

    // The selector's index is not touched again: a change to the selected target's description is
    // visible through the selector as soon as it is made.
    params[1]->GetWritableInfo().SetMax(50.0);
    EXPECT_EQ(selector->GetInfo().GetMax(), 50.0);
    // The text is made in two steps: "%.3f" turns 1.5 into "1.500", and this takes the place of
    // {value} in the pattern, giving "1.500 Hz".
    params[1]->GetWritableInfo().SetValueToText(
        new DataModel::Objects::CParamValueToText("%.3f", false, "{value} Hz"), true);
    EXPECT_EQ(TakenText(DataModel::Objects::ValueToTextWithUnit(selector->GetInfo(), 1.5)),
              "1.500 Hz");

    params[0]->GetWritableInfo().SetMax(77.0);
    params[2]->GetWritableInfo().SetMin(-9.0);
    EXPECT_EQ(selector->GetInfo().GetMax(), 50.0);
    EXPECT_EQ(selector->GetInfo().GetMin(), 0.0);

    selector->SetSelectedIndex(3);
    EXPECT_STREQ(selector->GetInfo().GetName(), "");
    EXPECT_EQ(selector->GetInfo().GetMax(), 0.0);
}

// Disconnect drops the targets and puts the index back to -1 without raising an event, although
// the value read moves from p1's 20 to 6, the default in the description that was kept.
TEST_F(ModelObjectSelectorTest, AfterDisconnectEveryIndexSelectsNothing)
{
    selector->SetSelectedIndex(1);
    CEventLog events(*selector, *selector);
    selector->Disconnect();
    EXPECT_TRUE(events.Take().empty());
    EXPECT_EQ(selector->GetSelectedIndex(), -1);
    // The description left by the last target gives the value read.
    EXPECT_EQ(selector->GetValue(), 6.0);
    EXPECT_STREQ(selector->GetInfo().GetName(), "p1");
    // The kept description is the selector's own copy: p1's new default of 8 does not reach it and
    // the value stays 6.
    params[1]->SetValue(40.0);
    params[1]->GetWritableInfo().SetDefault(8.0);
    EXPECT_TRUE(events.Take().empty());
    EXPECT_EQ(selector->GetValue(), 6.0);

    // With the list empty every index ends at -1 or 0, and neither selects anything.
    const struct
    {
        int requested;
        int stored;
    } kCases[] = {{-7, -1}, {0, 0}, {1, 0}, {5, 0}, {-3, -1}};
    // Two rows out of five move the index. It starts at -1, so -7 changes nothing, 0 moves it to
    // 0, 1 and 5 are cut back to 0, and -3 moves it to -1, which makes two value events.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.requested);
        selector->SetSelectedIndex(c.requested);
        EXPECT_EQ(selector->GetSelectedIndex(), c.stored);
        EXPECT_FALSE(selector->IsTargetValid());
        EXPECT_FALSE(selector->IsCaptured());
    }
    // Only the moves between -1 and 0 were changes of the index, which also gave the selector
    // the empty description of no target.
    EXPECT_EQ(events.Take(), (Log{"value", "value"}));
    EXPECT_EQ(selector->GetValue(), 0.0);
    params[1]->SetValue(41.0);
    EXPECT_TRUE(events.Take().empty());
}

// The target is looked up in the list by the index at the time of a read or write, whereas
// listening to it and taking over its description happen when the index changes. AddTarget does
// neither of the latter, even when it fills the place the index points to.
TEST_F(ModelObjectSelectorTest, ATargetAppendedAtTheIndexIsReachedButFollowedOnlyAfterASwitch)
{
    CParamSelector own;
    own.AddTarget(params[0]);
    own.AddTarget(params[1]);
    // Two targets are present at this moment, so 5 is cut to 2. The next AddTarget then puts its
    // parameter at exactly that place.
    own.SetSelectedIndex(5);
    ASSERT_EQ(own.GetSelectedIndex(), 2);
    own.AddTarget(params[2]);

    EXPECT_TRUE(own.IsTargetValid());
    EXPECT_EQ(own.GetValue(), 30.0);
    own.SetValue(33.0);
    EXPECT_EQ(params[2]->GetValue(), 33.0);
    CEventCounter changed(own.GetValueChangedEvent());
    params[2]->SetValue(34.0);
    params[2]->GetWritableInfo().SetMax(60.0);
    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_EQ(own.GetInfo().GetMax(), 0.0);

    // Setting 2 directly would be no change, as the index is 2 already. Going by way of 0 makes
    // the selector attach to params[2], at the cost of two value events.
    own.SetSelectedIndex(0);
    own.SetSelectedIndex(2);
    EXPECT_EQ(changed.GetCount(), 2);
    params[2]->SetValue(35.0);
    EXPECT_EQ(changed.GetCount(), 3);
    EXPECT_EQ(own.GetInfo().GetMax(), 60.0);
}

TEST_F(ModelObjectSelectorTest, TheWritableSelectorPassesWritesToItsTargetAndDropsThemWithoutOne)
{
    selector->SetSelectedIndex(2);
    selector->SetValue(44.0);
    EXPECT_EQ(params[2]->GetValue(), 44.0);
    selector->SetValueFromText("55");
    EXPECT_EQ(params[2]->GetValue(), 55.0);
    // A gesture begun on the selector is a gesture of the target. The selector's IsCaptured
    // reports the target's state, so the gesture ends for both together.
    selector->BeginCapture();
    EXPECT_TRUE(params[2]->IsCaptured());
    EXPECT_TRUE(selector->IsCaptured());
    selector->EndCapture();
    EXPECT_FALSE(params[2]->IsCaptured());

    // The index is cleared before the log is attached, so the value event of that move is not in
    // it and the log must stay empty through the dropped calls.
    selector->SetSelectedIndex(-1);
    CEventLog events(*selector, *selector);
    selector->SetValue(1.0);
    selector->SetValueFromText("2");
    selector->BeginCapture();
    EXPECT_FALSE(selector->IsCaptured());
    selector->EndCapture();
    EXPECT_TRUE(events.Take().empty());
    for (CCaptureParam* param : params)
        EXPECT_FALSE(param->IsCaptured());
    EXPECT_EQ(params[0]->GetValue(), 10.0);
    EXPECT_EQ(params[1]->GetValue(), 20.0);
    EXPECT_EQ(params[2]->GetValue(), 55.0);
}

TEST_F(ModelObjectSelectorTest, DestroyingASelectorOnACapturedTargetEndsItsListenersGesture)
{
    Log heard;
    DataModel::Testing::CFunctionCommand onValue([&] { heard.push_back("value"); });
    DataModel::Testing::CFunctionCommand onEnd([&] { heard.push_back("end"); });
    {
        CConstParamSelector own;
        own.AddTarget(params[0]);
        own.SetSelectedIndex(0);
        params[0]->BeginCapture();
        // The commands outlive the selector, whose events are gone with it.
        own.GetValueChangedEvent().AddListener(onValue);
        own.GetEndCaptureEvent().AddListener(onEnd);
    }
    // The events come in the order of a switch from a captured target to one that is not: value
    // first, then end. The parameter's own gesture is left running.
    EXPECT_EQ(heard, (Log{"value", "end"}));
    EXPECT_TRUE(params[0]->IsCaptured());
    // Nothing of the selector is left on the target.
    params[0]->SetValue(12.0);
    params[0]->EndCapture();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ModelObjectSelectorTest, StringSelectorsReadWriteAndFollowTheirTarget)
{
    auto* const first = new DataModel::Objects::CCaptureString("one");
    auto* const second = new DataModel::Objects::CCaptureString("two");
    second->GetWritableInfo().SetDefault("second's default");
    ASSERT_TRUE(model.AddString("s0", first, nullptr, true));
    ASSERT_TRUE(model.AddString("s1", second, nullptr, true));
    auto* const strings = new DataModel::CStringSelector();
    ASSERT_TRUE(model.AddStringDisconnect("strings", strings, nullptr, true));
    strings->AddTarget(first);
    strings->AddTarget(second);
    EXPECT_STREQ(strings->GetValue(), "");

    strings->SetSelectedIndex(1);
    EXPECT_STREQ(strings->GetValue(), "two");
    EXPECT_STREQ(strings->GetInfo().GetDefault(), "second's default");
    CEventCounter changed(strings->GetValueChangedEvent());
    // The write goes to the target and comes back as the target's change, so it is heard once and
    // not a second time for the selector itself.
    strings->SetValue("deux");
    EXPECT_STREQ(second->GetValue(), "deux");
    EXPECT_STREQ(first->GetValue(), "one");
    EXPECT_EQ(changed.GetCount(), 1);
    first->SetValue("un");
    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(TakenText(strings->GetValueAsText()), "deux");

    strings->Disconnect();
    EXPECT_STREQ(strings->GetValue(), "second's default");
}

TEST_F(ModelObjectSelectorTest, PropertySelectorsReadWriteAndFollowTheirTarget)
{
    auto* const first = new DataModel::Objects::CCaptureCustomProperty();
    auto* const second = new DataModel::Objects::CCaptureCustomProperty();
    first->SetValue(DataModel::Testing::CPropertyProbe(counters, 1));
    second->SetValue(DataModel::Testing::CPropertyProbe(counters, 2));
    ASSERT_TRUE(model.AddProperty("c0", first, nullptr, true));
    ASSERT_TRUE(model.AddProperty("c1", second, nullptr, true));
    auto* const properties = new DataModel::CConstPropertySelector();
    ASSERT_TRUE(model.AddConstProperty("props", properties, nullptr, true));
    properties->AddTarget(first);
    properties->AddTarget(second);
    EXPECT_STREQ(properties->GetValue().GetTypeId(),
                 DataModel::Objects::CEmptyDynamicPropertyValue::kClassId);

    properties->SetSelectedIndex(0);
    EXPECT_EQ(DataModel::Testing::GetProbeContent(properties->GetValue()), 1);
    // One of the two writes below is heard, the one to the selected first. The switch to index 1
    // adds the second event, and the value read then is the 4 written while second was not
    // selected.
    CEventCounter changed(properties->GetValueChangedEvent());
    first->SetValue(DataModel::Testing::CPropertyProbe(counters, 3));
    second->SetValue(DataModel::Testing::CPropertyProbe(counters, 4));
    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(DataModel::Testing::GetProbeContent(properties->GetValue()), 3);
    properties->SetSelectedIndex(1);
    EXPECT_EQ(DataModel::Testing::GetProbeContent(properties->GetValue()), 4);
    EXPECT_EQ(changed.GetCount(), 2);

    auto* const writable = new DataModel::CPropertySelector();
    ASSERT_TRUE(model.AddProperty("props.w", writable, nullptr, true));
    writable->AddTarget(second);
    writable->SetSelectedIndex(0);
    writable->SetValue(DataModel::Testing::CPropertyProbe(counters, 9));
    EXPECT_EQ(DataModel::Testing::GetProbeContent(second->GetValue()), 9);
}

} // namespace
} // namespace Mirren::AppEngine::SelectorTesting
