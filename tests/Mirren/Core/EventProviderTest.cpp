// The listener walk of the single-threaded event provider: order, registrations added and removed
// while it runs, nested notifications, removal by reference and by ownership, and enabling.
#include "Mirren/Core/EventProvider.h"

#include "Mirren/Core/Command.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{

using Mirren::Core::CEventProvider;
using Mirren::Core::ICommand;

// Appends its name to a shared log each time it runs; an action given to it runs on the next
// call only, so a scenario acts once and the following notification shows its lasting effect.
class CEventProviderListener : public ICommand
{
public:
    // The deletion counter is optional; it must outlive the listener, as the destructor writes to
    // it.
    CEventProviderListener(std::string name, std::string& log, int* deletions = nullptr)
        : name(std::move(name)), log(log), deletions(deletions)
    {
    }

    ~CEventProviderListener() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }

    void Execute() override
    {
        // The name is written before the action runs, so whatever a nested notification logs comes
        // after it. The space is added only when the log already has an entry.
        log += log.empty() ? name : " " + name;
        if (!action)
            return;
        // Moved out first: the action may destroy this listener.
        const std::function<void()> act = std::move(action);
        // A moved-from std::function may still hold a target, so it is emptied explicitly. This
        // has to happen before the call: an action that notifies again or throws must already be
        // used up.
        action = nullptr;
        // Nothing may touch a member after this call, since the listener may no longer exist. The
        // action and its captures live on in the local variable.
        act();
    }

    std::function<void()> action;

private:
    const std::string name;
    std::string& log;
    int* const deletions;
};

// Notifies and answers the log of that one notification.
std::string EventProviderNotifyAndTakeLog(CEventProvider& provider, std::string& log)
{
    // Cleared first so that the answer holds this notification alone.
    log.clear();
    provider.Notify();
    return log;
}

enum class EEventProviderAction
{
    Remove,
    Add,
    // Needs no target; the rows with this action fill that field with 0, which is not used.
    NotifyAgain,
};

// In the "L2 notifies again" row, the outer walk logs L1 and L2, the nested walk logs L1, skips
// the running L2 and logs L3, and the outer walk then finds nothing left: "L1 L2 L1 L3". The two
// rows that add L4 differ in the first notification only: added by L1 it is still reached, added
// by the last listener it has to wait for the next one.
TEST(EventProviderTest, ListenerWalkWithChangesDuringTheNotification)
{
    // L1, L2 and L3 are registered; L4 is not. The actor acts during the first notification; the
    // second shows what stays.
    const struct
    {
        const char* scenario;
        // Index into the listeners array, counted from 0, as is the target; target 3 is L4.
        int actor;
        EEventProviderAction action;
        int target;
        const char* firstNotification;
        const char* secondNotification;
    } kCases[] = {
        {"L1 removes L2", 0, EEventProviderAction::Remove, 1, "L1 L3", "L1 L3"},
        {"L2 removes L3, the next one", 1, EEventProviderAction::Remove, 2, "L1 L2", "L1 L2"},
        {"L2 removes L1, which ran", 1, EEventProviderAction::Remove, 0, "L1 L2 L3", "L2 L3"},
        {"L1 removes itself", 0, EEventProviderAction::Remove, 0, "L1 L2 L3", "L2 L3"},
        {"L3 removes itself", 2, EEventProviderAction::Remove, 2, "L1 L2 L3", "L1 L2"},
        {"L2 removes L4, never registered", 1, EEventProviderAction::Remove, 3, "L1 L2 L3",
         "L1 L2 L3"},
        {"L1 adds L4", 0, EEventProviderAction::Add, 3, "L1 L2 L3 L4", "L1 L2 L3 L4"},
        {"L3, the last, adds L4", 2, EEventProviderAction::Add, 3, "L1 L2 L3", "L1 L2 L3 L4"},
        // The nested walk skips the running listener and leaves the outer walk at the end.
        {"L1 notifies again", 0, EEventProviderAction::NotifyAgain, 0, "L1 L2 L3", "L1 L2 L3"},
        {"L2 notifies again", 1, EEventProviderAction::NotifyAgain, 0, "L1 L2 L1 L3", "L1 L2 L3"},
        {"L3 notifies again", 2, EEventProviderAction::NotifyAgain, 0, "L1 L2 L3 L1 L2",
         "L1 L2 L3"},
    };
    // Each row gets its own provider, listeners and log, so no registration or unused action
    // carries over.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.scenario);
        std::string log;
        CEventProvider provider;
        CEventProviderListener listeners[] = {{"L1", log}, {"L2", log}, {"L3", log}, {"L4", log}};
        for (int i = 0; i < 3; ++i)
            provider.AddListener(listeners[i]);
        CEventProviderListener& target = listeners[c.target];
        switch (c.action)
        {
        case EEventProviderAction::Remove:
            // The lambdas capture by reference, which holds because both notifications take place
            // inside this loop pass, while provider and listeners exist.
            listeners[c.actor].action = [&] { provider.RemoveListener(target); };
            break;
        case EEventProviderAction::Add:
            listeners[c.actor].action = [&] { provider.AddListener(target); };
            break;
        case EEventProviderAction::NotifyAgain:
            listeners[c.actor].action = [&] { provider.Notify(); };
            break;
        }
        EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), c.firstNotification);
        EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), c.secondNotification);
    }
}

TEST(EventProviderTest, DisabledProviderIgnoresNotifyAndKeepsItsListeners)
{
    std::string log;
    CEventProvider provider;
    // Notifying a provider without listeners is allowed and calls nothing.
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "");
    CEventProviderListener first("A", log);
    CEventProviderListener second("B", log);
    provider.AddListener(first);
    // Registration by pointer and by reference must be equivalent; both listeners run in the order
    // they were added.
    provider.AddListener(&second);
    provider.SetEnabled(false);
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "");
    provider.SetEnabled(true);
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "A B");
}

TEST(EventProviderTest, RemovalByReferenceTakesTheFirstRegistrationOnly)
{
    std::string log;
    CEventProvider provider;
    CEventProviderListener a("A", log);
    CEventProviderListener b("B", log);
    provider.AddListener(a);
    provider.AddListener(b);
    provider.AddListener(&a);
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "A B A");
    provider.RemoveListener(a);
    // The order tells which registration went: taking the first A from "A B A" leaves "B A",
    // taking the last would have left "A B".
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "B A");
    provider.RemoveListener(a);
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "B");
}

TEST(EventProviderTest, RemovalByOwnershipDestroysOnlyWhenAsked)
{
    const struct
    {
        const char* scenario;
        bool isRegistered;
        bool destroy;
        int expectedDeletions;
        bool isPointerNulled;
    } kCases[] = {
        {"registered, destroyed", true, true, 1, true},
        {"registered, kept", true, false, 0, false},
        {"not registered, destroyed all the same", false, true, 1, true},
        {"not registered, kept", false, false, 0, false},
    };
    // When the provider is not asked to destroy, the unique_ptr deletes the listener at the end of
    // the pass, after the counter was checked, so the expected count is 0.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.scenario);
        std::string log;
        int deletions = 0;
        CEventProvider provider;
        CEventProviderListener other("B", log);
        auto owned = std::make_unique<CEventProviderListener>("A", log, &deletions);
        ICommand* listener = owned.get();
        if (c.isRegistered)
            provider.AddListener(listener);
        provider.AddListener(other);
        if (c.destroy)
            owned.release(); // the provider deletes it
        // The pointer is a named variable because the provider sets it to null when it destroys
        // the listener, and leaves it alone otherwise. The unregistered row shows that destruction
        // does not depend on finding a registration.
        provider.RemoveListener(listener, c.destroy);
        EXPECT_EQ(deletions, c.expectedDeletions);
        EXPECT_EQ(listener == nullptr, c.isPointerNulled);
        // Logging "B" alone shows that the removed listener is not called and that the other one
        // is unaffected.
        EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "B");
    }
}

TEST(EventProviderTest, RemovalOfANullListenerDoesNothing)
{
    std::string log;
    CEventProvider provider;
    CEventProviderListener a("A", log);
    provider.AddListener(a);
    // A null registration must not be called later: the notification below has to log A and
    // nothing else.
    provider.AddListener(nullptr);
    ICommand* none = nullptr;
    provider.RemoveListener(none, true);
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "A");
}

TEST(EventProviderTest, ListenerThatRemovesAndDestroysItselfLetsTheOthersRun)
{
    std::string log;
    int deletions = 0;
    CEventProvider provider;
    CEventProviderListener l2("L2", log);
    CEventProviderListener l3("L3", log);
    auto* const self =
        new CEventProviderListener("L1", log, &deletions); // deleted by its own removal
    ICommand* l1 = self;
    // Captures the variable l1 by reference, so the removal sets the test's own pointer to null.
    // From then on self dangles, and the checks use the counter and l1 instead.
    self->action = [&] { provider.RemoveListener(l1, true); };
    provider.AddListener(l1);
    provider.AddListener(l2);
    provider.AddListener(l3);
    // The walk must get from the deleted L1 to L2 without reading anything from the destroyed
    // listener.
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "L1 L2 L3");
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(l1, nullptr);
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "L2 L3");
}

TEST(EventProviderTest, ListenerRegisteredTwiceRemovesOneRegistrationPerCall)
{
    // Each run removes one registration: the running one first, then the other, which has not
    // run yet and is therefore not called.
    std::string log;
    CEventProvider provider;
    CEventProviderListener a("A", log);
    a.action = [&]
    {
        provider.RemoveListener(a);
        provider.RemoveListener(a);
    };
    provider.AddListener(a);
    provider.AddListener(a);
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "A");
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "");
}

TEST(EventProviderTest, NestedNotificationMayRemoveTheListenerOfTheOuterOne)
{
    // L1 is running in the outer walk when L2, in the nested walk, removes it.
    std::string log;
    CEventProvider provider;
    CEventProviderListener l1("L1", log);
    CEventProviderListener l2("L2", log);
    CEventProviderListener l3("L3", log);
    // L1 starts the nested walk, which skips L1 as it is running, lets L2 remove it and goes on to
    // L3. Back in the outer walk nothing is left to call, so each name appears once.
    l1.action = [&] { provider.Notify(); };
    l2.action = [&] { provider.RemoveListener(l1); };
    provider.AddListener(l1);
    provider.AddListener(l2);
    provider.AddListener(l3);
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "L1 L2 L3");
    // L1 was removed while its own Execute was still on the stack; the removal must hold after
    // both walks have ended.
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "L2 L3");
}

TEST(EventProviderTest, ListenerThatThrowsRunsAgainAtTheNextNotification)
{
    std::string log;
    CEventProvider provider;
    CEventProviderListener l1("L1", log);
    CEventProviderListener l2("L2", log);
    l1.action = [] { throw std::runtime_error("listener failed"); };
    provider.AddListener(l1);
    provider.AddListener(l2);
    // The helper is not used here, because Notify itself has to stand inside the check for the
    // exception.
    log.clear();
    EXPECT_THROW(provider.Notify(), std::runtime_error);
    // The exception leaves Notify and ends the walk, so L2 is not reached.
    EXPECT_EQ(log, "L1");
    // A running listener is skipped by a nested walk, so the provider must not go on treating L1
    // as running after the exception, or this would log "L2" alone. The action was used up before
    // it threw, so L1 now runs normally.
    EXPECT_EQ(EventProviderNotifyAndTakeLog(provider, log), "L1 L2");
}

} // namespace
