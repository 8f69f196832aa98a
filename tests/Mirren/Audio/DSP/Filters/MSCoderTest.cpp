// The M/S encoder and decoder: the conversions, their round trip and a mono signal's side.
#include "Mirren/Audio/DSP/Filters/MSDecoder.h"
#include "Mirren/Audio/DSP/Filters/MSEncoder.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

// A fixed formula instead of random numbers lets the tests call it again for the expected value.
// The channels differ in frequency and phase, 0.731 against 1.462 radians per sample, so both mid
// and side carry signal.
[[nodiscard]] float MSCoderNoise(int channel, int sample)
{
    return static_cast<float>(std::sin(0.731 * sample * (channel + 1) + channel * 1.3));
}

TEST(MSCoderTest, ConvertsTheGivenPairs)
{
    // The encoder rows follow out0 = (in0 + in1) / 2 and out1 = (in1 - in0) / 2, so 1 and 0 give
    // 0.5 and -0.5. The decoder rows undo that with out0 = in0 - in1 and out1 = in0 + in1, so 0.5
    // and -0.5 give 1 and 0. The side is second minus first; changing its sign in one class alone
    // would swap the decoded channels.
    const struct
    {
        bool isDecoder;
        float in0;
        float in1;
        float out0;
        float out1;
    } kCases[] = {
        {false, 1.0f, 1.0f, 1.0f, 0.0f},  {false, 1.0f, -1.0f, 0.0f, -1.0f},
        {false, 1.0f, 0.0f, 0.5f, -0.5f}, {true, 0.5f, -0.5f, 1.0f, 0.0f},
        {true, 1.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << c.isDecoder << " " << c.in0 << " " << c.in1);
        std::unique_ptr<IFilter> filter;
        if (c.isDecoder)
            filter = std::make_unique<CMSDecoder>();
        else
            filter = std::make_unique<CMSEncoder>();
        CEffectTestDriver driver(*filter);
        driver.Initialize();
        // The loop below reads outputs 0 and 1, so the test stops here if the default layout is
        // not a pair.
        ASSERT_EQ(driver.GetInputsCount(), 2);
        ASSERT_EQ(driver.GetOutputsCount(), 2);
        driver.SetInputSignal([&](int channel, int) { return channel == 0 ? c.in0 : c.in1; });
        driver.Process(8, true);
        for (int sample = 0; sample < 8; ++sample)
        {
            // Exact comparison is possible because the table's values and their sums and halves
            // are all representable as floats.
            EXPECT_EQ(driver.Output(0, sample), c.out0);
            EXPECT_EQ(driver.Output(1, sample), c.out1);
        }
    }
}

TEST(MSCoderTest, DecodingTheEncodedSignalGivesItBack)
{
    constexpr int kBlock = 512;
    CMSEncoder encoder;
    CEffectTestDriver encoding(encoder);
    encoding.Initialize();
    encoding.SetInputSignal(MSCoderNoise);
    encoding.Process(kBlock);
    CMSDecoder decoder;
    CEffectTestDriver decoding(decoder);
    decoding.Initialize();
    // The decoder's input is read from the encoder's driver by reference, so the encoder has to
    // have processed its block first and its driver has to stay alive until the decoder has run.
    decoding.SetInputSignal([&](int channel, int sample)
                            { return encoding.Output(channel, sample); });
    decoding.Process(kBlock);
    // The sums in both directions round, so the round trip is not bit-exact. The tolerance is
    // about two float steps at 1.0, each 2^-23 or 1.19e-7.
    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < kBlock; ++sample)
            ASSERT_NEAR(decoding.Output(channel, sample), MSCoderNoise(channel, sample), 2.4e-7f);
}

TEST(MSCoderTest, AMonoSignalHasNoSide)
{
    CMSEncoder encoder;
    CEffectTestDriver driver(encoder);
    driver.Initialize();
    // The channel argument is ignored, which makes both inputs identical.
    driver.SetInputSignal([](int, int sample) { return MSCoderNoise(0, sample) * 1e-3f; });
    driver.Process(256);
    for (int sample = 0; sample < 256; ++sample)
    {
        // Both checks can be exact: equal inputs subtract to zero, and doubling a float of this
        // size and halving it again loses no bits.
        ASSERT_EQ(driver.Output(1, sample), 0.0f);
        ASSERT_EQ(driver.Output(0, sample), MSCoderNoise(0, sample) * 1e-3f);
    }
}

TEST(MSCoderTest, BlocksWithoutTwoStreamsWriteNothingAndClonesConvertAlike)
{
    // The order here has to match the names below, since one index reads both arrays.
    const std::unique_ptr<IFilter> filters[] = {std::make_unique<CMSEncoder>(),
                                                std::make_unique<CMSDecoder>()};
    const char* names[] = {"M/S Encoder", "M/S Decoder"};
    for (int index = 0; index < 2; ++index)
    {
        IFilter& filter = *filters[index];
        EXPECT_STREQ(filter.GetProductInfo()->GetName(), names[index]);
        EXPECT_STREQ(filter.GetProductInfo()->GetVersion(), "1");
        EXPECT_EQ(filter.GetProductInfo()->GetCategory(), 13);
        EXPECT_EQ(filter.GetInputParamsInfo().GetCount(), 0);
        EXPECT_EQ(filter.GetProcessInfo()->GetIOConfigurations().GetCount(), 1);

        CEffectTestDriver driver(filter);
        // With one input and two outputs there is no pair to convert. The output must keep the
        // driver's marker value, unlike the level filter, which writes zeros to its extra output.
        driver.Initialize(1, 2);
        driver.SetInputSignal(MSCoderNoise);
        driver.Process(16);
        EXPECT_EQ(driver.Output(0, 3), CEffectTestDriver::kUnwritten);

        const std::unique_ptr<IFilter> clone(filter.Clone());
        // The filter is initialized a second time here, now with its default pair, after the clone
        // was taken in the one-input layout. Both must then convert alike, whatever layout came
        // before.
        CEffectTestDriver source(filter);
        CEffectTestDriver copy(*clone);
        source.Initialize();
        copy.Initialize();
        source.SetInputSignal(MSCoderNoise);
        copy.SetInputSignal(MSCoderNoise);
        source.Process(64);
        copy.Process(64);
        for (int channel = 0; channel < 2; ++channel)
            for (int sample = 0; sample < 64; ++sample)
                ASSERT_EQ(copy.Output(channel, sample), source.Output(channel, sample));
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
