// What a draw surface paints with: patterns (colours, bitmaps, gradients, drawn groups), the
// factory that makes them, and the selectors of a surface's source and mask.
#pragma once

#include "Mirren/Graphics/DrawTypes.h"

namespace Mirren::Graphics
{

class IBitmap;

// A pattern made by a surface (its pattern factory or PopGroup). It acts on the surface that made
// it, and is deleted by its owner before that surface goes. Selecting takes a reference on the
// pattern underneath, so the pattern object may be deleted right after selecting it.
class IDrawPattern
{
public:
    // Makes this pattern the source of its surface; the source belongs to the saved state.
    virtual void SelectAsSource() = 0;
    // Makes this pattern the mask of its surface, until another mask is selected; the mask is no
    // part of the saved state.
    virtual void SelectAsMask() = 0;
    virtual void SetExtend(PatternExtend extend) = 0;
    virtual void SetFilter(PatternFilter filter) = 0;
    virtual ~IDrawPattern() {}
};

// A linear or radial gradient: offset 0 is its start, 1 its end.
class IGradientDrawPattern : public virtual IDrawPattern
{
public:
    virtual void AddColorStopRGB(double offset, double r, double g, double b) = 0;
    virtual void AddColorStopRGBA(double offset, double r, double g, double b, double a) = 0;
};

// Sets the source or the mask of a surface directly.
class IDrawPatternSelect
{
public:
    virtual void SetRGB(double r, double g, double b) = 0;
    virtual void SetRGBA(double r, double g, double b, double a) = 0;
    // The bitmap's pixel (x, y) lies at the user-space origin: its top-left corner is at user
    // point (-x, -y), the opposite sign of IDrawPatternFactory::NewBitmapPattern.
    virtual void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend,
                           PatternFilter filter) = 0;
    virtual ~IDrawPatternSelect() {}
};

// Makes patterns of its surface. Every new object is owned by the caller; null on failure.
class IDrawPatternFactory
{
public:
    [[nodiscard]] virtual IDrawPattern* NewRGB(double r, double g, double b) = 0;
    [[nodiscard]] virtual IDrawPattern* NewRGBA(double r, double g, double b, double a) = 0;
    // The bitmap's top-left corner at user point (x, y).
    [[nodiscard]] virtual IDrawPattern* NewBitmapPattern(const IBitmap& bitmap, double x,
                                                         double y) = 0;
    [[nodiscard]] virtual IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1,
                                                                  double y1) = 0;
    [[nodiscard]] virtual IGradientDrawPattern* NewRadialGradient(double cx0, double cy0,
                                                                  double radius0, double cx1,
                                                                  double cy1, double radius1) = 0;
    virtual ~IDrawPatternFactory() {}
};

} // namespace Mirren::Graphics
