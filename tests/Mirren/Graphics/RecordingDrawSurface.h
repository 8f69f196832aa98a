// A draw surface for tests where the call sequence is the point: every call is logged as a line
// such as "Translate(10, 20)" or "SetBitmap(10, 20, extend 3, filter 4)", and the clip extents it
// answers are set by the test.
#pragma once

#include "Mirren/Graphics/DrawSurface.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace Mirren::Graphics::Testing
{

// One object plays the surface and its settings, path, transform, clip, font, pattern and factory
// at once, so a call made through any of those interfaces lands in the same list and the order
// across them is kept. Nothing is drawn and no state is tracked: queries answer fixed or test-set
// values whatever was called before.
class CRecordingDrawSurface : public virtual IDrawSurface,
                              public virtual IDrawSettings,
                              public virtual IDrawTransform,
                              public virtual IDrawClipping,
                              public virtual IDrawFont,
                              public virtual IDrawPath,
                              public virtual IDrawPatternSelect,
                              public virtual IDrawPatternFactory
{
public:
    // Oldest call first. The class only appends, so a test interested in the later calls clears
    // the list itself.
    std::vector<std::string> calls;
    // What GetClipExtents answers.
    Geometry::Rectangle<double> clipExtents{{0.0, 0.0}, {100.0, 100.0}};
    // What GetTextExtents answers.
    Geometry::Rectangle<double> textExtents{{0.0, -10.0}, {30.0, 12.0}};

    // No interface is offered under any name, and the request leaves no line in the log.
    [[nodiscard]] const void* GetInterface(const char*) const override { return nullptr; }
    [[nodiscard]] void* GetInterface(const char*) override { return nullptr; }

    // The accessors hand out this same object and are not logged: GetTransform().Translate(1, 2)
    // shows up as "Translate(1, 2)" alone.
    IDrawSettings& GetSettings() override { return *this; }
    IDrawPath& GetPath() override { return *this; }
    IDrawPatternSelect& GetSource() override { return *this; }
    // The mask logs as the source does; no helper under test selects one.
    IDrawPatternSelect& GetMask() override { return *this; }
    IDrawTransform& GetTransform() override { return *this; }
    IDrawClipping& GetClipping() override { return *this; }
    IDrawFont& GetFont() override { return *this; }
    IDrawPatternFactory& GetPatterns() override { return *this; }
    void Paint() override { Log("Paint"); }
    void PaintWithAlpha(double alpha) override { Log("PaintWithAlpha", {alpha}); }
    void PaintWithMask() override { Log("PaintWithMask"); }
    void StrokePath() override { Log("StrokePath"); }
    void FillPath() override { Log("FillPath"); }
    void ClipWithPath() override { Log("ClipWithPath"); }
    void WriteText(const char*) override { Log("WriteText"); }
    void SaveState() override { Log("SaveState"); }
    void RestoreState() override { Log("RestoreState"); }
    void PushGroup() override { Log("PushGroup"); }
    // The group is logged but no pattern comes of it, so the code under test has to cope with a
    // null here.
    [[nodiscard]] IDrawPattern* PopGroup() override
    {
        Log("PopGroup");
        return nullptr;
    }
    void ShowPage() override { Log("ShowPage"); }
    void Flush() override { Log("Flush"); }
    void MarkDirty() override { Log("MarkDirty"); }
    [[nodiscard]] Geometry::XYCoordinates GetDeviceScale() override { return {1.0, 1.0}; }
    // Both coordinates stay as they were passed, so the calls that follow log the unsnapped
    // values.
    void SnapToDevicePixel(double&, double&) override { Log("SnapToDevicePixel"); }

    // Enumerators are logged by their numeric value, so renumbering an enumeration changes the
    // expected lines. The cast is needed because Log takes a braced list of doubles.
    void SetAntialias(AntialiasMode mode) override { Log("SetAntialias", {double(mode)}); }
    void SetBlendMode(BlendMode mode) override { Log("SetBlendMode", {double(mode)}); }
    void SetFillRule(FillRule rule) override { Log("SetFillRule", {double(rule)}); }
    void SetTolerance(double tolerance) override { Log("SetTolerance", {tolerance}); }
    void SetLineWidth(double width) override { Log("SetLineWidth", {width}); }
    void SetLineCap(LineCap cap) override { Log("SetLineCap", {double(cap)}); }
    void SetLineJoin(LineJoin join) override { Log("SetLineJoin", {double(join)}); }
    // The dash lengths are left out: two dashes at offset 0.5 log as "SetDash(2, 0.5)", whatever
    // their lengths.
    void SetDash(const double*, int count, double offset) override
    {
        Log("SetDash", {double(count), offset});
    }

    // Transformations are logged but not applied; clipExtents and textExtents are answered
    // unchanged after a Translate or Scale.
    void Translate(double x, double y) override { Log("Translate", {x, y}); }
    void Scale(double sx, double sy) override { Log("Scale", {sx, sy}); }
    void Rotate(double degrees) override { Log("Rotate", {degrees}); }

    [[nodiscard]] Geometry::Rectangle<double> GetClipExtents() const override
    {
        // The query is const but has to append to the log. Casting const away is defined as long
        // as the surface object was not itself declared const.
        const_cast<CRecordingDrawSurface*>(this)->Log("GetClipExtents");
        return clipExtents;
    }
    [[nodiscard]] Containers::IConstIterator<Geometry::Rectangle<double>>*
    GetClipRectangles() const override
    {
        // A null, not an empty iterator, and unlike GetClipExtents this query is not logged.
        return nullptr;
    }
    [[nodiscard]] bool IsInClip(double, double) const override { return false; }

    [[nodiscard]] Geometry::Rectangle<double> GetTextExtents(const char* text,
                                                             TextExtentMode mode) override
    {
        // The line is put together here because Log's list holds numbers only. A null text is
        // logged as an empty one, since building a std::string from null is undefined.
        Log("GetTextExtents(" + std::string(text != nullptr ? text : "") + ", mode " +
            std::to_string(int(mode)) + ")");
        return textExtents;
    }
    [[nodiscard]] Geometry::XYCoordinates GetTextSize(const char* text,
                                                      TextExtentMode mode) override
    {
        // Goes through GetTextExtents, so the log shows "GetTextExtents(...)" for this call too,
        // and a test sets the answer through textExtents.
        return GetTextExtents(text, mode).size;
    }
    void SelectFontFace(const char*, FontSlant, FontWeight) override { Log("SelectFontFace"); }
    void SetFontSize(double size) override { Log("SetFontSize", {size}); }
    void SetFontFace(Platform::GdiHandle) override { Log("SetFontFace"); }
    // The log tells a null font from a real one, but not one font from another.
    void SetFont(const IFont* font) override { Log(font != nullptr ? "SetFont" : "SetFont(null)"); }

    void MoveTo(double x, double y) override { Log("MoveTo", {x, y}); }
    void LineTo(double x, double y) override { Log("LineTo", {x, y}); }
    // Curves and arcs log their name without coordinates: a test can check where they come in the
    // sequence, not their shape.
    void CurveTo(double, double, double, double, double, double) override { Log("CurveTo"); }
    void Arc(double, double, double, double, double) override { Log("Arc"); }
    void ArcNegative(double, double, double, double, double) override { Log("ArcNegative"); }
    void Rectangle(double x, double y, double w, double h) override
    {
        Log("Rectangle", {x, y, w, h});
    }
    void RelMoveTo(double dx, double dy) override { Log("RelMoveTo", {dx, dy}); }
    void RelLineTo(double dx, double dy) override { Log("RelLineTo", {dx, dy}); }
    void RelCurveTo(double, double, double, double, double, double) override { Log("RelCurveTo"); }
    void Text(const char*) override { Log("Text"); }
    void NewSubPath() override { Log("NewSubPath"); }
    void Close() override { Log("Close"); }
    // Clears the path in the interface's sense; the recorded calls stay.
    void Clear() override { Log("Clear"); }
    // An empty rectangle, not worked out from the path calls logged so far, and not logged itself.
    [[nodiscard]] Geometry::Rectangle<double> GetExtents() override { return {}; }

    void SetRGB(double r, double g, double b) override { Log("SetRGB", {r, g, b}); }
    void SetRGBA(double r, double g, double b, double a) override { Log("SetRGBA", {r, g, b, a}); }
    void SetBitmap(const IBitmap&, double x, double y, PatternExtend extend,
                   PatternFilter filter) override
    {
        // The bitmap does not appear in the line, so two bitmaps set at the same place with the
        // same modes look alike.
        Log("SetBitmap(" + Numbers({x, y}) + ", extend " + std::to_string(int(extend)) +
            ", filter " + std::to_string(int(filter)) + ")");
    }

    // The factory methods return null and log nothing, so code that needs a real pattern or
    // gradient cannot be followed here.
    [[nodiscard]] IDrawPattern* NewRGB(double, double, double) override { return nullptr; }
    [[nodiscard]] IDrawPattern* NewRGBA(double, double, double, double) override { return nullptr; }
    [[nodiscard]] IDrawPattern* NewBitmapPattern(const IBitmap&, double, double) override
    {
        return nullptr;
    }
    [[nodiscard]] IGradientDrawPattern* NewLinearGradient(double, double, double, double) override
    {
        return nullptr;
    }
    [[nodiscard]] IGradientDrawPattern* NewRadialGradient(double, double, double, double, double,
                                                          double) override
    {
        return nullptr;
    }

private:
    // "a, b, c" with the shortest exact form of each number.
    static std::string Numbers(std::initializer_list<double> values)
    {
        std::string text;
        for (const double value : values)
        {
            // The longest "%.17g" result has 24 characters (sign, 17 digits, point, and an
            // exponent such as e-308), which fits with its terminator.
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.17g", value);
            // Prefer the short form when it reads back the same.
            char shortBuffer[32];
            // 0.1 reads back from "0.1" and is logged so, not as 0.10000000000000001. 1234567
            // would shorten to 1.23457e+06, which is another number, so the long form "1234567"
            // stays.
            std::snprintf(shortBuffer, sizeof shortBuffer, "%g", value);
            if (std::strtod(shortBuffer, nullptr) == value)
                std::snprintf(buffer, sizeof buffer, "%s", shortBuffer);
            if (!text.empty())
                text += ", ";
            text += buffer;
        }
        return text;
    }
    // Takes a finished line, with or without arguments already formatted into it.
    void Log(const std::string& name) { calls.push_back(name); }
    void Log(const std::string& name, std::initializer_list<double> values)
    {
        calls.push_back(name + "(" + Numbers(values) + ")");
    }
};

} // namespace Mirren::Graphics::Testing
