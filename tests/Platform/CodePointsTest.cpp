// UTF-8 made valid as text crosses into the product: valid text comes back as it is, each byte
// that begins no valid sequence (a stray continuation, a sequence cut short, a longer form than
// its value needs, a surrogate, a value beyond U+10FFFF) becomes U+FFFD.
#include "Platform/CodePoints.h"

#include <gtest/gtest.h>

#include <string>

namespace CodePointsTestLocal
{

TEST(CodePointsTest, InvalidSequencesBecomeReplacementCharacters)
{
    const std::string r = "\xEF\xBF\xBD";
    struct CCase
    {
        std::string text;
        std::string valid;
    };
    const CCase cases[] = {
        {"", ""},
        {"Stage \xC3\xBC \xE6\x9D\xB1 \xF0\x9D\x84\x9E " + r, "Stage \xC3\xBC \xE6\x9D\xB1 \xF0\x9D\x84\x9E " + r},
        {"a\x80" "b", "a" + r + "b"},
        {"a\xC3", "a" + r},
        {"\xE6\x9D", r + r},
        // Longer forms of '/', of U+07FF and of U+FFFF.
        {"\xC0\xAF", r + r},
        {"\xE0\x9F\xBF", r + r + r},
        {"\xF0\x8F\xBF\xBF", r + r + r + r},
        {"\xED\xA0\x80", r},
        {"\xF4\x90\x80\x80", r},
        {"\xFF\xFE", r + r},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(Platform::MakeValidUtf8(test.text), test.valid);
    }
}

} // namespace CodePointsTestLocal
