// The one-line text drawer: measuring with its cached extents, the automatic size, fitting and
// drawing.
#include "Mirren/Graphics/TextDrawer.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/ValueInterfaces.h"
#include "Mirren/CoreUtilities/ShortenLabel.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/Font.h"
#include "Mirren/Graphics/FontManager.h"
#include "Mirren/Graphics/SourceColor.h"
#include "Mirren/Graphics/TextMeasure.h"
#include "Mirren/System/CaseConversion.h"

#include <cmath>

namespace Mirren::Graphics
{
namespace TextDrawerDetail
{

// Draws one line of text read from a value object and caches its measured extents. Changes of
// text, font, scale or case mark the cache dirty, and the next Measure or a Draw that can use it
// fills it again. UpdateAutoSize turns the extents into the drawer's size for the sides that
// follow the text. Draw selects colour and font, applies the case change, shortens a copy of the
// text to the box width and places it.
constexpr const char* kEllipsis = "...";

// Removes the last character, all its bytes, so that the surface never sees a broken one.
void RemoveLastCharacter(Core::CCharString& text)
{
    const char* const bytes = text.c_str();
    int length = text.GetLength() - 1;
    // UTF-8 continuation bytes have the top bits 10, so this steps back to the character's first
    // byte: in "aé", three bytes long, it goes from index 2 to 1 and leaves "a".
    while (length > 0 && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
        --length;
    // An empty text starts at -1 and is held at 0.
    text.Truncate(length > 0 ? length : 0);
}

// The width of text followed by suffix, rounded to the nearest whole pixel.
int RoundedWidth(IDrawSurface& surface, const Core::CCharString& text, const char* suffix)
{
    Core::CCharString measured(text);
    measured.Append(suffix);
    const double width = surface.GetFont().GetTextSize(measured.c_str(), kTextAsTypographicLine).x;
    // Adding a half before the cut rounds a width of 41.5 to 42 and 41.4 to 41.
    return static_cast<int>(width + 0.5);
}

} // namespace TextDrawerDetail

CTextDrawer::CTextDrawer(Core::TIConstValue<const char*>* textValue, bool autoSize)
    : textValue(textValue), font(GetDefaultFont().Clone()), autoWidth(autoSize),
      autoHeight(autoSize)
{
    // The value must not be null and must outlive the drawer, whose destructor uses it again to
    // remove the listener.
    textValue->GetValueChangedEvent().AddListener(&textChanged);
    UpdateAutoSize();
}

CTextDrawer::~CTextDrawer()
{
    textValue->GetValueChangedEvent().RemoveListener(textChanged);
}

const char* CTextDrawer::GetValueText() const
{
    const char* const text = textValue->GetValue();
    return text != nullptr ? text : "";
}

Core::CCharString CTextDrawer::GetShownText() const
{
    const char* const text = GetValueText();
    if (textTransform == kTransformLower)
        return Core::CCharString(System::ToLowerCase(text), true);
    if (textTransform == kTransformUpper)
        return Core::CCharString(System::ToUpperCase(text), true);
    return Core::CCharString(text);
}

Core::C2DSize CTextDrawer::Measure(IDrawSurface* surface)
{
    // While the cache is valid, the surface argument has no effect.
    if (layoutDirty)
    {
        layoutDirty = false;
        const Core::CCharString text = GetShownText();
        extents = MeasureText(text.c_str(), font.get(), surface, scaleFactor);
    }
    return GetRotatedTextBoxSize(extents.size.x, extents.size.y, format.angle);
}

void CTextDrawer::UpdateAutoSize()
{
    if (!autoWidth && !autoHeight)
        return;
    Core::C2DSize size = Measure(nullptr);
    const Core::C2DSize current = GetSize();
    // A side that is not automatic keeps its current length.
    if (!autoHeight)
        size.height = current.height;
    if (!autoWidth)
        size.width = current.width;
    SetSize(size);
}

void CTextDrawer::FitText(IDrawSurface& surface, Core::CCharString& text) const
{
    using namespace TextDrawerDetail;
    // Other modes fit nothing, so the loop below always shortens the copy and ends.
    if (fitText != kFitCut && fitText != kFitEllipsis && fitText != kFitAbbreviate)
        return;
    const int boxWidth = GetSize().width;
    // The first test rounds up, so that a text a fraction too wide is fitted.
    int width = static_cast<int>(
        std::ceil(surface.GetFont().GetTextSize(text.c_str(), kTextAsTypographicLine).x));
    Core::CCharString fitted(text);
    // Stops at an empty text even when the box is narrower still, so ellipsis mode can end with
    // the dots alone, wider than the box.
    while (width > boxWidth && fitted.GetLength() > 0)
    {
        if (fitText == kFitAbbreviate)
        {
            // Each round shortens the full text anew, to one byte less than the last result, so
            // that abbreviations do not build on each other.
            fitted = CoreUtilities::ShortenLabel(text.c_str(), fitted.GetLength() - 1, true);
            width = RoundedWidth(surface, fitted, "");
            continue;
        }
        RemoveLastCharacter(fitted);
        // The dots are counted here but appended only after the loop. Rounding to nearest lets a
        // shortened text exceed the box by less than half a pixel: 50.4 fits a box of 50.
        width = RoundedWidth(surface, fitted, fitText == kFitEllipsis ? kEllipsis : "");
    }
    // Nothing was removed, so a text that fits gets no dots.
    if (fitted.Equals(text.c_str()))
        return;
    if (fitText == kFitEllipsis)
        fitted.Append(kEllipsis);
    text = fitted;
}

void CTextDrawer::Draw(IDrawSurface& surface)
{
    surface.SaveState();
    if (!noBackground)
    {
        SetSourceColor(surface, backgroundColor, opacity);
        surface.Paint();
    }
    SetSourceColor(surface, textColor, opacity);
    // Must precede FitText, which measures with the font selected on the surface.
    surface.GetFont().SetFont(font.get());
    Core::CCharString text = GetShownText();
    isShortened = false;
    if (fitText != kFitNone)
    {
        // FitText changes text in place, so a copy is kept to tell whether it was shortened.
        const Core::CCharString whole(text);
        FitText(surface, text);
        isShortened = !text.Equals(whole.c_str());
    }
    // The cache holds the shown text's extents; a fitted text is measured where it is placed.
    const Geometry::Rectangle<double>* knownExtents = nullptr;
    // Compared with the raw value, so a text altered by case conversion or fitting passes null
    // extents.
    if (text.Equals(GetValueText()))
    {
        if (layoutDirty)
        {
            layoutDirty = false;
            extents = MeasureText(text.c_str(), font.get(), &surface, 1.0);
        }
        knownExtents = &extents;
    }
    const Core::C2DSize size = GetSize();
    // The box starts at (0, 0), so the surface's origin must already be at the drawer's top left
    // corner.
    DrawTextInRect(surface, text.c_str(), Core::C2DRectangle(0, 0, size.width, size.height), format,
                   knownExtents);
    surface.RestoreState();
}

bool CTextDrawer::SetOpacity(double alpha)
{
    // With a background the drawer stays opaque: the opacity goes back to 1 and false tells the
    // caller that alpha was not taken.
    if (!noBackground)
    {
        opacity = 1.0;
        return false;
    }
    opacity = alpha;
    return true;
}

void CTextDrawer::SetScaleFactor(double scale)
{
    if (scale == scaleFactor)
        return;
    scaleFactor = scale;
    layoutDirty = true;
    UpdateAutoSize();
}

void CTextDrawer::SetTextColor(const Core::CColor& color)
{
    if (HasSameRGB(color, textColor))
        return;
    textColor = color;
    InvalidateAll();
}

void CTextDrawer::SetBackgroundColor(const Core::CColor& color)
{
    if (HasSameRGB(color, backgroundColor))
        return;
    backgroundColor = color;
    InvalidateAll();
}

void CTextDrawer::SetRenderFlag(bool newNoBackground)
{
    if (newNoBackground == noBackground)
        return;
    noBackground = newNoBackground;
    InvalidateAll();
}

void CTextDrawer::SetFont(const IFont& newFont)
{
    // The clone is made before reset deletes the old font, so passing the drawer's own font works.
    font.reset(newFont.Clone());
    // Must come before UpdateAutoSize, which would otherwise take the size from the old font's
    // extents.
    layoutDirty = true;
    InvalidateAll();
    UpdateAutoSize();
}

void CTextDrawer::SetTextFormat(const TextFormat& newFormat)
{
    // The extents do not depend on the format: only the box turns with the angle.
    format = newFormat;
    InvalidateAll();
    UpdateAutoSize();
}

void CTextDrawer::SetFitText(int mode)
{
    if (mode == fitText)
        return;
    // The extents are those of the unfitted text, so the cache and the automatic size stay valid.
    fitText = mode;
    InvalidateAll();
}

void CTextDrawer::SetTextTransform(int mode)
{
    if (mode == textTransform)
        return;
    textTransform = mode;
    layoutDirty = true;
    InvalidateAll();
}

void CTextDrawer::SetHVFlags(bool newAutoWidth, bool newAutoHeight)
{
    if (newAutoWidth == autoWidth && newAutoHeight == autoHeight)
        return;
    autoWidth = newAutoWidth;
    autoHeight = newAutoHeight;
    // Turning both sides off leaves the last size in place, since UpdateAutoSize then returns at
    // once.
    UpdateAutoSize();
}

void CTextDrawer::SetHVFlagsBoth(bool autoSize)
{
    SetHVFlags(autoSize, autoSize);
}

void CTextDrawer::OnTextChanged()
{
    // Marked first, so that UpdateAutoSize measures the new text instead of reusing the old
    // extents.
    layoutDirty = true;
    InvalidateAll();
    UpdateAutoSize();
}

} // namespace Mirren::Graphics
