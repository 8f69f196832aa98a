// The I/O configuration selector's items: "Auto" first, named and unnamed configurations.
#include "Mirren/Audio/PluginGUI/PluginIOConfigurationItems.h"

#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::Plugin
{
namespace
{

TEST(PluginIOConfigurationItemsTest, AutoComesFirstThenEachConfigurationWithItsCounts)
{
    // Only the unnamed entry has unequal counts, so it alone would expose inputs and outputs being
    // swapped.
    const DSP::CIOConfiguration list[] = {DSP::CIOConfiguration(1, 1, "Mono"),
                                          DSP::CIOConfiguration(2, 6, ""),
                                          DSP::CIOConfiguration(2, 2, "Stereo")};
    const DSP::CProcessInfo configurations(3, list, -1);
    // One string holds all items, split by semicolons in list order; a name puts the counts in
    // parentheses, while (2, 6, "") becomes a bare "2 in-6 out".
    EXPECT_EQ(BuildIOConfigurationItems(&configurations),
              "Auto;Mono (1 in-1 out);2 in-6 out;Stereo (2 in-2 out)");
}

TEST(PluginIOConfigurationItemsTest, NoConfigurationsGiveAutoAlone)
{
    const DSP::CProcessInfo empty(0, nullptr, -1);
    EXPECT_EQ(BuildIOConfigurationItems(&empty), "Auto");
    // A null pointer must be accepted like an empty list, with no trailing semicolon after "Auto".
    EXPECT_EQ(BuildIOConfigurationItems(nullptr), "Auto");
}

} // namespace
} // namespace Mirren::Audio::Plugin
