// Laying text out in lines for DrawText.
#include "Platform/TextLayout.h"

#include "Platform/GdiFlags.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Platform
{

namespace
{

std::string RemovePrefixes(std::string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '&')
        {
            result += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '&')
        {
            result += '&';
            ++i;
        }
    }
    return result;
}

std::vector<std::string_view> SplitParagraphs(std::string_view text, bool isSingleLine)
{
    std::vector<std::string_view> paragraphs;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (isSingleLine || (text[i] != '\n' && text[i] != '\r'))
            continue;
        paragraphs.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    paragraphs.push_back(text.substr(start));
    return paragraphs;
}

std::string_view TrimTrailingSpaces(std::string_view line)
{
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    return line;
}

// Greedy breaking between words: a word goes onto the line when the line, spaces at its end
// left out, still fits.
void BreakParagraph(std::string_view paragraph, unsigned format, double maxWidth,
    double tabWidth, const TextMeasure& measure, std::vector<CTextLine>& lines)
{
    std::size_t lineStart = 0;
    std::size_t position = 0;
    while (position < paragraph.size())
    {
        // The next word with the spaces before it.
        std::size_t wordEnd = position;
        while (wordEnd < paragraph.size() && paragraph[wordEnd] == ' ')
            ++wordEnd;
        while (wordEnd < paragraph.size() && paragraph[wordEnd] != ' ')
            ++wordEnd;
        const std::string_view candidate =
            TrimTrailingSpaces(paragraph.substr(lineStart, wordEnd - lineStart));
        const bool hasWord = !TrimTrailingSpaces(paragraph.substr(lineStart, position - lineStart))
                                  .empty();
        if (hasWord && MeasureLine(candidate, format, tabWidth, measure) > maxWidth)
        {
            const std::string_view line =
                TrimTrailingSpaces(paragraph.substr(lineStart, position - lineStart));
            lines.push_back({std::string(line), MeasureLine(line, format, tabWidth, measure)});
            // The spaces at the break go with it.
            while (position < paragraph.size() && paragraph[position] == ' ')
                ++position;
            lineStart = position;
            continue;
        }
        position = wordEnd;
    }
    const std::string_view last = TrimTrailingSpaces(paragraph.substr(lineStart));
    lines.push_back({std::string(last), MeasureLine(last, format, tabWidth, measure)});
}

// The bytes of the code point that text starts with (a stray byte counts alone).
std::size_t CodePointLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(length, text.size());
}

// A line wider than maxWidth, a word longer than a line, in pieces that fit: each ends after the
// last path separator that fits or else after the last character that fits. The characters'
// widths are summed, so that a long word is measured once a character.
void BreakLongWord(std::string_view word, unsigned format, double maxWidth, double tabWidth,
                   const TextMeasure& measure, std::vector<CTextLine>& lines)
{
    while (!word.empty())
    {
        std::size_t end = 0;
        std::size_t afterSeparator = 0;
        double width = 0.0;
        while (end < word.size())
        {
            const std::size_t next = end + CodePointLength(word.substr(end));
            const double characterWidth =
                MeasureLine(word.substr(end, next - end), format, tabWidth, measure);
            if (end > 0 && width + characterWidth > maxWidth)
                break;
            width += characterWidth;
            end = next;
            if (word[end - 1] == '/' || word[end - 1] == '\\')
                afterSeparator = end;
        }
        if (end < word.size() && afterSeparator > 0)
            end = afterSeparator;
        const std::string_view piece = word.substr(0, end);
        lines.push_back({std::string(piece), MeasureLine(piece, format, tabWidth, measure)});
        word.remove_prefix(end);
    }
}

} // namespace

double MeasureLine(std::string_view line, unsigned format, double tabWidth,
    const TextMeasure& measure, const std::function<void(std::string_view, double)>& place)
{
    if ((format & Dt::ExpandTabs) == 0 || tabWidth <= 0.0)
    {
        if (place)
            place(line, 0.0);
        return measure(line);
    }
    double x = 0.0;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t tab = line.find('\t', start);
        const std::string_view run = line.substr(start, tab - start);
        if (place && !run.empty())
            place(run, x);
        x += measure(run);
        if (tab == std::string_view::npos)
            return x;
        x = (std::floor(x / tabWidth) + 1.0) * tabWidth;
        start = tab + 1;
    }
}

std::vector<CTextLine> LayOutText(std::string_view text, unsigned format, double maxWidth,
    double tabWidth, const TextMeasure& measure)
{
    const std::string plain = (format & Dt::NoPrefix) != 0 ? std::string(text)
                                                           : RemovePrefixes(text);
    const bool isSingleLine = (format & Dt::SingleLine) != 0;
    std::vector<CTextLine> lines;
    for (const std::string_view paragraph : SplitParagraphs(plain, isSingleLine))
    {
        if ((format & Dt::WordBreak) != 0 && !isSingleLine)
        {
            std::vector<CTextLine> broken;
            BreakParagraph(paragraph, format, maxWidth, tabWidth, measure, broken);
            for (CTextLine& line : broken)
            {
                // Only a line of one word is wider than maxWidth.
                if ((format & Dt::EditControl) != 0 && line.width > maxWidth)
                    BreakLongWord(line.text, format, maxWidth, tabWidth, measure, lines);
                else
                    lines.push_back(std::move(line));
            }
        }
        else
            lines.push_back({std::string(paragraph),
                MeasureLine(TrimTrailingSpaces(paragraph), format, tabWidth, measure)});
    }
    return lines;
}

} // namespace Platform
