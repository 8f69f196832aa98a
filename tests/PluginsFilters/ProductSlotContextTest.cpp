// What the product's slots learn of the mixer that holds them: a slot runs at the mixer's set-up;
// a preset loaded into the mixer
// leaves the MIDI set-up of a built-in effect in a slot alone while the mixer's own MIDI set-up is
// locked against presets, and takes the preset's when it is not; a VST2 module that moved is
// looked for in the folders the global settings' "vst_plugins_paths" names.
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/StateContext.h"
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/PluginPathCache.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/PluginFactoryRegistration.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "PluginsFilters/ProductPlugin.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace PluginsFilters
{
namespace
{

namespace Plugin = Mirren::Audio::Plugin;
namespace PluginHost = Mirren::Audio::PluginHost;
using Mirren::DataModel::Objects::IDynamicPropertyValue;

// Strip 1's first slot among the mixer's custom properties.
constexpr int kContextSlot = 0;
constexpr const char* kContextEchoId = "{6D7CEC42-D610-4006-AAF3-71E446A82022}";
constexpr const char* kContextEqualiserPath = "/usr/lib/vst/3BandEQ-vst.so";

// The mixer's internals (no editor) over a data folder of the test's own.
class ProductSlotContextTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.IsReady()); }
    void TearDown() override { DropMixer(); }

    // The data folder's global settings model holds globalModel when it is not empty.
    void MakeMixer(const std::string& globalModel = std::string())
    {
        if (!globalModel.empty())
        {
            std::filesystem::create_directories(home / "data/Model");
            std::ofstream(home / "data/Model/global.model") << globalModel;
        }
        config = std::make_unique<Plugin::TAudioPluginConfig<Plugin::Testing::CTestFilePaths>>(
            home / "data", home / "user");
        Plugin::CAudioPluginInternalsParams params;
        params.core = CreateCoreFilter();
        internals = std::make_unique<Plugin::CAudioPluginInternalsBase>(params, *config, "VST3");
        inputs = std::make_unique<Plugin::Testing::CInputValues>(internals->GetInputParamsInfo());
        outputs =
            std::make_unique<Plugin::Testing::COutputValues>(internals->GetOutputParamsInfo());
        internals->ConnectPluginObjects(inputs.get(), outputs.get(), nullptr, nullptr);
    }

    void DropMixer()
    {
        if (internals != nullptr)
            internals->TearDown();
        internals.reset();
    }

    // The slot's published value, a copy that shares its plug-in.
    [[nodiscard]] std::unique_ptr<IDynamicPropertyValue> SlotValue() const
    {
        return std::unique_ptr<IDynamicPropertyValue>(
            internals->GetInputCustomProperties().GetFactory(kContextSlot).CreateValue());
    }
    // The echo's internals in the slot; null when the slot holds no echo.
    [[nodiscard]] Plugin::CAudioPluginInternalsBase* SlotEcho() const
    {
        const std::unique_ptr<IDynamicPropertyValue> value = SlotValue();
        const auto* const slot =
            value == nullptr
                ? nullptr
                : static_cast<const PluginHost::CAudioPluginPropertyValue*>(
                      value->GetInterface(PluginHost::CAudioPluginPropertyValue::kClassId));
        const auto plugin = slot != nullptr ? slot->GetPluginReference() : nullptr;
        auto* const echo = dynamic_cast<Plugin::CAudioPluginFromCore*>(plugin.get());
        return echo != nullptr ? &echo->GetInternals() : nullptr;
    }

    Plugin::Testing::CPluginTestHome home;
    std::unique_ptr<Plugin::TAudioPluginConfig<Plugin::Testing::CTestFilePaths>> config;
    std::unique_ptr<Plugin::CAudioPluginInternalsBase> internals;
    std::unique_ptr<Plugin::Testing::CInputValues> inputs;
    std::unique_ptr<Plugin::Testing::COutputValues> outputs;
};

// The echo's first MIDI input setting is on in the preset and off when it loads: the mixer's
// lock decides which the echo keeps.
TEST_F(ProductSlotContextTest, APresetLoadKeepsTheSlotsMIDISetUpWhileTheHostLocksItsOwn)
{
    ASSERT_TRUE(Mirren::Runtime::RegisterBuiltInPackage(kProductName, kBuiltInChannelLimit));
    MakeMixer();
    PluginHost::CBuiltInPluginPropertyValue echo;
    ASSERT_TRUE(echo.LoadBuiltIn(kContextEchoId));
    internals->GetInputCustomProperties().GetFactory(kContextSlot).SetValue(echo);
    Plugin::CAudioPluginInternalsBase* const before = SlotEcho();
    ASSERT_NE(before, nullptr);
    before->SetMIDIInputDefault(false);
    before->GetMIDIController().GetInputSettings().GetAt(0).SetMIDIEnabled(true);
    const std::string preset = home / "echo on.preset";
    ASSERT_TRUE(internals->GetPresets().SavePreset(preset.c_str(), Plugin::kContextPreset));

    const auto lock =
        Mirren::DataModel::GetLockedEntry(internals->GetMIDIControllerInfo().GetMetadata());
    ASSERT_NE(lock, nullptr);
    for (const bool isLocked : {true, false})
    {
        SCOPED_TRACE(isLocked ? "host locked" : "host unlocked");
        SlotEcho()->GetMIDIController().GetInputSettings().GetAt(0).SetMIDIEnabled(false);
        lock->SetValue(isLocked ? 1.0 : 0.0);
        ASSERT_TRUE(internals->GetPresets().LoadPresetFile(preset.c_str(), Plugin::kContextPreset));
        Plugin::CAudioPluginInternalsBase* const after = SlotEcho();
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->GetMIDIController().GetInputSettings().GetAt(0).IsMIDIEnabled(),
                  !isLocked);
    }
}

// The product as the framework's own host makes it, set up at 48 kHz in each of its layouts: a
// built-in effect read from a state into a slot is set up at the product's rate and, as the
// slot's description says, for its stereo strip's two channels, also when the product runs with
// side-chain inputs and aux outputs (4 in, 4 out).
TEST_F(ProductSlotContextTest, ASlotReadFromAStateRunsAtTheProductsRateInItsStereoStrip)
{
    constexpr double kRate = 48000.0;
    const struct
    {
        const char* name;
        int32_t configuration;
        int32_t channels;
    } kLayouts[] = {{"Stereo", 0, 2}, {"Stereo Aux SC", 3, 4}};
    ASSERT_TRUE(Mirren::Runtime::RegisterBuiltInPackage(kProductName, kBuiltInChannelLimit));
    for (const auto& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        const std::unique_ptr<Plugin::IAudioPlugin> product(
            static_cast<Plugin::IAudioPlugin*>(Mirren::Runtime::CreateObject(
                kProductClassId, Mirren::Runtime::kAudioPluginFactoryInterfaceId)));
        auto* const fromCore = dynamic_cast<Plugin::CAudioPluginFromCore*>(product.get());
        ASSERT_NE(fromCore, nullptr);
        Plugin::CAudioPluginInternalsBase& mixer = fromCore->GetInternals();
        const Mirren::Audio::DSP::CFilterInitConfig setup{
            true, 64, 2, layout.configuration, layout.channels, layout.channels, false};
        product->GetAudioProcessor()->Initialize(kRate, setup);
        ASSERT_EQ(mixer.GetConnectedInputsCount(), layout.channels);
        ASSERT_EQ(mixer.GetConnectedOutputsCount(), layout.channels);

        Mirren::Serialization::CMemDataObject state;
        {
            PluginHost::CBuiltInPluginPropertyValue echo;
            ASSERT_TRUE(echo.LoadBuiltIn(kContextEchoId));
            mixer.GetInputCustomProperties().GetFactory(kContextSlot).SetValue(echo);
            ASSERT_TRUE(mixer.Serialize(state));
        }
        ASSERT_TRUE(mixer.DeSerialize(state));
        const std::unique_ptr<IDynamicPropertyValue> value(
            mixer.GetInputCustomProperties().GetFactory(kContextSlot).CreateValue());
        const auto* const slot = static_cast<const PluginHost::CAudioPluginPropertyValue*>(
            value->GetInterface(PluginHost::CAudioPluginPropertyValue::kClassId));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetSampleRate(), kRate);
        EXPECT_EQ(slot->GetProcessingSetup().inputChannels, layout.channels);
        EXPECT_EQ(slot->GetEffectiveSetup().inputChannels, 2);
        EXPECT_EQ(slot->GetEffectiveSetup().outputChannels, 2);
        auto* const echo =
            dynamic_cast<Plugin::CAudioPluginFromCore*>(slot->GetPluginReference().get());
        ASSERT_NE(echo, nullptr);
        EXPECT_EQ(echo->GetInternals().GetSampleRate(), kRate);
        EXPECT_EQ(echo->GetInternals().GetConnectedInputsCount(), 2);
        EXPECT_EQ(echo->GetInternals().GetConnectedOutputsCount(), 2);
        mixer.TearDown();
    }
}

// A session restored before the host sets the product up (the state comes first), then set up
// again at another rate: the built-in effect in the slot follows each set-up.
TEST_F(ProductSlotContextTest, ASlotRestoredBeforeTheSetUpFollowsEverySetUp)
{
    ASSERT_TRUE(Mirren::Runtime::RegisterBuiltInPackage(kProductName, kBuiltInChannelLimit));
    const auto makeProduct = []
    {
        return std::unique_ptr<Plugin::IAudioPlugin>(
            static_cast<Plugin::IAudioPlugin*>(Mirren::Runtime::CreateObject(
                kProductClassId, Mirren::Runtime::kAudioPluginFactoryInterfaceId)));
    };
    const auto mixerOf = [](Plugin::IAudioPlugin& plugin) -> Plugin::CAudioPluginInternalsBase&
    { return dynamic_cast<Plugin::CAudioPluginFromCore&>(plugin).GetInternals(); };
    Mirren::Serialization::CMemDataObject state;
    {
        const std::unique_ptr<Plugin::IAudioPlugin> saved = makeProduct();
        ASSERT_NE(saved, nullptr);
        PluginHost::CBuiltInPluginPropertyValue echo;
        ASSERT_TRUE(echo.LoadBuiltIn(kContextEchoId));
        mixerOf(*saved).GetInputCustomProperties().GetFactory(kContextSlot).SetValue(echo);
        ASSERT_TRUE(mixerOf(*saved).Serialize(state));
        mixerOf(*saved).TearDown();
    }
    const std::unique_ptr<Plugin::IAudioPlugin> product = makeProduct();
    ASSERT_NE(product, nullptr);
    Plugin::CAudioPluginInternalsBase& mixer = mixerOf(*product);
    ASSERT_TRUE(mixer.DeSerialize(state));
    Mirren::Audio::DSP::CFilterInitConfig setup{true, 64, 2, 0, 2, 2, false};
    for (const double rate : {44100.0, 48000.0})
    {
        SCOPED_TRACE(rate);
        product->GetAudioProcessor()->Initialize(rate, setup);
        setup.applyDefaults = false;
        const std::unique_ptr<IDynamicPropertyValue> value(
            mixer.GetInputCustomProperties().GetFactory(kContextSlot).CreateValue());
        const auto* const slot = static_cast<const PluginHost::CAudioPluginPropertyValue*>(
            value->GetInterface(PluginHost::CAudioPluginPropertyValue::kClassId));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetSampleRate(), rate);
        auto* const echo =
            dynamic_cast<Plugin::CAudioPluginFromCore*>(slot->GetPluginReference().get());
        ASSERT_NE(echo, nullptr);
        EXPECT_EQ(echo->GetInternals().GetSampleRate(), rate);
        EXPECT_EQ(echo->GetInternals().GetMaxBlockSize(), 64);
    }
    mixer.TearDown();
}

// A module saved at one path and moved into a folder outside the default ones comes back from
// the state only when the global settings (a persistent string of the global model) name that
// folder.
TEST_F(ProductSlotContextTest, AMovedVST2ModuleIsFoundInTheFoldersOfThePreference)
{
    if (!std::filesystem::exists(kContextEqualiserPath))
        GTEST_SKIP() << kContextEqualiserPath << " is not installed (package x42-plugins)";
    const std::filesystem::path first = home / "first";
    const std::filesystem::path moved = home / "moved";
    for (const bool isNamed : {true, false})
    {
        SCOPED_TRACE(isNamed ? "named" : "not named");
        // Each round a name of its own: the process remembers where missing modules were found.
        const std::string file =
            std::string("CorvexMovedEqualiser") + (isNamed ? "A" : "B") + ".so";
        std::filesystem::create_directories(first);
        std::filesystem::create_directories(moved);
        std::filesystem::copy_file(kContextEqualiserPath, first / file);
        const std::string globalModel = isNamed
                                            ? "<MODEL><STRING id='vst_plugins_paths' default='" +
                                                  moved.string() + "' persistent='true'/></MODEL>"
                                            : std::string();
        Mirren::Serialization::CMemDataObject state;
        {
            MakeMixer(globalModel);
            Mirren::Audio::VSTHost::CVSTPluginPropertyValue equaliser;
            ASSERT_TRUE(equaliser.LoadPluginFromPath((first / file).c_str(), 0))
                << equaliser.GetLoadFailure().c_str();
            internals->GetInputCustomProperties().GetFactory(kContextSlot).SetValue(equaliser);
            ASSERT_TRUE(internals->Serialize(state));
            DropMixer();
        }
        std::filesystem::rename(first / file, moved / file);

        // Another instance reads the state, as a host's next session does.
        MakeMixer(globalModel);
        ASSERT_TRUE(internals->DeSerialize(state));
        const std::unique_ptr<IDynamicPropertyValue> value = SlotValue();
        const auto* const slot =
            static_cast<const Mirren::Audio::VSTHost::CVSTPluginPropertyValue*>(
                value->GetInterface(Mirren::Audio::VSTHost::CVSTPluginPropertyValue::kClassId));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->IsPluginAttached(), isNamed);
        EXPECT_EQ(std::string(slot->GetPath().c_str()),
                  (isNamed ? moved / file : first / file).string());
        DropMixer();
        std::filesystem::remove_all(home / "data");
    }
}

} // namespace
} // namespace PluginsFilters
