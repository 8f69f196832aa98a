// The clipboard: format names and ids, data round trips, opening and holding the clipboard
// against other users, and the process-wide instance.
#include "Mirren/System/Clipboard.h"

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/System/ClipboardFormats.h"
#include "Mirren/System/InProcessClipboardStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Mirren::System;
using Mirren::Containers::IConstValueIterator;
using Mirren::Core::IConstBuffer;

using CBufferPtr = std::unique_ptr<IConstBuffer>;
using CFormatsPtr = std::unique_ptr<IConstValueIterator<const char*>>;

// Counts how often clipboards open and close the store, to tell which operations open it.
class CCountingStore : public CInProcessClipboardStore
{
public:
    // Counts the call before the base class answers, so refused openings count as well. The test
    // of a clipboard held elsewhere relies on this to see each retry of a single SetData.
    bool Open(const void* owner) override
    {
        ++openCalls;
        return CInProcessClipboardStore::Open(owner);
    }

    bool Close(const void* owner) override
    {
        ++closeCalls;
        return CInProcessClipboardStore::Close(owner);
    }

    // Plain ints are enough because the tests that use this store start no threads of their own.
    int openCalls = 0;
    int closeCalls = 0;
};

// Copies by size and not up to a terminator, so zero bytes inside or at the end of the data take
// part in comparisons.
std::string ToString(const IConstBuffer& buffer)
{
    return std::string(static_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Returns copies of the names, because the iterator holds the clipboard open while it lives and is
// released on return. A refused opening gives one made-up entry, so it can pass neither for an
// empty clipboard nor for an expected list.
std::vector<std::string> ListFormats(IClipboard& clipboard)
{
    const CFormatsPtr formats(clipboard.GetFormats());
    if (formats == nullptr)
        return {"<clipboard could not be opened>"};
    std::vector<std::string> names;
    // A fresh iterator already counts as done, so without First the loop would end before it
    // began.
    for (formats->First(); !formats->IsDone(); formats->Next())
        names.emplace_back(formats->GetCurrent());
    return names;
}

std::string FormatName(unsigned format)
{
    char name[kClipboardFormatNameBytes];
    // Filled with 'x' so that a buffer left unwritten cannot look like an empty name.
    // GetClipboardFormatName has to write the terminator itself, or reading the array as a string
    // would run past its end.
    std::memset(name, 'x', sizeof name);
    GetClipboardFormatName(format, name, kClipboardFormatNameBytes);
    return name;
}

// A name no other test registers, so that ids are fresh where a test needs that.
std::string UniqueName(const char* stem)
{
    // One counter serves all stems, so the number alone makes a name unique: a call with "First"
    // may give "ClipboardTest.First.1" and the next, with "Second", "ClipboardTest.Second.2". The
    // increment is not synchronized; tests call this on their main thread, before they start
    // others.
    static int next = 0;
    return std::string("ClipboardTest.") + stem + "." + std::to_string(++next);
}

TEST(ClipboardFormatsTest, FrameworkNamesMapToThePredefinedFormats)
{
    EXPECT_STREQ(Mirren::Win32::GetUnicodeTextFormatName(), "Mirren::Win32::CF_UNICODETEXT");
    EXPECT_STREQ(Mirren::Win32::GetFileDropFormatName(), "Mirren::Win32::CF_HDROP");

    // 13 and 15 are the values Win32 gives CF_UNICODETEXT and CF_HDROP. The names have to lead to
    // these ids, and the ids back to the same names.
    EXPECT_EQ(GetClipboardFormatId("Mirren::Win32::CF_UNICODETEXT"), 13u);
    EXPECT_EQ(GetClipboardFormatId("Mirren::Win32::CF_HDROP"), 15u);
    EXPECT_EQ(FormatName(13), "Mirren::Win32::CF_UNICODETEXT");
    EXPECT_EQ(FormatName(15), "Mirren::Win32::CF_HDROP");
}

TEST(ClipboardFormatsTest, NamesThatGetNoFormat)
{
    // With the limit at 255 units this gives 256 characters, the shortest ASCII name that is
    // refused.
    const std::string tooLong(kMaxClipboardFormatNameUnits + 1, 'n');
    // 128 characters above U+FFFF take 256 UTF-16 units.
    std::string tooLongInUnits;
    // Each pass appends four bytes of UTF-8 that become a surrogate pair in UTF-16. A check that
    // counted characters would see only 128 and let the name through.
    for (int i = 0; i < 128; ++i)
        tooLongInUnits += "\xF0\x9F\x8E\xB5";
    const struct
    {
        const char* label;
        const char* name;
    } kCases[] = {
        {"null", nullptr},
        {"empty", ""},
        {"256 ASCII characters", tooLong.c_str()},
        {"256 UTF-16 units", tooLongInUnits.c_str()},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(GetClipboardFormatId(c.name), kNoClipboardFormat);
    }
}

TEST(ClipboardFormatsTest, RegisteredNamesKeepTheirIds)
{
    const std::string first = UniqueName("First");
    const std::string second = UniqueName("Second");
    const unsigned firstId = GetClipboardFormatId(first.c_str());
    const unsigned secondId = GetClipboardFormatId(second.c_str());

    // The range separates registered formats from predefined ones such as 13 and 15. Other tests
    // use the lower bound alone to show that a name was not taken for a framework name.
    EXPECT_GE(firstId, kFirstRegisteredClipboardFormat);
    EXPECT_LE(firstId, kLastRegisteredClipboardFormat);
    EXPECT_GE(secondId, kFirstRegisteredClipboardFormat);
    EXPECT_NE(firstId, secondId);
    EXPECT_EQ(GetClipboardFormatId(first.c_str()), firstId);
    // The copy has the same text at another address, so the lookup has to go by content and not by
    // pointer.
    EXPECT_EQ(GetClipboardFormatId(std::string(first).c_str()), firstId);
    EXPECT_EQ(FormatName(firstId), first);
    EXPECT_EQ(FormatName(secondId), second);

    // The longest name that can be registered.
    const std::string longest(kMaxClipboardFormatNameUnits, 'L');
    // Together with the 256-character name in NamesThatGetNoFormat this pins the limit from both
    // sides. Its 255 bytes and the terminator exactly fill the buffer in FormatName, so it can be
    // read back uncut.
    const unsigned longestId = GetClipboardFormatId(longest.c_str());
    EXPECT_NE(longestId, kNoClipboardFormat);
    EXPECT_EQ(FormatName(longestId), longest);
}

TEST(ClipboardFormatsTest, NamesDifferingOnlyInCaseAreDifferentFormats)
{
    const std::string name = UniqueName("Case");
    std::string upper = name;
    // std::toupper is defined only for EOF and the values of unsigned char, hence the cast of a
    // char that may be signed.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Case matters here, unlike with Win32's RegisterClipboardFormat, which ignores it when
    // comparing names.
    EXPECT_NE(GetClipboardFormatId(name.c_str()), GetClipboardFormatId(upper.c_str()));

    // The framework names match byte for byte only.
    const unsigned otherSpelling = GetClipboardFormatId("mirren::win32::cf_unicodetext");
    EXPECT_GE(otherSpelling, kFirstRegisteredClipboardFormat);
    EXPECT_EQ(FormatName(otherSpelling), "mirren::win32::cf_unicodetext");
    // The trailing space is not trimmed; one extra byte is enough to make this an ordinary
    // registered name.
    EXPECT_GE(GetClipboardFormatId("Mirren::Win32::CF_HDROP "), kFirstRegisteredClipboardFormat);
}

TEST(ClipboardFormatsTest, ANSINameSharesTheFormatOfItsUTF8Form)
{
    const std::string stem = UniqueName("Caf");
    // A lone 0xE9 at the end is not valid UTF-8, so the name has to be read as ANSI. In
    // Windows-1252 that byte is the letter whose UTF-8 form is C3 A9, the ending of the second
    // spelling.
    const std::string ansi = stem + "\xE9";
    const std::string utf8 = stem + "\xC3\xA9";
    // The ANSI spelling is registered first, so the UTF-8 one has to find an existing entry. The
    // name read back is UTF-8 although that is not the spelling first passed in.
    const unsigned id = GetClipboardFormatId(ansi.c_str());
    EXPECT_NE(id, kNoClipboardFormat);
    EXPECT_EQ(GetClipboardFormatId(utf8.c_str()), id);
    EXPECT_EQ(FormatName(id), utf8);
}

TEST(ClipboardFormatsTest, FormatsWithoutNameGiveAnEmptyText)
{
    // Covers zero, neighbours of the two named formats, and the ids at and just outside the edges
    // of the registered range. The last registered id has no name only as long as the process has
    // not registered enough names to reach it.
    const unsigned kFormats[] = {
        0, 1, 14, 16, kFirstRegisteredClipboardFormat - 1, kLastRegisteredClipboardFormat,
        kLastRegisteredClipboardFormat + 1,
    };
    for (const unsigned format : kFormats)
    {
        SCOPED_TRACE(format);
        // FormatName starts from a buffer full of 'x', so an empty result also proves that a
        // terminator was written for an unknown id.
        EXPECT_EQ(FormatName(format), "");
    }
}

TEST(ClipboardFormatsTest, NamesAreCutToTheBufferAndTerminated)
{
    // 200 two-byte characters: 400 bytes of UTF-8, within the 255-unit limit.
    std::string accented;
    for (int i = 0; i < 200; ++i)
        accented += "\xC3\xA9";
    const unsigned accentedId = GetClipboardFormatId(accented.c_str());
    ASSERT_NE(accentedId, kNoClipboardFormat);

    constexpr char kGuard = '#';
    constexpr int kGuardBytes = 4;
    // The size includes the terminator. "Mirren::Win32::CF_HDROP" has 23 characters, so 24 bytes
    // hold it whole, 23 cost it the final P, and a size of 1 leaves room for the terminator only.
    // With size 4 three bytes are free for text, but two accented characters need four, so just
    // one is kept.
    const struct
    {
        unsigned format;
        int size;
        std::string expected;
    } kCases[] = {
        {13, 1, ""},
        {13, 7, "Mirren"},
        {15, 24, "Mirren::Win32::CF_HDROP"},
        {15, 23, "Mirren::Win32::CF_HDRO"},
        // A character is never split: 127 whole characters fill 254 of the 255 bytes.
        {accentedId, kClipboardFormatNameBytes, accented.substr(0, 254)},
        {accentedId, 4, accented.substr(0, 2)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.size);
        // The buffer is four bytes longer than the size passed on. Those extra bytes have to keep
        // the guard value, which exposes a write past the stated end.
        std::vector<char> buffer(static_cast<size_t>(c.size + kGuardBytes), kGuard);
        GetClipboardFormatName(c.format, buffer.data(), c.size);
        EXPECT_EQ(std::string(buffer.data()), c.expected);
        for (int i = c.size; i < c.size + kGuardBytes; ++i)
            EXPECT_EQ(buffer[static_cast<size_t>(i)], kGuard);
    }

    char untouched = kGuard;
    // With size 0 there is no room even for a terminator, so the one byte offered must stay as it
    // is.
    GetClipboardFormatName(13, &untouched, 0);
    EXPECT_EQ(untouched, kGuard);
    // There is no result to check: a null buffer has to be ignored even with a nonzero size, and
    // the test passes if the call returns.
    GetClipboardFormatName(13, nullptr, kClipboardFormatNameBytes);
}

TEST(ClipboardTest, BytesRoundTripUnchanged)
{
    CInProcessClipboardStore store;
    CClipboard clipboard(store);
    const std::string format = UniqueName("Bytes");
    // Zeros at the start and in the middle would cut the data short if it were handled as a
    // string, and bytes above 0x7F would change if it were recoded as text.
    const unsigned char kBytes[] = {0x00, 0xFF, 0x10, 0x00, 0x80, 0x7F};

    ASSERT_TRUE(clipboard.SetData(kBytes, sizeof kBytes, format.c_str()));
    EXPECT_TRUE(clipboard.HasFormat(format.c_str()));
    // The caller owns the buffer that GetData returns, and null stands for failure, so each test
    // asserts on the pointer before using it.
    const CBufferPtr buffer(clipboard.GetData(format.c_str()));
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->GetSize(), sizeof kBytes);
    EXPECT_EQ(std::memcmp(buffer->GetData(), kBytes, sizeof kBytes), 0);
}

TEST(ClipboardTest, UnicodeTextRoundTripsAsUTF8)
{
    CInProcessClipboardStore store;
    CClipboard clipboard(store);
    const char* const textFormat = Mirren::Win32::GetUnicodeTextFormatName();
    // "Grüße €🎵" with its terminating zero.
    const char kText[] = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\xF0\x9F\x8E\xB5";

    // sizeof counts the terminating zero, so the zero is stored too and the size read back has to
    // match to the byte. The characters take one to four bytes in UTF-8, the last also a surrogate
    // pair in UTF-16. The literal is split before "e" because the hex escape would otherwise take
    // that letter as another digit.
    ASSERT_TRUE(clipboard.SetData(kText, sizeof kText, textFormat));
    EXPECT_TRUE(clipboard.HasFormat(textFormat));
    EXPECT_FALSE(clipboard.HasFormat(Mirren::Win32::GetFileDropFormatName()));
    const CBufferPtr buffer(clipboard.GetData(textFormat));
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->GetSize(), sizeof kText);
    EXPECT_STREQ(static_cast<const char*>(buffer->GetData()), kText);
}

TEST(ClipboardTest, TextWithoutTerminatorStillEndsInsideTheBlock)
{
    CInProcessClipboardStore store;
    CClipboard clipboard(store);
    const char* const textFormat = Mirren::Win32::GetUnicodeTextFormatName();

    ASSERT_TRUE(clipboard.SetData("abc", 3, textFormat));
    const CBufferPtr buffer(clipboard.GetData(textFormat));
    ASSERT_NE(buffer, nullptr);
    // The size stays at the three bytes given, yet a zero has to follow them in memory, because
    // the string comparison below reads on until it finds one.
    EXPECT_EQ(buffer->GetSize(), 3u);
    EXPECT_STREQ(static_cast<const char*>(buffer->GetData()), "abc");
}

TEST(ClipboardTest, BufferOutlivesChangesOfTheClipboard)
{
    CInProcessClipboardStore store;
    CClipboard clipboard(store);
    const std::string format = UniqueName("Outlive");

    ASSERT_TRUE(clipboard.SetData("first", 6, format.c_str()));
    // The buffer has to hold its own copy. The replacement and the clearing that follow would
    // otherwise change or free the bytes it points to.
    const CBufferPtr buffer(clipboard.GetData(format.c_str()));
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(clipboard.SetData("second", 7, format.c_str()));
    clipboard.Clear();

    // The length 6 keeps the literal's terminating zero in the expected string, as ToString does
    // for the stored one.
    EXPECT_EQ(ToString(*buffer), std::string("first", 6));
}

TEST(ClipboardTest, SetDataAddsBesideOtherFormatsAndReplacesItsOwn)
{
    CInProcessClipboardStore store;
    CClipboard clipboard(store);
    const std::string first = UniqueName("A");
    const std::string second = UniqueName("B");

    ASSERT_TRUE(clipboard.SetData("1", 1, first.c_str()));
    ASSERT_TRUE(clipboard.SetData("2", 1, second.c_str()));
    ASSERT_TRUE(clipboard.SetData("3", 1, Mirren::Win32::GetFileDropFormatName()));
    // Replacing data keeps the format's place: first is set again last but is still listed first.
    // The order is that of first setting and not of ids, since CF_HDROP has the lowest id of the
    // three and comes last.
    ASSERT_TRUE(clipboard.SetData("one again", 9, first.c_str()));

    const std::vector<std::string> expected = {first, second, "Mirren::Win32::CF_HDROP"};
    EXPECT_EQ(ListFormats(clipboard), expected);
    const CBufferPtr replaced(clipboard.GetData(first.c_str()));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(ToString(*replaced), "one again");
    const CBufferPtr kept(clipboard.GetData(second.c_str()));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(ToString(*kept), "2");
}

TEST(ClipboardTest, ClearRemovesEveryFormat)
{
    CInProcessClipboardStore store;
    CClipboard clipboard(store);
    const std::string format = UniqueName("Cleared");
    const char* const textFormat = Mirren::Win32::GetUnicodeTextFormatName();
    ASSERT_TRUE(clipboard.SetData("x", 1, format.c_str()));
    ASSERT_TRUE(clipboard.SetData("y", 2, textFormat));

    EXPECT_TRUE(clipboard.Clear());

    EXPECT_FALSE(clipboard.HasFormat(format.c_str()));
    EXPECT_FALSE(clipboard.HasFormat(textFormat));
    // The temporary CBufferPtr takes ownership, so a buffer returned against expectation is freed
    // and not leaked.
    EXPECT_EQ(CBufferPtr(clipboard.GetData(textFormat)), nullptr);
    EXPECT_TRUE(ListFormats(clipboard).empty());
}

TEST(ClipboardTest, SequenceNumberChangesWithTheContentOnly)
{
    CInProcessClipboardStore store;
    CClipboard clipboard(store);
    const std::string format = UniqueName("Sequence");

    uint32_t last = clipboard.GetSequenceNumber();
    // Moves last forward after each comparison, so every step is measured against the one just
    // before it and not against the start. Only a difference is required; neither direction nor
    // step size is part of the contract tested here.
    const auto expectChanged = [&](const char* step)
    {
        SCOPED_TRACE(step);
        const uint32_t now = clipboard.GetSequenceNumber();
        EXPECT_NE(now, last);
        last = now;
    };
    ASSERT_TRUE(clipboard.SetData("a", 1, format.c_str()));
    expectChanged("set");
    ASSERT_TRUE(clipboard.SetData("a", 1, format.c_str()));
    expectChanged("same data again");
    ASSERT_TRUE(clipboard.Clear());
    expectChanged("clear");
    ASSERT_TRUE(clipboard.Clear());
    expectChanged("clear of an empty clipboard");

    ASSERT_TRUE(clipboard.SetData("b", 1, format.c_str()));
    // Taken anew as the base for operations that must not change the number: asking for a format,
    // reading, listing and a refused SetData all run before the single comparison at the end.
    last = clipboard.GetSequenceNumber();
    EXPECT_TRUE(clipboard.HasFormat(format.c_str()));
    EXPECT_NE(CBufferPtr(clipboard.GetData(format.c_str())), nullptr);
    EXPECT_FALSE(ListFormats(clipboard).empty());
    EXPECT_FALSE(clipboard.SetData(nullptr, 1, format.c_str()));
    EXPECT_EQ(clipboard.GetSequenceNumber(), last);
}

TEST(ClipboardTest, AbsentFormatsAndUnusableNamesReadAsFailure)
{
    CInProcessClipboardStore store;
    CClipboard clipboard(store);
    // Something has to be on the clipboard, or the failures below might come merely from its being
    // empty.
    ASSERT_TRUE(clipboard.SetData("z", 1, UniqueName("Present").c_str()));
    const std::string absent = UniqueName("Absent");
    const std::string tooLong(kMaxClipboardFormatNameUnits + 1, 'n');

    // The first two names are usable but have no data here; the empty, the overlong and the null
    // name have no format at all. Callers see the same result for both kinds: false from HasFormat
    // and null from GetData.
    const char* const kNames[] = {absent.c_str(), Mirren::Win32::GetFileDropFormatName(), "",
                                  tooLong.c_str(), nullptr};
    for (const char* name : kNames)
    {
        SCOPED_TRACE(name == nullptr ? "null" : name);
        EXPECT_FALSE(clipboard.HasFormat(name));
        EXPECT_EQ(CBufferPtr(clipboard.GetData(name)), nullptr);
    }
}

TEST(ClipboardTest, RefusedDataAndNamesLeaveTheClipboardAlone)
{
    CCountingStore store;
    CClipboard clipboard(store);
    const std::string format = UniqueName("Refused");
    const uint32_t sequence = clipboard.GetSequenceNumber();
    const char kByte = 'q';

    // Bad data is refused before the clipboard is opened.
    EXPECT_FALSE(clipboard.SetData(nullptr, 1, format.c_str()));
    EXPECT_FALSE(clipboard.SetData(&kByte, 0, format.c_str()));
    EXPECT_FALSE(clipboard.SetData(&kByte, -1, format.c_str()));
    // A null name is answered without asking the store. SetData differs, as the calls below show:
    // it looks at the name only once the clipboard is open.
    EXPECT_FALSE(clipboard.HasFormat(nullptr));
    EXPECT_EQ(store.openCalls, 0);

    // A name without format is refused after opening, and the clipboard is closed again.
    EXPECT_FALSE(clipboard.SetData(&kByte, 1, nullptr));
    EXPECT_FALSE(clipboard.SetData(&kByte, 1, ""));
    // Each of the two calls gets in at its first attempt, hence two openings. The matching count
    // of closings shows that the early return does not leave the clipboard held, which would shut
    // out other users.
    EXPECT_EQ(store.openCalls, 2);
    EXPECT_EQ(store.closeCalls, 2);

    // An unchanged number shows that the name is refused before anything is emptied or written.
    EXPECT_EQ(clipboard.GetSequenceNumber(), sequence);
    EXPECT_TRUE(ListFormats(clipboard).empty());
}

TEST(ClipboardTest, FormatsIteratorWalksInOrderAndStopsAtTheEnd)
{
    CInProcessClipboardStore store;
    CClipboard clipboard(store);
    const std::string first = UniqueName("Walk");
    ASSERT_TRUE(clipboard.SetData("t", 2, Mirren::Win32::GetUnicodeTextFormatName()));
    ASSERT_TRUE(clipboard.SetData("f", 1, first.c_str()));

    const CFormatsPtr formats(clipboard.GetFormats());
    ASSERT_NE(formats, nullptr);
    // The walk has not begun before First, and Next must not begin it either.
    EXPECT_TRUE(formats->IsDone());
    formats->Next();
    EXPECT_TRUE(formats->IsDone());

    formats->First();
    ASSERT_FALSE(formats->IsDone());
    EXPECT_STREQ(formats->GetCurrent(), "Mirren::Win32::CF_UNICODETEXT");
    formats->Next();
    ASSERT_FALSE(formats->IsDone());
    EXPECT_EQ(std::string(formats->GetCurrent()), first);
    formats->Next();
    EXPECT_TRUE(formats->IsDone());
    // Past the end GetCurrent gives an empty text and not null, so the result can still be read as
    // a string. A further Next has to leave the iterator at the end.
    EXPECT_STREQ(formats->GetCurrent(), "");
    formats->Next();
    EXPECT_TRUE(formats->IsDone());

    // First starts over even after a finished walk, and MoveToEnd then ends it early in the same
    // state as walking off the end.
    formats->First();
    EXPECT_STREQ(formats->GetCurrent(), "Mirren::Win32::CF_UNICODETEXT");
    formats->MoveToEnd();
    EXPECT_TRUE(formats->IsDone());
    EXPECT_STREQ(formats->GetCurrent(), "");
}

TEST(ClipboardTest, ClipboardHeldElsewhereRefusesEveryOperationAfterRetrying)
{
    CCountingStore store;
    CClipboard clipboard(store);
    // Two clipboard objects over one store act as two programs: while one holds the store open,
    // the other cannot open it.
    CClipboard otherProgram(store);
    const std::string format = UniqueName("Held");
    const char* const textFormat = Mirren::Win32::GetUnicodeTextFormatName();
    ASSERT_TRUE(otherProgram.SetData("copied elsewhere", 17, textFormat));
    const uint32_t sequence = clipboard.GetSequenceNumber();

    // The live iterator is what keeps otherProgram's opening in force, here until the test ends.
    // It is declared after the store and the clipboards, so it is destroyed before them.
    const CFormatsPtr held(otherProgram.GetFormats());
    ASSERT_NE(held, nullptr);
    // The setup above has already opened the store, so only the difference from this count tells
    // what one operation does.
    const int openCallsBefore = store.openCalls;

    EXPECT_FALSE(clipboard.SetData("x", 1, format.c_str()));
    EXPECT_EQ(store.openCalls - openCallsBefore, kClipboardOpenAttempts);
    EXPECT_FALSE(clipboard.Clear());
    // False means here that the clipboard could not be opened, not that the format is missing. The
    // last check asks the store directly and finds the text still there.
    EXPECT_FALSE(clipboard.HasFormat(textFormat));
    EXPECT_EQ(CBufferPtr(clipboard.GetData(textFormat)), nullptr);
    EXPECT_EQ(CFormatsPtr(clipboard.GetFormats()), nullptr);
    // The sequence number needs no opening.
    EXPECT_EQ(clipboard.GetSequenceNumber(), sequence);

    EXPECT_TRUE(store.IsFormatAvailable(GetClipboardFormatId(textFormat)));
}

TEST(ClipboardTest, OtherProgramsDataIsSeenOnceItLetsGo)
{
    CInProcessClipboardStore store;
    CClipboard clipboard(store);
    CClipboard otherProgram(store);
    const char* const textFormat = Mirren::Win32::GetUnicodeTextFormatName();

    ASSERT_TRUE(otherProgram.Clear());
    ASSERT_TRUE(otherProgram.SetData("from elsewhere", 15, textFormat));

    // With no iterator alive, otherProgram let go of the store when its SetData returned, so this
    // clipboard can open it and sees the same content.
    EXPECT_TRUE(clipboard.HasFormat(textFormat));
    const CBufferPtr buffer(clipboard.GetData(textFormat));
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(static_cast<const char*>(buffer->GetData()), "from elsewhere");
}

TEST(ClipboardTest, LiveIteratorKeepsTheClipboardOpenAcrossOperations)
{
    CCountingStore store;
    CClipboard clipboard(store);
    CClipboard otherProgram(store);
    const std::string format = UniqueName("Kept");
    ASSERT_TRUE(clipboard.SetData("kept", 5, format.c_str()));
    const int openCallsBefore = store.openCalls;
    const int closeCallsBefore = store.closeCalls;

    CFormatsPtr formats(clipboard.GetFormats());
    ASSERT_NE(formats, nullptr);
    formats->First();
    ASSERT_FALSE(formats->IsDone());
    // The name comes straight from the live iterator, the usual way to read each listed format in
    // turn. GetData has to work inside the opening the iterator already holds.
    const CBufferPtr buffer(clipboard.GetData(formats->GetCurrent()));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(ToString(*buffer), std::string("kept", 5));
    EXPECT_TRUE(clipboard.HasFormat(format.c_str()));
    // Writing goes through the held opening too, so a format can be added while a walk is under
    // way.
    EXPECT_TRUE(clipboard.SetData("more", 4, UniqueName("More").c_str()));

    // One opening served them all, and nobody else got in meanwhile.
    EXPECT_EQ(store.openCalls - openCallsBefore, 1);
    EXPECT_EQ(store.closeCalls, closeCallsBefore);
    // Has to follow the check of openCalls, because the refused attempts of otherProgram go to the
    // same store and raise that count as well.
    EXPECT_FALSE(otherProgram.Clear());

    formats.reset();
    // Destroying the iterator makes the one closing that matches the one opening. The refused
    // Clear must not have called Close either, or the difference would be larger.
    EXPECT_EQ(store.closeCalls - closeCallsBefore, 1);
    EXPECT_TRUE(otherProgram.Clear());
}

TEST(ClipboardTest, ProcessWideInstance)
{
    // The same pointer comes back on each call, so it is borrowed and must not be deleted. What
    // the instance holds outlasts this test, which is why the sequence number is compared with an
    // earlier reading and the content is cleared at the end.
    IClipboard* const clipboard = GetSystemClipboard();
    ASSERT_NE(clipboard, nullptr);
    EXPECT_EQ(GetSystemClipboard(), clipboard);

    const std::string format = UniqueName("ProcessWide");
    const uint32_t sequence = clipboard->GetSequenceNumber();
    ASSERT_TRUE(clipboard->SetData("shared", 7, format.c_str()));
    EXPECT_NE(clipboard->GetSequenceNumber(), sequence);
    const CBufferPtr buffer(GetSystemClipboard()->GetData(format.c_str()));
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(static_cast<const char*>(buffer->GetData()), "shared");
    EXPECT_TRUE(clipboard->Clear());
}

// Two threads copy and paste at once, either through one clipboard object or each through its
// own over one store; any read that succeeds must give one writer's data whole.
TEST(ClipboardTest, ConcurrentUsersNeverSeeTornData)
{
    const std::string format = UniqueName("Threads");
    // The patterns differ in both letter and length, so a mixture of the two, or one writer's
    // bytes with the other's size, matches neither.
    const std::string patterns[] = {std::string(64, 'a'), std::string(96, 'b')};
    constexpr int kRounds = 200;
    const auto isWhole = [&](const std::string& read)
    { return read == patterns[0] || read == patterns[1]; };

    // Declared before the clipboards that refer to it, so that it is destroyed after them.
    CInProcessClipboardStore store;
    CClipboard firstOwn(store);
    CClipboard secondOwn(store);
    const struct
    {
        const char* label;
        IClipboard* first;
        IClipboard* second;
    } kCases[] = {
        {"one shared clipboard", GetSystemClipboard(), GetSystemClipboard()},
        {"a clipboard per thread", &firstOwn, &secondOwn},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        // The threads only count what they find; the check is made on the main thread once both
        // have been joined.
        std::atomic<int> tornReads{0};
        const auto work = [&](IClipboard* clipboard, const std::string& pattern)
        {
            // A refused SetData is ignored and null results are skipped, since the other thread
            // may hold the clipboard at that moment. Only data that was actually read can count as
            // torn.
            for (int round = 0; round < kRounds; ++round)
            {
                (void)clipboard->SetData(pattern.data(), static_cast<int>(pattern.size()),
                                         format.c_str());
                const CBufferPtr buffer(clipboard->GetData(format.c_str()));
                if (buffer != nullptr && !isWhole(ToString(*buffer)))
                    ++tornReads;
                // Keeps the clipboard open to the end of the round, so that with a clipboard per
                // thread the other one also runs into a held store.
                const CFormatsPtr formats(clipboard->GetFormats());
                if (formats != nullptr)
                    formats->First();
            }
        };
        std::thread first(work, c.first, patterns[0]);
        std::thread second(work, c.second, patterns[1]);
        first.join();
        second.join();

        EXPECT_EQ(tornReads.load(), 0);
        const CBufferPtr last(c.first->GetData(format.c_str()));
        ASSERT_NE(last, nullptr);
        // Which thread wrote last depends on timing, so either pattern is right as long as it is
        // complete.
        EXPECT_TRUE(isWhole(ToString(*last)));
        EXPECT_TRUE(c.first->Clear());
    }
}

} // namespace
