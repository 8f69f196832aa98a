// The plug-in's periodic GUI command runs every 100 ms on the editor's timer while the editor is
// connected to that plug-in, and no longer once it is connected to another plug-in or to none.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Platform/Headless/Desktop.h"

#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::Plugin
{
namespace
{

using AudioPluginSkinGUIPeriodicCommandTest = Testing::CSkinGUIFixture;

void RunPeriodicTicks(int milliseconds)
{
    Platform::Headless::AdvanceClock(milliseconds);
    Platform::Headless::Pump();
}

TEST_F(AudioPluginSkinGUIPeriodicCommandTest, ItRunsOnlyForThePluginConnected)
{
    Testing::CSkinGUICounter first;
    Testing::CSkinGUICounter second;
    plugin->connections.periodicCommand = &first;
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    const int atOpen = first.count;
    RunPeriodicTicks(99);
    EXPECT_EQ(first.count, atOpen);
    RunPeriodicTicks(1);
    EXPECT_EQ(first.count, atOpen + 1);
    RunPeriodicTicks(100);
    EXPECT_EQ(first.count, atOpen + 2);

    auto other = MakePlugin("second");
    other->connections.periodicCommand = &second;
    gui.SetConnections(&other->connections);
    ASSERT_TRUE(OpenInHost());
    const int firstAtReconnect = first.count;
    const int secondAtOpen = second.count;
    RunPeriodicTicks(100);
    RunPeriodicTicks(100);
    EXPECT_EQ(first.count, firstAtReconnect);
    EXPECT_EQ(second.count, secondAtOpen + 2);

    gui.SetConnections(nullptr);
    RunPeriodicTicks(300);
    EXPECT_EQ(first.count, firstAtReconnect);
    EXPECT_EQ(second.count, secondAtOpen + 2);
}

} // namespace
} // namespace Mirren::Audio::Plugin
