// The parameter list and text actions over dragonfly reverb in a VST2 slot (skipped where
// dragonfly-reverb-vst is not installed): the list of its parameters' names, the text of a chosen
// parameter at a position as the host adapter shows it ("25 %": the plug-in offers no texts of
// its own for other values than the current one), and typed texts read back into the position.
#include "Mirren/Audio/PluginHost/PluginParameterTextActions.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"
#include "tests/Mirren/Audio/PluginHost/ParameterTextActionsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{


constexpr const char* kTextActionsReverbPath = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
constexpr const char* kTextActionsReverbNames =
    "Dry Level;Early Level;Early Send;Late Level;Size;Width;Predelay;Decay;Diffuse;Spin;Wander;"
    "High Cut;Early Damp;Late Damp;Low Boost;Boost Freq;Low Cut";
constexpr int kTextActionsReverbParams = 17;

// Counts the notifications of the events it listens to.
class CReverbTextCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

class VSTParameterTextActionsTest : public ::testing::Test, protected SlotTesting::CParameterTextSkin
{
protected:
    void SetUp() override
    {
        if (access(kTextActionsReverbPath, R_OK) != 0)
            GTEST_SKIP() << kTextActionsReverbPath << " is not installed (dragonfly-reverb-vst)";
        VSTHost::CVSTPluginPropertyValue value;
        ASSERT_TRUE(value.LoadPluginFromPath(kTextActionsReverbPath, 0))
            << value.GetLoadFailure().c_str();
        skin.SetSlot(value);
    }

    template<class Action>
    std::unique_ptr<Action> Bind(const char* sync)
    {
        bool bound = false;
        auto action = BindTextAction<Action>({{"sync", sync}}, &bound);
        EXPECT_TRUE(bound);
        return action;
    }
};

TEST_F(VSTParameterTextActionsTest, TheListNamesTheReverbsParameters)
{
    const auto action = Bind<CListPluginParametersAction>("true");
    EXPECT_STREQ(list->GetValue(), kTextActionsReverbNames);
    skin.SetSlot(VSTHost::CVSTPluginPropertyValue());
    EXPECT_STREQ(list->GetValue(), "") << "an empty slot";
}

TEST_F(VSTParameterTextActionsTest, TheTextFollowsTheIndexAndThePosition)
{
    const auto action = Bind<CPluginParameterValueToStringAction>("1");
    // The last parameter and the edges of the index's rounding.
    const std::vector<std::pair<double, const char*>> cases = {
        {0.0, "25 %"},
        {-0.4, "25 %"},
        {-0.6, ""},
        {kTextActionsReverbParams - 1 + 0.4, "25 %"},
        {kTextActionsReverbParams - 1 + 0.6, ""}};
    position->SetValue(0.25);
    for (const auto& [value, expected] : cases)
    {
        text->SetValue("before");
        index->SetValue(value);
        action->Execute();
        EXPECT_STREQ(text->GetValue(), expected) << value;
    }
    index->SetValue(2.5);
    position->SetValue(0.6);
    EXPECT_STREQ(text->GetValue(), "60 %");
}

TEST_F(VSTParameterTextActionsTest, TypedTextsRoundTripThroughTheReverbsParameter)
{
    index->SetValue(4.0);
    position->SetValue(0.5);
    const auto toString = Bind<CPluginParameterValueToStringAction>("true");
    const auto toPosition = Bind<CPluginParameterStringToValueAction>("true");
    EXPECT_STREQ(text->GetValue(), "50 %");
    CReverbTextCounter changes;
    position->GetValueChangedEvent().AddListener(changes);

    const struct
    {
        const char* typed;
        double position;
        const char* shown;
    } cases[] = {{"12", 0.12, "12 %"},
                 {"60 %", 0.6, "60 %"},
                 {"loud", 0.6, "60 %"},
                 {"", 0.6, "60 %"},
                 {"100", 1.0, "100 %"}};
    int expectedChanges = 0;
    double previous = position->GetValue();
    for (const auto& c : cases)
    {
        Type(c.typed);
        EXPECT_NEAR(position->GetValue(), c.position, 1e-9) << c.typed;
        EXPECT_STREQ(text->GetValue(), c.shown) << c.typed;
        if (c.position != previous)
            ++expectedChanges;
        previous = c.position;
        EXPECT_EQ(changes.count, expectedChanges) << c.typed << ": one move per accepted text";
    }
    position->GetValueChangedEvent().RemoveListener(changes);
}

} // namespace
} // namespace Mirren::Audio::PluginHost
