// Curve display names: input settings list them from fast to slow, output settings the other way.
#include "Mirren/Audio/PluginGUI/MIDICurveDisplayNames.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::Audio::Plugin
{
namespace
{

// Checks the name of each curve index for both directions against one table, which output reads
// from the end at 12 - curve: index 0 is "Fast 5" for input and "Slow 5" for output.
TEST(MIDICurveDisplayNamesTest, InputNamesRunFastToSlowAndOutputNamesBackwards)
{
    const char* const kInput[] = {"Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1",
                                  "Fast",   "Linear", "Slow",   "Slow 1", "Slow 2",
                                  "Slow 3", "Slow 4", "Slow 5"};
    // The table has 13 names, so a larger count would read past its end.
    for (int curve = 0; curve < kMIDICurveCount; ++curve)
    {
        SCOPED_TRACE(curve);
        EXPECT_STREQ(GetMIDICurveDisplayName(curve, false), kInput[curve]);
        EXPECT_STREQ(GetMIDICurveDisplayName(curve, true), kInput[12 - curve]);
    }
    EXPECT_STREQ(GetMIDICurveDisplayName(0, true), "Slow 5");
    EXPECT_STREQ(GetMIDICurveDisplayName(6, true), "Linear");
    // Just below and just above 0 to 12: null, not the nearest name.
    for (const int outside : {-1, 13})
    {
        EXPECT_EQ(GetMIDICurveDisplayName(outside, false), nullptr);
        EXPECT_EQ(GetMIDICurveDisplayName(outside, true), nullptr);
    }
}

} // namespace
} // namespace Mirren::Audio::Plugin
