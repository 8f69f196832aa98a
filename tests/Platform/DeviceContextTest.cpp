// Device-context state: viewport origins with clip regions in device coordinates, the save stack,
// selected objects, and a memory context drawing into a selected bitmap.
#include "Platform/DeviceContext.h"

#include "Platform/Brush.h"
#include "Platform/Drawing.h"
#include "Platform/Font.h"
#include "Platform/GdiFlags.h"
#include "Platform/GdiRegion.h"
#include "Platform/Region.h"
#include "tests/Platform/GdiTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace Platform;
using Platform::Testing::CMemoryDc;
using Platform::Testing::MakeDib;
using Platform::Testing::ReadWord;

// Exercises device contexts mostly through memory contexts over small bitmaps, checking state by
// its getters and drawing by reading pixels back. The viewport origin turns logical coordinates
// into device ones, while the clip region stays in device coordinates, so many expected values are
// one rectangle shifted by the origin. Saving and restoring covers the origin, clip region and
// text colour together. The last tests cover which objects a context accepts and gives back, and
// how screen contexts differ. This side is shared by the bitmaps and the expected boxes.
constexpr int kSide = 100;

// Passes on GetClipRgn's answer, 0 without a clip region and 1 with one, because the box alone
// could not tell no region from an empty one. The region starts empty, so without a clip the box
// is empty too.
CRect GetClipRegionBox(DcHandle dc, int& answer)
{
    const GdiHandle region = CreateRectRgn(0, 0, 0, 0);
    answer = GetClipRgn(dc, region);
    CRect box;
    GetRgnBox(region, box);
    DeleteObject(region);
    return box;
}

TEST(DeviceContextTest, ViewportAndClipByTable)
{
    // The clip region stays in device coordinates; IntersectClipRect and GetClipBox speak
    // logical ones.
    const struct
    {
        const char* name;
        CPoint viewport;
        CRect selected;  // selected as clip region first; empty: none
        CRect intersected;  // logical, by IntersectClipRect; empty: none
        int answer;
        CRect regionBox;
        // The clip region cut to the 100 by 100 target, then shifted back by the viewport. In
        // "both", the logical {10, 10, 100, 100} is {5, 15, 95, 105} on the device; within the
        // selected region that leaves {5, 15, 40, 40}, and taking off (-5, 5) gives {10, 10, 45,
        // 35}.
        CRect clipBox;
    } kCases[] = {
        {"no clip", {10, 20}, {}, {}, 0, {}, {-10, -20, 90, 80}},
        {"selected region ignores the viewport", {10, 20}, {0, 0, 50, 50}, {}, 1, {0, 0, 50, 50},
            {-10, -20, 40, 30}},
        {"intersected rectangle moves by the viewport", {10, 20}, {}, {0, 0, 30, 30}, 1,
            {10, 20, 40, 50}, {0, 0, 30, 30}},
        {"both", {-5, 5}, {0, 0, 40, 40}, {10, 10, 100, 100}, 1, {5, 15, 40, 40},
            {10, 10, 45, 35}},
        {"clip beyond the target", {0, 0}, {50, 50, 150, 150}, {}, 1, {50, 50, 150, 150},
            {50, 50, 100, 100}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const CMemoryDc memory(MakeDib(kSide, kSide, 32, true).handle);
        const DcHandle dc = memory.Get();
        // Set before clipping, because IntersectClipRect converts its rectangle with the origin in
        // force at the call.
        ASSERT_TRUE(SetViewportOrgEx(dc, c.viewport.x, c.viewport.y, nullptr));
        if (!IsRectEmpty(c.selected))
        {
            const GdiHandle region = CreateRectRgn(
                c.selected.left, c.selected.top, c.selected.right, c.selected.bottom);
            EXPECT_EQ(SelectClipRgn(dc, region), RegionKind::Simple);
            // The context keeps a copy of the region, so the test's own can go at once.
            DeleteObject(region);
        }
        if (!IsRectEmpty(c.intersected))
            IntersectClipRect(dc, c.intersected.left, c.intersected.top, c.intersected.right,
                c.intersected.bottom);
        // Neither possible answer, so a call that left it alone would show.
        int answer = -1;
        EXPECT_EQ(GetClipRegionBox(dc, answer), c.regionBox);
        EXPECT_EQ(answer, c.answer);
        CRect box;
        GetClipBox(dc, box);
        EXPECT_EQ(box, c.clipBox);
    }
}

TEST(DeviceContextTest, DrawingLandsInsideClipAtTheViewport)
{
    const auto dib = MakeDib(kSide, kSide, 32, true);
    const CMemoryDc memory(dib.handle);
    const DcHandle dc = memory.Get();
    SetViewportOrgEx(dc, 10, 20, nullptr);
    const GdiHandle region = CreateRectRgn(0, 0, 50, 50);
    SelectClipRgn(dc, region);
    DeleteObject(region);
    const GdiHandle brush = CreateSolidBrush(MakeRgb(255, 0, 0));
    // The fill covers (10, 20) to (110, 120) on the device, and the clip region leaves (10, 20) to
    // (50, 50), right and bottom excluded. The pixels checked lie just inside and just outside
    // those corners.
    ASSERT_TRUE(FillRect(dc, {0, 0, kSide, kSide}, static_cast<std::uintptr_t>(brush)));
    DeleteObject(brush);
    const auto pixelAt = [&](int x, int y) { return ReadWord(dib.bits + 4 * (y * kSide + x)); };
    EXPECT_EQ(pixelAt(10, 20), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(49, 49), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(9, 20), 0u);  // before the viewport origin
    EXPECT_EQ(pixelAt(10, 19), 0u);
    EXPECT_EQ(pixelAt(50, 49), 0u);  // outside the clip region
    EXPECT_EQ(pixelAt(49, 50), 0u);
}

TEST(DeviceContextTest, ExtSelectClipRgnCombinesWithTheWholeTargetWhenUnclipped)
{
    const CMemoryDc memory(MakeDib(kSide, kSide, 32, true).handle);
    const DcHandle dc = memory.Get();
    const GdiHandle corner = CreateRectRgn(0, 0, 10, 10);
    // With no clip region the whole bitmap is the starting point, so taking away the corner leaves
    // an L shape, which is no single rectangle.
    EXPECT_EQ(ExtSelectClipRgn(dc, corner, RegionOp::Diff), RegionKind::Complex);
    EXPECT_EQ(GetPixel(dc, 5, 5), kInvalidColor);
    EXPECT_EQ(GetPixel(dc, 15, 5), 0u);
    // Adding the corner back makes the full square again, one rectangle; the And that follows
    // leaves just the corner.
    EXPECT_EQ(ExtSelectClipRgn(dc, corner, RegionOp::Or), RegionKind::Simple);
    EXPECT_EQ(ExtSelectClipRgn(dc, corner, RegionOp::And), RegionKind::Simple);
    int answer = 0;
    EXPECT_EQ(GetClipRegionBox(dc, answer), (CRect{0, 0, 10, 10}));
    // Copy with no region takes the clip region away.
    EXPECT_EQ(ExtSelectClipRgn(dc, kNoGdiObject, RegionOp::Copy), RegionKind::Simple);
    GetClipRegionBox(dc, answer);
    EXPECT_EQ(answer, 0);
    DeleteObject(corner);
}

TEST(DeviceContextTest, SaveAndRestoreNest)
{
    const CMemoryDc memory(MakeDib(kSide, kSide, 32, true).handle);
    const DcHandle dc = memory.Get();
    SetViewportOrgEx(dc, 1, 1, nullptr);
    // The answer is the new depth of the stack, which later serves as an absolute level for
    // RestoreDC.
    EXPECT_EQ(SaveDC(dc), 1);
    SetViewportOrgEx(dc, 2, 2, nullptr);
    SetTextColor(dc, MakeRgb(1, 2, 3));
    IntersectClipRect(dc, 0, 0, 5, 5);
    EXPECT_EQ(SaveDC(dc), 2);
    SetViewportOrgEx(dc, 3, 3, nullptr);
    EXPECT_EQ(SaveDC(dc), 3);
    SetViewportOrgEx(dc, 4, 4, nullptr);

    CPoint origin;
    // A negative level counts back from the top, so -1 undoes the latest save.
    ASSERT_TRUE(RestoreDC(dc, -1));
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin, (CPoint{3, 3}));
    ASSERT_TRUE(RestoreDC(dc, -1));
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin, (CPoint{2, 2}));
    EXPECT_EQ(GetTextColor(dc), MakeRgb(1, 2, 3));
    int answer = 0;
    // The rectangle {0, 0, 5, 5} was clipped with the origin at (2, 2), and the second save kept
    // it in device coordinates.
    EXPECT_EQ(GetClipRegionBox(dc, answer), (CRect{2, 2, 7, 7}));
    // Two restores left one saved state, so this save is again number 2.
    EXPECT_EQ(SaveDC(dc), 2);
    // An absolute level drops every state above it.
    ASSERT_TRUE(RestoreDC(dc, 1));
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin, (CPoint{1, 1}));
    // The colour was set after the first save, so going back to level 1 brings the initial black.
    EXPECT_EQ(GetTextColor(dc), 0u);
    GetClipRegionBox(dc, answer);
    EXPECT_EQ(answer, 0);
    // The stack is now empty, so neither a relative nor an absolute level finds anything; 0 names
    // no level.
    EXPECT_FALSE(RestoreDC(dc, -1));
    EXPECT_FALSE(RestoreDC(dc, 1));
    EXPECT_FALSE(RestoreDC(dc, 0));
}

TEST(DeviceContextTest, SelectObjectReturnsThePreviousObject)
{
    const DcHandle dc = CreateCompatibleDC(kNoDc);
    // A new memory context already holds a stock bitmap, which is selected again later to free the
    // test's own.
    const GdiHandle stockBitmap = GetCurrentObject(dc, ObjectType::Bitmap);
    ASSERT_NE(stockBitmap, kNoGdiObject);
    const auto first = MakeDib(4, 4, 32, true);
    const auto second = MakeDib(4, 4, 24, false);
    EXPECT_EQ(SelectObject(dc, first.handle), stockBitmap);
    EXPECT_EQ(GetCurrentObject(dc, ObjectType::Bitmap), first.handle);
    EXPECT_EQ(SelectObject(dc, second.handle), first.handle);

    // A bitmap is in one context at a time and cannot be deleted while in one.
    const DcHandle other = CreateCompatibleDC(kNoDc);
    EXPECT_EQ(SelectObject(other, second.handle), kNoGdiObject);
    EXPECT_FALSE(DeleteObject(second.handle));
    EXPECT_EQ(SelectObject(dc, stockBitmap), second.handle);
    // Selecting the stock bitmap in the first context released this one, so the other context may
    // now take it.
    EXPECT_NE(SelectObject(other, second.handle), kNoGdiObject);
    EXPECT_TRUE(DeleteDC(other));
    // Deleting the context that held the bitmap also ended the selection, so the deletion refused
    // earlier now succeeds.
    EXPECT_TRUE(DeleteObject(second.handle));

    const GdiHandle stockFont = GetCurrentObject(dc, ObjectType::Font);
    CLogFont description;
    GetMessageFont(description);
    const GdiHandle font = CreateFontIndirect(description);
    EXPECT_EQ(SelectObject(dc, font), stockFont);
    EXPECT_EQ(SelectObject(dc, stockFont), font);
    const GdiHandle brush = CreateSolidBrush(0);
    const GdiHandle stockBrush = SelectObject(dc, brush);
    EXPECT_EQ(GetObjectType(stockBrush), ObjectType::Brush);
    EXPECT_EQ(GetCurrentObject(dc, ObjectType::Brush), brush);
    // A dead object selects nothing and leaves the selection.
    EXPECT_TRUE(DeleteObject(font));
    // The font was deselected before its deletion, so the stock font is still the current one.
    EXPECT_EQ(SelectObject(dc, font), kNoGdiObject);
    EXPECT_EQ(GetCurrentObject(dc, ObjectType::Font), stockFont);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(first.handle));
    DeleteObject(brush);
}

TEST(DeviceContextTest, WindowContextsAreNotMemoryContexts)
{
    const DcHandle screen = GetDC(kNoWindow);
    ASSERT_NE(screen, kNoDc);
    EXPECT_EQ(WindowFromDC(screen), kNoWindow);
    // A context from GetDC is given back with ReleaseDC; DeleteDC refuses it and leaves it usable
    // for the checks below.
    EXPECT_FALSE(DeleteDC(screen));
    // Nothing to draw on, and no bitmap can be selected.
    EXPECT_EQ(GetPixel(screen, 0, 0), kInvalidColor);
    const GdiHandle bitmap = MakeDib(1, 1, 32, true).handle;
    EXPECT_EQ(SelectObject(screen, bitmap), kNoGdiObject);
    EXPECT_TRUE(ReleaseDC(kNoWindow, screen));
    DeleteObject(bitmap);
    // The first release ended the context, so a second one fails.
    EXPECT_FALSE(ReleaseDC(kNoWindow, screen));
}

} // namespace
