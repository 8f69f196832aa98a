// The walk of the argument event provider: every registration gets the argument as given,
// entries appended during the walk are reached, removal takes all registrations, nested walks
// revisit the listeners behind, and a listener may remove or destroy itself while it runs.
#include "Mirren/Core/ArgEventProvider.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace
{

using Mirren::Core::TArgEventProvider;
using Mirren::Core::TIArgCommand;

using IIntListener = TIArgCommand<int>;

// Logs "name:argument" each time it runs; an action given to it runs on the next call only.
class CListener : public IIntListener
{
public:
    // `log` is shared by the listeners of a test, so the order of its entries is the order of the
    // calls across them. A null `deletions` means that nobody counts this listener's destruction.
    CListener(std::string name, std::string& log, int* deletions = nullptr)
        : name(std::move(name)), log(log), deletions(deletions)
    {
    }

    ~CListener() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }

    // The entry is written before the action runs, so whatever a nested notification logs stands
    // behind the entry of the listener that started it.
    void Execute(int arg) override
    {
        const std::string entry = name + ":" + std::to_string(arg);
        log += log.empty() ? entry : " " + entry;
        if (!action)
            return;
        // Moved out first: the action may destroy this listener.
        const std::function<void()> act = std::move(action);
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
        // otherwise the check above might let the action run a second time.
        action = nullptr;
        // Nothing may touch a member after this call, since the object may be gone; the callable
        // itself lives on in the local `act`.
        act();
    }

    std::function<void()> action;

private:
    const std::string name;
    std::string& log;
    int* const deletions;
};

// Clearing first makes the returned copy hold the entries of this one notification, nested ones
// included.
std::string NotifyAndTakeLog(TArgEventProvider<int>& provider, std::string& log, int arg)
{
    log.clear();
    provider.Notify(arg);
    return log;
}

enum class EAction
{
    Remove,
    Add,
    NotifyAgain,
};

TEST(ArgEventProviderTest, ListenerWalkWithChangesDuringTheNotification)
{
    // L1, L2 and L3 are registered; L4 is not. The actor acts during the first notification
    // (argument 5; a nested one passes 6); the second notification (7) shows what stays.
    const struct
    {
        const char* scenario;
        // `actor` and `target` are indexes into `listeners`, so 0 is L1 and 3 is L4. The
        // NotifyAgain rows carry a target of 0 that their action does not use.
        int actor;
        EAction action;
        int target;
        const char* firstNotification;
        const char* secondNotification;
    } kCases[] = {
        {"L1 removes L2", 0, EAction::Remove, 1, "L1:5 L3:5", "L1:7 L3:7"},
        {"L2 removes L1, which ran", 1, EAction::Remove, 0, "L1:5 L2:5 L3:5", "L2:7 L3:7"},
        {"L1 removes itself", 0, EAction::Remove, 0, "L1:5 L2:5 L3:5", "L2:7 L3:7"},
        {"L2 removes itself", 1, EAction::Remove, 1, "L1:5 L2:5 L3:5", "L1:7 L3:7"},
        {"L3, the last, removes itself", 2, EAction::Remove, 2, "L1:5 L2:5 L3:5", "L1:7 L2:7"},
        {"L1 adds L4", 0, EAction::Add, 3, "L1:5 L2:5 L3:5 L4:5", "L1:7 L2:7 L3:7 L4:7"},
        {"L3, the last, adds L4", 2, EAction::Add, 3, "L1:5 L2:5 L3:5 L4:5", "L1:7 L2:7 L3:7 L4:7"},
        // The nested walk skips the running listener; the outer one then goes on behind it.
        {"L1 notifies again", 0, EAction::NotifyAgain, 0, "L1:5 L2:6 L3:6 L2:5 L3:5",
         "L1:7 L2:7 L3:7"},
        {"L2 notifies again", 1, EAction::NotifyAgain, 0, "L1:5 L2:5 L1:6 L3:6 L3:5",
         "L1:7 L2:7 L3:7"},
        {"L3 notifies again", 2, EAction::NotifyAgain, 0, "L1:5 L2:5 L3:5 L1:6 L2:6",
         "L1:7 L2:7 L3:7"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.scenario);
        std::string log;
        TArgEventProvider<int> provider;
        CListener listeners[] = {{"L1", log}, {"L2", log}, {"L3", log}, {"L4", log}};
        // L4 stays out, so that in an Add row its first entry can come only from the action.
        for (int i = 0; i < 3; ++i)
            provider.AddListener(listeners[i]);
        IIntListener& target = listeners[c.target];
        switch (c.action)
        {
        case EAction::Remove:
            listeners[c.actor].action = [&] { provider.RemoveListener(target); };
            break;
        case EAction::Add:
            listeners[c.actor].action = [&] { provider.AddListener(target); };
            break;
        case EAction::NotifyAgain:
            // Argument 6 marks the nested walk. With L2 as the actor the outer walk logs L1:5
            // L2:5, the nested one L1:6 L3:6, and the outer one resumes with L3:5. The nested call
            // cannot start a third walk, because the actor has emptied its action before running
            // it.
            listeners[c.actor].action = [&] { provider.Notify(6); };
            break;
        }
        EXPECT_EQ(NotifyAndTakeLog(provider, log, 5), c.firstNotification);
        EXPECT_EQ(NotifyAndTakeLog(provider, log, 7), c.secondNotification);
    }
}

TEST(ArgEventProviderTest, RemovalByReferenceTakesEveryRegistration)
{
    std::string log;
    TArgEventProvider<int> provider;
    CListener a("A", log);
    CListener b("B", log);
    provider.AddListener(a);
    provider.AddListener(b);
    // The pointer overload registers the same object again, so the walk meets A at two places, on
    // both sides of B.
    provider.AddListener(&a);
    EXPECT_EQ(NotifyAndTakeLog(provider, log, 5), "A:5 B:5 A:5");
    provider.RemoveListener(a);
    EXPECT_EQ(NotifyAndTakeLog(provider, log, 5), "B:5");
}

TEST(ArgEventProviderTest, RemovalByOwnershipDestroysAlsoWhenNotRegistered)
{
    const struct
    {
        const char* scenario;
        bool isRegistered;
    } kCases[] = {
        {"registered twice", true},
        {"not registered", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.scenario);
        std::string log;
        int deletions = 0;
        TArgEventProvider<int> provider;
        CListener other("B", log);
        IIntListener* listener = new CListener("A", log, &deletions); // deleted by the removal
        if (c.isRegistered)
        {
            provider.AddListener(listener);
            provider.AddListener(listener);
        }
        provider.AddListener(other);
        // Passing true asks for destruction. Registered twice or not at all, the listener is
        // deleted exactly once, and the variable passed in comes back as null.
        provider.RemoveListener(listener, true);
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(listener, nullptr);
        EXPECT_EQ(NotifyAndTakeLog(provider, log, 5), "B:5");
    }
}

TEST(ArgEventProviderTest, RemovalKeepsTheListenerWhenNotDestroyingAndIgnoresNull)
{
    std::string log;
    int deletions = 0;
    TArgEventProvider<int> provider;
    CListener a("A", log, &deletions);
    IIntListener* listener = &a;
    provider.AddListener(listener);
    provider.AddListener(nullptr);
    IIntListener* none = nullptr;
    // Even with destruction requested, a null listener must leave the registration of A alone.
    provider.RemoveListener(none, true);
    EXPECT_EQ(NotifyAndTakeLog(provider, log, 5), "A:5");
    provider.RemoveListener(listener, false);
    EXPECT_EQ(listener, &a);
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(NotifyAndTakeLog(provider, log, 5), "");
}

TEST(ArgEventProviderTest, ListenerThatRemovesAndDestroysItselfLetsTheOthersRun)
{
    std::string log;
    int deletions = 0;
    TArgEventProvider<int> provider;
    CListener l2("L2", log);
    auto* const self = new CListener("L1", log, &deletions); // deleted by its own removal
    // The removal sets the variable it is given to null, so it gets one of the base type; the
    // lambda captures that variable by reference and shares it with the AddListener calls.
    IIntListener* l1 = self;
    self->action = [&] { provider.RemoveListener(l1, true); };
    provider.AddListener(l1);
    provider.AddListener(l2);
    provider.AddListener(l1);
    // L1 is registered first and last. Its first run takes both registrations, so the walk goes on
    // to L2 and finds no second L1:5 at the end.
    EXPECT_EQ(NotifyAndTakeLog(provider, log, 5), "L1:5 L2:5");
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(NotifyAndTakeLog(provider, log, 7), "L2:7");
}

TEST(ArgEventProviderTest, ReferenceArgumentReachesEveryListenerAsGiven)
{
    class CAddressRecorder : public TIArgCommand<const std::string&>
    {
    public:
        void Execute(const std::string& arg) override { seen = &arg; }
        // The address is kept rather than the text, so a copy made on the way would be noticed
        // even though it reads the same.
        const std::string* seen = nullptr;
    };
    TArgEventProvider<const std::string&> provider;
    CAddressRecorder first;
    CAddressRecorder second;
    provider.AddListener(first);
    provider.AddListener(second);
    const std::string argument = "pressed";
    provider.Notify(argument);
    EXPECT_EQ(first.seen, &argument);
    EXPECT_EQ(second.seen, &argument);
}

TEST(ArgEventProviderTest, AListenerRemovedWhileItRunsNoLongerCounts)
{
    std::string log;
    TArgEventProvider<int> provider;
    EXPECT_FALSE(provider.HasListeners());
    CListener only("L1", log);
    // Starts at true, so the test also fails if the action does not run.
    bool hadListenersInside = true;
    only.action = [&] {
        provider.RemoveListener(only);
        hadListenersInside = provider.HasListeners();
    };
    provider.AddListener(only);
    EXPECT_TRUE(provider.HasListeners());
    provider.Notify(1);
    EXPECT_FALSE(hadListenersInside);
    EXPECT_FALSE(provider.HasListeners());
}

} // namespace
