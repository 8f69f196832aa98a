// Drawing one windowed widget with its opacity.
#include "Mirren/GUI/WidgetDrawer.h"

#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/AdaptedCairoSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/SurfaceHelpers.h"
#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/WindowedWidgetBase.h"
#include "Platform/DeviceContext.h"
#include "Platform/Gdi.h"
#include "Platform/Messages.h"
#include "Platform/GdiRegion.h"
#include "Platform/Styles.h"
#include "Platform/MessageQueue.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

namespace WidgetDrawerDetail
{

// At this alpha blending would change nothing, so Draw skips the offscreen.
constexpr int kOpaqueAlpha = 255;
// The hit-test answer of a point on a border that does not resize (HTERROR).
constexpr long kHitTestError = -2;
// GetClipRgn's answer when the context has a clip region.
constexpr int kHasClipRegion = 1;

// A screen point packed as the hit-test message carries it: x in the low word, y in the high.
Platform::LParam PackScreenPoint(const Platform::CPoint& point)
{
    // Each coordinate is cut to 16 signed bits and then made unsigned, so a negative one (a
    // monitor left of or above the primary) does not spill into the other word: x = -5, y = 10
    // gives 0xFFFB and 0x000A, packed as 0x000AFFFB.
    const auto low = static_cast<std::uint16_t>(static_cast<std::int16_t>(point.x));
    const auto high = static_cast<std::uint16_t>(static_cast<std::int16_t>(point.y));
    return static_cast<Platform::LParam>((static_cast<std::uint32_t>(high) << 16) | low);
}

// Gives the memory context the clip of dc, moved into its coordinates.
void CopyClip(Platform::DcHandle dc, Platform::DcHandle memory)
{
    // GetClipRgn only writes into a region that already exists, so an empty one is made first.
    const Platform::GdiHandle region = Platform::CreateRectRgn(0, 0, 0, 0);
    if (region == Platform::kNoGdiObject)
        return;
    if (Platform::GetClipRgn(dc, region) == kHasClipRegion)
    {
        // A clip region is kept in device coordinates, while the memory context starts at 0, 0.
        // With dc's viewport origin at (30, 20), a clip that begins at (30, 20) has to begin at
        // (0, 0) here.
        Platform::CPoint origin;
        if (Platform::GetViewportOrgEx(dc, &origin))
            Platform::OffsetRgn(region, -origin.x, -origin.y);
        Platform::SelectClipRgn(memory, region);
    }
    // SelectClipRgn works with a copy, so the region is still owned here and must be deleted.
    Platform::DeleteObject(region);
}

} // namespace WidgetDrawerDetail

CWidgetDrawer::CWidgetDrawer(CWidgetBase& widget, std::int32_t mode)
    : widget(widget), opacityListener(this, &CWidgetDrawer::OnOpacityChanged), mode(mode)
{
    widget.GetOpacityEvents().AddListener(opacityListener);
}

CWidgetDrawer::~CWidgetDrawer()
{
    // The listener points back at this drawer; left registered, it would be called after the
    // drawer is gone.
    widget.GetOpacityEvents().RemoveListener(opacityListener);
}

void CWidgetDrawer::OnOpacityChanged()
{
    // The test is exact, unlike the rounded one in Draw: at 0.999 Draw already paints directly
    // (alpha 255), yet the offscreen stays until the opacity is 1.
    if (widget.GetOpacity() == 1.0f)
        offscreen.reset();
}

void CWidgetDrawer::Draw(Platform::DcHandle dc)
{
    if (!widget.IsVisible())
        return;
    Platform::CRect rect;
    Platform::GetWindowRect(widget.GetNativeHandle(), rect);
    const std::int32_t width = rect.GetWidth();
    const std::int32_t height = rect.GetHeight();
    // The saved state takes back the clip set below and whatever state PaintContent leaves in the
    // context.
    const int saved = Platform::SaveDC(dc);
    Platform::IntersectClipRect(dc, 0, 0, width, height);
    // Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
    const int alpha = static_cast<int>(widget.GetOpacity() * 255.0 + 0.5);
    if (alpha == WidgetDrawerDetail::kOpaqueAlpha || widget.PassOpacityToGraphics())
        widget.PaintContent(dc);
    else
        DrawThroughOffscreen(dc, width, height, alpha);
    Platform::RestoreDC(dc, saved);
}

void CWidgetDrawer::DrawThroughOffscreen(Platform::DcHandle dc, std::int32_t width,
                                         std::int32_t height, int alpha)
{
    const Core::C2DSize size(width, height);
    // The offscreen is reused while the size stays the same; after a resize it would no longer
    // match the area blended below.
    if (offscreen != nullptr && offscreen->GetSize() != size)
        offscreen.reset();
    if (offscreen == nullptr)
        offscreen = std::make_unique<Graphics::CDIBBitmap>(size, 32);
    // A reused bitmap still holds the previous paint, which would show through wherever the widget
    // paints nothing.
    offscreen->Clear();

    const Platform::DcHandle memory = Platform::CreateCompatibleDC(dc);
    const Platform::GdiHandle previous =
        Platform::SelectObject(memory, offscreen->GetNativeHandle());
    WidgetDrawerDetail::CopyClip(dc, memory);
    widget.PaintContent(memory);
    // The bitmap leaves the memory context before that is deleted, and before the offscreen is
    // used as the source of the blend.
    Platform::SelectObject(memory, previous);
    Platform::DeleteDC(memory);

    std::unique_ptr<Graphics::IAdaptedDrawSurface> surface(Graphics::CreateAdaptedDrawSurface(dc));
    if (surface == nullptr)
        return;
    Graphics::PaintBitmapWithAlpha(*surface, *offscreen, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0),
                                   size, alpha);
    // The surface lets go of dc before the unique_ptr destroys it, since the caller goes on using
    // dc: Draw still restores its state.
    surface->DetachNativeSurface();
}

bool CWidgetDrawer::HitTest(const Core::C2DPoint& point)
{
    const Platform::WindowHandle window = widget.GetNativeHandle();
    if (window == Platform::kNoWindow)
        return false;
    // The point goes from logical to physical client pixels first and to the screen second,
    // because the hit-test message carries physical screen coordinates.
    const Core::C2DPoint physical = LogicalToPhysical(window, point);
    Platform::CPoint screen{physical.x, physical.y};
    Platform::ClientToScreen(window, screen);
    const auto answer = static_cast<long>(Platform::SendMessage(
        window, Platform::Msg::NcHitTest, 0, WidgetDrawerDetail::PackScreenPoint(screen)));
    // Other answers, such as the client area, a caption or a sizing border, count as a hit.
    return answer != WidgetDrawerDetail::kHitTestError &&
           answer != Platform::HitTest::Transparent && answer != Platform::HitTest::Nowhere;
}

} // namespace Mirren::GUI
