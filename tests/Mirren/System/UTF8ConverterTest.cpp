// The reusable conversion buffer: results, buffer reuse and hand-over.
#include "Mirren/System/UTF8Converter.h"

#include "Mirren/System/UTF8.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using namespace Mirren::System;

constexpr const char16_t* kNullWide = nullptr;
constexpr const char* kNullNarrow = nullptr;

TEST(UTF8ConverterTest, NullGivesNullAndEmptyGivesEmptyText)
{
    CUTF8Converter converter;
    EXPECT_EQ(converter.ToUTF8(kNullWide), nullptr);
    EXPECT_EQ(converter.ToUTF16(kNullNarrow), nullptr);
    EXPECT_EQ(converter.DetachUTF8(kNullWide), nullptr);
    EXPECT_EQ(converter.DetachUTF16(kNullNarrow), nullptr);

    const char* const narrow = converter.ToUTF8(u"");
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "");
    const char16_t* const wide = converter.ToUTF16("");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], u'\0');
    EXPECT_EQ(converter.GetUTF8Capacity(), 1u);
    EXPECT_EQ(converter.GetUTF16Capacity(), 1u);
}

TEST(UTF8ConverterTest, ConvertsBothWaysAndKeepsDirectionsApart)
{
    CUTF8Converter converter;
    const char16_t* const wide = converter.ToUTF16("Gr\xC3\xBC\xC3\x9F Gott \xF0\x9F\x8E\xB5");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"Gr\u00FC\u00DF Gott \xD83C\xDFB5");

    // Converting the other way leaves the UTF-16 result in place.
    const char* const narrow = converter.ToUTF8(wide);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "Gr\xC3\xBC\xC3\x9F Gott \xF0\x9F\x8E\xB5");
    EXPECT_EQ(std::u16string(wide), u"Gr\u00FC\u00DF Gott \xD83C\xDFB5");

    EXPECT_STREQ(converter.ToUTF8(u"\xD800!"), "\xEF\xBF\xBD!");
}

TEST(UTF8ConverterTest, UTF8TextIsItsOwnConversion)
{
    const CUTF8Converter converter;
    const char* const text = "already UTF-8";
    EXPECT_EQ(converter.ToUTF8(text), text);
    EXPECT_EQ(converter.ToUTF8(kNullNarrow), nullptr);
}

TEST(UTF8ConverterTest, CodePages)
{
    CUTF8Converter converter;

    // ANSI text of a hosted plug-in reaches the framework as UTF-8 in two steps.
    const char16_t* const wide = converter.ToWide(kCodePageANSI, "caf\xE9 \x80");
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(converter.ToNarrow(kCodePageUTF8, wide), "caf\xC3\xA9 \xE2\x82\xAC");

    EXPECT_STREQ(converter.ToNarrow(kCodePageANSI, u"\u00E9\u20AC\u6F22"), "\xE9\x80?");

    // The buffer's UTF-8 decoding has no ANSI fallback: bad bytes become U+FFFD.
    const char16_t* const replaced = converter.ToUTF16("caf\xE9");
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(std::u16string(replaced), u"caf\uFFFD");

    EXPECT_EQ(converter.ToWide(1252, "abc"), nullptr);
    EXPECT_EQ(converter.ToNarrow(437, u"abc"), nullptr);
}

TEST(UTF8ConverterTest, BuffersGrowOnlyWhenNeeded)
{
    CUTF8Converter converter;
    EXPECT_EQ(converter.GetUTF16Capacity(), 0u);
    EXPECT_EQ(converter.GetUTF8Capacity(), 0u);

    const char16_t* const first = converter.ToUTF16("ten chars!");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(converter.GetUTF16Capacity(), 11u);

    // A shorter text reuses the buffer.
    const char16_t* const second = converter.ToUTF16("\xF0\x9F\x8E\xB5");
    EXPECT_EQ(second, first);
    EXPECT_EQ(converter.GetUTF16Capacity(), 11u);
    EXPECT_EQ(std::u16string(second), u"\xD83C\xDFB5");
    EXPECT_EQ(converter.ToUTF16(""), first);

    // A longer one grows it to exactly its need, the terminator included.
    const char16_t* const third = converter.ToUTF16("twelve chars");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(converter.GetUTF16Capacity(), 13u);
    EXPECT_EQ(std::u16string(third), u"twelve chars");

    // Capacities count bytes on the UTF-8 side: one character, four bytes.
    ASSERT_NE(converter.ToUTF8(u"\xD83C\xDFB5"), nullptr);
    EXPECT_EQ(converter.GetUTF8Capacity(), 5u);
    EXPECT_EQ(converter.GetUTF16Capacity(), 13u);
}

TEST(UTF8ConverterTest, DetachHandsTheBufferOverAndForgetsIt)
{
    CUTF8Converter converter;
    ASSERT_NE(converter.ToUTF8(u"a much longer text than the next"), nullptr);

    const std::unique_ptr<char[]> narrow(converter.DetachUTF8(u"h\u00E9"));
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow.get(), "h\xC3\xA9");
    EXPECT_EQ(converter.GetUTF8Capacity(), 0u);

    // The next conversion allocates anew; the detached text stays the caller's.
    const char* const next = converter.ToUTF8(u"next");
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, narrow.get());
    EXPECT_EQ(converter.GetUTF8Capacity(), 5u);
    EXPECT_STREQ(narrow.get(), "h\xC3\xA9");

    const std::unique_ptr<char16_t[]> wide(converter.DetachUTF16("\xF4\x8F\xBF\xBF"));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide.get()), u"\xDBFF\xDFFF");
    EXPECT_EQ(converter.GetUTF16Capacity(), 0u);

    // An empty text is handed over as an empty text.
    const std::unique_ptr<char16_t[]> empty(converter.DetachUTF16(""));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], u'\0');

    // A failed detach keeps the converter's buffer and its result.
    EXPECT_EQ(converter.DetachUTF8(kNullWide), nullptr);
    EXPECT_EQ(converter.GetUTF8Capacity(), 5u);
    EXPECT_STREQ(next, "next");
}

} // namespace
