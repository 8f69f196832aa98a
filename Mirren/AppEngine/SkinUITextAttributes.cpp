// The appliers of text widgets, fonts, tooltips, sizes, edit boxes and 3D objects: every size a
// skin gives is unscaled and is multiplied by the builder's pixel scale factor here.
#include "Mirren/AppEngine/DrawerExposure.h"
#include "Mirren/AppEngine/FontExposure.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/AppEngine/View3DExposure.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Color.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/Object.h"
#include "Mirren/GUI/OpenGL/3DObject.h"
#include "Mirren/GUI/Widgets/Tooltip.h"
#include "Mirren/Graphics/Font.h"
#include "Mirren/Graphics/FontManager.h"
#include "Mirren/Graphics/OwnedFont.h"
#include "Mirren/Graphics/SharedFont.h"
#include "Mirren/Graphics/TextDrawer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Mirren::AppEngine
{

namespace
{

using Containers::IConstNamedAttributes;

// value × scale, rounded half away from zero, held within the int32 range.
int32_t TextAttributesScaled(double value, double scale)
{
    // The lower test is negated so that NaN, which fails every comparison, also ends at INT32_MIN
    // instead of reaching the cast, where it would be undefined. In range, 12.5 becomes 13 and
    // -12.5 becomes -13.
    const double scaled = std::round(value * scale);
    if (!(scaled > double(INT32_MIN)))
        return INT32_MIN;
    if (scaled > double(INT32_MAX))
        return INT32_MAX;
    return int32_t(scaled);
}

// The builder's 24-bit colours keep red in the low byte.
Core::CColor TextAttributesColorFromRGB(uint32_t rgb)
{
    // For 0x102030 the red part is 0x30, the green 0x20 and the blue 0x10.
    return Core::CColor(uint8_t(rgb & 0xff), uint8_t((rgb >> 8) & 0xff),
                        uint8_t((rgb >> 16) & 0xff));
}

// The decimal integer a font size text begins with (blanks and a sign allowed before the digits),
// held within the int32 range; false for null or a text that does not begin with one.
bool ReadFontSizeInteger(const char* text, int64_t& number)
{
    if (text == nullptr)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // strtoll leaves end at the start when it finds no digits, so "bold" is refused while "12px"
    // and "150%" give 12 and 150; the caller looks for the percent sign itself.
    if (end == text)
        return false;
    // strtoll saturates on overflow, so a number too long for 64 bits also ends at the int32
    // limit.
    number = std::clamp<long long>(value, INT32_MIN, INT32_MAX);
    return true;
}

// A strict number attribute truncated to an integer; fallback when absent, malformed or out of
// the int32 range.
int32_t ReadSizeDimension(const IConstNamedAttributes& attributes, const char* name)
{
    // -1 stands for "not given", so a skin cannot ask for a size of -1. A value of 12.9 is cut to
    // 12, and the range test comes first because casting a double outside int32 is undefined.
    const double value = attributes.GetStrictDoubleValue(name, -1.0);
    if (!std::isfinite(value) || value <= double(INT32_MIN) || value >= double(INT32_MAX))
        return -1;
    return int32_t(value);
}

// number(name, fallback) as a finite value.
double ReadFinite3DNumber(const IConstNamedAttributes& attributes, const char* name,
                          double fallback)
{
    const double value = attributes.GetDoubleValue(name, fallback);
    // Keeps infinities and NaN out of positions and opacity; the fallback itself must be finite
    // for this to hold.
    return std::isfinite(value) ? value : fallback;
}

// One row of a word table. The value must not be negative: FindFontWord returns -1 for "no match"
// and its callers apply results of 0 and above.
struct CFontWord
{
    const char* word;
    int value;
};

// The value of the word the attribute holds; -1 for an absent or unknown word.
int FindFontWord(const IConstNamedAttributes& attributes, const char* name,
                 const CFontWord* words, size_t count)
{
    for (size_t index = 0; index < count; ++index)
        if (attributes.IsValue(name, words[index].word))
            return words[index].value;
    return -1;
}

} // namespace

// Edits the font in place and changes only what the attributes name, so the rest stays inherited.
// sizeMode goes in as the mode the present size was measured in and comes out as the mode for
// whatever is built on this font next.
void CSkinUIElementsHandler::ApplyFontAttributes(Graphics::IFont& font, int32_t& sizeMode,
                                                 const CAttributes& attributes)
{
    Graphics::IFontDescription& description = font.GetDescription();
    const char* const face = attributes.GetValue("font_face");
    if (face != nullptr && *face != 0)
        description.SetFace(face);

    int32_t mode = sizeMode;
    if (attributes.IsValue("font_size_mode", "character"))
        mode = Graphics::kFontSizeCharacterHeight;
    else if (attributes.IsValue("font_size_mode", "cell"))
        mode = Graphics::kFontSizeCellHeight;

    // font_height is consulted when font_size is missing or does not begin with a number, so
    // font_size="large" with font_height="12" gives 12. If neither can be read, the size stays as
    // it is.
    const char* sizeText = attributes.GetValue("font_size");
    int64_t number = 0;
    if (!ReadFontSizeInteger(sizeText, number))
    {
        sizeText = attributes.GetValue("font_height");
        if (!ReadFontSizeInteger(sizeText, number))
            sizeText = nullptr;
    }
    if (sizeText != nullptr)
    {
        // The current size is taken as already scaled, so a percentage is not scaled again, while
        // an absolute number or a step is. With a current size of 18 at scale 1.5, "20" gives 30,
        // "150%" gives 27, "+2" gives 21 and "-2" gives 15.
        const int64_t current = description.GetSize();
        const double scale = GetPixelScaleFactor();
        const bool isPerCent = std::strchr(sizeText, '%') != nullptr;
        const bool isRelative =
            std::strchr(sizeText, '+') != nullptr || std::strchr(sizeText, '-') != nullptr;
        // Computed in 64 bits because the product of two int32 values may not fit in 32. The
        // division drops the fraction: 150% of 15 is 22.
        int64_t size = isPerCent ? current * number / 100 : TextAttributesScaled(double(number), scale);
        if (isRelative)
        {
            size = int64_t(TextAttributesScaled(double(number), scale)) + current;
            // A step down larger than the current size ends at 0 rather than at a negative size:
            // "-20" on 18 at scale 1.5 would be -12.
            if (size < 1)
                size = 0;
        }
        // A relative size builds on a number measured in the old mode, so a change of mode makes
        // the sum unreliable. It is reported as a warning and the size is still applied.
        if ((isPerCent || isRelative) && mode != sizeMode && log != nullptr)
        {
            Core::CCharString message(parser != nullptr ? parser->GetCurrentFile() : "");
            message.Append(" font_size=");
            message.Append(sizeText);
            message.Append(": mixing font size modes may result in unexpected font size");
            log->Log(Core::kMessageTypeWarning, message.c_str(), Core::kMessageLevelEssential);
        }
        description.SetSize(int(std::clamp<int64_t>(size, INT32_MIN, INT32_MAX)), mode);
    }
    // Written back even when no size was given, so a font_size_mode on its own takes effect for
    // later sizes without touching the description here.
    sizeMode = mode;

    static constexpr CFontWord kWeights[] = {{"bold", 700}, {"normal", 400}};
    const int weight = FindFontWord(attributes, "font_weight", kWeights, std::size(kWeights));
    if (weight >= 0)
        description.SetWeight(weight);
    // Both words are tested so that a nested element can switch off an inherited underline; any
    // other value keeps what was inherited. The italic style below works the same way.
    if (attributes.IsValue("text_decoration", "underline"))
        description.SetUnderline(true);
    else if (attributes.IsValue("text_decoration", "none"))
        description.SetUnderline(false);
    if (attributes.IsValue("font_style", "italic"))
        description.SetItalic(true);
    else if (attributes.IsValue("font_style", "normal"))
        description.SetItalic(false);
    static constexpr CFontWord kQualities[] = {
        {"cleartype", Graphics::kFontQualityClearType},
        {"anti_alias", Graphics::kFontQualityAntialiased},
        {"no_anti_alias", Graphics::kFontQualityNonAntialiased},
        {"default", Graphics::kFontQualityDefault},
    };
    const int quality = FindFontWord(attributes, "font_quality", kQualities, std::size(kQualities));
    if (quality >= 0)
        description.SetQuality(quality);
}

// Reads the current font, colour and escapement, so the element's text state must be pushed first.
// It has to run before ApplyTextWidgetSize, which edits the text format set here and measures with
// this font.
bool CSkinUIElementsHandler::ApplyTextDrawerAttributes(Graphics::CTextDrawer& drawer,
                                                       const CAttributes& attributes,
                                                       bool isFontExposed)
{
    // Both flags start cleared; ApplyTextWidgetSize sets them again for each dimension the skin
    // leaves open.
    drawer.SetHVFlags(false, false);
    drawer.SetScaleFactor(GetCurrentWindowScale());
    drawer.SetFont(GetCurrentFont());
    drawer.SetTextColor(TextAttributesColorFromRGB(GetCurrentTextColor()));

    const char* const background = attributes.GetValue("background_color");
    const bool hasBackground = background != nullptr && *background != 0;
    if (hasBackground)
        drawer.SetBackgroundColor(attributes.GetColorValue("background_color", Core::CColor()));
    // The render flag is the inverse of having a background. An empty background_color counts as
    // none.
    drawer.SetRenderFlag(!hasBackground);

    if (attributes.IsValue("text_transform", "lowercase"))
        drawer.SetTextTransform(Graphics::CTextDrawer::kTransformLower);
    else if (attributes.IsValue("text_transform", "uppercase"))
        drawer.SetTextTransform(Graphics::CTextDrawer::kTransformUpper);
    static constexpr CFontWord kFits[] = {
        {"truncate", Graphics::CTextDrawer::kFitCut},
        {"ellipsis", Graphics::CTextDrawer::kFitEllipsis},
        {"abbreviate", Graphics::CTextDrawer::kFitAbbreviate},
    };
    const int fit = FindFontWord(attributes, "fit_text", kFits, std::size(kFits));
    if (fit >= 0)
        drawer.SetFitText(fit);

    Graphics::CTextDrawer::TextFormat format;
    format.flags = Graphics::CTextDrawer::TextFormat::kSingleLine;
    // "multiline" clears the single-line flag, and "word_break" is then added to whatever is left,
    // so word_break without multiline leaves both flags set.
    if (attributes.IsTrue("multiline"))
        format.flags = 0;
    if (attributes.IsTrue("word_break"))
        format.flags |= Graphics::CTextDrawer::TextFormat::kWordBreak;
    // 0, 1 and 2 run from top to bottom here and from left to right for hAlign, and an absent or
    // unknown word centres the text.
    format.vAlign = attributes.IsValue("text_v_align", "top")      ? 0
                    : attributes.IsValue("text_v_align", "bottom") ? 2
                                                                   : 1;
    format.hAlign = attributes.IsValue("text_h_align", "left")    ? 0
                    : attributes.IsValue("text_h_align", "right") ? 2
                                                                  : 1;
    format.angle = GetCurrentFontEscapement();
    drawer.SetTextFormat(format);

    const char* const id = attributes.GetValue("id");
    // When the font is not to be exposed, the short circuit skips ExposeFont and counts the step
    // as done.
    const bool isFontDone =
        !isFontExposed || ExposeFont(modelFactory, GetPixelScaleFactor(), id, attributes, drawer);
    // Kept in a variable of its own so that the colours are exposed even when exposing the font
    // failed.
    const bool areColorsExposed = ExposeTextDrawerColors(modelFactory, drawer, attributes);
    return isFontDone && areColorsExposed;
}

// Measures the text and then replaces the dimensions the skin gives. The two flags report which
// ones those were, and the caller passes them on when it adds the widget.
void CSkinUIElementsHandler::ApplyTextWidgetSize(Graphics::CTextDrawer& drawer,
                                                 const CAttributes& attributes,
                                                 bool& isWidthGiven, bool& isHeightGiven)
{
    const double width = attributes.GetStrictDoubleValue("width", -1.0);
    const double height = attributes.GetStrictDoubleValue("height", -1.0);
    const char* const widthText = attributes.GetValue("width");
    const char* const heightText = attributes.GetValue("height");
    isWidthGiven = widthText != nullptr && *widthText != 0;
    isHeightGiven = heightText != nullptr && *heightText != 0;
    // Without a given width there is no edge to break at, so word breaking is taken out of the
    // format before measuring.
    if (!isWidthGiven)
    {
        Graphics::CTextDrawer::TextFormat format = drawer.GetTextFormat();
        format.flags &= uint8_t(~Graphics::CTextDrawer::TextFormat::kWordBreak);
        drawer.SetTextFormat(format);
    }
    drawer.SetHVFlags(!isWidthGiven, !isHeightGiven);
    // One line of text: its box does not depend on the width it is given.
    Core::C2DSize size = drawer.Measure(nullptr);
    const double scale = GetPixelScaleFactor();
    // Only given dimensions are multiplied by the scale; the measured ones come from the drawer as
    // they are. A text measured at 120 by 32 with width="100" at scale 2 becomes 200 by 32.
    if (isHeightGiven)
        size.height = TextAttributesScaled(std::isfinite(height) ? height : -1.0, scale);
    if (isWidthGiven)
        size.width = TextAttributesScaled(std::isfinite(width) ? width : -1.0, scale);
    drawer.SetSize(size);
}

// A missing dimension keeps the widget's present size unscaled, unlike in ApplyNativeControlSize.
// A 64 by 64 widget with height="32" at scale 1.5 becomes 64 by 48.
void CSkinUIElementsHandler::ApplyWidgetSize(GUI::IObject& widget, const CAttributes& attributes)
{
    const int32_t width = ReadSizeDimension(attributes, "width");
    const int32_t height = ReadSizeDimension(attributes, "height");
    const double scale = GetPixelScaleFactor();
    Core::C2DSize size = widget.GetSize();
    if (width != -1)
        size.width = TextAttributesScaled(width, scale);
    if (height != -1)
        size.height = TextAttributesScaled(height, scale);
    widget.SetSize(size);
}

// A missing dimension is scaled from the control's present size, so this must run once per
// control: a second call would scale it again. An 80 by 20 control at scale 1.5 becomes 120 by 30,
// or 150 by 30 with width="100".
void CSkinUIElementsHandler::ApplyNativeControlSize(GUI::IObject& control,
                                                    const CAttributes& attributes)
{
    const int32_t width = ReadSizeDimension(attributes, "width");
    const int32_t height = ReadSizeDimension(attributes, "height");
    const double scale = GetPixelScaleFactor();
    Core::C2DSize size = control.GetSize();
    size.width = TextAttributesScaled(width != -1 ? width : size.width, scale);
    size.height = TextAttributesScaled(height != -1 ? height : size.height, scale);
    control.SetSize(size);
}

void CSkinUIElementsHandler::ApplyTooltipAttributes(GUI::Widgets::CTooltipBase& tooltip,
                                                    const CAttributes& attributes)
{
    tooltip.SetShowOnClick(attributes.IsTrue("show_on_click"));
    // Lines of a tip are read at a glance: a long text breaks at word boundaries within this
    // width, in skin pixels at the skin's scale.
    constexpr int kDefaultTipWidth = 400;
    tooltip.SetMaxTipWidth(ReadPixelLength(attributes, "max_width", kDefaultTipWidth));
    // A separate font is built from the default's description, so that this tip's attributes do
    // not change the font shared by later tips.
    Graphics::CFont font(GetDefaultFont().GetDescription());
    int32_t sizeMode = GetCurrentFontSizeMode();
    Graphics::IFontDescription& description = font.GetDescription();
    // The system's tip font at the skin's scale, as a window's text is: a zoomed editor's tips
    // grow with its own text.
    description.SetSize(
        static_cast<int>(std::lround(double(description.GetSize()) * GetPixelScaleFactor())),
        sizeMode);
    // Applied after the scaling above because relative sizes build on the scaled value: a default
    // of 9 at scale 1.5 rounds to 14, and "+2" then gives 3 + 14 = 17.
    ApplyFontAttributes(font, sizeMode, attributes);
    tooltip.SetFont(&font);
}

// Finds the system's tip font by creating a throwaway tooltip in a throwaway frame and asking for
// its font. The answer is kept in defaultTooltipFont, so the windows are created on the first call
// only.
Graphics::IFont& CSkinUIElementsHandler::GetDefaultFont()
{
    if (defaultTooltipFont == nullptr)
    {
        GUI::CFrameWindow frame;
        GUI::Widgets::CTooltip tooltip(0);
        const Graphics::IFont* font = nullptr;
        // The tooltip needs the frame's content widget as its parent, so it is tried only once the
        // frame exists. If either fails, font stays null and a plain CFont is kept instead.
        if (frame.Create(Platform::kNoWindow) && tooltip.CreateInParent(frame.GetContentWidget()))
            font = tooltip.GetFont();
        if (font != nullptr)
            defaultTooltipFont = std::make_unique<Graphics::CSharedFont>(
                &Graphics::CFontManager::GetInstance(), font->GetDescription());
        else
            defaultTooltipFont = std::make_unique<Graphics::CFont>();
        // Destroyed after the description has been read from the tooltip's font, and the child
        // goes before its parent.
        tooltip.Destroy();
        frame.Destroy();
    }
    return *defaultTooltipFont;
}

bool CSkinUIElementsHandler::Apply3DObjectAttributes(GUI::OpenGL::I3DObject& object,
                                                     const CAttributes& attributes)
{
    // Values are set outright, so a missing attribute resets the object to full opacity, visible,
    // at the origin.
    object.SetOpacity(float(ReadFinite3DNumber(attributes, "opacity", 1.0)));
    object.SetVisible(!attributes.IsFalse("visible"));
    object.SetPosition(float(ReadFinite3DNumber(attributes, "x_position", 0.0)),
                       float(ReadFinite3DNumber(attributes, "y_position", 0.0)),
                       float(ReadFinite3DNumber(attributes, "z_position", 0.0)));
    // The exposure reads the same attributes again, which changes nothing.
    return Expose3DObjectValues(modelFactory, attributes, object);
}

} // namespace Mirren::AppEngine
