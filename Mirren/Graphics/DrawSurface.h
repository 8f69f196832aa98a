// The one drawing API of the system: a draw surface bound to one drawing context, with a current
// path, a source and a mask, settings, a transformation, a clip and a font. Widgets, drawers,
// images and scripts paint through it. Angles are in degrees, colours from 0 to 1, text UTF-8.
#pragma once

#include "Mirren/Containers/Iterator.h"
#include "Mirren/Graphics/DrawGeometry.h"
#include "Mirren/Graphics/DrawPattern.h"
#include "Mirren/Runtime/DynamicObject.h"

#include <cstdint>

namespace Platform
{
enum class GdiHandle : std::uint64_t;
}

namespace Mirren::Graphics
{

class IFont;

// Every setting belongs to the saved state.
class IDrawSettings
{
public:
    virtual void SetAntialias(AntialiasMode mode) = 0;
    virtual void SetBlendMode(BlendMode mode) = 0;
    virtual void SetFillRule(FillRule rule) = 0;
    // Curve flattening tolerance in device pixels.
    virtual void SetTolerance(double tolerance) = 0;
    virtual void SetLineWidth(double width) = 0;
    virtual void SetLineCap(LineCap cap) = 0;
    virtual void SetLineJoin(LineJoin join) = 0;
    // Lengths of alternating on and off segments; count 0 turns dashing off.
    virtual void SetDash(const double* dashes, int count, double offset) = 0;
    virtual ~IDrawSettings() {}
};

// Each call is composed with the current transformation: the new operation applies first to
// user coordinates.
class IDrawTransform
{
public:
    virtual void Translate(double x, double y) = 0;
    virtual void Scale(double sx, double sy) = 0;
    // Whole quarter turns are exact; a NaN angle leaves the transformation alone.
    virtual void Rotate(double degrees) = 0;
    virtual ~IDrawTransform() {}
};

class IDrawClipping
{
public:
    // The clip's bounding box in user space, as origin and size.
    [[nodiscard]] virtual Geometry::Rectangle<double> GetClipExtents() const = 0;
    // A new iterator over the clip as user-space rectangles, owned by the caller; it starts done.
    // Null when the clip is no set of rectangles (a rotated clip): fall back to GetClipExtents.
    [[nodiscard]] virtual Containers::IConstIterator<Geometry::Rectangle<double>>*
    GetClipRectangles() const = 0;
    [[nodiscard]] virtual bool IsInClip(double x, double y) const = 0;
    virtual ~IDrawClipping() {}
};

class IDrawFont
{
public:
    // The text's box relative to the current point. Horizontally both modes give the ink widened
    // to the pen positions: origin.x = min(x bearing, 0), size.x = max(-x bearing, 0) + advance.
    // Vertically kTextBoundaries gives the ink (y bearing, ink height), kTextAsTypographicLine
    // the font's line (-ascent, ascent + descent), also for an empty text.
    [[nodiscard]] virtual Geometry::Rectangle<double> GetTextExtents(const char* text,
                                                                     TextExtentMode mode) = 0;
    // The size of GetTextExtents.
    [[nodiscard]] virtual Geometry::XYCoordinates GetTextSize(const char* text,
                                                              TextExtentMode mode) = 0;
    virtual void SelectFontFace(const char* family, FontSlant slant, FontWeight weight) = 0;
    // In user units.
    virtual void SetFontSize(double size) = 0;
    // The face and quality of a window-system font; the null handle returns to the default face.
    virtual void SetFontFace(Platform::GdiHandle font) = 0;
    // Face, quality and size of a framework font; null is SetFontFace of the null handle.
    virtual void SetFont(const IFont* font) = 0;
    virtual ~IDrawFont() {}
};

// The current path, kept after stroking, filling and clipping.
class IDrawPath
{
public:
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    // Towards increasing angles, in degrees.
    virtual void Arc(double xc, double yc, double radius, double angle1, double angle2) = 0;
    // Towards decreasing angles, in degrees.
    virtual void ArcNegative(double xc, double yc, double radius, double angle1,
                             double angle2) = 0;
    virtual void Rectangle(double x, double y, double w, double h) = 0;
    virtual void RelMoveTo(double dx, double dy) = 0;
    virtual void RelLineTo(double dx, double dy) = 0;
    virtual void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3,
                            double dy3) = 0;
    // The outlines of the text in the current font, at the current point.
    virtual void Text(const char* text) = 0;
    virtual void NewSubPath() = 0;
    virtual void Close() = 0;
    virtual void Clear() = 0;
    // The bounding box with origin the top-left corner (x1, y1) and size holding the
    // bottom-right corner (x2, y2), not a width and height.
    [[nodiscard]] virtual Geometry::Rectangle<double> GetExtents() = 0;
    virtual ~IDrawPath() {}
};

// A surface is destroyed through IDynamicObject's destructor. Its GetInterface answers the native
// ids of DrawTypes.h. The accessors hand out parts of the surface itself, valid while it lives.
class IDrawSurface : public virtual Runtime::IDynamicObject
{
public:
    virtual IDrawSettings& GetSettings() = 0;
    virtual IDrawPath& GetPath() = 0;
    virtual IDrawPatternSelect& GetSource() = 0;
    // The mask that PaintWithMask uses.
    virtual IDrawPatternSelect& GetMask() = 0;
    virtual IDrawTransform& GetTransform() = 0;
    virtual IDrawClipping& GetClipping() = 0;
    virtual IDrawFont& GetFont() = 0;
    virtual IDrawPatternFactory& GetPatterns() = 0;
    // The source everywhere inside the clip.
    virtual void Paint() = 0;
    virtual void PaintWithAlpha(double alpha) = 0;
    // The source through the selected mask; Paint while no mask was selected.
    virtual void PaintWithMask() = 0;
    virtual void StrokePath() = 0;
    virtual void FillPath() = 0;
    // Intersects the clip with the current path under the current fill rule.
    virtual void ClipWithPath() = 0;
    // Baseline at the current point, which then moves by the text's advance.
    virtual void WriteText(const char* text) = 0;
    // Settings, transformation, clip, source and font.
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    // Saves the state as SaveState and sends drawing into a group until the matching PopGroup.
    virtual void PushGroup() = 0;
    // Restores the state and returns a new pattern of what the group holds (the caller owns it),
    // or null; null and nothing else without an open group.
    [[nodiscard]] virtual IDrawPattern* PopGroup() = 0;
    // A no-op on screen targets.
    virtual void ShowPage() = 0;
    // Completes pending drawing, so that native drawing on the same pixels may follow.
    virtual void Flush() = 0;
    // The target's pixels were changed by native drawing.
    virtual void MarkDirty() = 0;
    // Device pixels per user unit; (0, 0) without a target.
    [[nodiscard]] virtual Geometry::XYCoordinates GetDeviceScale() = 0;
    // Moves a user-space point onto the nearest device pixel boundary.
    virtual void SnapToDevicePixel(double& x, double& y) = 0;
};

} // namespace Mirren::Graphics
