// The engine settings, controls and loads of a plug-in as skin model objects: which objects a
// set of connections gives, with their descriptions, which ids a filter lets through, and how the
// proxies follow their sources tick by tick.
#include "Mirren/Audio/PluginGUI/PluginSkinObjects.h"

#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/Plugin/AudioEngineControl.h"
#include "Mirren/Audio/Plugin/AudioPluginPublishedValues.h"
#include "Mirren/Audio/Plugin/CpuMeter.h"
#include "Mirren/Audio/Plugin/CustomPropertyFactory.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/TransportControl.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/System/MutexThreadInvoker.h"

#include "tests/Mirren/Audio/PluginGUI/EngineControlDouble.h"
#include "tests/Mirren/DataModel/SkinModelDoubles.h"
#include "tests/Mirren/DataModel/TimerProxySteppedTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::Testing::CExposureDouble;
using DataModel::Testing::CSkinModelDouble;
using DataModel::Testing::CSteppedTimerProvider;

// Values as the internals would have published them after set-up.
class CSkinObjectsPublishedValues final : public CAudioPluginPublishedValues
{
public:
    // The numbers come back as texts and limits in the rows below: 48000.0 is shown as "48000.00
    // Hz" and 6 connected outputs as "6.00". The single bus on each side gives both the value 1
    // and the upper limit 1.
    CSkinObjectsPublishedValues()
    {
        sampleRate = 48000.0;
        maxBlockSize = 512;
        connectedInputs = 2;
        connectedOutputs = 6;
        inputBusses = 1;
        outputBusses = 1;
        latency = 64;
    }
    // Changes the field and announces nothing, so a proxy can learn of it only by reading again.
    void SetLatency(int32_t samples) { latency = samples; }
};

// Only playing and position can change; the other getters give constants, chosen to differ from
// the defaults of their objects where the rows should prove a read, as with 120 against a default
// BPM of 100.
class CSkinObjectsTransport final : public ITransportControl
{
public:
    [[nodiscard]] bool IsPlaying() const override { return playing; }
    // Stores the flag without notifying; a test that wants the change announced notifies
    // playingEvent itself.
    void SetPlaying(bool value) override { playing = value; }
    [[nodiscard]] Core::IEventProvider& GetPlayingChangedEvent() override { return playingEvent; }
    [[nodiscard]] bool IsRecording() const override { return false; }
    void SetRecording(bool) override {}
    [[nodiscard]] Core::IEventProvider& GetRecordingChangedEvent() override { return otherEvent; }
    // The position has no event beside it, unlike playing or tempo, so its object has to be
    // polled.
    [[nodiscard]] std::int64_t GetPosition() const override { return position; }
    void SetPosition(std::int64_t value) override { position = value; }
    [[nodiscard]] double GetTempo() const override { return 120.0; }
    void SetTempo(double) override {}
    [[nodiscard]] Core::IEventProvider& GetTempoChangedEvent() override { return otherEvent; }
    [[nodiscard]] int GetTimeSignatureTop() const override { return 3; }
    void SetTimeSignatureTop(int) override {}
    [[nodiscard]] int GetTimeSignatureBottom() const override { return 4; }
    void SetTimeSignatureBottom(int) override {}
    [[nodiscard]] Core::IEventProvider& GetTimeSignatureChangedEvent() override
    {
        return otherEvent;
    }
    [[nodiscard]] bool IsRecordOnPlay() const override { return true; }
    void SetRecordOnPlay(bool) override {}
    [[nodiscard]] Core::IEventProvider& GetRecordOnPlayChangedEvent() override
    {
        return otherEvent;
    }

    bool playing = false;
    std::int64_t position = 0;
    Core::CEventProvider playingEvent;
    // Shared by recording, tempo, time signature and record on play, whose values stay constant
    // here; no test notifies it.
    Core::CEventProvider otherEvent;
};

using CSkinObjectsEngine = Testing::CEngineControlDouble;

// The load can be changed by a test and has no event; the peak is fixed at 0.75 so that the two
// load objects cannot be mixed up unnoticed.
class CSkinObjectsMeter final : public ICpuMeter
{
public:
    [[nodiscard]] double GetCpuLoad() const override { return load; }
    [[nodiscard]] double GetCpuPeak() const override { return 0.75; }
    double load = 0.25;
};

// Records how often it was told, which lets a test see both that a command ran and that it did not
// run twice.
class CSkinObjectsCountingCommand final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// Counts the properties it made; the model owns them.
class CSkinObjectsStateFactory final : public ICustomPropertyFactory
{
public:
    DataModel::Objects::CCaptureCustomProperty* CreatePropertyValue() override
    {
        ++made;
        return new DataModel::Objects::CCaptureCustomProperty();
    }
    // Stays 0 when a filter hides the state, which shows that the factory is not even asked.
    int made = 0;
};

using CSkinObjectsIOValue = Core::TValue<int, Core::CEventProvider, Core::DefaultEqualFunctor<int>>;

// A plug-in with two I/O configurations, one of them unnamed, an engine with a transport and a
// CPU meter, on a model whose timer ticks when the test says so.
struct SkinObjectsFixture
{
    SkinObjectsFixture()
    {
        // Two inputs in both, but two and six outputs: the limits of the connected channel counts
        // must come from the larger one, 6 for the outputs. The second has no name, so its text is
        // made of its channel counts alone.
        const DSP::CIOConfiguration variations[] = {DSP::CIOConfiguration(2, 2, "Stereo"),
                                                    DSP::CIOConfiguration(2, 6)};
        configurations = DSP::CProcessInfo(2, variations, 0);
        // The connections hold addresses of this fixture's own members, so it must stay where it
        // was built and not be copied.
        connections.processingValues = &values;
        connections.ioConfigurations = &configurations;
        connections.ioConfigurationValue = &selected;
        connections.audioEngineControl = &engine;
        connections.cpuMeter = &meter;
        connections.processingState = &state;
    }

    // Kept apart from the constructor so that a test can first clear or replace sources in the
    // connections. The two null arguments are the commands for MIDI input and output settings,
    // which this fixture does not use.
    void Create(const AppEngine::ISkinModelExposure* filter, bool pollAlways = false)
    {
        CreatePluginSkinObjects(connections, model, filter, &commandA, &commandB, nullptr, nullptr,
                                pollAlways);
    }

    CSkinObjectsPublishedValues values;
    DSP::CProcessInfo configurations;
    // -1 stands for the automatic choice; 0 and up are indexes into the variations.
    CSkinObjectsIOValue selected{-1};
    CSkinObjectsTransport transport;
    // Declared after the transport it points to, so it is destroyed first.
    CSkinObjectsEngine engine{&transport};
    CSkinObjectsMeter meter;
    CSkinObjectsStateFactory state;
    CGUIConnections connections;
    CSkinObjectsCountingCommand commandA;
    CSkinObjectsCountingCommand commandB;
    CSteppedTimerProvider timers;
    // Last member, hence the first destroyed: the objects on the model listen to the sources
    // above, which must still exist while those objects let go of them.
    CSkinModelDouble model{"plugin", nullptr, &timers};
};

// One parameter of the model flattened to comparable values: how it was registered, its
// description and its current text. Keeping the kind apart shows whether an object is writable and
// whether a timer drives it.
struct SkinObjectRow
{
    std::string id;
    std::string kind;
    std::string name;
    int type;
    double min;
    double max;
    double defaultValue;
    std::string text;
};

// Follows the order of registration rather than the map's, so that comparing the rows also checks
// the order in which the objects were made.
std::vector<SkinObjectRow> SkinObjectRowsOf(const CSkinModelDouble& model)
{
    std::vector<SkinObjectRow> rows;
    for (const std::string& id : model.order)
    {
        // The order also lists objects that are no parameters, such as "dsp.state"; they have no
        // description to show and are left out.
        if (model.params.count(id) == 0)
            continue;
        const auto* param = model.params.at(id);
        const DataModel::Objects::IConstParamInfo& info = param->GetInfo();
        // The row's string copies the text before the temporary owner frees the array.
        rows.push_back({id, model.registrations.at(id), info.GetName(), info.GetType(),
                        info.GetMin(), info.GetMax(), info.GetDefault(),
                        std::unique_ptr<const char[]>(param->GetValueAsText()).get()});
    }
    return rows;
}

// Compares field by field under the row's id, so a failure names the object and the column.
void ExpectSkinObjectRows(const std::vector<SkinObjectRow>& actual,
                          const std::vector<SkinObjectRow>& expected)
{
    // Stops here when the sizes differ, as the loop indexes both lists with the expected size. The
    // assertion leaves this helper only; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index)
    {
        SCOPED_TRACE(expected[index].id);
        EXPECT_EQ(actual[index].id, expected[index].id);
        EXPECT_EQ(actual[index].kind, expected[index].kind);
        EXPECT_EQ(actual[index].name, expected[index].name);
        EXPECT_EQ(actual[index].type, expected[index].type);
        EXPECT_EQ(actual[index].min, expected[index].min);
        EXPECT_EQ(actual[index].max, expected[index].max);
        EXPECT_EQ(actual[index].defaultValue, expected[index].defaultValue);
        EXPECT_EQ(actual[index].text, expected[index].text);
    }
}

constexpr int kBoolean = DataModel::Objects::kParamTypeBoolean;
constexpr int kInteger = DataModel::Objects::kParamTypeInteger;
constexpr int kReal = DataModel::Objects::kParamTypeReal;
// The largest 32-bit signed integer, used where an integer value has no narrower limit, as the
// latency has none.
constexpr double kNoLimit = 2147483647.0;

// Pins down the complete list for a fully equipped engine. A new, renamed or reordered object has
// to be entered here, since the rows are compared one by one.
TEST(PluginSkinObjectsTest, WithoutFilterEveryObjectIsMadeInOrderWithItsDescription)
{
    SkinObjectsFixture fixture;
    fixture.Create(nullptr);
    const std::string ro = "const param timer";
    const std::string rw = "param timer";
    // The name and limits come from the description, the last column from the source at creation.
    // With two variations the I/O configuration runs from -1 to 1, and -1 reads "Auto"; the tempo
    // reads "120.00 bpm" although its default is 100.
    ExpectSkinObjectRows(
        SkinObjectRowsOf(fixture.model),
        {
            {"dsp.sample_rate", ro, "Sample Rate", kReal, 0, DBL_MAX, 0, "48000.00 Hz"},
            {"dsp.max_block_size", ro, "Max Block Size", kReal, 0, DBL_MAX, 0, "512.00 samples"},
            {"dsp.audio_io_configuration", rw, "DSP Audio I/O Config", kInteger, -1, 1, -1, "Auto"},
            // The main set holds as many channels as the largest variation.
            {"dsp.connected_inputs_count", ro, "Connected Audio Inputs", kInteger, 0, 2, 0, "2.00"},
            {"dsp.connected_outputs_count", ro, "Connected Audio Outputs", kInteger, 0, 6, 0, "6.00"},
            {"dsp.input_busses_count", ro, "Audio Input Busses", kInteger, 0, 1, 0, "1.00"},
            {"dsp.output_busses_count", ro, "Audio Output Busses", kInteger, 0, 1, 0, "1.00"},
            {"dsp.latency", ro, "Latency", kInteger, 0, kNoLimit, 0, "64 spl"},
            {"dsp.running", ro, "DSP Running", kBoolean, 0, 1, 0, "1.00"},
            {"dsp.transport.mtc_sync", rw, "MTC Sync", kBoolean, 0, 1, 0, "0.00"},
            {"dsp.transport.midiclock_sync", rw, "MIDI Clock Sync", kBoolean, 0, 1, 0, "0.00"},
            {"dsp.transport.mtc_output", rw, "MTC Output", kBoolean, 0, 1, 0, "0.00"},
            {"dsp.transport.midiclock_output", rw, "MIDI Clock Output", kBoolean, 0, 1, 0, "0.00"},
            {"dsp.transport.playing", rw, "Play", kBoolean, 0, 1, 0, "Paused"},
            {"dsp.transport.recording", rw, "Record", kBoolean, 0, 1, 0, "Off"},
            {"dsp.transport.record_on_play", rw, "Record On Play", kBoolean, 0, 1, 0, "On"},
            {"dsp.transport.position", rw, "Position", kInteger, 0, DBL_MAX, 0, "0.00 spl"},
            {"dsp.transport.bpm", rw, "BPM", kInteger, 1, 400, 100, "120.00 bpm"},
            {"dsp.transport.timesig.top", rw, "Time Signature Top", kInteger, 1, 32, 0, "3.00"},
            {"dsp.transport.timesig.bottom", rw, "Time Signature Bottom", kInteger, 1, 32, 0,
             "4.00"},
            {"dsp.load", ro, "DSP Load", kReal, 0, 4, 0, "0.25"},
            {"dsp.max_load", ro, "Max DSP Load", kReal, 0, 4, 0, "0.75"},
        });
}

// The state is a property and not a parameter, so the rows of the test above leave it out; its
// place is checked against its neighbours in the order instead.
TEST(PluginSkinObjectsTest, TheProcessingStateIsAddedAsItIsBetweenLatencyAndEngine)
{
    SkinObjectsFixture fixture;
    fixture.Create(nullptr);
    const std::vector<std::string>& order = fixture.model.order;
    const auto state = std::find(order.begin(), order.end(), "dsp.state");
    // Must hold before the iterator and its neighbours are read.
    ASSERT_NE(state, order.end());
    EXPECT_EQ(*(state - 1), "dsp.latency");
    EXPECT_EQ(*(state + 1), "dsp.running");
    EXPECT_EQ(fixture.model.registrations.at("dsp.state"), "plain property");
    EXPECT_EQ(fixture.state.made, 1);

    // A second fixture, since the first has already called its factory. The filter does not expose
    // "dsp.state", so nothing may be made and then thrown away.
    SkinObjectsFixture filtered;
    const CExposureDouble filter{"dsp.latency"};
    filtered.Create(&filter);
    EXPECT_EQ(filtered.state.made, 0);
}

// Hidden ids must cost nothing: neither the objects nor their wrappers and timers may be left
// behind on the model.
TEST(PluginSkinObjectsTest, AFilterBuildsOnlyTheIdsItExposes)
{
    SkinObjectsFixture fixture;
    const CExposureDouble filter{"dsp.latency", "dsp.transport.bpm"};
    fixture.Create(&filter);
    EXPECT_EQ(fixture.model.order, (std::vector<std::string>{"dsp.latency", "dsp.transport.bpm"}));
    // Only what was built is owned: two wrappers and two proxies.
    EXPECT_EQ(fixture.model.GetOwnedCount(), 4U);
    // One timer for each of the two proxies; a proxy built for a hidden id would show up here as a
    // third.
    EXPECT_EQ(fixture.timers.GetTimers().size(), 2U);
}

// Each source brings its own group of objects, and a null source must simply leave its group out.
TEST(PluginSkinObjectsTest, TheEngineAndTransportObjectsFollowWhatTheConnectionsGive)
{
    const std::vector<std::string> sync = {"dsp.running", "dsp.transport.mtc_sync",
                                           "dsp.transport.midiclock_sync",
                                           "dsp.transport.mtc_output",
                                           "dsp.transport.midiclock_output"};
    {
        SCOPED_TRACE("no engine control");
        SkinObjectsFixture fixture;
        // The list of configurations stays connected here, yet the result is empty: without the
        // selected value the list alone gives no object.
        fixture.connections.audioEngineControl = nullptr;
        fixture.connections.cpuMeter = nullptr;
        fixture.connections.processingValues = nullptr;
        fixture.connections.ioConfigurationValue = nullptr;
        fixture.connections.processingState = nullptr;
        fixture.Create(nullptr);
        EXPECT_TRUE(fixture.model.order.empty());
    }
    {
        SCOPED_TRACE("an engine without transport");
        // Declared first: the model's objects listen to it until the fixture is gone.
        CSkinObjectsEngine engine(nullptr);
        SkinObjectsFixture fixture;
        // The selected configuration is still the fixture's own, which is why its id leads the
        // expected list. The four sync and output switches belong to the engine despite their
        // "dsp.transport" prefix and remain without a transport, while playing, tempo and position
        // vanish.
        fixture.connections.audioEngineControl = &engine;
        fixture.connections.cpuMeter = nullptr;
        fixture.connections.processingValues = nullptr;
        fixture.connections.processingState = nullptr;
        fixture.Create(nullptr);
        std::vector<std::string> expected = {"dsp.audio_io_configuration"};
        expected.insert(expected.end(), sync.begin(), sync.end());
        EXPECT_EQ(fixture.model.order, expected);
    }
}

// Covers the choice from both ends: the texts offered for each value, and the way a write travels
// to the selected value and then to the commands.
TEST(PluginSkinObjectsTest, TheIOConfigurationListsItsChoicesAndTellsTheCommands)
{
    SkinObjectsFixture fixture;
    const CExposureDouble filter{"dsp.audio_io_configuration"};
    fixture.Create(&filter);
    // The model keeps its parameters behind their read-only face; the cast succeeds only for an
    // object registered as writable.
    auto* param = dynamic_cast<AppEngine::ISkinModel::Param*>(
        fixture.model.params.at("dsp.audio_io_configuration"));
    ASSERT_NE(param, nullptr);
    const DataModel::Objects::IConstParamInfo& info = param->GetInfo();
    char* text = nullptr;
    const std::vector<std::string> items = {"Auto", "Stereo (2 in-2 out)", "2 in-6 out"};
    for (int value = -1; value <= 1; ++value)
    {
        // Each call allocates a new text that the caller frees; the pointer is reset so that no
        // freed address goes into the next call.
        info.GetValueToText()->ValueToText(value, &text);
        // The values begin at -1 and the list at 0, hence the shift by one: -1 finds "Auto", 0
        // "Stereo (2 in-2 out)" and 1 "2 in-6 out".
        EXPECT_STREQ(text, items[value + 1].c_str());
        delete[] text;
        text = nullptr;
    }
    // The write is in the selected value at once, whereas the commands are told by the tick that
    // follows, each of them once.
    param->SetValue(1.0);
    EXPECT_EQ(fixture.selected.GetValue(), 1);
    fixture.timers.Tick();
    EXPECT_EQ(fixture.commandA.count, 1);
    EXPECT_EQ(fixture.commandB.count, 1);

    SkinObjectsFixture empty;
    // No variations at all: the highest index is 0 - 1 = -1, so the range shrinks to the single
    // value -1 and "Auto" is the only choice left.
    empty.configurations = DSP::CProcessInfo(0, nullptr, -1);
    empty.Create(nullptr);
    const auto* emptyParam = empty.model.params.at("dsp.audio_io_configuration");
    EXPECT_EQ(emptyParam->GetInfo().GetMin(), -1.0);
    EXPECT_EQ(emptyParam->GetInfo().GetMax(), -1.0);
    EXPECT_STREQ(std::unique_ptr<const char[]>(emptyParam->GetValueAsText()).get(), "Auto");
}

// Sets the polled objects beside one that has an event: the first kind follows on the next tick,
// the second waits until its event has been notified.
TEST(PluginSkinObjectsTest, ValuesWithoutEventAreReadAgainOnEveryTick)
{
    SkinObjectsFixture fixture;
    fixture.Create(nullptr);
    const auto* latency = fixture.model.params.at("dsp.latency");
    const auto* position = fixture.model.params.at("dsp.transport.position");
    const auto* load = fixture.model.params.at("dsp.load");
    const auto* playing = fixture.model.params.at("dsp.transport.playing");
    fixture.values.SetLatency(128);
    fixture.transport.position = 4410;
    fixture.meter.load = 0.5;
    // A value with an event that did not announce its change keeps its mirror.
    fixture.transport.playing = true;
    fixture.timers.Tick();
    EXPECT_EQ(latency->GetValue(), 128.0);
    EXPECT_EQ(position->GetValue(), 4410.0);
    EXPECT_EQ(load->GetValue(), 0.5);
    EXPECT_EQ(playing->GetValue(), 0.0);
    // The event only marks the value as changed; it is the following tick that reads it, so both
    // calls are needed before the proxy shows 1.
    fixture.transport.playingEvent.Notify();
    fixture.timers.Tick();
    EXPECT_EQ(playing->GetValue(), 1.0);
}

// The counterpart of the test above: the same silent change of playing is seen on the very first
// tick, as the last argument of Create() makes proxies with an event poll too.
TEST(PluginSkinObjectsTest, PollAlwaysMakesEveryProxyReadItsSourceOnEachTick)
{
    SkinObjectsFixture fixture;
    fixture.Create(nullptr, true);
    const auto* playing = fixture.model.params.at("dsp.transport.playing");
    fixture.transport.playing = true;
    fixture.timers.Tick();
    EXPECT_EQ(playing->GetValue(), 1.0);
}

// Writing goes straight through the proxy, unlike reading, which waits for a tick. The flag is
// therefore checked before any tick has run.
TEST(PluginSkinObjectsTest, AWriteReachesTheSetterAtOnce)
{
    SkinObjectsFixture fixture;
    fixture.Create(nullptr);
    auto* mtcSync =
        dynamic_cast<AppEngine::ISkinModel::Param*>(fixture.model.params.at("dsp.transport.mtc_sync"));
    ASSERT_NE(mtcSync, nullptr);
    mtcSync->SetValue(1.0);
    EXPECT_TRUE(fixture.engine.mtcSync);
    // Only the I/O configuration tells the change commands.
    fixture.timers.Tick();
    EXPECT_EQ(fixture.commandA.count, 0);
}

// Parameters 0 to count - 1 of a plug-in, parameter i over 0..10 at value i; a parameter may be
// made a trigger or given a "persistent" entry.
class CSkinObjectsParams final : public InputParamValues
{
public:
    using Element = AppEngine::ISkinModel::Param;

    // Value and index agree, so a text tells which parameter it was read from: input 1 reads
    // "1.00" and output 2 "2.00".
    explicit CSkinObjectsParams(int count)
    {
        for (int index = 0; index < count; ++index)
        {
            auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
            param->GetWritableInfo().SetMax(10.0);
            param->SetValue(index);
            params.push_back(std::move(param));
        }
    }
    // Changes the description in place. The tests do so before the skin objects are created,
    // because the type decides which commands a change tells.
    void MakeTrigger(int index)
    {
        params[static_cast<std::size_t>(index)]->GetWritableInfo().SetType(
            DataModel::Objects::kParamTypeTrigger);
    }
    // With a "locked" entry that a user may change.
    void SetPersistent(int index, bool isPersistent)
    {
        DataModel::Objects::CMTSharedMetadata metadata;
        metadata.SetPersistent(isPersistent);
        // Gives the metadata its "locked" entry, unlocked at first; GetLockedEntry() finds it
        // there in the tests that switch the lock.
        metadata.SetLockedDefault(false);
        params[static_cast<std::size_t>(index)]->GetWritableInfo().SetMetadata(&metadata);
    }

    [[nodiscard]] int GetCount() const override { return static_cast<int>(params.size()); }
    [[nodiscard]] const Element& GetAt(int index) const override
    {
        return *params[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] Element& GetAt(int index) override
    {
        return *params[static_cast<std::size_t>(index)];
    }
    // Gives the concrete parameter, whose description can be written, even from a const list: the
    // constness of the list does not extend to what its pointers refer to.
    [[nodiscard]] DataModel::Objects::CCaptureParam& Param(int index) const
    {
        return *params[static_cast<std::size_t>(index)];
    }

private:
    // Held by pointer so that a parameter keeps its address when the vector grows; the skin
    // objects and the tests refer to them for long.
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
};

// The read-only face of parameters, as output parameters are given.
class CSkinObjectsOutputView final : public OutputParamValues
{
public:
    // Keeps a reference only, so the parameters have to outlive the view.
    explicit CSkinObjectsOutputView(CSkinObjectsParams& params) : params(params) {}
    [[nodiscard]] int GetCount() const override { return params.GetCount(); }
    [[nodiscard]] const AppEngine::ISkinModel::ConstParam& GetAt(int index) const override
    {
        // Hands out the very parameter the test can write, so a change made through Param() is
        // visible through the read-only view at once.
        return params.Param(index);
    }

private:
    CSkinObjectsParams& params;
};

// The plug-in's parameters alone.
struct SkinObjectsParamsFixture
{
    // Connects parameters and nothing else, so no engine, transport or load objects appear beside
    // them when no filter is given.
    SkinObjectsParamsFixture()
    {
        connections.inputParameters = &inputs;
        connections.outputParameters = &outputView;
        connections.privateOutputs = &privateOutputView;
    }

    CSkinObjectsParams inputs{5};
    CSkinObjectsParams outputs{3};
    CSkinObjectsParams privateOutputs{1};
    // Views come after the parameters they refer to, so that they are constructed later and
    // destroyed earlier.
    CSkinObjectsOutputView outputView{outputs};
    CSkinObjectsOutputView privateOutputView{privateOutputs};
    CGUIConnections connections;
    CSkinObjectsCountingCommand commandA;
    CSkinObjectsCountingCommand commandB;
    CSteppedTimerProvider timers;
    System::CMutexThreadInvoker invoker;
    // Last for the same reason as in the other fixture: its objects are gone before the
    // parameters, timers and invoker they use.
    CSkinModelDouble model{"plugin", &invoker, &timers};
};

// Shows the ids built from group and index, and that only input parameters get a writable proxy;
// the pause switch is writable for outputs as well.
TEST(PluginSkinObjectsTest, EachParameterGetsAProxyAndAPauseSwitch)
{
    SkinObjectsParamsFixture fixture;
    const CExposureDouble filter{"dsp.input1", "dsp.input1.paused", "dsp.output2",
                                 "dsp.output2.paused", "dsp.private_output0"};
    CreatePluginSkinObjects(fixture.connections, fixture.model, &filter, nullptr, nullptr, nullptr,
                            nullptr, false);
    // The proxies have an empty name because these parameters have none, while a pause switch is
    // named after the id of its proxy. It is "plain", as it is no proxy of a source that a timer
    // would have to read.
    ExpectSkinObjectRows(
        SkinObjectRowsOf(fixture.model),
        {
            {"dsp.input1", "param timer", "", kReal, 0, 10, 0, "1.00"},
            {"dsp.input1.paused", "plain param", "dsp.input1", kBoolean, 0, 1, 0, "0.00"},
            {"dsp.output2", "const param timer", "", kReal, 0, 10, 0, "2.00"},
            {"dsp.output2.paused", "plain param", "dsp.output2", kBoolean, 0, 1, 0, "0.00"},
            {"dsp.private_output0", "const param timer", "", kReal, 0, 10, 0, "0.00"},
        });
}

// A switch needs a proxy to pause. Exposed without it, it must bring neither an object nor a
// timer, while the proxy is fine without its switch.
TEST(PluginSkinObjectsTest, APauseSwitchAloneBuildsNothing)
{
    for (const char* exposed : {"dsp.input3", "dsp.input3.paused"})
    {
        SCOPED_TRACE(exposed);
        SkinObjectsParamsFixture fixture;
        const CExposureDouble filter{exposed};
        CreatePluginSkinObjects(fixture.connections, fixture.model, &filter, nullptr, nullptr,
                                nullptr, nullptr, false);
        const bool isProxy = std::string(exposed) == "dsp.input3";
        EXPECT_EQ(fixture.model.order.size(), isProxy ? 1U : 0U);
        EXPECT_EQ(fixture.timers.GetTimers().size(), isProxy ? 1U : 0U);
    }
}

// A pause delays a change and does not lose it: the proxy catches up with its source once the
// switch is cleared.
TEST(PluginSkinObjectsTest, WritingThePauseSwitchFreezesTheProxyUntilItIsCleared)
{
    SkinObjectsParamsFixture fixture;
    CreatePluginSkinObjects(fixture.connections, fixture.model, nullptr, nullptr, nullptr, nullptr,
                            nullptr, false);
    const auto* output = fixture.model.params.at("dsp.output2");
    auto* paused =
        dynamic_cast<AppEngine::ISkinModel::Param*>(fixture.model.params.at("dsp.output2.paused"));
    ASSERT_NE(paused, nullptr);
    // The switch takes effect without a tick. Output 2 starts at 2, is set to 7 while paused and
    // still shows 2 after a tick; the first tick after clearing brings the 7.
    paused->SetValue(1.0);
    EXPECT_EQ(paused->GetValue(), 1.0);
    fixture.outputs.Param(2).SetValue(7.0);
    fixture.timers.Tick();
    EXPECT_EQ(output->GetValue(), 2.0);
    paused->SetValue(0.0);
    fixture.timers.Tick();
    EXPECT_EQ(output->GetValue(), 7.0);
}

// Both commands are told for an ordinary input. A trigger tells only the first, and an input
// marked as not persistent tells neither.
TEST(PluginSkinObjectsTest, TheChangeCommandsFollowPersistenceAndType)
{
    SkinObjectsParamsFixture fixture;
    fixture.inputs.MakeTrigger(1);
    fixture.inputs.SetPersistent(2, false);
    const CExposureDouble filter{"dsp.input0", "dsp.input1", "dsp.input2"};
    CreatePluginSkinObjects(fixture.connections, fixture.model, &filter, &fixture.commandA,
                            &fixture.commandB, nullptr, nullptr, false);
    const struct
    {
        int index;
        int commandA;
        int commandB;
    } cases[] = {{0, 1, 1}, {1, 1, 0}, {2, 0, 0}};
    for (const auto& expected : cases)
    {
        SCOPED_TRACE(expected.index);
        // Cleared per case, so that the numbers in the table stand for one change each and not for
        // a running total.
        fixture.commandA.count = 0;
        fixture.commandB.count = 0;
        // Differs from the starting values 0, 1 and 2 of the three inputs, so each write is a real
        // change.
        fixture.inputs.Param(expected.index).SetValue(9.0);
        fixture.timers.Tick();
        EXPECT_EQ(fixture.commandA.count, expected.commandA);
        EXPECT_EQ(fixture.commandB.count, expected.commandB);
    }
}

// An input that a preset's load leaves as it is (locked against presets) tells the kept command
// instead of the preset's change commands, for as long as it is locked; the others go on as
// before.
TEST(PluginSkinObjectsTest, AnInputLockedAgainstPresetsTellsTheKeptCommand)
{
    SkinObjectsParamsFixture fixture;
    fixture.inputs.MakeTrigger(1);
    // Leaves the input persistent; what matters is the lock entry that comes with the metadata.
    fixture.inputs.SetPersistent(3, true);
    CSkinObjectsCountingCommand kept;
    const CExposureDouble filter{"dsp.input0", "dsp.input1", "dsp.input3"};
    CreatePluginSkinObjects(fixture.connections, fixture.model, &filter, &fixture.commandA,
                            &fixture.commandB, nullptr, nullptr, false, &kept);
    // The caller owns the object it gets, but writing it switches the lock in the parameter's own
    // metadata, which the proxy consults for later changes.
    const std::unique_ptr<AppEngine::ISkinModel::Param> locked(
        DataModel::GetLockedEntry(fixture.inputs.Param(3).GetInfo().GetMetadata()));
    ASSERT_NE(locked, nullptr);
    const struct
    {
        const char* name;
        int index;
        double lock;
        int commandA;
        int commandB;
        int kept;
    } cases[] = {
        {"plain", 0, 0.0, 1, 1, 0},
        {"trigger", 1, 0.0, 1, 0, 0},
        {"unlocked", 3, 0.0, 1, 1, 0},
        {"locked", 3, 1.0, 0, 0, 1},
        {"unlocked again", 3, 0.0, 1, 1, 0},
    };
    double value = 1.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        locked->SetValue(c.lock);
        // Switching the lock changes the metadata, which can tell the commands itself. This tick
        // lets that happen before the counters are cleared, so that only the value's change is
        // counted.
        fixture.timers.Tick();
        fixture.commandA.count = 0;
        fixture.commandB.count = 0;
        kept.count = 0;
        // Rises with every row so that no write repeats the value already there: input 3, which
        // starts at 3, receives 4, 5 and 6 in turn, all inside 0..10.
        value += 1.0;
        fixture.inputs.Param(c.index).SetValue(value);
        fixture.timers.Tick();
        EXPECT_EQ(fixture.commandA.count, c.commandA);
        EXPECT_EQ(fixture.commandB.count, c.commandB);
        EXPECT_EQ(kept.count, c.kept);
    }
}

// Persistence silences changes of the value only. Switching the lock of the same input is a change
// of its metadata and still tells both commands, once each, though its value stayed as it was.
TEST(PluginSkinObjectsTest, TheMetadataOfANonPersistentInputStillTellsBothCommands)
{
    SkinObjectsParamsFixture fixture;
    fixture.inputs.SetPersistent(2, false);
    const CExposureDouble filter{"dsp.input2"};
    CreatePluginSkinObjects(fixture.connections, fixture.model, &filter, &fixture.commandA,
                            &fixture.commandB, nullptr, nullptr, false);
    const std::unique_ptr<AppEngine::ISkinModel::Param> locked(
        DataModel::GetLockedEntry(fixture.inputs.Param(2).GetInfo().GetMetadata()));
    ASSERT_NE(locked, nullptr);
    locked->SetValue(1.0);
    fixture.timers.Tick();
    EXPECT_EQ(fixture.commandA.count, 1);
    EXPECT_EQ(fixture.commandB.count, 1);
}

// Checks the whole path of a controller setting: objects built from the parameter's name and
// range, a write into the setting, and the commands told about it.
TEST(PluginSkinObjectsTest, EachControllerSettingGivesFiveObjectsNamedAfterItsParameter)
{
    // Declared first: the model's objects listen to the settings until the fixture is gone.
    CMIDIController controller(5, 3);
    CSkinObjectsCountingCommand midiInput;
    CSkinObjectsCountingCommand midiOutput;
    SkinObjectsParamsFixture fixture;
    // The object names are this name plus a suffix, as in "Gain Channel" and "Gain CC".
    fixture.inputs.Param(1).GetWritableInfo().SetName("Gain");
    // A default inside the range: the range ends of the setting default to the range's ends.
    fixture.inputs.Param(1).GetWritableInfo().SetMin(-24.0);
    fixture.inputs.Param(1).GetWritableInfo().SetMax(12.0);
    // With -24..12 and a default of 3, the "min" object defaults to -24 and the "max" object to
    // 12; the 3 itself appears in neither.
    fixture.inputs.Param(1).GetWritableInfo().SetDefault(3.0);
    fixture.outputs.Param(0).GetWritableInfo().SetName("Level");
    fixture.connections.midiController = &controller;
    // Exposes all five objects of input 1 but only one of output 0, so the output side is present
    // without adding to the input's counts.
    const CExposureDouble filter{"midi.input1.channel", "midi.input1.cc", "midi.input1.min",
                                 "midi.input1.max", "midi.input1.enabled", "midi.output0.channel"};
    CreatePluginSkinObjects(fixture.connections, fixture.model, &filter, &fixture.commandA,
                            &fixture.commandB, &midiInput, &midiOutput, false);
    const std::string rw = "param timer";
    // The default column comes from the description and the text from the setting as it is now,
    // which is why "midi.input1.min" has the default -24 and still reads "0.00".
    ExpectSkinObjectRows(SkinObjectRowsOf(fixture.model),
                         {
                             {"midi.input1.channel", rw, "Gain Channel", kInteger, 0, 16, 0, "0"},
                             {"midi.input1.cc", rw, "Gain CC", kInteger, 0, 127, 65, "0"},
                             {"midi.input1.min", rw, "Gain min", kReal, -24, 12, -24, "0.00"},
                             {"midi.input1.max", rw, "Gain max", kReal, -24, 12, 12, "0.00"},
                             {"midi.input1.enabled", rw, "Gain Enabled", kBoolean, 0, 1, 0, "Off"},
                             {"midi.output0.channel", rw, "Level Channel", kInteger, 0, 16, 0, "0"},
                         });
    auto* number =
        dynamic_cast<AppEngine::ISkinModel::Param*>(fixture.model.params.at("midi.input1.cc"));
    ASSERT_NE(number, nullptr);
    // Reaches the controller's setting at once; the commands follow on the tick.
    number->SetValue(7.0);
    EXPECT_EQ(controller.GetInputSettings().GetAt(1).GetNumber(), 7);
    // The setting announces its change once; each of the five objects over it tells the commands.
    fixture.timers.Tick();
    EXPECT_EQ(fixture.commandA.count, 5);
    EXPECT_EQ(fixture.commandB.count, 5);
    EXPECT_EQ(midiInput.count, 5);
    // An input setting tells the input command and never the output's, although an object over an
    // output setting exists on the same model.
    EXPECT_EQ(midiOutput.count, 0);
}

// The filter lets "dsp.controller" through, but no parameter of that id comes out, and the last
// message and the input settings do not depend on it.
TEST(PluginSkinObjectsTest, AControllerWithoutDescriptionStillGivesTheLastMessage)
{
    CMIDIController controller(1, 1);
    SkinObjectsParamsFixture fixture;
    fixture.connections.midiController = &controller;
    const CExposureDouble filter{"dsp.controller", "midi.last_message.channel",
                                 "midi.last_message.cc", "midi.input0.channel"};
    CreatePluginSkinObjects(fixture.connections, fixture.model, &filter, nullptr, nullptr, nullptr,
                            nullptr, false);
    // The channel of the last message starts at 1 in its range, yet reads "0.00" as long as no
    // message has come. The parameter has no name, so " Channel" keeps the blank that would
    // separate the two.
    ExpectSkinObjectRows(SkinObjectRowsOf(fixture.model),
                         {
                             {"midi.last_message.channel", "plain const param", "Channel",
                              kInteger, 1, 16, 1, "0.00"},
                             {"midi.last_message.cc", "plain const param", "CC", kInteger, 0, 127,
                              0, "0.00"},
                             {"midi.input0.channel", "param timer", " Channel", kInteger, 0, 16, 0,
                              "0"},
                         });
    // "midi.last_message" is entered whatever the filter says and sets the message's period.
    Runtime::IDynamicObject* lastMessage = fixture.model.GetObjects().GetObject("midi.last_message");
    ASSERT_NE(lastMessage, nullptr);
    // GetInterface() gives an untyped address that belongs to the interface asked for, so the cast
    // must name exactly that interface; null means that it is not offered.
    auto* refreshTime =
        static_cast<Core::IRefreshTime*>(lastMessage->GetInterface(Core::IRefreshTime::kInterfaceId));
    ASSERT_NE(refreshTime, nullptr);
    // Reading the period back shows that the object keeps it, even though the filter names only
    // the two parts of the message.
    refreshTime->SetRefreshTime(80);
    EXPECT_EQ(refreshTime->GetRefreshTime(), 80);
}

} // namespace
} // namespace Mirren::Audio::Plugin
