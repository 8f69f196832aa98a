// Name-safe and standard Base64, and XML escaping.
#include "Mirren/Serialization/TextEncoding.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace Mirren::Serialization
{
namespace
{

// Takes over an array allocated with new[] and returns its text. A null pointer becomes "(null)",
// so the comparisons can tell a missing result from an empty one.
std::string Take(char* text)
{
    // The owner exists before the copy is made, so the array is released even if building the
    // string throws.
    const std::unique_ptr<char[]> owner(text);
    return text == nullptr ? std::string("(null)") : std::string(text);
}

TEST(TextEncodingTest, NameSafeBase64)
{
    // There is no padding: one byte left over gives two characters ("a" to "YQ") and two give
    // three ("ab" to "YWI"), while full groups of three give four.
    const struct
    {
        const char* input;
        const char* encoded;
    } kCases[] = {
        {"", ""},
        {"a", "YQ"},
        {"ab", "YWI"},
        {"abc", "YWJj"},
        {"contentabc", "Y29udGVudGFiYw"},
        // The two last indices use '.' and '_' where the standard alphabet has '+' and '/'.
        {"\xFB\xEF\xFF", "..__"},
        {"\xFF\xFF\xFF", "____"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Take(EncodeBase64(c.input, std::strlen(c.input))), c.encoded);
    }
    // Null input gives an empty text whatever the length says, and not a null pointer, which Take
    // would show as "(null)".
    EXPECT_EQ(Take(EncodeBase64(nullptr, 5)), "");
}

TEST(TextEncodingTest, NameSafeBase64UsesOnlyNameCharacters)
{
    // Holds every byte value once, zero included, which the string cases above cannot cover
    // because they measure their input with strlen.
    unsigned char bytes[256];
    for (int index = 0; index < 256; ++index)
        bytes[index] = static_cast<unsigned char>(index);
    const std::string encoded = Take(EncodeBase64(bytes, sizeof(bytes)));
    // Rounds four thirds up: 256 bytes are 85 full groups with 340 characters, plus one byte with
    // two more, and (1024 + 2) / 3 is 342.
    EXPECT_EQ(encoded.size(), (4 * sizeof(bytes) + 2) / 3);
    for (const char c : encoded)
    {
        SCOPED_TRACE(c);
        // The cast matters where char is signed, because std::isalnum is undefined for negative
        // values other than EOF.
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_');
    }
}

// The test vectors of RFC 4648.
TEST(TextEncodingTest, StandardBase64RoundTrips)
{
    const struct
    {
        const char* input;
        const char* encoded;
    } kCases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF", "+/8="},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.input);
        const size_t length = std::strlen(c.input);
        EXPECT_EQ(Take(EncodeStandardBase64(c.input, length)), c.encoded);
        void* data = nullptr;
        // Starts at a value no case expects, so the empty text passes only if the decoder really
        // sets the size to 0.
        uint64_t size = 99;
        ASSERT_TRUE(DecodeStandardBase64(c.encoded, data, size));
        // The decoded block belongs to the caller and is released with delete[]; for an empty text
        // there is no block and the pointer is null.
        const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(data));
        ASSERT_EQ(size, length);
        EXPECT_TRUE(length == 0 ? data == nullptr : std::memcmp(data, c.input, length) == 0);
    }
}

TEST(TextEncodingTest, StandardBase64RefusesMalformedText)
{
    // The cases cover lengths that are no multiple of four, padding in the wrong place or in
    // excess, padding after a complete group, and characters outside the alphabet, such as the '.'
    // of the name-safe variant. The last text has four bytes, so its length alone does not give it
    // away.
    const char* const kCases[] = {
        "Zg=",  "Zm9",      "Zm9vY", "Zg=A",   "=Zg=", "Z===",
        "====", "Zm9v====", "Zm.v",  "Zm9v\n", "Zm=v", "Z\xC3\xA9v",
    };
    for (const char* text : kCases)
    {
        SCOPED_TRACE(text);
        // Marker values show that a refused text leaves both outputs alone. The pointer is only
        // compared, so it must not be given to an owner.
        void* data = reinterpret_cast<void*>(1);
        uint64_t size = 99;
        EXPECT_FALSE(DecodeStandardBase64(text, data, size));
        EXPECT_EQ(data, reinterpret_cast<void*>(1));
        EXPECT_EQ(size, 99u);
    }
    void* data = nullptr;
    uint64_t size = 0;
    EXPECT_FALSE(DecodeStandardBase64(nullptr, data, size));
}

TEST(TextEncodingTest, XmlEscaping)
{
    const struct
    {
        const char* text;
        const char* escaped;
    } kCases[] = {
        {"a<b", "a&lt;b"},
        {"a>b", "a&gt;b"},
        {"salt & pepper", "salt &amp; pepper"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it&apos;s"},
        {"line\nfeed", "line&#x0A;feed"},
        {"\ttab", "&#x09;tab"},
        {"\x1F", "&#x1F;"},
        {"x&#x41;y", "x&#x41;y"},
        {"&#x1F600;", "&#x1F600;"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"plain", "plain"},
        // Only a complete hexadecimal reference is kept; anything else is text to escape.
        {"&#x;", "&amp;#x;"},
        {"&#x41", "&amp;#x41"},
        {"&#x4<\"", "&amp;#x4&lt;&quot;"},
        {"&#xZZ;", "&amp;#xZZ;"},
        {"&#65;", "&amp;#65;"},
        {"&", "&amp;"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        // Control characters become two-digit hexadecimal references, and existing complete
        // references pass unchanged, so escaping such a text again does not double its ampersand.
        EXPECT_EQ(Take(EscapeXmlText(c.text)), c.escaped);
    }
    // Null and empty text both give null, unlike EncodeBase64, so a caller has to expect a null
    // result even for valid input.
    EXPECT_EQ(EscapeXmlText(nullptr), nullptr);
    EXPECT_EQ(EscapeXmlText(""), nullptr);
}

} // namespace
} // namespace Mirren::Serialization
