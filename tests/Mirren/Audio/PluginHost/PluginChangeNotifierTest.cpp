/*
 * Checks how a hosted plug-in's gestures and value changes become runs of one change command, and
 * whether each run happens under the lock and on the GUI thread. The command double notes the
 * lock's depth and its thread as it runs, so a plain change can be told from a commit afterwards.
 * Gestures raised on a second thread leave their work in the invoker until RunAll, while those
 * raised on the test's own thread act at once. A notifier connected as polled posts nothing from
 * the second thread and waits for DeliverPending instead.
 */
#include "Mirren/Audio/PluginHost/PluginChangeNotifier.h"
#include "tests/Mirren/Audio/PluginHost/SlotTestDoubles.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Lock.h"
#include "Mirren/System/ThreadInvoker.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using CChangeNotifierGUIInvoker = SlotTesting::CSlotGUIInvoker;

// Locks nothing and only counts its nesting, so a command can tell whether it runs inside the lock
// and a test can see that each Lock had its Unlock. The count is a plain int, so just one thread
// at a time may use it.
class CChangeNotifierLockDepth final : public Core::ILock
{
public:
    void Lock() override { ++depth; }
    void Unlock() override { --depth; }
    int depth = 0;
};

struct SChangeRun
{
    bool isLocked = false;
    bool isOnGUIThread = false;
};

// Takes the thread it is made on for the GUI thread, so it has to be made on the test's own
// thread. It refers to the lock, which must outlive it.
class CChangeNotifierRecorder final : public Core::ICommand
{
public:
    explicit CChangeNotifierRecorder(const CChangeNotifierLockDepth& lock) : lock(lock) {}

    void Execute() override
    {
        // A depth above zero means that the notifier holds the lock around this very call, which
        // is the mark of a commit.
        runs.push_back({lock.depth > 0, std::this_thread::get_id() == guiThread});
    }

    [[nodiscard]] int CountLocked() const
    {
        int count = 0;
        for (const SChangeRun& run : runs)
            count += run.isLocked ? 1 : 0;
        return count;
    }

    std::vector<SChangeRun> runs;

private:
    const CChangeNotifierLockDepth& lock;
    const std::thread::id guiThread = std::this_thread::get_id();
};

// One gesture of the hosted plug-in, raised on a thread of its own.
void RaiseGestureOnAnotherThread(CPluginChangeNotifier& notifier, int valueChanges)
{
    std::thread plugin(
        [&]
        {
            notifier.OnGestureBegun();
            for (int i = 0; i < valueChanges; ++i)
                notifier.OnPersistentValueChanged();
            notifier.OnGestureEnded();
        });
    // Joined here because the lambda refers to this function's arguments, and so that callers can
    // look at the queue and the gesture count at once.
    plugin.join();
}

class PluginChangeNotifierTest : public ::testing::Test
{
protected:
    CChangeNotifierGUIInvoker invoker;
    CChangeNotifierLockDepth lock;
    CChangeNotifierRecorder change{lock};
    // Declared last because it holds pointers to the lock and the command: members are destroyed
    // in reverse order, so it goes before them.
    std::unique_ptr<CPluginChangeNotifier> notifier =
        std::make_unique<CPluginChangeNotifier>(&lock, &change);
};

// Undo tracking is on without being asked for. The gestures with 3, 1 and 2 changes give two runs
// each, one outside and one under the lock, and the gesture with 0 gives none: 6 runs in all.
TEST_F(PluginChangeNotifierTest,
       WithUndoTrackingEveryGestureThatChangedSomethingCommitsUnderTheLock)
{
    notifier->Connect(&invoker);
    // Changes per gesture, and whether the gesture is committed.
    const std::vector<std::pair<int, bool>> gestures = {
        {3, true}, {0, false}, {1, true}, {2, true}};
    for (const auto& [valueChanges, isCommitted] : gestures)
    {
        SCOPED_TRACE(valueChanges);
        const int lockedBefore = change.CountLocked();
        const std::size_t runsBefore = change.runs.size();
        RaiseGestureOnAnotherThread(*notifier, valueChanges);
        EXPECT_EQ(change.runs.size(), runsBefore) << "nothing runs on the plug-in's thread";
        invoker.RunAll();
        EXPECT_EQ(change.CountLocked() - lockedBefore, isCommitted ? 1 : 0);
        // The commit has cleared the pending mark, so the first change of the next gesture is told
        // again.
        EXPECT_FALSE(notifier->IsChangePending());
        EXPECT_EQ(notifier->GetGestureCount(), 0);
    }
    // Each changing gesture: the first change tells the GUI at once, the end commits under the
    // lock; every run on the GUI thread.
    ASSERT_EQ(change.runs.size(), 6U);
    for (const SChangeRun& run : change.runs)
        EXPECT_TRUE(run.isOnGUIThread);
    EXPECT_EQ(lock.depth, 0);
}

// Polled by its owner's GUI tick: off the GUI thread the notifier only marks its work, and the
// delivery runs the change, then the commit under the lock; a reset or a disconnection forgets
// what was marked.
TEST_F(PluginChangeNotifierTest, APolledNotifierOnlyMarksOffTheGUIThreadUntilItsDelivery)
{
    notifier->Connect(&invoker, true);
    // Counted after connecting, so the check below holds whatever Connect itself may have queued.
    const std::size_t queued = invoker.GetQueuedCount();
    RaiseGestureOnAnotherThread(*notifier, 2);
    RaiseGestureOnAnotherThread(*notifier, 1);
    EXPECT_EQ(invoker.GetQueuedCount(), queued) << "nothing posted from the plug-in's thread";
    // Running the invoker brings nothing either: delivery rests on DeliverPending alone.
    invoker.RunAll();
    EXPECT_TRUE(change.runs.empty());
    notifier->DeliverPending();
    ASSERT_EQ(change.runs.size(), 2U) << "the gestures of one tick: one change, one commit";
    EXPECT_FALSE(change.runs[0].isLocked);
    EXPECT_TRUE(change.runs[1].isLocked);
    EXPECT_FALSE(notifier->IsChangePending());
    notifier->DeliverPending();
    EXPECT_EQ(change.runs.size(), 2U) << "delivered once";

    const std::vector<std::function<void(CPluginChangeNotifier&)>> forgettings = {
        [](CPluginChangeNotifier& forgetting) { forgetting.Reset(); },
        [this](CPluginChangeNotifier& forgetting)
        {
            forgetting.Disconnect();
            // Connected as polled again, so a mark that survived the disconnection would be
            // delivered below and noticed.
            forgetting.Connect(&invoker, true);
        }};
    for (const auto& forget : forgettings)
    {
        // Marks new work in each pass, so there is something to forget.
        RaiseGestureOnAnotherThread(*notifier, 1);
        forget(*notifier);
        notifier->DeliverPending();
        EXPECT_EQ(change.runs.size(), 2U);
    }
    EXPECT_EQ(lock.depth, 0);
}

// Three gestures of two changes each run the command once. Without undo tracking the end of a
// gesture neither commits nor clears the pending mark, so the five changes after the first stay
// silent.
TEST_F(PluginChangeNotifierTest, WithoutUndoTrackingTheFirstChangeIsToldOnceUntilReset)
{
    notifier->Connect(&invoker);
    notifier->SetUndoTracking(false);
    for (int gesture = 0; gesture < 3; ++gesture)
    {
        RaiseGestureOnAnotherThread(*notifier, 2);
        invoker.RunAll();
    }
    ASSERT_EQ(change.runs.size(), 1U);
    EXPECT_FALSE(change.runs[0].isLocked);
    EXPECT_TRUE(change.runs[0].isOnGUIThread);
    EXPECT_TRUE(notifier->IsChangePending());

    // Clears the pending mark, which makes the next change a first one again.
    notifier->Reset();
    RaiseGestureOnAnotherThread(*notifier, 1);
    invoker.RunAll();
    EXPECT_EQ(change.runs.size(), 2U);
}

TEST_F(PluginChangeNotifierTest, NestedGesturesCommitOnceAtTheLastEndAndAnUnmatchedEndStaysAtZero)
{
    notifier->Connect(&invoker);
    // If this end took the count to -1, the two beginnings below would bring it to 1 only, and the
    // first of their ends would already reach zero and commit too early.
    notifier->OnGestureEnded();
    EXPECT_EQ(notifier->GetGestureCount(), 0);

    notifier->OnGestureBegun();
    notifier->OnGestureBegun();
    notifier->OnPersistentValueChanged();
    notifier->OnGestureEnded();
    EXPECT_EQ(notifier->GetGestureCount(), 1);
    EXPECT_EQ(change.CountLocked(), 0);
    // One gesture is still open, so the change has been told but waits for its commit.
    EXPECT_TRUE(notifier->IsChangePending());
    notifier->OnGestureEnded();
    // On the GUI thread everything runs at once: the first change, then the commit.
    ASSERT_EQ(change.runs.size(), 2U);
    EXPECT_FALSE(change.runs[0].isLocked);
    EXPECT_TRUE(change.runs[1].isLocked);
    EXPECT_EQ(invoker.GetQueuedCount(), 0U);
}

// The notifier is never connected here. As no commit follows the gesture's end, the change stays
// pending.
TEST_F(PluginChangeNotifierTest, WithoutAnInvokerAChangeRunsAtOnceAndNothingIsCommitted)
{
    notifier->OnGestureBegun();
    notifier->OnPersistentValueChanged();
    notifier->OnGestureEnded();
    ASSERT_EQ(change.runs.size(), 1U);
    EXPECT_FALSE(change.runs[0].isLocked);
    EXPECT_TRUE(notifier->IsChangePending());
}

TEST_F(PluginChangeNotifierTest, WorkQueuedWhenTheNotifierGoesDoesNothing)
{
    // Deleted, or disconnected, with a change and a commit still queued on the GUI thread.
    const std::vector<std::function<void(std::unique_ptr<CPluginChangeNotifier>&)>> endings = {
        [](std::unique_ptr<CPluginChangeNotifier>& gone) { gone.reset(); },
        [](std::unique_ptr<CPluginChangeNotifier>& gone) { gone->Disconnect(); }};
    for (const auto& end : endings)
    {
        // A notifier of its own for each pass, since one of the endings deletes it.
        auto subject = std::make_unique<CPluginChangeNotifier>(&lock, &change);
        subject->Connect(&invoker);
        RaiseGestureOnAnotherThread(*subject, 1);
        // One entry for the first change and one for the commit at the gesture's end.
        EXPECT_EQ(invoker.GetQueuedCount(), 2U);
        end(subject);
        // The queued work outlives the notifier's connection, or the notifier itself. It has to
        // leave the queue without running the command or reaching into a deleted object.
        invoker.RunAll();
        EXPECT_TRUE(change.runs.empty());
        EXPECT_EQ(invoker.GetQueuedCount(), 0U);
    }
}

// Both gestures have their work in the queue when the invoker runs, but only the second may run
// the command: one change and one commit, 2 runs and not 4.
TEST_F(PluginChangeNotifierTest, ReconnectedNotifierPostsAgainAndOldWorkStaysSilent)
{
    notifier->Connect(&invoker);
    RaiseGestureOnAnotherThread(*notifier, 1);
    notifier->Disconnect();
    // Clears the pending mark, so the second gesture's change counts as a first one.
    notifier->Reset();
    notifier->Connect(&invoker);
    RaiseGestureOnAnotherThread(*notifier, 1);
    invoker.RunAll();
    ASSERT_EQ(change.runs.size(), 2U);
    EXPECT_FALSE(change.runs[0].isLocked);
    EXPECT_TRUE(change.runs[1].isLocked);
}

} // namespace
} // namespace Mirren::Audio::PluginHost
