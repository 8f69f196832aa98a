// The load action over Debian's dragonfly reverb in a VST2 slot value: the slot shows the
// plug-in's own name, follows its parameters, and for a module that is gone shows the missing
// name and the box that names the module's path.
#include "Mirren/Audio/PluginHost/AudioPlugin.h"
#include "Mirren/Audio/PluginHost/AudioProcessor.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"
#include "Mirren/Containers/Vector.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace Mirren::Audio::VSTHost
{
namespace
{

constexpr const char* kSlotReverbPath = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";

class VSTSlotActionTest : public testing::Test
{
protected:
    std::unique_ptr<PluginHost::CLoadAudioPluginAction> MakeAction()
    {
        return skin.MakeAction({{"plugin_property_id", "slot"},
                                {"plugin_name_string_id", "name"},
                                {"plugin_error_param_id", "error"},
                                {"plugin_loaded_param_id", "loaded"}});
    }

    PluginHost::SlotTesting::CSlotSkin skin;
    DataModel::Objects::CCaptureString* name = skin.AddString("name");
    DataModel::Objects::CCaptureParam* error = skin.AddParam("error", 0.0);
    DataModel::Objects::CCaptureParam* loaded = skin.AddParam("loaded", 0.0);
};

TEST_F(VSTSlotActionTest, TheReverbLoadsIntoTheSlotAndItsGesturesReachTheGUI)
{
    if (::access(kSlotReverbPath, R_OK) != 0)
        GTEST_SKIP() << kSlotReverbPath << " is not installed (dragonfly-reverb-vst)";
    auto action = MakeAction();
    CVSTPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPluginFromPath(kSlotReverbPath, 0));
    Core::CCharString pluginName;
    value.GetPluginName(pluginName);
    ASSERT_FALSE(pluginName.IsEmpty());

    action->SetSlotValue(value);
    EXPECT_TRUE(action->IsLoaded());
    EXPECT_EQ(std::string(name->GetValue()), pluginName.c_str());
    EXPECT_EQ(loaded->GetValue(), 1.0);
    EXPECT_EQ(error->GetValue(), 0.0);

    Plugin::IAudioProcessor* const processor =
        value.GetPluginReference()->GetAudioProcessor();
    ASSERT_NE(processor, nullptr);
    ASSERT_NE(processor->GetParameters(), nullptr);
    ASSERT_GT(processor->GetParameters()->GetCount(), 0);
    auto& parameter = processor->GetParameters()->GetAt(0);
    const double next = parameter.GetValue() > 0.5 ? 0.25 : 0.75;
    std::thread host(
        [&]
        {
            parameter.BeginCapture();
            parameter.SetValue(next);
            parameter.EndCapture();
        });
    host.join();
    skin.invoker.RunAll();
    EXPECT_EQ(skin.change.runs, 2) << "the change, then the gesture's commit";
    EXPECT_EQ(skin.change.foreignRuns, 0);
}

TEST_F(VSTSlotActionTest, AModuleThatIsGoneShowsMissingAndItsPathInTheBox)
{
    auto action = MakeAction();
    const std::string gone = "/tmp/h168-gone-" + std::to_string(::getpid()) + "/Gone.so";
    CVSTPluginPropertyValue value;
    ASSERT_FALSE(value.LoadPluginFromPath(gone.c_str(), 0));
    action->SetSlotValue(value);
    EXPECT_FALSE(action->IsLoaded());
    EXPECT_EQ(std::string(name->GetValue()), "Plug-In Missing!");
    EXPECT_EQ(error->GetValue(), 1.0);

    action->ShowLoadError();
    ASSERT_EQ(skin.boxes.size(), 1U);
    Core::CCharString pluginName;
    value.GetPluginName(pluginName);
    EXPECT_EQ(skin.boxes[0].caption, std::string("Error Loading ") + pluginName.c_str());
    EXPECT_EQ(skin.boxes[0].text,
              "Could not load the following plug-in:\n" +
                  std::string(value.GetRecordedPath().c_str()) +
                  "\n\nPlease check that your VST plug-in is properly installed and 64-bit "
                  "Intel compatible.\n\nYou may also want to verify your VST plug-ins "
                  "directory in the preferences.");
    EXPECT_NE(skin.boxes[0].text.find("Gone"), std::string::npos);
}

} // namespace
} // namespace Mirren::Audio::VSTHost
