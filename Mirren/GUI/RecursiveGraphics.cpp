// Painting a light widget's subtree: direct drawing with opaque children cut out of the parent's
// own drawing, or a group through an offscreen bitmap sized in device pixels.
#include "Mirren/GUI/RecursiveGraphics.h"

#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/SurfaceHelpers.h"
#include "Mirren/GUI/Widget.h"

#include <cmath>

namespace Mirren::GUI
{

namespace RecursiveGraphicsLocal
{

constexpr int kOffscreenBitsPerPixel = 32;

// Device pixels of a length in user units, halves rounded away from zero.
std::int32_t ToDevicePixels(std::int32_t length, double scale)
{
    // A length of 5 at scale 1.5 is 7.5 and becomes 8.
    return static_cast<std::int32_t>(std::round(length * scale));
}

// Clipping opaque children out at a fractional scale leaves seams along their edges.
bool IsWholeScale(const Geometry::XYCoordinates& scale)
{
    // A scale of 2 equals its truncated value; 1.5 truncates to 1 and is fractional. Both axes
    // must be whole.
    return scale.x == std::trunc(scale.x) && scale.y == std::trunc(scale.y);
}

} // namespace RecursiveGraphicsLocal

CLightWidget::CRecursiveGraphics::CRecursiveGraphics(CLightWidget& widget)
    : widget(widget), redrawCommand(this, &CRecursiveGraphics::OnWidgetRedraw)
{
    widget.redrawRectEvent.AddListener(redrawCommand);
}

CLightWidget::CRecursiveGraphics::~CRecursiveGraphics()
{
    // The command is a member bound to this object, so it must leave the widget's event before the
    // object goes.
    widget.redrawRectEvent.RemoveListener(redrawCommand);
}

// The bitmap is marked stale before the event is passed on, so a listener that paints at once gets
// new content.
void CLightWidget::CRecursiveGraphics::OnWidgetRedraw(const Core::C2DRectangle& rect)
{
    dirty = true;
    changedEvent.Notify(rect);
}

// Paints the widget directly when nothing has to be applied to the subtree as a whole. Buffering,
// an opacity the graphics did not take, or a special blend mode over children needs the finished
// picture first, so those cases go through the bitmap. A widget at opacity 0.5 with overlapping
// children would otherwise show them through one another.
void CLightWidget::CRecursiveGraphics::Draw(Graphics::IDrawSurface& surface)
{
    Graphics::I2DGraphics* const graphics = widget.GetGraphics();
    if (!widget.visible || graphics == nullptr)
        return;
    surface.SaveState();
    Graphics::ClipToRectangle(surface, Core::C2DRectangle(Core::C2DPoint(), graphics->GetSize()));
    const double opacity = widget.opacity;
    const bool hasChildren = !widget.children.empty();
    // A childless, unbuffered widget lets its graphics apply the opacity; otherwise the group does.
    bool isOpacityApplied = false;
    // On the other branch the graphics is set back to 1.0, since an earlier childless paint may
    // have left a lower value in it. Otherwise 0.5 would be applied by both the graphics and the
    // group, giving 0.25.
    if (!hasChildren && !buffered)
        isOpacityApplied = graphics->SetOpacity(opacity);
    else
        graphics->SetOpacity(1.0);
    const bool isSimpleBlend = widget.blendMode == Graphics::kDrawOpOver || !hasChildren;
    surface.GetSettings().SetBlendMode(static_cast<Graphics::BlendMode>(widget.blendMode));
    // At opacity 0.5 a childless widget whose graphics accepts the value is drawn directly; with
    // one child it goes through the bitmap. A group at opacity 0 is not painted at all.
    if (!buffered && (opacity >= 1.0 || isOpacityApplied) && isSimpleBlend)
        DrawContent(surface);
    else if (opacity > 0.0)
        DrawThroughBitmap(surface, opacity);
    surface.RestoreState();
}

// Works in two units: size is in user units, pixels in device pixels. A widget of 100 by 50 at
// scale 1.5 gets a bitmap of 150 by 75, so the group is as sharp as direct drawing.
void CLightWidget::CRecursiveGraphics::DrawThroughBitmap(Graphics::IDrawSurface& surface,
                                                         double opacity)
{
    const Core::C2DSize size = GetSize();
    Geometry::XYCoordinates scale = surface.GetDeviceScale();
    if (scale.x == 0.0 || scale.y == 0.0)
        scale = Geometry::XYCoordinates{1.0, 1.0};
    const Core::C2DSize pixels(RecursiveGraphicsLocal::ToDevicePixels(size.width, scale.x),
                               RecursiveGraphicsLocal::ToDevicePixels(size.height, scale.y));
    // A change of widget size or device scale makes the old bitmap useless. It is dropped before
    // the test for an empty size, so an empty widget keeps none.
    if (bitmap && bitmap->GetSize() != pixels)
        bitmap.reset();
    // Nothing to paint from, and the ratio of sizes below would divide by zero.
    if (pixels.width <= 0 || pixels.height <= 0)
        return;
    if (!bitmap)
    {
        // A new bitmap has no content yet, so even a buffered widget must paint it once.
        dirty = true;
        bitmap = std::make_unique<Graphics::CDIBBitmap>(
            pixels, RecursiveGraphicsLocal::kOffscreenBitsPerPixel);
    }
    // A buffered widget repaints its bitmap only after a redraw event. An unbuffered one keeps the
    // bitmap merely to reuse the allocation and repaints it at every call.
    if (dirty || !buffered)
    {
        // Translucent content does not cover every pixel, so the former picture would show through
        // if it stayed.
        if (widget.IsTranslucent())
            bitmap->Clear();
        // When the bitmap cannot be drawn into, its former content is painted and stays dirty.
        if (std::unique_ptr<Graphics::IDrawSurface> target{bitmap->OpenDrawSurface()})
        {
            // DrawContent works in user units, so the bitmap's surface gets the same scale as the
            // destination.
            target->GetTransform().Scale(scale.x, scale.y);
            DrawContent(*target);
            dirty = false;
        }
    }
    const Core::C2DSize bitmapSize = bitmap->GetSize();
    // A bitmap the system could not make has no pixels.
    if (bitmapSize.width <= 0 || bitmapSize.height <= 0)
        return;
    // Maps bitmap pixels back to user units. Using the real sizes absorbs the rounding: 5 units at
    // 1.5 make 8 pixels, and 5 / 8 = 0.625 fits them into exactly 5 units again.
    surface.GetTransform().Scale(static_cast<double>(size.width) / bitmapSize.width,
                                 static_cast<double>(size.height) / bitmapSize.height);
    surface.GetSource().SetBitmap(*bitmap, 0.0, 0.0, Graphics::kExtendNone,
                                  Graphics::kFilterBilinear);
    // The transform now counts in bitmap pixels, so the clip does too. The RestoreState in Draw
    // undoes both.
    Graphics::ClipToRectangle(surface, Core::C2DRectangle(Core::C2DPoint(), bitmapSize));
    if (opacity == 1.0)
        surface.Paint();
    else
        surface.PaintWithAlpha(opacity);
}

// Draws the widget's own graphics first and the children over it. The cut-outs for opaque children
// are confined to a saved state, because the children must paint into exactly those places.
void CLightWidget::CRecursiveGraphics::DrawContent(Graphics::IDrawSurface& surface)
{
    if (Graphics::I2DGraphics* const graphics = widget.GetGraphics())
    {
        surface.SaveState();
        ExcludeOpaqueChildren(surface, Core::C2DPoint(),
                              Core::C2DRectangle(Core::C2DPoint(), graphics->GetSize()));
        // A graphics wholly covered by opaque children is not drawn at all.
        if (!Graphics::IsClipEmpty(surface))
        {
            if (!RecursiveGraphicsLocal::IsWholeScale(surface.GetDeviceScale()))
            {
                // At a fractional scale the cut-outs serve only to find out whether everything is
                // covered. They are dropped and the graphics is drawn whole, with the children
                // covering it later. The second SaveState keeps the pair with the RestoreState
                // below.
                surface.RestoreState();
                surface.SaveState();
            }
            graphics->Draw(surface);
        }
        surface.RestoreState();
    }
    DrawChildren(surface);
}

// Children are painted in list order, so a later one covers an earlier one where they overlap.
void CLightWidget::CRecursiveGraphics::DrawChildren(Graphics::IDrawSurface& surface)
{
    // By index: the list is read afresh at each step.
    for (std::size_t i = 0; i < widget.children.size(); ++i)
    {
        ILightWidget* const child = widget.children[i]->GetObject();
        Graphics::I2DGraphics* const painter = child->GetRecursiveGraphics();
        if (!child->IsVisible() || painter == nullptr)
            continue;
        const Core::C2DPoint position = child->GetPosition();
        surface.SaveState();
        // Position and size are in the parent's coordinates, so the clip comes before the
        // translation that gives the child its own origin. A child wholly outside the present clip
        // is skipped.
        Graphics::ClipToRectangle(surface, Core::C2DRectangle(position, child->GetSize()));
        if (!Graphics::IsClipEmpty(surface))
        {
            surface.GetTransform().Translate(position.x, position.y);
            painter->Draw(surface);
        }
        surface.RestoreState();
    }
}

// Walks down the subtree together with ExcludeOpaqueArea without moving the surface's transform,
// so origin carries this widget's place in the coordinates of the surface. The walk stops once
// nothing is left to cut.
void CLightWidget::CRecursiveGraphics::ExcludeOpaqueChildren(Graphics::IDrawSurface& surface,
                                                             const Core::C2DPoint& origin,
                                                             const Core::C2DRectangle& area)
{
    for (std::size_t i = 0; i < widget.children.size(); ++i)
    {
        if (Graphics::IsClipEmpty(surface))
            return;
        ILightWidget* const child = widget.children[i]->GetObject();
        Graphics::I2DGraphics* const painter = child->GetRecursiveGraphics();
        if (!child->IsVisible() || painter == nullptr)
            continue;
        // Offsets add up on the way down: a parent at (10, 10) and a child at (5, 0) give (15,
        // 10).
        Core::C2DPoint childOrigin = origin;
        childOrigin += child->GetPosition();
        painter->ExcludeOpaqueArea(surface, childOrigin, area);
    }
}

void CLightWidget::CRecursiveGraphics::ExcludeOpaqueArea(Graphics::IDrawSurface& surface,
                                                         const Core::C2DPoint& origin,
                                                         const Core::C2DRectangle& area)
{
    Graphics::I2DGraphics* const graphics = widget.GetGraphics();
    // A widget that blends with its background lets it show, so neither it nor its children may
    // cut anything out of what lies behind.
    if (!widget.visible || widget.opacity != 1.0 || widget.blendMode != Graphics::kDrawOpOver ||
        graphics == nullptr)
        return;
    graphics->ExcludeOpaqueArea(surface, origin, area);
    // An opaque graphics has cut its whole area, its children's included.
    if (!graphics->IsTransparent())
        return;
    // Children are painted only inside their parent, so they may cut only there. With a graphics
    // from x = 10 to 60, a child reaching to 80 cuts no farther than 60.
    const Core::C2DRectangle covered =
        Core::Intersection(Core::C2DRectangle(origin, graphics->GetSize()), area);
    if (covered.width > 0 && covered.height > 0)
        ExcludeOpaqueChildren(surface, origin, covered);
}

// The point is in this widget's coordinates. The answer is only whether something was hit, so the
// order of the tests does not affect it.
bool CLightWidget::CRecursiveGraphics::HitTest(const Core::C2DPoint& point)
{
    Graphics::I2DGraphics* const graphics = widget.GetGraphics();
    if (graphics != nullptr && graphics->HitTest(point))
        return true;
    for (std::size_t i = 0; i < widget.children.size(); ++i)
    {
        ILightWidget* const child = widget.children[i]->GetObject();
        Graphics::I2DGraphics* const painter = child->GetRecursiveGraphics();
        const Core::C2DPoint position = child->GetPosition();
        if (painter != nullptr &&
            painter->HitTest(Core::C2DPoint(point.x - position.x, point.y - position.y)))
            return true;
    }
    return false;
}

// False means the opacity was not taken, nothing is stored, and the caller must apply it to the
// finished picture, as Draw does. An unbuffered widget can take it only when childless, by handing
// it to its graphics.
bool CLightWidget::CRecursiveGraphics::SetOpacity(double alpha)
{
    if (!buffered)
    {
        Graphics::I2DGraphics* const graphics = widget.GetGraphics();
        if (!widget.children.empty() || graphics == nullptr || !graphics->SetOpacity(alpha))
            return false;
    }
    // A buffered widget's bitmap holds the content at full opacity and the value is applied when
    // it is painted, so the bitmap stays valid.
    widget.opacity = alpha;
    return true;
}

Core::TIArgEventProvider<const Core::C2DRectangle&>&
CLightWidget::CRecursiveGraphics::GetRedrawEvents()
{
    return changedEvent;
}

// Without a graphics the widget has nothing of its own to cover the background. Children are not
// considered, even when they would cover it.
bool CLightWidget::CRecursiveGraphics::IsTransparent()
{
    Graphics::I2DGraphics* const graphics = widget.GetGraphics();
    return graphics == nullptr || graphics->IsTransparent();
}

// Each child's painter passes the factor on in turn, so it reaches the whole subtree. The bitmap
// needs no change here, since its size is compared with the surface's device scale at the next
// paint.
void CLightWidget::CRecursiveGraphics::SetScaleFactor(double scale)
{
    if (Graphics::I2DGraphics* const graphics = widget.GetGraphics())
        graphics->SetScaleFactor(scale);
    for (std::size_t i = 0; i < widget.children.size(); ++i)
    {
        ILightWidget* const child = widget.children[i]->GetObject();
        if (Graphics::I2DGraphics* const painter = child->GetRecursiveGraphics())
            painter->SetScaleFactor(scale);
    }
}

Core::C2DSize CLightWidget::CRecursiveGraphics::GetSize() const
{
    return widget.GetSize();
}

// The choice is made at the moment of the call: the graphics' own events when there is one,
// otherwise the widget's.
Core::IEventProvider& CLightWidget::CRecursiveGraphics::GetSizeEvents()
{
    Graphics::I2DGraphics* const graphics = widget.GetGraphics();
    return graphics != nullptr ? graphics->GetSizeEvents() : widget.sizeChangedEvent;
}

void CLightWidget::CRecursiveGraphics::SetSize(const Core::C2DSize& size)
{
    widget.SetSize(size);
}

void CLightWidget::CRecursiveGraphics::SetBuffered(bool isBuffered)
{
    if (isBuffered == buffered)
        return;
    // Turning buffering off frees the bitmap. Turning it on needs no dirty mark, because a missing
    // bitmap is made and marked at the next paint.
    buffered = isBuffered;
    if (!buffered)
        bitmap.reset();
}

// Empty when no bitmap is held. A bitmap kept by an unbuffered widget for group painting counts as
// well.
Core::C2DSize CLightWidget::CRecursiveGraphics::GetCacheSize() const
{
    return bitmap ? bitmap->GetSize() : Core::C2DSize();
}

// ---- the widget's painting operations ----

Graphics::I2DGraphics* CLightWidget::GetRecursiveGraphics()
{
    return recursiveGraphics.get();
}

Graphics::I2DGraphics* CLightWidget::GetRecursiveGraphics() const
{
    return recursiveGraphics.get();
}

void CLightWidget::SetBuffered(bool isBuffered)
{
    recursiveGraphics->SetBuffered(isBuffered);
}

bool CLightWidget::IsBuffered() const
{
    return recursiveGraphics->IsBuffered();
}

// Takes over the new window's scale only when the widget has really changed windows. A window
// without a native handle is passed over, and the subtree keeps its former factor.
void CLightWidget::ApplyWindowScaleFactor(IWidget* oldWindow)
{
    IWidget* const newWindow = GetParentWidget();
    if (newWindow == oldWindow || newWindow == nullptr ||
        newWindow->GetNativeHandle() == Platform::WindowHandle{})
        return;
    recursiveGraphics->SetScaleFactor(newWindow->GetScaleFactor());
}

} // namespace Mirren::GUI
