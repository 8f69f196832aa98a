// A VST3 plug-in that reports changes of its own parameter from inside its blocks: the processor
// hands them to the hosted parameter on the audio thread, where a polled mapping link and a
// polled change notifier only mark them (no post, no allocation, no lock wait; watched by the
// real-time watch when it is loaded), and the GUI thread's delivery runs their work once. A
// plug-in that switches its own bypass there is followed without a call of its controller.
#include "Mirren/Audio/PluginHost/VST3Host/VST3AudioProcessor.h"

#include "ControllerDouble.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/PluginHost/MappedParameter.h"
#include "Mirren/Audio/PluginHost/PluginChangeNotifier.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "PluginDouble.h"
#include "ProcessorTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/SlotTestDoubles.h"
#include "tests/Support/RealTimeWatchTestSupport.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace Mirren::Audio::VST3Host
{
namespace
{

constexpr int kHostedEventsBlocks = 200;
constexpr Steinberg::Vst::SpeakerArrangement kHostedEventsStereo = 0x3;
constexpr Steinberg::Vst::ParamID kBypassId = 20;

// The plug-in reports the normalized value of parameter id as an output change of every block
// with samples.
void ReportFromBlocks(Testing::CPluginDouble& plugin, Steinberg::Vst::ParamID id,
                      double normalized)
{
    plugin.isRecording = false;
    plugin.onProcess = [id, normalized](Steinberg::Vst::ProcessData& data)
    {
        if (data.numSamples == 0)
            return;
        Steinberg::int32 index = 0;
        data.outputParameterChanges->addParameterData(id, index)->addPoint(0, normalized, index);
    };
}

// Tells the notifier of every value change of the hosted parameters, as the load action does.
class CHostedValueToNotifier final : public Core::ICommand
{
public:
    explicit CHostedValueToNotifier(PluginHost::CPluginChangeNotifier& notifier)
        : notifier(notifier)
    {
    }
    void Execute() override { notifier.OnPersistentValueChanged(); }

private:
    PluginHost::CPluginChangeNotifier& notifier;
};

// Writes down the value work it runs on the GUI thread.
class CHostedEventsValueRecorder final : public PluginHost::CParameterListener
{
public:
    using CParameterListener::CParameterListener;
    int valueRuns = 0;

protected:
    void ValueChangedOnInvoker() override { ++valueRuns; }
};

class CHostedEventsChangeCount final : public Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

// A plug-in that reports 0.25 for its automatable parameter 10 (plain 0 to maximum) in every
// block, hosted with a GUI thread that the test serves.
struct SReportingPlugin
{
    explicit SReportingPlugin(double maximum) : controller({Parameter(maximum)})
    {
        ReportFromBlocks(plugin, 10, 0.25);
        DSP::CFilterInitConfig setup;
        setup.maxBlockSize = 64;
        processor.Initialize(48000.0, setup);
    }
    static Testing::SControllerParameter Parameter(double maximum)
    {
        Testing::SControllerParameter parameter;
        parameter.id = 10;
        parameter.flags = Steinberg::Vst::ParameterInfo::kCanAutomate;
        parameter.maximum = maximum;
        return parameter;
    }

    PluginHost::SlotTesting::CSlotGUIInvoker gui;
    Testing::CPluginDouble plugin{{kHostedEventsStereo}, {kHostedEventsStereo}};
    Testing::CControllerDouble controller;
    CVST3AudioProcessor processor{&plugin, &plugin, &controller, &gui};
};

TEST(VST3HostedEventsWatchTest, OutputParameterChangesInBlocksAreOnlyMarkedUntilTheGUIDelivers)
{
    SReportingPlugin reporting(1.0);
    PluginHost::SlotTesting::CSlotGUIInvoker& gui = reporting.gui;
    CVST3AudioProcessor& processor = reporting.processor;
    ASSERT_NE(processor.GetParameters(), nullptr);
    ASSERT_EQ(processor.GetParameters()->GetCount(), 1);
    PluginHost::HostedParameter& hosted = processor.GetParameters()->GetAt(0);

    DataModel::Objects::CCaptureParam control;
    const PluginHost::CListenMode polled{true, true};
    PluginHost::CMappedParameter link(&gui, &hosted, &control, 0.0, 1.0, polled);
    CHostedEventsValueRecorder recorder(&gui, &hosted, polled);
    CHostedEventsChangeCount change;
    PluginHost::CPluginChangeNotifier notifier(nullptr, &change);
    notifier.Connect(&gui, true);
    CHostedValueToNotifier toNotifier(notifier);
    hosted.GetValueChangedEvent().AddListener(toNotifier);
    hosted.BeginCapture();
    link.DeliverPending();
    ASSERT_TRUE(control.IsCaptured()) << "the control follows the hosted gesture";
    const size_t queued = gui.GetQueuedCount();

    Testing::CTestBlock block(2, 2, 64);
    std::thread::id audioThread;
    Mirren::Testing::RunWatchedBlocksOnAnotherThread(kHostedEventsBlocks,
                                                     [&]
                                                     {
                                                         audioThread = std::this_thread::get_id();
                                                         processor.Process(block.context);
                                                     });
    EXPECT_EQ(gui.CountPostsFrom(audioThread), 0u) << "nothing posted from the blocks";
    EXPECT_EQ(recorder.valueRuns, 0) << "nothing ran on the audio thread";
    EXPECT_EQ(change.runs, 0);
    // The value waits for the GUI thread too: still pending, or taken by the processor's update
    // timer, whose message-loop thread ticks every 20 ms (slow blocks, as under a sanitizer, span
    // a tick) and hands it over as one refresh.
    if (!processor.IsUpdatePending())
    {
        EXPECT_TRUE(gui.WaitForQueuedCount(queued + 1, std::chrono::seconds(5)))
            << "the update timer took the value without handing it to the GUI thread";
    }
    EXPECT_LE(gui.GetQueuedCount(), queued + 1) << "one refresh at the most";

    link.DeliverPending();
    recorder.DeliverPending();
    notifier.DeliverPending();
    EXPECT_EQ(recorder.valueRuns, 1) << "the blocks' changes delivered as one";
    EXPECT_TRUE(control.IsCaptured()) << "the control still follows the hosted gesture";
    EXPECT_EQ(change.runs, 1) << "one change for the blocks";

    hosted.GetValueChangedEvent().RemoveListener(toNotifier);
    hosted.EndCapture();
    link.Detach();
    recorder.Detach();
    notifier.Disconnect();
    gui.DiscardAll();
    processor.StopProcessing();
}

// The values the plug-in reports reach its controller on the GUI thread alone: the blocks call
// no function of the controller (the plain value of a parameter of 0 to 200 included), and the
// hosted parameter answers the reported value meanwhile.
TEST(VST3HostedEventsWatchTest, OutputParameterChangesReachTheControllerOnTheGUIThreadOnly)
{
    SReportingPlugin reporting(200.0);
    PluginHost::SlotTesting::CSlotGUIInvoker& gui = reporting.gui;
    Testing::CControllerDouble& controller = reporting.controller;
    CVST3AudioProcessor& processor = reporting.processor;
    PluginHost::HostedParameter& hosted = processor.GetParameters()->GetAt(0);

    Testing::CTestBlock block(2, 2, 64);
    Mirren::Testing::RunWatchedBlocksOnAnotherThread(kHostedEventsBlocks,
                                                     [&]
                                                     {
                                                         controller.CountCallsFrom(
                                                             std::this_thread::get_id());
                                                         processor.Process(block.context);
                                                     });
    EXPECT_EQ(controller.GetCountedCalls(), 0) << "no controller call on the audio thread";
    EXPECT_EQ(controller.getParamNormalized(10), 0.0);
    EXPECT_EQ(hosted.GetValue(), 50.0) << "the reported value while it waits";

    ASSERT_TRUE(gui.WaitAndRunAll(std::chrono::seconds(20))) << "the refresh is posted";
    const std::vector<Testing::SNormalizedWrite> writes = controller.TakeWrites();
    ASSERT_EQ(writes.size(), 1u) << "the blocks' reports given once";
    EXPECT_EQ(writes[0].id, 10u);
    EXPECT_EQ(writes[0].normalized, 0.25);
    EXPECT_EQ(writes[0].thread, std::this_thread::get_id());
    EXPECT_EQ(hosted.GetValue(), 50.0);

    gui.DiscardAll();
    processor.StopProcessing();
}

// A plug-in that switches its own bypass parameter from inside its blocks, with a GUI thread
// that the blocks' writes wait for: the processor follows the switch on the audio thread from
// the value the blocks gave, while the controller does not hold it yet.
TEST(VST3HostedEventsWatchTest, APluginBypassingItselfInItsBlocksIsBypassed)
{
    PluginHost::SlotTesting::CSlotGUIInvoker gui;
    Testing::CPluginDouble plugin({kHostedEventsStereo}, {kHostedEventsStereo});
    ReportFromBlocks(plugin, kBypassId, 1.0);
    Testing::SControllerParameter parameter;
    parameter.id = kBypassId;
    parameter.stepCount = 1;
    parameter.flags =
        Steinberg::Vst::ParameterInfo::kCanAutomate | Steinberg::Vst::ParameterInfo::kIsBypass;
    Testing::CControllerDouble controller({parameter});
    CVST3AudioProcessor processor(&plugin, &plugin, &controller, &gui);
    DSP::CFilterInitConfig setup;
    setup.maxBlockSize = 64;
    processor.Initialize(48000.0, setup);
    Testing::CCountingListener bypassChanges;
    processor.GetBypassChangedEvent()->AddListener(bypassChanges);
    ASSERT_FALSE(processor.IsBypassed());

    Testing::CTestBlock block(2, 2, 64);
    Mirren::Testing::RunWatchedBlocksOnAnotherThread(kHostedEventsBlocks,
                                                     [&] { processor.Process(block.context); });
    EXPECT_TRUE(processor.IsBypassed()) << "the plug-in's own switch is followed";
    EXPECT_EQ(bypassChanges.count.load(), 1);
    EXPECT_EQ(controller.getParamNormalized(kBypassId), 0.0)
        << "the controller gets the value on the GUI thread only";

    processor.GetBypassChangedEvent()->RemoveListener(bypassChanges);
    gui.DiscardAll();
    processor.StopProcessing();
}

} // namespace
} // namespace Mirren::Audio::VST3Host
