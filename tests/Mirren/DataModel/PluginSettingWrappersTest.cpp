// The plug-in GUI's setting values as parameters: the settings pane's switch and refresh rate over
// plain values.
#include "Mirren/DataModel/PluginSettingWrappers.h"

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::DataModel
{
namespace PluginSettingWrappersTestDetail
{

class CSettingEventCounter final : public Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

} // namespace PluginSettingWrappersTestDetail

using namespace PluginSettingWrappersTestDetail;

TEST(PluginSettingWrappersTest, TheSettingsPaneValuesHaveTheirRangesAndTellTheirOwnWrites)
{
    CSettingSwitchValue useGlobalSkin;
    useGlobalSkin.SetValue(false);
    const std::unique_ptr<IParamObject> toggle(CreateSettingSwitchWrapper(useGlobalSkin));
    EXPECT_EQ(toggle->GetInfo().GetType(), Objects::kParamTypeBoolean);
    EXPECT_EQ(toggle->GetInfo().GetMax(), 1.0);
    EXPECT_EQ(toggle->GetInfo().GetDefault(), 0.0);
    CSettingEventCounter toggled;
    toggle->GetValueChangedEvent().AddListener(toggled);
    toggle->SetValue(1.0);
    EXPECT_TRUE(useGlobalSkin.GetValue());
    EXPECT_EQ(toggled.runs, 1);
    // A change made on the value itself is not told by the wrapper, which owns its event.
    useGlobalSkin.SetValue(false);
    EXPECT_EQ(toggled.runs, 1);
    EXPECT_EQ(toggle->GetValue(), 0.0);
    toggle->GetValueChangedEvent().RemoveListener(toggled);

    CSettingNumberValue refreshRate;
    refreshRate.SetValue(20.0);
    const std::unique_ptr<IParamObject> rate(CreateRefreshRateWrapper(refreshRate));
    EXPECT_EQ(rate->GetInfo().GetType(), Objects::kParamTypeReal);
    EXPECT_EQ(rate->GetInfo().GetMin(), 1.0);
    EXPECT_EQ(rate->GetInfo().GetMax(), 500.0);
    EXPECT_EQ(rate->GetInfo().GetDefault(), 20.0);
    rate->SetValue(60.0);
    EXPECT_EQ(refreshRate.GetValue(), 60.0);
}

} // namespace Mirren::DataModel
