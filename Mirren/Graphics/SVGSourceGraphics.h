// Inline SVG markup as a graphics object: the root element's attributes, the inner markup, the
// current colour, a scale and margins, written into a document that is parsed and drawn inset by
// the margins.
#pragma once

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Color.h"
#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/SVGGraphics.h"

#include <string>

namespace Mirren::Graphics
{

// The document text: "<svg", each attribute as name="escaped value" in the set's order, with
// withSize " width" and " height" of (width, height) in "%f" and, unless the set holds a
// non-empty "viewBox", a viewBox of "0 0 width height"; then ">\n", content and "</svg>\n".
[[nodiscard]] std::string WriteSVGDocument(const Containers::IConstNamedAttributes& attributes,
                                           const char* content, bool withSize, double width,
                                           double height);

// GUI thread only. The document is written and parsed lazily, before the next drawing or query
// after a change. Hit tests move the point by the margins, as drawing does.
class CSVGSourceGraphics final : public C2DGraphicsBase
{
public:
    CSVGSourceGraphics() = default;

    // Replaces every root attribute by a copy of attributes (null for none) and the markup by a
    // copy of content (null as empty).
    void SetSource(const char* content, const Containers::IConstNamedAttributes* attributes);
    // The markup inside the root element; a write rebuilds and redraws, also with the same text.
    void SetContent(const char* content);
    [[nodiscard]] const char* GetContent() const { return content.c_str(); }
    // What currentColor in the markup stands for.
    void SetColor(const Core::CColor& newColor);
    [[nodiscard]] Core::CColor GetColor() const { return color; }
    // Pixels per SVG user unit; 0 or below draws nothing.
    void SetScale(double newScale);
    void SetHorizontalMargin(double margin);
    void SetVerticalMargin(double margin);
    // The size of the document's own size at the scale, with the margins.
    void FitSizeToContent();
    // The outer size; the inner graphics gets it less the margins.
    void SetSize(const Core::C2DSize& newSize) override;

    void Draw(IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override;

    // The graphics that draws the parsed document.
    [[nodiscard]] const CSVGGraphics& GetInner() const { return svg; }

private:
    void MarkDirty();
    // Stores a changed scale or margin; the inner graphics' size follows it.
    void ChangeGeometry(double& field, double value);
    void BuildDocument(bool withSize);
    // The inner graphics' size for an outer size.
    [[nodiscard]] Core::C2DSize GetInnerSize(Core::C2DSize outer) const;

    Containers::CNamedAttributes attributes;
    std::string content;
    CSVGGraphics svg;
    double scale = 1.0;
    double hMargin = 0.0;
    double vMargin = 0.0;
    Core::CColor color{0, 0, 0};
    bool documentDirty = false;
};

} // namespace Mirren::Graphics
