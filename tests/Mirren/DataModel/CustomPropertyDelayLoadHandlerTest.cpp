// Values that finish loading after they were handed to a custom property: the handler watches the
// latest one and sets the finished value on the property, on the property's thread.
#include "Mirren/DataModel/CustomPropertyDelayLoadHandler.h"

#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"

#include "CaptureProbes.h"
#include "ValueSerializerProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Objects::CCaptureCustomProperty;
using Testing::CLoadingPairValue;
using Testing::CPairValue;
using Testing::SLoadingState;
using Testing::SPair;
using Handler = Objects::CCustomPropertyDelayLoadHandler<
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>>;

// An invoker whose thread is the test's or another one, as the test says; posted commands wait
// in a queue until the test runs them.
class CQueueInvoker final : public System::IThreadInvoker
{
public:
    ~CQueueInvoker() override { Discard(); }

    // Runs the command at once on the calling thread, whatever isCurrentThread says, and deletes
    // it only if ownership was handed over.
    [[nodiscard]] bool InvokeAndWait(Core::ICommand* command, bool takeOwnership) override
    {
        command->Execute();
        if (takeOwnership)
            delete command;
        return true;
    }
    [[nodiscard]] bool Post(Core::ICommand* command, bool takeOwnership) override
    {
        // A refused command is not touched, so it still belongs to the caller, who has to delete
        // it.
        if (!isAccepting)
            return false;
        // The queue deletes what it holds. A command posted without ownership would be deleted
        // here and then again by its owner.
        EXPECT_TRUE(takeOwnership);
        queue.emplace_back(command);
        return true;
    }
    [[nodiscard]] bool IsInvokerThread() const override { return isCurrentThread; }

    void RunAll()
    {
        // The queue is emptied before anything runs. A command that posts another one then adds to
        // the fresh queue instead of changing the vector being walked, and the new command waits
        // for the next call.
        std::vector<std::unique_ptr<Core::ICommand>> pending;
        pending.swap(queue);
        for (const auto& command : pending)
            command->Execute();
    }
    void Discard() { queue.clear(); }
    [[nodiscard]] size_t GetQueued() const { return queue.size(); }

    // False by default, so a test sees the behaviour of a foreign thread unless it asks for the
    // other case.
    bool isCurrentThread = false;
    bool isAccepting = true;

private:
    std::vector<std::unique_ptr<Core::ICommand>> queue;
};

TEST(CustomPropertyDelayLoadHandlerTest, FinishedValueIsSetAtOnceWithoutInvokerOrOnItsThread)
{
    // With no invoker, or with one that says the caller is already on its thread, the outcome must
    // be the same: the value is set directly and nothing is queued.
    for (const bool hasInvoker : {false, true})
    {
        SCOPED_TRACE(hasInvoker ? "invoker thread" : "no invoker");
        auto state = std::make_shared<SLoadingState>();
        CQueueInvoker invoker;
        invoker.isCurrentThread = true;
        CCaptureCustomProperty property;
        Handler handler(&property, hasInvoker ? &invoker : nullptr);
        // The value and the test share the state, so the test can finish the loading later, after
        // the handler has begun to watch.
        CLoadingPairValue loading(1, 1, state);
        handler.Execute(&loading);
        EXPECT_TRUE(handler.IsWatching());

        state->Finish(CPairValue(9, 8));
        EXPECT_EQ(Testing::GetPair(property.GetValue()), (SPair{9, 8}));
        EXPECT_EQ(invoker.GetQueued(), 0u);
    }
}

TEST(CustomPropertyDelayLoadHandlerTest, FromAnotherThreadTheValueIsSetByThePostedCommand)
{
    auto state = std::make_shared<SLoadingState>();
    CQueueInvoker invoker;
    CCaptureCustomProperty property;
    Handler handler(&property, &invoker);
    CLoadingPairValue loading(1, 1, state);
    handler.Execute(&loading);

    std::thread loader([&state] { state->Finish(CPairValue(3, 4)); });
    // Joining before the checks means the loader's work is complete, so the queue and the property
    // are read without a race.
    loader.join();
    EXPECT_EQ(Testing::GetPair(property.GetValue()), SPair{}) << "not before the command runs";
    // This one is an assertion that stops the test, since running an empty queue would only
    // produce a confusing second failure.
    ASSERT_EQ(invoker.GetQueued(), 1u);
    invoker.RunAll();
    EXPECT_EQ(Testing::GetPair(property.GetValue()), (SPair{3, 4}));
}

TEST(CustomPropertyDelayLoadHandlerTest, CommandPostedBeforeTheHandlerWasDestroyedDoesNothing)
{
    auto state = std::make_shared<SLoadingState>();
    CQueueInvoker invoker;
    CCaptureCustomProperty property;
    {
        Handler handler(&property, &invoker);
        CLoadingPairValue loading(1, 1, state);
        handler.Execute(&loading);
        // Loading finishes while the handler is alive, so a command is queued, and the handler is
        // destroyed at the end of the block before that command runs.
        state->Finish(CPairValue(3, 4));
    }
    EXPECT_EQ(state->liveRegistrations, 0);
    // The command outlives its handler and must notice that before using it. The property keeps
    // its initial pair instead of 3 and 4.
    invoker.RunAll();
    EXPECT_EQ(Testing::GetPair(property.GetValue()), SPair{});
}

TEST(CustomPropertyDelayLoadHandlerTest, RefusedCommandIsNeitherRunNorLeaked)
{
    auto state = std::make_shared<SLoadingState>();
    CQueueInvoker invoker;
    invoker.isAccepting = false;
    CCaptureCustomProperty property;
    Handler handler(&property, &invoker);
    CLoadingPairValue loading(1, 1, state);
    handler.Execute(&loading);
    // The post is refused, so the handler still owns the command and must delete it without
    // running it. The check below sees only that it did not run; a leak would need a leak checker
    // to show.
    state->Finish(CPairValue(3, 4));
    EXPECT_EQ(Testing::GetPair(property.GetValue()), SPair{});
}

TEST(CustomPropertyDelayLoadHandlerTest, OnlyTheLatestLoadingValueIsWatched)
{
    auto first = std::make_shared<SLoadingState>();
    auto second = std::make_shared<SLoadingState>();
    CCaptureCustomProperty property;
    Handler handler(&property, nullptr);
    CLoadingPairValue firstValue(1, 1, first);
    CLoadingPairValue secondValue(2, 2, second);
    handler.Execute(&firstValue);
    handler.Execute(&secondValue);
    // Handing over the second value has already ended the registration on the first, so at most
    // one value is watched at a time.
    EXPECT_EQ(first->liveRegistrations, 0);
    EXPECT_EQ(second->liveRegistrations, 1);

    const CPairValue finished(5, 5);
    Objects::CEmptyDynamicPropertyValue ready;
    handler.Execute(&ready);
    EXPECT_EQ(second->liveRegistrations, 0) << "a value that is not loading ends the watch";
    EXPECT_FALSE(handler.IsWatching());
    handler.Execute(&secondValue);
    // Null ends the watch just as a finished value does, and finishing the second value afterwards
    // leaves the property alone.
    handler.Execute(nullptr);
    EXPECT_EQ(second->liveRegistrations, 0);
    second->Finish(finished);
    EXPECT_EQ(Testing::GetPair(property.GetValue()), SPair{});
}

// The form kept in arrays: built without a target, pointed at one later, and cut off again.
TEST(CustomPropertyDelayLoadHandlerTest, DefaultBuiltHandlerServesTheTargetItIsConnectedTo)
{
    auto state = std::make_shared<SLoadingState>();
    CCaptureCustomProperty property;
    Handler handler;
    // Counts the values that were really set on a property. One that finishes without a target
    // does not count, so the total stays 0 until the handler is connected.
    const Testing::CEventCounter applied(handler.GetAppliedEvent());
    CLoadingPairValue loading(1, 1, state);
    handler.Execute(&loading);
    EXPECT_TRUE(handler.IsWatching());
    state->Finish(CPairValue(7, 7));
    EXPECT_EQ(Testing::GetPair(property.GetValue()), SPair{}) << "no target yet";
    EXPECT_EQ(applied.GetCount(), 0);

    handler.Connect(&property, nullptr);
    EXPECT_FALSE(handler.IsWatching()) << "connecting drops the earlier watch";
    EXPECT_EQ(state->liveRegistrations, 0);
    // The same value can be handed over again after its state has finished once. It is watched
    // afresh, and the next finish delivers 3 and 4.
    handler.Execute(&loading);
    state->Finish(CPairValue(3, 4));
    EXPECT_EQ(Testing::GetPair(property.GetValue()), (SPair{3, 4}));
    EXPECT_EQ(applied.GetCount(), 1);

    handler.Disconnect();
    EXPECT_FALSE(handler.IsWatching());
    handler.Execute(&loading);
    // The value finishes with 5 and 6 after the target was dropped, so the property keeps 3 and 4
    // and the count stays at 1.
    state->Finish(CPairValue(5, 6));
    EXPECT_EQ(Testing::GetPair(property.GetValue()), (SPair{3, 4})) << "forgotten target";
    EXPECT_EQ(applied.GetCount(), 1);
}

} // namespace
} // namespace Mirren::DataModel
