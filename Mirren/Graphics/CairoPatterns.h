// The companions of the cairo draw surface: its patterns, the walk over its clip rectangles, and
// the selectors of its source and mask. Only the surface's own sources include this.
#pragma once

#include "Mirren/Graphics/CairoDrawSurface.h"

#include <cairo.h>

namespace Mirren::Graphics
{

// A cairo pattern of a surface; holds one reference on the pattern and acts on the surface that
// made it, which outlives it.
class CairoPattern : public virtual IDrawPattern
{
public:
    // Takes its own reference on pattern.
    CairoPattern(CairoDrawSurface& owner, cairo_pattern_t* pattern);
    CairoPattern(const CairoPattern&) = delete;
    CairoPattern& operator=(const CairoPattern&) = delete;
    ~CairoPattern() override;

    void SelectAsSource() override;
    void SelectAsMask() override;
    void SetExtend(PatternExtend extend) override;
    void SetFilter(PatternFilter filter) override;

protected:
    CairoDrawSurface& owner;
    cairo_pattern_t* pattern;
};

class CairoGradientPattern : public CairoPattern, public virtual IGradientDrawPattern
{
public:
    using CairoPattern::CairoPattern;

    void AddColorStopRGB(double offset, double r, double g, double b) override;
    void AddColorStopRGBA(double offset, double r, double g, double b, double a) override;
};

// Owns a copy of the clip's rectangle list; starts done.
class CairoRectanglesIterator
    : public virtual Containers::IConstIterator<Geometry::Rectangle<double>>
{
public:
    explicit CairoRectanglesIterator(cairo_rectangle_list_t* list);
    CairoRectanglesIterator(const CairoRectanglesIterator&) = delete;
    CairoRectanglesIterator& operator=(const CairoRectanglesIterator&) = delete;
    ~CairoRectanglesIterator() override;

    [[nodiscard]] bool IsDone() const override;
    void MoveToEnd() override;
    void First() override;
    void Next() override;
    [[nodiscard]] const Geometry::Rectangle<double>* GetCurrent() const override;

private:
    cairo_rectangle_list_t* list;
    int index = -1;
    mutable Geometry::Rectangle<double> current;
};

// Sets the source on the cairo state, so that the source is saved and restored with it; holds its
// own reference on the context.
class CairoDrawSurface::CairoSourcePatternSelector : public virtual IDrawPatternSelect
{
public:
    explicit CairoSourcePatternSelector(cairo_t* context);
    CairoSourcePatternSelector(const CairoSourcePatternSelector&) = delete;
    CairoSourcePatternSelector& operator=(const CairoSourcePatternSelector&) = delete;
    ~CairoSourcePatternSelector() override;

    void SetRGB(double r, double g, double b) override;
    void SetRGBA(double r, double g, double b, double a) override;
    void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend,
                   PatternFilter filter) override;

private:
    cairo_t* context;
};

// Sets the mask the surface holds beside the cairo state.
class CairoDrawSurface::CairoMaskPatternSelector : public virtual IDrawPatternSelect
{
public:
    explicit CairoMaskPatternSelector(CairoDrawSurface& owner) : owner(owner) {}

    void SetRGB(double r, double g, double b) override;
    void SetRGBA(double r, double g, double b, double a) override;
    void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend,
                   PatternFilter filter) override;

private:
    // Makes pattern the mask and releases the creation's reference.
    void Take(cairo_pattern_t* pattern);

    CairoDrawSurface& owner;
};

} // namespace Mirren::Graphics
