#include "Mirren/Audio/DSP/Filters/BusSelector.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

// What each output shows, input channel c carrying c + 1 (0 for silence).
std::vector<float> RunBus(int inputs, int outputs, double bus)
{
    CBusSelector selector({2, 4});
    CEffectTestDriver driver(selector);
    driver.SetParam(0, bus);
    driver.Initialize(inputs, outputs);
    driver.SetInputSignal([](int channel, int) { return channel + 1.0f; });
    driver.Process(8);
    std::vector<float> result;
    for (int output = 0; output < driver.GetOutputsCount(); ++output)
        result.push_back(driver.Output(output, 7));
    return result;
}

TEST(BusSelectorTest, PassesTheSelectedBus)
{
    const struct
    {
        int inputs;
        int outputs;
        double bus;
        std::vector<float> expected;
    } kCases[] = {
        {-1, -1, 0.0, {1, 2, 3, 4}},  {-1, -1, 1.0, {5, 6, 7, 8}},
        {-1, -1, 2.0, {0, 0, 0, 0}}, // the top value lies beyond the inputs
        {-1, -1, 0.5, {5, 6, 7, 8}}, // half away from zero
        {-1, -1, 0.49, {1, 2, 3, 4}}, {-1, -1, -3.0, {1, 2, 3, 4}}, // limited to the range
        {-1, -1, NAN, {1, 2, 3, 4}},  {-1, -1, 1e300, {0, 0, 0, 0}},
        {8, 2, 1.0, {5, 6}},        // fewer outputs take the first channels of the bus
        {6, -1, 1.0, {5, 6, 0, 0}}, // fewer inputs silence what lies beyond
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.inputs << "/" << c.outputs << " bus " << c.bus);
        EXPECT_EQ(RunBus(c.inputs, c.outputs, c.bus), c.expected);
    }
}

TEST(BusSelectorTest, DescribesItsParameter)
{
    CBusSelector selector({2, 4});
    const IConstParamInfos& params = selector.GetInputParamsInfo();
    ASSERT_EQ(params.GetCount(), 1);
    EXPECT_STREQ(params.GetAt(0).GetName(), "Bus");
    EXPECT_EQ(params.GetAt(0).GetType(), DataModel::Objects::kParamTypeInteger);
    EXPECT_EQ(params.GetAt(0).GetMin(), 0.0);
    EXPECT_EQ(params.GetAt(0).GetMax(), 2.0);
    EXPECT_EQ(params.GetAt(0).GetDefault(), 0.0);
    char* text = nullptr;
    params.GetAt(0).GetValueToText()->ValueToText(1.0, &text);
    EXPECT_STREQ(text, "1");
    delete[] text;
    EXPECT_EQ(selector.GetProcessInfo()->GetInputsInfo().GetCount(), 8);
    EXPECT_EQ(selector.GetProcessInfo()->GetOutputsInfo().GetCount(), 4);
    EXPECT_TRUE(selector.IgnoresBypass(CProcessContext()));
    EXPECT_STREQ(selector.GetProductInfo()->GetName(), "Bus selector");
}

TEST(BusSelectorTest, SilentSourceAndEmptyValueSet)
{
    CBusSelector selector({2, 1});
    CEffectTestDriver driver(selector);
    driver.SetParam(0, 1.0);
    driver.Initialize();
    driver.Process(8);
    driver.GetInputs().GetAt(1).SetSilent(true);
    CProcessContext context = driver.GetContext();
    selector.Process(context);
    EXPECT_TRUE(driver.GetOutputs().GetAt(0).IsSilent());

    // A set without values keeps the bus.
    CFilterProperties empty;
    empty.SetKindCount(kInputKindParams, 0, false);
    selector.UpdateInputs(empty);
    driver.SetInputSignal([](int channel, int) { return channel + 1.0f; });
    driver.Process(8);
    EXPECT_EQ(driver.Output(0, 7), 2.0f);
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
