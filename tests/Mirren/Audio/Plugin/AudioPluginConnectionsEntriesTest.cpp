// The entries of the GUI connections record that the plug-in model and the GUI use besides the
// plug-in's values: the undo history, the MIDI settings seen as values, the hook that finishes
// the custom property values the model creates, and the factory of "dsp.state".
#include "Mirren/Audio/Plugin/AudioPluginConnections.h"

#include "Mirren/Audio/DSP/AudioDataInterfaces.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/CustomPropertyFactory.h"
#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/Plugin/DSPStatePropertyValue.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/PostCreateCallBack.h"
#include "Mirren/Serialization/HistoryManager.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/Plugin/CountingCommand.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Mirren::Audio::Plugin
{
namespace
{
using Testing::CCountingCommand;
using Testing::CPluginTestHome;
using Testing::CStatePlugin;

// Checks that the entries of the connections record act on the plug-in itself and not on copies.
// Apart from the host lock test, each test connects a plug-in to its parameter objects, takes a
// pointer from the record, makes a change on one side and reads it on the other. The connection
// has to come first, because the entries are null until then. COwnerModel and CContextValue play
// the plug-in model and a custom property value, so that what the init hook hands over can be read
// back.
constexpr int kGain = 1;

class AudioPluginConnectionsEntriesTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no plug-in is built on a home
    // that is not ready.
    void SetUp() override { ASSERT_TRUE(home.IsReady()); }

    // The two null arguments mean that no adapter command is told of changes. The record belongs
    // to the plug-in's internals, so the returned reference must not be used after the plug-in is
    // gone.
    static const CGUIConnections& Connect(CStatePlugin& plugin)
    {
        plugin.internals->ConnectPluginObjects(plugin.inputs.get(), plugin.outputs.get(), nullptr,
                                               nullptr);
        return plugin.internals->GetGUIConnections();
    }

    CPluginTestHome home;
};

TEST_F(AudioPluginConnectionsEntriesTest, EveryEntryIsFilledAfterTheCall)
{
    CStatePlugin plugin(home);
    // Taken before any connection, which is why the four entries read here are expected to be
    // null.
    const CGUIConnections& empty = plugin.internals->GetGUIConnections();
    EXPECT_EQ(empty.GetHistoryManager(), nullptr);
    EXPECT_EQ(empty.GetInputUsesGlobalSettings(), nullptr);
    EXPECT_EQ(empty.GetCustomPropertyInitFactory(), nullptr);
    EXPECT_EQ(empty.GetProcessingState(), nullptr);
    const CGUIConnections& record = Connect(plugin);
    // The entries have unrelated types. As plain addresses they fit one array, which is enough for
    // a null check.
    const void* const entries[] = {
        record.GetHistoryManager(),
        record.GetInputUsesGlobalSettings(),
        record.GetOutputUsesGlobalSettings(),
        record.GetProgramChangeChannel(),
        record.GetCycleInBank(),
        record.GetCustomPropertyInitFactory(),
        record.GetProcessingState(),
    };
    for (const void* entry : entries)
        EXPECT_NE(entry, nullptr);
    // A second connection hands out the same objects: the GUI may still hold them.
    const void* const history = record.GetHistoryManager();
    // Both addresses are copied out before the second connection. Reading them through record
    // afterwards would compare the refreshed record with itself.
    const void* const factory = record.GetProcessingState();
    Connect(plugin);
    EXPECT_EQ(plugin.internals->GetGUIConnections().GetHistoryManager(), history);
    EXPECT_EQ(plugin.internals->GetGUIConnections().GetProcessingState(), factory);
}

// Each flag through the record's value and through the plug-in itself.
struct SFlagCase
{
    const char* name;
    // Finds the flag's value object in a connected record. It may return null, so the test asserts
    // on it before use.
    std::function<Core::TIValue<bool>*(const CGUIConnections&)> value;
    std::function<bool(CAudioPluginInternalsBase&)> get;
    // Writes the setting without going through the record's value, which lets the test check the
    // direction from plug-in to value.
    std::function<void(CAudioPluginInternalsBase&, bool)> set;
};

TEST_F(AudioPluginConnectionsEntriesTest, MIDIFlagsAreThePluginsOwnSettings)
{
    // The first two flags live in the internals, the third in the presets manager. The function
    // members hide that difference, so one loop can run the same steps on all three.
    const SFlagCase cases[] = {
        {"MIDIInputDefault",
         [](const CGUIConnections& r) { return r.GetInputUsesGlobalSettings(); },
         [](CAudioPluginInternalsBase& i) { return i.IsMIDIInputDefault(); },
         [](CAudioPluginInternalsBase& i, bool v) { i.SetMIDIInputDefault(v); }},
        {"MIDIOutputDefault",
         [](const CGUIConnections& r) { return r.GetOutputUsesGlobalSettings(); },
         [](CAudioPluginInternalsBase& i) { return i.IsMIDIOutputDefault(); },
         [](CAudioPluginInternalsBase& i, bool v) { i.SetMIDIOutputDefault(v); }},
        {"cycleNextPrevPresetInBank", [](const CGUIConnections& r) { return r.GetCycleInBank(); },
         [](CAudioPluginInternalsBase& i) { return i.GetPresets().IsCyclingInBank(); },
         [](CAudioPluginInternalsBase& i, bool v) { i.GetPresets().SetCycleInBank(v); }},
    };
    for (const SFlagCase& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        // A new plug-in for each case keeps a flag changed by one case from becoming the starting
        // point of the next.
        CStatePlugin plugin(home);
        CAudioPluginInternalsBase& internals = *plugin.internals;
        Core::TIValue<bool>* value = entry.value(Connect(plugin));
        ASSERT_NE(value, nullptr);
        CCountingCommand changes;
        value->GetValueChangedEvent().AddListener(changes);
        // The starting value is read, not assumed, so the steps hold for a flag that starts on as
        // well as off. Starting from false: setting true gives one notification, setting true
        // again gives none, and the direct write brings back false.
        const bool initial = entry.get(internals);
        EXPECT_EQ(value->GetValue(), initial);
        value->SetValue(!initial);
        EXPECT_EQ(entry.get(internals), !initial);
        EXPECT_EQ(changes.Take(), 1);
        // Writing the value already held must stay silent, otherwise listeners would react to
        // changes that did not happen.
        value->SetValue(!initial);
        EXPECT_EQ(changes.Take(), 0);
        // A state load sets the plug-in directly: the value reads what the plug-in holds.
        entry.set(internals, initial);
        EXPECT_EQ(value->GetValue(), initial);
        // The command is declared after the plug-in and so destroyed before it. It has to leave
        // the event first, or the event would be left with a dead listener.
        value->GetValueChangedEvent().RemoveListener(changes);
    }
}

TEST_F(AudioPluginConnectionsEntriesTest, TheProgramChangeChannelIsThePluginsOwn)
{
    CStatePlugin plugin(home);
    Core::TIValue<int>* channel = Connect(plugin).GetProgramChangeChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetValue(), plugin.internals->GetMIDIProgramChangeChannel());
    CCountingCommand changes;
    channel->GetValueChangedEvent().AddListener(changes);
    // The write has to arrive in the plug-in's own channel setting and notify once.
    channel->SetValue(7);
    EXPECT_EQ(plugin.internals->GetMIDIProgramChangeChannel(), 7);
    EXPECT_EQ(changes.Take(), 1);
    // Now the other direction: the plug-in is set directly and the value, which was 7, must read
    // 0. A value with a cached copy would still answer 7.
    plugin.internals->SetMIDIProgramChangeChannel(0);
    EXPECT_EQ(channel->GetValue(), 0);
    channel->GetValueChangedEvent().RemoveListener(changes);
}

TEST_F(AudioPluginConnectionsEntriesTest, TheUndoHistoryStepsThroughThePluginsState)
{
    CStatePlugin plugin(home);
    Serialization::IHistoryManager* history = Connect(plugin).GetHistoryManager();
    ASSERT_NE(history, nullptr);
    plugin.inputs->Param(kGain).SetValue(0.25);
    // Each save follows a parameter change, so the history holds a state with gain 0.25 and then
    // one with 1.5. Undo steps back to 0.25 and Redo returns to 1.5.
    ASSERT_TRUE(history->SaveState());
    plugin.inputs->Param(kGain).SetValue(1.5);
    ASSERT_TRUE(history->SaveState());
    ASSERT_TRUE(history->Undo());
    EXPECT_DOUBLE_EQ(plugin.inputs->Param(kGain).GetValue(), 0.25);
    ASSERT_TRUE(history->Redo());
    EXPECT_DOUBLE_EQ(plugin.inputs->Param(kGain).GetValue(), 1.5);
}

TEST_F(AudioPluginConnectionsEntriesTest, TheUndoHistoryKeepsTheConstructionsDepth)
{
    TAudioPluginConfig<Testing::CTestFilePaths> config(home / "data", home / "user");
    CAudioPluginInternalsParams params;
    params.core = new Testing::CStateCoreFilter();
    // The depth is a construction option, so this test fills in the parameters and builds the
    // internals itself.
    params.options.historyDepth = 2;
    CAudioPluginInternalsBase internals(params, config, "VST3");
    // The value objects are built from the internals' parameter descriptions, so they can be
    // created only after the internals.
    Testing::CInputValues inputs(internals.GetInputParamsInfo());
    Testing::COutputValues outputs(internals.GetOutputParamsInfo());
    internals.ConnectPluginObjects(&inputs, &outputs, nullptr, nullptr);
    Serialization::IHistoryManager* history = internals.GetGUIConnections().GetHistoryManager();
    // Three saves go into a history of depth 2, so the state with 0.25 drops out and 0.5 and 0.75
    // remain. One Undo reaches 0.5, and after it CanUndo must be false. With room for three states
    // a second Undo would still be possible.
    for (double gain : {0.25, 0.5, 0.75})
    {
        inputs.Param(kGain).SetValue(gain);
        ASSERT_TRUE(history->SaveState());
    }
    ASSERT_TRUE(history->Undo());
    EXPECT_DOUBLE_EQ(inputs.Param(kGain).GetValue(), 0.5);
    EXPECT_FALSE(history->CanUndo());
    // The inputs and outputs are declared after the internals and so destroyed first. Tearing down
    // here happens while the connected objects still exist.
    internals.TearDown();
}

TEST_F(AudioPluginConnectionsEntriesTest, TheDSPStatePropertyReadsAndWritesTheCoresState)
{
    CStatePlugin plugin(home);
    ICustomPropertyFactory* factory = Connect(plugin).GetProcessingState();
    ASSERT_NE(factory, nullptr);
    // The factory hands over a new object, which the unique_ptr deletes at the end of the test.
    const std::unique_ptr<DataModel::Objects::CCaptureCustomProperty> property(
        factory->CreatePropertyValue());
    ASSERT_NE(property, nullptr);
    // The phase is set after the property was created, so GetValue has to read the core's present
    // state. A copy taken at creation would miss 0.375.
    plugin.core->state.phase = 0.375;
    Serialization::CMemDataObject stored;
    ASSERT_TRUE(property->GetValue().Serialize(stored));
    // A separate value object is filled from the stored data, so the state really passes through
    // serialization before it returns to the core.
    CDSPStatePropertyValue restored;
    ASSERT_TRUE(restored.DeSerialize(stored));
    // Moves the core away from the stored phase. Without this step the final check for 0.375 would
    // pass even if SetValue did nothing.
    plugin.core->state.phase = 0.9;
    property->SetValue(restored);
    EXPECT_DOUBLE_EQ(plugin.core->state.phase, 0.375);
}

TEST_F(AudioPluginConnectionsEntriesTest, ACoreWithoutRunningStateOffersNoDSPStateProperty)
{
    TAudioPluginConfig<Testing::CTestFilePaths> config(home / "data", home / "user");
    CAudioPluginInternalsParams params;
    // This core has no running state to offer, in contrast to the CStateCoreFilter used for the
    // history depth. The factory of the state property must then be null.
    params.core = new Testing::CTestCoreFilter();
    CAudioPluginInternalsBase internals(params, config, "VST3");
    Testing::CInputValues inputs(internals.GetInputParamsInfo());
    Testing::COutputValues outputs(internals.GetOutputParamsInfo());
    internals.ConnectPluginObjects(&inputs, &outputs, nullptr, nullptr);
    EXPECT_EQ(internals.GetGUIConnections().GetProcessingState(), nullptr);
    // The init hook does not depend on the core's state, so it is present even when the state
    // property is not.
    EXPECT_NE(internals.GetGUIConnections().GetCustomPropertyInitFactory(), nullptr);
    internals.TearDown();
}

// A plug-in model that gives its values a context object, as the model's custom-property
// services do.
class COwnerModel final : public IAudioPluginStateModel, public ICustomPropertyOwner
{
public:
    // The state methods do nothing and report success, since the model is needed here for its
    // context object alone.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
    [[nodiscard]] bool IsEnabled() const override { return true; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return changed; }
    void SetEnabled(bool) override {}
    // Returns the address of a member, so the model must be detached from the plug-in before it is
    // destroyed.
    [[nodiscard]] Runtime::IDynamicObject* GetCustomPropertyContext() override { return &context; }

    // Public so that the test can ask it directly and compare its answer with the one given
    // through the plug-in's context.
    DataModel::Objects::CEmptyDynamicPropertyValue context;

private:
    Core::CEventProvider changed;
};

// Records the context, sample rate and set-up it is given.
class CContextValue final : public DataModel::Objects::CEmptyDynamicPropertyValue,
                            public ICustomPropertyContextTarget,
                            public IProcessingSetupTarget,
                            public DSP::ISampleRate
{
public:
    // The result is a void pointer that the caller casts back to the interface it asked for. With
    // several base classes each one can lie at a different address, so the cast to exactly that
    // base has to happen before the type is lost.
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        if (Core::StringEquals(id, ICustomPropertyContextTarget::kInterfaceId))
            return static_cast<ICustomPropertyContextTarget*>(this);
        if (Core::StringEquals(id, IProcessingSetupTarget::kInterfaceId))
            return static_cast<IProcessingSetupTarget*>(this);
        if (Core::StringEquals(id, DSP::ISampleRate::kInterfaceId))
            return static_cast<DSP::ISampleRate*>(this);
        // Other ids go to the base class, which keeps its own interfaces available.
        return CEmptyDynamicPropertyValue::GetInterface(id);
    }
    void SetCustomPropertyContext(Runtime::IDynamicObject* given) override { context = given; }
    // Counts the calls as well as keeping the set-up, because a repeated call with equal contents
    // would not show in the contents.
    void SetProcessingSetup(CCustomPropertyProcessingSetup given) override
    {
        setup = given;
        ++setupCalls;
    }
    // Kept apart from the set-up's own sample rate, so the two ways in which the rate arrives can
    // be checked separately.
    void SetSampleRate(double given) override { rate = given; }
    [[nodiscard]] double GetSampleRate() const override { return rate; }

    // Not owned. Null means that no context, or a null one, was given.
    Runtime::IDynamicObject* context = nullptr;
    CCustomPropertyProcessingSetup setup;
    int setupCalls = 0;
    double rate = 0.0;
};

TEST_F(AudioPluginConnectionsEntriesTest, ValuesTheModelCreatesGetThePluginsContext)
{
    CStatePlugin plugin(home);
    COwnerModel model;
    plugin.internals->AttachStateObjects(&model, &plugin.gui);
    DSP::CFilterInitConfig setup;
    setup.maxBlockSize = 256;
    setup.selectedConfiguration = 1;
    // Processing is initialized before the hook runs, so that there is a sample rate and a set-up
    // to hand to the value.
    plugin.internals->InitializeProcessing(44100.0, setup);
    DataModel::Objects::IPostCreateCallBackFactory* factory =
        Connect(plugin).GetCustomPropertyInitFactory();
    ASSERT_NE(factory, nullptr);
    const std::unique_ptr<DataModel::Objects::IPostCreateCallBack> callback(factory->Create());
    ASSERT_NE(callback, nullptr);
    DataModel::Objects::CCustomPropertyInfo info("Clip");
    callback->Connect(&info);
    // A null value must be accepted without harm, and the checks below run on the same callback
    // after this call.
    callback->Execute(nullptr);
    CContextValue value;
    callback->Execute(&value);
    // The plug-in's own context: its host parameters, then what the model's context answers.
    const char* const modelAnswers = DataModel::Objects::CEmptyDynamicPropertyValue::kClassId;
    ASSERT_NE(value.context, nullptr);
    // The value must receive the very object the plug-in's property owner gives out, not an equal
    // one.
    EXPECT_EQ(value.context,
              plugin.internals->GetCustomPropertyOwner()->GetCustomPropertyContext());
    EXPECT_NE(value.context->GetInterface(IHostParamSource::kInterfaceId), nullptr);
    // Asserted first because two null answers would compare equal, and the next check would then
    // prove nothing.
    ASSERT_NE(model.context.GetInterface(modelAnswers), nullptr);
    EXPECT_EQ(value.context->GetInterface(modelAnswers), model.context.GetInterface(modelAnswers));
    EXPECT_DOUBLE_EQ(value.rate, 44100.0);
    ASSERT_EQ(value.setupCalls, 1);
    EXPECT_DOUBLE_EQ(value.setup.sampleRate, 44100.0);
    EXPECT_EQ(value.setup.maxBlockSize, 256);
    // The selected configuration 1 arrives as the configuration index.
    EXPECT_EQ(value.setup.ioConfigIndex, 1);
    EXPECT_EQ(value.setup.outputChannels, plugin.internals->GetConnectedOutputsCount());

    // Without a model the context has only the plug-in's own parameters; the set-up still comes.
    plugin.internals->AttachStateObjects(nullptr, &plugin.gui);
    CContextValue alone;
    // The callback made while the model was attached is used again, so it must not go on giving
    // out the model's answers after the detachment.
    callback->Execute(&alone);
    ASSERT_NE(alone.context, nullptr);
    EXPECT_NE(alone.context->GetInterface(IHostParamSource::kInterfaceId), nullptr);
    EXPECT_EQ(alone.context->GetInterface(modelAnswers), nullptr);
    EXPECT_EQ(alone.setupCalls, 1);
}

// The host parameter "host_controller_locked" is a read-only view of the MIDI controller's lock
// against presets; no other name is answered.
TEST_F(AudioPluginConnectionsEntriesTest, TheHostLockParameterFollowsTheMIDIControllersLock)
{
    CStatePlugin plugin(home);
    Runtime::IDynamicObject* const context =
        plugin.internals->GetCustomPropertyOwner()->GetCustomPropertyContext();
    auto* const source =
        static_cast<IHostParamSource*>(context->GetInterface(IHostParamSource::kInterfaceId));
    ASSERT_NE(source, nullptr);
    // The lock view is created while the controller is unlocked. When it later reads 1.0, it must
    // have followed the metadata entry and not kept the value from its creation.
    const std::unique_ptr<DataModel::TIConstCaptureValue<double>> lock(
        source->CreateConstParam("host_controller_locked"));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->GetValue(), 0.0);
    const auto entry =
        DataModel::GetLockedEntry(plugin.internals->GetMIDIControllerInfo().GetMetadata());
    ASSERT_NE(entry, nullptr);
    entry->SetValue(1.0);
    EXPECT_EQ(lock->GetValue(), 1.0);
    // An unknown name gives null, so callers have to check the result before using it.
    EXPECT_EQ(source->CreateConstParam("locked"), nullptr);
}

} // namespace
} // namespace Mirren::Audio::Plugin
