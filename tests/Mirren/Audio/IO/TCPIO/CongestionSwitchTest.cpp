// A sender leaves a probing congestion control once its link's round trip moved well beyond the
// connection's least, asks once a connection, keeps what runs on a refusal and tells a refusal
// once; a new connection may ask again.
#include "Mirren/Audio/IO/TCPIO/CongestionSwitch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using EOutcome = CCongestionSwitch::EOutcome;

TEST(CongestionSwitchTest, LeavesAProbingControlOnlyForARoundTripWellBeyondTheLeast)
{
    struct CCase
    {
        const char* name;
        const char* control;
        double linkMs;
        double leastMs;
        bool isAllowed;
        EOutcome outcome;
        const char* runs;
    };
    const CCase kCases[] = {
        {"a path 250 ms longer each way at 80 ms", "bbr", 660.0, 160.0, true, EOutcome::Switched,
         "cubic"},
        {"the same, refused", "bbr", 660.0, 160.0, false, EOutcome::Refused, "bbr"},
        {"a later version of the probing control", "bbr2", 660.0, 160.0, true, EOutcome::Switched,
         "cubic"},
        {"a control that does not probe", "cubic", 660.0, 160.0, true, EOutcome::None, "cubic"},
        {"reno", "reno", 660.0, 160.0, true, EOutcome::None, "reno"},
        {"the round trip the link started with", "bbr", 160.0, 160.0, true, EOutcome::None, "bbr"},
        {"a round trip up by half", "bbr", 240.0, 160.0, true, EOutcome::None, "bbr"},
        {"just twice the least", "bbr", 320.0, 160.0, true, EOutcome::None, "bbr"},
        {"just over twice the least", "bbr", 321.0, 160.0, true, EOutcome::Switched, "cubic"},
        {"a short link's handshake, with the programs' answers in it", "bbr", 40.0, 0.2, true,
         EOutcome::None, "bbr"},
        {"a short link grown 60 ms longer", "bbr", 61.0, 0.2, true, EOutcome::Switched, "cubic"},
        {"no least measured yet", "bbr", 660.0, -1.0, true, EOutcome::None, "bbr"},
        {"no round trip yet", "bbr", 0.0, 160.0, true, EOutcome::None, "bbr"},
    };
    for (const CCase& check : kCases)
    {
        SCOPED_TRACE(check.name);
        CCongestionSwitch rule;
        rule.Start();
        std::string control = check.control;
        std::vector<std::string> asked;
        const auto set = [&](const char* name)
        {
            asked.emplace_back(name);
            return check.isAllowed;
        };
        EXPECT_EQ(rule.Take(control, check.linkMs, check.leastMs, set), check.outcome);
        EXPECT_EQ(control, check.runs);
        EXPECT_EQ(asked.size(), check.outcome == EOutcome::None ? 0U : 1U);
        if (!asked.empty())
        {
            EXPECT_EQ(asked.front(), CCongestionSwitch::kSteadyControl);
        }
        // One ask a connection, whatever came of it.
        EXPECT_EQ(rule.Take(control, check.linkMs, check.leastMs, set), EOutcome::None);
        EXPECT_LE(asked.size(), 1U);
    }
}

TEST(CongestionSwitchTest, ANewConnectionAsksAgainAndARefusalIsToldOnce)
{
    CCongestionSwitch rule;
    int asks = 0;
    const auto refuse = [&](const char*)
    {
        ++asks;
        return false;
    };
    const auto allow = [&](const char*)
    {
        ++asks;
        return true;
    };
    std::string control = "bbr";
    rule.Start();
    EXPECT_EQ(rule.Take(control, 660.0, 160.0, refuse), EOutcome::Refused);
    // The next connection runs the system's own again and asks again; its refusal is not told.
    rule.Start();
    EXPECT_EQ(rule.Take(control, 660.0, 160.0, refuse), EOutcome::None);
    EXPECT_EQ(control, "bbr");
    EXPECT_EQ(asks, 2);
    rule.Start();
    EXPECT_EQ(rule.Take(control, 660.0, 160.0, allow), EOutcome::Switched);
    EXPECT_EQ(control, "cubic");
    EXPECT_EQ(asks, 3);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
