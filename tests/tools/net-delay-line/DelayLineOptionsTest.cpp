// The delay line's command line: what each option sets, the rate's steps in their order, and a
// bad or missing option refused with its name.
#include "tools/net-delay-line/DelayLineOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvex::NetDelayLine
{

namespace
{

// Runs ParseDelayLineOptions on command lines and checks the options or the error text it leaves.
// Most cases go through Parse, which puts a valid set of the required options in front, so that a
// test names only what it is about. Times are given in seconds or milliseconds and kept in
// nanoseconds, and kMs turns the expected milliseconds into that unit. Each parse gets a fresh
// options object, so nothing set by an earlier one shows in a later check.
constexpr int64_t kMs = 1'000'000;

bool Parse(std::vector<const char*> arguments, CDelayLineOptions& options, std::string& error)
{
    // The program name must come first, as in argv. The required options precede the test's own,
    // so a case may give one of them again with a bad value, as "--seconds 0" does below.
    arguments.insert(arguments.begin(), {"corvex-net-delay-line", "--tun-a", "ta", "--tun-b",
                                         "tb", "--netns-b", "hostb", "--seconds", "30"});
    return ParseDelayLineOptions(static_cast<int>(arguments.size()), arguments.data(), options,
                                 error);
}

} // namespace

TEST(DelayLineOptionsTest, OptionsSetEachDirection)
{
    CDelayLineOptions options;
    std::string error;
    // A pair such as "150,20" is the delay from A to B, then from B to A, in milliseconds. A rate
    // is bytes per second with the second it starts at after the "@": "0@8" stops the flow at 8
    // seconds, and "150000" without a time holds from 0. They are given latest first to show that
    // they come out sorted by time.
    ASSERT_TRUE(Parse({"--delay", "150,20", "--jitter", "5", "--reorder", "--queue-ms", "200",
                       "--rate", "0@8", "--rate", "150000", "--seed", "9"},
                      options, error))
        << error;
    EXPECT_EQ(options.tunA, "ta");
    EXPECT_EQ(options.netnsB, "hostb");
    EXPECT_EQ(options.seconds, 30);
    EXPECT_EQ(options.aToB.delayNs, 150 * kMs);
    EXPECT_EQ(options.bToA.delayNs, 20 * kMs);
    EXPECT_EQ(options.bToA.jitterNs, 5 * kMs);
    EXPECT_TRUE(options.aToB.isReordering);
    EXPECT_EQ(options.aToB.queueNs, 200 * kMs);
    ASSERT_EQ(options.rates.size(), 2u);
    EXPECT_EQ(options.rates[0].atNs, 0);
    EXPECT_EQ(options.rates[0].bytesPerSecond, 150000);
    EXPECT_EQ(options.rates[1].atNs, 8000 * kMs);
    EXPECT_EQ(options.rates[1].bytesPerSecond, 0);
    EXPECT_EQ(options.seed, 9u);

    // A single delay holds for both directions, and reordering stays off unless asked for.
    CDelayLineOptions same;
    ASSERT_TRUE(Parse({"--delay", "80"}, same, error)) << error;
    EXPECT_EQ(same.aToB.delayNs, 80 * kMs);
    EXPECT_EQ(same.bToA.delayNs, 80 * kMs);
    EXPECT_FALSE(same.aToB.isReordering);
}

TEST(DelayLineOptionsTest, OutagesAndLossAreTaken)
{
    CDelayLineOptions options;
    std::string error;
    // An outage is its start in seconds and its length in milliseconds: "12+2000" begins at 12 s
    // and lasts 2 s. The loss is in parts per million, so 5000 is 0.5 percent, the same in both
    // directions.
    ASSERT_TRUE(Parse({"--outage", "12+2000", "--outage", "20+500", "--loss-ppm", "5000"}, options,
                      error))
        << error;
    ASSERT_EQ(options.outages.size(), 2u);
    EXPECT_EQ(options.outages[0].atNs, 12000 * kMs);
    EXPECT_EQ(options.outages[0].lengthNs, 2000 * kMs);
    EXPECT_EQ(options.outages[1].atNs, 20000 * kMs);
    EXPECT_EQ(options.aToB.lossPpm, 5000u);
    EXPECT_EQ(options.bToA.lossPpm, 5000u);
    // A missing length, a length of zero, a missing start and a length that is no number are all
    // refused.
    for (const char* bad : {"12", "12+0", "+100", "12+x"})
    {
        CDelayLineOptions refused;
        EXPECT_FALSE(Parse({"--outage", bad}, refused, error)) << bad;
        EXPECT_NE(error.find("--outage"), std::string::npos);
    }
    CDelayLineOptions refused;
    // One more than a million parts per million, which would be a loss of over 100 percent.
    EXPECT_FALSE(Parse({"--loss-ppm", "1000001"}, refused, error));
}

TEST(DelayLineOptionsTest, DelayStepsAreTakenInTheirOrder)
{
    CDelayLineOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--delay", "80", "--delay-step", "80@40", "--delay-step", "330,300@16"},
                      options, error))
        << error;
    ASSERT_EQ(options.delaySteps.size(), 2u);
    // The step at 16 s was given second but comes first. Its "330,300" sets each direction apart,
    // while "80" in the other step serves both.
    EXPECT_EQ(options.delaySteps[0].atNs, 16000 * kMs);
    EXPECT_EQ(options.delaySteps[0].aToBNs, 330 * kMs);
    EXPECT_EQ(options.delaySteps[0].bToANs, 300 * kMs);
    EXPECT_EQ(options.delaySteps[1].atNs, 40000 * kMs);
    EXPECT_EQ(options.delaySteps[1].bToANs, 80 * kMs);
    for (const char* bad : {"330", "330@", "@16", "x@16", "330,@16"})
    {
        CDelayLineOptions refused;
        EXPECT_FALSE(Parse({"--delay-step", bad}, refused, error)) << bad;
        EXPECT_NE(error.find("--delay-step"), std::string::npos);
    }
}

TEST(DelayLineOptionsTest, BadOptionsAreNamed)
{
    // The whole message is compared, so a change of its wording must be made here too. "--jitter"
    // stands last on its line, with no value after it.
    const struct
    {
        std::vector<const char*> arguments;
        const char* error;
    } kCases[] = {
        {{"--delay", "80,"}, "--delay: bad value '80,'"},
        {{"--delay", "-5"}, "--delay: bad value '-5'"},
        {{"--rate", "1000@x"}, "--rate: bad value '1000@x'"},
        {{"--seconds", "0"}, "--seconds: bad value '0'"},
        {{"--jitter"}, "--jitter needs a value"},
        {{"--speed", "5"}, "unknown option --speed"},
        {{"--tun-b", "ta", "--netns-b", ""}, "--netns-b: bad value ''"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.error);
        CDelayLineOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.arguments, options, error));
        EXPECT_EQ(error, c.error);
    }
    CDelayLineOptions options;
    std::string error;
    // Calls the parser directly, since Parse would add the required options. Two of the four are
    // absent, and the message lists all four whichever is missing.
    const char* missing[] = {"corvex-net-delay-line", "--tun-a", "ta", "--seconds", "5"};
    EXPECT_FALSE(ParseDelayLineOptions(5, missing, options, error));
    EXPECT_EQ(error, "--tun-a, --tun-b, --netns-b and --seconds are required");
}

} // namespace Corvex::NetDelayLine
