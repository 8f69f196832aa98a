// The editor's side of the plug-in internals: the GUI object receives the connections record and
// gives it back, its changes and its state entry belong to the plug-in state, its idle command
// attaches the invoker of its thread, host requests reach that thread, and the CPU meter runs
// only while the editor's window exists.
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/Plugin/AudioPluginMIDIControl.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/Plugin/PluginMainThreadInvoker.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "tests/Mirren/Audio/Plugin/CountingCommand.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"
#include "tests/Support/PluginGUIDouble.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{
using Testing::CCountingCommand;
using Testing::CPluginTestHome;

// What the GUI saw by the time the internals destroyed it.
struct SGUISideLog
{
    bool destroyed = false;
    // Null is also the starting value, so it proves a returned record only when read together with
    // destroyed.
    IPluginGUIConnections* connectionsAtEnd = nullptr;
    std::vector<std::string> calls;
};

// A GUI that reports its window's lifetime through the record, as the skin editor does, keeps a
// state entry of its own and tells its log what it held when it went; going, it announces a
// change, which must reach nobody.
class CGUISideDouble final : public Testing::CPluginGUIDouble
{
public:
    explicit CGUISideDouble(SGUISideLog& log) : log(log) {}
    // The base part of the object still exists while this body runs, so its connections, calls and
    // changes can still be read here. The log must outlive the GUI.
    ~CGUISideDouble() override
    {
        log.destroyed = true;
        log.connectionsAtEnd = connections;
        log.calls = calls;
        // Comes after the log is filled. A listener that the internals had left on this event
        // would be run from here, and a test can count that.
        changes.Notify();
    }

    // The connection is reported only after the base double has opened, so a refused window never
    // counts as an editor. Both pointers are tested because the GUI may hold no record.
    [[nodiscard]] bool Open(Platform::WindowHandle newParent) override
    {
        const bool opened = CPluginGUIDouble::Open(newParent);
        if (opened && connections != nullptr && connections->GetEditorState() != nullptr)
            connections->GetEditorState()->SetConnected(true);
        return opened;
    }
    void Close() override
    {
        CPluginGUIDouble::Close();
        if (connections != nullptr && connections->GetEditorState() != nullptr)
            connections->GetEditorState()->SetConnected(false);
    }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt32("page", page);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        calls.push_back("DeSerialize");
        // Drops the old page first, so the value found after a load does not stem from before it.
        page = 0;
        return stream.ReadInt32("page", page);
    }
    void DeactivateModel() override { calls.push_back("DeactivateModel"); }
    void ReactivateModel() override { calls.push_back("ReactivateModel"); }

    int32_t page = 0;

private:
    SGUISideLog& log;
};

// The invoker the internals get while a test registers it: posted commands wait, across threads,
// until the test runs them on its own thread.
class CGUISideInvoker final : public IPluginMainThreadInvoker
{
public:
    // Refused attempts are counted and their thread noted too; only isAttached tells whether the
    // binding took hold.
    [[nodiscard]] bool AttachToCurrentThread() override
    {
        ++attachCount;
        attachThread = std::this_thread::get_id();
        isAttached = attaches;
        return attaches;
    }
    bool InvokeAndWait(Core::ICommand*, bool) override { return false; }
    bool Post(Core::ICommand* command, bool takeOwnership) override
    {
        // The queue keeps bare pointers and deletes none, so a command handed over with ownership
        // is refused. Before a successful attach nothing is accepted either, and the caller learns
        // it from the false.
        if (!isAttached || takeOwnership)
            return false;
        const std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(command);
        posted.notify_all();
        return true;
    }
    // A thread id alone is not enough: a refused attach also sets attachThread, so isAttached has
    // to be true as well.
    [[nodiscard]] bool IsInvokerThread() const override
    {
        return isAttached && std::this_thread::get_id() == attachThread;
    }

    // Waits (at most a few seconds) until something is queued.
    bool WaitForPost()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is checked before the first wait, so a command posted earlier returns true
        // at once and a spurious wake-up does not end the wait. False means that five seconds
        // passed with the queue still empty.
        return posted.wait_for(lock, std::chrono::seconds(5), [this] { return !queue.empty(); });
    }
    int RunQueued()
    {
        std::deque<Core::ICommand*> taken;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // Takes the whole batch under the lock and runs it after the lock is released. A
            // command that posts again while executing would otherwise lock the same non-recursive
            // mutex twice; this way its post waits for the next call.
            taken.swap(queue);
        }
        for (Core::ICommand* command : taken)
            command->Execute();
        return static_cast<int>(taken.size());
    }

    bool attaches = true;
    int attachCount = 0;
    std::thread::id attachThread;

private:
    bool isAttached = false;
    // Guards queue, which one thread fills through Post while the test's thread waits on it or
    // empties it.
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<Core::ICommand*> queue;
};

// Whether the next invoker the registered creator makes attaches.
bool nextGUISideInvokerAttaches = true;

// The flag is read when the invoker is made, so a test has to set it before it builds the plug-in;
// a later change does not touch an existing invoker.
IPluginMainThreadInvoker* CreateGUISideInvoker()
{
    auto* invoker = new CGUISideInvoker();
    invoker->attaches = nextGUISideInvokerAttaches;
    return invoker;
}

MIDI::CMIDIEvent GUISideProgramChange(int program)
{
    MIDI::CMIDIEvent event;
    // Two bytes: status 0xC0 is a program change on the first MIDI channel, which the tests select
    // as channel 0, and the data byte is the program.
    event.SetMessage(2, 0xC0, static_cast<uint8_t>(program));
    return event;
}

// The case table fills this struct by position, so the order of the fields matters: {true, false,
// true, false, false} means a GUI and a CPU meter, without I/O choice, main-thread requests or DSP
// state.
struct SGUISideOptions
{
    bool withGUI = true;
    bool ioChoice = false;
    bool cpuMeter = false;
    bool hostRequestsOnMainThread = false;
    bool dspState = true;
};

// One instance with a recording GUI (unless told otherwise), connected.
class CGUISidePlugin
{
public:
    CGUISidePlugin(const CPluginTestHome& home, const SGUISideOptions& choice = {})
        : config(home / "data", home / "user")
    {
        CAudioPluginInternalsParams params;
        // The choice of core decides whether the record offers a processing state: the state core
        // gives one, the plain test core leaves that entry null.
        if (choice.dspState)
            params.core = new Testing::CStateCoreFilter();
        else
            params.core = new Testing::CTestCoreFilter();
        if (choice.withGUI)
        {
            gui = new CGUISideDouble(log);
            params.gui = gui;
        }
        params.options.audioIOConfigurationEnabled = choice.ioChoice;
        params.options.cpuMeterEnabled = choice.cpuMeter;
        params.options.hostRequestsOnMainThread = choice.hostRequestsOnMainThread;
        internals = std::make_unique<CAudioPluginInternalsBase>(params, config, "VST3");
        inputs = std::make_unique<Testing::CInputValues>(internals->GetInputParamsInfo());
        outputs = std::make_unique<Testing::COutputValues>(internals->GetOutputParamsInfo());
        // Connecting comes last because the two value vectors are built from the parameter
        // descriptions of the finished internals.
        internals->ConnectPluginObjects(inputs.get(), outputs.get(), nullptr, nullptr);
    }
    // Members are destroyed in reverse order, inputs and outputs before internals, so the teardown
    // runs here while the connected vectors still exist. A test may have torn down already, so
    // TearDown has to bear a second call.
    ~CGUISidePlugin() { internals->TearDown(); }

    [[nodiscard]] CGUISideInvoker* Invoker() const
    {
        // The cast holds only while CreateGUISideInvoker is the registered creator. With no
        // invoker the result stays null.
        return static_cast<CGUISideInvoker*>(internals->GetMainThreadInvoker());
    }
    // Runs on the calling thread, which thereby plays the editor's thread.
    void RunEditorIdle() const { internals->GetGUIConnections().GetPeriodicCommand()->Execute(); }

    TAudioPluginConfig<Testing::CTestFilePaths> config;
    // Declared before internals and so destroyed after it, because the GUI's destructor writes
    // here.
    SGUISideLog log;
    // Only observed, as the internals destroy the GUI. Null without a GUI, and not to be used
    // after a teardown.
    CGUISideDouble* gui = nullptr;
    std::unique_ptr<CAudioPluginInternalsBase> internals;
    std::unique_ptr<Testing::CInputValues> inputs;
    std::unique_ptr<Testing::COutputValues> outputs;
};

class AudioPluginGUISideTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.IsReady()); }
    void TearDown() override
    {
        SetPluginMainThreadInvokerCreator(previousCreator);
        nextGUISideInvokerAttaches = true;
    }

    void RegisterInvoker(bool attaches)
    {
        nextGUISideInvokerAttaches = attaches;
        const PluginMainThreadInvokerCreator previous =
            SetPluginMainThreadInvokerCreator(&CreateGUISideInvoker);
        // Only the first registration remembers what was there. A second one gets
        // CreateGUISideInvoker back, and keeping that would make TearDown leave the test's creator
        // installed.
        if (!isRegistered)
            previousCreator = previous;
        isRegistered = true;
    }
    void WritePresets()
    {
        for (int index = 0; index < 3; ++index)
        {
            const std::string path = home / ("data/Presets/P" + std::to_string(index) + ".preset");
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the next one is begun.
            std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\"?>\n<Preset/>\n";
        }
    }

    CPluginTestHome home;
    PluginMainThreadInvokerCreator previousCreator = nullptr;
    bool isRegistered = false;
};

TEST_F(AudioPluginGUISideTest, TheGUIHoldsTheInternalsRecordWithItsConditionalEntries)
{
    const struct
    {
        const char* name;
        SGUISideOptions options;
        bool hasIOChoice;
        bool hasCPUMeter;
        bool hasDSPState;
    } kCases[] = {
        {"plain", {true, false, false, false, false}, false, false, false},
        {"I/O choice", {true, true, false, false, false}, true, false, false},
        {"CPU meter", {true, false, true, false, false}, false, true, false},
        {"DSP state", {true, false, false, false, true}, false, false, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CGUISidePlugin plugin(home, c.options);
        const CGUIConnections& record = plugin.internals->GetGUIConnections();
        // Compares addresses: the GUI must hold the internals' own record, not a copy. The
        // assertion stops the test before the pointer is followed.
        ASSERT_EQ(plugin.gui->connections, &record);
        const IPluginGUIConnections& seen = *plugin.gui->connections;
        EXPECT_EQ(seen.GetIOConfigurationValue() != nullptr, c.hasIOChoice);
        EXPECT_EQ(seen.GetCPUMeter() != nullptr, c.hasCPUMeter);
        EXPECT_EQ(seen.GetProcessingState() != nullptr, c.hasDSPState);
        // The cast picks the interface's own base part of the internals, so that both sides are
        // pointers of the same type.
        EXPECT_EQ(seen.GetEditorState(), static_cast<IConnectNotify*>(plugin.internals.get()));
        EXPECT_EQ(seen.GetPresetStateObject(),
                  static_cast<Serialization::ISerializable*>(plugin.internals.get()));
        EXPECT_NE(seen.GetPeriodicCommand(), nullptr);
    }
}

TEST_F(AudioPluginGUISideTest, DisconnectingAndTheTeardownTakeTheRecordBack)
{
    CGUISidePlugin plugin(home);
    plugin.internals->ConnectPluginObjects(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(plugin.gui->connections, nullptr);
    // Connected again so that the teardown has a record to take back; otherwise the null found at
    // the end would prove nothing.
    plugin.internals->ConnectPluginObjects(plugin.inputs.get(), plugin.outputs.get(), nullptr,
                                           nullptr);
    ASSERT_NE(plugin.gui->connections, nullptr);

    CCountingCommand stateChanges;
    plugin.internals->GetStateChangedEvent().AddListener(stateChanges);
    // Shows that the event does reach the internals beforehand, which gives the count of 0 after
    // the teardown its meaning.
    plugin.gui->changes.Notify();
    EXPECT_EQ(stateChanges.Take(), 1) << "a change of the GUI is a change of the state";
    // Destroys the GUI, so from here on the test reads the log and no longer plugin.gui.
    plugin.internals->TearDown();
    EXPECT_TRUE(plugin.log.destroyed);
    EXPECT_EQ(plugin.log.connectionsAtEnd, nullptr);
    ASSERT_FALSE(plugin.log.calls.empty());
    EXPECT_EQ(plugin.log.calls.back(), "SetConnections(null)");
    EXPECT_EQ(stateChanges.Take(), 0) << "the GUI's change event still reached the internals";
    EXPECT_EQ(plugin.internals->GetGUI(), nullptr);
    // stateChanges is destroyed before plugin, whose destructor tears down again, so the listener
    // must be gone by then.
    plugin.internals->GetStateChangedEvent().RemoveListener(stateChanges);
}

TEST_F(AudioPluginGUISideTest, TheStateCarriesTheGUIsEntryAndALoadBracketsIt)
{
    CGUISidePlugin saving(home);
    saving.gui->page = 7;
    ASSERT_TRUE(saving.gui->Open(Platform::WindowHandle{0x77}));
    Serialization::CXmlDataObject document{"Preset"};
    ASSERT_TRUE(saving.internals->Serialize(document));

    CGUISidePlugin loading(home);
    // Drops the calls recorded while the plug-in was built and connected, leaving those of the
    // load for the exact comparison.
    loading.gui->calls.clear();
    ASSERT_TRUE(loading.internals->DeSerialize(document));
    EXPECT_EQ(loading.gui->page, 7);
    const std::vector<std::string> expected = {"DeactivateModel", "DeSerialize",
                                               "ReactivateModel"};
    EXPECT_EQ(loading.gui->calls, expected);
}

TEST_F(AudioPluginGUISideTest, TheEditorsFirstIdleRunAttachesTheInvokerOnItsThread)
{
    RegisterInvoker(true);
    CGUISidePlugin plugin(home);
    CGUISideInvoker* invoker = plugin.Invoker();
    ASSERT_NE(invoker, nullptr);
    EXPECT_FALSE(plugin.internals->IsMainThreadInvokerStarted());
    EXPECT_EQ(invoker->attachCount, 0) << "built unbound";
    std::thread editorThread([&plugin] { plugin.RunEditorIdle(); });
    // Taken before the join, since a joined thread object reports the empty id.
    const std::thread::id editorId = editorThread.get_id();
    editorThread.join();
    EXPECT_TRUE(plugin.internals->IsMainThreadInvokerStarted());
    EXPECT_EQ(invoker->attachCount, 1);
    EXPECT_EQ(invoker->attachThread, editorId);
    // This run comes from the test's own thread, so a second attach would also have moved the
    // binding.
    plugin.RunEditorIdle();
    EXPECT_EQ(invoker->attachCount, 1) << "only the first run attaches";
}

TEST_F(AudioPluginGUISideTest, HostRequestsAreCarriedOutOnTheEditorsThread)
{
    WritePresets();
    RegisterInvoker(true);
    SGUISideOptions options;
    options.hostRequestsOnMainThread = true;
    CGUISidePlugin plugin(home, options);
    plugin.internals->SetMIDIProgramChangeChannel(0);
    // Binds the invoker to the test's thread; until then Post would refuse the request.
    plugin.RunEditorIdle();
    CGUISideInvoker* invoker = plugin.Invoker();
    ASSERT_NE(invoker, nullptr);

    // As the audio thread receives it: only recorded.
    SMIDICCMessageValues record;
    static_cast<void>(
        plugin.internals->GetMIDIControl().HandleMIDIInputEvent(GUISideProgramChange(2), record));
    ASSERT_TRUE(invoker->WaitForPost()) << "the host-request timer posted nothing";
    // The request is queued but not yet run, so no preset is current.
    EXPECT_EQ(plugin.internals->GetPresets().GetCurrentPresetIndex(), -1)
        << "carried out off the editor's thread";
    EXPECT_EQ(invoker->RunQueued(), 1);
    EXPECT_EQ(plugin.internals->GetPresets().GetCurrentPresetIndex(), 2);
}

// Without an invoker that reaches the editor's thread, the editor's idle run does the work itself.
TEST_F(AudioPluginGUISideTest, WithoutAnAttachedInvokerTheIdleRunCarriesRequestsOut)
{
    WritePresets();
    const struct
    {
        const char* name;
        bool registered;
        bool attaches;
    } kCases[] = {
        {"no invoker registered", false, false},
        {"the invoker refuses the thread", true, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        if (c.registered)
            RegisterInvoker(c.attaches);
        else
            SetPluginMainThreadInvokerCreator(nullptr);
        SGUISideOptions options;
        options.hostRequestsOnMainThread = true;
        CGUISidePlugin plugin(home, options);
        // An invoker that refuses the thread still exists; only the row without a creator has
        // none.
        EXPECT_EQ(plugin.internals->GetMainThreadInvoker() != nullptr, c.registered);
        plugin.internals->SetMIDIProgramChangeChannel(0);
        SMIDICCMessageValues record;
        static_cast<void>(plugin.internals->GetMIDIControl().HandleMIDIInputEvent(
            GUISideProgramChange(1), record));
        plugin.RunEditorIdle();
        // True in both rows, although nothing is attached: it tells that the first idle run has
        // made its attempt, not that the attempt succeeded.
        EXPECT_TRUE(plugin.internals->IsMainThreadInvokerStarted());
        EXPECT_EQ(plugin.internals->GetPresets().GetCurrentPresetIndex(), 1);
    }
}

TEST_F(AudioPluginGUISideTest, TheCPUMeterMeasuresOnlyWhileTheEditorsWindowExists)
{
    SGUISideOptions options;
    options.cpuMeter = true;
    CGUISidePlugin plugin(home, options);
    CAudioPluginInternalsBase& internals = *plugin.internals;
    // Spins for at least 300 microseconds instead of sleeping, so there is real work to measure.
    // 64 samples at 48 kHz last about 1333 microseconds, so this fills more than a fifth of the
    // block.
    const auto timeBlock = [&internals] {
        internals.BeginProcessTiming();
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        while (std::chrono::steady_clock::now() < until)
        {
        }
        internals.EndProcessTiming(64, 48000.0);
    };
    timeBlock();
    EXPECT_EQ(internals.GetCpuLoad(), 0.0) << "measured before the editor opened";
    // The double answers a successful open with SetConnected(true) on the record's editor state,
    // which is the internals themselves; that is how they learn of the window.
    ASSERT_TRUE(plugin.gui->Open(Platform::WindowHandle{0x42}));
    timeBlock();
    const double whileOpen = internals.GetCpuLoad();
    EXPECT_GT(whileOpen, 0.0);
    plugin.gui->Close();
    timeBlock();
    // Exact equality is meant: the last value stays readable after closing, and a further timed
    // block must not alter it.
    EXPECT_EQ(internals.GetCpuLoad(), whileOpen) << "measured after the editor closed";
}

} // namespace
} // namespace Mirren::Audio::Plugin
