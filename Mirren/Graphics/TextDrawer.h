// A graphics object showing one line of text taken from a text value: labels, captions and value
// displays. Its own font, colours, alignment, rotation, case and way of fitting a text too wide
// for its box; it can size itself to its text and follows the value's changes.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/DrawGeometry.h"

#include <cstdint>
#include <memory>

namespace Mirren::Core
{
class CCharString;
template<typename T>
class TIConstValue;
} // namespace Mirren::Core

namespace Mirren::Graphics
{

class IFont;

// Used on the GUI thread; the text value must be changed on it too and must outlive the drawer.
class CTextDrawer : public C2DGraphicsBase
{
public:
    // Alignment and rotation. The two flags are kept for the owner; the drawer always draws one
    // line.
    struct TextFormat
    {
        static constexpr std::uint8_t kSingleLine = 1;
        static constexpr std::uint8_t kWordBreak = 2;
        std::uint8_t flags = kSingleLine;
        // 0 top, 1 centre, 2 bottom; other values centre.
        std::int32_t vAlign = 1;
        // 0 left, 1 centre, 2 right; other values align left.
        std::int32_t hAlign = 1;
        // Degrees, counter-clockwise on screen.
        double angle = 0.0;
    };

    enum EFitText : std::int32_t
    {
        kFitNone = 0,
        kFitCut = 1,
        kFitEllipsis = 2,
        kFitAbbreviate = 3,
    };
    enum ETextTransform : std::int32_t
    {
        kTransformNone = 0,
        kTransformLower = 1,
        kTransformUpper = 2,
    };

    // Listens to the value from now on; with autoSize both the width and the height follow the
    // text. The font is a copy of the default font.
    CTextDrawer(Core::TIConstValue<const char*>* textValue, bool autoSize);
    ~CTextDrawer() override;

    void Draw(IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return true; }
    // Only a drawer without background has an opacity; with a background it stays opaque and
    // false is returned.
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override { return noBackground; }
    // Changes the scale the automatic size is measured at; no redraw is requested.
    void SetScaleFactor(double scale) override;

    // The box the current text needs (its extents plus a margin of 3, turned by the angle),
    // measured on the surface, or on the shared scratch surface when it is null. The fitting
    // mode does not enter it.
    [[nodiscard]] Core::C2DSize Measure(IDrawSurface* surface);

    [[nodiscard]] Core::CColor GetTextColor() const { return textColor; }
    void SetTextColor(const Core::CColor& color);
    [[nodiscard]] Core::CColor GetBackgroundColor() const { return backgroundColor; }
    void SetBackgroundColor(const Core::CColor& color);
    // True: no background is painted.
    void SetRenderFlag(bool newNoBackground);
    // Still owned by the drawer.
    [[nodiscard]] IFont* GetFont() const { return font.get(); }
    // Takes a copy of the font; acts even when it describes the same font.
    void SetFont(const IFont& newFont);
    [[nodiscard]] TextFormat GetTextFormat() const { return format; }
    // Acts even when nothing differs: redraws and updates the automatic size.
    void SetTextFormat(const TextFormat& newFormat);
    // An EFitText; other values fit nothing.
    void SetFitText(int mode);
    // Whether the last drawing shortened the text to fit the drawer's width.
    [[nodiscard]] bool IsTextShortened() const { return isShortened; }
    // An ETextTransform; other values change nothing. The automatic size follows only at the
    // next change of text, font, format or scale.
    void SetTextTransform(int mode);
    void SetHVFlags(bool newAutoWidth, bool newAutoHeight);
    void SetHVFlagsBoth(bool autoSize);

private:
    void OnTextChanged();
    void UpdateAutoSize();
    // The value's text with the case transformation applied.
    [[nodiscard]] Core::CCharString GetShownText() const;
    [[nodiscard]] const char* GetValueText() const;
    // Shortens text to the drawer's width as the fitting mode says; the surface measures in the
    // drawer's font.
    void FitText(IDrawSurface& surface, Core::CCharString& text) const;

    Core::TIConstValue<const char*>* textValue;
    std::unique_ptr<IFont> font;
    TextFormat format;
    Core::CColor textColor{0, 0, 0};
    Core::CColor backgroundColor{0, 0, 0};
    bool noBackground = false;
    bool autoWidth;
    bool autoHeight;
    std::int32_t fitText = kFitNone;
    std::int32_t textTransform = kTransformNone;
    Core::TCommand<CTextDrawer> textChanged{this, &CTextDrawer::OnTextChanged};
    double opacity = 1.0;
    double scaleFactor = 1.0;
    // The typographic extents of the shown text, valid while layoutDirty is clear.
    Geometry::Rectangle<double> extents;
    bool layoutDirty = true;
    bool isShortened = false;
};

// Writes one line of text in rect, aligned and turned as format says: a rotated text is placed
// in the largest box that, turned, fits rect. extents are the text's typographic extents, or
// null to measure them on the surface. The surface's state is restored afterwards, path excepted.
void DrawTextInRect(IDrawSurface& surface, const char* text, const Core::C2DRectangle& rect,
                    const CTextDrawer::TextFormat& format,
                    const Geometry::Rectangle<double>* extents);

} // namespace Mirren::Graphics
