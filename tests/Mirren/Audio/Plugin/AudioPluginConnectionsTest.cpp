// Connecting a format adapter's objects: the GUI connections record in its field order, the
// adapter told of changes to the saved state, and the self plug-in that every "self_plugin"
// custom property receives: the running plug-in's description, parameters, bypass, presets and
// state, with no audio of its own.
#include "Mirren/Audio/Plugin/AudioPluginConnections.h"

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/Plugin/AudioPluginCoreWrapper.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "tests/Mirren/Audio/Plugin/CountingCommand.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{
using Testing::CCountingCommand;
using Testing::CPluginTestHome;
using Testing::CStatePlugin;

// The custom properties of the state core: "Clip" (an ordinary one), "Self" (marked).
constexpr int kClip = 0;
constexpr int kSelf = 1;
// Index into the plug-in's input parameters. Index 0, written out in the bypass tests, is the
// bypass switch.
constexpr int kAudioPluginConnectionsGain = 1;

class AudioPluginConnectionsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.IsReady()); }

    // Both commands are members of the fixture and so outlive a plug-in created in a test body.
    // The pointers stay valid for as long as the plug-in can call them.
    void Connect(CStatePlugin& plugin)
    {
        plugin.internals->ConnectPluginObjects(plugin.inputs.get(), plugin.outputs.get(),
                                               &itemChanged, &outputsUpdated);
    }
    // Through a copy of the property's value, as a slot holds it: copies share the plug-in,
    // which the internals keep alive while connected.
    static IAudioPlugin* SelfPlugin(CStatePlugin& plugin, int index = kSelf)
    {
        const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
            plugin.internals->GetInputCustomProperties().GetFactory(index).CreateValue());
        // Null has two sources: the property creates no value at all, or its value does not answer
        // the plug-in interface, which is the case for kClip.
        if (value == nullptr)
            return nullptr;
        // The copied value is deleted on return while the pointer goes on being used, so it holds
        // only as long as the internals keep the plug-in.
        return static_cast<IAudioPlugin*>(value->GetInterface(IAudioPlugin::kInterfaceId));
    }

    CPluginTestHome home;
    CCountingCommand itemChanged;
    CCountingCommand outputsUpdated;
};

TEST_F(AudioPluginConnectionsTest, TheGettersAnswerThePluginsObjectsInTheirOrder)
{
    CStatePlugin plugin(home);
    CAudioPluginInternalsBase& internals = *plugin.internals;
    // The record exists before the connection, but its parameters are still null.
    EXPECT_EQ(internals.GetGUIConnections().GetInputParameters(), nullptr);
    Connect(plugin);
    const CGUIConnections& record = internals.GetGUIConnections();
    struct Entry
    {
        const char* getter;
        // Addresses are compared without their types. An object with several base classes has more
        // than one address, so both sides must be brought to the same base before they become void
        // pointers. The casts in the table below do this.
        const void* actual;
        const void* expected;
    };
    // Brings the internals to the base class that GetProcessingValues answers with, so that the
    // two addresses can be equal.
    const auto* publishedValues = static_cast<const CAudioPluginPublishedValues*>(&internals);
    // Each row holds the getter's name, what the record answers and the plug-in object it must be.
    // A null in the last column states that the entry must be absent with this fixture's options.
    const Entry entries[] = {
        {"GetProductInfo", record.GetProductInfo(), internals.GetCore()->GetProductInfo()},
        // The fixture gives no package description.
        {"GetPackageInfo", record.GetPackageInfo(), nullptr},
        {"GetIOConfigurations", record.GetIOConfigurations(),
         internals.GetCore()->GetProcessInfo()},
        {"GetIOConfigurationValue", record.GetIOConfigurationValue(),
         &internals.GetAudioIOConfiguration()},
        {"GetProcessingValues", record.GetProcessingValues(), publishedValues},
        {"GetInputParameters", record.GetInputParameters(), plugin.inputs.get()},
        {"GetInputStrings", record.GetInputStrings(), &internals.GetInputStrings()},
        {"GetInputCurves", record.GetInputCurves(), &internals.GetInputCurves()},
        {"GetInputSurfaces", record.GetInputSurfaces(), &internals.GetInputSurfaces()},
        {"GetInputProperties", record.GetInputProperties(),
         &internals.GetInputCustomProperties()},
        {"GetOutputParameters", record.GetOutputParameters(), plugin.outputs.get()},
        {"GetPrivateOutputs", record.GetPrivateOutputs(), &internals.GetPrivateOutputs()},
        {"GetOutputStrings", record.GetOutputStrings(), &internals.GetOutputStrings()},
        {"GetOutputCurves", record.GetOutputCurves(), &internals.GetOutputCurves()},
        {"GetOutputSurfaces", record.GetOutputSurfaces(), &internals.GetOutputSurfaces()},
        {"GetOutputProperties", record.GetOutputProperties(),
         &internals.GetOutputCustomProperties()},
        // The internals' own model: the plug-in GUI, linked through the hosting side, registers
        // the model factory, without which there is none.
        {"GetPluginModel", record.GetPluginModel(), internals.GetPluginModel()},
        {"GetPresetStateObject", record.GetPresetStateObject(),
         static_cast<Serialization::ISerializable*>(&internals)},
        {"GetMIDIController", record.GetMIDIController(), &internals.GetMIDIController()},
        {"GetMIDIControllerInfo", record.GetMIDIControllerInfo(),
         &internals.GetMIDIControllerInfo()},
        {"GetDefaultSettings", record.GetDefaultSettings(), &plugin.config.GetDefaultSettings()},
        {"GetPresetsManager", record.GetPresetsManager(),
         static_cast<IPresetsManager*>(&internals.GetPresets())},
        {"GetDataPaths", record.GetDataPaths(),
         static_cast<const IAudioPluginDataPath*>(&plugin.config.GetFilePaths())},
        {"GetEditorState", record.GetEditorState(), static_cast<IConnectNotify*>(&internals)},
        // Metering was not asked for; no format supplies an audio engine.
        {"GetAudioEngineControl", record.GetAudioEngineControl(), nullptr},
        {"GetCPUMeter", record.GetCPUMeter(), nullptr},
    };
    // The getter's name is printed on a mismatch, since two bare addresses would not tell which
    // row failed.
    for (const Entry& entry : entries)
        EXPECT_EQ(entry.actual, entry.expected) << entry.getter;
    // Compared as text, because it is the characters of the name that count and not where they are
    // stored.
    EXPECT_STREQ(record.GetFormatName(), "VST3");
    EXPECT_TRUE(record.GetOptions().audioIOConfigurationEnabled);
    // There is no accessor to compare this entry with, so the check is that it is present.
    EXPECT_NE(record.GetPeriodicCommand(), nullptr);
}

TEST_F(AudioPluginConnectionsTest, OptionalEntriesFollowTheConstructionOptions)
{
    // The second argument switches the audio configuration option off. The entry must then be null
    // and the option in the record false, where the fixture's default gives both.
    CStatePlugin plugin(home, false);
    Connect(plugin);
    EXPECT_EQ(plugin.internals->GetGUIConnections().GetIOConfigurationValue(), nullptr);
    EXPECT_FALSE(plugin.internals->GetGUIConnections().GetOptions().audioIOConfigurationEnabled);
}

TEST_F(AudioPluginConnectionsTest, TheGUIsPointerPackageAndMeterAreHandedOn)
{
    TAudioPluginConfig<Testing::CTestFilePaths> config(home / "data", home / "user");
    int marker = 0;
    CAudioPluginInternalsParams params;
    params.core = new Testing::CStateCoreFilter();
    // Any address will do, as the record only has to give back the same pointer.
    params.guiExtra = &marker;
    params.options.cpuMeterEnabled = true;
    const CPackageInfo package("Maker", "Product", "Part");
    params.packageInfo = &package;
    // The long name is a temporary that is gone after this statement. The name read further down
    // must therefore come from a copy held by the internals, cut to 255 characters.
    CAudioPluginInternalsBase internals(params, config, std::string(300, 'f').c_str());
    Testing::CInputValues inputs(internals.GetInputParamsInfo());
    Testing::COutputValues outputs(internals.GetOutputParamsInfo());
    internals.ConnectPluginObjects(&inputs, &outputs, nullptr, nullptr);
    EXPECT_EQ(internals.GetGUIConnections().GetGUIExtra(), &marker);
    EXPECT_EQ(internals.GetGUIConnections().GetCPUMeter(), static_cast<ICpuMeter*>(&internals));
    // The expected address is that of the internals' own package description, not of the local
    // object. The maker name checked next shows that its content arrived.
    EXPECT_EQ(internals.GetGUIConnections().GetPackageInfo(), &internals.GetPackageInfo());
    EXPECT_STREQ(internals.GetGUIConnections().GetPackageInfo()->GetMakerName(), "Maker");
    // A name of 300 bytes keeps its first 255.
    EXPECT_EQ(std::string(internals.GetGUIConnections().GetFormatName()), std::string(255, 'f'));
    // The inputs and outputs were declared after the internals and are destroyed before them, so
    // the internals are torn down while both still exist.
    internals.TearDown();
}

TEST_F(AudioPluginConnectionsTest, SavedInputChangesTellTheAdapter)
{
    CStatePlugin plugin(home);
    Connect(plugin);
    plugin.internals->GetInputStrings().GetFactory(0).SetValue("warm");
    EXPECT_EQ(itemChanged.Take(), 1);
    // The same text again is no change of the saved state, so the adapter must not hear of it.
    plugin.internals->GetInputStrings().GetFactory(0).SetValue("warm");
    EXPECT_EQ(itemChanged.Take(), 0);
    // Disconnected, nothing is told any more.
    plugin.internals->ConnectPluginObjects(nullptr, nullptr, nullptr, nullptr);
    // The text differs from the "warm" already held, so this is a real change. The silence that
    // follows comes from the disconnection and not from an equal value.
    plugin.internals->GetInputStrings().GetFactory(0).SetValue("cold");
    EXPECT_EQ(itemChanged.Take(), 0);
}

// A value that follows the processing set-up; its copies keep the set-up it was handed.
class CSetUpValue final : public DataModel::Objects::CEmptyDynamicPropertyValue,
                          public IProcessingSetupTarget
{
public:
    // The cast to the exact base is needed before the pointer becomes void, since the caller casts
    // it back to the interface it asked for. Other ids are left to the base class.
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        if (Core::StringEquals(id, IProcessingSetupTarget::kInterfaceId))
            return static_cast<IProcessingSetupTarget*>(this);
        return CEmptyDynamicPropertyValue::GetInterface(id);
    }
    // Copies the whole object including its set-up, and the caller owns the result. Without this
    // override a copy would not keep the derived type that the test looks for.
    [[nodiscard]] IDynamicPropertyValue* Clone() const override { return new CSetUpValue(*this); }
    // A value of another type is unequal, because the dynamic_cast then gives null. Of the set-up
    // only the sample rate and block size count, so two values that differ in another field are
    // equal here.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        const auto* const value = dynamic_cast<const CSetUpValue*>(&other);
        return value != nullptr && value->setup.sampleRate == setup.sampleRate &&
               value->setup.maxBlockSize == setup.maxBlockSize;
    }
    void SetProcessingSetup(CCustomPropertyProcessingSetup given) override { setup = given; }

    CCustomPropertyProcessingSetup setup;
};

// Each set-up hands the values that follow it the new set-up, published again for the core;
// the saved state is unchanged by it, so the adapter is not told of a change.
TEST_F(AudioPluginConnectionsTest, ASetUpReachesTheValuesWithoutChangingTheSavedState)
{
    CStatePlugin plugin(home);
    Connect(plugin);
    auto& clip = plugin.internals->GetInputCustomProperties().GetFactory(kClip);
    // The argument is a temporary, so the property has to keep a copy of its own. Setting it is a
    // real change, and the adapter hears of it once.
    clip.SetValue(CSetUpValue());
    EXPECT_EQ(itemChanged.Take(), 1);
    DSP::CFilterInitConfig setup;
    // Two sizes in a row show that each set-up is passed on. A value that took only the first
    // would still hold 256 in the second round.
    for (const int32_t maxBlockSize : {256, 512})
    {
        SCOPED_TRACE(maxBlockSize);
        setup.maxBlockSize = maxBlockSize;
        plugin.internals->InitializeProcessing(44100.0, setup);
        // A new copy is taken after each set-up, because a copy made earlier keeps the set-up it
        // had.
        const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(clip.CreateValue());
        // The dynamic_cast also confirms that the property still holds the test's own type and not
        // a replacement.
        const auto* const held = dynamic_cast<const CSetUpValue*>(value.get());
        ASSERT_NE(held, nullptr);
        EXPECT_DOUBLE_EQ(held->setup.sampleRate, 44100.0);
        EXPECT_EQ(held->setup.maxBlockSize, maxBlockSize);
        // The held value has changed its set-up by now, yet the adapter must not take that for an
        // edit of the saved state.
        EXPECT_EQ(itemChanged.Take(), 0);
    }
    // A change of the value itself is still told.
    clip.SetValue(CSetUpValue());
    // The new value has not been handed the 44100.0 and 512 that the held one carries, so the two
    // are expected to differ and the change is told.
    EXPECT_EQ(itemChanged.Take(), 1);
}

TEST_F(AudioPluginConnectionsTest, OnlyMarkedPropertiesHoldTheSelfPlugin)
{
    CStatePlugin plugin(home);
    // Even the marked property holds no plug-in until the objects are connected.
    EXPECT_EQ(SelfPlugin(plugin), nullptr);
    Connect(plugin);
    // The unmarked property must stay without the plug-in after the connection too.
    EXPECT_EQ(SelfPlugin(plugin, kClip), nullptr);
    IAudioPlugin* self = SelfPlugin(plugin);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->GetProductInfo(), plugin.internals->GetCore()->GetProductInfo());
    EXPECT_EQ(self->GetPresetsManager(),
              static_cast<IPresetsManager*>(&plugin.internals->GetPresets()));
    EXPECT_EQ(self->GetFactoryPresets(), &plugin.internals->GetPresets().GetFactoryPresets());
    // The self plug-in offers no editor, so code that asks for one has to accept null.
    EXPECT_EQ(self->GetEditor(), nullptr);
    IAudioProcessor* processor = self->GetAudioProcessor();
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->GetParameters(), plugin.inputs.get());
    EXPECT_EQ(processor->GetInputStrings(), &plugin.internals->GetInputStrings());
    EXPECT_EQ(processor->GetProcessInfo(), plugin.internals->GetCore()->GetProcessInfo());
    // A write through the processor lands in the connected parameter object itself, so there is no
    // second set of values to keep in step.
    processor->SetInputParamValue(kAudioPluginConnectionsGain, 1.5);
    EXPECT_DOUBLE_EQ(plugin.inputs->Param(kAudioPluginConnectionsGain).GetValue(), 1.5);
    // Nothing is checked after this write. What matters is that a call with index 100 returns.
    processor->SetInputParamValue(100, 1.0);
    // Every copy of the value holds the same plug-in.
    EXPECT_EQ(SelfPlugin(plugin), self);
}

TEST_F(AudioPluginConnectionsTest, BypassIsThePluginsOwnSwitchNotifiedOncePerChange)
{
    CStatePlugin plugin(home);
    Connect(plugin);
    // The pointer belongs to the self plug-in, so it is used only while the plug-in exists.
    IAudioProcessor* processor = SelfPlugin(plugin)->GetAudioProcessor();
    CCountingCommand changes;
    processor->GetBypassChangedEvent()->AddListener(changes);
    processor->SetBypass(true);
    // On is stored in the parameter as 1.0, which keeps the switch and the parameter from
    // disagreeing.
    EXPECT_DOUBLE_EQ(plugin.inputs->Param(0).GetValue(), 1.0);
    EXPECT_TRUE(processor->IsBypassed());
    // One notification, although the call changes both the switch and the parameter behind it.
    EXPECT_EQ(changes.Take(), 1);
    // The switch is already on, so a second request must not be announced.
    processor->SetBypass(true);
    EXPECT_EQ(changes.Take(), 0);
    // The plug-in's GUI moves "Bypass": the slot hears it once.
    plugin.inputs->Param(0).SetValue(0.0);
    EXPECT_FALSE(processor->IsBypassed());
    EXPECT_EQ(changes.Take(), 1);
    // The parameter does move, from 0.0 to 0.2, but both values mean off. Listeners hear about the
    // switch and not about the raw number, so nothing is told.
    plugin.inputs->Param(0).SetValue(0.2);
    EXPECT_EQ(changes.Take(), 0);
    // The command is destroyed before the plug-in, so it has to leave the event while both exist.
    processor->GetBypassChangedEvent()->RemoveListener(changes);
}

TEST_F(AudioPluginConnectionsTest, TheSelfPluginsStateIsThePluginsOwnAndItProcessesNoAudio)
{
    CStatePlugin plugin(home);
    Connect(plugin);
    IAudioPlugin* self = SelfPlugin(plugin);
    // Casts sideways from the plug-in interface to the serialization interface. This works only if
    // the object behind it implements both, and gives null otherwise.
    auto* state = dynamic_cast<Serialization::ISerializable*>(self);
    ASSERT_NE(state, nullptr);
    plugin.inputs->Param(kAudioPluginConnectionsGain).SetValue(0.25);
    Serialization::CXmlDataObject saved{"Preset"};
    ASSERT_TRUE(state->Serialize(saved));
    // The gain moves from the saved 0.25 to 1.75, so finding 0.25 afterwards shows that loading
    // through the self plug-in changed the real parameter.
    plugin.inputs->Param(kAudioPluginConnectionsGain).SetValue(1.75);
    ASSERT_TRUE(state->DeSerialize(saved));
    EXPECT_DOUBLE_EQ(plugin.inputs->Param(kAudioPluginConnectionsGain).GetValue(), 0.25);

    std::vector<float> samples(32, 0.5f);
    DSP::CAudioStream stream(samples.data(), 32);
    // One stream over the samples serves as both input and output, so any processing that wrote
    // other values would overwrite the 0.5 in the buffer.
    DSP::CAudioStreams streams(1, &stream, false);
    DSP::CProcessContext context;
    context.inputs = &streams;
    context.outputs = &streams;
    context.samplesCount = 32;
    self->GetAudioProcessor()->Process(context);
    // Unchanged samples show that the call passed the audio by, which belongs to the running
    // plug-in and must not be processed a second time here.
    EXPECT_EQ(samples, std::vector<float>(32, 0.5f));
}

TEST_F(AudioPluginConnectionsTest, DisconnectingLetsTheSelfPluginGoOfTheParameters)
{
    CStatePlugin plugin(home);
    Connect(plugin);
    // Fetched before the disconnection on purpose, to see how a pointer that a slot still uses
    // behaves afterwards.
    IAudioProcessor* processor = SelfPlugin(plugin)->GetAudioProcessor();
    plugin.internals->ConnectPluginObjects(nullptr, nullptr, nullptr, nullptr);
    // The processor must let go of the parameters, because an adapter may destroy them once it has
    // disconnected.
    EXPECT_EQ(processor->GetParameters(), nullptr);
    // With the parameters released, this call has nothing to write to. The input object still
    // lives in the fixture's plug-in, so its bypass can be read and must have stayed at 0.0.
    processor->SetBypass(true);
    EXPECT_DOUBLE_EQ(plugin.inputs->Param(0).GetValue(), 0.0);
}

} // namespace
} // namespace Mirren::Audio::Plugin
