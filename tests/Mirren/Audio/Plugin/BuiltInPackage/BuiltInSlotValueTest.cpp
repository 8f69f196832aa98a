// The package's main client: a plug-in slot value loads an entry by its class id, sees its input
// strings and makes a copy of it that shares the plug-in.
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"

#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/Plugin/BuiltInPlugin.h"
#include "Mirren/DataModel/StringInfo.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::Testing
{
namespace
{

TEST(BuiltInSlotValueTest, SlotLoadsAnEntryWithItsInputStrings)
{
    ASSERT_TRUE(RegisterPackage());
    Audio::PluginHost::CBuiltInPluginPropertyValue player;
    ASSERT_TRUE(player.LoadBuiltIn(kEntryCases[36].classId));
    EXPECT_STREQ(player.GetBuiltInClassId(), kEntryCases[36].classId);
    EXPECT_EQ(player.GetInputStringsCount(), 1);
    auto* plugin = static_cast<Audio::Plugin::IAudioPlugin*>(
        player.GetInterface(Runtime::kAudioPluginFactoryInterfaceId));
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(plugin->GetAudioProcessor(), nullptr);
    EXPECT_EQ(plugin->GetAudioProcessor()->GetLatency(), 0);

    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(player.Clone());
    auto* copied = dynamic_cast<Audio::PluginHost::CBuiltInPluginPropertyValue*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->HasPlugin());
    // A copy shares the plug-in: the chain may still be running it.
    EXPECT_EQ(copied->GetInterface(Runtime::kAudioPluginFactoryInterfaceId), plugin);
}

TEST(BuiltInSlotValueTest, UnknownClassLeavesTheSlotEmpty)
{
    ASSERT_TRUE(RegisterPackage());
    Audio::PluginHost::CBuiltInPluginPropertyValue value;
    EXPECT_FALSE(value.LoadBuiltIn("{00000000-0000-0000-0000-000000000000}"));
    EXPECT_FALSE(value.HasPlugin());
}

} // namespace
} // namespace Mirren::Testing
