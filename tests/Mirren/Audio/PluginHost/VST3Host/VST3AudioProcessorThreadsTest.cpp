// The hosted VST3 processor's timers on the real shared message-loop thread: changes delivered
// while the host does not process, the activity lock only tried by the idle timer, one GUI
// refresh however many values change, and the thread gone with the last processor. Waits have
// generous deadlines; nothing is asserted about how long anything takes.
#include "Mirren/Audio/PluginHost/VST3Host/VST3AudioProcessor.h"

#include "ControllerDouble.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/Plugin/SharedMessageLoopThread.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostParamsAdapter.h"
#include "Mirren/Core/Command.h"
#include "Mirren/System/ThreadInvoker.h"
#include "PluginDouble.h"
#include "ProcessorTestSupport.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace Mirren::Audio::VST3Host
{
namespace
{
using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ParamID;
using Testing::CPluginDouble;
using Testing::CTestBlock;
using Testing::SControllerParameter;
using Testing::SProcessCall;

constexpr auto kThreadsDeadline = std::chrono::seconds(20);

// The GUI thread of the tests: posted commands wait until the test runs them; the thread it
// stands for is chosen by the test.
class CQueuedGuiThread final : public System::IThreadInvoker
{
public:
    explicit CQueuedGuiThread(std::thread::id thread) : thread(thread) {}

    bool InvokeAndWait(Core::ICommand*, bool) override { return false; }
    bool Post(Core::ICommand* command, bool takeOwnership) override
    {
        const std::lock_guard guard(mutex);
        queue.push_back({command, takeOwnership});
        ++posts;
        changed.notify_all();
        return true;
    }
    bool IsInvokerThread() const override { return std::this_thread::get_id() == thread; }

    [[nodiscard]] bool WaitForPosts(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kThreadsDeadline, [&] { return posts >= count; });
    }
    [[nodiscard]] int GetPosts()
    {
        const std::lock_guard guard(mutex);
        return posts;
    }
    void RunPending()
    {
        std::deque<std::pair<Core::ICommand*, bool>> taken;
        {
            const std::lock_guard guard(mutex);
            taken.swap(queue);
        }
        for (const auto& [command, isOwned] : taken)
        {
            command->Execute();
            if (isOwned)
                delete command;
        }
    }

private:
    const std::thread::id thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<Core::ICommand*, bool>> queue;
    int posts = 0;
};

// Polls a condition that nothing signals; false when the deadline passes first.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kThreadsDeadline;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<SControllerParameter> ThreadParameters(int count)
{
    std::vector<SControllerParameter> parameters(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index)
    {
        parameters[static_cast<size_t>(index)].id = static_cast<ParamID>(100 + index);
        parameters[static_cast<size_t>(index)].flags = ParameterInfo::kCanAutomate;
    }
    return parameters;
}

DSP::CFilterInitConfig ThreadsInitConfig()
{
    DSP::CFilterInitConfig setup;
    setup.maxBlockSize = 64;
    return setup;
}

// A call of no samples that gives parameter id the value.
std::function<bool(const SProcessCall&)> ZeroLengthCallWith(ParamID id, double value)
{
    return [id, value](const SProcessCall& call) {
        if (call.numSamples != 0)
            return false;
        for (const auto& [pointId, offset, pointValue] : call.points)
        {
            if (pointId == id && pointValue == value)
                return true;
        }
        return false;
    };
}

class VST3AudioProcessorThreadsTest : public ::testing::Test
{
protected:
    CPluginDouble plugin{{0x3}, {0x3}};
    Testing::CControllerDouble controller{ThreadParameters(1)};
    // The test's own thread is the GUI thread.
    CQueuedGuiThread guiThread{std::this_thread::get_id()};
    CVST3AudioProcessor processor{&plugin, &plugin, &controller, &guiThread};
    CTestBlock block{2, 2, 64};

    void SetUp() override
    {
        processor.Initialize(48000.0, ThreadsInitConfig());
        processor.Process(block.context);
        (void)plugin.TakeCalls();
    }

    // A change made on the GUI thread after the host stopped processing arrives in a call of no
    // samples.
    [[nodiscard]] bool ChangeAndWaitForDelivery(double value)
    {
        processor.GetHostedParameters().GetParamAdapter(0).SetValue(value);
        return plugin.WaitForCall(ZeroLengthCallWith(100, value));
    }
};

TEST_F(VST3AudioProcessorThreadsTest, AChangeFromTheGuiReachesThePluginWhileTheHostDoesNotProcess)
{
    ASSERT_TRUE(ChangeAndWaitForDelivery(0.75));
    const std::vector<SProcessCall> calls = plugin.TakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(calls.back().hasNullChannels);
    EXPECT_TRUE(calls.back().hasContext);
    EXPECT_EQ(calls.back().context.sampleRate, 48000.0);
    EXPECT_FALSE(plugin.HasOverlapped());
}

TEST_F(VST3AudioProcessorThreadsTest, TheIdleTimerGivesUpWhileABlockRuns)
{
    // The host has stopped: the idle timer now makes calls of its own.
    ASSERT_TRUE(ChangeAndWaitForDelivery(0.25));
    (void)plugin.TakeCalls();

    plugin.CloseGate();
    std::thread audio([&] { processor.Process(block.context); });
    ASSERT_TRUE(plugin.WaitAtGate());
    processor.GetHostedParameters().GetParamAdapter(0).SetValue(0.5);
    const int busyBefore = processor.GetBusyIdleTicks();
    EXPECT_TRUE(WaitUntil([&] { return processor.GetBusyIdleTicks() > busyBefore; }));
    plugin.OpenGate();
    audio.join();

    // While the block ran the plug-in saw nothing else; the change came afterwards.
    const std::vector<SProcessCall> during = plugin.TakeCalls();
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].numSamples, 64);
    EXPECT_TRUE(plugin.WaitForCall(ZeroLengthCallWith(100, 0.5)));
    EXPECT_FALSE(plugin.HasOverlapped());
}

TEST(VST3AudioProcessorThreadsRefreshTest, OneRefreshIsQueuedHoweverManyValuesChange)
{
    constexpr int kParameters = 40;
    CPluginDouble plugin{{0x3}, {0x3}};
    Testing::CControllerDouble controller{ThreadParameters(kParameters)};
    // A GUI thread that is none of the test's: every write waits for the refresh.
    std::thread other([] {});
    CQueuedGuiThread guiThread{other.get_id()};
    other.join();
    CVST3AudioProcessor processor{&plugin, &plugin, &controller, &guiThread};
    CVST3HostParamsAdapter& parameters = processor.GetHostedParameters();

    for (int index = 0; index < kParameters; ++index)
        parameters.GetParamAdapter(index).SetValue(0.25);
    ASSERT_TRUE(guiThread.WaitForPosts(1));
    for (int index = 0; index < kParameters; ++index)
        parameters.GetParamAdapter(index).SetValue(0.5);
    // The update timer has seen the later writes, and found the refresh still queued.
    ASSERT_TRUE(WaitUntil([&] { return !processor.IsUpdatePending(); }));
    EXPECT_EQ(guiThread.GetPosts(), 1);
    EXPECT_TRUE(controller.TakeWrites().empty());

    guiThread.RunPending();
    std::map<ParamID, double> lastWritten;
    for (const Testing::SNormalizedWrite& write : controller.TakeWrites())
        lastWritten[write.id] = write.normalized;
    ASSERT_EQ(lastWritten.size(), static_cast<size_t>(kParameters));
    for (const auto& [id, normalized] : lastWritten)
        EXPECT_EQ(normalized, 0.5) << id;
}

// Without a GUI thread the update timer gives the controller the values that the plug-in's
// blocks reported; the block itself never calls the controller.
TEST(VST3AudioProcessorThreadsRefreshTest, WithoutAGuiThreadTheTimerGivesTheControllerOutputValues)
{
    CPluginDouble plugin{{0x3}, {0x3}};
    plugin.onProcess = [](Steinberg::Vst::ProcessData& data) {
        if (data.numSamples == 0)
            return;
        Steinberg::int32 index = 0;
        data.outputParameterChanges->addParameterData(100, index)->addPoint(0, 0.25, index);
    };
    Testing::CControllerDouble controller{ThreadParameters(1)};
    CVST3AudioProcessor processor{&plugin, &plugin, &controller, nullptr};
    processor.Initialize(48000.0, ThreadsInitConfig());
    CTestBlock block{2, 2, 64};
    controller.CountCallsFrom(std::this_thread::get_id());
    processor.Process(block.context);
    EXPECT_EQ(controller.GetCountedCalls(), 0);
    controller.CountCallsFrom(std::thread::id());

    ASSERT_TRUE(WaitUntil([&] { return controller.getParamNormalized(100) == 0.25; }));
    EXPECT_FALSE(processor.GetHostedParameters().GetParamAdapter(0).IsWritePending());
}

TEST(VST3AudioProcessorThreadsLifetimeTest, TheLastProcessorToGoDeletesTheSharedThread)
{
    ASSERT_EQ(Plugin::CSharedMessageLoopThread::GetUseCount(), 0);
    CPluginDouble first{{0x3}, {0x3}};
    CPluginDouble second{{0x3}, {0x3}};
    auto firstProcessor = std::make_unique<CVST3AudioProcessor>(&first, &first, nullptr, nullptr);
    auto secondProcessor =
        std::make_unique<CVST3AudioProcessor>(&second, &second, nullptr, nullptr);
    EXPECT_EQ(Plugin::CSharedMessageLoopThread::GetUseCount(), 2);
    firstProcessor->Shutdown();
    firstProcessor->Shutdown();
    firstProcessor.reset();
    EXPECT_EQ(Plugin::CSharedMessageLoopThread::GetUseCount(), 1);
    EXPECT_EQ(first.GetReferenceCount(), 1);
    secondProcessor.reset();
    EXPECT_EQ(Plugin::CSharedMessageLoopThread::GetUseCount(), 0);
    EXPECT_EQ(second.GetReferenceCount(), 1);
}

} // namespace
} // namespace Mirren::Audio::VST3Host
