// The callback helper: a listener attached for exactly the helper's lifetime.
#include "Mirren/CoreUtilities/CallbackHelper.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace Mirren::Core;
using Mirren::CoreUtilities::CCallbackHelper;

// Records which form of each registration call was used.
class CRecordingProvider final : public IEventProvider
{
public:
    // Each overload records its own text, so a test can tell which form the helper called. The
    // reference forms store the address, which lets one list hold the listeners of both.
    void AddListener(ICommand& listener) override { Record("add by reference", &listener); }
    void AddListener(ICommand* listener) override { Record("add by pointer", listener); }
    void RemoveListener(ICommand& listener) override { Record("remove by reference", &listener); }
    // The pointer is only recorded, neither cleared nor deleted even when destroy is true, so a
    // listener on a test's stack stays valid.
    void RemoveListener(ICommand*& listener, bool destroy) override
    {
        Record(destroy ? "remove and destroy" : "remove by pointer", listener);
    }

    // Entry i here belongs to entry i of listeners, because Record appends to both.
    std::vector<std::string> calls;
    std::vector<ICommand*> listeners;

private:
    void Record(const char* call, ICommand* listener)
    {
        calls.emplace_back(call);
        listeners.push_back(listener);
    }
};

class CCounter
{
public:
    void Increment() { ++count; }
    int count = 0;
};

TEST(CallbackHelperTest, AddsByPointerAndRemovesByReferenceWithoutDestroying)
{
    CRecordingProvider provider;
    CCounter counter;
    TCommand<CCounter> listener(&counter, &CCounter::Increment);
    {
        // The inner block ends the helper's life, so that the removal made by its destructor can
        // be checked while provider and listener still exist.
        CCallbackHelper helper(&provider, &listener);
        EXPECT_EQ(provider.calls, std::vector<std::string>{"add by pointer"});
    }
    EXPECT_EQ(provider.calls, (std::vector<std::string>{"add by pointer", "remove by reference"}));
    EXPECT_EQ(provider.listeners, (std::vector<ICommand*>{&listener, &listener}));
    // The listener still works: it was not destroyed.
    listener.Execute();
    EXPECT_EQ(counter.count, 1);
}

TEST(CallbackHelperTest, ListenerHearsTheProviderOnlyWhileTheHelperLives)
{
    CEventProvider provider;
    CCounter counter;
    TCommand<CCounter> listener(&counter, &CCounter::Increment);
    // Building the command registers nothing by itself: this notification reaches nobody.
    provider.Notify();
    EXPECT_EQ(counter.count, 0);
    {
        CCallbackHelper helper(&provider, &listener);
        provider.Notify();
        provider.Notify();
        EXPECT_EQ(counter.count, 2);
    }
    // The count stays at the 2 from inside the block; a listener still registered would make it 3.
    provider.Notify();
    EXPECT_EQ(counter.count, 2);
}

TEST(CallbackHelperTest, NullProviderOrListenerDoesNothing)
{
    CRecordingProvider provider;
    CCounter counter;
    TCommand<CCounter> listener(&counter, &CCounter::Increment);
    {
        // Each helper lacks one half. The block also runs both destructors before the check, so
        // attaching and detaching must both be skipped.
        CCallbackHelper withoutListener(&provider, nullptr);
        CCallbackHelper withoutProvider(nullptr, &listener);
    }
    EXPECT_TRUE(provider.calls.empty());
}

} // namespace
