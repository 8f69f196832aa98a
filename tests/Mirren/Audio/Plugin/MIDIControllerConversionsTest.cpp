// Controller values and parameter values by table: the range ends, values beyond them, an empty
// range, every response curve there and back, a logarithmic parameter, and the settings copy.
#include "Mirren/Audio/Plugin/MIDIControllerConversions.h"

#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/DataModel/LogPositionMapper.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ResponseCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeReal;

CMIDICCSetting MakeSetting(double min, double max, int curve = DataModel::kResponseCurveLinear)
{
    CMIDICCSetting setting;
    setting.SetMin(min);
    setting.SetMax(max);
    setting.SetCurve(curve);
    return setting;
}

TEST(MIDIControllerConversionsTest, LinearParameterByTable)
{
    const CParamInfo info(kParamTypeReal, -10.0, 10.0, 0.0);
    const struct
    {
        double min;
        double max;
        int cc;
        double value;
    } kToValue[] = {
        {-10.0, 10.0, 0, -10.0},   {-10.0, 10.0, 127, 10.0}, {0.0, 10.0, 127, 10.0},
        {0.0, 10.0, 0, 0.0},       {10.0, -10.0, 0, 10.0}, // a reversed range runs backwards
        {10.0, -10.0, 127, -10.0}, {2.0, 2.0, 64, 2.0},    // an empty range is one value
        {-10.0, 10.0, 200, 10.0}, // held to the top of the controller range
    };
    for (const auto& c : kToValue)
    {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " cc " << c.cc);
        EXPECT_NEAR(CCValueToParamValue(info, MakeSetting(c.min, c.max), c.cc), c.value, 1e-9);
    }

    const struct
    {
        double min;
        double max;
        double value;
        int cc;
    } kToCC[] = {
        {0.0, 10.0, 10.0, 127},    {0.0, 10.0, 0.0, 0},
        {0.0, 10.0, 5.0, 64},      {0.0, 10.0, 12.0, 127}, // beyond max
        {0.0, 10.0, -3.0, 0},                              // below min
        {10.0, -10.0, -10.0, 127}, {2.0, 2.0, 2.0, 0},     // an empty range gives 0 for its value
    };
    for (const auto& c : kToCC)
    {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " value " << c.value);
        EXPECT_EQ(ParamValueToCCValue(info, MakeSetting(c.min, c.max), c.value), c.cc);
    }
}

TEST(MIDIControllerConversionsTest, EveryCurveComesBackToTheSameControllerValue)
{
    const CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.0);
    for (int curve = 0; curve <= DataModel::kResponseCurveExp3; ++curve)
    {
        SCOPED_TRACE(curve);
        const CMIDICCSetting setting = MakeSetting(0.0, 1.0, curve);
        EXPECT_NEAR(CCValueToParamValue(info, setting, 0), 0.0, 1e-9);
        EXPECT_NEAR(CCValueToParamValue(info, setting, 127), 1.0, 1e-9);
        for (int cc = 0; cc <= kMaxCCValue; ++cc)
        {
            const double value = CCValueToParamValue(info, setting, cc);
            ASSERT_EQ(ParamValueToCCValue(info, setting, value), cc) << "value " << value;
        }
    }
    // A bending curve really bends: the middle controller value is not the middle value.
    EXPECT_LT(CCValueToParamValue(info, MakeSetting(0.0, 1.0, DataModel::kResponseCurveSquare), 64),
              0.45);
}

TEST(MIDIControllerConversionsTest, LogarithmicParameterMovesEvenlyOnItsPositions)
{
    const CParamInfo info(
        kParamTypeReal, 20.0, 20000.0, 1000.0, nullptr, nullptr, nullptr, nullptr,
        new DataModel::Objects::CLogPositionMapper(kParamTypeReal, 20.0, 20000.0));
    const CMIDICCSetting setting = MakeSetting(20.0, 20000.0);
    // Equal controller steps are equal ratios: 20 Hz times 1000 to the power cc / 127.
    EXPECT_NEAR(CCValueToParamValue(info, setting, 64), 20.0 * std::pow(1000.0, 64.0 / 127.0),
                1e-6);
    EXPECT_EQ(ParamValueToCCValue(info, setting, 650.0), 64);
    EXPECT_EQ(ParamValueToCCValue(info, setting, 20000.0), 127);
}

TEST(MIDIControllerConversionsTest, CopyTakesTheCommonIndexesOnly)
{
    CMIDIController source(3, 0);
    CMIDIController target(2, 0);
    IMIDICCSetting& first = source.GetInputSettings().GetAt(0);
    first.SetChannel(4);
    first.SetNumber(99);
    first.SetMIDIEnabled(true);
    first.SetAutomationEnabled(false);
    first.SetCurve(DataModel::kResponseCurveLog);
    first.SetMin(-1.0);
    first.SetMax(3.0);
    first.SetType(kMIDICCTypeNote);

    CopyMIDICCSettings(source.GetInputSettings(), target.GetInputSettings());
    ASSERT_EQ(target.GetInputSettings().GetCount(), 2);
    const IMIDICCSetting& copied = target.GetInputSettings().GetAt(0);
    EXPECT_EQ(copied.GetChannel(), 4);
    EXPECT_EQ(copied.GetNumber(), 99);
    EXPECT_TRUE(copied.IsMIDIEnabled());
    EXPECT_FALSE(copied.IsAutomationEnabled());
    EXPECT_EQ(copied.GetCurve(), DataModel::kResponseCurveLog);
    EXPECT_EQ(copied.GetMin(), -1.0);
    EXPECT_EQ(copied.GetMax(), 3.0);
    EXPECT_EQ(copied.GetType(), kMIDICCTypeNote);
}

} // namespace
} // namespace Mirren::Audio::Plugin
