// Text split into runs by the face that has its glyphs: the context's own font where it has
// them, else the stand-in fontconfig finds for the character.
#include "Platform/FontFallback.h"

#include "Platform/CodePoints.h"
#include "Platform/Font.h"
#include "Platform/TextShaping.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Platform
{

namespace
{

// Bytes of the text and the face that draws them: null for the context's own.
struct CTextRun
{
    std::size_t start = 0;
    std::size_t length = 0;
    // A reference of the run's own.
    cairo_font_face_t* face = nullptr;
};

// The runs of the text. Text the font cannot map at all stays one run of its own.
std::vector<CTextRun> SplitRuns(cairo_t* context, std::string_view text)
{
    std::vector<CTextRun> runs;
    if (text.empty())
        return runs;
    cairo_scaled_font_t* const scaled = cairo_get_scaled_font(context);
    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int clusterCount = 0;
    cairo_text_cluster_flags_t flags{};
    if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS ||
        cairo_scaled_font_text_to_glyphs(scaled, 0.0, 0.0, text.data(),
                                         static_cast<int>(text.size()), &glyphs, &glyphCount,
                                         &clusters, &clusterCount,
                                         &flags) != CAIRO_STATUS_SUCCESS ||
        (flags & CAIRO_TEXT_CLUSTER_FLAG_BACKWARD) != 0)
    {
        cairo_glyph_free(glyphs);
        cairo_text_cluster_free(clusters);
        runs.push_back(CTextRun{0, text.size(), nullptr});
        return runs;
    }
    int weight = 0;
    int slant = 0;
    bool isStyleKnown = false;
    std::size_t byte = 0;
    int glyph = 0;
    for (int at = 0; at < clusterCount; ++at)
    {
        const cairo_text_cluster_t& cluster = clusters[at];
        bool isMissing = false;
        for (int g = glyph; g < glyph + cluster.num_glyphs && g < glyphCount; ++g)
            isMissing = isMissing || glyphs[g].index == 0;
        cairo_font_face_t* face = nullptr;
        if (isMissing)
        {
            if (!isStyleKnown)
                GetFaceStyle(cairo_get_font_face(context), weight, slant);
            isStyleKnown = true;
            std::string_view characters =
                text.substr(byte, static_cast<std::size_t>(cluster.num_bytes));
            const char32_t first =
                characters.empty() ? kReplacementCharacter : ReadCodePoint(characters);
            face = FindFallbackFace(first, weight, slant);
        }
        if (!runs.empty() && runs.back().face == face)
        {
            runs.back().length += static_cast<std::size_t>(cluster.num_bytes);
            if (face != nullptr)
                cairo_font_face_destroy(face);
        }
        else
            runs.push_back(CTextRun{byte, static_cast<std::size_t>(cluster.num_bytes), face});
        byte += static_cast<std::size_t>(cluster.num_bytes);
        glyph += cluster.num_glyphs;
    }
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
    if (runs.empty())
        runs.push_back(CTextRun{0, 0, nullptr});
    // Bytes no cluster covered go with the last run.
    runs.back().length = text.size() - runs.back().start;
    return runs;
}

// Calls the action for each run, in order, with the run's face set on the context: the run's
// first byte in the text and its bytes.
template<typename TAction>
void ForEachRun(cairo_t* context, std::string_view text, const TAction& action)
{
    const std::vector<CTextRun> runs = SplitRuns(context, text);
    if (runs.size() == 1 && runs.front().face == nullptr)
    {
        action(std::size_t{0}, text);
        return;
    }
    cairo_font_face_t* const own = cairo_font_face_reference(cairo_get_font_face(context));
    cairo_font_face_t* current = own;
    for (const CTextRun& run : runs)
    {
        cairo_font_face_t* const face = run.face != nullptr ? run.face : own;
        if (face != current)
            cairo_set_font_face(context, face);
        current = face;
        action(run.start, text.substr(run.start, run.length));
    }
    if (current != own)
        cairo_set_font_face(context, own);
    cairo_font_face_destroy(own);
    for (const CTextRun& run : runs)
        if (run.face != nullptr)
            cairo_font_face_destroy(run.face);
}

// Draws the text run by run: each run shaped, its glyphs placed from the current point and handed
// to draw (show or path), the current point moved past it; runs that cannot be shaped go to
// cairo's own text call plain.
void DrawRuns(cairo_t* context, std::string_view text,
              void (*draw)(cairo_t*, const cairo_glyph_t*, int), void (*plain)(cairo_t*, const char*))
{
    ForEachRun(context, text,
               [context, draw, plain](std::size_t, std::string_view run)
               {
                   CShapedText shaped;
                   if (!ShapeText(context, run, shaped))
                   {
                       plain(context, std::string(run).c_str());
                       return;
                   }
                   double x = 0.0;
                   double y = 0.0;
                   if (cairo_has_current_point(context))
                       cairo_get_current_point(context, &x, &y);
                   for (cairo_glyph_t& glyph : shaped.glyphs)
                   {
                       glyph.x += x;
                       glyph.y += y;
                   }
                   if (!shaped.glyphs.empty())
                       draw(context, shaped.glyphs.data(), static_cast<int>(shaped.glyphs.size()));
                   cairo_move_to(context, x + shaped.advance, y);
               });
}

// The extents of one run in one face, shaped where it can be.
cairo_text_extents_t MeasureRun(cairo_t* context, std::string_view run)
{
    cairo_text_extents_t extents{};
    CShapedText shaped;
    if (!ShapeText(context, run, shaped))
    {
        cairo_text_extents(context, std::string(run).c_str(), &extents);
        return extents;
    }
    if (!shaped.glyphs.empty())
        cairo_glyph_extents(context, shaped.glyphs.data(), static_cast<int>(shaped.glyphs.size()),
                            &extents);
    extents.x_advance = shaped.advance;
    extents.y_advance = 0.0;
    return extents;
}

} // namespace

void ShowText(cairo_t* context, std::string_view text)
{
    DrawRuns(context, text, cairo_show_glyphs, cairo_show_text);
}

void AddTextPath(cairo_t* context, std::string_view text)
{
    DrawRuns(context, text, cairo_glyph_path, cairo_text_path);
}

void GetTextExtents(cairo_t* context, std::string_view text, cairo_text_extents_t& extents)
{
    std::vector<cairo_text_extents_t> parts;
    ForEachRun(context, text, [context, &parts](std::size_t, std::string_view run)
               { parts.push_back(MeasureRun(context, run)); });
    if (parts.empty())
    {
        cairo_text_extents(context, "", &extents);
        return;
    }
    if (parts.size() == 1)
    {
        extents = parts.front();
        return;
    }
    // The ink of every run where it lands after the runs before it.
    double x = 0.0;
    double y = 0.0;
    bool hasInk = false;
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    for (const cairo_text_extents_t& part : parts)
    {
        if (part.width > 0.0 || part.height > 0.0)
        {
            const double partLeft = x + part.x_bearing;
            const double partTop = y + part.y_bearing;
            left = hasInk ? std::min(left, partLeft) : partLeft;
            top = hasInk ? std::min(top, partTop) : partTop;
            right = hasInk ? std::max(right, partLeft + part.width) : partLeft + part.width;
            bottom = hasInk ? std::max(bottom, partTop + part.height) : partTop + part.height;
            hasInk = true;
        }
        x += part.x_advance;
        y += part.y_advance;
    }
    extents = cairo_text_extents_t{left, top, right - left, bottom - top, x, y};
}

std::vector<double> GetCaretOffsets(cairo_t* context, std::string_view text)
{
    // The width each byte's cluster takes, at the cluster's first byte; then summed in the
    // order of the text.
    std::vector<double> widths(text.size() + 1, 0.0);
    ForEachRun(context, text,
               [context, &widths](std::size_t start, std::string_view run)
               {
                   CShapedText shaped;
                   if (ShapeText(context, run, shaped))
                   {
                       for (std::size_t g = 0; g < shaped.glyphs.size(); ++g)
                           widths[start + std::min(shaped.clusters[g], run.size())] +=
                               shaped.advances[g];
                       return;
                   }
                   std::string_view rest = run;
                   while (!rest.empty())
                   {
                       const std::size_t at = run.size() - rest.size();
                       (void)ReadCodePoint(rest);
                       cairo_text_extents_t part{};
                       cairo_text_extents(
                           context, std::string(run.substr(at, run.size() - rest.size() - at)).c_str(),
                           &part);
                       widths[start + at] = part.x_advance;
                   }
               });
    std::vector<double> offsets(text.size() + 1, 0.0);
    for (std::size_t at = 0; at < text.size(); ++at)
        offsets[at + 1] = offsets[at] + widths[at];
    return offsets;
}

} // namespace Platform
