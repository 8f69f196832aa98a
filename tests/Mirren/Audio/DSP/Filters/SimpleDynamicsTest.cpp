// The compressor, the ducker and the gate: descriptions, settled gain laws, envelope timing,
// ramps and the gain reduction read-out.
#include "Mirren/Audio/DSP/Filters/SimpleCompressor.h"
#include "Mirren/Audio/DSP/Filters/SimpleDucker.h"
#include "Mirren/Audio/DSP/Filters/SimpleGate.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

// The three effects share this parameter order, which lets one fixture drive them all; the
// Descriptions test pins the name found at each index.
constexpr int kThreshold = 0;
constexpr int kRatio = 1;
constexpr int kAttack = 2;
constexpr int kRelease = 3;

enum class Member
{
    kCompressor,
    kDucker,
    kGate,
};

// The caller owns the effect and sees it through the common base, so each test can run over any
// member. The null at the end is reached only by a value outside the enum; the fixture
// dereferences the result, so a new member needs its case here.
std::unique_ptr<CSimpleDynamics> SimpleDynamicsMake(Member member, int channelsCount)
{
    switch (member)
    {
    case Member::kCompressor:
        return std::make_unique<CSimpleCompressor>(CSimpleCompressor::Create{channelsCount});
    case Member::kDucker:
        return std::make_unique<CSimpleDucker>(CSimpleDucker::Create{channelsCount});
    case Member::kGate:
        return std::make_unique<CSimpleGate>(CSimpleGate::Create{channelsCount});
    }
    return nullptr;
}

// The converter hands over a new[] array that the caller must free, so the text is copied into a
// string before the delete[].
std::string SimpleDynamicsText(const IFilter& filter, int param, double value)
{
    char* text = nullptr;
    filter.GetInputParamsInfo().GetAt(param).GetValueToText()->ValueToText(value, &text);
    const std::string result(text);
    delete[] text;
    return result;
}

// An effect through a driver, initialized with a threshold and a ratio and the given times.
struct CDynamicsFixture
{
    // With the default times of 0 ms the envelope follows the input at once, and a few samples are
    // enough to read a settled gain. The parameters are set before Initialize, so that the effect
    // starts on them instead of moving to them.
    CDynamicsFixture(Member member, int channelsCount, double thresholdDb, double ratio,
                     double attackMs = 0.0, double releaseMs = 0.0)
        : effect(SimpleDynamicsMake(member, channelsCount)), driver(*effect)
    {
        driver.SetParam(kThreshold, thresholdDb);
        driver.SetParam(kRatio, ratio);
        driver.SetParam(kAttack, attackMs);
        driver.SetParam(kRelease, releaseMs);
        driver.Initialize();
    }

    // The reduction is refreshed by the dispatch, so reading the value without it could show an
    // earlier state.
    double GainReductionDb()
    {
        effect->DispatchOutputUpdate();
        return effect->GetSecondOutputParamsValues().GetAt(0);
    }

    // The effect must stay declared before the driver: members are constructed in this order and
    // the driver's initializer dereferences the effect. Destruction runs the other way, so the
    // driver goes first.
    std::unique_ptr<CSimpleDynamics> effect;
    CEffectTestDriver driver;
};

TEST(SimpleDynamicsTest, Descriptions)
{
    // The ratio has a different scale in each member: the compressor's runs from 0 to 1, the
    // ducker's is a percentage up to 200, and the gate's runs from 1 to 30.
    const struct
    {
        Member member;
        const char* product;
        double thresholdMin;
        double thresholdDefault;
        double ratioMin;
        double ratioMax;
        double ratioDefault;
        const char* ratioUnit;
    } kCases[] = {
        {Member::kCompressor, "Compressor", -60.0, 0.0, 0.0, 1.0, 1.0, ""},
        {Member::kDucker, "Ducker", -60.0, -60.0, 0.0, 200.0, 0.0, "%"},
        {Member::kGate, "Gate", -80.0, -60.0, 1.0, 30.0, 1.0, ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.product);
        const std::unique_ptr<CSimpleDynamics> effect = SimpleDynamicsMake(c.member, 2);
        const IConstParamInfos& params = effect->GetInputParamsInfo();
        ASSERT_EQ(params.GetCount(), 4);
        EXPECT_STREQ(params.GetAt(kThreshold).GetName(), "Threshold");
        EXPECT_EQ(params.GetAt(kThreshold).GetMin(), c.thresholdMin);
        EXPECT_EQ(params.GetAt(kThreshold).GetMax(), 0.0);
        EXPECT_EQ(params.GetAt(kThreshold).GetDefault(), c.thresholdDefault);
        EXPECT_STREQ(params.GetAt(kRatio).GetName(), "Ratio");
        EXPECT_STREQ(params.GetAt(kRatio).GetUnit(), c.ratioUnit);
        EXPECT_EQ(params.GetAt(kRatio).GetMin(), c.ratioMin);
        EXPECT_EQ(params.GetAt(kRatio).GetMax(), c.ratioMax);
        EXPECT_EQ(params.GetAt(kRatio).GetDefault(), c.ratioDefault);
        EXPECT_STREQ(params.GetAt(kAttack).GetName(), "Attack");
        EXPECT_EQ(params.GetAt(kAttack).GetDefault(), 10.0);
        EXPECT_STREQ(params.GetAt(kRelease).GetName(), "Release");
        EXPECT_EQ(params.GetAt(kRelease).GetDefault(), 400.0);
        EXPECT_EQ(params.GetAt(kRelease).GetMax(), 1000.0);

        // The gain reduction is published among the second outputs; the ordinary output list stays
        // empty.
        EXPECT_EQ(effect->GetOutputParamsInfo().GetCount(), 0);
        ASSERT_EQ(effect->GetSecondOutputParamsInfo().GetCount(), 1);
        EXPECT_STREQ(effect->GetSecondOutputParamsInfo().GetAt(0).GetName(), "GR");
        EXPECT_EQ(effect->GetSecondOutputParamsInfo().GetAt(0).GetMin(), -60.0);
        EXPECT_EQ(effect->GetSecondOutputParamsValues().GetCount(), 1);
        EXPECT_STREQ(effect->GetProductInfo()->GetName(), c.product);
        EXPECT_STREQ(effect->GetProductInfo()->GetVersion(), "1.0");
        EXPECT_EQ(effect->GetProcessInfo()->GetIOConfigurations().GetCount(), 2);
        EXPECT_EQ(effect->GetLatency(), 0);
    }
}

TEST(SimpleDynamicsTest, TextsAndTimeTravel)
{
    const std::unique_ptr<CSimpleDynamics> compressor = SimpleDynamicsMake(Member::kCompressor, 1);
    const std::unique_ptr<CSimpleDynamics> ducker = SimpleDynamicsMake(Member::kDucker, 1);
    const std::unique_ptr<CSimpleDynamics> gate = SimpleDynamicsMake(Member::kGate, 1);
    // The compressor stores the inverse of the ratio it displays: 0.25 reads 1 / 0.25 = 4.00:1,
    // and 0, which has no inverse, is written as "oo:1". The gate stores its ratio directly and
    // puts it on the other side of the colon.
    EXPECT_EQ(SimpleDynamicsText(*compressor, kRatio, 0.0), "oo:1");
    EXPECT_EQ(SimpleDynamicsText(*compressor, kRatio, 0.25), "4.00:1");
    EXPECT_EQ(SimpleDynamicsText(*compressor, kRatio, 1.0), "1:1");
    EXPECT_EQ(SimpleDynamicsText(*gate, kRatio, 2.0), "1:2.0");
    EXPECT_EQ(SimpleDynamicsText(*ducker, kRatio, 150.0), "150");
    EXPECT_EQ(SimpleDynamicsText(*compressor, kThreshold, -20.04), "-20.0");
    EXPECT_EQ(SimpleDynamicsText(*gate, kRelease, 30.64), "30.6");

    // The compressor's ratio travel runs from 1:1 down to oo:1.
    const auto& ratioMapper = *compressor->GetInputParamsInfo().GetAt(kRatio).GetPositionMapper();
    EXPECT_DOUBLE_EQ(ratioMapper.ValueToPosition(1.0), 0.0);
    // The position is one minus the value here, so 0.25 sits three quarters along.
    EXPECT_DOUBLE_EQ(ratioMapper.ValueToPosition(0.25), 0.75);
    for (const CSimpleDynamics* effect : {compressor.get(), ducker.get(), gate.get()})
    {
        for (const int param : {kAttack, kRelease})
        {
            const auto& mapper = *effect->GetInputParamsInfo().GetAt(param).GetPositionMapper();
            // The checked points fit 1001^p − 1 for a position p: 30.64 ms at the middle and 1000
            // ms at the end. Half of the travel is thus spent on the short times.
            EXPECT_NEAR(mapper.PositionToValue(0.5), std::sqrt(1001.0) - 1.0, 1e-9);
            EXPECT_NEAR(mapper.PositionToValue(1.0), 1000.0, 1e-9);
            EXPECT_NEAR(mapper.ValueToPosition(std::sqrt(1001.0) - 1.0), 0.5, 1e-9);
        }
    }
    // This ties the formula to the displayed text, where 30.64 reads 30.6.
    EXPECT_NEAR(std::sqrt(1001.0) - 1.0, 30.6, 0.05);
}

TEST(SimpleDynamicsTest, SettledGainLaws)
{
    // Worked for "compressor 4:1": the threshold of −20 dB is 0.1, so 0.5 lies 5 times above it.
    // The gain is 5^(0.25 − 1) = 0.29907, the output 0.14953 and the reduction −10.485 dB. The
    // ducker's gain is 5^(−ratio / 100), so 200 % gives 1/25 and an output of 0.02. The gate works
    // below its threshold: 0.001 is a tenth of 0.01, and at 1:2 the gain is 0.1^(2 − 1), which is
    // −20 dB.
    const struct
    {
        const char* name;
        Member member;
        double thresholdDb;
        double ratio;
        float level;
        double output;
        double reductionDb;
    } kCases[] = {
        {"compressor 4:1", Member::kCompressor, -20.0, 0.25, 0.5f, 0.14953, -10.485},
        {"compressor 1:1", Member::kCompressor, -20.0, 1.0, 0.5f, 0.5, 0.0},
        {"compressor oo:1", Member::kCompressor, -20.0, 0.0, 0.5f, 0.1, -13.979},
        {"compressor oo:1 loud", Member::kCompressor, -20.0, 0.0, 4.0f, 0.1, -32.041},
        {"compressor below", Member::kCompressor, -20.0, 0.0, 0.05f, 0.05, 0.0},
        {"ducker 0 %", Member::kDucker, -20.0, 0.0, 0.5f, 0.5, 0.0},
        {"ducker 100 %", Member::kDucker, -20.0, 100.0, 0.5f, 0.1, -13.979},
        {"ducker 200 %", Member::kDucker, -20.0, 200.0, 0.5f, 0.02, -27.959},
        {"gate expands", Member::kGate, -40.0, 2.0, 0.001f, 0.0001, -20.0},
        {"gate at threshold", Member::kGate, -40.0, 2.0, 0.0100001f, 0.0100001, 0.0},
        {"gate above", Member::kGate, -40.0, 2.0, 0.5f, 0.5, 0.0},
        {"gate 1:1", Member::kGate, -40.0, 1.0, 0.001f, 0.001, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CDynamicsFixture fixture(c.member, 1, c.thresholdDb, c.ratio);
        fixture.driver.SetInputSignal([&](int, int) { return c.level; });
        fixture.driver.Process(16);
        // The tolerance is relative because the expected outputs span from 0.0001 to 0.5.
        EXPECT_NEAR(fixture.driver.Output(0, 15), c.output, c.output * 1e-4);
        EXPECT_NEAR(fixture.GainReductionDb(), c.reductionDb, 1e-3);
        // Where no gain applies, the samples must pass bit for bit. The comparison is made in
        // double, so it picks the rows with a level of 0.5, which is exact in binary; 0.05f
        // widened to double is not 0.05, and such rows keep the tolerance above.
        if (c.output == static_cast<double>(c.level))
        {
            EXPECT_EQ(fixture.driver.Output(0, 15), c.level);
        }
    }
}

// The loudest channel sets the gain for all of them. Channel 1 at 0.05 lies below the threshold of
// 0.1 and would pass unchanged on its own, yet it is turned down along with channel 0.
TEST(SimpleDynamicsTest, ChannelsShareOneGain)
{
    CDynamicsFixture fixture(Member::kCompressor, 3, -20.0, 0.25);
    fixture.driver.SetInputSignal([](int channel, int)
                                  { return channel == 0   ? 0.5f
                                           : channel == 1 ? 0.05f
                                                          : 0.0f; });
    fixture.driver.Process(16);
    // Channel 0 is 5 times above the threshold, and at 4:1 the exponent is 0.25 − 1.
    const double gain = std::pow(5.0, -0.75);
    EXPECT_NEAR(fixture.driver.Output(0, 15), 0.5 * gain, 1e-6);
    EXPECT_NEAR(fixture.driver.Output(1, 15), 0.05 * gain, 1e-7);
    EXPECT_EQ(fixture.driver.Output(2, 15), 0.0f);
}

TEST(SimpleDynamicsTest, GateSilencesSilence)
{
    CDynamicsFixture fixture(Member::kGate, 1, -40.0, 2.0);
    fixture.driver.Process(16);
    EXPECT_EQ(fixture.driver.Output(0, 15), 0.0f);
    // Zero input has no finite level in dB, so the read-out has to stop at −60, the minimum that
    // the GR output declares.
    EXPECT_EQ(fixture.GainReductionDb(), -60.0);
}

TEST(SimpleDynamicsTest, AttackAndReleaseCoverNinetyPercentInTheirTimes)
{
    // With "oo:1" at -60 dB the output is threshold · x / envelope, which shows the envelope.
    constexpr int kAttackSamples = 480;
    // 400 ms at 48 kHz; the 480 samples above are 10 ms.
    constexpr int kReleaseSamples = 19200;
    CDynamicsFixture fixture(Member::kCompressor, 1, -60.0, 0.0, 10.0, 400.0);
    // The tail is four release times, here 76800 samples.
    EXPECT_EQ(fixture.effect->GetTailLength(), 4 * kReleaseSamples);
    fixture.driver.SetInputSignal([](int, int) { return 1.0f; });
    fixture.driver.Process(kAttackSamples);
    // The envelope rose from 0 to 0.9 in the attack time.
    EXPECT_NEAR(fixture.driver.Output(0, kAttackSamples - 1), 0.001 / 0.9, 1e-8);

    // A hundred attack times bring the envelope up to 1, so that the release starts from a known
    // level.
    fixture.driver.Process(48000);
    // 0.01 is still above the threshold of 0.001, so the output keeps showing the envelope all the
    // way through the release.
    fixture.driver.SetInputSignal([](int, int) { return 0.01f; });
    fixture.driver.Process(kReleaseSamples);
    // It fell 90 % of the way from 1 to 0.01 in the release time.
    const double envelope = 0.01 + 0.99 * 0.1;
    // The envelope stands at 0.109 here, which makes the output about 9.17e-5. The factor is 0.01f
    // because the input was a float.
    EXPECT_NEAR(fixture.driver.Output(0, kReleaseSamples - 1), 0.01f * 0.001 / envelope, 1e-9);
}

TEST(SimpleDynamicsTest, RampsMoveTheLawAndEndOnTheirEndValues)
{
    constexpr int kBlock = 100;
    // The expected output halfway through the block: the compressor's threshold has reached −30
    // dB, giving 0.0316, and the ducker's ratio 50 %, giving 0.1 · 5^0.5 = 0.2236.
    const struct
    {
        const char* name;
        Member member;
        int param;
        double start;
        double end;
        // The settled output of 0.5 with the parameter at value.
        std::function<double(double value)> output;
    } kCases[] = {
        {"compressor threshold", Member::kCompressor, kThreshold, -20.0, -40.0,
         [](double thresholdDb) { return std::pow(10.0, thresholdDb / 20.0); }},
        {"ducker ratio", Member::kDucker, kRatio, 0.0, 100.0,
         [](double ratio) { return 0.1 * std::pow(5.0, 1.0 - ratio * 0.01); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The parameter under test begins at its start value. The other one stays at what the
        // output formulas assume: "oo:1" for the compressor and −20 dB, the factor 0.1, for the
        // ducker.
        const double ratio = c.member == Member::kDucker ? c.start : 0.0;
        const double thresholdDb = c.param == kThreshold ? c.start : -20.0;
        CDynamicsFixture fixture(c.member, 1, thresholdDb, ratio, 0.0, 100.0);
        fixture.driver.SetInputSignal([](int, int) { return 0.5f; });
        // The end values are set after the fixture has initialized the effect, so the block has a
        // start to ramp from. The release moves from 100 to 400 ms alongside; under a constant
        // input it does not affect the output.
        fixture.driver.SetParam(c.param, c.end);
        fixture.driver.SetParam(kRelease, 400.0);
        fixture.driver.Process(kBlock, true);
        for (const int index : {0, 50, kBlock - 1})
        {
            // The ramp reaches its end only with the sample after the block: the last index, 99,
            // still stands at 99/100 of the way.
            const double value = c.start + (c.end - c.start) * index / kBlock;
            EXPECT_NEAR(fixture.driver.Output(0, index), c.output(value), 1e-5) << index;
        }
        // The release length ends exactly on 400 ms, whatever the steps summed to.
        EXPECT_EQ(fixture.effect->GetTailLength(), 4 * 19200);
        // A further block without a ramp must run on the end value itself, hence the tighter
        // tolerance.
        fixture.driver.Process(16);
        EXPECT_NEAR(fixture.driver.Output(0, 15), c.output(c.end), 1e-6);
    }
}

TEST(SimpleDynamicsTest, ValuesBeforeInitializeAreIgnoredAndResetClearsTheEnvelope)
{
    const std::unique_ptr<CSimpleDynamics> effect = SimpleDynamicsMake(Member::kCompressor, 1);
    CFilterProperties values;
    values.InitializeFrom(*effect);
    // The release is flagged as changed so that there is something to take over; the tail staying
    // at 0 then shows that the effect ignored it.
    values.GetDirty(kInputKindParams).GetAt(kRelease).SetDirty();
    effect->UpdateInputs(values);
    EXPECT_EQ(effect->GetTailLength(), 0);

    CDynamicsFixture fixture(Member::kCompressor, 1, -20.0, 0.0, 0.0, 1000.0);
    // One full-scale sample followed by a level below the threshold: with a release of 1000 ms the
    // envelope is still near 1 after 8 samples, so 0.05 comes out at about 0.005.
    fixture.driver.SetInputSignal([](int, int index) { return index == 0 ? 1.0f : 0.05f; });
    fixture.driver.Process(8);
    EXPECT_LT(fixture.driver.Output(0, 7), 0.01f);
    fixture.effect->Reset();
    fixture.driver.SetInputSignal([](int, int) { return 0.05f; });
    fixture.driver.Process(8);
    // Without the reset the old peak would still hold the gain down. With the envelope cleared,
    // 0.05 is below the threshold and passes exactly.
    EXPECT_EQ(fixture.driver.Output(0, 7), 0.05f);
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
