// The object clipboard: format names, the exact payload of a copy, copy and paste round trips,
// which formats a search accepts, creating pasted objects by class, the applicative context, and
// payloads that are not what a copy writes.
#include "Mirren/Serialization/ObjectClipboard.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/System/Clipboard.h"
#include "Mirren/System/InProcessClipboardStore.h"

#include "SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Serialization
{
namespace
{

// The interface that pasted objects are created for. Its id serves both as the key of the
// registration below and as the type part of format names.
class ITestPreset : public virtual ITypeSerializable
{
public:
    static constexpr const char* kInterfaceId = "{B08FA582-5DD6-4CE4-804B-494930EC8C30}";
    // Has to be virtual, because the tests delete created objects through ITestPreset pointers.
    virtual ~ITestPreset() {}
};

constexpr char kPresetClassId[] = "{18C21BCE-9E9E-4791-8D3A-5416C3D8EA0E}";
// Registered for no interface.
constexpr char kUnregisteredClassId[] = "{EE68AAC1-3052-49FE-98E7-EFDEF7B0EDDE}";

// A gain, a label and a nested point; reading needs all three. When the stream carries an
// applicative context, its "copyMode" is written as "mode"; reading takes "mode" when present and
// remembers the context the stream carried.
class CTestPreset : public virtual ITestPreset
{
public:
    static constexpr const char* kClassId = kPresetClassId;

    // Answers with a member instead of the constant, so that a test can make one object claim an
    // unregistered class or, with null, no class.
    [[nodiscard]] const char* GetTypeId() const override { return typeId; }
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        // The order of these writes is visible in the copied text, which the tests compare byte
        // for byte: gain comes before label in the Data element.
        if (!stream.WriteInt32("gain", gain) || !stream.WriteString("label", label.c_str()) ||
            !stream.WriteObject("point", point))
            return false;
        const Containers::IConstNamedAttributes* const context = stream.GetAttributes();
        return context == nullptr || stream.WriteString("mode", context->GetValue("copyMode"));
    }
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        // Taken before anything is read, so the context is recorded even when the reading fails
        // later.
        readContext = stream.GetAttributes();
        char* text = nullptr;
        // A missing "mode" is no failure and leaves the member as it was. The assignment copies
        // the text into the std::string before the temporary CCharString ends.
        if (stream.ReadString("mode", text))
            mode = Core::CCharString(text, true).c_str();
        if (!stream.ReadString("label", text))
            return false;
        label = Core::CCharString(text, true).c_str();
        // Nothing is rolled back: when gain or point cannot be read, label has already been
        // replaced.
        return stream.ReadInt32("gain", gain) && stream.ReadObject("point", point);
    }

    // Not owned. The tests point it at constants with static storage or set it to null, so copies
    // of the preset can share it.
    const char* typeId = kClassId;
    int32_t gain = 0;
    std::string label;
    Testing::CPoint point;
    std::string mode;
    // Not owned and only compared, as the test of the applicative context does with the address it
    // passed in.
    const Containers::IConstNamedAttributes* readContext = nullptr;
};

} // namespace
} // namespace Mirren::Serialization

// Lets PasteNewObject build a CTestPreset from its class id, and lets a search for the interface
// id accept a format typed by that class id. It stands outside the namespaces with qualified
// names, through which members of the unnamed namespace remain reachable in this file.
MIRREN_REGISTER_CLASS(Mirren::Serialization::CTestPreset, Mirren::Serialization::ITestPreset);

namespace Mirren::Serialization
{
namespace
{

using Containers::IConstValueIterator;

// A format name is the prefix, the object's name in brackets, a hyphen and the type. Here the type
// is the class id; the next constant has the interface id in that place.
constexpr const char* kPresetFormat =
    "_HalvernAudio_-[Preset]-{18C21BCE-9E9E-4791-8D3A-5416C3D8EA0E}";
constexpr const char* kPresetByInterfaceFormat =
    "_HalvernAudio_-[Preset]-{B08FA582-5DD6-4CE4-804B-494930EC8C30}";
// The document of SamplePreset() copied with its type, as a copy writes it (without its NUL).
constexpr const char* kTypedPresetText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<ClipboardData DataType=\"{18C21BCE-9E9E-4791-8D3A-5416C3D8EA0E}\">"
    "<Data gain=\"3\" label=\"warm\"><point x=\"1\" y=\"2\"/></Data></ClipboardData>";

// These values are repeated literally in the expected documents: a change to the default gain, the
// label or the point must be made there too.
CTestPreset SamplePreset(int32_t gain = 3)
{
    CTestPreset preset;
    preset.gain = gain;
    preset.label = "warm";
    preset.point = Testing::CPoint(1, 2);
    return preset;
}

std::string ToString(const Core::CCharString& text)
{
    return text.c_str();
}

// A reader that refuses whatever it is given.
struct CFailingReader : public virtual IDeSerialize
{
    [[nodiscard]] bool DeSerialize(IReadDataStream&) override { return false; }
};

class ObjectClipboardTest : public ::testing::Test
{
protected:
    std::vector<std::string> ListFormats()
    {
        // The iterator returned by GetFormats belongs to the caller, so it is held in a
        // unique_ptr. Names are copied into strings before it is destroyed.
        const std::unique_ptr<IConstValueIterator<const char*>> formats(clipboard.GetFormats());
        std::vector<std::string> names;
        if (formats == nullptr)
            return names;
        for (formats->First(); !formats->IsDone(); formats->Next())
            names.emplace_back(formats->GetCurrent());
        return names;
    }

    // Every byte of the format's data, "(absent)" when there is none.
    std::string ReadPayload(const char* formatName)
    {
        const std::unique_ptr<Core::IConstBuffer> buffer(clipboard.GetData(formatName));
        if (buffer == nullptr)
            return "(absent)";
        // Built from pointer and size, so a trailing NUL counts as a character of the result. That
        // is why the expected texts have '\0' appended.
        return std::string(static_cast<const char*>(buffer->GetData()), buffer->GetSize());
    }

    // Puts payload with its NUL under formatName, as another program would.
    void Put(const char* formatName, const std::string& payload)
    {
        // The added 1 covers the terminator that c_str() guarantees: "kept" goes in as 5 bytes.
        ASSERT_TRUE(clipboard.SetData(payload.c_str(), static_cast<int>(payload.size() + 1),
                                      formatName));
    }

    // Gain of the preset pasted by type and name, -1 when the paste was refused.
    int32_t PasteGain(const char* type, const char* name)
    {
        // A fresh preset for each call, so no gain from an earlier paste can show. The result is
        // unambiguous only for gains of 0 and more; tests with negative gains paste directly.
        CTestPreset pasted;
        return objects.PasteObject(pasted, type, name) ? pasted.gain : -1;
    }

    // The order of these three members matters: each is constructed from the one before it, and
    // destruction runs in reverse, so no user outlives what it refers to.
    System::CInProcessClipboardStore store;
    System::CClipboard clipboard{store};
    CObjectClipboard objects{&clipboard};
};

TEST(ObjectClipboardFormatTest, MakeFormatName)
{
    // Null and empty arguments give the same name. The type is taken over as it is, even when it
    // contains the "]-" that ends the name part, so "a]-b" appears unchanged at the end.
    const struct
    {
        const char* type;
        const char* name;
        const char* formatName;
    } kCases[] = {
        {nullptr, nullptr, "_HalvernAudio_-[]-"},
        {"", "", "_HalvernAudio_-[]-"},
        {nullptr, "PluginParamsMap", "_HalvernAudio_-[PluginParamsMap]-"},
        {kPresetClassId, nullptr, "_HalvernAudio_-[]-{18C21BCE-9E9E-4791-8D3A-5416C3D8EA0E}"},
        {kPresetClassId, "Preset", kPresetFormat},
        {"a]-b", "Preset", "_HalvernAudio_-[Preset]-a]-b"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.formatName);
        // The output string starts with text in it, so appending to it instead of replacing it
        // would show.
        Core::CCharString formatName("previous content");
        MakeFormatName(c.type, c.name, formatName);
        EXPECT_EQ(ToString(formatName), c.formatName);
    }
}

TEST_F(ObjectClipboardTest, CopyObjectWritesTheDocumentWithItsNul)
{
    // Without a type the format name ends in the hyphen, and the root element has no DataType
    // attribute.
    ASSERT_TRUE(objects.CopyObject(SamplePreset(), nullptr, "PluginParamsMap"));

    EXPECT_EQ(ListFormats(), std::vector<std::string>{"_HalvernAudio_-[PluginParamsMap]-"});
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                 "<ClipboardData><Data gain=\"3\" label=\"warm\">"
                                 "<point x=\"1\" y=\"2\"/></Data></ClipboardData>";
    EXPECT_EQ(ReadPayload("_HalvernAudio_-[PluginParamsMap]-"), expected + '\0');
}

TEST_F(ObjectClipboardTest, CopyTypedObjectNamesTheClass)
{
    const std::string untypedText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                    "<ClipboardData><Data gain=\"3\" label=\"warm\">"
                                    "<point x=\"1\" y=\"2\"/></Data></ClipboardData>";
    // The format's type and the document's DataType are separate. In the second case the format
    // carries the interface id while DataType still names the class, which is what allows the
    // object to be re-created later.
    const struct
    {
        const char* typeId;
        const char* type;
        const char* formatName;
        std::string text;
    } kCases[] = {
        // The class id is the format's type unless the caller gives one.
        {kPresetClassId, nullptr, kPresetFormat, kTypedPresetText},
        {kPresetClassId, ITestPreset::kInterfaceId, kPresetByInterfaceFormat, kTypedPresetText},
        // An object that cannot be re-created by class travels as an untyped copy does.
        {nullptr, nullptr, "_HalvernAudio_-[Preset]-", untypedText},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.formatName);
        // Each case needs an empty clipboard, because a copy adds to the formats already there and
        // the list below must hold just one.
        ASSERT_TRUE(objects.Clear());
        CTestPreset preset = SamplePreset();
        preset.typeId = c.typeId;

        ASSERT_TRUE(objects.CopyTypedObject(preset, c.type, "Preset"));

        EXPECT_EQ(ListFormats(), std::vector<std::string>{c.formatName});
        EXPECT_EQ(ReadPayload(c.formatName), c.text + '\0');
    }
}

TEST_F(ObjectClipboardTest, CopyAddsOneFormatAndClearRemovesAll)
{
    Put("text/other", "kept");
    ASSERT_TRUE(objects.CopyObject(SamplePreset(1), "custom", "First"));
    ASSERT_TRUE(objects.CopyObject(SamplePreset(2), "custom", "Second"));
    // A copy under a format already present replaces that format's data in place.
    ASSERT_TRUE(objects.CopyObject(SamplePreset(3), "custom", "First"));

    // "First" keeps its place ahead of "Second" although it was written last; only its data
    // changed, from gain 1 to gain 3.
    EXPECT_EQ(ListFormats(),
              (std::vector<std::string>{"text/other", "_HalvernAudio_-[First]-custom",
                                        "_HalvernAudio_-[Second]-custom"}));
    EXPECT_EQ(ReadPayload("text/other"), std::string("kept") + '\0');
    EXPECT_EQ(PasteGain("custom", "First"), 3);
    EXPECT_EQ(PasteGain("custom", "Second"), 2);

    // Clear empties the whole clipboard, including the format that was not written by a copy.
    EXPECT_TRUE(objects.Clear());
    EXPECT_TRUE(ListFormats().empty());
    EXPECT_FALSE(objects.HasObject(nullptr, nullptr));
}

TEST_F(ObjectClipboardTest, FailedCopyLeavesTheClipboardAlone)
{
    Put("text/other", "kept");
    // An unchanged number afterwards shows that the failed copy never reached the clipboard.
    // Comparing the formats alone would miss a write that put the same content back.
    const uint32_t sequenceNumber = clipboard.GetSequenceNumber();

    EXPECT_FALSE(objects.CopyObject(Testing::CFailingWriter(), "custom", "Broken"));

    EXPECT_EQ(clipboard.GetSequenceNumber(), sequenceNumber);
    EXPECT_EQ(ListFormats(), std::vector<std::string>{"text/other"});
}

TEST_F(ObjectClipboardTest, CopyThenPasteRestoresTheObject)
{
    CTestPreset original = SamplePreset(-7);
    // Every character here has a meaning in XML, so the label survives only if writing escapes it
    // and reading reverses that.
    original.label = "<\"quoted\" & 'odd'>";
    // 2000000000 lies just below the int32_t limit of 2147483647, and -40 covers the sign.
    original.point = Testing::CPoint(-40, 2000000000);
    ASSERT_TRUE(objects.CopyTypedObject(original, nullptr, "Preset"));

    CTestPreset pasted;
    ASSERT_TRUE(objects.PasteObject(pasted, kPresetClassId, "Preset"));

    EXPECT_EQ(pasted.gain, -7);
    EXPECT_EQ(pasted.label, original.label);
    EXPECT_EQ(pasted.point.x, -40);
    EXPECT_EQ(pasted.point.y, 2000000000);
    // Pasting reads; the object stays on the clipboard.
    EXPECT_EQ(ListFormats(), std::vector<std::string>{kPresetFormat});
}

TEST_F(ObjectClipboardTest, SearchesAcceptOnlyMatchingTypesAndNames)
{
    // The order of the two copies decides the first case below: with neither type nor name given,
    // "Map" is met first and gain 2 is pasted.
    ASSERT_TRUE(objects.CopyObject(SamplePreset(2), "custom", "Map"));
    ASSERT_TRUE(objects.CopyTypedObject(SamplePreset(1), nullptr, "Preset"));
    // A null argument accepts anything, whereas "" is a value that must match, and no format here
    // has an empty type or name. Names are compared whole and with case, so "Pre", "preset" and
    // "Preset]-" all miss "Preset".
    const struct
    {
        const char* type;
        const char* name;
        int32_t gain;  // of the preset pasted, -1 when refused
    } kCases[] = {
        {nullptr, nullptr, 2},  // the first format in the clipboard's order
        {nullptr, "Preset", 1},
        {nullptr, "Map", 2},
        {"custom", nullptr, 2},
        {kPresetClassId, nullptr, 1},
        // A class registered for the interface answers for it.
        {ITestPreset::kInterfaceId, nullptr, 1},
        {ITestPreset::kInterfaceId, "Preset", 1},
        {"custom", "Preset", -1},
        {kPresetClassId, "Map", -1},
        {kUnregisteredClassId, nullptr, -1},
        {"", nullptr, -1},
        {"Custom", nullptr, -1},
        {nullptr, "preset", -1},
        {nullptr, "Pre", -1},
        {nullptr, "Preset]-", -1},
        {nullptr, "", -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.type == nullptr ? "(null)" : c.type) + " / " +
                     (c.name == nullptr ? "(null)" : c.name));
        // Both calls must follow the same search: HasObject is true just where a paste delivers a
        // gain.
        EXPECT_EQ(objects.HasObject(c.type, c.name), c.gain >= 0);
        EXPECT_EQ(PasteGain(c.type, c.name), c.gain);
    }
}

TEST_F(ObjectClipboardTest, EmptyNameAndTypeAreFormatsOfTheirOwn)
{
    // Null counts as empty when copying but as a wildcard when searching. The format made here
    // therefore matches both "" and null, while "Preset" or "custom" finds nothing.
    ASSERT_TRUE(objects.CopyObject(SamplePreset(4), nullptr, nullptr));

    EXPECT_EQ(ListFormats(), std::vector<std::string>{"_HalvernAudio_-[]-"});
    EXPECT_TRUE(objects.HasObject(nullptr, nullptr));
    EXPECT_TRUE(objects.HasObject("", ""));
    EXPECT_FALSE(objects.HasObject(nullptr, "Preset"));
    EXPECT_FALSE(objects.HasObject("custom", nullptr));
    EXPECT_EQ(PasteGain(nullptr, ""), 4);
}

TEST_F(ObjectClipboardTest, FormatsOutsideTheSchemeAreIgnored)
{
    ASSERT_TRUE(objects.CopyTypedObject(SamplePreset(), ITestPreset::kInterfaceId, "Preset"));
    // A payload that can be pasted is put under each foreign name, so a refusal can only be due to
    // the name.
    const std::string payload = ReadPayload(kPresetByInterfaceFormat);
    ASSERT_TRUE(objects.Clear());
    // The names deviate in one point each: no closing bracket, no hyphen after it, no leading
    // underscore, lower-case prefix, a character ahead of the prefix, and an end right after the
    // opening bracket.
    const char* const kForeignNames[] = {
        "_HalvernAudio_-[Preset{B08FA582-5DD6-4CE4-804B-494930EC8C30}",
        "_HalvernAudio_-[Preset]{B08FA582-5DD6-4CE4-804B-494930EC8C30}",
        "HalvernAudio_-[Preset]-{B08FA582-5DD6-4CE4-804B-494930EC8C30}",
        "_halvernaudio_-[Preset]-{B08FA582-5DD6-4CE4-804B-494930EC8C30}",
        "x_HalvernAudio_-[Preset]-{B08FA582-5DD6-4CE4-804B-494930EC8C30}",
        "_HalvernAudio_-[",
    };
    for (const char* formatName : kForeignNames)
        Put(formatName, payload.c_str());

    CTestPreset pasted;
    EXPECT_FALSE(objects.HasObject(nullptr, nullptr));
    EXPECT_FALSE(objects.CanPasteNewObject(ITestPreset::kInterfaceId, nullptr));
    EXPECT_FALSE(objects.PasteObject(pasted, nullptr, nullptr));
    EXPECT_EQ(objects.PasteNewObject(ITestPreset::kInterfaceId, nullptr), nullptr);

    // Behind them, a format of the scheme is found.
    Put(kPresetByInterfaceFormat, payload.c_str());
    EXPECT_TRUE(objects.HasObject(nullptr, nullptr));
    EXPECT_TRUE(objects.CanPasteNewObject(ITestPreset::kInterfaceId, nullptr));
    EXPECT_TRUE(objects.PasteObject(pasted, nullptr, nullptr));
    // The caller owns the new object. The cast fits only because the id passed in is that of
    // ITestPreset; asking for another interface would need another cast.
    const std::unique_ptr<ITestPreset> created(
        static_cast<ITestPreset*>(objects.PasteNewObject(ITestPreset::kInterfaceId, nullptr)));
    EXPECT_NE(created, nullptr);
}

TEST_F(ObjectClipboardTest, PasteNewObjectCreatesTheRegisteredClassWithoutContent)
{
    ASSERT_TRUE(objects.CopyTypedObject(SamplePreset(9), ITestPreset::kInterfaceId, "Preset"));

    const std::unique_ptr<ITestPreset> created(
        static_cast<ITestPreset*>(objects.PasteNewObject(ITestPreset::kInterfaceId, "Preset")));

    ASSERT_NE(created, nullptr);
    // CTestPreset derives virtually from ITestPreset, and from a virtual base only dynamic_cast
    // can go down to the class.
    auto* const preset = dynamic_cast<CTestPreset*>(created.get());
    ASSERT_NE(preset, nullptr);
    // The clipboard holds gain 9, yet the new object still has its default of 0: creation uses
    // only the class id, and filling the object takes the separate PasteObject call below.
    EXPECT_EQ(preset->gain, 0);
    ASSERT_TRUE(objects.PasteObject(*created, ITestPreset::kInterfaceId, "Preset"));
    EXPECT_EQ(preset->gain, 9);
}

TEST_F(ObjectClipboardTest, CanPasteNewObjectAgreesWithPasteNewObject)
{
    // Returns a copy operation to be run later, since each case has to clear the clipboard first.
    // The ids and names are captured as pointers, which works because they are constants or
    // literals that last for the whole program.
    const auto copyTyped = [](const char* typeId, const char* type, const char* name)
    {
        return [=](CObjectClipboard& objects)
        {
            CTestPreset preset = SamplePreset();
            preset.typeId = typeId;
            return objects.CopyTypedObject(preset, type, name);
        };
    };
    // The copy gets a format type but no DataType in its document, so there is no class to create
    // even when the format matches the interface.
    const auto copyUntyped = [](const char* type)
    {
        return [=](CObjectClipboard& objects)
        { return objects.CopyObject(SamplePreset(), type, "Preset"); };
    };
    const char* const kInterface = ITestPreset::kInterfaceId;
    const struct
    {
        const char* label;
        // Run from first to last, which sets the order in which the search meets the formats.
        std::vector<std::function<bool(CObjectClipboard&)>> copies;
        bool canPaste;
    } kCases[] = {
        {"typed by its class", {copyTyped(kPresetClassId, nullptr, "Preset")}, true},
        {"typed by the interface", {copyTyped(kPresetClassId, kInterface, "Preset")}, true},
        {"unregistered data type", {copyTyped(kUnregisteredClassId, kInterface, "Preset")}, false},
        {"no data type", {copyUntyped(kInterface)}, false},
        {"another type", {copyTyped(kPresetClassId, "custom", "Preset")}, false},
        {"another name", {copyTyped(kPresetClassId, nullptr, "Other")}, false},
        {"empty clipboard", {}, false},
        // The first format typed by the interface decides, even when a later one would do.
        {"first one decides",
         {copyTyped(kUnregisteredClassId, kInterface, "Preset"),
          copyTyped(kPresetClassId, nullptr, "Preset")},
         false},
        {"others skipped",
         {copyUntyped("custom"), copyTyped(kPresetClassId, kInterface, "Preset")},
         true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(objects.Clear());
        for (const auto& copy : c.copies)
            ASSERT_TRUE(copy(objects));

        // In "first one decides" the first format matches the interface and name but names an
        // unregistered class, so the answer is false although the second could be created. In
        // "others skipped" the type "custom" does not match, and the search goes on to the next
        // format.
        EXPECT_EQ(objects.CanPasteNewObject(kInterface, "Preset"), c.canPaste);
        const std::unique_ptr<ITestPreset> created(
            static_cast<ITestPreset*>(objects.PasteNewObject(kInterface, "Preset")));
        EXPECT_EQ(created != nullptr, c.canPaste);
        // Without an interface nothing can be created, whatever the clipboard holds.
        EXPECT_FALSE(objects.CanPasteNewObject(nullptr, "Preset"));
        EXPECT_EQ(objects.PasteNewObject(nullptr, "Preset"), nullptr);
    }
}

TEST_F(ObjectClipboardTest, RefusingReaderFailsThePasteAndLeavesTheClipboard)
{
    ASSERT_TRUE(objects.CopyTypedObject(SamplePreset(5), nullptr, "Preset"));
    const std::string payload = ReadPayload(kPresetFormat);
    const uint32_t sequenceNumber = clipboard.GetSequenceNumber();

    // The format is found and its document is readable; only the reader's own false makes this
    // paste fail.
    CFailingReader reader;
    EXPECT_FALSE(objects.PasteObject(reader, nullptr, "Preset"));

    EXPECT_EQ(clipboard.GetSequenceNumber(), sequenceNumber);
    EXPECT_EQ(ReadPayload(kPresetFormat), payload);
    // A normal reader still gets gain 5, so the refused paste used nothing up.
    EXPECT_EQ(PasteGain(nullptr, "Preset"), 5);
}

TEST_F(ObjectClipboardTest, ApplicativeContextTravelsWithTheObject)
{
    // A local of the test body, which ends before the fixture's members do. The clipboard object
    // keeps the pointer, so it must be given null again before this goes out of scope, as happens
    // below.
    Containers::CNamedAttributes context;
    context.SetValue("copyMode", "clipboard");
    objects.SetApplicativeContext(&context);
    ASSERT_TRUE(objects.CopyObject(SamplePreset(), "custom", "Preset"));

    // The mode is written after the point but becomes an attribute of Data, so it appears ahead of
    // the nested point element.
    EXPECT_NE(ReadPayload("_HalvernAudio_-[Preset]-custom").find(
                  "<Data gain=\"3\" label=\"warm\" mode=\"clipboard\">"),
              std::string::npos);
    CTestPreset pasted;
    ASSERT_TRUE(objects.PasteObject(pasted, "custom", "Preset"));
    // Comparing addresses shows that the reading stream hands out the caller's own set and not a
    // copy.
    EXPECT_EQ(pasted.readContext, &context);
    EXPECT_EQ(pasted.mode, "clipboard");

    // Without a context the object neither writes nor sees one.
    objects.SetApplicativeContext(nullptr);
    ASSERT_TRUE(objects.CopyObject(SamplePreset(), "custom", "Plain"));
    EXPECT_EQ(ReadPayload("_HalvernAudio_-[Plain]-custom").find("mode="), std::string::npos);
    CTestPreset plain;
    ASSERT_TRUE(objects.PasteObject(plain, "custom", "Plain"));
    EXPECT_EQ(plain.readContext, nullptr);
    EXPECT_EQ(plain.mode, "");
}

// A clipboard holding data from other programs: each format's data is handed out in a block of
// exactly its size, with no NUL behind it, so that a read past the size is caught by the address
// sanitizer.
class CExactSizeClipboard : public virtual System::IClipboard
{
public:
    bool Clear() override
    {
        formats.clear();
        return true;
    }
    // Appends without looking for an earlier format of the same name, and Find returns the first
    // match, so a second SetData under one name would stay hidden. A size of 0 is accepted as long
    // as data is not null, which the empty payload relies on.
    [[nodiscard]] bool SetData(const void* data, int size, const char* formatName) override
    {
        if (data == nullptr || size < 0 || formatName == nullptr)
            return false;
        formats.emplace_back(formatName, std::string(static_cast<const char*>(data),
                                                     static_cast<size_t>(size)));
        return true;
    }
    [[nodiscard]] bool HasFormat(const char* formatName) override
    {
        return Find(formatName) != nullptr;
    }
    // Constant, so changes to this clipboard cannot be noticed through the number.
    [[nodiscard]] uint32_t GetSequenceNumber() const override { return 0; }
    [[nodiscard]] Core::IConstBuffer* GetData(const char* formatName) override
    {
        const std::string* const data = Find(formatName);
        // Each call makes a new copy that the caller has to delete; the buffer stays valid when
        // the clipboard changes afterwards.
        return data == nullptr ? nullptr : new CExactBuffer(*data);
    }
    [[nodiscard]] IConstValueIterator<const char*>* GetFormats() override
    {
        return new CNames(formats);
    }

private:
    using CFormat = std::pair<std::string, std::string>;

    class CExactBuffer : public virtual Core::IConstBuffer
    {
    public:
        // The array is allocated with the exact number of bytes and no room for a terminator. For
        // empty data it has length 0, and memcpy then copies nothing.
        explicit CExactBuffer(const std::string& data)
            : bytes(std::make_unique<char[]>(data.size())), size(data.size())
        {
            std::memcpy(bytes.get(), data.data(), size);
        }
        [[nodiscard]] const void* GetData() const override { return bytes.get(); }
        [[nodiscard]] size_t GetSize() const override { return size; }

    private:
        std::unique_ptr<char[]> bytes;
        size_t size;
    };

    class CNames : public virtual IConstValueIterator<const char*>
    {
    public:
        // Keeps a reference to the clipboard's list, not a copy: the iterator must not outlive the
        // clipboard, and a Clear or SetData in between affects what it sees.
        explicit CNames(const std::vector<CFormat>& formats) : formats(formats) {}
        [[nodiscard]] bool IsDone() const override { return index >= formats.size(); }
        void MoveToEnd() override { index = formats.size(); }
        void First() override { index = 0; }
        // Stays at the end once it is reached, so the index never exceeds the size through Next.
        void Next() override { index += IsDone() ? 0 : 1; }
        // Valid only while IsDone() is false; at the end the index lies one past the last format.
        [[nodiscard]] const char* GetCurrent() const override
        {
            return formats[index].first.c_str();
        }

    private:
        const std::vector<CFormat>& formats;
        size_t index = 0;
    };

    // A null name matches nothing. The returned pointer refers into the list and holds only until
    // the list changes.
    [[nodiscard]] const std::string* Find(const char* formatName) const
    {
        for (const CFormat& format : formats)
        {
            if (formatName != nullptr && format.first == formatName)
                return &format.second;
        }
        return nullptr;
    }

    std::vector<CFormat> formats;
};

TEST(ObjectClipboardPayloadTest, PayloadsFromOutsideAreCheckedAndNeverOverread)
{
    using namespace std::string_literals;
    const std::string text = kTypedPresetText;
    // The s suffix keeps NULs written in a literal: "\0"s has length 1, while a plain "\0" would
    // become an empty string. Data after the first NUL is ignored, so "<garbage" does no harm, but
    // a NUL after 60 characters ends the text inside the word DataType and leaves no readable
    // document.
    const struct
    {
        const char* label;
        std::string payload;
        // Pasting and creating need different parts of the document. Without DataType the content
        // can be pasted but no object created; without a usable Data element the class is still
        // known, so creating works and pasting fails.
        bool isPasted;
        bool isCreated;
    } kCases[] = {
        {"as copied", text + '\0', true, true},
        {"without its NUL", text, true, true},
        {"bytes after the NUL", text + '\0' + "<garbage", true, true},
        {"NUL inside the text", text.substr(0, 60) + '\0' + text.substr(60), false, false},
        {"empty", "", false, false},
        {"only a NUL", "\0"s, false, false},
        {"not XML", "preset: warm\0"s, false, false},
        {"cut short", text.substr(0, text.size() - 20), false, false},
        {"two roots", text + text, false, false},
        {"no Data", "<ClipboardData DataType=\"{18C21BCE-9E9E-4791-8D3A-5416C3D8EA0E}\"/>",
         false, true},
        {"no DataType",
         "<ClipboardData><Data gain=\"3\" label=\"warm\"><point x=\"1\" y=\"2\"/></Data>"
         "</ClipboardData>",
         true, false},
        {"Data is not an object",
         "<ClipboardData DataType=\"{18C21BCE-9E9E-4791-8D3A-5416C3D8EA0E}\" Data=\"3\"/>", false,
         true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        // New for each case, because SetData adds to the formats and an earlier payload would be
        // found first.
        CExactSizeClipboard clipboard;
        // Passes the exact size with no terminator added, so a payload has a NUL only where the
        // table puts one.
        ASSERT_TRUE(clipboard.SetData(c.payload.data(), static_cast<int>(c.payload.size()),
                                      kPresetByInterfaceFormat));
        CObjectClipboard objects(&clipboard);

        CTestPreset pasted;
        EXPECT_EQ(objects.PasteObject(pasted, nullptr, "Preset"), c.isPasted);
        // A refused payload must leave the gain at its default of 0; an accepted one brings the 3
        // of the sample.
        EXPECT_EQ(pasted.gain, c.isPasted ? 3 : 0);
        EXPECT_EQ(objects.CanPasteNewObject(ITestPreset::kInterfaceId, "Preset"), c.isCreated);
        const std::unique_ptr<ITestPreset> created(static_cast<ITestPreset*>(
            objects.PasteNewObject(ITestPreset::kInterfaceId, "Preset")));
        EXPECT_EQ(created != nullptr, c.isCreated);
    }
}

TEST(ObjectClipboardPayloadTest, WithoutClipboardEverythingFails)
{
    // With no clipboard each operation must report failure, false or null, instead of using the
    // pointer. The preset itself is valid, so it gives no other reason to fail.
    CObjectClipboard objects(nullptr);
    CTestPreset preset = SamplePreset();

    EXPECT_FALSE(objects.Clear());
    EXPECT_FALSE(objects.CopyObject(preset, "custom", "Preset"));
    EXPECT_FALSE(objects.CopyTypedObject(preset, nullptr, "Preset"));
    EXPECT_FALSE(objects.HasObject(nullptr, nullptr));
    EXPECT_FALSE(objects.CanPasteNewObject(ITestPreset::kInterfaceId, nullptr));
    EXPECT_FALSE(objects.PasteObject(preset, nullptr, nullptr));
    EXPECT_EQ(objects.PasteNewObject(ITestPreset::kInterfaceId, nullptr), nullptr);
}

} // namespace
} // namespace Mirren::Serialization
