// The product's load-time registration and its plug-in: registered under its class id and the
// audio plug-in interface id with the flag set, refused a second time without a leak, answered
// only for the exact ids, removed at unload; each plug-in an independent mixer with the product's
// settings, without an editor where the data folder holds no default skin.
#include "PluginsFilters/ProductPlugin.h"
#include "PluginsFilters/ProductRegistration.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginFactoryBase.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginFilePaths.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUICreator.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/PluginFactoryRegistration.h"
#include "PluginsFilters/NetMixerPlugin.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Support/PluginGUIDouble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace PluginsFilters
{
namespace
{
using Mirren::Audio::Plugin::CAudioPluginFromCore;
using Mirren::Audio::Plugin::CAudioPluginOptions;
using Mirren::Audio::Plugin::CSharedAudioPluginFactoryBase;
using Mirren::Audio::Plugin::IAudioPlugin;
using Mirren::Runtime::kAudioPluginFactoryInterfaceId;

Mirren::Runtime::IObjectFactory* GetProductFactory()
{
    return Mirren::Runtime::GetObjectFactory(kProductClassId, kAudioPluginFactoryInterfaceId);
}

std::unique_ptr<IAudioPlugin> CreatePlugin(const char* classId, const char* interfaceId)
{
    return std::unique_ptr<IAudioPlugin>(
        static_cast<IAudioPlugin*>(Mirren::Runtime::CreateObject(classId, interfaceId)));
}

TEST(ProductRegistrationTest, RegisteredAtLoad)
{
    EXPECT_TRUE(Mirren::Runtime::pluginStaticTypesRegistered);
    EXPECT_STREQ(kAudioPluginFactoryInterfaceId, "{E900AD5C-B0A3-480f-A963-328411029EE6}");
    EXPECT_STREQ(kProductClassId, "{7FF85D30-9F1C-4372-A4EE-12FC5C831D45}");
    EXPECT_NE(GetProductFactory(), nullptr);
}

// The one-time guard answers a second call with the first result and registers nothing more; a
// registration refused because the key exists leaves the earlier factory and deletes its own
// (the sanitizer build's leak check sees a factory kept).
TEST(ProductRegistrationTest, SecondRegistrationRefused)
{
    Mirren::Runtime::IObjectFactory* const registered = GetProductFactory();
    ASSERT_NE(registered, nullptr);
    EXPECT_TRUE(Mirren::Runtime::RegisterProductFactory());
    EXPECT_EQ(GetProductFactory(), registered);
    EXPECT_FALSE(RegisterSelfBuiltinFactory());
    EXPECT_EQ(GetProductFactory(), registered);
}

TEST(ProductRegistrationTest, OnlyTheExactIdsCreateThePlugin)
{
    const struct
    {
        const char* classId;
        const char* interfaceId;
        bool isCreated;
    } kCases[] = {
        {kProductClassId, kAudioPluginFactoryInterfaceId, true},
        {kProductClassId, "{E900AD5C-B0A3-480F-A963-328411029EE6}", false},
        {kProductClassId, "{e900ad5c-b0a3-480f-a963-328411029ee6}", false},
        {"{7ff85d30-9f1c-4372-a4ee-12fc5c831d45}", kAudioPluginFactoryInterfaceId, false},
        {"{7FF85D30-9F1C-4372-A4EE-12FC5C831D46}", kAudioPluginFactoryInterfaceId, false},
    };
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const auto* factory = dynamic_cast<const CSharedAudioPluginFactoryBase*>(GetProductFactory());
    ASSERT_NE(factory, nullptr);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.classId) + " " + c.interfaceId);
        const std::unique_ptr<IAudioPlugin> plugin(
            CreateSelfBuiltinPlugin(*factory, c.classId, c.interfaceId));
        EXPECT_EQ(plugin != nullptr, c.isCreated);
    }
}

// Unloading runs the exit step, which removes the registration; registering again restores it
// for the tests that follow.
TEST(ProductRegistrationTest, UnloadRemovesTheRegistration)
{
    ASSERT_NE(GetProductFactory(), nullptr);
    Mirren::Runtime::UnregisterPluginFactory(kProductClassId, true);
    EXPECT_EQ(GetProductFactory(), nullptr);
    EXPECT_EQ(CreatePlugin(kProductClassId, kAudioPluginFactoryInterfaceId), nullptr);
    EXPECT_TRUE(RegisterSelfBuiltinFactory());
    EXPECT_NE(GetProductFactory(), nullptr);
}

TEST(ProductRegistrationTest, DefaultSettingsRecord)
{
    CAudioPluginOptions settings;
    settings.historyDepth = 5;
    settings.selfPluginText = "left over";
    InitProductSettings(settings);
    // In the record's order: a flag, 128, a flag, 2, nine flag bytes, and a null value.
    EXPECT_TRUE(settings.storeStateInHost);
    EXPECT_EQ(settings.historyDepth, 128);
    EXPECT_TRUE(settings.skinChoiceEnabled);
    EXPECT_EQ(settings.defaultPresetMode, 2);
    const bool flags[] = {settings.cpuMeterEnabled,
                          settings.reserved2,
                          settings.reserved3,
                          settings.reserved4,
                          settings.reserved5,
                          settings.reserved6,
                          settings.customPropertiesOnMainThread,
                          settings.hostRequestsOnMainThread,
                          settings.audioIOConfigurationEnabled};
    const bool expected[] = {true, true, true, true, false, true, true, true, true};
    for (size_t index = 0; index < std::size(flags); ++index)
        EXPECT_EQ(flags[index], expected[index]) << "flag " << index;
    EXPECT_EQ(settings.selfPluginText, nullptr);

    auto* factory = dynamic_cast<CSharedAudioPluginFactoryBase*>(GetProductFactory());
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetSettings().historyDepth, 128);
    EXPECT_TRUE(factory->GetSettings().audioIOConfigurationEnabled);
    EXPECT_FALSE(factory->GetSettings().reserved5);
}

TEST(ProductRegistrationTest, DescriptionsOfTheProduct)
{
    const auto& info = GetProductInfo();
    EXPECT_STREQ(info.GetVendor(), "Halvern Audio");
    EXPECT_STREQ(info.GetName(), "Halvern's Corvex");
    EXPECT_STREQ(info.GetVersion(), "1.2");
    EXPECT_STREQ(info.GetProductName(), "VX Corvex");
    EXPECT_EQ(info.GetCategory(), 14);
    const auto& package = GetProductPackageInfo();
    EXPECT_STREQ(package.GetMakerName(), "Halvern Audio");
    EXPECT_STREQ(package.GetProductName(), "Halvern's Corvex");
    EXPECT_STREQ(package.GetComponentName(), "");
    const uint8_t expected[16] = {0xd5, 0x33, 0xd3, 0x07, 0xd2, 0x87, 0xee, 0x4c,
                                  0xb2, 0xd0, 0xb7, 0x30, 0x62, 0x86, 0x57, 0xce};
    EXPECT_EQ(std::memcmp(kProcessorClassId, expected, sizeof(expected)), 0);
}

// Each plug-in holds a mixer of its own, built afresh, as the plug-in runs it; where the data
// folder holds no default skin it is an audio plug-in without an editor.
TEST(ProductRegistrationTest, IndependentMixersWithoutEditor)
{
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const std::unique_ptr<IAudioPlugin> first =
        CreatePlugin(kProductClassId, kAudioPluginFactoryInterfaceId);
    const std::unique_ptr<IAudioPlugin> second =
        CreatePlugin(kProductClassId, kAudioPluginFactoryInterfaceId);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* firstPlugin = dynamic_cast<CAudioPluginFromCore*>(first.get());
    auto* secondPlugin = dynamic_cast<CAudioPluginFromCore*>(second.get());
    ASSERT_NE(firstPlugin, nullptr);
    ASSERT_NE(secondPlugin, nullptr);
    auto& internals = firstPlugin->GetInternals();
    EXPECT_STREQ(internals.GetFormatName(), "SelfBuiltin");
    EXPECT_EQ(internals.GetGUI(), nullptr);
    ASSERT_NE(dynamic_cast<CNetMixerPlugin*>(internals.GetCore()), nullptr);
    EXPECT_NE(internals.GetCore(), secondPlugin->GetInternals().GetCore());
    EXPECT_NE(first->GetAudioProcessor(), nullptr);
    ASSERT_NE(first->GetProductInfo(), nullptr);
}

// Stands in for the skin editor and records the elements registered on it.
class CRecordingSkinGUI : public Mirren::Audio::Plugin::Testing::CPluginGUIDouble
{
public:
    void RegisterCustomWidgetFactory(const char* elementName,
                                     Mirren::AppEngine::ICustomWidgetFactory* factory,
                                     bool owned) override
    {
        elements.emplace_back(elementName);
        isFactorySet = factory != nullptr;
        isOwned = owned;
    }

    std::vector<std::string> elements;
    bool isFactorySet = false;
    bool isOwned = true;
};

Mirren::Audio::Plugin::ICustomPluginGUI* CreateRecordingSkinGUI()
{
    return new CRecordingSkinGUI;
}

// Where the data folder holds the default skin, the plug-in the runtime object factory makes has
// the product's editor: skins placed in it may show a slot's plug-in ("PLUGIN_EDITOR_WIDGET"),
// the element's factory staying the product's.
TEST(ProductRegistrationTest, EditorWithTheProductsElements)
{
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const auto* factory = dynamic_cast<const CSharedAudioPluginFactoryBase*>(GetProductFactory());
    ASSERT_NE(factory, nullptr);
    const Mirren::Audio::Plugin::CSharedAudioPluginFilePaths paths(&factory->GetPackageInfo(),
                                                                   false);
    const std::filesystem::path skinFile(paths.GetDefaultSkinFilePath());
    std::filesystem::create_directories(skinFile.parent_path());
    std::ofstream(skinFile) << "<SKIN/>\n";
    const auto previousCreator =
        Mirren::Audio::Plugin::SetAudioPluginSkinGUICreator(&CreateRecordingSkinGUI);

    const std::unique_ptr<IAudioPlugin> plugin =
        CreatePlugin(kProductClassId, kAudioPluginFactoryInterfaceId);
    Mirren::Audio::Plugin::SetAudioPluginSkinGUICreator(previousCreator);
    std::filesystem::remove(skinFile);
    ASSERT_NE(plugin, nullptr);
    auto* const fromCore = dynamic_cast<CAudioPluginFromCore*>(plugin.get());
    ASSERT_NE(fromCore, nullptr);
    const auto* const editor =
        dynamic_cast<const CRecordingSkinGUI*>(fromCore->GetInternals().GetGUI());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->elements, std::vector<std::string>{"PLUGIN_EDITOR_WIDGET"});
    EXPECT_TRUE(editor->isFactorySet);
    EXPECT_FALSE(editor->isOwned);
}

} // namespace
} // namespace PluginsFilters
