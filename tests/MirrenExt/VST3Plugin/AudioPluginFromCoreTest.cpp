// The built-in plug-in over the same internals as the VST3 adapter: it processes like the VST3
// path, maps the caller's streams onto the selected configuration, merges looped-back events
// with the caller's, and its bypass is the plug-in's own "Bypass" parameter.
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/AudioPluginInternals.h"
#include "Mirren/Audio/Plugin/AudioPluginPresets.h"
#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/PerformanceCounter.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "tests/Mirren/Audio/Plugin/CountingCommand.h"
#include "tests/MirrenExt/VST3Plugin/VST3PlugFixture.h"
#include "tests/Support/PluginGUIDouble.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace MirrenExt::VST3Plugin
{
namespace
{
namespace DSP = Mirren::Audio::DSP;
namespace Plugin = Mirren::Audio::Plugin;

constexpr int kBlock = 64;
constexpr int kBlocks = 4;
constexpr int kGain = 1;

// Caller-side streams over plain vectors.
struct CCallerStreams
{
    CCallerStreams(int count, int samples)
        : data(static_cast<size_t>(count), std::vector<float>(static_cast<size_t>(samples)))
    {
        for (auto& channel : data)
            streams.emplace_back(channel.data(), samples);
        vector = std::make_unique<DSP::CAudioStreams>(count, streams.data(), false);
    }
    std::vector<std::vector<float>> data;
    std::vector<DSP::CAudioStream> streams;
    std::unique_ptr<DSP::CAudioStreams> vector;
};

float Signal(int channel, int index)
{
    return 0.4f * std::sin(0.05f * static_cast<float>(index) + static_cast<float>(channel));
}

// The test core with a meter: its "Level" output shows the value the test gives it, as a core
// publishes a reading that changes while blocks flow (a receive filter's latency).
class CMeteringCore final : public Testing::CVST3TestCore
{
public:
    CMeteringCore() : CVST3TestCore(Testing::ETestLayouts::kStereoOnly) {}
    [[nodiscard]] IFilter* Clone() const override { return new CMeteringCore(); }
    [[nodiscard]] const DSP::IConstOutputParamsValues& GetOutputParamsValues() const override
    {
        return outputs;
    }
    std::atomic<double> level{0.0};

protected:
    void UpdateOutputValues() noexcept override { outputs.SetAt(0, level.load()); }

private:
    DSP::CParamsValues outputs{1};
};

class AudioPluginFromCoreTest : public Testing::VST3PlugFixture
{
protected:
    void SetUp() override
    {
        VST3PlugFixture::SetUp();
        Plugin::CAudioPluginInternalsParams params;
        builtInCore = new Testing::CVST3TestCore(Testing::ETestLayouts::kChoice);
        params.core = builtInCore;
        params.packageInfo = &package;
        builtIn = std::make_unique<Plugin::CAudioPluginFromCore>(
            new Plugin::CAudioPluginInternals(params, "SelfBuiltin"), true);
    }
    void TearDown() override
    {
        builtIn.reset();
        VST3PlugFixture::TearDown();
    }
    Plugin::IAudioProcessor& Processor() { return *builtIn->GetAudioProcessor(); }
    void InitializeStereo()
    {
        DSP::CFilterInitConfig setup{true, kMaxBlock, 2, 0, 2, 2, false};
        Processor().Initialize(kRate, setup);
    }

    Testing::CVST3TestCore* builtInCore = nullptr;
    std::unique_ptr<Plugin::CAudioPluginFromCore> builtIn;
};

TEST_F(AudioPluginFromCoreTest, ProcessesLikeTheVST3Path)
{
    Start();
    ASSERT_EQ(plug->GetController().setParamNormalized(kGain, 0.8), Steinberg::kResultOk);
    InitializeStereo();
    Processor().SetInputParamValue(kGain, 1.6);
    CCallerStreams inputs(2, kBlock);
    CCallerStreams outputs(2, kBlock);
    for (int block = 0; block < kBlocks; ++block)
    {
        SCOPED_TRACE(block);
        input.Resize(2, kBlock, 0.0f);
        output.Resize(2, kBlock, 0.0f);
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int index = 0; index < kBlock; ++index)
            {
                const float sample = Signal(channel, block * kBlock + index);
                input.channels[static_cast<size_t>(channel)][static_cast<size_t>(index)] = sample;
                inputs.data[static_cast<size_t>(channel)][static_cast<size_t>(index)] = sample;
            }
        }
        Steinberg::Vst::ProcessData data = MakeBlock(kBlock);
        ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
        DSP::CProcessContext context;
        context.inputs = inputs.vector.get();
        context.outputs = outputs.vector.get();
        context.samplesCount = kBlock;
        Processor().Process(context);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(outputs.data[static_cast<size_t>(channel)],
                      output.channels[static_cast<size_t>(channel)]);
    }
    EXPECT_FLOAT_EQ(outputs.data[1][10], 1.6f * Signal(1, (kBlocks - 1) * kBlock + 10));
}

TEST_F(AudioPluginFromCoreTest, MissingStreamsReadSilenceAndWriteToScratch)
{
    InitializeStereo();
    CCallerStreams inputs(2, kBlock);
    CCallerStreams oneOutput(1, kBlock);
    for (auto& channel : inputs.data)
        channel.assign(kBlock, 0.5f);
    DSP::CProcessContext context;
    context.inputs = inputs.vector.get();
    context.outputs = oneOutput.vector.get();
    context.samplesCount = kBlock;
    Processor().Process(context);
    EXPECT_EQ(oneOutput.data[0], std::vector<float>(kBlock, 0.5f));
    // No inputs at all: the block is silence.
    CCallerStreams outputs(2, kBlock);
    outputs.data[0].assign(kBlock, 9.0f);
    context.inputs = nullptr;
    context.outputs = outputs.vector.get();
    Processor().Process(context);
    EXPECT_EQ(outputs.data[0], std::vector<float>(kBlock, 0.0f));
    // A block longer than the set-up is refused, not processed out of bounds: its outputs are
    // silence, as the VST3 road answers such a block, not what the buffers held before.
    CCallerStreams longOutputs(2, kMaxBlock + 1);
    for (auto& channel : longOutputs.data)
        channel.assign(kMaxBlock + 1, 9.0f);
    context.outputs = longOutputs.vector.get();
    context.samplesCount = kMaxBlock + 1;
    Processor().Process(context);
    for (const auto& channel : longOutputs.data)
        EXPECT_EQ(channel, std::vector<float>(kMaxBlock + 1, 0.0f));
}

// A core without inputs (a generator) is handed its blocks as silence, so that it may skip
// them while it has nothing to play.
TEST_F(AudioPluginFromCoreTest, ACoreWithoutInputsIsHandedSilence)
{
    Plugin::CAudioPluginInternalsParams params;
    auto* const generator = new Testing::CVST3TestCore(Testing::ETestLayouts::kOutputsOnly);
    params.core = generator;
    params.packageInfo = &package;
    Plugin::CAudioPluginFromCore plugin(new Plugin::CAudioPluginInternals(params, "SelfBuiltin"),
                                       true);
    DSP::CFilterInitConfig setup{true, kMaxBlock, 2, 0, 0, 2, false};
    plugin.GetAudioProcessor()->Initialize(kRate, setup);
    CCallerStreams outputs(2, kBlock);
    DSP::CProcessContext context;
    context.outputs = outputs.vector.get();
    context.samplesCount = kBlock;
    for (int block = 0; block < kBlocks; ++block)
        plugin.GetAudioProcessor()->Process(context);
    EXPECT_EQ(generator->silentBlocksCount, kBlocks);
    EXPECT_EQ(generator->blocksCount, kBlocks);
}

// The processing is set up again on another thread while a block comes: the block does not
// wait for the core to initialise; it is silence and sends no MIDI.
TEST_F(AudioPluginFromCoreTest, BlockDuringSetupIsSilenceWithoutWaiting)
{
    constexpr int kWaitMs = 10000;
    InitializeStereo();
    Mirren::System::CEvent entered(false);
    Mirren::System::CEvent release(false);
    builtInCore->initializeEntered = &entered;
    builtInCore->initializeRelease = &release;
    std::thread setup([this] { Processor().StartProcessing(); });
    ASSERT_TRUE(entered.Wait(kWaitMs));
    const int blocks = builtInCore->blocksCount;
    CCallerStreams inputs(2, kBlock);
    CCallerStreams outputs(2, kBlock);
    for (int channel = 0; channel < 2; ++channel)
    {
        inputs.data[static_cast<size_t>(channel)].assign(kBlock, 0.5f);
        outputs.data[static_cast<size_t>(channel)].assign(kBlock, 9.0f);
    }
    Mirren::Audio::MIDI::CBufferMIDITarget sent(16);
    DSP::CProcessContext context;
    context.inputs = inputs.vector.get();
    context.outputs = outputs.vector.get();
    context.samplesCount = kBlock;
    context.midiOutput = &sent;
    Processor().Process(context);
    EXPECT_EQ(builtInCore->blocksCount, blocks);
    EXPECT_EQ(outputs.data[0], std::vector<float>(kBlock, 0.0f));
    EXPECT_EQ(outputs.data[1], std::vector<float>(kBlock, 0.0f));
    EXPECT_EQ(sent.GetEvents().GetCount(), 0);
    static_cast<void>(release.Set());
    setup.join();
    builtInCore->initializeEntered = nullptr;
    builtInCore->initializeRelease = nullptr;
    Processor().Process(context);
    EXPECT_EQ(outputs.data[1], std::vector<float>(kBlock, 0.5f));
}

// The caller reads the output parameters while blocks flow, as a host reads a VST3 plug-in's:
// each reading the core publishes reaches them within its refresh period, not only at set-up.
TEST_F(AudioPluginFromCoreTest, OutputParametersFollowTheCoreWhileBlocksFlow)
{
    Plugin::CAudioPluginInternalsParams params;
    auto* core = new CMeteringCore();
    params.core = core;
    params.packageInfo = &package;
    Plugin::CAudioPluginFromCore metering(new Plugin::CAudioPluginInternals(params, "Meter"),
                                          true);
    Plugin::IAudioProcessor& processor = *metering.GetAudioProcessor();
    DSP::CFilterInitConfig setup{true, kMaxBlock, 2, 0, 2, 2, false};
    processor.Initialize(kRate, setup);
    processor.StartProcessing();
    const Plugin::IAudioProcessor::Parameters& shown = *processor.GetParameters();
    ASSERT_STREQ(shown.GetAt(2).GetInfo().GetName(), "Level");
    CCallerStreams inputs(2, kBlock);
    CCallerStreams outputs(2, kBlock);
    DSP::CProcessContext context;
    context.inputs = inputs.vector.get();
    context.outputs = outputs.vector.get();
    context.samplesCount = kBlock;
    // No listener runs in a block: the parameters' events belong to the editor's thread.
    Mirren::Audio::Plugin::Testing::CCountingCommand changes;
    processor.GetParameters()->GetAt(2).GetValueChangedEvent().AddListener(changes);
    // A second of blocks holds many refresh periods; each reading holds for all of it.
    const int blocksPerSecond = static_cast<int>(kRate) / kBlock;
    for (const double reading : {7.5, 2.25, 0.0})
    {
        SCOPED_TRACE(reading);
        core->level.store(reading);
        for (int block = 0; block < blocksPerSecond; ++block)
            processor.Process(context);
        EXPECT_DOUBLE_EQ(shown.GetAt(2).GetValue(), reading);
    }
    EXPECT_EQ(changes.Take(), 0);
    processor.GetParameters()->GetAt(2).GetValueChangedEvent().RemoveListener(changes);
    processor.StopProcessing();
}

// Records the threads it ran on, as the editor's parameter mirrors would meet them.
class CThreadRecordingCommand final : public Mirren::Core::ICommand
{
public:
    void Execute() override
    {
        ++runs;
        if (std::this_thread::get_id() != owner)
            ++foreignRuns;
    }
    const std::thread::id owner = std::this_thread::get_id();
    std::atomic<int> runs{0};
    std::atomic<int> foreignRuns{0};
};

// With no block running, the internals' idle tick dispatches the core's readings on the shared
// thread; the output parameters take them there at once, but their listeners (the editor's
// mirrors, registered and removed on the editor's thread) run only on the editor's thread, from
// its periodic command, never on the idle tick's thread.
TEST_F(AudioPluginFromCoreTest, OutputListenersRunOnTheEditorsThreadWhileNoBlockRuns)
{
    Plugin::CAudioPluginInternalsParams params;
    auto* core = new CMeteringCore();
    params.core = core;
    params.packageInfo = &package;
    auto* const gui = new Plugin::Testing::CPluginGUIDouble();
    params.gui = gui;
    Plugin::CAudioPluginFromCore metering(new Plugin::CAudioPluginInternals(params, "IdleMeter"),
                                          true);
    Plugin::IAudioProcessor& processor = *metering.GetAudioProcessor();
    ASSERT_NE(gui->connections, nullptr);
    Mirren::Core::ICommand* const editorTick = gui->connections->GetPeriodicCommand();
    ASSERT_NE(editorTick, nullptr);
    Plugin::IAudioProcessor::Parameters& shown = *processor.GetParameters();
    auto& level = shown.GetAt(2);
    ASSERT_STREQ(level.GetInfo().GetName(), "Level");
    CThreadRecordingCommand listener;
    CThreadRecordingCommand passing;
    level.GetValueChangedEvent().AddListener(listener);
    DSP::CFilterInitConfig setup{true, kMaxBlock, 2, 0, 2, 2, false};
    processor.Initialize(kRate, setup);
    processor.StartProcessing();
    // The idle tick takes over once blocks have stayed away for 1.5 s; each reading is held
    // until the editor's thread has heard of it.
    int heard = 0;
    for (const double reading : {7.5, 2.25, 4.0})
    {
        SCOPED_TRACE(reading);
        core->level.store(reading);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool isSeen = false;
        while (!isSeen && std::chrono::steady_clock::now() < deadline)
        {
            // The editor's mirrors come and go on its thread while the idle tick runs.
            level.GetValueChangedEvent().AddListener(passing);
            level.GetValueChangedEvent().RemoveListener(passing);
            isSeen = level.GetValue() == reading;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(isSeen);
        // Heard on the editor's next tick.
        editorTick->Execute();
        EXPECT_GT(listener.runs.load(), heard);
        heard = listener.runs.load();
    }
    EXPECT_EQ(listener.foreignRuns.load(), 0);
    level.GetValueChangedEvent().RemoveListener(listener);
    processor.StopProcessing();
}

TEST_F(AudioPluginFromCoreTest, BypassIsThePluginsOwnParameter)
{
    EXPECT_EQ(builtIn->GetEditor(), nullptr);
    Plugin::IAudioProcessor& processor = Processor();
    Plugin::IAudioProcessor::Parameters* params = processor.GetParameters();
    ASSERT_NE(params, nullptr);
    // "Bypass" and "Gain", then "Level".
    ASSERT_EQ(params->GetCount(), 3);
    EXPECT_STREQ(params->GetAt(2).GetInfo().GetName(), "Level");
    Mirren::Audio::Plugin::Testing::CCountingCommand changes;
    processor.GetBypassChangedEvent()->AddListener(changes);
    processor.SetBypass(true);
    EXPECT_DOUBLE_EQ(params->GetAt(0).GetValue(), 1.0);
    EXPECT_TRUE(processor.IsBypassed());
    EXPECT_EQ(changes.Take(), 1);
    processor.SetBypass(true);
    EXPECT_EQ(changes.Take(), 0);
    params->GetAt(0).SetValue(0.0);
    EXPECT_FALSE(processor.IsBypassed());
    EXPECT_EQ(changes.Take(), 1);
    processor.GetBypassChangedEvent()->RemoveListener(changes);
    EXPECT_EQ(builtIn->GetPresetsManager(),
              static_cast<Plugin::IPresetsManager*>(&builtIn->GetInternals().GetPresets()));
}

// A new instance is in the user's default preset before any set-up, so that a state saved then
// holds it.
TEST_F(AudioPluginFromCoreTest, ANewInstanceIsInTheDefaultPresetBeforeAnySetUp)
{
    Plugin::CAudioPluginInternalsBase& source = builtIn->GetInternals();
    std::filesystem::create_directories(
        source.GetStaticSettings().GetFilePaths().GetUserPresetsFolderPath());
    Processor().GetParameters()->GetAt(kGain).SetValue(1.5);
    ASSERT_TRUE(source.GetPresets().SaveDefaultPreset());

    Plugin::CAudioPluginInternalsParams params;
    params.core = new Testing::CVST3TestCore(Testing::ETestLayouts::kChoice);
    params.packageInfo = &package;
    Plugin::CAudioPluginFromCore fresh(new Plugin::CAudioPluginInternals(params, "SelfBuiltin"),
                                       true);
    EXPECT_DOUBLE_EQ(fresh.GetAudioProcessor()->GetParameters()->GetAt(kGain).GetValue(), 1.5);
    source.GetPresets().DeleteDefaultPreset();
}

TEST_F(AudioPluginFromCoreTest, EditorOnlyOverTheInternalsGUI)
{
    // Built without a GUI: no editor.
    EXPECT_EQ(builtIn->GetEditor(), nullptr);

    Plugin::CAudioPluginInternalsParams params;
    params.core = new Testing::CVST3TestCore(Testing::ETestLayouts::kChoice);
    params.packageInfo = &package;
    auto* const gui = new Plugin::Testing::CPluginGUIDouble();
    params.gui = gui;
    Plugin::CAudioPluginFromCore withGUI(new Plugin::CAudioPluginInternals(params, "Editor"), true);
    Plugin::IPluginEditor* const editor = withGUI.GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(withGUI.GetEditor(), editor);
    EXPECT_TRUE(editor->Open(Platform::WindowHandle{0x42}));
    EXPECT_EQ(gui->parent, Platform::WindowHandle{0x42});
    EXPECT_EQ(editor->GetSize(), (Mirren::Core::C2DSize{320, 200}));
    editor->Close();
    EXPECT_FALSE(gui->isOpen);
}

TEST_F(AudioPluginFromCoreTest, LoopedBackAndCallerEventsReachTheCoreInTimeOrder)
{
    InitializeStereo();
    Mirren::Audio::MIDI::CMIDIEvent event;
    event.SetMessage(3, 0x90, 60, 100);
    event.SetTime(5.0);
    ASSERT_TRUE(builtIn->GetInternals().GetMIDILoopBack().ReceiveEvent(event));
    Mirren::Audio::MIDI::CBufferMIDITarget callerEvents(4);
    event.SetMessage(3, 0x90, 62, 100);
    event.SetTime(2.0);
    ASSERT_TRUE(callerEvents.ReceiveEvent(event));
    callerEvents.Seek(-1.0);
    CCallerStreams outputs(2, kBlock);
    DSP::CProcessContext context;
    context.outputs = outputs.vector.get();
    context.samplesCount = kBlock;
    context.midiInput = &callerEvents.GetEvents();
    Processor().Process(context);
    ASSERT_EQ(builtInCore->eventsCount, 2);
    EXPECT_EQ(builtInCore->events[0].GetData()[1], 62);
    EXPECT_EQ(builtInCore->events[1].GetData()[1], 60);
}

// The core is told when the caller's call began: the caller's own reading where it made one, else
// the plug-in's, taken as the call begins.
TEST_F(AudioPluginFromCoreTest, TheCoreIsToldWhenTheCallBegan)
{
    InitializeStereo();
    CCallerStreams outputs(2, kBlock);
    DSP::CProcessContext context;
    context.outputs = outputs.vector.get();
    context.samplesCount = kBlock;
    const int64_t before = Mirren::System::GetSystemPerformanceCounter().GetCount();
    Processor().Process(context);
    const int64_t after = Mirren::System::GetSystemPerformanceCounter().GetCount();
    EXPECT_GE(builtInCore->lastCallCount, before);
    EXPECT_LE(builtInCore->lastCallCount, after);
    context.callCount = 12345;
    Processor().Process(context);
    EXPECT_EQ(builtInCore->lastCallCount, 12345);
}

// The bank and program messages of the current preset go to the caller's MIDI output by their
// own switches, also while the parameters send nothing.
TEST_F(AudioPluginFromCoreTest, ProgramMessagesGoOutWithoutTheParametersSwitch)
{
    InitializeStereo();
    Plugin::CAudioPluginInternalsBase& internals = builtIn->GetInternals();
    internals.SetMIDIProgramChangeChannel(2);
    Plugin::CMIDIController& midi = internals.GetMIDIController();
    midi.SetMIDIOutForBankSelectEnabled(true);
    midi.SetMIDIOutForProgramChangeEnabled(true);
    ASSERT_FALSE(midi.IsMIDIOutForInputParamsEnabled());
    Mirren::Audio::MIDI::CBufferMIDITarget sent(16);
    CCallerStreams outputs(2, kBlock);
    DSP::CProcessContext context;
    context.outputs = outputs.vector.get();
    context.samplesCount = kBlock;
    context.midiOutput = &sent;
    Processor().Process(context);
    sent.Seek(-1.0);
    // No preset is current: the factory bank alone, MSB then LSB, on channel 2.
    const auto& events = sent.GetEvents();
    ASSERT_EQ(events.GetCount(), 2);
    const std::vector<uint8_t> expected[] = {{0xB1, 0, 0}, {0xB1, 32, 0}};
    for (int index = 0; index < 2; ++index)
    {
        const auto& event = events.GetAt(index);
        EXPECT_EQ(std::vector<uint8_t>(event.GetData(), event.GetData() + 3),
                  expected[index]);
    }
}

// A control change as a host sends it to either adapter.
struct SControlChange
{
    int channel;
    int number;
    int value;
    int time;
};

// Both adapters: the last control change of a block, by time, becomes the MIDI controller's last
// message, which the MIDI learners and the settings dialogs watch. The block itself runs no
// listener: the shared thread tells the message once, and again for the same message in a later
// block (a learner hears a controller that repeats itself); a block without a control change
// tells nothing.
TEST_F(AudioPluginFromCoreTest, TheLastControlChangeOfABlockIsToldOnTheSharedThread)
{
    Start();
    InitializeStereo();
    CCallerStreams outputs(2, kBlock);
    const std::function<void(const std::vector<SControlChange>&)> vst3Block =
        [this](const std::vector<SControlChange>& changes)
    {
        output.Resize(2, kBlock, 0.0f);
        Mirren::Audio::VST3Boundary::CParameterChanges parameters;
        for (const SControlChange& change : changes)
            parameters.Add(static_cast<Steinberg::Vst::ParamID>(
                               plug->GetController().GetControllerBaseId() +
                               CVST3Controller::kControllersPerChannel * (change.channel - 1) +
                               change.number),
                           change.time, change.value / 127.0);
        Steinberg::Vst::ProcessData data = MakeBlock(kBlock);
        data.inputParameterChanges = &parameters;
        ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    };
    const std::function<void(const std::vector<SControlChange>&)> builtInBlock =
        [this, &outputs](const std::vector<SControlChange>& changes)
    {
        Mirren::Audio::MIDI::CBufferMIDITarget events(8);
        Mirren::Audio::MIDI::CMIDIEvent event;
        for (const SControlChange& change : changes)
        {
            event.SetMessage(3, static_cast<uint8_t>(0xB0 | (change.channel - 1)),
                             static_cast<uint8_t>(change.number),
                             static_cast<uint8_t>(change.value));
            event.SetTime(change.time);
            ASSERT_TRUE(events.ReceiveEvent(event));
        }
        events.Seek(-1.0);
        DSP::CProcessContext context;
        context.outputs = outputs.vector.get();
        context.samplesCount = kBlock;
        context.midiInput = &events.GetEvents();
        Processor().Process(context);
    };
    const struct
    {
        const char* name;
        Plugin::CMIDIController& controller;
        const std::function<void(const std::vector<SControlChange>&)>& runBlock;
    } kAdapters[] = {
        {"VST3", plug->GetMIDIController(), vst3Block},
        {"built-in", builtIn->GetInternals().GetMIDIController(), builtInBlock},
    };
    for (const auto& adapter : kAdapters)
    {
        SCOPED_TRACE(adapter.name);
        Plugin::IMIDICCMessage& message = adapter.controller.GetLastMessage();
        CThreadRecordingCommand changed;
        CThreadRecordingCommand received;
        message.GetChangedEvent().AddListener(changed);
        message.GetReceivedEvent().AddListener(received);
        const auto waitForChanges = [&changed](int count)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (changed.runs.load() < count && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return changed.runs.load();
        };
        // Given later in time first: the last by time counts.
        const std::vector<SControlChange> changes = {{1, 7, 127, 32}, {3, 21, 64, 10}};
        adapter.runBlock(changes);
        EXPECT_EQ(waitForChanges(1), 1);
        EXPECT_EQ(message.GetChannel(), 1);
        EXPECT_EQ(message.GetNumber(), 7);
        EXPECT_EQ(message.GetValue(), 127);
        adapter.runBlock(changes);
        EXPECT_EQ(waitForChanges(2), 2);
        // Three ticks of the shared thread without a control change.
        adapter.runBlock({});
        std::this_thread::sleep_for(std::chrono::milliseconds(160));
        EXPECT_EQ(changed.runs.load(), 2);
        EXPECT_EQ(received.runs.load(), 2);
        EXPECT_EQ(changed.foreignRuns.load(), changed.runs.load()) << "run by a block";
        message.GetChangedEvent().RemoveListener(changed);
        message.GetReceivedEvent().RemoveListener(received);
    }
}

} // namespace
} // namespace MirrenExt::VST3Plugin
