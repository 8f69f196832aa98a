// The action over a member function of another object: where its enabled state and its event
// come from for each set of the target's optional members, and the runs it brackets.
#include "Mirren/DataModel/ActionWrapper.h"

#include "tests/Mirren/DataModel/CaptureProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel::ActionWrapperTesting
{
namespace
{

using Objects::TActionWrapper;
using Testing::CEventCounter;

// A target with a command to run and an enabled state with its event; records what is called.
class CSwitchable
{
public:
    void Run() { ++runs; }
    [[nodiscard]] bool IsOn() const { return isOn; }
    Core::IEventProvider& GetOnChangedEvent() { return onChanged; }
    void SetOn(bool on)
    {
        ++setterCalls;
        if (on == isOn)
            return;
        isOn = on;
        onChanged.Notify();
    }

    int runs = 0;
    int setterCalls = 0;
    bool isOn = true;
    Core::CEventProvider onChanged;
};

using CSwitchableAction = TActionWrapper<CSwitchable>;

TEST(ActionWrapperTest, TheEnabledStateComesFromWhatTheTargetOffers)
{
    const struct
    {
        const char* name;
        bool hasGetter;
        bool hasEvent;
        bool hasSetter;
        int setterCalls;   // after disabling the action
        int notifications; // of the action's enabled-changed event
    } kCases[] = {
        {"own flag", false, false, false, 0, 1},
        {"setter", false, false, true, 1, 1},
        {"event", false, true, false, 0, 1},
        // The target announces its own change: the action relays it, without adding its own.
        {"event and setter", false, true, true, 1, 1},
        {"everything", true, true, true, 1, 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSwitchable target;
        CSwitchableAction action(&target, &CSwitchable::Run,
                                 c.hasGetter ? &CSwitchable::IsOn : nullptr,
                                 c.hasEvent ? &CSwitchable::GetOnChangedEvent : nullptr,
                                 c.hasSetter ? &CSwitchable::SetOn : nullptr);
        EXPECT_TRUE(action.IsEnabled());
        CEventCounter changed(action.GetEnabledChangedEvent());
        action.SetEnabled(false);
        action.SetEnabled(false);
        EXPECT_FALSE(action.IsEnabled());
        EXPECT_EQ(target.setterCalls, c.setterCalls);
        EXPECT_EQ(target.isOn, !c.hasSetter);
        EXPECT_EQ(changed.GetCount(), c.notifications);
        action.Execute();
        EXPECT_EQ(target.runs, 0);
    }
}

TEST(ActionWrapperTest, AGetterAndAnEventFollowChangesMadeOnTheTarget)
{
    CSwitchable target;
    CSwitchableAction action(&target, &CSwitchable::Run, &CSwitchable::IsOn,
                             &CSwitchable::GetOnChangedEvent);
    CEventCounter changed(action.GetEnabledChangedEvent());
    target.SetOn(false);
    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_FALSE(action.IsEnabled());
    target.SetOn(true);
    EXPECT_TRUE(action.IsEnabled());
    action.Execute();
    EXPECT_EQ(target.runs, 1);
}

TEST(ActionWrapperTest, TheOutermostRunIsBracketedByTheExecutionEvent)
{
    CSwitchable target;
    CSwitchableAction action(&target, &CSwitchable::Run);
    EXPECT_STREQ(action.GetInfo()->GetName(), "");
    std::vector<bool> seen;
    int nestedRuns = 0;
    CEventCounter runs(action.GetExecutionEvent(),
                       [&]
                       {
                           seen.push_back(action.IsExecuting());
                           if (nestedRuns++ == 0)
                               action.Execute();
                       });
    action.Execute();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(target.runs, 2);
    EXPECT_FALSE(action.IsExecuting());
}

} // namespace
} // namespace Mirren::DataModel::ActionWrapperTesting
