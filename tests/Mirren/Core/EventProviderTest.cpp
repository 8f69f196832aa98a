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
class CListener : public ICommand
{
public:
    CListener(std::string name, std::string& log, int* deletions = nullptr)
        : name(std::move(name)), log(log), deletions(deletions)
    {
    }

    ~CListener() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }

    void Execute() override
    {
        log += log.empty() ? name : " " + name;
        if (!action)
            return;
        // Moved out first: the action may destroy this listener.
        const std::function<void()> act = std::move(action);
        action = nullptr;
        act();
    }

    std::function<void()> action;

private:
    const std::string name;
    std::string& log;
    int* const deletions;
};

// Notifies and answers the log of that one notification.
std::string NotifyAndTakeLog(CEventProvider& provider, std::string& log)
{
    log.clear();
    provider.Notify();
    return log;
}

enum class EAction
{
    Remove,
    Add,
    NotifyAgain,
};

TEST(EventProviderTest, ListenerWalkWithChangesDuringTheNotification)
{
    // L1, L2 and L3 are registered; L4 is not. The actor acts during the first notification; the
    // second shows what stays.
    const struct
    {
        const char* scenario;
        int actor;
        EAction action;
        int target;
        const char* firstNotification;
        const char* secondNotification;
    } kCases[] = {
        {"L1 removes L2", 0, EAction::Remove, 1, "L1 L3", "L1 L3"},
        {"L2 removes L3, the next one", 1, EAction::Remove, 2, "L1 L2", "L1 L2"},
        {"L2 removes L1, which ran", 1, EAction::Remove, 0, "L1 L2 L3", "L2 L3"},
        {"L1 removes itself", 0, EAction::Remove, 0, "L1 L2 L3", "L2 L3"},
        {"L3 removes itself", 2, EAction::Remove, 2, "L1 L2 L3", "L1 L2"},
        {"L2 removes L4, never registered", 1, EAction::Remove, 3, "L1 L2 L3", "L1 L2 L3"},
        {"L1 adds L4", 0, EAction::Add, 3, "L1 L2 L3 L4", "L1 L2 L3 L4"},
        {"L3, the last, adds L4", 2, EAction::Add, 3, "L1 L2 L3", "L1 L2 L3 L4"},
        // The nested walk skips the running listener and leaves the outer walk at the end.
        {"L1 notifies again", 0, EAction::NotifyAgain, 0, "L1 L2 L3", "L1 L2 L3"},
        {"L2 notifies again", 1, EAction::NotifyAgain, 0, "L1 L2 L1 L3", "L1 L2 L3"},
        {"L3 notifies again", 2, EAction::NotifyAgain, 0, "L1 L2 L3 L1 L2", "L1 L2 L3"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.scenario);
        std::string log;
        CEventProvider provider;
        CListener listeners[] = {{"L1", log}, {"L2", log}, {"L3", log}, {"L4", log}};
        for (int i = 0; i < 3; ++i)
            provider.AddListener(listeners[i]);
        CListener& target = listeners[c.target];
        switch (c.action)
        {
        case EAction::Remove:
            listeners[c.actor].action = [&] { provider.RemoveListener(target); };
            break;
        case EAction::Add:
            listeners[c.actor].action = [&] { provider.AddListener(target); };
            break;
        case EAction::NotifyAgain:
            listeners[c.actor].action = [&] { provider.Notify(); };
            break;
        }
        EXPECT_EQ(NotifyAndTakeLog(provider, log), c.firstNotification);
        EXPECT_EQ(NotifyAndTakeLog(provider, log), c.secondNotification);
    }
}

TEST(EventProviderTest, DisabledProviderIgnoresNotifyAndKeepsItsListeners)
{
    std::string log;
    CEventProvider provider;
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "");
    CListener first("A", log);
    CListener second("B", log);
    provider.AddListener(first);
    provider.AddListener(&second);
    provider.SetEnabled(false);
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "");
    provider.SetEnabled(true);
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "A B");
}

TEST(EventProviderTest, RemovalByReferenceTakesTheFirstRegistrationOnly)
{
    std::string log;
    CEventProvider provider;
    CListener a("A", log);
    CListener b("B", log);
    provider.AddListener(a);
    provider.AddListener(b);
    provider.AddListener(&a);
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "A B A");
    provider.RemoveListener(a);
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "B A");
    provider.RemoveListener(a);
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "B");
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
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.scenario);
        std::string log;
        int deletions = 0;
        CEventProvider provider;
        CListener other("B", log);
        auto owned = std::make_unique<CListener>("A", log, &deletions);
        ICommand* listener = owned.get();
        if (c.isRegistered)
            provider.AddListener(listener);
        provider.AddListener(other);
        if (c.destroy)
            owned.release(); // the provider deletes it
        provider.RemoveListener(listener, c.destroy);
        EXPECT_EQ(deletions, c.expectedDeletions);
        EXPECT_EQ(listener == nullptr, c.isPointerNulled);
        EXPECT_EQ(NotifyAndTakeLog(provider, log), "B");
    }
}

TEST(EventProviderTest, RemovalOfANullListenerDoesNothing)
{
    std::string log;
    CEventProvider provider;
    CListener a("A", log);
    provider.AddListener(a);
    provider.AddListener(nullptr);
    ICommand* none = nullptr;
    provider.RemoveListener(none, true);
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "A");
}

TEST(EventProviderTest, ListenerThatRemovesAndDestroysItselfLetsTheOthersRun)
{
    std::string log;
    int deletions = 0;
    CEventProvider provider;
    CListener l2("L2", log);
    CListener l3("L3", log);
    auto* const self = new CListener("L1", log, &deletions); // deleted by its own removal
    ICommand* l1 = self;
    self->action = [&] { provider.RemoveListener(l1, true); };
    provider.AddListener(l1);
    provider.AddListener(l2);
    provider.AddListener(l3);
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "L1 L2 L3");
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(l1, nullptr);
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "L2 L3");
}

TEST(EventProviderTest, ListenerRegisteredTwiceRemovesOneRegistrationPerCall)
{
    // Each run removes one registration: the running one first, then the other, which has not
    // run yet and is therefore not called.
    std::string log;
    CEventProvider provider;
    CListener a("A", log);
    a.action = [&]
    {
        provider.RemoveListener(a);
        provider.RemoveListener(a);
    };
    provider.AddListener(a);
    provider.AddListener(a);
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "A");
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "");
}

TEST(EventProviderTest, NestedNotificationMayRemoveTheListenerOfTheOuterOne)
{
    // L1 is running in the outer walk when L2, in the nested walk, removes it.
    std::string log;
    CEventProvider provider;
    CListener l1("L1", log);
    CListener l2("L2", log);
    CListener l3("L3", log);
    l1.action = [&] { provider.Notify(); };
    l2.action = [&] { provider.RemoveListener(l1); };
    provider.AddListener(l1);
    provider.AddListener(l2);
    provider.AddListener(l3);
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "L1 L2 L3");
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "L2 L3");
}

TEST(EventProviderTest, ListenerThatThrowsRunsAgainAtTheNextNotification)
{
    std::string log;
    CEventProvider provider;
    CListener l1("L1", log);
    CListener l2("L2", log);
    l1.action = [] { throw std::runtime_error("listener failed"); };
    provider.AddListener(l1);
    provider.AddListener(l2);
    log.clear();
    EXPECT_THROW(provider.Notify(), std::runtime_error);
    EXPECT_EQ(log, "L1");
    EXPECT_EQ(NotifyAndTakeLog(provider, log), "L1 L2");
}

} // namespace
