// Laying text out in lines: word breaks, line ends, prefixes and tab stops by table, over a
// measure of 10 units a byte.
#include "Platform/TextLayout.h"

#include "Platform/GdiFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace Platform;

// Checks line breaking and tab placement with a made-up measure, so that the expected widths are
// plain arithmetic and depend on no font. LayOutText and MeasureLine receive this function as a
// callback and call it for runs of text. It counts bytes, not characters: a two-byte letter
// measures 20. One test runs a table of texts through LayOutText, the other watches the runs that
// MeasureLine reports.
double TenPerByte(std::string_view run)
{
    return 10.0 * static_cast<double>(run.size());
}

TEST(TextLayoutTest, LinesByTable)
{
    const struct
    {
        const char* name;
        const char* text;
        // Dt flags combined with |; 0 still breaks at line ends and drops prefixes, but does not
        // wrap.
        unsigned format;
        // Limits a line only when WordBreak is set and SingleLine is not: without WordBreak, 13
        // bytes make a line of 130 against a maximum of 50.
        double maxWidth;
        // The text after layout: single prefix marks and the spaces at a wrap are gone, while tabs
        // and trailing spaces remain.
        std::vector<std::string> lines;
        // One width for each line. Trailing spaces do not count, so "word" with four spaces after
        // it is 40, not 80.
        std::vector<double> widths;
    } kCases[] = {
        {"breaks before the word that does not fit",
         "one two three",
         Dt::WordBreak,
         100,
         {"one two", "three"},
         {70, 50}},
        {"a line may fill the width exactly",
         "aaaa bbbb cccc dddd",
         Dt::WordBreak,
         90,
         {"aaaa bbbb", "cccc dddd"},
         {90, 90}},
        {"a word wider than the line stays whole",
         "abcdefghijkl mn",
         Dt::WordBreak,
         100,
         {"abcdefghijkl", "mn"},
         {120, 20}},
        {"as an edit box, a longer word breaks where it fills the line",
         "go abcdefghijklmnopqrstuvw mn",
         Dt::WordBreak | Dt::EditControl,
         100,
         {"go", "abcdefghij", "klmnopqrst", "uvw", "mn"},
         {20, 100, 100, 30, 20}},
        {"a longer word breaks after its last separator that fits",
         "/home/ab/cdefghij\\klmno/p",
         Dt::WordBreak | Dt::EditControl,
         100,
         {"/home/ab/", "cdefghij\\", "klmno/p"},
         {90, 90, 70}},
        {"a character wider than the line takes a line alone",
         "abc",
         Dt::WordBreak | Dt::EditControl,
         5,
         {"a", "b", "c"},
         {10, 10, 10}},
        {"a character is never split",
         "\xC3\xA9\xC3\xA9\xC3\xA9",
         Dt::WordBreak | Dt::EditControl,
         40,
         {"\xC3\xA9\xC3\xA9", "\xC3\xA9"},
         {40, 20}},
        {"spaces at a break go; leading spaces stay",
         "  lead   x",
         Dt::WordBreak,
         60,
         {"  lead", "x"},
         {60, 10}},
        {"without word breaks a line may be wider",
         "one two three",
         0,
         50,
         {"one two three"},
         {130}},
        {"every kind of line end", "a\nb\r\nc\rd", 0, 100, {"a", "b", "c", "d"}, {10, 10, 10, 10}},
        {"an empty line between two", "a\n\nb", Dt::WordBreak, 100, {"a", "", "b"}, {10, 0, 10}},
        {"single line keeps line ends as text",
         "a\nb",
         Dt::SingleLine | Dt::WordBreak,
         10,
         {"a\nb"},
         {30}},
        {"prefixes are dropped, doubled ones kept",
         "&File && more",
         0,
         500,
         {"File & more"},
         {110}},
        {"no prefix keeps them", "&File && more", Dt::NoPrefix, 500, {"&File && more"}, {130}},
        {"tabs move to the next stop", "ab\tc", Dt::ExpandTabs, 500, {"ab\tc"}, {90}},
        {"a tab on a stop moves a whole stop",
         "abcdefgh\tc",
         Dt::ExpandTabs,
         500,
         {"abcdefgh\tc"},
         {170}},
        {"trailing spaces take no width", "word    ", 0, 500, {"word    "}, {40}},
        {"empty text is one empty line", "", Dt::WordBreak, 100, {""}, {0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Tab stops lie 80 apart, which matters only to the ExpandTabs cases. In "ab\tc" the tab
        // moves from 20 to 80 and c ends at 90; after eight letters the tab already stands on 80,
        // so it moves to 160 and c ends at 170.
        const std::vector<CTextLine> lines =
            LayOutText(c.text, c.format, c.maxWidth, 80, TenPerByte);
        std::vector<std::string> texts;
        std::vector<double> widths;
        for (const CTextLine& line : lines)
        {
            texts.push_back(line.text);
            widths.push_back(line.width);
        }
        // Comparing whole vectors also catches a missing or extra line. Exact comparison of the
        // doubles works because the widths are small multiples of ten.
        EXPECT_EQ(texts, c.lines);
        EXPECT_EQ(widths, c.widths);
    }
}

TEST(TextLayoutTest, TabbedRunsArePlacedAtTheirStops)
{
    std::vector<std::pair<std::string, double>> runs;
    // The run is only a view, so it is copied into a string before it is kept beyond the callback.
    MeasureLine("a\tbb\tc", Dt::ExpandTabs, 80, TenPerByte,
        [&runs](std::string_view run, double x) { runs.emplace_back(std::string(run), x); });
    // The tab itself is not reported as a run. "a" ends at 10, so "bb" starts at 80; that ends at
    // 100, so "c" starts at 160.
    EXPECT_EQ(runs, (std::vector<std::pair<std::string, double>>{
                        {"a", 0}, {"bb", 80}, {"c", 160}}));
}

} // namespace
