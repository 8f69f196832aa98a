// The draw surface over one cairo context: every drawing interface mapped onto cairo, with exact
// quarter turns, the two text measures, device-pixel snapping, and a mask held beside the cairo
// state.
#pragma once

#include "Mirren/Graphics/CairoPath.h"
#include "Mirren/Graphics/DrawSurface.h"

#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace Mirren::Graphics
{

class IFontDescription;

// Made by the owner of a cairo target over a context of it; takes its own references, so the
// creator may release its reference right after. Patterns it makes point back to it and are
// deleted before it. One thread at a time (the painting thread); nothing is locked.
class CairoDrawSurface : public virtual IDrawSurface,
                         public virtual IDrawSettings,
                         public virtual IDrawTransform,
                         public virtual IDrawClipping,
                         public virtual IDrawFont,
                         public virtual IDrawPatternFactory
{
public:
    explicit CairoDrawSurface(cairo_t* context);
    CairoDrawSurface(const CairoDrawSurface&) = delete;
    CairoDrawSurface& operator=(const CairoDrawSurface&) = delete;
    ~CairoDrawSurface() override;

    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;

    IDrawSettings& GetSettings() override { return *this; }
    IDrawPath& GetPath() override { return path; }
    IDrawPatternSelect& GetSource() override;
    IDrawPatternSelect& GetMask() override;
    IDrawTransform& GetTransform() override { return *this; }
    IDrawClipping& GetClipping() override { return *this; }
    IDrawFont& GetFont() override { return *this; }
    IDrawPatternFactory& GetPatterns() override { return *this; }
    void Paint() override;
    void PaintWithAlpha(double alpha) override;
    void PaintWithMask() override;
    void StrokePath() override;
    void FillPath() override;
    void ClipWithPath() override;
    void WriteText(const char* text) override;
    void SaveState() override;
    void RestoreState() override;
    void PushGroup() override;
    [[nodiscard]] IDrawPattern* PopGroup() override;
    void ShowPage() override;
    void Flush() override;
    void MarkDirty() override;
    [[nodiscard]] Geometry::XYCoordinates GetDeviceScale() override;
    void SnapToDevicePixel(double& x, double& y) override;

    void SetAntialias(AntialiasMode mode) override;
    void SetBlendMode(BlendMode mode) override;
    void SetFillRule(FillRule rule) override;
    void SetTolerance(double tolerance) override;
    void SetLineWidth(double width) override;
    void SetLineCap(LineCap cap) override;
    void SetLineJoin(LineJoin join) override;
    void SetDash(const double* dashes, int count, double offset) override;

    void Translate(double x, double y) override;
    void Scale(double sx, double sy) override;
    void Rotate(double degrees) override;

    [[nodiscard]] Geometry::Rectangle<double> GetClipExtents() const override;
    [[nodiscard]] Containers::IConstIterator<Geometry::Rectangle<double>>*
    GetClipRectangles() const override;
    [[nodiscard]] bool IsInClip(double x, double y) const override;

    [[nodiscard]] Geometry::Rectangle<double> GetTextExtents(const char* text,
                                                             TextExtentMode mode) override;
    [[nodiscard]] Geometry::XYCoordinates GetTextSize(const char* text,
                                                      TextExtentMode mode) override;
    void SelectFontFace(const char* family, FontSlant slant, FontWeight weight) override;
    void SetFontSize(double size) override;
    void SetFontFace(Platform::GdiHandle font) override;
    void SetFont(const IFont* font) override;

    [[nodiscard]] IDrawPattern* NewRGB(double r, double g, double b) override;
    [[nodiscard]] IDrawPattern* NewRGBA(double r, double g, double b, double a) override;
    [[nodiscard]] IDrawPattern* NewBitmapPattern(const IBitmap& bitmap, double x,
                                                 double y) override;
    [[nodiscard]] IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1,
                                                          double y1) override;
    [[nodiscard]] IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius0,
                                                          double cx1, double cy1,
                                                          double radius1) override;

    // Takes a new reference on pattern and makes it the mask, releasing the former one; null
    // clears the mask.
    void SetMaskPattern(cairo_pattern_t* pattern);
    [[nodiscard]] cairo_t* GetContext() const { return context; }

private:
    class CairoMaskPatternSelector;
    class CairoSourcePatternSelector;

    // Face, quality and size of a font handle (may be null) and its description.
    void ApplyFont(Platform::GdiHandle font, const IFontDescription& description);

    cairo_t* context;
    CairoPath path;
    cairo_pattern_t* mask = nullptr;
    // The view of the target's pixels, made on the first request.
    std::unique_ptr<IBitmap> targetBitmap;
    std::unique_ptr<CairoMaskPatternSelector> maskSelector;
    std::unique_ptr<CairoSourcePatternSelector> sourceSelector;
};

} // namespace Mirren::Graphics
