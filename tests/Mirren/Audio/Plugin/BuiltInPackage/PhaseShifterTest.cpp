// The phase shifter: the all-pass filter up to order 100, under its own name, also in a clone.
#include "Mirren/Audio/Plugin/BuiltInPackage/PhaseShifter.h"

#include "tests/Mirren/Audio/Plugin/BuiltInPackage/ChainTestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::Testing
{
namespace
{

// Positions in the filter's input list, used as SetParam indices; the name check in the first test
// pins this order.
constexpr int kFrequency = 0;
constexpr int kAmount = 1;

TEST(PhaseShifterTest, AmountRunsToOneHundred)
{
    CPhaseShifter shifter(8);
    EXPECT_EQ(InputNames(shifter), (std::vector<std::string>{"Frequency", "Amount"}));
    const auto& amount = shifter.GetInputParamsInfo().GetAt(kAmount);
    EXPECT_EQ(amount.GetMin(), 0.0);
    EXPECT_EQ(amount.GetMax(), 100.0);
    EXPECT_EQ(amount.GetDefault(), 0.0);
    EXPECT_EQ(Text(amount, 100.0), "100");
    EXPECT_EQ(Configurations(shifter), SquareConfigurations(8));
}

// An all-pass keeps every magnitude at the highest order too.
TEST(PhaseShifterTest, HighestAmountPassesEveryFrequencyAtFullLevel)
{
    CPhaseShifter shifter(1);
    // 64 blocks of 512 give 32768 samples; MagnitudeDb sums only what was captured, so a response
    // cut off too early would show up as a level error.
    const auto response = ImpulseResponse(shifter, {{kFrequency, 1000.0}, {kAmount, 100.0}}, 64);
    for (const double hz : {50.0, 1000.0, 12000.0})
        EXPECT_NEAR(MagnitudeDb(response, hz), 0.0, 0.01) << hz;
}

TEST(PhaseShifterTest, CloneIsAPhaseShifterWithItsName)
{
    CPhaseShifter shifter(8);
    EXPECT_STREQ(shifter.GetProductInfo()->GetProductName(), "Phase Shifter");
    std::unique_ptr<Audio::DSP::IFilter> clone(shifter.Clone());
    // The cast gives null for a null clone as well as for another filter type, so this guards the
    // dereference below.
    ASSERT_NE(dynamic_cast<CPhaseShifter*>(clone.get()), nullptr);
    EXPECT_STREQ(clone->GetProductInfo()->GetProductName(), "Phase Shifter");
    const SCloneRuns runs =
        RunSourceAndClone(shifter, {{kFrequency, 800.0}, {kAmount, 37.0}});
    // Without a clone both runs stay empty and would compare equal, so this must come before the
    // exact sample comparison.
    ASSERT_TRUE(runs.isCloned);
    EXPECT_EQ(runs.clone, runs.original);
}

} // namespace
} // namespace Mirren::Testing
