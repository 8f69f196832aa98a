// Inside the window system: how DrawText lays text out in lines: prefix characters, line ends,
// tab stops and breaking between words, over any measure of text. Not for use outside Platform.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform
{

struct CTextLine
{
    std::string text;
    // The width the line takes, trailing spaces left out.
    double width = 0.0;
};

// The width of a run of text without tabs or line ends.
using TextMeasure = std::function<double(std::string_view)>;

// The lines of text under the Dt format: without Dt::NoPrefix a single '&' is dropped and "&&"
// is one '&'; line ends ("\r\n", "\n", "\r") start new lines unless Dt::SingleLine; with
// Dt::WordBreak a line breaks at the last space before it grows wider than maxWidth (the spaces
// at the break are dropped; a word wider than maxWidth stays whole on a line of its own, or with
// Dt::EditControl breaks into lines of their own: after the last '/' or '\' that fits, else
// after the last character that fits, at least one character a line).
[[nodiscard]] std::vector<CTextLine> LayOutText(std::string_view text, unsigned format,
    double maxWidth, double tabWidth, const TextMeasure& measure);
// The width of a line with tabs: with Dt::ExpandTabs each tab moves to the next multiple of
// tabWidth; calls place with each run and its left edge.
double MeasureLine(std::string_view line, unsigned format, double tabWidth,
    const TextMeasure& measure,
    const std::function<void(std::string_view, double)>& place = nullptr);

} // namespace Platform
