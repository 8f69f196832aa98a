// The patterns, clip rectangles and source and mask selectors of the cairo draw surface, and the
// surface's pattern factory.
#include "Mirren/Graphics/CairoPatterns.h"

#include "Mirren/Graphics/CairoBridge.h"

namespace Mirren::Graphics
{
namespace
{

// Wraps a newly created pattern in a T of the owner, releasing the creation's reference; null
// when cairo failed.
template<class T>
T* Wrap(CairoDrawSurface& owner, cairo_pattern_t* pattern)
{
    T* result = nullptr;
    // Failed cairo constructors return a pattern in an error state rather than null, hence the
    // status test; null itself comes from CreateBitmapPattern.
    if (pattern != nullptr && cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS)
        result = new T(owner, pattern);
    // The T took a reference of its own, so this leaves it as the sole holder; after a failure it
    // frees the error pattern. cairo accepts null here.
    cairo_pattern_destroy(pattern);
    return result;
}

// A pattern over the bitmap's pixels with its top-left corner at user point (x, y); null when the
// bitmap gives no cairo surface.
cairo_pattern_t* CreateBitmapPattern(const IBitmap& bitmap, double x, double y)
{
    cairo_surface_t* const surface = CreateCairoSourceSurface(bitmap);
    if (surface == nullptr)
        return nullptr;
    cairo_pattern_t* const pattern = cairo_pattern_create_for_surface(surface);
    // The pattern keeps its own reference on the surface, so the pixels stay reachable through it.
    cairo_surface_destroy(surface);
    cairo_matrix_t matrix;
    // A pattern matrix maps user space to pattern space, the inverse of placing the bitmap, hence
    // the minus signs: with x = 10 and y = 20, user point (10, 20) reads pixel (0, 0).
    cairo_matrix_init_translate(&matrix, -x, -y);
    cairo_pattern_set_matrix(pattern, &matrix);
    return pattern;
}

} // namespace

CairoPattern::CairoPattern(CairoDrawSurface& owner, cairo_pattern_t* pattern)
    : owner(owner), pattern(cairo_pattern_reference(pattern))
{
}

CairoPattern::~CairoPattern()
{
    cairo_pattern_destroy(pattern);
}

void CairoPattern::SelectAsSource()
{
    // cairo fixes the pattern to the user space in force at this call; transformations made later
    // do not move the source.
    cairo_set_source(owner.GetContext(), pattern);
}

void CairoPattern::SelectAsMask()
{
    owner.SetMaskPattern(pattern);
}

void CairoPattern::SetExtend(PatternExtend extend)
{
    // The number is passed on unchanged, so PatternExtend has to keep the values of
    // cairo_extend_t. The setting sits on the shared cairo pattern, so it also reaches a source or
    // mask already selected from this object.
    cairo_pattern_set_extend(pattern, static_cast<cairo_extend_t>(extend));
}

void CairoPattern::SetFilter(PatternFilter filter)
{
    // Relies on PatternFilter having the numbers of cairo_filter_t, as SetExtend does for its own
    // enum.
    cairo_pattern_set_filter(pattern, static_cast<cairo_filter_t>(filter));
}

void CairoGradientPattern::AddColorStopRGB(double offset, double r, double g, double b)
{
    cairo_pattern_add_color_stop_rgb(pattern, offset, r, g, b);
}

void CairoGradientPattern::AddColorStopRGBA(double offset, double r, double g, double b, double a)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, r, g, b, a);
}

CairoRectanglesIterator::CairoRectanglesIterator(cairo_rectangle_list_t* list) : list(list) {}

CairoRectanglesIterator::~CairoRectanglesIterator()
{
    cairo_rectangle_list_destroy(list);
}

bool CairoRectanglesIterator::IsDone() const
{
    // Done covers three cases: no list, the index -1 set at the start and by MoveToEnd, and an
    // index past the last rectangle. An empty list is therefore done even after First.
    return list == nullptr || index < 0 || index >= list->num_rectangles;
}

void CairoRectanglesIterator::MoveToEnd()
{
    index = -1;
}

void CairoRectanglesIterator::First()
{
    index = 0;
}

void CairoRectanglesIterator::Next()
{
    // Without this test, Next on a finished walk would step from -1 to 0 and start it over.
    if (index >= 0)
        ++index;
}

const Geometry::Rectangle<double>* CairoRectanglesIterator::GetCurrent() const
{
    // Nothing is checked here: call it only while IsDone is false. The returned pointer refers to
    // a member that the next GetCurrent overwrites, so copy the rectangle to keep it.
    const cairo_rectangle_t& rectangle = list->rectangles[index];
    current = {{rectangle.x, rectangle.y}, {rectangle.width, rectangle.height}};
    return &current;
}

CairoDrawSurface::CairoSourcePatternSelector::CairoSourcePatternSelector(cairo_t* context)
    : context(cairo_reference(context))
{
}

CairoDrawSurface::CairoSourcePatternSelector::~CairoSourcePatternSelector()
{
    cairo_destroy(context);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetRGB(double r, double g, double b)
{
    cairo_set_source_rgb(context, r, g, b);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetRGBA(double r, double g, double b, double a)
{
    cairo_set_source_rgba(context, r, g, b, a);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetBitmap(const IBitmap& bitmap, double x,
                                                             double y, PatternExtend extend,
                                                             PatternFilter filter)
{
    cairo_surface_t* const surface = CreateCairoSourceSurface(bitmap);
    if (surface == nullptr)
    {
        // Nothing to show: a fully transparent source paints nothing.
        cairo_set_source_rgba(context, 0.0, 0.0, 0.0, 0.0);
        return;
    }
    // cairo takes the position of the bitmap's corner, hence the minus signs: x = 16 puts the
    // corner at -16 and pixel 16 at the origin.
    cairo_set_source_surface(context, surface, -x, -y);
    cairo_surface_destroy(surface);
    // The call above made a new pattern with default filter and extend, so both are set
    // afterwards, on that pattern. It is borrowed from the context and must not be destroyed here.
    cairo_pattern_t* const source = cairo_get_source(context);
    cairo_pattern_set_filter(source, static_cast<cairo_filter_t>(filter));
    cairo_pattern_set_extend(source, static_cast<cairo_extend_t>(extend));
}

void CairoDrawSurface::CairoMaskPatternSelector::Take(cairo_pattern_t* pattern)
{
    // The surface takes its reference before the creation's one is dropped; in the other order the
    // pattern could be freed before it became the mask.
    owner.SetMaskPattern(pattern);
    cairo_pattern_destroy(pattern);
}

void CairoDrawSurface::CairoMaskPatternSelector::SetRGB(double r, double g, double b)
{
    Take(cairo_pattern_create_rgb(r, g, b));
}

void CairoDrawSurface::CairoMaskPatternSelector::SetRGBA(double r, double g, double b, double a)
{
    Take(cairo_pattern_create_rgba(r, g, b, a));
}

// The signs cancel on the way: x = 16 is passed on as -16, CreateBitmapPattern negates it again,
// and the origin reads pixel 16.
void CairoDrawSurface::CairoMaskPatternSelector::SetBitmap(const IBitmap& bitmap, double x,
                                                           double y, PatternExtend extend,
                                                           PatternFilter filter)
{
    // Placed as the source selector places it: the bitmap's pixel (x, y) at the origin.
    cairo_pattern_t* const pattern = CreateBitmapPattern(bitmap, -x, -y);
    if (pattern == nullptr)
    {
        // No pixels: no mask, so that PaintWithMask paints like Paint.
        owner.SetMaskPattern(nullptr);
        return;
    }
    cairo_pattern_set_filter(pattern, static_cast<cairo_filter_t>(filter));
    cairo_pattern_set_extend(pattern, static_cast<cairo_extend_t>(extend));
    Take(pattern);
}

IDrawPattern* CairoDrawSurface::NewRGB(double r, double g, double b)
{
    return Wrap<CairoPattern>(*this, cairo_pattern_create_rgb(r, g, b));
}

IDrawPattern* CairoDrawSurface::NewRGBA(double r, double g, double b, double a)
{
    return Wrap<CairoPattern>(*this, cairo_pattern_create_rgba(r, g, b, a));
}

IDrawPattern* CairoDrawSurface::NewBitmapPattern(const IBitmap& bitmap, double x, double y)
{
    // A bitmap without a cairo surface arrives in Wrap as null and leaves as null.
    return Wrap<CairoPattern>(*this, CreateBitmapPattern(bitmap, x, y));
}

IGradientDrawPattern* CairoDrawSurface::NewLinearGradient(double x0, double y0, double x1,
                                                          double y1)
{
    // The gradient starts without colour stops; the caller adds them through the returned object.
    return Wrap<CairoGradientPattern>(*this, cairo_pattern_create_linear(x0, y0, x1, y1));
}

IGradientDrawPattern* CairoDrawSurface::NewRadialGradient(double cx0, double cy0, double radius0,
                                                          double cx1, double cy1, double radius1)
{
    return Wrap<CairoGradientPattern>(
        *this, cairo_pattern_create_radial(cx0, cy0, radius0, cx1, cy1, radius1));
}

} // namespace Mirren::Graphics
