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

// The source selector acts on the cairo state (the source is saved and restored with it); the
// mask selector on the mask the surface holds beside that state.
class CairoDrawSurface::CSelectors
{
public:
    explicit CSelectors(CairoDrawSurface& owner);

    class CSource : public virtual IDrawPatternSelect
    {
    public:
        explicit CSource(cairo_t* context);
        CSource(const CSource&) = delete;
        CSource& operator=(const CSource&) = delete;
        ~CSource() override;

        void SetRGB(double r, double g, double b) override;
        void SetRGBA(double r, double g, double b, double a) override;
        void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend,
                       PatternFilter filter) override;

    private:
        cairo_t* context;
    };

    class CMask : public virtual IDrawPatternSelect
    {
    public:
        explicit CMask(CairoDrawSurface& owner) : owner(owner) {}

        void SetRGB(double r, double g, double b) override;
        void SetRGBA(double r, double g, double b, double a) override;
        void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend,
                       PatternFilter filter) override;

    private:
        // Makes pattern the mask and releases the creation's reference.
        void Take(cairo_pattern_t* pattern);

        CairoDrawSurface& owner;
    };

    CSource source;
    CMask mask;
};

} // namespace Mirren::Graphics
