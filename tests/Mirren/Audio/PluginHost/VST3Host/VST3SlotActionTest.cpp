// The load action over the tests' VST3 bundle in a VST3 slot value.
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginPropertyValue.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/TestBundle/RecordedBundle.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::Audio::VST3Host::Testing
{
namespace
{

// One action is given a filled slot value and then an empty one, so the second half also shows
// that nothing of the first plug-in stays behind in the name or the parameter.
TEST(VST3SlotActionTest, TheTestBundleLoadsIntoTheSlotAndLeavesItForAnEmptyOne)
{
    PluginHost::SlotTesting::CSlotSkin skin;
    auto* const name = skin.AddString("name");
    auto* const loaded = skin.AddParam("loaded", 0.0);
    auto action = skin.MakeAction({{"plugin_property_id", "slot"},
                                   {"plugin_name_string_id", "name"},
                                   {"plugin_loaded_param_id", "loaded"}});
    CVST3PluginPropertyValue value;
    ASSERT_TRUE(value.LoadPluginFromPath(BundlePath(kMainBundle).c_str(), ClassId(kSingle)));
    Core::CCharString pluginName;
    // The expected name is taken from the value itself, so the test does not depend on what the
    // bundle calls its class.
    value.GetPluginName(pluginName);

    action->SetSlotValue(value);
    EXPECT_TRUE(action->IsLoaded());
    EXPECT_EQ(std::string(name->GetValue()), pluginName.c_str());
    EXPECT_EQ(loaded->GetValue(), 1.0);

    // The emptied slot sets the parameter back to 0, but the name is replaced by a message rather
    // than cleared.
    action->SetSlotValue(CVST3PluginPropertyValue());
    EXPECT_FALSE(action->IsLoaded());
    EXPECT_EQ(loaded->GetValue(), 0.0);
    EXPECT_EQ(std::string(name->GetValue()), "Plug-In Missing!")
        << "a VST3 value without a plug-in is a missing one";
}

} // namespace
} // namespace Mirren::Audio::VST3Host::Testing
