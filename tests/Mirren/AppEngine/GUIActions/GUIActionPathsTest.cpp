// Links told apart from paths, and relative paths that would leave their root folder.
#include "Mirren/AppEngine/GUIActions/GUIActionPaths.h"

#include <gtest/gtest.h>

namespace Mirren::AppEngine::GUIActions
{

TEST(GUIActionPathsTest, LinksAreTheWebAndMailSchemesInAnyCase)
{
    // The scheme needs to open the text and is matched without regard to case; mailto counts
    // without any slashes after its colon.
    EXPECT_TRUE(IsLinkText("https://example.com/a//b"));
    EXPECT_TRUE(IsLinkText("HTTP://example.com"));
    EXPECT_TRUE(IsLinkText("MailTo:someone@example.com"));
    EXPECT_FALSE(IsLinkText("ftp://example.com"));
    // One slash is not enough for http, so this text stays a path.
    EXPECT_FALSE(IsLinkText("http:/example.com"));
    EXPECT_FALSE(IsLinkText("Docs/http://x"));
    EXPECT_FALSE(IsLinkText("http"));
    EXPECT_FALSE(IsLinkText(nullptr));
}

TEST(GUIActionPathsTest, OnlyARelativePathWhoseParentStepsOutrunItsFoldersClimbsOut)
{
    // The steps are counted from left to right: a/../../x goes down one, back to the root, then
    // above it, so it climbs. x/.. ends exactly at the root and does not.
    const struct
    {
        const char* path;
        bool climbs;
    } cases[] = {
        {"..", true},        {"../x", true},     {"a/../../x", true}, {"a\\..\\..\\x", true},
        {"a/../x", false},   {"..x/y", false},   {"x/..", false},     {"/../x", false},
        {"", false},         {"./x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClimbsOutOfFolder(Core::CCharString(c.path)), c.climbs) << c.path;
}

} // namespace Mirren::AppEngine::GUIActions
