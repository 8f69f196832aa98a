// Drawing through device contexts: cairo over a DIB selected in a memory context, viewport
// origins and clip regions carried both ways, bitmap views of cairo targets, detaching, and
// native drawing mixed with cairo's.
#include "Mirren/Graphics/AdaptedCairoSurface.h"

#include "Mirren/Graphics/Bitmap.h"
#include "Mirren/Graphics/BitmapFunctions.h"
#include "Mirren/Graphics/CairoBridge.h"
#include "Mirren/Graphics/GdiState.h"
#include "Platform/Brush.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Gdi.h"
#include "Platform/GdiRegion.h"
#include "Platform/Headless/Desktop.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace Mirren::Graphics
{
namespace
{

// A 16 x 16 32-bit DIB selected in a memory device context.
class CairoBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        dib = CreateDIBSectionBitmap(Core::C2DSize(16, 16), 32);
        dc = Platform::CreateCompatibleDC(Platform::kNoDc);
        previous = Platform::SelectObject(dc, dib);
    }
    void TearDown() override
    {
        Platform::SelectObject(dc, previous);
        Platform::DeleteDC(dc);
        Platform::DeleteObject(dib);
    }

    // Red, green and blue of a pixel, alpha left out.
    std::uint32_t Pixel(int x, int y) const
    {
        std::uint32_t word = 0;
        std::memcpy(&word, static_cast<const std::uint8_t*>(GetBitmapBits(dib)) + 4 * (16 * y + x),
                    4);
        return word & 0xFFFFFFu;
    }

    std::unique_ptr<IAdaptedDrawSurface> Open() const
    {
        return std::unique_ptr<IAdaptedDrawSurface>(CreateAdaptedDrawSurface(dc));
    }

    static void FillRectangle(IDrawSurface& surface, double x, double y, double w, double h)
    {
        surface.GetPath().Rectangle(x, y, w, h);
        surface.FillPath();
        surface.GetPath().Clear();
    }

    Platform::GdiHandle dib{};
    Platform::DcHandle dc{};
    Platform::GdiHandle previous{};
};

TEST_F(CairoBridgeTest, CairoDrawsIntoTheSelectedDIB)
{
    auto surface = Open();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(surface->GetInterface(kDeviceContextTypeId)),
              static_cast<std::uintptr_t>(dc));
    surface->GetSource().SetRGB(1.0, 0.0, 0.0);
    FillRectangle(*surface, 2.0, 3.0, 1.0, 1.0);
    surface->Flush();
    EXPECT_EQ(Pixel(2, 3), 0xFF0000u);
    EXPECT_EQ(Pixel(3, 3), 0u);
    // The target bitmap is the device context's DIB, left to it.
    const IBitmap* const view = static_cast<IBitmap*>(surface->GetInterface(kSurfaceBitmapTypeId));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetNativeHandle(), dib);
}

TEST_F(CairoBridgeTest, ViewportOriginMovesUserOriginAndIsLeftAtZero)
{
    Platform::SetViewportOrgEx(dc, 10, 20 - 8, nullptr);
    Platform::OffsetViewportOrgEx(dc, 0, 8, nullptr);
    auto surface = Open();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(GetViewportOrigin(dc), Core::C2DPoint(0, 0));
    // 16 pixels wide: (10, 20) lies below the bitmap, so draw at user (0, -10).
    surface->GetSource().SetRGB(0.0, 1.0, 0.0);
    FillRectangle(*surface, 0.0, -10.0, 1.0, 1.0);
    surface->Flush();
    EXPECT_EQ(Pixel(10, 10), 0x00FF00u);
}

TEST_F(CairoBridgeTest, EmptyClipRegionLeavesCairoUnclipped)
{
    const Platform::GdiHandle empty = Platform::CreateRectRgn(0, 0, 0, 0);
    Platform::SelectClipRgn(dc, empty);
    Platform::DeleteObject(empty);
    auto surface = Open();
    ASSERT_NE(surface, nullptr);
    surface->GetSource().SetRGB(0.0, 0.0, 1.0);
    surface->Paint();
    surface->Flush();
    EXPECT_EQ(Pixel(15, 15), 0x0000FFu);
}

TEST_F(CairoBridgeTest, ClipRegionOfTheDeviceContextClipsCairo)
{
    const Platform::GdiHandle region = Platform::CreateRectRgn(4, 4, 8, 8);
    Platform::SelectClipRgn(dc, region);
    Platform::DeleteObject(region);
    auto surface = Open();
    surface->GetSource().SetRGB(0.0, 0.0, 1.0);
    surface->Paint();
    surface->Flush();
    EXPECT_EQ(Pixel(5, 5), 0x0000FFu);
    EXPECT_EQ(Pixel(3, 5), 0u);
}

TEST_F(CairoBridgeTest, EmptyCairoClipLeavesTheDeviceContextsRegion)
{
    const Platform::GdiHandle region = Platform::CreateRectRgn(0, 0, 5, 5);
    Platform::SelectClipRgn(dc, region);
    auto surface = Open();
    cairo_t* const context = static_cast<cairo_t*>(surface->GetInterface(kCairoContextTypeId));
    cairo_rectangle(context, 0, 0, 0, 0);
    cairo_clip(context);
    ClipToGdiRegion(context, dc);
    Platform::GetClipRgn(dc, region);
    Platform::CRect box;
    Platform::GetRgnBox(region, box);
    EXPECT_EQ(box.right, 5);
    EXPECT_EQ(box.bottom, 5);
    Platform::DeleteObject(region);
}

// Only image surfaces have pixels to view: a recording surface gives no bitmap, an image without
// a device context a view of its own size, and a context over the selected DIB section a view of
// that DIB section.
TEST_F(CairoBridgeTest, BitmapViewsOfImageTargetsOnly)
{
    cairo_surface_t* const recording =
        cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    EXPECT_EQ(GetSurfaceBitmapAdapter(recording), nullptr);
    cairo_surface_destroy(recording);

    cairo_surface_t* const image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 5, 3);
    std::unique_ptr<IBitmap> imageView(GetSurfaceBitmapAdapter(image));
    ASSERT_NE(imageView, nullptr);
    EXPECT_EQ(imageView->GetSize(), Core::C2DSize(5, 3));
    imageView.reset();
    cairo_surface_destroy(image);

    cairo_t* const context = CreateCairoContextForDC(dc);
    ASSERT_NE(context, nullptr);
    std::unique_ptr<IBitmap> dibView(GetContextBitmapAdapter(context));
    ASSERT_NE(dibView, nullptr);
    EXPECT_EQ(dibView->GetNativeHandle(), dib);
    dibView.reset();
    cairo_destroy(context);
}

TEST_F(CairoBridgeTest, DetachGivesTheDeviceContextOnce)
{
    auto surface = Open();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->DetachNativeSurface(), dc);
    EXPECT_EQ(surface->DetachNativeSurface(), Platform::kNoDc);
    EXPECT_EQ(CreateAdaptedDrawSurface(Platform::kNoDc), nullptr);
}

TEST_F(CairoBridgeTest, NativeDrawingMixesWithCairo)
{
    auto surface = Open();
    ASSERT_NE(surface, nullptr);
    surface->GetSource().SetRGB(1.0, 0.0, 0.0);
    FillRectangle(*surface, 0.0, 0.0, 4.0, 4.0);

    // Native drawing in the surface's user space, clipped to the cairo clip.
    surface->GetTransform().Translate(8.0, 8.0);
    surface->GetPath().Rectangle(0.0, 0.0, 4.0, 4.0);
    surface->ClipWithPath();
    surface->GetPath().Clear();
    const auto native =
        static_cast<Platform::DcHandle>(reinterpret_cast<std::uintptr_t>(
            surface->GetInterface(kDeviceContextTypeId)));
    ASSERT_EQ(native, dc);
    surface->Flush();
    SaveDCState(native);
    cairo_t* const context = static_cast<cairo_t*>(surface->GetInterface(kCairoContextTypeId));
    OffsetViewportToCairoOrigin(context, native);
    ClipToGdiRegion(context, native);
    const Platform::GdiHandle brush = Platform::CreateSolidBrush(Platform::MakeRgb(0, 0, 255));
    Platform::FillRect(native, Platform::CRect{0, 0, 8, 8}, static_cast<std::uintptr_t>(brush));
    Platform::DeleteObject(brush);
    RestoreDCState(native);
    surface->MarkDirty();

    // Cairo's drawing after the native one sees the native pixels.
    surface->GetSource().SetRGBA(0.0, 1.0, 0.0, 1.0);
    surface->GetPath().Rectangle(3.0, 3.0, 1.0, 1.0);
    surface->FillPath();
    surface->Flush();
    EXPECT_EQ(Pixel(1, 1), 0xFF0000u);
    EXPECT_EQ(Pixel(9, 9), 0x0000FFu);
    EXPECT_EQ(Pixel(11, 11), 0x00FF00u);
    // Outside the cairo clip the native fill did not land.
    EXPECT_EQ(Pixel(13, 13), 0u);
    EXPECT_EQ(GetViewportOrigin(dc), Core::C2DPoint(0, 0));
}

} // namespace
} // namespace Mirren::Graphics
