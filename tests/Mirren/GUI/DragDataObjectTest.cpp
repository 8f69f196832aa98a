// The data objects of a drag: the media container, the drag's data object rendering each type
// when it is asked for, its format enumerator, the clipboard view over a data object and the
// drop source's answers to the drag loop.
#include "Mirren/GUI/DragDropSourceBase.h"
#include "Mirren/GUI/GenericDataObjectContainer.h"
#include "Mirren/GUI/Win32DataObjectClipboard.h"
#include "Mirren/GUI/Win32DragDataObject.h"
#include "Mirren/GUI/Win32DropObjects.h"
#include "Mirren/System/ClipboardFormats.h"

#include "DragDropTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Mirren::GUI
{
namespace
{

using Platform::CFormatDescription;
using Platform::CStorageMedium;
using Platform::HResult;
namespace Hr = Platform::Hr;
namespace Tymed = Platform::Tymed;
using DragDataObject = CWin32DragDropHelper::Win32DragDataObject;

constexpr const char* kTypeA = "Mirren.Test.DragTypeA";
constexpr const char* kTypeB = "Mirren.Test.DragTypeB";

unsigned FormatOf(const char* name)
{
    return System::GetClipboardFormatId(name);
}

// Starts from the standard description and overrides the accepted kinds of medium, a bit mask:
// Tymed::HGlobal | Tymed::IStream says that either kind will do. The default asks for a memory
// block.
CFormatDescription Describe(const char* name, std::uint32_t tymed = Tymed::HGlobal)
{
    CFormatDescription format = MakeStandardFormat(FormatOf(name));
    format.tymed = tymed;
    return format;
}

// A movable block holding the bytes.
Platform::GlobalHandle BlockOf(const std::string& bytes)
{
    // The size is that of the text without a terminating zero, so BytesOf gives back exactly the
    // same string. The handle belongs to the caller until a SetData with the flag true takes it
    // over.
    const Platform::GlobalHandle block =
        Platform::GlobalAlloc(Platform::Gmem::Moveable, bytes.size());
    std::memcpy(Platform::GlobalLock(block), bytes.data(), bytes.size());
    Platform::GlobalUnlock(block);
    return block;
}

// Takes the whole block as content, by its size and not up to a zero byte, so a comparison also
// fails when a block is longer than what was written. The handle stays with the caller, who still
// has to release it.
std::string BytesOf(Platform::GlobalHandle block)
{
    const void* bytes = Platform::GlobalLock(block);
    std::string result(static_cast<const char*>(bytes), Platform::GlobalSize(block));
    Platform::GlobalUnlock(block);
    return result;
}

// Counts its references; never destroyed by them.
class CCountedObject final : public Platform::IRefObject
{
public:
    HResult QueryInterface(const Platform::CInterfaceId&, void**) override
    {
        return Hr::NoInterface;
    }
    std::uint32_t AddRef() override { return ++count; }
    std::uint32_t Release() override { return --count; }
    // The one counted at the start is the test's own reference, so a balanced use ends at 1 again.
    std::uint32_t count = 1;
};

// Stores one block under type A and then asks for it with descriptions that differ in one respect
// at a time. GetData and QueryGetData are checked side by side because they name the same mismatch
// differently: GetData answers BadFormat for a wrong format and for a wrong aspect, QueryGetData
// tells the two apart.
TEST(GenericDataObjectContainerTest, AnswersByFormatAspectIndexAndMediumKind)
{
    CGenericDataObjectContainer container;
    CStorageMedium medium;
    EXPECT_EQ(container.QueryGetData(nullptr), Hr::InvalidArgument);
    const CFormatDescription a = Describe(kTypeA);
    EXPECT_EQ(container.QueryGetData(&a), Hr::BadMediumKind);
    EXPECT_EQ(container.GetData(nullptr, &medium), Hr::InvalidArgument);
    EXPECT_EQ(container.GetData(&a, nullptr), Hr::Pointer);
    EXPECT_EQ(container.SetData(&a, nullptr, true), Hr::InvalidArgument);

    // The true passes ownership of the block to the container, so the test does not free it. The
    // second SetData has an equal description and replaces the entry instead of adding one, which
    // is why the count stays at 1.
    CStorageMedium stored{Tymed::HGlobal, BlockOf("first")};
    ASSERT_EQ(container.SetData(&a, &stored, true), Hr::Ok);
    CStorageMedium replacement{Tymed::HGlobal, BlockOf("second")};
    ASSERT_EQ(container.SetData(&a, &replacement, true), Hr::Ok);
    EXPECT_EQ(container.GetCount(), 1);
    EXPECT_EQ(Platform::GlobalSize(stored.global), 0u) << "the replaced block is freed";

    CFormatDescription otherAspect = a;
    otherAspect.aspect = Platform::Aspect::Icon;
    const struct
    {
        const char* name;
        CFormatDescription format;
        HResult get;
        HResult query;
    } kCases[] = {
        {"stored", a, Hr::Ok, Hr::Ok},
        {"other format", Describe(kTypeB), Hr::BadFormat, Hr::BadClipboardFormat},
        {"stream only", Describe(kTypeA, Tymed::IStream), Hr::BadMediumKind, Hr::BadMediumKind},
        {"any kind with a block", Describe(kTypeA, Tymed::HGlobal | Tymed::IStream), Hr::Ok,
         Hr::Ok},
        {"other aspect", otherAspect, Hr::BadFormat, Hr::BadAspect},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Starts with a wrong kind and a non-null handle: a failing GetData has to overwrite both,
        // and a medium that began empty could not show that.
        CStorageMedium copy{Tymed::File, Platform::kNoGlobal, nullptr, &copy};
        EXPECT_EQ(container.GetData(&c.format, &copy), c.get);
        EXPECT_EQ(container.QueryGetData(&c.format), c.query);
        if (c.get == Hr::Ok)
        {
            // A copy of its own: reading it after the container's block is replaced still works.
            EXPECT_NE(copy.global, replacement.global);
            EXPECT_EQ(BytesOf(copy.global), "second");
            Platform::ReleaseStgMedium(&copy);
        }
        else
        {
            EXPECT_EQ(copy.kind, Tymed::Null) << "the caller's medium is cleared";
            EXPECT_EQ(copy.handle, nullptr);
        }
    }
}

// A stream and the object that owns the medium are counted, not duplicated, so the test follows
// both counts: 1 at the start, 2 once stored, 3 once handed out, and 1 after the copy and the
// container are gone.
TEST(GenericDataObjectContainerTest, SharedMediaAreReferencedAndReleased)
{
    CCountedObject stream;
    CCountedObject owner;
    {
        CGenericDataObjectContainer container;
        const CFormatDescription format = Describe(kTypeA, Tymed::IStream);
        CStorageMedium medium{Tymed::IStream, Platform::kNoGlobal, &stream, nullptr, &owner};
        // Copied: both are referenced once more for the container.
        ASSERT_EQ(container.SetData(&format, &medium, false), Hr::Ok);
        EXPECT_EQ(stream.count, 2u);
        EXPECT_EQ(owner.count, 2u);
        CStorageMedium copy;
        ASSERT_EQ(container.GetData(&format, &copy), Hr::Ok);
        EXPECT_EQ(copy.object, &stream);
        EXPECT_EQ(stream.count, 3u);
        EXPECT_EQ(owner.count, 3u);
        Platform::ReleaseStgMedium(&copy);
    }
    EXPECT_EQ(stream.count, 1u);
    EXPECT_EQ(owner.count, 1u);
}

// A drag data object over a source of the types A and B, whose provider writes "bytes".
class DragDataObjectTest : public ::testing::Test
{
protected:
    // The types come from the source, so the provider is registered before the data object is
    // asked for anything. The new object starts with one reference, which TearDown releases.
    void SetUp() override
    {
        ASSERT_TRUE(source.AddDataProvider(&provider));
        data = new DragDataObject(source);
    }
    // Zero means that the test was the last holder. An enumerator or view that kept a reference
    // would make this fail, so the check also covers the balance of references in the tests of
    // this fixture.
    void TearDown() override { EXPECT_EQ(data->Release(), 0u); }

    // The format names of a fresh enumeration up to its end.
    std::vector<unsigned> Enumerate()
    {
        Platform::IEnumFormatDescriptions* enumerator = nullptr;
        EXPECT_EQ(data->EnumFormatEtc(Platform::DataDirection::Get, &enumerator), Hr::Ok);
        std::vector<unsigned> formats;
        CFormatDescription element;
        while (enumerator->Next(1, &element, nullptr) == Hr::Ok)
            formats.push_back(element.format);
        enumerator->Release();
        return formats;
    }

    // Declared before the source, which is given its address, so it is destroyed after it.
    Testing::CTestProvider provider{{kTypeA, kTypeB}, "bytes"};
    CDragDropSourceBase source;
    DragDataObject* data = nullptr;
};

TEST_F(DragDataObjectTest, ATypeIsRenderedWhenAskedForAndListedFirstAfterwards)
{
    // Before the first request the list comes from the source alone, and listing the types makes
    // the provider write nothing.
    EXPECT_EQ(Enumerate(), (std::vector<unsigned>{FormatOf(kTypeA), FormatOf(kTypeB)}));
    EXPECT_TRUE(provider.written.empty());

    const CFormatDescription a = Describe(kTypeA);
    CStorageMedium medium;
    ASSERT_EQ(data->GetData(&a, &medium), Hr::Ok);
    EXPECT_EQ(medium.kind, Tymed::HGlobal);
    EXPECT_EQ(BytesOf(medium.global), "bytes");
    Platform::ReleaseStgMedium(&medium);
    // Asked again, it comes from the container: the provider wrote once.
    ASSERT_EQ(data->GetData(&a, &medium), Hr::Ok);
    Platform::ReleaseStgMedium(&medium);
    EXPECT_EQ(provider.written, (std::vector<std::string>{kTypeA}));

    // A now appears twice: once for the block kept in the container, which is listed first, and
    // once more from the source, whose types are listed whether rendered or not.
    EXPECT_EQ(Enumerate(),
              (std::vector<unsigned>{FormatOf(kTypeA), FormatOf(kTypeA), FormatOf(kTypeB)}));
}

TEST_F(DragDataObjectTest, UnsupportedFormatsAndMediaAreRefused)
{
    // GetData and QueryGetData agree on the result here, unlike those of the container. The first
    // two cases fail on the format and the third on the medium, although the source does have type
    // A.
    const struct
    {
        const char* name;
        CFormatDescription format;
        HResult result;
    } kCases[] = {
        {"name the source lacks", Describe("Mirren.Test.DragTypeC"), Hr::BadClipboardFormat},
        {"unnamed format", MakeStandardFormat(2), Hr::BadClipboardFormat},
        {"stream only", Describe(kTypeA, Tymed::IStream), Hr::BadMediumKind},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CStorageMedium medium;
        EXPECT_EQ(data->GetData(&c.format, &medium), c.result);
        EXPECT_EQ(data->QueryGetData(&c.format), c.result);
    }
    EXPECT_EQ(data->QueryGetData(nullptr), Hr::BadFormat);
    CStorageMedium medium;
    EXPECT_EQ(data->GetData(nullptr, &medium), Hr::BadFormat);
    EXPECT_TRUE(provider.written.empty()) << "no provider is asked for a type it lacks";
    // The two entries are the source's A and B; a refused request must not leave an entry behind.
    EXPECT_EQ(Enumerate().size(), 2u) << "nothing was added to the container";

    // Once rendered as a block, a stream request still fails, as the container holds no stream.
    const CFormatDescription a = Describe(kTypeA);
    ASSERT_EQ(data->GetData(&a, &medium), Hr::Ok);
    Platform::ReleaseStgMedium(&medium);
    const CFormatDescription streamA = Describe(kTypeA, Tymed::IStream);
    EXPECT_EQ(data->GetData(&streamA, &medium), Hr::BadMediumKind);
    EXPECT_EQ(data->GetDataHere(&a, &medium), Hr::MediumFull);
    EXPECT_EQ(data->DAdvise(&a, 0, nullptr, nullptr), Hr::AdviseNotSupported);
}

TEST_F(DragDataObjectTest, EnumeratorsSkipAndCloneByPosition)
{
    // Three elements: A from the container, then A and B from the source.
    const CFormatDescription a = Describe(kTypeA);
    CStorageMedium medium;
    ASSERT_EQ(data->GetData(&a, &medium), Hr::Ok);
    Platform::ReleaseStgMedium(&medium);
    const std::vector<unsigned> all = Enumerate();
    ASSERT_EQ(all.size(), 3u);

    Platform::IEnumFormatDescriptions* enumerator = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(Platform::DataDirection::Set, &enumerator), Hr::Ok);
    CFormatDescription elements[2];
    std::uint32_t fetched = 0;
    ASSERT_EQ(enumerator->Next(2, elements, &fetched), Hr::Ok);
    EXPECT_EQ(fetched, 2u);
    Platform::IEnumFormatDescriptions* clone = nullptr;
    // The clone starts at the position of the original, behind the two fetched elements, so its
    // first element is the third of the list and the next call is at the end: False with 0
    // fetched.
    ASSERT_EQ(enumerator->Clone(&clone), Hr::Ok);
    CFormatDescription third;
    ASSERT_EQ(clone->Next(1, &third, &fetched), Hr::Ok);
    EXPECT_EQ(third.format, all[2]);
    EXPECT_EQ(clone->Next(1, &third, &fetched), Hr::False);
    EXPECT_EQ(fetched, 0u);
    clone->Release();

    ASSERT_EQ(enumerator->Reset(), Hr::Ok);
    ASSERT_EQ(enumerator->Skip(2), Hr::Ok);
    ASSERT_EQ(enumerator->Next(1, &third, nullptr), Hr::Ok);
    EXPECT_EQ(third.format, all[2]);
    EXPECT_EQ(third.tymed, Tymed::HGlobal);
    EXPECT_EQ(third.index, -1);
    enumerator->Release();
}

TEST_F(DragDataObjectTest, AnEnumeratorKeepsItsDataObjectAlive)
{
    Platform::IEnumFormatDescriptions* enumerator = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(Platform::DataDirection::Get, &enumerator), Hr::Ok);
    // AddRef is there so that Release can be used to read the count: 1 from new and 1 from the
    // enumerator make 2, raised to 3 and lowered to 2 again.
    data->AddRef();
    EXPECT_EQ(data->Release(), 2u) << "the enumerator holds one reference";
    CFormatDescription element;
    EXPECT_EQ(enumerator->Next(1, &element, nullptr), Hr::Ok);
    enumerator->Release();
}

TEST_F(DragDataObjectTest, TheClipboardViewReadsAndWritesTheDataObject)
{
    Win32DataObjectClipboard view(data);
    EXPECT_EQ(view.GetSequenceNumber(), 0xFFFFFFFFu);
    EXPECT_FALSE(view.Clear());
    EXPECT_TRUE(view.HasFormat(kTypeB));
    EXPECT_FALSE(view.HasFormat("Mirren.Test.DragTypeC"));

    std::unique_ptr<Core::IConstBuffer> buffer(view.GetData(kTypeB));
    ASSERT_NE(buffer, nullptr);
    // The size counts the 5 bytes of the provider and not the zero byte behind them, which the
    // check at index GetSize() looks for separately.
    EXPECT_EQ(std::string(static_cast<const char*>(buffer->GetData()), buffer->GetSize()), "bytes");
    EXPECT_EQ(buffer->GetData(), buffer->GetData());
    EXPECT_EQ(static_cast<const char*>(buffer->GetData())[buffer->GetSize()], '\0')
        << "the bytes are followed by a zero byte";
    EXPECT_EQ(view.GetData("Mirren.Test.DragTypeC"), nullptr);

    // UTF-8 text: the two bytes C3 A9 are one letter, so the text has 5 bytes, and 6 are passed
    // with the terminating zero.
    const std::string text = "t\xC3\xA9xt";
    EXPECT_TRUE(view.SetData(text.data(), static_cast<int>(text.size() + 1),
                             Win32::GetUnicodeTextFormatName()));
    // A size of 0 is refused even with a valid pointer, and nothing is stored: type A stands in
    // the list below just once.
    EXPECT_FALSE(view.SetData(text.data(), 0, kTypeA));
    std::vector<std::string> names;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> formats(view.GetFormats());
    EXPECT_TRUE(formats->IsDone());
    for (formats->First(); !formats->IsDone(); formats->Next())
        names.push_back(formats->GetCurrent());
    // First the container's entries, B rendered by the read above and then the text just set,
    // followed by the source's A and B.
    EXPECT_EQ(names, (std::vector<std::string>{kTypeB, Win32::GetUnicodeTextFormatName(), kTypeA,
                                               kTypeB}));
}

// With a null data object the view can still be called: writes and queries fail, reads give null,
// and GetFormats returns an iterator that is at its end even after First.
TEST(Win32DataObjectClipboardTest, AViewOverNothingAnswersNothing)
{
    Win32DataObjectClipboard view(nullptr);
    const char byte = 1;
    EXPECT_FALSE(view.SetData(&byte, 1, kTypeA));
    EXPECT_FALSE(view.HasFormat(kTypeA));
    EXPECT_EQ(view.GetData(kTypeA), nullptr);
    std::unique_ptr<Containers::IConstValueIterator<const char*>> formats(view.GetFormats());
    formats->First();
    EXPECT_TRUE(formats->IsDone());
}

// Refuses every block and remembers the last one it was offered.
class CRefusingDataObject final : public TRefObjectBase<Platform::IDataObject>
{
public:
    HResult GetData(const CFormatDescription*, CStorageMedium*) override { return Hr::Fail; }
    HResult GetDataHere(const CFormatDescription*, CStorageMedium*) override { return Hr::Fail; }
    HResult QueryGetData(const CFormatDescription*) override { return Hr::Fail; }
    HResult GetCanonicalFormatEtc(const CFormatDescription*, CFormatDescription*) override
    {
        return Hr::Fail;
    }
    // Keeps the handle value for the test but does not take the block: a failing SetData leaves
    // ownership with the caller, whatever the bool says.
    HResult SetData(const CFormatDescription*, CStorageMedium* medium, bool) override
    {
        offered = medium->global;
        return Hr::OutOfMemory;
    }
    HResult EnumFormatEtc(std::uint32_t, Platform::IEnumFormatDescriptions**) override
    {
        return Hr::Fail;
    }
    HResult DAdvise(const CFormatDescription*, std::uint32_t, Platform::IRefObject*,
                    std::uint32_t*) override
    {
        return Hr::Fail;
    }
    HResult DUnadvise(std::uint32_t) override { return Hr::Fail; }
    HResult EnumDAdvise(Platform::IRefObject**) override { return Hr::Fail; }

    Platform::GlobalHandle offered = Platform::kNoGlobal;
};

TEST(Win32DataObjectClipboardTest, ARefusedBlockIsFreed)
{
    auto* refusing = new CRefusingDataObject;
    {
        Win32DataObjectClipboard view(refusing);
        const std::string bytes = "abc";
        EXPECT_FALSE(view.SetData(bytes.data(), 3, kTypeA));
    }
    // Shows that a block really was offered; without it the size check below would prove nothing.
    ASSERT_NE(refusing->offered, Platform::kNoGlobal);
    EXPECT_EQ(Platform::GlobalSize(refusing->offered), 0u) << "the block still lives";
    EXPECT_EQ(refusing->Release(), 0u);
}

TEST(Win32DropSourceTest, EscapeCancelsAndTheLeftButtonGoesOn)
{
    // Escape is decided first and cancels with the button held or not. Otherwise bit 0x0001, the
    // left button, decides alone: 0x0009 has it and goes on, 0x0002 and 0x0000 lack it and drop.
    const struct
    {
        bool isEscape;
        std::uint32_t keyState;
        HResult result;
    } kCases[] = {
        {true, 0x0001, Hr::Cancel}, {true, 0x0000, Hr::Cancel}, {false, 0x0001, Hr::Ok},
        {false, 0x0009, Hr::Ok},    {false, 0x0002, Hr::Drop},  {false, 0x0000, Hr::Drop},
    };
    CWin32DragDropHelper helper;
    auto* dropSource = new CWin32DragDropHelper::CWin32DropSource(helper);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.isEscape << " " << c.keyState);
        EXPECT_EQ(dropSource->QueryContinueDrag(c.isEscape, c.keyState), c.result);
    }
    EXPECT_EQ(dropSource->GiveFeedback(1), Hr::UseDefaultCursors) << "no pending source";
    EXPECT_EQ(dropSource->Release(), 0u);
}

} // namespace
} // namespace Mirren::GUI
