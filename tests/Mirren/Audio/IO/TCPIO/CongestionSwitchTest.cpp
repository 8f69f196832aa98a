// A sender leaves a probing congestion control once its path's round trip moved well beyond the
// connection's least, for CUBIC or else Reno, asks once a connection, keeps what runs when every
// one is refused and tells that once; a new connection may ask again.
#include "Mirren/Audio/IO/TCPIO/CongestionSwitch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using EOutcome = CCongestionSwitch::EOutcome;

// A kernel that takes the names in allowed and refuses the rest, noting every ask.
struct CKernel
{
    std::set<std::string> allowed;
    std::vector<std::string> asked;

    [[nodiscard]] auto Setter()
    {
        return [this](const char* name)
        {
            asked.emplace_back(name);
            return allowed.count(name) > 0;
        };
    }
};

TEST(CongestionSwitchTest, LeavesAProbingControlOnlyForARoundTripWellBeyondTheLeast)
{
    struct CCase
    {
        const char* name;
        const char* control;
        double pathMs;
        double leastMs;
        std::set<std::string> allowed;
        EOutcome outcome;
        const char* runs;
        std::vector<std::string> asked;
    };
    const std::set<std::string> kPrivileged = {"cubic", "reno", "bbr"};
    const std::vector<std::string> kBoth = {"cubic", "reno"};
    const CCase kCases[] = {
        {"a path 250 ms longer each way at 80 ms",
         "bbr",
         660.0,
         160.0,
         kPrivileged,
         EOutcome::Switched,
         "cubic",
         {"cubic"}},
        {"the same where CUBIC is not allowed",
         "bbr",
         660.0,
         160.0,
         {"reno", "bbr"},
         EOutcome::Switched,
         "reno",
         kBoth},
        {"the same where nothing is allowed",
         "bbr",
         660.0,
         160.0,
         {},
         EOutcome::Refused,
         "bbr",
         kBoth},
        {"a later version of the probing control",
         "bbr2",
         660.0,
         160.0,
         kPrivileged,
         EOutcome::Switched,
         "cubic",
         {"cubic"}},
        {"a control that does not probe",
         "cubic",
         660.0,
         160.0,
         kPrivileged,
         EOutcome::None,
         "cubic",
         {}},
        {"reno", "reno", 660.0, 160.0, kPrivileged, EOutcome::None, "reno", {}},
        {"the round trip the link started with",
         "bbr",
         160.0,
         160.0,
         kPrivileged,
         EOutcome::None,
         "bbr",
         {}},
        {"a round trip up by half", "bbr", 240.0, 160.0, kPrivileged, EOutcome::None, "bbr", {}},
        {"just twice the least", "bbr", 320.0, 160.0, kPrivileged, EOutcome::None, "bbr", {}},
        {"just over twice the least",
         "bbr",
         321.0,
         160.0,
         kPrivileged,
         EOutcome::Switched,
         "cubic",
         {"cubic"}},
        {"a short link's handshake, with the programs' answers in it",
         "bbr",
         40.0,
         0.2,
         kPrivileged,
         EOutcome::None,
         "bbr",
         {}},
        {"a short link grown 60 ms longer",
         "bbr",
         61.0,
         0.2,
         kPrivileged,
         EOutcome::Switched,
         "cubic",
         {"cubic"}},
        {"no least measured yet", "bbr", 660.0, -1.0, kPrivileged, EOutcome::None, "bbr", {}},
        {"no round trip yet", "bbr", 0.0, 160.0, kPrivileged, EOutcome::None, "bbr", {}},
    };
    for (const CCase& check : kCases)
    {
        SCOPED_TRACE(check.name);
        CCongestionSwitch rule;
        rule.Start();
        CKernel kernel{check.allowed, {}};
        std::string control = check.control;
        EXPECT_EQ(rule.Take(control, check.pathMs, check.leastMs, kernel.Setter()), check.outcome);
        EXPECT_EQ(control, check.runs);
        EXPECT_EQ(kernel.asked, check.asked);
        // One try a connection, whatever came of it.
        EXPECT_EQ(rule.Take(control, check.pathMs, check.leastMs, kernel.Setter()), EOutcome::None);
        EXPECT_EQ(kernel.asked, check.asked);
    }
}

TEST(CongestionSwitchTest, ANewConnectionAsksAgainAndARefusalIsToldOnce)
{
    CCongestionSwitch rule;
    CKernel refusing;
    std::string control = "bbr";
    rule.Start();
    EXPECT_EQ(rule.Take(control, 660.0, 160.0, refusing.Setter()), EOutcome::Refused);
    // The next connection runs the system's own again and asks again; its refusal is not told.
    rule.Start();
    EXPECT_EQ(rule.Take(control, 660.0, 160.0, refusing.Setter()), EOutcome::None);
    EXPECT_EQ(control, "bbr");
    EXPECT_EQ(refusing.asked.size(), 4U);
    CKernel allowing{{"cubic"}, {}};
    rule.Start();
    EXPECT_EQ(rule.Take(control, 660.0, 160.0, allowing.Setter()), EOutcome::Switched);
    EXPECT_EQ(control, "cubic");
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
