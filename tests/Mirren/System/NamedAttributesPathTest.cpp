// Attribute values read as paths: absolute paths kept, relative ones joined to the base folder,
// both normalised.
#include "Mirren/System/NamedAttributesPath.h"

#include "Mirren/Containers/NamedAttributes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::System
{
namespace
{

// The result, or "<null>", with the array released.
std::string TakePath(char* path)
{
    // The caller owns the returned array, so it needs delete[], which the array form of unique_ptr
    // uses. The "<null>" text keeps a missing result apart from an empty path.
    const std::unique_ptr<char[]> owned(path);
    return owned ? std::string(owned.get()) : std::string("<null>");
}

TEST(NamedAttributesPathTest, PathsAgainstABaseFolder)
{
    // Joining comes before normalising, so a parent step can cancel part of the base:
    // "../img/a.png" in "/skins/dark" becomes "/skins/dark/../img/a.png" and then
    // "/skins/img/a.png". An empty base adds no separator, which would turn the path into an
    // absolute one.
    const struct
    {
        const char* value;
        const char* baseFolder;
        const char* path;
    } kCases[] = {
        {"/images/knob.png", "/skins/dark", "/images/knob.png"},
        {"\\images\\knob.png", "/skins/dark", "/images/knob.png"},
        {"/images/../common/./knob.png/", "/skins/dark", "/common/knob.png"},
        {"img/knob.png", "/skins/dark", "/skins/dark/img/knob.png"},
        {"img\\knob.png", "/skins/dark/", "/skins/dark/img/knob.png"},
        {"../img/a.png", "/skins/dark", "/skins/img/a.png"},
        {"./a//b.png", "/skins/./dark", "/skins/dark/a/b.png"},
        {"", "/skins/dark", "/skins/dark"},
        {".", "/skins/dark", "/skins/dark"},
        {"x.png", "data", "data/x.png"}, // a relative base gives a relative path
        {"../x.png", "", "../x.png"},
        {"x.png", nullptr, "x.png"},
    };
    for (const auto& c : kCases)
    {
        // A null char pointer must not be added to a std::string, so the null base gets a word of
        // its own.
        SCOPED_TRACE(std::string(c.value) + " in " + (c.baseFolder ? c.baseFolder : "null"));
        Containers::CNamedAttributes attributes;
        attributes.SetValue("image", c.value);
        EXPECT_EQ(TakePath(GetPathValue(attributes, "image", c.baseFolder)), c.path);
    }
}

TEST(NamedAttributesPathTest, NoValueGivesNull)
{
    Containers::CNamedAttributes attributes;
    // This attribute is set but has a null value, while "absent" is never set. Both give null,
    // unlike an empty value, which gives the base folder itself.
    attributes.SetValue("none", nullptr);
    EXPECT_EQ(GetPathValue(attributes, "absent", "/skins"), nullptr);
    EXPECT_EQ(GetPathValue(attributes, "none", "/skins"), nullptr);
    EXPECT_EQ(GetPathValue(attributes, nullptr, "/skins"), nullptr);
}

} // namespace
} // namespace Mirren::System
