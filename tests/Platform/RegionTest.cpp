// Region objects: the operations by table, empty results, offsets and the order of the
// rectangles that GetRegionData hands out.
#include "Platform/GdiRegion.h"

#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace Platform;

// Checks region calls by comparing returned kinds and complete rectangle lists, so a wrong order
// or an unmerged rectangle fails as surely as wrong coverage. ReadRects turns a handle into such a
// list, and MakeRegion builds a handle from one. Rectangles are half-open: right and bottom lie
// just outside. Handles are owned by the test that makes them and are deleted by hand; the last
// test goes on using a deleted one on purpose.
std::vector<CRect> ReadRects(GdiHandle region)
{
    // Without a buffer the call only reports the bytes needed; the second call must be given at
    // least that many.
    const std::uint32_t bytes = GetRegionData(region, 0, nullptr);
    std::vector<std::uint8_t> buffer(bytes);
    auto* const header = reinterpret_cast<CRegionDataHeader*>(buffer.data());
    EXPECT_EQ(GetRegionData(region, bytes, header), bytes);
    // The rectangles start right behind the header. An empty region has a count of 0, which makes
    // first and last equal and the list empty.
    const auto* const first = reinterpret_cast<const CRect*>(buffer.data() + sizeof(*header));
    return std::vector<CRect>(first, first + header->count);
}

GdiHandle MakeRegion(const std::vector<CRect>& rects)
{
    // An empty region changes nothing in a union, so it serves as the start, and an empty list
    // yields an empty region. The caller must delete the result.
    const GdiHandle region = CreateRectRgn(0, 0, 0, 0);
    for (const CRect& r : rects)
    {
        const GdiHandle part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        // The region is both source and destination, so the union grows with each rectangle, and
        // part can go once it is merged.
        CombineRgn(region, region, part, RegionOp::Or);
        DeleteObject(part);
    }
    return region;
}

TEST(RegionTest, OperationsByTable)
{
    // The first operand of every row, which matters for the operations that are not symmetric:
    // diff is a minus second, and copy gives a.
    const CRect a{0, 0, 10, 10};
    const struct
    {
        const char* name;
        CRect second;
        int op;
        // The value CombineRgn must return: Null for no rectangle, Simple for one, Complex for
        // several.
        int kind;
        // Listed by bands. In the "or" row only a covers y 0 to 5 (x 0 to 10), both cover y 5 to
        // 10 (x 0 to 15), and only second covers y 10 to 15 (x 5 to 15).
        std::vector<CRect> rects;
    } kCases[] = {
        {"and", {5, 5, 15, 15}, RegionOp::And, RegionKind::Simple, {{5, 5, 10, 10}}},
        {"or", {5, 5, 15, 15}, RegionOp::Or, RegionKind::Complex,
            {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {"xor", {5, 5, 15, 15}, RegionOp::Xor, RegionKind::Complex,
            {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
        {"diff", {5, 5, 15, 15}, RegionOp::Diff, RegionKind::Complex,
            {{0, 0, 10, 5}, {0, 5, 5, 10}}},
        {"copy", {5, 5, 15, 15}, RegionOp::Copy, RegionKind::Simple, {{0, 0, 10, 10}}},
        {"and of disjoint is empty", {20, 20, 30, 30}, RegionOp::And, RegionKind::Null, {}},
        {"diff by a cover is empty", {-1, -1, 11, 11}, RegionOp::Diff, RegionKind::Null, {}},
        {"xor with itself is empty", {0, 0, 10, 10}, RegionOp::Xor, RegionKind::Null, {}},
        {"or of bands one above the other merges", {0, 10, 10, 20}, RegionOp::Or,
            RegionKind::Simple, {{0, 0, 10, 20}}},
        {"or side by side merges", {10, 0, 20, 10}, RegionOp::Or, RegionKind::Simple,
            {{0, 0, 20, 10}}},
        {"hole in the middle", {3, 3, 7, 7}, RegionOp::Diff, RegionKind::Complex,
            {{0, 0, 10, 3}, {0, 3, 3, 7}, {7, 3, 10, 7}, {0, 7, 10, 10}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const GdiHandle first = CreateRectRgn(a.left, a.top, a.right, a.bottom);
        const GdiHandle second =
            CreateRectRgn(c.second.left, c.second.top, c.second.right, c.second.bottom);
        // The destination has to exist before the call; its own empty content plays no part in the
        // result.
        const GdiHandle result = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(result, first, second, c.op), c.kind);
        EXPECT_EQ(ReadRects(result), c.rects);
        // The sources stay as they were.
        EXPECT_EQ(ReadRects(first), std::vector<CRect>{a});
        for (const GdiHandle h : {first, second, result})
            EXPECT_TRUE(DeleteObject(h));
    }
}

TEST(RegionTest, DestinationMayBeASource)
{
    const GdiHandle region = CreateRectRgn(0, 0, 10, 10);
    const GdiHandle other = CreateRectRgn(5, 0, 15, 10);
    EXPECT_EQ(CombineRgn(region, region, other, RegionOp::And), RegionKind::Simple);
    // In x, 0 to 10 and 5 to 15 share 5 to 10.
    EXPECT_EQ(ReadRects(region), (std::vector<CRect>{{5, 0, 10, 10}}));
    DeleteObject(region);
    DeleteObject(other);
}

TEST(RegionTest, EmptyRegionsAndBoxes)
{
    // Degenerate rectangles make empty regions; reversed corners do not.
    const GdiHandle flat = CreateRectRgn(5, 5, 0, 5);
    // Filled with other values first, so that the comparison with an empty box proves the call
    // wrote to it.
    CRect box{1, 2, 3, 4};
    EXPECT_EQ(GetRgnBox(flat, box), RegionKind::Null);
    EXPECT_EQ(box, CRect{});
    EXPECT_TRUE(ReadRects(flat).empty());
    const GdiHandle reversed = CreateRectRgn(10, 10, 0, 0);
    EXPECT_EQ(GetRgnBox(reversed, box), RegionKind::Simple);
    EXPECT_EQ(box, (CRect{0, 0, 10, 10}));
    EXPECT_EQ(OffsetRgn(reversed, -3, 4), RegionKind::Simple);
    EXPECT_EQ(GetRgnBox(reversed, box), RegionKind::Simple);
    // Moved by -3 and 4: 0 - 3 = -3, 0 + 4 = 4, 10 - 3 = 7, 10 + 4 = 14.
    EXPECT_EQ(box, (CRect{-3, 4, 7, 14}));
    EXPECT_TRUE(PtInRegion(reversed, -3, 4));
    // The y of 4 is inside, so the right edge alone excludes this point.
    EXPECT_FALSE(PtInRegion(reversed, 7, 4));
    DeleteObject(flat);
    DeleteObject(reversed);
}

TEST(RegionTest, RegionDataIsBandedTopToBottomLeftToRight)
{
    // Added out of order; the data comes back in bands.
    const GdiHandle region = MakeRegion({{0, 20, 5, 30}, {20, 0, 30, 10}, {0, 0, 10, 10}});
    const std::uint32_t bytes = GetRegionData(region, 0, nullptr);
    // A header of 32 bytes and three rectangles of 16 make 80.
    ASSERT_EQ(bytes, 32u + 3 * 16u);
    std::vector<std::uint8_t> buffer(bytes);
    auto* const header = reinterpret_cast<CRegionDataHeader*>(buffer.data());
    // A buffer one byte short is refused without writing.
    EXPECT_EQ(GetRegionData(region, bytes - 1, header), 0u);
    ASSERT_EQ(GetRegionData(region, bytes, header), bytes);
    EXPECT_EQ(header->size, 32u);
    EXPECT_EQ(header->type, 1u);
    EXPECT_EQ(header->count, 3u);
    // The rectangles alone, 3 * 16, without the header.
    EXPECT_EQ(header->regionBytes, 48u);
    EXPECT_EQ(header->bounds, (CRect{0, 0, 30, 30}));
    EXPECT_EQ(ReadRects(region),
        (std::vector<CRect>{{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 5, 30}}));
    DeleteObject(region);
}

TEST(RegionTest, DeadHandlesAreRefused)
{
    const GdiHandle region = CreateRectRgn(0, 0, 1, 1);
    ASSERT_TRUE(DeleteObject(region));
    EXPECT_FALSE(DeleteObject(region));
    CRect box;
    EXPECT_EQ(GetRgnBox(region, box), RegionKind::Error);
    EXPECT_EQ(OffsetRgn(region, 1, 1), RegionKind::Error);
    EXPECT_EQ(GetRegionData(region, 0, nullptr), 0u);
    const GdiHandle live = CreateRectRgn(0, 0, 1, 1);
    // The live operand is valid, so the error can only come from the dead one. This needs the new
    // handle to differ from the deleted one.
    EXPECT_EQ(CombineRgn(live, live, region, RegionOp::Or), RegionKind::Error);
    DeleteObject(live);
}

} // namespace
