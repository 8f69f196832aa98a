// The system icons: a red disc with a cross, a blue disc with a question mark, a yellow triangle
// with an exclamation mark and a blue disc with an "i", drawn once with cairo.
#include "Platform/Icon.h"

#include "Platform/DeviceContext.h"

#include <cairo.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace Platform
{

namespace
{

// Encodes a system icon id in a handle and turns that handle back into a cached picture. LoadIcon
// builds the handle by arithmetic alone and paints nothing. DrawIcon and DestroyIcon both go
// through GetSystemPicture, which checks the handle, paints the picture when it is first asked for
// and keeps it in a static table under a mutex. DrawIcon then uses that surface as the source for
// one paint on the target context.
constexpr double kCentre = kIconSide / 2.0;
// With a side of 32 the centre is 16 and the radius 15, so one pixel stays free between the disc
// and each edge.
constexpr double kDiscRadius = kIconSide / 2.0 - 1.0;
constexpr double kStrokeWidth = 3.0;
// Handles of the system icons: a value no other handle takes (their ids with a tag).
constexpr std::uint64_t kSystemIconTag = 0x1C0Eull << 32;

constexpr ColorRef kErrorColor = MakeRgb(204, 26, 26);
constexpr ColorRef kNoticeColor = MakeRgb(38, 89, 204);
constexpr ColorRef kWarningColor = MakeRgb(242, 191, 26);

using SurfacePointer = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

void SetColor(cairo_t* context, ColorRef color)
{
    // Cairo wants each channel as a fraction from 0 to 1: 204 becomes 0.8.
    cairo_set_source_rgb(context, GetRedValue(color) / 255.0, GetGreenValue(color) / 255.0,
        GetBlueValue(color) / 255.0);
}

void DrawDisc(cairo_t* context, ColorRef color)
{
    cairo_arc(context, kCentre, kCentre, kDiscRadius, 0.0, 2.0 * M_PI);
    SetColor(context, color);
    cairo_fill(context);
}

void DrawDot(cairo_t* context, double y)
{
    // The radius comes to 2, which makes the dot 4 across, slightly wider than the stroke it goes
    // with.
    cairo_arc(context, kCentre, y, kStrokeWidth / 2.0 + 0.5, 0.0, 2.0 * M_PI);
    cairo_fill(context);
}

void DrawStroke(cairo_t* context, double x1, double y1, double x2, double y2)
{
    cairo_move_to(context, x1, y1);
    cairo_line_to(context, x2, y2);
    cairo_stroke(context);
}

void DrawPicture(cairo_t* context, std::uintptr_t id)
{
    cairo_set_line_width(context, kStrokeWidth);
    switch (id)
    {
    case Idi::Hand:
        DrawDisc(context, kErrorColor);
        cairo_set_source_rgb(context, 1.0, 1.0, 1.0);
        DrawStroke(context, 10, 10, 22, 22);
        DrawStroke(context, 22, 10, 10, 22);
        break;
    case Idi::Question:
        DrawDisc(context, kNoticeColor);
        cairo_set_source_rgb(context, 1.0, 1.0, 1.0);
        // With y pointing down the angles grow clockwise: the hook starts at (11, 12), passes over
        // the top and the right side and ends at (16, 17), from where the line runs down to 20.
        cairo_arc(context, kCentre, 12, 5, -M_PI, M_PI / 2.0);
        cairo_line_to(context, kCentre, 20);
        cairo_stroke(context);
        DrawDot(context, 24);
        break;
    case Idi::Exclamation:
        cairo_move_to(context, kCentre, 2);
        cairo_line_to(context, kIconSide - 1, kIconSide - 3);
        cairo_line_to(context, 1, kIconSide - 3);
        cairo_close_path(context);
        SetColor(context, kWarningColor);
        cairo_fill(context);
        cairo_set_source_rgb(context, 0.0, 0.0, 0.0);
        DrawStroke(context, kCentre, 11, kCentre, 20);
        DrawDot(context, 24);
        break;
    // Asterisk ends up here, as GetSystemPicture lets no id through but the four.
    default:
        DrawDisc(context, kNoticeColor);
        cairo_set_source_rgb(context, 1.0, 1.0, 1.0);
        DrawDot(context, 9);
        DrawStroke(context, kCentre, 14, kCentre, 25);
        break;
    }
}

bool IsSystemIconId(std::uintptr_t id)
{
    return id == Idi::Hand || id == Idi::Question || id == Idi::Exclamation ||
        id == Idi::Asterisk;
}

// The picture of a system icon handle; null for any other handle. Made on first use.
cairo_surface_t* GetSystemPicture(IconHandle icon)
{
    const auto value = static_cast<std::uint64_t>(icon);
    const std::uintptr_t id = value & 0xFFFFFFFFu;
    // The high half must equal the tag and the low half must be a known id. The null handle has a
    // zero high half and fails the first test.
    if ((value & ~0xFFFFFFFFull) != kSystemIconTag || !IsSystemIconId(id))
        return nullptr;
    static std::mutex mutex;
    static SurfacePointer pictures[4] = {{nullptr, &cairo_surface_destroy},
        {nullptr, &cairo_surface_destroy}, {nullptr, &cairo_surface_destroy},
        {nullptr, &cairo_surface_destroy}};
    // Held while painting too, so that two threads asking at once cannot both make the picture.
    const std::lock_guard lock(mutex);
    // The ids run from 32513 to 32516 without a gap, so Hand takes entry 0 and Asterisk entry 3.
    SurfacePointer& picture = pictures[id - Idi::Hand];
    if (picture == nullptr)
    {
        picture.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconSide, kIconSide));
        cairo_t* const context = cairo_create(picture.get());
        // Without smoothing each pixel is either fully painted or left transparent.
        cairo_set_antialias(context, CAIRO_ANTIALIAS_NONE);
        DrawPicture(context, id);
        cairo_destroy(context);
        cairo_surface_flush(picture.get());
    }
    return picture.get();
}

} // namespace

IconHandle LoadIcon(ModuleHandle module, std::uintptr_t id)
{
    if (module != nullptr || !IsSystemIconId(id))
        return kNoIcon;
    return static_cast<IconHandle>(kSystemIconTag | id);
}

IconHandle LoadIconByName(ModuleHandle, const char*)
{
    return kNoIcon;
}

bool DrawIcon(DcHandle dc, int x, int y, IconHandle icon)
{
    cairo_surface_t* const picture = GetSystemPicture(icon);
    if (picture == nullptr)
        return false;
    cairo_t* const context = CreateDcCairoContext(dc);
    if (context == nullptr)
        return false;
    cairo_set_source_surface(context, picture, x, y);
    cairo_paint(context);
    cairo_destroy(context);
    return true;
}

bool DestroyIcon(IconHandle icon)
{
    // Nothing is freed, since all users of the icon share one surface. The lookup paints the
    // picture if nobody has drawn it yet.
    return GetSystemPicture(icon) != nullptr;
}

} // namespace Platform
