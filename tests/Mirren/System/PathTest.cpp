// Path text operations: normalising, joining, relative and absolute paths, and the parts of a
// path, with '\' read as '/' everywhere.
#include "Mirren/System/Path.h"

#include "Mirren/Core/CharString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Mirren::Core::CCharString;
namespace System = Mirren::System;

std::string PathOwned(char* text)
{
    // Takes over the array so that each result in the tables is released with delete[], also when
    // a comparison fails.
    const std::unique_ptr<char[]> owned(text);
    return owned ? std::string(owned.get()) : std::string("<null>");
}

std::string Printable(const char* text)
{
    // Building a std::string from a null pointer is undefined, so null is handled first. The
    // quotes make an empty path visible in a failure trace and keep it apart from null.
    return text == nullptr ? std::string("<null>") : "\"" + std::string(text) + "\"";
}

TEST(PathTest, NormalizePath)
{
    // Each ".." cancels the nearest component before it that is not itself a kept "..". In
    // "a/../../b" the first step cancels "a", the second finds nothing and stays, and the result
    // is "../b". A path that cancels out completely becomes empty, not ".".
    const struct
    {
        const char* path;
        const char* normalized;
    } kCases[] = {
        {"", ""},
        {"C:/a//b/", "C:/a/b"},
        {"a\\.\\b", "a/b"},
        {"..", ".."},
        {".", ""},
        {"./", ""},
        {"a/..", ""},
        {"a/../../b", "../b"},
        {"../..", "../.."},
        {"x/../../../y", "../../y"},
        {"a/b/../../c", "c"},
        {"a/b/./../c", "a/c"},
        {"/a/./b/../c", "/a/c"},
        {"\\dir\\x\\", "/dir/x"},
        {"/dir/x", "/dir/x"},
        // The root stays the root, however it is written.
        {"/", "/"},
        {"///", "/"},
        {"/.", "/"},
        {"//server/share/./x", "/server/share/x"},
        // A parent step above the root has nothing to cancel and stays.
        {"/..", "/.."},
        {"/../x", "/../x"},
        // Only whole "." and ".." components are steps.
        {"a/..b/c.d/.e", "a/..b/c.d/.e"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Printable(c.path));
        // NormalizePath edits its argument in place, so each case works on a copy of the table's
        // text.
        CCharString path(c.path);
        System::NormalizePath(path);
        EXPECT_STREQ(path.c_str(), c.normalized);
        // Normal is a fixed point.
        System::NormalizePath(path);
        EXPECT_STREQ(path.c_str(), c.normalized);
    }
}

TEST(PathTest, JoinAndTrailingSeparators)
{
    // One path goes through three separate operations, each on a fresh copy. An empty path never
    // gains a separator, because that would turn a relative path into the root: "" with "a" gives
    // "a", not "/a".
    const struct
    {
        const char* path;
        const char* component;
        const char* appended;
        const char* ensured;
        const char* stripped;
    } kCases[] = {
        {"", "a", "a", "", ""},           {"", nullptr, "", "", ""},
        {"x", "a", "x/a", "x/", "x"},     {"x", "", "x/", "x/", "x"},
        {"x", nullptr, "x/", "x/", "x"},  {"x/", "a", "x/a", "x/", "x"},
        {"x\\", "a", "x\\a", "x\\", "x"}, {"x//\\", "a", "x//\\a", "x//\\", "x"},
        {"/", "a", "/a", "/", "/"},       {"//", "a", "//a", "//", "/"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Printable(c.path) + " + " + Printable(c.component));
        CCharString appended(c.path);
        // A separator is added only when the path lacks one, and existing ones are kept as
        // written: "x\" with "a" gives "x\a". A null component acts like an empty one, so "x"
        // becomes "x/".
        System::AppendPathComponent(appended, c.component);
        EXPECT_STREQ(appended.c_str(), c.appended);
        CCharString ensured(c.path);
        // The separator added is '/', whatever the function's name says. A path that already ends
        // in either kind is left alone.
        System::EnsureTrailingBackslash(ensured);
        EXPECT_STREQ(ensured.c_str(), c.ensured);
        CCharString stripped(c.path);
        // Removes a whole run of either separator, so "x//\" becomes "x", but the last character
        // of a path made only of separators stays: "//" becomes "/" and still means the root.
        System::StripTrailingBackslashes(stripped);
        EXPECT_STREQ(stripped.c_str(), c.stripped);
    }
}

TEST(PathTest, ForwardSlashesAndSystemPath)
{
    CCharString path("Skins\\Dark\\main.xml");
    System::ToForwardSlashes(path);
    EXPECT_STREQ(path.c_str(), "Skins/Dark/main.xml");
    EXPECT_EQ(System::ToSystemPath("C:\\a/b\\c"), "C:/a/b/c");
    // A null path converts to an empty one, so callers need no check of their own.
    EXPECT_EQ(System::ToSystemPath(nullptr), "");
}

TEST(PathTest, InsertBeforeExtension)
{
    // The text goes before the last dot of the last component, so "a.b.c" with "X" gives "a.bX.c".
    // Without an extension the path is left unchanged and the text is dropped, not appended. A
    // leading dot counts as the start of an extension, and null text changes nothing.
    const struct
    {
        const char* path;
        const char* text;
        const char* result;
    } kCases[] = {
        {"/a/Preset.xml", " 2", "/a/Preset 2.xml"},
        {"a.b.c", "X", "a.bX.c"},
        {"name", "X", "name"},
        // A dot in a folder name is no extension: the path must keep naming the same folder.
        {"/home/u/.config/x/preset", " 2", "/home/u/.config/x/preset"},
        {"/a/.hidden", "X", "/a/X.hidden"},
        {"/a/b.txt", nullptr, "/a/b.txt"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Printable(c.path));
        CCharString path(c.path);
        System::InsertBeforeExtension(path, c.text);
        EXPECT_STREQ(path.c_str(), c.result);
    }
}

TEST(PathTest, GoToParentFolder)
{
    // The path is normalised before its last component is cut: "/a/./b/../c" becomes "/a/c" and
    // then "/a". A trailing ".." cannot be cut, since that would lead down and not up, so ".."
    // becomes "../..". The root is its own parent.
    const struct
    {
        const char* path;
        const char* parent;
    } kCases[] = {
        {"/a/b", "/a"},
        {"/a/b/", "/a"},
        {"/a/./b/../c", "/a"},
        {"/a", "/"},
        {"/", "/"},
        {"a\\b", "a"},
        // Without a component to cut, a parent step is added.
        {"x", "x/.."},
        {"C:", "C:/.."},
        {"", ".."},
        {"..", "../.."},
        {"../..", "../../.."},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Printable(c.path));
        CCharString path(c.path);
        System::GoToParentFolder(path);
        EXPECT_STREQ(path.c_str(), c.parent);
    }
}

TEST(PathTest, IsAbsolutePath)
{
    // The first character alone decides, and either separator counts. A drive letter does not make
    // a path absolute here, so "C:\a" is relative.
    const struct
    {
        const char* path;
        bool isAbsolute;
    } kCases[] = {
        {"/", true},  {"/a", true},   {"\\a", true},   {"//srv", true},  {"", false},
        {"a", false}, {"./a", false}, {"../a", false}, {"C:\\a", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Printable(c.path));
        EXPECT_EQ(System::IsAbsolutePath(CCharString(c.path)), c.isAbsolute);
    }
}

TEST(PathTest, MakeAbsolutePath)
{
    // The answer tells whether the path was relative, not whether the result is absolute: "a" with
    // a null base stays "a" and still answers true. An absolute path ignores the base and is only
    // normalised. An empty path gives the base with a trailing separator.
    const struct
    {
        const char* path;
        const char* base;
        const char* result;
        bool isMadeAbsolute;
    } kCases[] = {
        {"", "/x", "/x/", true},
        {"a/./b", "/x/", "/x/a/b", true},
        {"a", "\\x\\", "/x/a", true},
        {"a", "/", "/a", true},
        // The base is normalised on its own; the joined path is not normalised again.
        {"../a", "/x/./y", "/x/y/../a", true},
        {"a/.", "", "a", true},
        {"a", nullptr, "a", true},
        {"/abs/./p", "/x", "/abs/p", false},
        {"\\abs", "/x", "/abs", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Printable(c.path) + " in " + Printable(c.base));
        CCharString path(c.path);
        EXPECT_EQ(System::MakeAbsolutePath(path, c.base), c.isMadeAbsolute);
        EXPECT_STREQ(path.c_str(), c.result);
    }
}

TEST(PathTest, MakePathRelative)
{
    // Both sides are normalised and the base gets a closing separator before the prefix is
    // compared. "\Data\Skins\a.xml" against "/Data/./Skins" compares "/Data/Skins/a.xml" with
    // "/Data/Skins/" and keeps "a.xml". When nothing is cut the answer is false, yet the path is
    // still left normalised. An empty or null base never matches.
    const struct
    {
        const char* path;
        const char* base;
        const char* result;
        bool isMadeRelative;
    } kCases[] = {
        {"/Data/Skins/a.xml", "/Data", "Skins/a.xml", true},
        {"/Data/Skins/./a.xml", "/Data/", "Skins/a.xml", true},
        {"\\Data\\Skins\\a.xml", "/Data/./Skins", "a.xml", true},
        {"/a/b", "/", "a/b", true},
        // Folders whose names differ in case are different folders.
        {"/Data/Skins/a.xml", "/data", "/Data/Skins/a.xml", false},
        // The base ends at a separator: a path is not relative to itself or to a longer name.
        {"/Data/Skins/a.xml", "/Data/Skins/a.xml", "/Data/Skins/a.xml", false},
        {"/Database/x", "/Data", "/Database/x", false},
        {"/a/./b", "", "/a/b", false},
        {"/a/./b", nullptr, "/a/b", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Printable(c.path) + " against " + Printable(c.base));
        CCharString path(c.path);
        EXPECT_EQ(System::MakePathRelative(path, c.base), c.isMadeRelative);
        EXPECT_STREQ(path.c_str(), c.result);
    }
}

TEST(PathTest, PartsOfAPath)
{
    // The extension includes its dot and the parent keeps its closing separator, so for
    // "/a/b.tar.gz" the parts "/a/", "b.tar" and ".gz" join up to the path again. That does not
    // hold after a trailing separator: "dir.d\" has no extension, although its name is "dir.d" and
    // its stem "dir".
    const struct
    {
        const char* path;
        const char* extension;
        const char* name;
        const char* stem;
        const char* parent;
    } kCases[] = {
        {"/a/b.txt", ".txt", "b.txt", "b", "/a/"},
        {"/a/b.tar.gz", ".gz", "b.tar.gz", "b.tar", "/a/"},
        {"b.txt", ".txt", "b.txt", "b", ""},
        {"/a", "", "a", "a", "/"},
        // Dots in folder names belong to no extension.
        {"/my.folder/file", "", "file", "file", "/my.folder/"},
        {"/home/u/.config/x", "", "x", "x", "/home/u/.config/"},
        {".hidden", ".hidden", ".hidden", "", ""},
        {"a.", ".", "a.", "a", ""},
        // Trailing separators: the name is the last component that is not empty.
        {"a/b/", "", "b", "b", "a/b/"},
        {"a/b//", "", "b", "b", "a/b//"},
        {"dir.d\\", "", "dir.d", "dir", "dir.d\\"},
        {"a\\b.c", ".c", "b.c", "b", "a\\"},
        {"/", "", "", "", "/"},
        {"", "", "", "", ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Printable(c.path));
        const CCharString path(c.path);
        // These functions read the path without changing it, and each returns a new array that
        // PathOwned must release.
        EXPECT_EQ(PathOwned(System::GetFileExtension(path)), c.extension);
        EXPECT_EQ(PathOwned(System::GetFileName(path)), c.name);
        EXPECT_EQ(PathOwned(System::GetFileNameWithoutExtension(path)), c.stem);
        EXPECT_EQ(PathOwned(System::GetParentFolder(path)), c.parent);
    }
}

TEST(PathTest, ReplaceInvalidCharacters)
{
    // A writable array is needed because the characters are replaced in place, and writing to a
    // string literal is undefined. Each bad character is swapped for exactly one other, so the
    // length stays the same.
    char name[] = "a\\b/c\"d*e?f<g>h:i|j";
    System::ReplaceInvalidFileNameCharacters(name, '_');
    EXPECT_STREQ(name, "a_b_c_d_e_f_g_h_i_j");

    // A path keeps its separators and colons.
    char path[] = "/a:b/c\"d*e?f<g>h|i\\j";
    System::ReplaceInvalidPathCharacters(path, '_');
    EXPECT_STREQ(path, "/a:b/c_d_e_f_g_h_i\\j");

    // The two escaped bytes lie above 0x7F and are negative where char is signed. They must pass
    // through unchanged, or names outside ASCII would be damaged.
    char untouched[] = "Preset \xC3\xA9 1.xml";
    System::ReplaceInvalidFileNameCharacters(untouched, '_');
    EXPECT_STREQ(untouched, "Preset \xC3\xA9 1.xml");

    // Null is accepted and ignored. Nothing is compared here: the calls only have to return.
    System::ReplaceInvalidFileNameCharacters(nullptr, '_');
    System::ReplaceInvalidPathCharacters(nullptr, '_');
}

} // namespace
