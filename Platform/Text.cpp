// DrawText over cairo text: lines laid out by TextLayout, measured and drawn with the selected
// font's cairo face.
#include "Platform/Text.h"

#include "Platform/DcTarget.h"
#include "Platform/Font.h"
#include "Platform/FontFallback.h"
#include "Platform/TextLayout.h"

#include <cmath>
#include <cstring>
#include <string>

namespace Platform
{

namespace
{

// Tab stops lie this many average character widths apart.
constexpr int kTabStopCharacters = 8;

// Uses the advance, not the inked extent, so that spaces count and runs placed one after another
// do not overlap.
double MeasureRun(cairo_t* context, std::string_view run)
{
    if (run.empty())
        return 0.0;
    cairo_text_extents_t extents{};
    GetTextExtents(context, run, extents);
    return extents.x_advance;
}

int GetLeft(const CRect& rect, unsigned format, double width)
{
    if ((format & Dt::Center) != 0)
        return rect.left + static_cast<int>(std::lround((rect.GetWidth() - width) / 2.0));
    if ((format & Dt::Right) != 0)
        return rect.right - static_cast<int>(std::ceil(width));
    return rect.left;
}

int GetTop(const CRect& rect, unsigned format, int textHeight)
{
    // Vertical alignment applies to Dt::SingleLine only; other text starts at the top.
    if ((format & Dt::SingleLine) == 0)
        return rect.top;
    if ((format & Dt::VCenter) != 0)
        return rect.top + (rect.GetHeight() - textHeight) / 2;
    if ((format & Dt::Bottom) != 0)
        return rect.bottom - textHeight;
    return rect.top;
}

void DrawLines(const CDcObject& dc, const std::vector<CTextLine>& lines, const CRect& rect,
    unsigned format, const CTextMetrics& metrics, double tabWidth)
{
    cairo_t* const context = OpenDcContext(dc, true);
    if (context == nullptr)
        return;
    SelectFontIntoCairo(dc.state.font, context);
    if ((format & Dt::NoClip) == 0)
    {
        cairo_rectangle(context, rect.left, rect.top, rect.GetWidth(), rect.GetHeight());
        cairo_clip(context);
    }
    int top = GetTop(rect, format, metrics.height * static_cast<int>(lines.size()));
    const TextMeasure measure = [context](std::string_view run)
    { return MeasureRun(context, run); };
    for (const CTextLine& line : lines)
    {
        const int left = GetLeft(rect, format, line.width);
        // Fills only the line's own box, not the whole rectangle; an empty line gets none.
        if (dc.state.backgroundMode == BackgroundMode::Opaque && !line.text.empty())
        {
            SetSourceColor(context, dc.state.backgroundColor);
            cairo_rectangle(context, left, top, std::ceil(line.width), metrics.height);
            cairo_fill(context);
        }
        SetSourceColor(context, dc.state.textColor);
        // Called for its placing callback, not its width: it splits the line at the same tab stops
        // the layout measured with, so the runs land where the layout expected them.
        MeasureLine(line.text, format, tabWidth, measure,
            [&](std::string_view run, double x)
            {
                // Cairo places text by its baseline, so the ascent is added to the top of the
                // line.
                cairo_move_to(context, left + x, top + metrics.ascent);
                ShowText(context, run);
            });
        top += metrics.height;
    }
    cairo_destroy(context);
}

} // namespace

int DrawText(DcHandle dc, const char* text, int length, CRect& rect, unsigned format)
{
    const auto object = FindDc(dc);
    CTextMetrics metrics;
    if (object == nullptr || text == nullptr || !GetTextMetrics(dc, metrics))
        return 0;
    const std::string_view view(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
    // Measuring needs no target: a scratch context carries the font.
    cairo_surface_t* const scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* const measuring = cairo_create(scratch);
    SelectFontIntoCairo(object->state.font, measuring);
    const double tabWidth = kTabStopCharacters * metrics.averageCharWidth;
    // The rectangle's width on entry is the wrapping width, even with Dt::CalcRect: measuring
    // wrapped text in a rectangle of width 0 puts each word on its own line. At least one line
    // comes back, so an empty text is still one line high.
    const std::vector<CTextLine> lines = LayOutText(view, format, rect.GetWidth(), tabWidth,
        [measuring](std::string_view run) { return MeasureRun(measuring, run); });
    cairo_destroy(measuring);
    cairo_surface_destroy(scratch);
    const int height = metrics.height * static_cast<int>(lines.size());
    if ((format & Dt::CalcRect) != 0)
    {
        double widest = 0.0;
        for (const CTextLine& line : lines)
            widest = std::max(widest, line.width);
        // Rounded up, so that a widest line of 41.2 gets 42 and does not wrap when drawn in the
        // measured rectangle. Spaces at line ends are not in the widths, and left and top stay as
        // given.
        rect.right = rect.left + static_cast<int>(std::ceil(widest));
        rect.bottom = rect.top + height;
        return height;
    }
    DrawLines(*object, lines, rect, format, metrics, tabWidth);
    return height;
}

} // namespace Platform
