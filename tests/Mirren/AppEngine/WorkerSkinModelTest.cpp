// The worker model runs on its own loop: enabling is asynchronous, disconnecting waits for the
// disable to run there (or runs it at once from the loop itself), a worker never enabled runs
// nothing there, and timers of its model tick there.
#include "Mirren/AppEngine/WorkerSkinModel.h"

#include "Mirren/System/Event.h"
#include "Mirren/System/TimerProvider.h"

#include "SkinModelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using Testing::CJournal;

// Runs a function each time it is executed.
template<class Function>
class TFunctionCommand final : public Core::ICommand
{
public:
    explicit TFunctionCommand(Function function) : function(std::move(function)) {}
    void Execute() override { function(); }

private:
    Function function;
};

// Records the threads its event notified it on, and lets a waiter know of each notification.
class CThreadRecorder final : public Core::ICommand
{
public:
    void Execute() override
    {
        {
            const std::lock_guard<std::mutex> guard(mutex);
            threads.push_back(std::this_thread::get_id());
        }
        notified.Set();
    }

    [[nodiscard]] std::vector<std::thread::id> GetThreads()
    {
        const std::lock_guard<std::mutex> guard(mutex);
        return threads;
    }

    System::CEvent notified{false};

private:
    std::mutex mutex;
    std::vector<std::thread::id> threads;
};

// The id of the worker's loop thread, asked on that thread.
std::thread::id LoopThreadOf(CWorkerSkinModel& worker)
{
    std::thread::id id;
    TFunctionCommand ask([&id] { id = std::this_thread::get_id(); });
    EXPECT_TRUE(worker.GetModel().GetThreadInvoker()->InvokeAndWait(&ask, false));
    return id;
}

// A started worker whose enabled-changed event the recorder follows.
class WorkerSkinModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        worker.GetModel().GetEnabledChangedEvent().AddListener(recorder);
        ASSERT_TRUE(worker.Start());
        loopThread = LoopThreadOf(worker);
    }
    void TearDown() override
    {
        worker.Disconnect();
        worker.GetModel().GetEnabledChangedEvent().RemoveListener(recorder);
    }

    CThreadRecorder recorder;
    CWorkerSkinModel worker;
    std::thread::id loopThread;
};

TEST_F(WorkerSkinModelTest, EnableReturnsAtOnceAndTheModelIsEnabledOnTheLoopThread)
{

    // The loop is held in a command, so Enable can only return without waiting for it.
    System::CEvent gate(false);
    TFunctionCommand hold([&gate] { EXPECT_TRUE(gate.Wait(-1)); });
    ASSERT_TRUE(worker.GetModel().GetThreadInvoker()->Post(&hold, false));
    worker.Enable();
    EXPECT_TRUE(recorder.GetThreads().empty());
    gate.Set();

    ASSERT_TRUE(recorder.notified.Wait(-1));
    EXPECT_EQ(recorder.GetThreads(), std::vector<std::thread::id>{loopThread});
    EXPECT_TRUE(worker.GetModel().IsEnabled());
}

TEST_F(WorkerSkinModelTest, DisconnectReturnsOnceTheDisableRanOnTheLoopThread)
{
    worker.Enable();
    ASSERT_TRUE(recorder.notified.Wait(-1));

    worker.Disconnect();
    EXPECT_FALSE(worker.GetModel().IsEnabled());
    EXPECT_EQ(recorder.GetThreads(), (std::vector<std::thread::id>{loopThread, loopThread}));
}

TEST_F(WorkerSkinModelTest, DisconnectFromACommandOnTheLoopThreadRunsAtOnce)
{
    worker.Enable();
    bool wasEnabledBefore = false;
    bool isEnabledAfter = true;
    TFunctionCommand disconnect(
        [&]
        {
            wasEnabledBefore = worker.GetModel().IsEnabled();
            worker.Disconnect();
            isEnabledAfter = worker.GetModel().IsEnabled();
        });
    // Queued after the enable, so it finds the model enabled.
    ASSERT_TRUE(worker.GetModel().GetThreadInvoker()->InvokeAndWait(&disconnect, false));
    EXPECT_TRUE(wasEnabledBefore);
    EXPECT_FALSE(isEnabledAfter);
}

TEST(WorkerSkinModelDestructionTest, AWorkerNeverEnabledRunsNothingOnItsThread)
{
    CJournal journal;
    CThreadRecorder recorder;
    Testing::CJournalLink link(journal, "link");
    {
        CWorkerSkinModel worker;
        worker.GetModel().GetEnabledChangedEvent().AddListener(recorder);
        worker.GetModel().AddDisconnectAndPause(&link, false);
        ASSERT_TRUE(worker.Start());
    }
    EXPECT_TRUE(recorder.GetThreads().empty());
    EXPECT_EQ(journal, (CJournal{"link pause", "link disconnect"}))
        << "paused when added, disconnected when the model went on this thread";
}

TEST_F(WorkerSkinModelTest, ATimerOfTheModelsTimerProviderTicksOnTheLoopThread)
{
    CThreadRecorder tick;
    System::ITimerProvider* const timers = worker.GetModel().GetTimerProvider();
    ASSERT_TRUE(timers->AddTimer(1, &tick));
    ASSERT_TRUE(tick.notified.Wait(-1));
    timers->RemoveTimer(&tick, false);
    EXPECT_EQ(tick.GetThreads().front(), loopThread);
}

} // namespace
} // namespace Mirren::AppEngine
