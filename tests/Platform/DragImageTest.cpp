// The drag-image helper: made by its class id, seen through each of its interfaces, and keeping
// a copy of the last picture a drag source handed it.
#include "Platform/DragImage.h"

#include "DragDropTestSupport.h"

#include "Platform/Bitmap.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Platform
{
namespace
{

// Exercises the drag-image object from both sides of a drag and reads back what it stored through
// TakeKeptDragImage, which needs no helper to ask. MakeHelper passes the one reference it gets to
// its caller; the tests that use it finish with a Release that must return 0, so a reference
// leaked on the way shows. When creation fails, MakeHelper records the failure and returns null,
// which is why callers assert on the pointer before using it.
template<class TInterface>
TInterface* MakeHelper()
{
    void* object = nullptr;
    EXPECT_EQ(
        CoCreateInstance(kDragDropHelperClassId, nullptr, kInProcessServer, TInterface::kId,
            &object),
        Hr::Ok);
    return static_cast<TInterface*>(object);
}

TEST(DragImageTest, TheHelperKeepsACopyOfTheLastBitmap)
{
    // A picture kept by an earlier test in the same process would satisfy the checks below, so it
    // is taken out first. Whether there was one does not matter.
    CKeptDragImage stale;
    static_cast<void>(TakeKeptDragImage(stale));
    constexpr int kWidth = 4;
    constexpr int kHeight = 3;
    CBitmapInfo info{};
    info.header.width = kWidth;
    // A negative height makes the bitmap top-down: its first row in memory is the top one, so the
    // kept pixels can be compared without flipping rows.
    info.header.height = -kHeight;
    info.header.bitCount = 32;
    void* bits = nullptr;
    const GdiHandle bitmap = CreateDIBSection(kNoDc, &info, 0, &bits, nullptr, 0);
    ASSERT_NE(bitmap, kNoGdiObject);
    std::uint8_t pixels[kWidth * kHeight * 4];
    // 48 bytes, all different: 7 shares no factor with 256, so 36 gives 252 and 37 wraps to 3. A
    // shifted, swapped or repeated row cannot compare equal.
    for (std::size_t i = 0; i < sizeof(pixels); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7);
    std::memcpy(bits, pixels, sizeof(pixels));

    IDragSourceHelper* const first = MakeHelper<IDragSourceHelper>();
    ASSERT_NE(first, nullptr);
    void* second = nullptr;
    ASSERT_EQ(first->QueryInterface(IDragSourceHelper2::kId, &second), Hr::Ok);
    // QueryInterface added a reference for the second pointer, so the object outlives this release
    // and is used through that pointer alone.
    first->Release();
    auto* const helper = static_cast<IDragSourceHelper2*>(second);
    EXPECT_EQ(helper->SetFlags(1), Hr::Ok);
    Testing::CEmptyDataObject data;
    // Width, height and both offsets are chosen so that a swapped pair shows; (3, 2) is the last
    // pixel of the 4 by 3 picture.
    const CDragImage image{{kWidth, kHeight}, {3, 2}, bitmap, 0x00FFFFFF};
    EXPECT_EQ(helper->InitializeFromBitmap(&image, &data), Hr::Ok);
    // The source frees its bitmap once the call returns.
    ASSERT_TRUE(DeleteObject(bitmap));

    CKeptDragImage kept;
    ASSERT_TRUE(TakeKeptDragImage(kept));
    EXPECT_EQ(kept.size, (CSize{kWidth, kHeight}));
    EXPECT_EQ(kept.offset, (CPoint{3, 2}));
    EXPECT_EQ(kept.colorKey, 0x00FFFFFFu);
    EXPECT_EQ(kept.flags, 1u);
    EXPECT_EQ(kept.bitsPerPixel, 32);
    EXPECT_EQ(kept.rowBytes, kWidth * 4);
    ASSERT_EQ(kept.pixels.size(), sizeof(pixels));
    EXPECT_EQ(std::memcmp(kept.pixels.data(), pixels, sizeof(pixels)), 0);
    // Taken: nothing is kept until the next picture.
    EXPECT_FALSE(TakeKeptDragImage(kept));
    EXPECT_EQ(helper->InitializeFromBitmap(nullptr, &data), Hr::InvalidArgument);
    EXPECT_EQ(helper->Release(), 0u);
    // The data object lives on the stack, so no reference may remain: the count is back at its
    // initial 1.
    EXPECT_EQ(data.GetCount(), 1u);
}

TEST(DragImageTest, APictureOfAWindowKeepsTheWindowAndPoint)
{
    IDragSourceHelper* const helper = MakeHelper<IDragSourceHelper>();
    ASSERT_NE(helper, nullptr);
    // No window is created for this handle; the test only compares its value afterwards.
    const WindowHandle window{0x1234};
    const CPoint point{5, 6};
    EXPECT_EQ(helper->InitializeFromWindow(window, &point, nullptr), Hr::Ok);
    CKeptDragImage kept;
    ASSERT_TRUE(TakeKeptDragImage(kept));
    EXPECT_EQ(kept.window, window);
    EXPECT_EQ(kept.windowPoint, point);
    EXPECT_TRUE(kept.pixels.empty());
    EXPECT_EQ(helper->Release(), 0u);
}

TEST(DragImageTest, TheDropTargetSideAnswersWithoutShowingAnything)
{
    IDropTargetHelper* const helper = MakeHelper<IDropTargetHelper>();
    ASSERT_NE(helper, nullptr);
    const CPoint point{1, 1};
    EXPECT_EQ(helper->DragEnter(kNoWindow, nullptr, &point, 1), Hr::Ok);
    EXPECT_EQ(helper->DragOver(&point, 1), Hr::Ok);
    EXPECT_EQ(helper->Drop(nullptr, &point, 1), Hr::Ok);
    EXPECT_EQ(helper->Show(false), Hr::Ok);
    // The same object offers the drag source side.
    void* sourceSide = nullptr;
    EXPECT_EQ(helper->QueryInterface(IDragSourceHelper::kId, &sourceSide), Hr::Ok);
    // Gives back the reference QueryInterface added; without it the last release would return 1.
    static_cast<IDragSourceHelper*>(sourceSide)->Release();
    EXPECT_EQ(helper->Release(), 0u);
}

TEST(DragImageTest, OnlyTheHelperClassIsKnown)
{
    // Starts as its own address, which is not null, so the check after the call proves that a
    // failed creation cleared it.
    void* object = &object;
    const CInterfaceId kOtherClass{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(CoCreateInstance(kOtherClass, nullptr, kInProcessServer, IDragSourceHelper::kId,
                  &object),
        Hr::ClassNotRegistered);
    EXPECT_EQ(object, nullptr);
    // The class is known here but the interface is not one it offers, which is a different error
    // from an unknown class.
    EXPECT_EQ(CoCreateInstance(kDragDropHelperClassId, nullptr, kInProcessServer,
                  IDropTarget::kId, &object),
        Hr::NoInterface);
    EXPECT_EQ(object, nullptr);
    Testing::CCountedObject outer;
    EXPECT_EQ(CoCreateInstance(kDragDropHelperClassId, &outer, kInProcessServer,
                  IDragSourceHelper::kId, &object),
        Hr::NoAggregation);
    EXPECT_EQ(CoCreateInstance(kDragDropHelperClassId, nullptr, kInProcessServer,
                  IDragSourceHelper::kId, nullptr),
        Hr::Pointer);
}

} // namespace
} // namespace Platform
