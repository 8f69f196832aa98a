// The draw surface over one cairo context.
#include "Mirren/Graphics/CairoDrawSurface.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Graphics/Bitmap.h"
#include "Mirren/Graphics/CairoBridge.h"
#include "Mirren/Graphics/CairoPatterns.h"
#include "Mirren/Graphics/Font.h"
#include "Mirren/Graphics/FontConversion.h"
#include "Mirren/Graphics/FontDescription.h"
#include "Platform/Font.h"
#include "Platform/FontFallback.h"
#include "Platform/GdiTypes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Mirren::Graphics
{
namespace
{

// Forwards drawing calls to one cairo context, which holds the source, path, clip, matrix, font
// and options. The mask pattern is kept beside it, because cairo has no current mask, and is used
// by PaintWithMask. Stroking, filling and clipping keep the path, so a caller clears it before
// building an unrelated one. The font setters meet in ApplyFont, which selects the face first and
// then sets the antialias mode. Cairo errors stay on the context and silence later drawing, so
// several methods guard against causing them.
const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// The target's device scale with 0 read as 1 (an unset scale).
void GetTargetScale(cairo_surface_t* target, double& sx, double& sy)
{
    // These values stand when there is no target.
    sx = 1.0;
    sy = 1.0;
    if (target != nullptr)
        cairo_surface_get_device_scale(target, &sx, &sy);
    // SnapToDevicePixel divides by both factors, so neither may be zero.
    if (sx == 0.0)
        sx = 1.0;
    if (sy == 0.0)
        sy = 1.0;
}

// The cairo antialias of a font description's quality; false for an unknown quality.
bool AntialiasOfQuality(int quality, cairo_antialias_t& antialias)
{
    switch (quality)
    {
    case kFontQualityDefault:
    case kFontQualityClearType:
        antialias = CAIRO_ANTIALIAS_SUBPIXEL;
        return true;
    case kFontQualityAntialiased:
        antialias = CAIRO_ANTIALIAS_GRAY;
        return true;
    case kFontQualityNonAntialiased:
        antialias = CAIRO_ANTIALIAS_NONE;
        return true;
    default:
        // The output is left untouched, and ApplyFont then keeps the font options as they are.
        return false;
    }
}

} // namespace

// The surface takes its own reference on the context, so the creator keeps its reference and must
// release it, as CCairoBitmap::OpenDrawSurface does.
CairoDrawSurface::CairoDrawSurface(cairo_t* context)
    : context(cairo_reference(context)), path(context),
      maskSelector(std::make_unique<CairoMaskPatternSelector>(*this)),
      sourceSelector(std::make_unique<CairoSourcePatternSelector>(context))
{
}

CairoDrawSurface::~CairoDrawSurface()
{
    cairo_destroy(context);
    // Setting null releases the held mask pattern. The bitmap view goes next, so a pointer
    // obtained from GetInterface is not valid beyond this object's life.
    SetMaskPattern(nullptr);
    targetBitmap.reset();
    sourceSelector.reset();
}

const void* CairoDrawSurface::GetInterface(const char* id) const
{
    return const_cast<CairoDrawSurface*>(this)->GetInterface(id);
}

// What the returned pointer means depends on the id: the cairo context, a device context handle or
// a bitmap view. The context and the view stay owned by this surface, so the caller must not
// release them. Null and unknown ids give null.
void* CairoDrawSurface::GetInterface(const char* id)
{
    if (id == nullptr)
        return nullptr;
    if (Core::StringEquals(id, kCairoContextTypeId))
        return context;
    // The handle's value is carried in the pointer itself; it is not an address to read through.
    if (Core::StringEquals(id, kDeviceContextTypeId))
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(GetCairoTargetDC(context)));
    if (Core::StringEquals(id, kSurfaceBitmapTypeId))
    {
        // A failed view is tried again on the next request.
        if (!targetBitmap)
            targetBitmap.reset(GetContextBitmapAdapter(context));
        // The view is made once and reused, so repeated requests return the same object.
        return targetBitmap.get();
    }
    return nullptr;
}

IDrawPatternSelect& CairoDrawSurface::GetSource()
{
    return *sourceSelector;
}

IDrawPatternSelect& CairoDrawSurface::GetMask()
{
    return *maskSelector;
}

void CairoDrawSurface::Paint()
{
    cairo_paint(context);
}

void CairoDrawSurface::PaintWithAlpha(double alpha)
{
    cairo_paint_with_alpha(context, alpha);
}

void CairoDrawSurface::PaintWithMask()
{
    // cairo_mask with a null pattern would put the context in error; without a mask the source is
    // painted at full strength.
    if (mask != nullptr)
        cairo_mask(context, mask);
    else
        cairo_paint(context);
}

void CairoDrawSurface::StrokePath()
{
    // The preserving call keeps the path, so the same outline can be filled and then stroked.
    cairo_stroke_preserve(context);
}

void CairoDrawSurface::FillPath()
{
    cairo_fill_preserve(context);
}

void CairoDrawSurface::ClipWithPath()
{
    // A new clip is intersected with the current one and can only shrink it. Restoring an earlier
    // saved state brings the wider clip back.
    cairo_clip_preserve(context);
}

void CairoDrawSurface::WriteText(const char* text)
{
    Platform::ShowText(context, TextOrEmpty(text));
}

void CairoDrawSurface::SaveState()
{
    // The mask is a field of this object and not part of cairo's saved state: one set after
    // SaveState is still there after RestoreState.
    cairo_save(context);
}

void CairoDrawSurface::RestoreState()
{
    // Each restore needs an earlier matching save; an unmatched one puts the context in error.
    cairo_restore(context);
}

void CairoDrawSurface::PushGroup()
{
    // Drawing goes to a temporary surface until PopGroup. Cairo also saves its state here and
    // restores it on the pop, so settings changed inside the group do not outlast it.
    cairo_push_group(context);
}

IDrawPattern* CairoDrawSurface::PopGroup()
{
    // Without an open group cairo would put the context in error for good, and every later
    // drawing call would be ignored; the group target is the surface's own target then.
    if (cairo_get_group_target(context) == cairo_get_target(context))
        return nullptr;
    cairo_pattern_t* const group = cairo_pop_group(context);
    IDrawPattern* result = nullptr;
    // A failed pop yields a pattern in an error state, hence the status check besides the null
    // check.
    if (group != nullptr && cairo_pattern_status(group) == CAIRO_STATUS_SUCCESS)
        result = new CairoPattern(*this, group);
    // Releases the reference that cairo_pop_group gave, on success and failure alike, so the
    // wrapper must hold its own.
    cairo_pattern_destroy(group);
    return result;
}

void CairoDrawSurface::ShowPage()
{
    cairo_show_page(context);
}

void CairoDrawSurface::Flush()
{
    if (cairo_surface_t* const target = cairo_get_target(context))
        cairo_surface_flush(target);
}

// Needed after pixels were written directly, so that cairo drops what it cached of them; Flush
// belongs before such access.
void CairoDrawSurface::MarkDirty()
{
    if (cairo_surface_t* const target = cairo_get_target(context))
        cairo_surface_mark_dirty(target);
}

Geometry::XYCoordinates CairoDrawSurface::GetDeviceScale()
{
    Geometry::XYCoordinates scale;
    cairo_surface_t* const target = cairo_get_target(context);
    if (target == nullptr)
        return scale;
    scale.x = 1.0;
    scale.y = 1.0;
    // A distance ignores the matrix's translation, so only its scaling counts. A matrix scale of 2
    // on a target with device scale 1.5 gives 3.
    cairo_user_to_device_distance(context, &scale.x, &scale.y);
    double sx = 1.0;
    double sy = 1.0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    scale.x *= sx;
    scale.y *= sy;
    return scale;
}

// Converts the point to target pixels, rounds it, and takes the same steps back in reverse order.
// With an identity matrix, device scale 2 and offset 0, x = 10.3 becomes 20.6, rounds to 21 and
// returns as 10.5.
void CairoDrawSurface::SnapToDevicePixel(double& x, double& y)
{
    cairo_user_to_device(context, &x, &y);
    cairo_surface_t* const target = cairo_get_target(context);
    double sx = 1.0;
    double sy = 1.0;
    GetTargetScale(target, sx, sy);
    double ox = 0.0;
    double oy = 0.0;
    if (target != nullptr)
        cairo_surface_get_device_offset(target, &ox, &oy);
    // Device pixels of the target: its scale and offset apply after the context's matrix.
    x = std::round(sx * x + ox);
    y = std::round(sy * y + oy);
    x = (x - ox) / sx;
    y = (y - oy) / sy;
    cairo_device_to_user(context, &x, &y);
}

void CairoDrawSurface::SetAntialias(AntialiasMode mode)
{
    // The value is passed on unchanged, so the enum must keep cairo's numbering. The same holds
    // for the blend mode, fill rule, line cap, line join, font slant and font weight casts.
    cairo_set_antialias(context, static_cast<cairo_antialias_t>(mode));
}

void CairoDrawSurface::SetBlendMode(BlendMode mode)
{
    cairo_set_operator(context, static_cast<cairo_operator_t>(mode));
}

void CairoDrawSurface::SetFillRule(FillRule rule)
{
    cairo_set_fill_rule(context, static_cast<cairo_fill_rule_t>(rule));
}

void CairoDrawSurface::SetTolerance(double tolerance)
{
    cairo_set_tolerance(context, tolerance);
}

void CairoDrawSurface::SetLineWidth(double width)
{
    cairo_set_line_width(context, width);
}

void CairoDrawSurface::SetLineCap(LineCap cap)
{
    cairo_set_line_cap(context, static_cast<cairo_line_cap_t>(cap));
}

void CairoDrawSurface::SetLineJoin(LineJoin join)
{
    cairo_set_line_join(context, static_cast<cairo_line_join_t>(join));
}

// A negative count is clamped to 0, which gives solid lines. The lengths are not checked here:
// cairo puts the context in error when one is negative or all are zero.
void CairoDrawSurface::SetDash(const double* dashes, int count, double offset)
{
    // A count without lengths would make cairo read nothing valid; it turns dashing off.
    cairo_set_dash(context, dashes, dashes != nullptr ? std::max(count, 0) : 0, offset);
}

// Later transforms act inside earlier ones, so order matters. Translate(10, 0) then Scale(2, 2)
// takes x = 3 to 16; the reverse order takes it to 26.
void CairoDrawSurface::Translate(double x, double y)
{
    cairo_translate(context, x, y);
}

void CairoDrawSurface::Scale(double sx, double sy)
{
    cairo_scale(context, sx, sy);
}

void CairoDrawSurface::Rotate(double degrees)
{
    // fmod keeps the sign, so a negative remainder is lifted by a full turn: -90 becomes 270,
    // while 450 becomes 90. An infinite angle gives NaN.
    double turn = std::fmod(degrees, 360.0);
    if (!(turn >= 0.0))
        turn += 360.0;
    // NaN fails every comparison and stays NaN: no rotation then, as for a whole turn.
    if (std::isnan(turn) || turn == 0.0)
        return;
    cairo_matrix_t matrix;
    // Quarter turns are exact, free of the sine and cosine's rounding.
    if (turn == 90.0)
        cairo_matrix_init(&matrix, 0.0, 1.0, -1.0, 0.0, 0.0, 0.0);
    else if (turn == 180.0)
        cairo_matrix_init(&matrix, -1.0, 0.0, 0.0, -1.0, 0.0, 0.0);
    else if (turn == 270.0)
        cairo_matrix_init(&matrix, 0.0, -1.0, 1.0, 0.0, 0.0, 0.0);
    else
        cairo_matrix_init_rotate(&matrix, turn * kRadiansPerDegree);
    // The turn is applied before the existing matrix. At 90 degrees (1, 0) goes to (0, 1), which
    // is clockwise where y points down.
    cairo_transform(context, &matrix);
}

Geometry::Rectangle<double> CairoDrawSurface::GetClipExtents() const
{
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    cairo_clip_extents(context, &x1, &y1, &x2, &y2);
    // Cairo returns two corners, the rectangle wants origin and size: (10, 20) to (40, 60) becomes
    // size 30 x 40. It bounds the clip, which may itself have another shape.
    return {{x1, y1}, {x2 - x1, y2 - y1}};
}

Containers::IConstIterator<Geometry::Rectangle<double>>* CairoDrawSurface::GetClipRectangles() const
{
    cairo_rectangle_list_t* const list = cairo_copy_clip_rectangle_list(context);
    if (list == nullptr)
        return nullptr;
    // Cairo reports an error status when the clip cannot be expressed as rectangles in user space,
    // so null does not mean an empty clip. The error list must be destroyed too.
    if (list->status != CAIRO_STATUS_SUCCESS)
    {
        cairo_rectangle_list_destroy(list);
        return nullptr;
    }
    // The list is handed to the iterator and not destroyed here.
    return new CairoRectanglesIterator(list);
}

bool CairoDrawSurface::IsInClip(double x, double y) const
{
    return cairo_in_clip(context, x, y) != 0;
}

Geometry::Rectangle<double> CairoDrawSurface::GetTextExtents(const char* text, TextExtentMode mode)
{
    cairo_text_extents_t ink;
    Platform::GetTextExtents(context, TextOrEmpty(text), ink);
    Geometry::Rectangle<double> box;
    // The box covers the pen position as well as ink to its left. A bearing of -2 with advance 10
    // gives origin -2 and width 12; a bearing of 3 gives origin 0 and width 10.
    box.origin.x = std::min(ink.x_bearing, 0.0);
    box.size.x = std::max(-ink.x_bearing, 0.0) + ink.x_advance;
    box.origin.y = ink.y_bearing;
    box.size.y = ink.height;
    if (mode == kTextAsTypographicLine)
    {
        // The font's own line replaces the ink height, so the height does not depend on the
        // letters. Ascent 12 and descent 4 give y = -12 and height 16, with the baseline at 0.
        cairo_font_extents_t line;
        cairo_scaled_font_extents(cairo_get_scaled_font(context), &line);
        box.origin.y = -line.ascent;
        box.size.y = line.ascent + line.descent;
    }
    return box;
}

Geometry::XYCoordinates CairoDrawSurface::GetTextSize(const char* text, TextExtentMode mode)
{
    return GetFont().GetTextExtents(text, mode).size;
}

void CairoDrawSurface::SelectFontFace(const char* family, FontSlant slant, FontWeight weight)
{
    cairo_select_font_face(context, TextOrEmpty(family), static_cast<cairo_font_slant_t>(slant),
                           static_cast<cairo_font_weight_t>(weight));
}

void CairoDrawSurface::SetFontSize(double size)
{
    cairo_set_font_size(context, size);
}

void CairoDrawSurface::SetFontFace(Platform::GdiHandle font)
{
    if (font == Platform::kNoGdiObject)
    {
        // A null face returns cairo to its default font; the font options stay as they were.
        cairo_set_font_face(context, nullptr);
        return;
    }
    // The handle's own description gives the quality, as for a framework font.
    CFontDescription description;
    // When the handle cannot be described, the current font stays selected.
    if (!GetFontDescription(font, description))
        return;
    ApplyFont(font, description);
}

void CairoDrawSurface::SetFont(const IFont* font)
{
    if (font == nullptr)
    {
        SetFontFace(Platform::kNoGdiObject);
        return;
    }
    ApplyFont(font->GetHandle(), font->GetDescription());
}

void CairoDrawSurface::ApplyFont(Platform::GdiHandle font, const IFontDescription& description)
{
    if (font != Platform::kNoGdiObject)
    {
        // If the selection fails, the options are left alone too, so the new quality is not
        // applied to the old font.
        if (!Platform::SelectFontIntoCairo(font, context))
            return;
    }
    else
    {
        // Without a handle the face is chosen by name, with only two weights: 400 is normal, 500
        // already bold.
        SelectFontFace(description.GetFace(),
                       description.IsItalic() ? kFontSlantItalic : kFontSlantNormal,
                       description.GetWeight() > 400 ? kFontWeightBold : kFontWeightNormal);
    }
    // Selecting a window-system font sets options of its own; the description's quality decides
    // the antialias over them.
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
    if (!AntialiasOfQuality(description.GetQuality(), antialias))
        return;
    cairo_font_options_t* const options = cairo_font_options_create();
    // Starting from the context's current options changes the antialias mode alone and keeps the
    // other settings. Cairo copies them on setting, so the temporary object can be destroyed.
    cairo_get_font_options(context, options);
    cairo_font_options_set_antialias(options, antialias);
    cairo_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

void CairoDrawSurface::SetMaskPattern(cairo_pattern_t* pattern)
{
    // The new pattern is referenced before the old one is released. Setting the same pattern again
    // could otherwise free it while it is still needed.
    if (pattern != nullptr)
        cairo_pattern_reference(pattern);
    if (mask != nullptr)
        cairo_pattern_destroy(mask);
    mask = pattern;
}

} // namespace Mirren::Graphics
