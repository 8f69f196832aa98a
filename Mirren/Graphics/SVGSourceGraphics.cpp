// Inline SVG markup written into a document, parsed and drawn inside margins.
#include "Mirren/Graphics/SVGSourceGraphics.h"

#include "Mirren/Graphics/Bitmap.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SVGImage.h"
#include "Mirren/Serialization/TextEncoding.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Mirren::Graphics
{

namespace SVGSourceGraphics
{
namespace
{

// Rounds half away from zero, so 4.5 gives 5 and -4.5 gives -5. The rounded value must fit an int.
int Nearest(double value)
{
    return static_cast<int>(std::round(value));
}

void AppendNumber(std::string& text, double value)
{
    // "%f" writes six decimals, so a third of 100 becomes 33.333333. snprintf never writes past
    // the buffer: a longer number is cut to 63 characters and the terminating zero.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    text += buffer;
}

void AppendEscaped(std::string& text, const char* value)
{
    // The escaped copy is freed here. When there is none, nothing is appended and the caller still
    // closes the quotes, so the attribute stays well formed with an empty value.
    const std::unique_ptr<char[]> escaped(Serialization::EscapeXmlText(value));
    if (escaped)
        text += escaped.get();
}

} // namespace
} // namespace SVGSourceGraphics

std::string WriteSVGDocument(const Containers::IConstNamedAttributes& attributes,
                             const char* content, bool withSize, double width, double height)
{
    std::string text = "<svg";
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        attributes.CreateNamesIterator());
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> values(
        attributes.CreateValuesIterator());
    if (names && values)
    {
        // Names and values come from separate iterators and are paired by position only, so both
        // must advance together, also after the continue below. The shorter one ends the loop.
        for (names->First(), values->First(); !names->IsDone() && !values->IsDone();
             names->Next(), values->Next())
        {
            // An empty viewBox gives way to the computed one written with the size: an
            // attribute written twice makes the document fail to parse, so nothing would draw.
            if (withSize && std::strcmp(names->GetCurrent(), "viewBox") == 0 &&
                *values->GetCurrent() == '\0')
                continue;
            text += ' ';
            text += names->GetCurrent();
            text += "=\"";
            SVGSourceGraphics::AppendEscaped(text, values->GetCurrent());
            text += '"';
        }
    }
    if (withSize)
    {
        text += " width=\"";
        SVGSourceGraphics::AppendNumber(text, width);
        text += "\" height=\"";
        SVGSourceGraphics::AppendNumber(text, height);
        text += '"';
        // A non-empty viewBox was already written by the loop above. Otherwise the box equals the
        // size: 50 by 20 gives "0 0 50.000000 20.000000", which makes one user unit of the markup
        // one unit of the width.
        const char* const viewBox = attributes.GetValue("viewBox");
        if (viewBox == nullptr || *viewBox == '\0')
        {
            text += " viewBox=\"0 0 ";
            SVGSourceGraphics::AppendNumber(text, width);
            text += ' ';
            SVGSourceGraphics::AppendNumber(text, height);
            text += '"';
        }
    }
    text += ">\n";
    if (content != nullptr)
        text += content;
    text += "</svg>\n";
    return text;
}

// Only records that the text is out of date. BuildDocument does the work at the next drawing or
// query, so several setters in a row cost one parse.
void CSVGSourceGraphics::MarkDirty()
{
    documentDirty = true;
    InvalidateAll();
}

void CSVGSourceGraphics::SetSource(const char* newContent,
                                   const Containers::IConstNamedAttributes* newAttributes)
{
    if (newAttributes != nullptr)
        attributes.CopyFrom(*newAttributes);
    else
        attributes.Clear();
    content = newContent != nullptr ? newContent : "";
    MarkDirty();
}

void CSVGSourceGraphics::SetContent(const char* newContent)
{
    content = newContent != nullptr ? newContent : "";
    MarkDirty();
}

void CSVGSourceGraphics::SetColor(const Core::CColor& newColor)
{
    // The colour is handed to the parser, so a new one needs a new parse; an equal one is dropped
    // here to save it.
    if (newColor == color)
        return;
    color = newColor;
    MarkDirty();
}

// field is this object's scale, hMargin or vMargin. It must be stored before GetInnerSize runs,
// which reads all three. The document is marked dirty as well, because BuildDocument derives the
// written width and height from them.
void CSVGSourceGraphics::ChangeGeometry(double& field, double value)
{
    if (value == field)
        return;
    field = value;
    svg.SetSize(GetInnerSize(GetSize()));
    MarkDirty();
}

void CSVGSourceGraphics::SetScale(double newScale)
{
    ChangeGeometry(scale, newScale);
}

void CSVGSourceGraphics::SetHorizontalMargin(double margin)
{
    ChangeGeometry(hMargin, margin);
}

void CSVGSourceGraphics::SetVerticalMargin(double margin)
{
    ChangeGeometry(vMargin, margin);
}

Core::C2DSize CSVGSourceGraphics::GetInnerSize(Core::C2DSize outer) const
{
    // Written as a negated comparison so that a NaN scale also ends here, with an empty size.
    if (!(scale > 0.0))
        return {};
    // The two margins of an axis are rounded as one sum: with an outer width of 100 and hMargin
    // 2.25, 4.5 rounds to 5 and 95 is left. Rounding each margin alone would leave 96. Results
    // below 1 become 0, never negative.
    const int width = outer.width - SVGSourceGraphics::Nearest(2.0 * hMargin);
    const int height = outer.height - SVGSourceGraphics::Nearest(2.0 * vMargin);
    return {width < 1 ? 0 : width, height < 1 ? 0 : height};
}

void CSVGSourceGraphics::SetSize(const Core::C2DSize& newSize)
{
    // Compared before the base class receives the new size, while GetSize still tells the old one.
    // The invalidation waits until after that call.
    const bool changed = newSize != GetSize();
    if (changed)
    {
        documentDirty = true;
        svg.SetSize(GetInnerSize(newSize));
    }
    C2DGraphicsBase::SetSize(newSize);
    if (changed)
        InvalidateAll();
}

void CSVGSourceGraphics::FitSizeToContent()
{
    // Written without width and height, so that the size svg takes from the image is the
    // document's own and not one imposed by the present outer size.
    BuildDocument(false);
    svg.FitSizeToImage();
    const Core::C2DSize natural = svg.GetSize();
    // A natural width of 24 at scale 1.5 with hMargin 2 gives 36 + 4 = 40. If this changes the
    // size, SetSize marks the document dirty and the next drawing writes it with its size.
    SetSize({SVGSourceGraphics::Nearest(natural.width * scale) +
                 SVGSourceGraphics::Nearest(2.0 * hMargin),
             SVGSourceGraphics::Nearest(natural.height * scale) +
                 SVGSourceGraphics::Nearest(2.0 * vMargin)});
}

void CSVGSourceGraphics::BuildDocument(bool withSize)
{
    if (!documentDirty)
        return;
    double width = 0.0;
    double height = 0.0;
    if (withSize && scale > 0.0)
    {
        const Core::C2DSize size = GetSize();
        // Turns outer pixels back into user units: 100 pixels at scale 2 with hMargin 5 give 50 -
        // 5 = 45 units, which cover the 90 inner pixels. A scale of 0 or below skips the division
        // and leaves 0.
        width = size.width / scale - 2.0 * hMargin / scale;
        height = size.height / scale - 2.0 * vMargin / scale;
    }
    const std::string text =
        WriteSVGDocument(attributes, content.c_str(), withSize, width, height);
    svg.SetImage(CreateSVGImageFromText(text.c_str(), CRGBColor{color.red, color.green, color.blue}),
                 true);
    svg.RequestRedraw();
    // Cleared even when the parse gave null, so broken markup is parsed once and not again at
    // every drawing or query.
    documentDirty = false;
}

void CSVGSourceGraphics::Draw(IDrawSurface& surface)
{
    BuildDocument(true);
    if (!(scale > 0.0))
        return;
    // Margins are in pixels, not user units, so they are not multiplied by scale.
    surface.GetTransform().Translate(hMargin, vMargin);
    svg.Draw(surface);
}

bool CSVGSourceGraphics::HitTest(const Core::C2DPoint& point)
{
    BuildDocument(true);
    // floor matters left of and above the inner area: x 1 with hMargin 1.5 gives -0.5, which
    // becomes -1 and lies outside. The cast alone would make it 0, the first inner column.
    const Core::C2DPoint inner(static_cast<int>(std::floor(point.x - hMargin)),
                               static_cast<int>(std::floor(point.y - vMargin)));
    return svg.HitTest(inner);
}

bool CSVGSourceGraphics::SetOpacity(double alpha)
{
    // Built first, so that the call reaches svg with the current document in place, not one about
    // to be replaced.
    BuildDocument(true);
    return svg.SetOpacity(alpha);
}

bool CSVGSourceGraphics::IsTransparent()
{
    BuildDocument(true);
    return svg.IsTransparent();
}

} // namespace Mirren::Graphics
