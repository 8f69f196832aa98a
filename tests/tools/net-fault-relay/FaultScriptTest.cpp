// The fault relay's script lines and command-line addresses: what each good line sets, and that
// each bad one is refused with a message naming the line and the word at fault.
#include "tools/net-fault-relay/Endpoint.h"
#include "tools/net-fault-relay/FaultScript.h"

#include <gtest/gtest.h>

namespace Corvex::NetFaultRelay
{

// Each good line is parsed and printed back by FormatFaultStep, so one string comparison covers
// every field the formatter prints. A rate's suffix is a power of 1024 in either case of letter:
// 64k comes back as 64 * 1024 = 65536, 2M as 2 * 1048576 = 2097152.
TEST(FaultScriptTest, GoodLinesSetTheirActions)
{
    const struct
    {
        const char* line;
        const char* normalised;
    } kCases[] = {
        {"0 delay 20 jitter 5", "0 delay 20 jitter 5"},
        {"2000 throttle 64k", "2000 throttle 65536"},
        {"2000 throttle 2M", "2000 throttle 2097152"},
        {"2500 throttle 1000", "2500 throttle 1000"},
        {"2600 throttle 0", "2600 throttle 0"},
        {"4000 stall 300", "4000 stall 300"},
        {"6000 cut", "6000 cut"},
        {"6000 refuse 1500", "6000 refuse 1500"},
        {"9000 normal", "9000 normal"},
        // Several actions, tabs, a comment, and the fixed order in which they apply.
        {"  7000\tcut refuse 100 normal # the second fault", "7000 normal refuse 100 cut"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.line);
        // A fresh step for each case, so that nothing an earlier line set can show up in this
        // one's output.
        CFaultStep step;
        std::string error;
        ASSERT_TRUE(ParseFaultLine(c.line, 1, step, error)) << error;
        EXPECT_EQ(FormatFaultStep(step), c.normalised);
    }
}

// The parser does not count lines itself: the 7 passed in below comes back in each message. Since
// cut takes no value, the 5 of "100 cut 5" is read as the next action and refused as an unknown
// one.
TEST(FaultScriptTest, BadLinesNameTheLineAndTheWord)
{
    const struct
    {
        const char* line;
        const char* message;
    } kCases[] = {
        {"x delay 5", "line 7: bad time 'x'"},
        {"-5 cut", "line 7: bad time '-5'"},
        {"100", "line 7: no action after the time"},
        {"100 stal 300", "line 7: unknown action 'stal'"},
        {"100 delay", "line 7: 'delay' needs a value"},
        {"100 delay 20ms", "line 7: bad value '20ms' for 'delay'"},
        {"100 stall -1", "line 7: bad value '-1' for 'stall'"},
        {"100 refuse 99999999999", "line 7: bad value '99999999999' for 'refuse'"},
        {"100 throttle fast", "line 7: bad value 'fast' for 'throttle'"},
        {"100 throttle 64g", "line 7: bad value '64g' for 'throttle'"},
        {"100 delay 5 delay 6", "line 7: 'delay' given twice"},
        {"100 cut 5", "line 7: unknown action '5'"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.line);
        CFaultStep step;
        std::string error;
        EXPECT_FALSE(ParseFaultLine(c.line, 7, step, error));
        // rfind from position 0 can match only at the very start, so this is a starts-with test:
        // the parser may add an explanation after the expected text.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST(FaultScriptTest, ScriptSkipsBlanksAndCommentsAndNamesTheFileOnError)
{
    std::vector<CFaultStep> steps;
    std::string error;
    // Five lines give two steps: the comment, the empty line and the line of spaces add none, and
    // the \r of a Windows line end is not taken as part of the value 20.
    ASSERT_TRUE(ParseFaultScript("# relay faults\n\n0 delay 20\r\n   \n6000 cut\n", "a.txt", steps,
                                 error))
        << error;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].delayMs, 20);
    EXPECT_TRUE(steps[1].isCut);
    EXPECT_EQ(steps[1].atMs, 6000);

    // Emptied so that the count at the end is of the second script's steps alone.
    steps.clear();
    EXPECT_FALSE(ParseFaultScript("0 delay 20\n# fine\n10 stall\n20 cut\n", "b.txt", steps, error));
    EXPECT_EQ(error, "b.txt line 3: 'stall' needs a value");
    // Parsing stops at the bad line: the delay read before it stays in steps, the cut after it is
    // never added. A caller must go by the return value, not by steps being empty.
    EXPECT_EQ(steps.size(), 1u);
}

// An IPv6 host must stand in brackets, since its own colons would leave the start of the port
// unclear; the brackets are not part of the host handed back. Ports run from 0 to 65535, both ends
// included.
TEST(EndpointTest, SplitsAddressAndPort)
{
    const struct
    {
        const char* text;
        bool isGood;
        const char* host;
        int port;
    } kCases[] = {
        {"127.0.0.1:9000", true, "127.0.0.1", 9000},
        {"[::1]:9000", true, "::1", 9000},
        {"localhost:0", true, "localhost", 0},
        {"[fe80::1%eth0]:65535", true, "fe80::1%eth0", 65535},
        {"::1:9000", false, "", 0},
        {"[::1:9000", false, "", 0},
        {"127.0.0.1", false, "", 0},
        {":9000", false, "", 0},
        {"[]:9000", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:-1", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1:80x", false, "", 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        CEndpoint endpoint;
        ASSERT_EQ(ParseEndpoint(c.text, endpoint), c.isGood);
        // A refused address has no host or port to compare; the empty values in its row only fill
        // the columns.
        if (!c.isGood)
            continue;
        EXPECT_EQ(endpoint.host, c.host);
        EXPECT_EQ(endpoint.port, c.port);
    }
}

} // namespace Corvex::NetFaultRelay
