// Duplicating storage media: every kind a data object hands out gives a copy with the same
// content that lives and dies on its own, and the kinds and handles that cannot be copied fail
// with an empty copy.
#include "Platform/Bitmap.h"
#include "Platform/Brush.h"
#include "Platform/DataTransfer.h"
#include "Platform/Font.h"
#include "Platform/Gdi.h"
#include "Platform/GdiObjects.h"
#include "Platform/GdiRegion.h"

#include "DragDropTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace Platform
{
namespace
{

using Testing::CCountedObject;

// Checks OleDuplicateData against a table of source media and a few special cases. Each table
// entry makes a source, builds a check from it while it is alive, and has that check run on the
// copy once the source is released. Bitmap content is compared through a byte pattern that
// FillRows writes and RowsHoldPattern reads back. The remaining tests cover release objects,
// streams and storages shared by reference, failures and the empty medium. They all pass the same
// clipboard format, so the differences in outcome come from the medium.
constexpr unsigned kAnyFormat = 0xC123;

// The value depends on both row and column, so swapped, flipped or shifted rows show up. Row 2,
// byte 3 gives 62 + 21 + 1 = 84. Larger sums wrap at 256: row 8, byte 2 gives 263, stored as 7.
// The added 1 makes the very first byte non-zero, so a zeroed bitmap fails at once.
std::uint8_t PatternByte(int y, int x)
{
    return static_cast<std::uint8_t>(y * 31 + x * 7 + 1);
}

// Writes a pattern over every row; the bitmap's stride decides how many bytes a row has.
void FillRows(GdiHandle handle)
{
    const auto bitmap = FindGdiObject<CBitmapObject>(handle);
    // A failed assertion leaves only this helper. The caller goes on with the handle it has.
    ASSERT_NE(bitmap, nullptr);
    // Runs over the stride and not the width, so x counts bytes, and padding at the end of a row
    // is filled too.
    for (int y = 0; y < bitmap->height; ++y)
        for (int x = 0; x < bitmap->stride; ++x)
            bitmap->GetRow(y)[x] = PatternByte(y, x);
    // Cairo has to be told when pixels are written behind its back, or it may go on using what it
    // had cached. A bitmap without a surface needs no such call.
    if (bitmap->surface != nullptr)
        cairo_surface_mark_dirty(bitmap->surface);
}

bool RowsHoldPattern(const CBitmapObject& bitmap)
{
    // GetRow is called through a non-const reference. The rows are only read here, so the bitmap
    // stays unchanged.
    auto& rows = const_cast<CBitmapObject&>(bitmap);
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.stride; ++x)
            if (rows.GetRow(y)[x] != PatternByte(y, x))
                return false;
    return true;
}

// Leaves releaseObject unset, so the medium itself owns the handle and releasing it deletes the
// object. A test that wants another owner sets the field afterwards.
CStorageMedium GdiMedium(GdiHandle object)
{
    CStorageMedium medium;
    medium.kind = Tymed::Gdi;
    medium.handle = MediumHandleOf(object);
    return medium;
}

// A negative height asks for a top-down bitmap, a positive one for bottom-up. The rows are filled
// before the handle is returned.
GdiHandle MakeSection(int width, int height, int bitCount)
{
    // Room for the largest colour table after the header.
    struct
    {
        CBitmapInfoHeader header;
        CRgbQuad colors[256];
    } info{};
    info.header.width = width;
    info.header.height = height;
    info.header.bitCount = static_cast<std::uint16_t>(bitCount);
    // Each of the 256 entries differs from the others: entry 1 starts with 1 and has 254 as its
    // third value. A copy with a shifted or lost colour table therefore cannot match.
    for (int i = 0; i < 256; ++i)
        info.colors[i] = CRgbQuad{static_cast<std::uint8_t>(i), 0x20,
            static_cast<std::uint8_t>(255 - i), 0};
    void* bits = nullptr;
    // The cast works because the colours follow the header directly, as in CBitmapInfo. The
    // returned pixel address is not used, since FillRows goes through the bitmap object.
    const GdiHandle bitmap = CreateDIBSection(kNoDc, reinterpret_cast<const CBitmapInfo*>(&info),
        0, &bits, nullptr, 0);
    FillRows(bitmap);
    return bitmap;
}

bool IsSameColor(const CRgbQuad& a, const CRgbQuad& b)
{
    return a.blue == b.blue && a.green == b.green && a.red == b.red && a.reserved == b.reserved;
}

// What the copy of a bitmap must look like. The height is positive even for a top-down bitmap,
// whose direction is held in isTopDown: MakeSection(3, -4, 24) is expected as height 4.
struct CBitmapShape
{
    int width;
    int height;
    int bitsPerPixel;
    bool isTopDown;
    // True for the sections in the table, false for the compatible bitmap, so a copy must not turn
    // one sort into the other.
    bool isAddressable;
};

std::function<bool(const CStorageMedium&)> IsBitmapLike(CBitmapShape shape, GdiHandle source)
{
    const auto original = FindGdiObject<CBitmapObject>(source);
    // The colours are copied now, because the returned check runs after the source was deleted.
    const std::vector<CRgbQuad> colors = original != nullptr ? original->colors
                                                             : std::vector<CRgbQuad>{};
    return [shape, colors](const CStorageMedium& copy)
    {
        const auto bitmap = FindGdiObject<CBitmapObject>(GdiHandleOf(copy));
        // The four-iterator form of std::equal also compares the lengths, so a missing colour
        // table fails. The copy must further be an ordinary bitmap that is selected into no device
        // context, even if its pixels are right.
        return bitmap != nullptr && bitmap->width == shape.width &&
            bitmap->height == shape.height && bitmap->bitsPerPixel == shape.bitsPerPixel &&
            bitmap->isTopDown == shape.isTopDown && bitmap->isAddressable == shape.isAddressable &&
            std::equal(bitmap->colors.begin(), bitmap->colors.end(), colors.begin(),
                colors.end(), IsSameColor) &&
            !bitmap->isStock && bitmap->selectedInto == DcHandle{} && RowsHoldPattern(*bitmap);
    };
}

// One kind of medium to copy. The test calls make, then expect on the source, duplicates and
// releases the source, runs the check on the copy, releases that too and finally asks isGone.
struct CCopyCase
{
    const char* name;
    // The caller owns the medium this returns and must release it.
    std::function<CStorageMedium()> make;
    // Given the source (still alive), answers the check the copy must pass after the source
    // was released.
    std::function<std::function<bool(const CStorageMedium&)>(const CStorageMedium&)> expect;
    // Whether the copy's data is gone after the copy was released.
    std::function<bool(const CStorageMedium&)> isGone;
};

// A handle that no longer names a live object has type 0. Nothing may create a drawing object
// between the release and this call, as it might be given the same handle value.
bool IsGdiGone(const CStorageMedium& copy)
{
    return GetObjectType(GdiHandleOf(copy)) == 0;
}

std::vector<CCopyCase> CopyCases()
{
    // Builds a bitmap entry from a shape and a maker. The lambdas capture both by value, since
    // they are called long after this function returned.
    const auto bitmapCase = [](const char* name, CBitmapShape shape,
                                std::function<GdiHandle()> make)
    {
        return CCopyCase{name, [make] { return GdiMedium(make()); },
            [shape](const CStorageMedium& source)
            { return IsBitmapLike(shape, GdiHandleOf(source)); },
            IsGdiGone};
    };
    return {
        {"block",
            []
            {
                CStorageMedium medium;
                medium.kind = Tymed::HGlobal;
                medium.global = GlobalAlloc(Gmem::Moveable, 5);
                // The zero in the second byte catches a copy that treats the block as text: it
                // would stop after the "a". All five bytes are given, without the literal's own
                // terminator.
                std::memcpy(GlobalLock(medium.global), "a\0bcd", 5);
                GlobalUnlock(medium.global);
                return medium;
            },
            [](const CStorageMedium&)
            {
                return [](const CStorageMedium& copy)
                {
                    const void* const bytes = GlobalLock(copy.global);
                    // The size is tested first, so memcmp runs only on a block that really has
                    // five bytes.
                    const bool isSame = GlobalSize(copy.global) == 5 &&
                        std::memcmp(bytes, "a\0bcd", 5) == 0;
                    GlobalUnlock(copy.global);
                    return isSame;
                };
            },
            [](const CStorageMedium& copy) { return GlobalSize(copy.global) == 0; }},
        {"empty block",
            []
            {
                CStorageMedium medium;
                medium.kind = Tymed::HGlobal;
                // A live block of size 0. Its size cannot tell it from a freed one, so the check
                // for the copy also looks at the handle, and isGone asks GlobalLock instead.
                medium.global = GlobalAlloc(Gmem::Fixed, 0);
                return medium;
            },
            [](const CStorageMedium&)
            {
                return [](const CStorageMedium& copy)
                { return copy.global != kNoGlobal && GlobalSize(copy.global) == 0; };
            },
            [](const CStorageMedium& copy) { return GlobalLock(copy.global) == nullptr; }},
        {"file name",
            []
            {
                const std::string path = "/tmp/takes \xC3\xA9t\xC3\xA9/01 intro.wav";
                CStorageMedium medium;
                medium.kind = Tymed::File;
                // The length counts UTF-8 bytes, so the accented letters take two each, and one
                // more byte holds the terminator.
                medium.handle = CoTaskMemAlloc(path.size() + 1);
                std::memcpy(medium.handle, path.c_str(), path.size() + 1);
                return medium;
            },
            [](const CStorageMedium&)
            {
                return [](const CStorageMedium& copy)
                {
                    return std::string(static_cast<const char*>(copy.handle)) ==
                        "/tmp/takes \xC3\xA9t\xC3\xA9/01 intro.wav";
                };
            },
            // The leak checker sees a path that is not freed.
            [](const CStorageMedium&) { return true; }},
        bitmapCase("8-bit bottom-up section with colours", {5, 3, 8, false, true},
            [] { return MakeSection(5, 3, 8); }),
        bitmapCase("4-bit section", {7, 2, 4, false, true}, [] { return MakeSection(7, 2, 4); }),
        bitmapCase("24-bit top-down section", {3, 4, 24, true, true},
            [] { return MakeSection(3, -4, 24); }),
        bitmapCase("32-bit top-down section", {6, 5, 32, true, true},
            [] { return MakeSection(6, -5, 32); }),
        bitmapCase("compatible bitmap", {4, 4, 32, true, false},
            []
            {
                const GdiHandle bitmap = CreateCompatibleBitmap(kNoDc, 4, 4);
                FillRows(bitmap);
                return bitmap;
            }),
        {"region",
            []
            {
                const GdiHandle region = CreateRectRgn(0, 0, 10, 10);
                const GdiHandle other = CreateRectRgn(20, 5, 30, 8);
                // Two separate rectangles, so a copy that kept only the bounding box (0, 0, 30,
                // 10) would not be equal. The second region can be deleted afterwards, as the
                // first one holds the combined area itself.
                CombineRgn(region, region, other, RegionOp::Or);
                DeleteObject(other);
                return GdiMedium(region);
            },
            [](const CStorageMedium&)
            {
                return [](const CStorageMedium& copy)
                {
                    const GdiHandle expected = CreateRectRgn(0, 0, 10, 10);
                    const GdiHandle other = CreateRectRgn(20, 5, 30, 8);
                    CombineRgn(expected, expected, other, RegionOp::Or);
                    const bool isSame = GetObjectType(GdiHandleOf(copy)) == ObjectType::Region &&
                        EqualRgn(GdiHandleOf(copy), expected);
                    // The check builds its own expected region and deletes both parts, whatever
                    // the comparison gave.
                    DeleteObject(other);
                    DeleteObject(expected);
                    return isSame;
                };
            },
            IsGdiGone},
        {"brush", [] { return GdiMedium(CreateSolidBrush(MakeRgb(12, 34, 56))); },
            [](const CStorageMedium&)
            {
                return [](const CStorageMedium& copy)
                {
                    const auto brush = FindGdiObject<CBrushObject>(GdiHandleOf(copy));
                    return brush != nullptr && brush->color == MakeRgb(12, 34, 56);
                };
            },
            IsGdiGone},
        {"stock brush", [] { return GdiMedium(GetSysColorBrush(5)); },
            [](const CStorageMedium& source)
            {
                // Read while the source is alive and kept by value, because the check runs after
                // the source was released.
                const ColorRef color =
                    GetBrushColor(*FindGdiObject<CBrushObject>(GdiHandleOf(source)));
                return [color](const CStorageMedium& copy)
                {
                    const auto brush = FindGdiObject<CBrushObject>(GdiHandleOf(copy));
                    return brush != nullptr && !brush->isStock && brush->color == color;
                };
            },
            // Unlike the stock brush it came from, the copy can be deleted.
            IsGdiGone},
        {"font",
            []
            {
                CLogFont description;
                description.height = -17;
                description.weight = 700;
                description.italic = 1;
                std::strcpy(description.faceName, "DejaVu Sans");
                return GdiMedium(CreateFontIndirect(description));
            },
            [](const CStorageMedium&)
            {
                return [](const CStorageMedium& copy)
                {
                    CLogFont description;
                    // GetObject returns the number of bytes it wrote. The fields are compared only
                    // when the whole description was filled.
                    return GetObject(GdiHandleOf(copy), sizeof(description), &description) ==
                        sizeof(description) &&
                        description.height == -17 && description.weight == 700 &&
                        description.italic == 1 &&
                        std::string(description.faceName) == "DejaVu Sans";
                };
            },
            IsGdiGone},
    };
}

TEST(MediumCopyTest, ACopyHoldsTheSameDataAndOutlivesTheSource)
{
    for (const CCopyCase& test : CopyCases())
    {
        SCOPED_TRACE(test.name);
        CStorageMedium source = test.make();
        // Must come before the source is released, as some checks take colours from it.
        const auto matches = test.expect(source);
        CStorageMedium copy;

        ASSERT_EQ(OleDuplicateData(source, kAnyFormat, 0, &copy), Hr::Ok);

        EXPECT_EQ(copy.kind, source.kind);
        // A medium uses one of the two handles and leaves the other empty. So each must either
        // differ from the source's or be empty.
        EXPECT_TRUE(copy.global != source.global || copy.global == kNoGlobal);
        EXPECT_TRUE(copy.handle != source.handle || copy.handle == nullptr);
        EXPECT_EQ(copy.releaseObject, nullptr);
        ReleaseStgMedium(&source);
        EXPECT_TRUE(matches(copy));

        // The release is done on a second struct, so that copy still holds the handle values
        // isGone has to look up.
        CStorageMedium released = copy;
        ReleaseStgMedium(&released);
        EXPECT_TRUE(test.isGone(copy));
    }
}

TEST(MediumCopyTest, ACopyOfASourceWithAReleaseObjectOwnsItsDataAlone)
{
    CCountedObject owner;
    CStorageMedium source = GdiMedium(CreateSolidBrush(MakeRgb(1, 2, 3)));
    source.releaseObject = &owner;
    CStorageMedium copy;

    ASSERT_EQ(OleDuplicateData(source, kAnyFormat, 0, &copy), Hr::Ok);
    // The copy takes no reference to the source's owner: the count stays at the 1 it started with.
    EXPECT_EQ(owner.GetCount(), 1u);
    // Kept apart, because the handle is needed after the medium was released.
    const GdiHandle copied = GdiHandleOf(copy);
    ReleaseStgMedium(&copy);

    EXPECT_EQ(GetObjectType(copied), 0);
    EXPECT_EQ(GetObjectType(GdiHandleOf(source)), ObjectType::Brush);
    EXPECT_EQ(owner.GetCount(), 1u);
    // The source is not released as a medium in this test, so its brush is deleted by hand. That
    // this succeeds also shows that releasing the copy left it alone.
    EXPECT_TRUE(DeleteObject(GdiHandleOf(source)));
}

TEST(MediumCopyTest, AStreamOrStorageIsSharedWithOneReferenceMore)
{
    for (const std::uint32_t kind : {Tymed::IStream, Tymed::IStorage})
    {
        SCOPED_TRACE(kind);
        CCountedObject stream;
        CCountedObject owner;
        CStorageMedium source;
        source.kind = kind;
        source.object = &stream;
        source.releaseObject = &owner;
        CStorageMedium copy;

        ASSERT_EQ(OleDuplicateData(source, kAnyFormat, 0, &copy), Hr::Ok);
        EXPECT_EQ(copy.kind, kind);
        // The copy points to the very same object. The count goes from 1 to 2 with the duplicate
        // and back to 1 when the copy is released, while the owner's count does not move.
        EXPECT_EQ(copy.object, &stream);
        EXPECT_EQ(stream.GetCount(), 2u);
        ReleaseStgMedium(&copy);

        EXPECT_EQ(stream.GetCount(), 1u);
        EXPECT_EQ(owner.GetCount(), 1u);
    }
}

TEST(MediumCopyTest, WhatCannotBeCopiedFailsWithAnEmptyCopy)
{
    // Allocated and freed at once, to get a handle that was valid and no longer is. The brush
    // below is treated the same way.
    const GlobalHandle deadBlock = GlobalAlloc(Gmem::Moveable, 8);
    GlobalFree(deadBlock);
    const GdiHandle deadBrush = CreateSolidBrush(0);
    DeleteObject(deadBrush);
    // Sets the kind alone and leaves the handles empty, which is what the cases without a path,
    // stream or storage need.
    const auto medium = [](std::uint32_t kind)
    {
        CStorageMedium result;
        result.kind = kind;
        return result;
    };
    CStorageMedium deadGlobal = medium(Tymed::HGlobal);
    deadGlobal.global = deadBlock;
    const struct
    {
        const char* name;
        CStorageMedium source;
        // A kind that can be copied but has a dead or missing handle gives InvalidArgument. A kind
        // that is not supported, or two kind bits set together, gives BadMediumKind.
        HResult expected;
    } cases[] = {
        {"dead block", deadGlobal, Hr::InvalidArgument},
        {"dead drawing object", GdiMedium(deadBrush), Hr::InvalidArgument},
        {"no drawing object", GdiMedium(kNoGdiObject), Hr::InvalidArgument},
        {"no path", medium(Tymed::File), Hr::InvalidArgument},
        {"no stream", medium(Tymed::IStream), Hr::InvalidArgument},
        {"no storage", medium(Tymed::IStorage), Hr::InvalidArgument},
        {"metafile picture", medium(Tymed::MetafilePicture), Hr::BadMediumKind},
        {"enhanced metafile", medium(Tymed::EnhancedMetafile), Hr::BadMediumKind},
        {"several kinds at once", medium(Tymed::HGlobal | Tymed::File), Hr::BadMediumKind},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        CCountedObject stale;
        CStorageMedium copy;
        // The target starts with old content, so the checks below show that a failure empties it
        // and does not merely leave it untouched.
        copy.kind = Tymed::IStream;
        copy.object = &stale;

        EXPECT_EQ(OleDuplicateData(test.source, kAnyFormat, 0, &copy), test.expected);

        EXPECT_EQ(copy.kind, Tymed::Null);
        EXPECT_EQ(copy.object, nullptr);
        EXPECT_EQ(copy.handle, nullptr);
        EXPECT_EQ(copy.global, kNoGlobal);
    }
    // Without a target the answer is Hr::Pointer, even though the source here holds no block
    // either.
    EXPECT_EQ(OleDuplicateData(medium(Tymed::HGlobal), kAnyFormat, 0, nullptr), Hr::Pointer);
}

TEST(MediumCopyTest, AnEmptyMediumGivesAnEmptyCopy)
{
    CStorageMedium copy;
    // Set to another kind beforehand, so the test notices if a successful call leaves the target
    // as it was.
    copy.kind = Tymed::HGlobal;
    EXPECT_EQ(OleDuplicateData(CStorageMedium{}, kAnyFormat, 0, &copy), Hr::Ok);
    EXPECT_EQ(copy.kind, Tymed::Null);
}

} // namespace
} // namespace Platform
