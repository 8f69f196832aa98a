// Shaping with HarfBuzz over the FreeType face behind a cairo font: the text is cut where its
// script changes, each stretch shaped in its script's direction with the whole text around it as
// context, and the glyphs placed one after the other at the font's size in user space.
#include "Platform/TextShaping.h"

#include "Platform/CodePoints.h"

#include <cairo-ft.h>
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <iterator>
#include <map>
#include <mutex>

namespace Platform
{

namespace TextShapingDetail
{

// Shaping faces kept at most, for the cairo faces last shaped with.
constexpr std::size_t kMaxKeptFaces = 32;
// HarfBuzz positions in 1/1024 of a pixel.
constexpr double kUnitsPerPixel = 1024.0;
// Latin text keeps the spacing and the letters it has always been drawn with: no kerning and no
// optional ligatures. The forms a script requires (joining, required ligatures, marks) stay.
const hb_feature_t kFeatures[] = {
    {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

// A HarfBuzz face for each cairo face in use, which holds a reference of the cairo face so that
// its address stays its own while it is kept.
class CShapingFaces
{
public:
    ~CShapingFaces() { Clear(); }

    // The HarfBuzz face of the cairo face, made from the FreeType face the first time; the
    // caller holds the scaled font's FreeType lock. Null when HarfBuzz cannot make one.
    hb_face_t* Get(cairo_font_face_t* face, FT_Face freeType)
    {
        const auto kept = faces.find(face);
        if (kept != faces.end())
            return kept->second;
        if (faces.size() >= kMaxKeptFaces)
            Clear();
        hb_face_t* const shaping = hb_ft_face_create_referenced(freeType);
        if (shaping == nullptr || shaping == hb_face_get_empty())
            return nullptr;
        faces.emplace(cairo_font_face_reference(face), shaping);
        return shaping;
    }

    std::mutex mutex;

private:
    void Clear()
    {
        for (const auto& [face, shaping] : faces)
        {
            hb_face_destroy(shaping);
            cairo_font_face_destroy(face);
        }
        faces.clear();
    }

    std::map<cairo_font_face_t*, hb_face_t*> faces;
};

CShapingFaces& GetShapingFaces()
{
    // Never destroyed: text may be measured during static destruction.
    static CShapingFaces* const faces = new CShapingFaces();
    return *faces;
}

// Characters of no script of their own (spaces, punctuation, marks) go with the stretch they
// stand in; digits stand apart, so that numbers read left to right inside right-to-left text.
bool IsNeutral(hb_script_t script, char32_t character)
{
    const bool isDigit = character >= U'0' && character <= U'9';
    return !isDigit && (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
                        script == HB_SCRIPT_UNKNOWN);
}

struct CStretch
{
    std::size_t start = 0;
    std::size_t length = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
};

std::vector<CStretch> SplitScripts(std::string_view text)
{
    hb_unicode_funcs_t* const unicode = hb_unicode_funcs_get_default();
    std::vector<CStretch> stretches;
    std::string_view rest = text;
    bool isDigitStretch = false;
    while (!rest.empty())
    {
        const std::size_t at = text.size() - rest.size();
        const char32_t character = ReadCodePoint(rest);
        const std::size_t length = text.size() - rest.size() - at;
        const hb_script_t script = hb_unicode_script(unicode, character);
        const bool isDigit = character >= U'0' && character <= U'9';
        const bool isNeutral = IsNeutral(script, character);
        if (!stretches.empty())
        {
            CStretch& last = stretches.back();
            const bool isSame = isDigit ? isDigitStretch
                                        : !isDigitStretch && (isNeutral || last.script == script ||
                                                              last.script == HB_SCRIPT_COMMON);
            if (isSame)
            {
                if (!isNeutral && !isDigit)
                    last.script = script;
                last.length += length;
                continue;
            }
        }
        stretches.push_back({at, length, isNeutral || isDigit ? HB_SCRIPT_COMMON : script});
        isDigitStretch = isDigit;
    }
    return stretches;
}

// A glyph as HarfBuzz placed it, before cairo's metrics give its advance.
struct CPlacedGlyph
{
    unsigned long index = 0;
    std::size_t cluster = 0;
    double xOffset = 0.0;
    double yOffset = 0.0;
    // What shaping added to the glyph's own advance, or took from it.
    double adjustment = 0.0;
};

void ShapeStretches(hb_font_t* font, std::string_view text, std::vector<CPlacedGlyph>& placed)
{
    hb_buffer_t* const buffer = hb_buffer_create();
    for (const CStretch& stretch : SplitScripts(text))
    {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()),
                           static_cast<unsigned>(stretch.start),
                           static_cast<int>(stretch.length));
        hb_buffer_set_script(buffer, stretch.script);
        hb_buffer_set_direction(buffer, stretch.script == HB_SCRIPT_COMMON
                                            ? HB_DIRECTION_LTR
                                            : hb_script_get_horizontal_direction(stretch.script));
        if (hb_buffer_get_direction(buffer) == HB_DIRECTION_INVALID)
            hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_language(buffer, hb_language_get_default());
        hb_shape(font, buffer, kFeatures, static_cast<unsigned>(std::size(kFeatures)));
        unsigned count = 0;
        const hb_glyph_info_t* const infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* const positions =
            hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned g = 0; g < count; ++g)
            placed.push_back(
                {infos[g].codepoint, infos[g].cluster, positions[g].x_offset / kUnitsPerPixel,
                 -positions[g].y_offset / kUnitsPerPixel,
                 (positions[g].x_advance - hb_font_get_glyph_h_advance(font, infos[g].codepoint)) /
                     kUnitsPerPixel});
    }
    hb_buffer_destroy(buffer);
}

} // namespace TextShapingDetail

using namespace TextShapingDetail;

bool ShapeText(cairo_t* context, std::string_view text, CShapedText& shaped)
{
    shaped = {};
    cairo_scaled_font_t* const scaled = cairo_get_scaled_font(context);
    if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS ||
        cairo_scaled_font_get_type(scaled) != CAIRO_FONT_TYPE_FT)
        return false;
    cairo_matrix_t matrix;
    cairo_scaled_font_get_font_matrix(scaled, &matrix);
    // Shaping places glyphs along the line at one size: a turned or slanted matrix is cairo's.
    if (matrix.xy != 0.0 || matrix.yx != 0.0 || matrix.xx <= 0.0 || matrix.yy <= 0.0)
        return false;
    std::vector<CPlacedGlyph> placed;
    {
        const FT_Face freeType = cairo_ft_scaled_font_lock_face(scaled);
        if (freeType == nullptr)
            return false;
        CShapingFaces& faces = GetShapingFaces();
        const std::lock_guard lock(faces.mutex);
        hb_face_t* const face = faces.Get(cairo_scaled_font_get_font_face(scaled), freeType);
        if (face != nullptr)
        {
            hb_font_t* const font = hb_font_create(face);
            hb_font_set_scale(font, static_cast<int>(std::lround(matrix.xx * kUnitsPerPixel)),
                              static_cast<int>(std::lround(matrix.yy * kUnitsPerPixel)));
            ShapeStretches(font, text, placed);
            hb_font_destroy(font);
        }
        cairo_ft_scaled_font_unlock_face(scaled);
        if (face == nullptr)
            return false;
    }
    // Each glyph moves on as far as cairo's metrics say (hinted where the font's options hint
    // them), with what shaping added or took; cairo loads glyphs with the face unlocked.
    shaped.glyphs.reserve(placed.size());
    shaped.clusters.reserve(placed.size());
    shaped.advances.reserve(placed.size());
    double x = 0.0;
    for (const CPlacedGlyph& glyph : placed)
    {
        cairo_glyph_t drawn{glyph.index, x + glyph.xOffset, glyph.yOffset};
        cairo_text_extents_t metrics{};
        cairo_glyph_t origin{glyph.index, 0.0, 0.0};
        cairo_scaled_font_glyph_extents(scaled, &origin, 1, &metrics);
        shaped.glyphs.push_back(drawn);
        shaped.clusters.push_back(glyph.cluster);
        shaped.advances.push_back(metrics.x_advance + glyph.adjustment);
        x += shaped.advances.back();
    }
    shaped.advance = x;
    return true;
}

} // namespace Platform
