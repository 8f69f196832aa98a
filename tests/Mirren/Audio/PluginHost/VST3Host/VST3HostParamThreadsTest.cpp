// Hosted VST3 parameters written from other threads than the main one: writes wait for the main
// thread, and gestures from two threads keep their flag and events in step.
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostParamsAdapter.h"

#include "Mirren/Audio/Plugin/ThreadUpdateNotifier.h"
#include "tests/Mirren/Audio/Plugin/CountingCommand.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/ControllerDouble.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace
{

using Mirren::Audio::Plugin::Testing::CCountingCommand;
using Mirren::Audio::VST3Host::CVST3HostParamAdapter;
using Mirren::Audio::VST3Host::CVST3HostParamsAdapter;
using Mirren::Audio::VST3Host::Testing::CControllerDouble;
using Mirren::Audio::VST3Host::Testing::SControllerParameter;

// The thread that builds it is the main thread.
class CMainThreadNotifier : public Mirren::Audio::Plugin::IThreadUpdateNotifier
{
public:
    // Answers for the calling thread, so a test body that builds the notifier counts as main and
    // the std::thread it starts does not.
    [[nodiscard]] bool IsMainThread() const override
    {
        return std::this_thread::get_id() == mainThread;
    }
    // Only counts the request and posts nothing, so waiting values move on only when a test calls
    // PublishPendingValues itself.
    void SetUpdatePending() override { ++requests; }
    [[nodiscard]] bool IsReplacingValues() const override { return false; }

    // Atomic because the audio thread raises it through SetUpdatePending.
    std::atomic<int> requests{0};

private:
    const std::thread::id mainThread = std::this_thread::get_id();
};

// The parameter is automatable, so the collection shows it at index 0. The tests compare plain and
// normalized values directly, which needs a record whose default range maps them one to one.
std::vector<SControllerParameter> OneParameter(double normalized)
{
    SControllerParameter parameter;
    parameter.id = 11;
    parameter.flags = Steinberg::Vst::ParameterInfo::kCanAutomate;
    parameter.normalized = normalized;
    return {parameter};
}

TEST(VST3HostParamThreadsTest, AudioThreadWritesWaitForTheMainThread)
{
    const struct
    {
        std::vector<double> written;
        // The last element of written, expected from every reader and as the single write the
        // controller gets.
        double published;
    } kCases[] = {
        {{0.2, 0.6, 0.9}, 0.9},
        // Back to the controller's own value while a write waits: that value is the last word.
        {{0.2, 0.5}, 0.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.published);
        // Starts at 0.5, the value the second case ends on. Comparing that last write with the
        // controller instead of the waiting 0.2 would drop it and publish 0.2.
        CControllerDouble controller(OneParameter(0.5));
        CVST3HostParamsAdapter collection(&controller);
        CMainThreadNotifier notifier;
        collection.SetUpdateNotifier(&notifier);
        CVST3HostParamAdapter& param = collection.GetParamAdapter(0);
        CCountingCommand changed;
        param.GetValueChangedEvent().AddListener(changed);

        std::thread audio([&] {
            for (const double value : c.written)
                param.SetValue(value);
        });
        // Joining first makes the checks below deterministic: all writes are done and none has
        // been published.
        audio.join();
        EXPECT_TRUE(controller.TakeWrites().empty());
        // At least one, not one per write, since a request may cover several waiting values.
        EXPECT_GE(notifier.requests.load(), 1);
        // Listeners hear each write at once, before any publishing: 3 for the first case, 2 for
        // the second.
        EXPECT_EQ(changed.Take(), static_cast<int>(c.written.size()));
        EXPECT_DOUBLE_EQ(collection.GetNormalizedValue(0), c.published);
        // Read before the main thread gives it on: the value written, not the older one.
        EXPECT_DOUBLE_EQ(param.GetValue(), c.published);

        // The plug-in echoes the published value: listeners heard of it when it was written.
        controller.EchoEditsTo(&collection);
        // Several waiting writes collapse into one: 0.2, 0.6, 0.9 reach the controller as 0.9
        // alone.
        collection.PublishPendingValues();
        const auto writes = controller.TakeWrites();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_DOUBLE_EQ(writes[0].normalized, c.published);
        EXPECT_EQ(writes[0].thread, std::this_thread::get_id());
        EXPECT_EQ(changed.Take(), 0);
        // The first call used up the waiting value, so a second one has nothing to write.
        collection.PublishPendingValues();
        EXPECT_TRUE(controller.TakeWrites().empty());
        param.GetValueChangedEvent().RemoveListener(changed);
    }
}

TEST(VST3HostParamThreadsTest, PublishingWhileTheAudioThreadWritesEndsOnItsLastValue)
{
    CControllerDouble controller(OneParameter(0.0));
    CVST3HostParamsAdapter collection(&controller);
    // The echo comes back during publishing while the audio thread goes on writing, so an echoed
    // older value must not displace a newer one that waits.
    controller.EchoEditsTo(&collection);
    CMainThreadNotifier notifier;
    collection.SetUpdateNotifier(&notifier);
    CVST3HostParamAdapter& param = collection.GetParamAdapter(0);
    constexpr int kWrites = 2000;
    std::atomic<bool> isDone{false};
    std::thread audio([&] {
        // Counts from 1 to kWrites, so the first value already differs from the controller's 0.0
        // and the last is 2000 / 2000, exactly 1.0.
        for (int step = 1; step <= kWrites; ++step)
            param.SetValue(static_cast<double>(step) / kWrites);
        isDone = true;
    });
    while (!isDone.load())
        collection.PublishPendingValues();
    audio.join();
    // Needed after the join: the last write can land after the loop's final publish and before
    // isDone is seen, and would otherwise still be waiting.
    collection.PublishPendingValues();
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(11), 1.0);
    // How many writes arrive depends on scheduling, so only their thread is checked.
    for (const auto& write : controller.TakeWrites())
        EXPECT_EQ(write.thread, std::this_thread::get_id());
}

TEST(VST3HostParamThreadsTest, GesturesFromTwoThreadsKeepTheFlagConsistent)
{
    CControllerDouble controller(OneParameter(0.0));
    CVST3HostParamsAdapter collection(&controller);
    CVST3HostParamAdapter& param = collection.GetParamAdapter(0);
    CCountingCommand began;
    CCountingCommand ended;
    param.GetBeginCaptureEvent().AddListener(began);
    param.GetEndCaptureEvent().AddListener(ended);
    constexpr int kGestures = 2000;
    // Releases both threads together, so that their loops overlap instead of running one after the
    // other.
    std::latch start(2);
    std::thread beginner([&] {
        start.arrive_and_wait();
        for (int step = 0; step < kGestures; ++step)
            param.BeginCapture();
    });
    std::thread ender([&] {
        start.arrive_and_wait();
        for (int step = 0; step < kGestures; ++step)
            param.EndCapture();
    });
    beginner.join();
    ender.join();
    const int begins = began.Take();
    const int ends = ended.Take();
    // The first BeginCapture finds no open gesture whatever the interleaving, so it must raise an
    // event.
    EXPECT_GE(begins, 1);
    // Begins and ends alternate: one more begin exactly when a gesture is open.
    EXPECT_EQ(begins - ends, param.IsCaptured() ? 1 : 0);
    // The commands are declared after the collection and so destroyed before it; they have to
    // leave its events first.
    param.GetBeginCaptureEvent().RemoveListener(began);
    param.GetEndCaptureEvent().RemoveListener(ended);
}

} // namespace
