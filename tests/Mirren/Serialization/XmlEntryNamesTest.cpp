// Entry names as XML names: names the XML reader accepts are kept byte for byte, every other
// name gets an escaped form that is an XML name and never equals the stored form of another name.
#include "Mirren/Serialization/XmlEntryNames.h"

#include "Mirren/Core/CharString.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstring>
#include <map>
#include <string>

namespace Mirren::Serialization
{
namespace
{

std::string Encode(const char* name)
{
    Core::CCharString storage;
    const char* encoded = EncodeXmlEntryName(name, storage);
    return encoded == nullptr ? std::string("(null)") : std::string(encoded);
}

// The XML reader's own rule, independent of ours.
bool IsReaderName(const std::string& name)
{
    if (name.empty() || !tinyxml2::XMLUtil::IsNameStartChar(static_cast<unsigned char>(name[0])))
        return false;
    for (const char c : name)
    {
        if (!tinyxml2::XMLUtil::IsNameChar(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

TEST(XmlEntryNamesTest, StoredNames)
{
    const struct
    {
        const char* name;
        const char* stored;
    } kCases[] = {
        {"gain", "gain"},
        {"dsp.gain", "dsp.gain"},
        {"left-gain_2", "left-gain_2"},
        {"_", "_"},
        {"x:y", "x:y"},
        {":", ":"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},               // été
        {"\xE5\x90\x8D\xE5\x89\x8D", "\xE5\x90\x8D\xE5\x89\x8D"}, // 名前
        {"_x", "_x"},
        {"a_-b", "a_-b"},
        {"a[0]", "_-a-5B0-5D"},
        {"1st", "_-1st"},
        {"a b", "_-a-20b"},
        {"", "_-"},
        {"-", "_--2D"},
        {".hidden", "_-.hidden"},
        {"a-[", "_-a-2D-5B"},
        {"{E39EF26D-BED5}", "_--7BE39EF26D-2DBED5-7D"},
        {"tab\t", "_-tab-09"},
        {"q\"<&>'", "_-q-22-3C-26-3E-27"},
        // Names that begin like an escaped name are escaped themselves.
        {"_-", "_-_-2D"},
        {"_-a-5B0-5D", "_-_-2Da-2D5B0-2D5D"},
        {"_-1st", "_-_-2D1st"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encode(c.name), c.stored);
        EXPECT_EQ(IsXmlEntryNameKept(c.name), std::strcmp(c.name, c.stored) == 0);
    }
    EXPECT_EQ(Encode(nullptr), "(null)");
    EXPECT_FALSE(IsXmlEntryNameKept(nullptr));
}

TEST(XmlEntryNamesTest, KeptNameIsReturnedWithoutCopy)
{
    const char* name = "gain";
    Core::CCharString storage;
    EXPECT_EQ(EncodeXmlEntryName(name, storage), name);
    EXPECT_TRUE(storage.IsEmpty());
}

// Every name of up to four bytes over bytes that matter to the rule: the bytes of the escape
// prefix, hexadecimal digits, a letter, a byte that is no name byte, ':' and a UTF-8 lead byte.
TEST(XmlEntryNamesTest, EveryShortNameHasItsOwnStoredNameWhichIsAnXmlName)
{
    const char kBytes[] = {'_', '-', 'x', 'a', '5', 'B', '[', ':', '\xC3'};
    constexpr size_t kByteCount = sizeof(kBytes);
    constexpr size_t kMaxLength = 4;
    std::map<std::string, std::string> nameByStored;
    std::string name;
    size_t total = 0;
    for (size_t length = 0; length <= kMaxLength; ++length)
    {
        size_t combinations = 1;
        for (size_t position = 0; position < length; ++position)
            combinations *= kByteCount;
        for (size_t index = 0; index < combinations; ++index)
        {
            name.clear();
            for (size_t rest = index, position = 0; position < length; ++position)
            {
                name += kBytes[rest % kByteCount];
                rest /= kByteCount;
            }
            SCOPED_TRACE(name);
            const std::string stored = Encode(name.c_str());
            ++total;
            EXPECT_TRUE(IsReaderName(stored));
            const bool isKeepable = IsReaderName(name) && name.compare(0, 2, "_-") != 0;
            EXPECT_EQ(stored == name, isKeepable);
            const auto [found, isNew] = nameByStored.emplace(stored, name);
            EXPECT_TRUE(isNew) << "also stored as " << stored << ": " << found->second;
        }
    }
    EXPECT_EQ(nameByStored.size(), total);
}

} // namespace
} // namespace Mirren::Serialization
