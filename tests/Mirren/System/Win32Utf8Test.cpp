// Opening files by UTF-8 paths: names beyond ASCII, '\' separators, and the error codes of
// failures, with the stream left null.
#include "Mirren/System/Win32Utf8.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Mirren::Win32Utf8
{
namespace
{

TEST(Win32Utf8Test, FileOpenWritesAUTF8NameReachedThroughBackslashes)
{
    const System::Testing::CTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string name = "Aufnahme \xC3\xBC\xE2\x82\xAC.wav";
    const std::string written = folder.Path() + "\\" + name;
    std::FILE* file = nullptr;
    ASSERT_EQ(FileOpen(&file, written.c_str(), "wb"), 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite("RIFF", 1, 4, file), 4u);
    EXPECT_EQ(std::fclose(file), 0);

    std::ifstream stream(folder / name, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(stream), {}};
    EXPECT_EQ(content, "RIFF");
}

// A name whose bytes are not valid UTF-8 (text of an older 8-bit code page) goes to the system
// as it is: it opens the file those very bytes name, and no other name is made of it.
TEST(Win32Utf8Test, FileOpenTakesANameThatIsNotUTF8ByteForByte)
{
    const System::Testing::CTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string name = "Caf\xE9 \x80.txt";
    {
        std::ofstream stream(folder / name, std::ios::binary);
        stream << "old";
    }
    std::FILE* file = nullptr;
    ASSERT_EQ(FileOpen(&file, (folder / name).c_str(), "rb"), 0);
    char content[4] = {};
    EXPECT_EQ(std::fread(content, 1, 3, file), 3u);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_STREQ(content, "old");

    ASSERT_EQ(FileOpen(&file, (folder / "W\xFCrfel.txt").c_str(), "wb"), 0);
    EXPECT_EQ(std::fclose(file), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{name, "W\xFCrfel.txt"}));
}

TEST(Win32Utf8Test, FileOpenFailuresReturnTheErrorAndANullStream)
{
    const System::Testing::CTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string missing = folder / "no such folder/take.wav";
    // A stale stream from before: a failed open must not leave it there.
    std::FILE* file = stdin;
    EXPECT_EQ(FileOpen(&file, missing.c_str(), "wb"), ENOENT);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(FileOpen(&file, missing.c_str(), "rb"), ENOENT);
    const struct
    {
        const char* path;
        const char* mode;
    } kNullArguments[] = {{nullptr, "wb"}, {"take.wav", nullptr}};
    for (const auto& c : kNullArguments)
    {
        file = stdin;
        EXPECT_EQ(FileOpen(&file, c.path, c.mode), EINVAL);
        EXPECT_EQ(file, nullptr);
    }
    EXPECT_EQ(FileOpen(nullptr, missing.c_str(), "wb"), EINVAL);
}

} // namespace
} // namespace Mirren::Win32Utf8
