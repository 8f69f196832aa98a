// Hostile skins, made here in a temporary folder: each is refused promptly with its message and
// line, and the parser reads a sound skin afterwards.
#include "Mirren/AppEngine/SkinParser.h"

#include "Mirren/AppEngine/BuildTimeScriptEngine.h"
#include "tests/Mirren/AppEngine/SkinParserTestSupport.h"
#include "tests/Mirren/System/FileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CLines = std::vector<std::string>;
using System::Testing::CTempFolder;

// A skin folder "skin" inside a temporary folder, with room for files outside it.
class SkinParserLimitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops before any file is written if the temporary folder could not be made.
        ASSERT_FALSE(folder.Path().empty());
        std::filesystem::create_directories(Skin(""));
    }

    [[nodiscard]] std::string Skin(const std::string& name) const
    {
        return folder / ("skin/" + name);
    }

    // The file stays on disk after the parse, and the name given here is the one that appears in
    // the messages.
    bool Parse(const std::string& name, const std::string& text)
    {
        WriteText(Skin(name), text);
        return parser.ParseFile(Skin(name).c_str());
    }

    // Declared first and so destroyed last, after the parser that reads from it.
    CTempFolder folder;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    // The element "leak" is placed in files that must not be read, so its appearance in a trace
    // would show that one was.
    CElementTrace trace{parser, {"known", "leak", "e", "a"}};
};

TEST_F(SkinParserLimitsTest, AnEntityBombEndsInAFatalErrorAtItsLine)
{
    std::string text = "<!DOCTYPE skin [\n<!ENTITY l0 'lol'>\n";
    for (int i = 1; i <= 9; ++i)
    {
        text += "<!ENTITY l" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j)
            text += "&l" + std::to_string(i - 1) + ";";
        text += "'>\n";
    }
    text += "]>\n<skin>\n<known/>\n<known v='&l9;'/>\n</skin>\n";
    parser.SetReportUnhandledElements(false);
    EXPECT_FALSE(Parse("bomb.xml", text));
    ASSERT_EQ(log.GetEntries().size(), 1u);
    const std::string message = log.GetEntries()[0].message.c_str();
    // Looking for the text at position 0 only makes this a test of how the message begins.
    EXPECT_EQ(message.rfind("Fatal error line 15: ", 0), 0u) << message;
    EXPECT_NE(message.find("(bomb.xml)"), std::string::npos) << message;
    EXPECT_EQ(trace.Lines(), (CLines{"<known>", "</known>"}));
}

TEST_F(SkinParserLimitsTest, AnExternalEntityIsRefusedWithAWarningAndNotRead)
{
    WriteText(folder / "secret.xml", "<leak/>");
    parser.SetReportUnhandledElements(false);
    const std::string text = "<!DOCTYPE skin [\n<!ENTITY ext SYSTEM '" + (folder / "secret.xml") +
                             "'>\n]>\n<skin>\n&ext;\n<known/>\n</skin>\n";
    EXPECT_TRUE(Parse("external.xml", text));
    EXPECT_EQ(Messages(log), (CLines{"1|external.xml line 5: external entity '" +
                                     (folder / "secret.xml") + "' is not read"}));
    EXPECT_EQ(trace.Lines(), (CLines{"<known>", "</known>"}));
}

// Unlike an external entity, an external document type is passed over without a message.
TEST_F(SkinParserLimitsTest, AnExternalDocumentTypeIsNotLoaded)
{
    WriteText(folder / "types.dtd", "<!ENTITY e '<leak/>'>");
    parser.SetReportUnhandledElements(false);
    EXPECT_TRUE(Parse("doctype.xml", "<!DOCTYPE skin SYSTEM '" + (folder / "types.dtd") +
                                         "'>\n<skin><known/></skin>"));
    EXPECT_TRUE(Messages(log).empty());
    EXPECT_EQ(trace.Lines(), (CLines{"<known>", "</known>"}));
}

TEST_F(SkinParserLimitsTest, AFileIncludingItselfStopsAt32Levels)
{
    parser.SetReportUnhandledElements(false);
    EXPECT_FALSE(Parse("self.xml", "<part>\n<known/>\n<INCLUDE file='self.xml'/>\n</part>\n"));
    EXPECT_EQ(Messages(log),
              (CLines{"0|self.xml line 3: includes nested more than 32 deep are not read"}));
    // The main file and 32 nested includes make 33 readings, each delivering its element before it
    // reaches its own include. The 33rd include is refused, with one message for the whole chain.
    EXPECT_EQ(trace.Lines().size(), 2u * 33);
}

TEST_F(SkinParserLimitsTest, FilesOutsideTheSkinFolderAreNotRead)
{
    WriteText(folder / "outside.xml", "<leak/>");
    // The link itself lies in the skin folder, so the check has to follow it to its target. The
    // message still shows the path of the link.
    std::filesystem::create_symlink(folder / "outside.xml", Skin("link.xml"));
    const struct
    {
        std::string file;
        std::string shownPath;
    } kCases[] = {
        {"../outside.xml", folder / "outside.xml"},
        {folder / "outside.xml", folder / "outside.xml"},
        {"link.xml", Skin("link.xml")},
    };
    parser.SetReportUnhandledElements(false);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.file);
        // Each case compares the whole log and trace, so both start empty.
        log.Clear();
        trace.Clear();
        EXPECT_FALSE(
            Parse("main.xml", "<skin>\n<INCLUDE file='" + c.file + "'/>\n<known/>\n</skin>"));
        EXPECT_EQ(Messages(log), (CLines{"0|main.xml line 2: '" + c.shownPath +
                                         "' is not read: it lies outside the skin folder"}));
        EXPECT_EQ(trace.Lines(), (CLines{"<known>", "</known>"}));
    }
}

TEST_F(SkinParserLimitsTest, AnIncludeRootSetByTheOwnerConfinesTheSkin)
{
    std::filesystem::create_directories(Skin("sub"));
    WriteText(Skin("part.xml"), "<known/>");
    // The part lies in the skin folder but above this root, so it is refused. The message shows
    // the path with its ".." resolved.
    parser.SetIncludeRoot(Skin("sub").c_str());
    parser.SetReportUnhandledElements(false);
    WriteText(Skin("sub/main.xml"), "<skin>\n<INCLUDE file='../part.xml'/>\n</skin>");
    EXPECT_FALSE(parser.ParseFile(Skin("sub/main.xml").c_str()));
    EXPECT_EQ(Messages(log), (CLines{"0|main.xml line 2: '" + Skin("part.xml") +
                                     "' is not read: it lies outside the skin folder"}));
    // Without a root nor a base folder no file is read.
    log.Clear();
    parser.SetIncludeRoot("");
    const std::string text = "<skin>\n<INCLUDE file='" + Skin("part.xml") + "'/>\n</skin>";
    // A skin given as text has no folder of its own, so with an empty root even an absolute path
    // is refused. Messages then name the skin <text>.
    EXPECT_FALSE(parser.ParseString(text.c_str()));
    EXPECT_EQ(Messages(log), (CLines{"0|<text> line 2: '" + Skin("part.xml") +
                                     "' is not read: no skin folder is set"}));
    // The trace was not cleared in between, so this covers both parses.
    EXPECT_TRUE(trace.Lines().empty());
}

TEST_F(SkinParserLimitsTest, ATemplateReplayingItselfTenTimesPerLevelSpendsTheElementBudget)
{
    std::string text = "<skin>\n<TEMPLATE id='t'>\n<a/>\n";
    for (int i = 0; i < 10; ++i)
        text += "<t/>\n";
    text += "</TEMPLATE>\n<t/>\n<known/>\n</skin>\n";
    parser.SetReportUnhandledElements(false);
    EXPECT_FALSE(Parse("ten.xml", text));
    // The recursion bound is met again and again below the first path: reported once.
    EXPECT_EQ(Messages(log),
              (CLines{"1|Recursion detected: 't has been recursively instantiated more than 128 "
                      "times.",
                      "0|ten.xml line 15: more than 1000000 elements read and replayed: the rest "
                      "of the skin is skipped"}));
    // The skin after the bomb is skipped too.
    EXPECT_NE(trace.Lines().back(), "</known>");
}

TEST_F(SkinParserLimitsTest, ElementsNestedTooDeepAreSkippedWithTheirContent)
{
    std::string text = "<skin>\n";
    for (int i = 0; i < 2000; ++i)
        text += "<e>\n";
    for (int i = 0; i < 2000; ++i)
        text += "</e>\n";
    text += "<known/>\n</skin>\n";
    parser.SetReportUnhandledElements(false);
    EXPECT_FALSE(Parse("deep.xml", text));
    EXPECT_EQ(Messages(log), (CLines{"0|deep.xml line 1025: elements nested deeper than 1024: "
                                     "'e' and its content are skipped"}));
    // 1023 nested elements were delivered, plus the one after them. That last element is back at
    // level 2, so it is read as usual.
    EXPECT_EQ(trace.Lines().size(), 2u * 1023 + 2);
    EXPECT_EQ(trace.Lines().back(), "</known>");
}

// A template body as deep as the bound allows is recorded; played one level deeper its deepest
// element is refused, at the line of the instance.
TEST_F(SkinParserLimitsTest, ElementsReplayedTooDeepAreSkipped)
{
    std::string text = "<skin>\n<TEMPLATE id='t'>\n";
    for (int i = 0; i < 1100; ++i)
        text += "<e>\n";
    for (int i = 0; i < 1100; ++i)
        text += "</e>\n";
    text += "</TEMPLATE>\n<t/>\n<a>\n<t/>\n</a>\n</skin>\n";
    parser.SetReportUnhandledElements(false);
    EXPECT_FALSE(Parse("deep-template.xml", text));
    EXPECT_EQ(Messages(log), (CLines{"0|deep-template.xml line 1025: elements nested deeper than "
                                     "1024: 'e' and its content are skipped",
                                     "0|deep-template.xml line 2206: elements nested deeper than "
                                     "1024: 'e' and its content are skipped"}));
    // All 1022 at the first instance, the element a itself, and 1021 at the second instance.
    EXPECT_EQ(trace.Lines().size(), 2u * 1022 + 2 + 2u * 1021);
}

TEST_F(SkinParserLimitsTest, AnExpandedValueOverItsLimitIsRefused)
{
    // One copy is 614400 bytes and fits. Two in one attribute make 1228800, over the limit of
    // 1048576.
    parser.SetVariable("big", std::string(600 * 1024, 'x').c_str());
    parser.SetReportUnhandledElements(false);
    EXPECT_FALSE(Parse("big.xml", "<skin>\n<known v='$big$$big$'><a/></known>\n<a/>\n</skin>"));
    EXPECT_EQ(Messages(log), (CLines{"0|big.xml line 2: an attribute value would expand to "
                                     "1228800 bytes, more than the 1048576 allowed"}));
    EXPECT_EQ(trace.Lines(), (CLines{"<a>", "</a>"}));
}

TEST_F(SkinParserLimitsTest, ATemplateParameterExpandedOverItsLimitFailsOnlyItsElement)
{
    parser.SetVariable("big", std::string(600 * 1024, 'x').c_str());
    parser.SetReportUnhandledElements(false);
    EXPECT_FALSE(Parse("param.xml", "<skin>\n<TEMPLATE id='t'>\n<known v='$p$$p$'><a/></known>\n"
                                    "<a/>\n</TEMPLATE>\n<t p='$big$'/>\n</skin>"));
    EXPECT_EQ(Messages(log), (CLines{"0|param.xml line 6: an attribute value would expand to "
                                     "1228800 bytes, more than the 1048576 allowed"}));
    // The rest of the body goes on playing: this is the a that follows the refused element.
    EXPECT_EQ(trace.Lines(), (CLines{"<a>", "</a>"}));
}

TEST_F(SkinParserLimitsTest, SkinTextExpandedOverItsLimitIsReportedAtItsOwnElement)
{
    parser.SetVariable("big", std::string(600 * 1024, 'x').c_str());
    parser.SetReportUnhandledElements(false);
    // The hook asks for an expansion while the parser is at an element, as a handler may do, so
    // the message gets the line of that element. The returned array belongs to the caller and is
    // freed with delete[].
    trace.SetHook(
        [&](const char* name, const Containers::IConstNamedAttributes&)
        {
            if (std::string(name) == "known")
                delete[] parser.ExpandSkinText("$big$$big$");
        });
    EXPECT_FALSE(Parse("text.xml", "<skin>\n<known/>\n<a/>\n</skin>"));
    EXPECT_EQ(Messages(log), (CLines{"0|text.xml line 2: an attribute value would expand to "
                                     "1228800 bytes, more than the 1048576 allowed"}));
    // The element was already delivered when its handler asked, so it stays in the trace, though
    // the parse as a whole fails.
    EXPECT_EQ(trace.Lines(), (CLines{"<known>", "</known>", "<a>", "</a>"}));
}

TEST_F(SkinParserLimitsTest, ExpandedValuesTogetherOverTheirLimitEndTheParse)
{
    parser.SetVariable("big", std::string(900 * 1024, 'x').c_str());
    parser.SetReportUnhandledElements(false);
    std::string text = "<skin>\n";
    for (int i = 0; i < 80; ++i)
        text += "<known v='$big$'/>\n";
    text += "</skin>\n";
    EXPECT_FALSE(Parse("many.xml", text));
    EXPECT_EQ(Messages(log), (CLines{"0|many.xml line 74: attribute values expanded in this skin "
                                     "pass the 67108864 bytes allowed"}));
    EXPECT_EQ(trace.Lines().size(), 2u * 72);
}

TEST_F(SkinParserLimitsTest, AFatalErrorInsideTemplatesAndRecordingsLeavesASoundParser)
{
    parser.SetReportUnhandledElements(false);
    // The input breaks off while a template is being recorded, while the content passed to an
    // instance is being read, and inside an included file. Each leaves the parser in the middle of
    // something that the next parse must not inherit.
    const char* const kBroken[] = {
        "<skin>\n<TEMPLATE id='t'>\n<a>\n<known>\n</skin>",
        "<skin>\n<TEMPLATE id='t'>\n<a/>\n<TEMPLATE_INNER_CONTENT/>\n</TEMPLATE>\n<t>\n<known>\n"
        "</skin>",
        "<skin>\n<INCLUDE file='broken.xml'/>\n<known/>\n</skin>",
    };
    WriteText(Skin("broken.xml"), "<TEMPLATE id='t'>\n<a>\n</TEMPLATE>");
    for (const char* broken : kBroken)
    {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(Parse("broken-main.xml", broken));
        // What the broken skin logged is not compared. Clearing it lets the checks below speak for
        // the sound skin alone.
        log.Clear();
        trace.Clear();
        EXPECT_TRUE(
            Parse("sound.xml", "<skin><TEMPLATE id='t'><a/></TEMPLATE><t/><known/></skin>"));
        EXPECT_TRUE(Messages(log).empty());
        EXPECT_EQ(trace.Lines(), (CLines{"<a>", "</a>", "<known>", "</known>"}));
    }
}

// A script engine that records what it is asked.
class CFakeBuildTimeScriptEngine : public IBuildTimeScriptEngine
{
public:
    explicit CFakeBuildTimeScriptEngine(CLines& calls) : calls(calls) {}
    bool Initialize(Core::IMessageLog*) override { return Record("Initialize"); }
    bool AddScriptFile(const char* path, Core::IMessageLog*) override
    {
        return Record(std::string("AddScriptFile ") + path);
    }
    bool BuildScriptModule(Core::IMessageLog*) override { return Record("BuildScriptModule"); }
    // Evaluation fails without setting the result and leaves no entry in the list.
    bool EvaluateToString(const char*, char*&, Core::IMessageLog*) override { return false; }
    void ReleaseEngine() override { (void)Record("ReleaseEngine"); }

private:
    // Returns true so that the parser goes on to its next step and that step is recorded too.
    bool Record(const std::string& call)
    {
        calls.push_back(call);
        return true;
    }
    CLines& calls;
};

TEST_F(SkinParserLimitsTest, TheBuildTimeScriptIsReadWithinTheSkinFolderOnly)
{
    WriteText(Skin("build.as"), "");
    WriteText(folder / "outside.as", "");
    parser.SetRootElementName("skin");
    parser.SetReportUnhandledElements(false);

    // Without an engine the script is left out with a warning, and the parse still succeeds.
    EXPECT_TRUE(Parse("none.xml", "<skin build_time_script_include='build.as'/>"));
    EXPECT_EQ(Messages(log), (CLines{"1|none.xml line 1: build_time_script_include 'build.as' "
                                     "was not read: no script engine"}));

    CLines calls;
    parser.SetBuildTimeScriptEngine(new CFakeBuildTimeScriptEngine(calls), true);
    log.Clear();
    EXPECT_TRUE(Parse("script.xml", "<skin build_time_script_include='build.as'/>"));
    EXPECT_FALSE(Parse("outside.xml", "<skin build_time_script_include='../outside.as'/>"));
    // Each parse initializes and releases the engine for itself. The second refuses the file
    // outside the folder before the engine hears of it, so nothing is added or built, yet the
    // release still takes place.
    EXPECT_EQ(calls, (CLines{"Initialize", "AddScriptFile " + Skin("build.as"), "BuildScriptModule",
                             "ReleaseEngine", "Initialize", "ReleaseEngine"}));
    EXPECT_EQ(Messages(log), (CLines{"0|outside.xml line 1: '" + (folder / "outside.as") +
                                     "' is not read: it lies outside the skin folder"}));
}

} // namespace
} // namespace Mirren::AppEngine::Testing
