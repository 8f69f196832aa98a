// Reading skin documents: root checks, failed elements, the reader's messages, includes with
// their current file, number attributes and state-file variants.
#include "Mirren/AppEngine/SkinParser.h"

#include "tests/Mirren/AppEngine/SkinParserTestSupport.h"
#include "tests/Mirren/Core/CommaLocale.h"
#include "tests/Mirren/System/FileTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <cmath>
#include <locale.h>
#include <memory>

namespace Mirren::AppEngine::Testing
{
namespace
{

using System::Testing::CTempFolder;
using System::Testing::MakeFile;

// The fixture breaks two rules, one per message below: the root is not the name set by
// SetRootElementName, and that name turns up again where it is not the root. Either one makes
// ParseFile return false, but neither ends the reading.
TEST(SkinParserReadingTest, RootChecksLogAndFailButTheRestIsRead)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CElementTrace trace(parser, {"known", "skin", "model"});
    parser.SetRootElementName("skin");
    EXPECT_FALSE(parser.ParseFile(SkinFixture("roots.xml").c_str()));
    // The two elements that break a root rule have no start line but do have an end line: their
    // start handlers are skipped while their end handlers still run. An end handler therefore
    // cannot assume that its start handler ran before it.
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"<known>", "</known>", "</skin>", "<known>",
                                                       "</known>", "</model>"}));
    EXPECT_EQ(Messages(log),
              (std::vector<std::string>{"0|Invalid file: root element must be 'skin'",
                                        "0|Invalid file: 'skin' is reserved for root element"}));
}

TEST(SkinParserReadingTest, AFailedElementDoesNotStopReadingAndTextNeverReachesAHandler)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    // The last argument makes OnStart return false for "fail". The trace adds its line before
    // returning, so "<fail>" is still recorded.
    CElementTrace trace(parser, {"skin", "fail", "known", "ui:knob"}, {"fail"});
    EXPECT_FALSE(parser.ParseFile(SkinFixture("reading.xml").c_str()));
    // "</fail>" shows that the end handler runs after a failed start, and the elements behind it
    // are read as usual. "ui:knob" is matched by its whole name, prefix included.
    EXPECT_EQ(trace.Lines(),
              (std::vector<std::string>{"<skin>", "<fail>", "</fail>", "<known>", "</known>",
                                        "<ui:knob v=1>", "</ui:knob>", "</skin>"}));
    // A handler that returns false fails the parse without a message from the parser. Only the
    // return value tells the caller about it, so a handler that wants a reason in the log has to
    // write it there itself.
    EXPECT_TRUE(Messages(log).empty());
}

// A reader that does not validate reports no plain errors; its warnings and fatal errors are
// logged with their line and the file relative to the skin folder, and a fatal error ends the
// reading of that document.
TEST(SkinParserReadingTest, ReaderMessagesCarryTheirLineAndTheFileRelativeToTheSkin)
{
    CTempFolder folder;
    WriteText(folder / "main.xml", "<skin>\n<INCLUDE file='sub/errors.xml'/>\n<known/>\n</skin>");
    std::filesystem::create_directories(folder / "sub");
    WriteText(folder / "sub/errors.xml",
              "<!DOCTYPE skin [\n<!ATTLIST skin a CDATA 'x'>\n<!ATTLIST skin a CDATA 'y'>\n]>\n"
              "<part>\n<known></wrong>\n<known/>\n</part>\n");
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CElementTrace trace(parser, {"known"});
    // Neither "skin" nor "part" has a handler. With reporting on, each would add an "unknown tag"
    // message and the exact comparison of the log would fail.
    parser.SetReportUnhandledElements(false);
    EXPECT_FALSE(parser.ParseFile((folder / "main.xml").c_str()));
    EXPECT_EQ(Messages(log),
              (std::vector<std::string>{
                  "1|3: attribute 'a' has already been declared for element 'skin' "
                  "(sub/errors.xml)",
                  "0|Fatal error line 6: expected end of tag 'known' (sub/errors.xml)"}));
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"<known>", "<known>", "</known>"}));
}

TEST(SkinParserReadingTest, IncludesThreeDeepSeeTheirOwnFileAndFolder)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CElementTrace trace(parser, {"probe"});
    std::vector<std::string> currentFiles;
    // The current file changes while includes open and close and is empty again after the parse,
    // so it has to be copied out during each element start.
    trace.SetHook([&](const char*, const Containers::IConstNamedAttributes&)
                  { currentFiles.push_back(parser.GetCurrentFile()); });
    parser.SetReportUnhandledElements(false);
    EXPECT_TRUE(parser.ParseFile(SkinFixture("include/main.xml").c_str()));
    EXPECT_TRUE(Messages(log).empty());

    const std::string root = SkinFixture("include/");
    // Builds the trace line expected of a probe element. The attributes appear as at, dir, file
    // because DescribeAttributes sorts them by name, whatever their order in the document.
    const auto probe = [&](const std::string& at, const std::string& file)
    {
        const std::string path = root + file;
        // Keeps the trailing slash: for "one/two/level2.xml" the folder ends in "one/two/".
        const std::string dir = path.substr(0, path.rfind('/') + 1);
        return "<probe at=" + at + " dir=" + dir + " file=" + path + ">";
    };
    // Levels main, 1 and 2 each probe before and after the include they contain, giving main, 1,
    // 2, 3, 2, 1, content, main. The second probe of a level fails if leaving an include does not
    // restore the file and folder of the one around it.
    EXPECT_EQ(
        trace.Lines(),
        (std::vector<std::string>{
            probe("main", "main.xml"), "</probe>", probe("1", "one/level1.xml"), "</probe>",
            probe("2", "one/two/level2.xml"), "</probe>", probe("3", "one/two/three/level3.xml"),
            "</probe>", probe("2", "one/two/level2.xml"), "</probe>", probe("1", "one/level1.xml"),
            "</probe>", "<probe at=content>", "</probe>", probe("main", "main.xml"), "</probe>"}));
    // A content include reads with the including file as the current one.
    ASSERT_EQ(currentFiles.size(), 8u);
    // The hook runs on starts only, so the indexes count "<probe" lines: 0 is the first main, 3 is
    // level 3 and 6 is the probe with at=content. That one came from a string inside level1.xml.
    EXPECT_EQ(currentFiles[6], root + "one/level1.xml");
    // Once the parse is over the current file is an empty string, not null and not the last file
    // read.
    EXPECT_STREQ(parser.GetCurrentFile(), "");
}

TEST(SkinParserReadingTest, AMissingIncludeFailsTheParseWithItsPath)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CElementTrace trace(parser, {"known"});
    parser.SetReportUnhandledElements(false);
    EXPECT_FALSE(parser.ParseFile(SkinFixture("include/missing.xml").c_str()));
    // This message gives the full path of the file that was not found, unlike the reader's
    // messages, which name a file relative to the skin folder.
    EXPECT_EQ(Messages(log), (std::vector<std::string>{"0|" + SkinFixture("include/nowhere.xml") +
                                                       ": file does not exist"}));
    // The failed include only costs the parse its result; the "known" element of the including
    // file is still handled.
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"<known>", "</known>"}));
}

TEST(SkinParserReadingTest, AFileCreatedAfterTheCheckStaysMissingForTheParser)
{
    CTempFolder folder;
    const std::string path = folder / "late.xml";
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    EXPECT_FALSE(parser.ParseFile(path.c_str()));
    WriteText(path, "<skin/>");
    // The file exists by now, but this parser keeps its first answer for the path and logs the
    // same message again. Code that creates a skin file at run time must do so before the parser
    // first asks for it, or use another parser.
    EXPECT_FALSE(parser.ParseFile(path.c_str()));
    const std::string missing = "0|" + path + ": file does not exist";
    EXPECT_EQ(Messages(log), (std::vector<std::string>{missing, missing}));

    // The remembered answer belongs to one parser, so a new one finds the file.
    CSkinParser fresh(&log);
    fresh.SetReportUnhandledElements(false);
    EXPECT_TRUE(fresh.ParseFile(path.c_str()));
}

TEST(SkinParserReadingTest, IncludeStringOfNullFailsSilently)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    // Null text is a plain failure for both calls. Nothing is logged, so the return value is the
    // only sign of it.
    EXPECT_FALSE(parser.IncludeString(nullptr));
    EXPECT_FALSE(parser.ParseString(nullptr));
    EXPECT_TRUE(Messages(log).empty());
}

// Reads the attribute "v" of the element on line 2 of a document as an int and as a double.
struct CNumberRead
{
    bool isIntRead = false;
    // Starts at a value no successful case expects, so three outcomes can be told apart: a failed
    // read leaves -1, an absent attribute gives 0 and a good read gives the number.
    int intValue = -1;
    bool isDoubleRead = false;
    // Stays 42.5 both when the attribute is absent and when the read fails; isDoubleRead tells the
    // two apart.
    double doubleValue = 42.5;
    std::vector<std::string> messages;
};

// The argument is pasted into the element as it stands, so it has to bring its own name and
// quotes: "v='12'" becomes <n v='12'/>. An empty string gives an element without the attribute.
CNumberRead ReadNumber(const char* attribute)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CElementTrace trace(parser, {"n"});
    CNumberRead read;
    // The numbers are read inside the start handler, while the parser is on the element, which is
    // how a failed read can name its line. The int comes first, so its message is also first in
    // the log.
    trace.SetHook(
        [&](const char*, const Containers::IConstNamedAttributes& attributes)
        {
            read.isIntRead = parser.GetIntAttribute(attributes, "v", read.intValue);
            read.isDoubleRead = parser.GetDoubleAttribute(attributes, "v", read.doubleValue);
        });
    parser.SetReportUnhandledElements(false);
    const std::string text = std::string("<skin>\n<n ") + attribute + "/>\n</skin>";
    (void)parser.ParseString(text.c_str());
    // The messages are copied into the result because the log ends with this function.
    read.messages = Messages(log);
    return read;
}

TEST(SkinParserReadingTest, NumberAttributesReadNumbersAndConstantFormulas)
{
    // Int and double have separate expectations because they can differ for one text. '7/2' is 3.5
    // as a double and loses its fraction as an int, and '1e10' is a good double but fails as an
    // int instead of being cut to fit.
    const struct
    {
        const char* attribute;
        bool isIntRead;
        int intValue;
        bool isDoubleRead;
        double doubleValue;
    } kCases[] = {
        {"", true, 0, true, 42.5}, // absent: int 0, double unchanged
        {"v='12'", true, 12, true, 12.0},    {"v=' -7'", true, -7, true, -7.0},
        {"v='2*3'", true, 6, true, 6.0},     {"v='7/2'", true, 3, true, 3.5},
        {"v='1e10'", false, -1, true, 1e10}, // beyond the int32 range
        {"v='1/0'", false, -1, false, 42.5}, // not finite
        {"v='0/0'", false, -1, false, 42.5}, // not a number
        {"v='-1e10'", false, -1, true, -1e10},
        {"v='abc'", false, -1, false, 42.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.attribute);
        const CNumberRead read = ReadNumber(c.attribute);
        EXPECT_EQ(read.isIntRead, c.isIntRead);
        EXPECT_EQ(read.intValue, c.intValue);
        EXPECT_EQ(read.isDoubleRead, c.isDoubleRead);
        EXPECT_DOUBLE_EQ(read.doubleValue, c.doubleValue);
        std::vector<std::string> expected;
        // Cuts the value out of the attribute text by dropping the three characters v=' in front
        // and the closing quote. "v='12'" has 6 characters, so substr(3, 2) gives "12". The empty
        // case is kept apart because substr(3) on an empty string throws.
        const std::string text =
            std::string(c.attribute).empty()
                ? ""
                : std::string(c.attribute).substr(3, std::string(c.attribute).size() - 4);
        const std::string message = "0|Line 2:'" + text + "' is an invalid formula.";
        // Each failed read logs its own message, so '1/0' expects the same line twice, '1e10'
        // expects it once and an absent attribute expects none.
        if (!c.isIntRead)
            expected.push_back(message);
        if (!c.isDoubleRead)
            expected.push_back(message);
        EXPECT_EQ(read.messages, expected);
    }
}

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class SkinParserCommaLocaleTest : public Core::CCommaLocaleTest
{
};

TEST_F(SkinParserCommaLocaleTest, NumbersReadWithAPointAndTheThreadLocaleIsLeftAlone)
{
    // The thread has a comma locale of its own besides the process's.
    const locale_t comma = newlocale(LC_ALL_MASK, Core::kCommaLocale, static_cast<locale_t>(0));
    // newlocale returns zero when the locale cannot be made. Stopping here comes before the
    // thread's locale is touched, so there is nothing to put back.
    ASSERT_NE(comma, static_cast<locale_t>(0));
    const locale_t previous = uselocale(comma);
    const CNumberRead plain = ReadNumber("v='1.5'");
    const CNumberRead formula = ReadNumber("v='0.5*3'");
    // uselocale returns the locale it replaces. This one call therefore restores the old locale
    // and also tells which one the thread had after the reads.
    const locale_t after = uselocale(previous);
    // The locale may be freed only now that the thread no longer uses it.
    freelocale(comma);
    // Number reading that followed the comma locale would stop at the point and give 1 for '1.5'.
    // The formula goes through the same check because its operand 0.5 also has a point.
    EXPECT_DOUBLE_EQ(plain.doubleValue, 1.5);
    EXPECT_DOUBLE_EQ(formula.doubleValue, 1.5);
    EXPECT_EQ(after, comma);
}

// State variants: each case makes its files in a folder of its own, which is the base folder.
TEST(SkinParserReadingTest, StateFilePathsByTable)
{
    // No files are made for these cases: the paths come from the attributes and the base directory
    // alone, so GetStateFilePath does not need the picture to exist.
    const struct
    {
        std::vector<std::pair<std::string, std::string>> attributes;
        // Added to the attribute name for the first lookup: "image" with "_hover" asks for
        // "image_hover", and a value found there is used as it is, without the file suffix.
        const char* attributeSuffix;
        // Used when the suffixed attribute is absent: it goes in front of the extension, so
        // "knob.png" becomes "knob_hover.png", while "plain" has no extension and stays unchanged.
        // With a null file suffix there is no fall back to the plain attribute, and the result is
        // null.
        const char* fileSuffix;
        const char* expected; // relative to the base folder; null for none
    } kCases[] = {
        {{{"image", "knob.png"}}, nullptr, nullptr, "knob.png"},
        {{{"image", "knob.png"}}, "_hover", "_hover", "knob_hover.png"},
        {{{"image", "knob.png"}, {"image_hover", "other.png"}}, "_hover", "_hover", "other.png"},
        {{{"image", "knob.png"}}, "_hover", nullptr, nullptr},
        {{{"image", "plain"}}, "_hover", "_hover", "plain"},
        {{}, nullptr, "_hover", nullptr},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.expected != nullptr ? c.expected : "(none)");
        CSkinParser parser(nullptr);
        parser.SetBaseDirectory("/skins/dark");
        Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : c.attributes)
            attributes.SetValue(name.c_str(), value.c_str());
        // The returned path is a char array that the caller owns and has to release with delete[].
        const std::unique_ptr<char[]> path(
            parser.GetStateFilePath(attributes, "image", c.attributeSuffix, c.fileSuffix));
        if (c.expected == nullptr)
            EXPECT_EQ(path, nullptr);
        else
            EXPECT_STREQ(path.get(), (std::string("/skins/dark/") + c.expected).c_str());
    }
}

// One parser reading the same picture names from files in different folders (an include in a
// folder of its own): each lookup gives the path in the folder read from at the time.
TEST(SkinParserReadingTest, AValueGivesThePathInTheFolderOfItsTime)
{
    CSkinParser parser(nullptr);
    Containers::CNamedAttributes attributes;
    attributes.SetValue("image", "knob.png");
    // An absolute value ignores the base folder, and its "./" step is removed from the result.
    attributes.SetValue("absolute", "/pictures/./fader.png");
    // The steps go back to /skins/dark after /skins/dark/parts. A path remembered by value alone,
    // without its folder, would give the wrong result at the third or fifth step.
    const struct
    {
        const char* folder;
        const char* name;
        const char* expected;
    } kSteps[] = {
        {"/skins/dark", "image", "/skins/dark/knob.png"},
        {"/skins/dark", "image", "/skins/dark/knob.png"},
        {"/skins/dark/parts", "image", "/skins/dark/parts/knob.png"},
        {"/skins/dark/parts", "absolute", "/pictures/fader.png"},
        {"/skins/dark", "image", "/skins/dark/knob.png"},
        {"/skins/dark", "absolute", "/pictures/fader.png"},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(std::string(step.folder) + " " + step.name);
        parser.SetBaseDirectory(step.folder);
        const std::unique_ptr<char[]> path(
            parser.GetStateFilePath(attributes, step.name, nullptr, nullptr));
        EXPECT_STREQ(path.get(), step.expected);
    }
}

TEST(SkinParserReadingTest, StateFileCandidatesAreTriedInOrder)
{
    // FindStateFile takes the longest name first and drops parts from the end. With image set to
    // "knob.png" it looks for knob_pressed_hover.png, then knob_pressed.png, then knob.png, and
    // returns null if none of them exists.
    const char* const kParts[] = {"image", "_pressed", "_hover"};
    // FindStateFileWithSuffixes shortens the two lists separately. With image set to "knob.png",
    // knob_on_hover.png comes before knob_pressed_hover.png, which comes before knob_hover.png. At
    // least one suffix has to remain, so knob.png alone is not accepted.
    const char* const kNameParts[] = {"image", "_on"};
    const char* const kSuffixParts[] = {"_pressed", "_hover"};
    const struct
    {
        bool withSuffixes;
        std::vector<std::pair<std::string, std::string>> attributes;
        // The files that exist on disk for the case. Cases with an empty list show which results
        // need no file.
        std::vector<std::string> files;
        const char* expected;
    } kCases[] = {
        // The whole name as an attribute wins without looking at the disk.
        {false, {{"image_pressed_hover", "x.png"}}, {}, "x.png"},
        {false,
         {{"image", "knob.png"}},
         {"knob_pressed_hover.png", "knob_pressed.png"},
         "knob_pressed_hover.png"},
        {false, {{"image", "knob.png"}}, {"knob_pressed.png", "knob.png"}, "knob_pressed.png"},
        {false, {{"image", "knob.png"}}, {"knob.png"}, "knob.png"},
        {false, {{"image", "knob.png"}}, {}, nullptr},
        // A longer attribute name comes before a shorter one with as many parts.
        {false,
         {{"image", "knob.png"}, {"image_pressed", "press.png"}},
         {"press_hover.png", "knob_pressed_hover.png"},
         "press_hover.png"},
        {true, {{"image_on_pressed_hover", "x.png"}}, {}, "x.png"},
        // All name parts with each run of suffixes, then fewer name parts.
        {true,
         {{"image", "knob.png"}},
         {"knob_on_hover.png", "knob_pressed_hover.png"},
         "knob_on_hover.png"},
        {true,
         {{"image", "knob.png"}},
         {"knob_pressed_hover.png", "knob_hover.png"},
         "knob_pressed_hover.png"},
        {true, {{"image", "knob.png"}}, {"knob_hover.png"}, "knob_hover.png"},
        {true, {{"image", "knob.png"}}, {"knob.png"}, nullptr},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.expected != nullptr ? c.expected : "(none)");
        // A new folder for each case keeps the files of an earlier case from satisfying a later
        // one.
        CTempFolder folder;
        for (const auto& file : c.files)
            MakeFile(folder / file);
        CSkinParser parser(nullptr);
        parser.SetBaseDirectory(folder.Path().c_str());
        Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : c.attributes)
            attributes.SetValue(name.c_str(), value.c_str());
        // The numbers are the lengths of the part arrays and have to change together with them.
        const std::unique_ptr<char[]> path(
            c.withSuffixes
                ? parser.FindStateFileWithSuffixes(attributes, kNameParts, 2, kSuffixParts, 2)
                : parser.FindStateFile(attributes, kParts, 3));
        if (c.expected == nullptr)
            EXPECT_EQ(path, nullptr);
        else
            EXPECT_STREQ(path.get(), (folder / c.expected).c_str());
    }
}

} // namespace
} // namespace Mirren::AppEngine::Testing
