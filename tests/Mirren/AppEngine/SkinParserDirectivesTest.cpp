// The directives that set variables, repeat content, include a file once and declare element
// definitions, read from skins written by each test; hostile ones end promptly with their line.
#include "Mirren/AppEngine/SkinParser.h"

#include "Mirren/AppEngine/SkinParserContext.h"
#include "tests/Mirren/AppEngine/SkinParserTestSupport.h"
#include "tests/Mirren/System/FileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CLines = std::vector<std::string>;

// Shares one parser, log and trace among the parses of a test. A test that parses several times
// must clear the log and trace itself, or compare against everything gathered so far.
class SkinParserDirectivesTest : public ::testing::Test
{
protected:
    // Elements without handler stay silent: the logs hold the directives' messages only.
    SkinParserDirectivesTest() { parser.SetReportUnhandledElements(false); }

    bool Parse(const std::string& body)
    {
        return parser.ParseString(("<skin>" + body + "</skin>").c_str());
    }

    // Declared before the parser that points to it, so it is destroyed after it. The trace comes
    // last for the same reason.
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    // Elements with these names leave an opening and a closing line in the trace. Others, such as
    // the directives, leave none.
    CElementTrace trace{parser, {"e", "TEXT", "KNOB"}};
};

// A dollar sign can close one reference and open the next: in $a$b$ with a=1 and b=2 the middle
// one does both, giving 12. When a is unknown its text stays and b is still found, giving $a2. A
// name without a closing sign, as in "cost $a", is plain text.
TEST_F(SkinParserDirectivesTest, ReferencesAreExpandedOnceAndLeftWhenUnknown)
{
    const struct
    {
        const char* variables;
        const char* value;
        const char* expected;
    } cases[] = {
        {"<VARIABLE id='x' value='5'/>", "w$x$h", "<e v=w5h>"},
        {"", "w$x$h", "<e v=w$x$h>"},
        {"<VARIABLE id='a' value='1'/><VARIABLE id='b' value='2'/>", "$a$$b$", "<e v=12>"},
        {"<VARIABLE id='a' value='1'/><VARIABLE id='b' value='2'/>", "$a$b$", "<e v=12>"},
        {"<VARIABLE id='b' value='2'/>", "$a$b$", "<e v=$a2>"},
        {"<VARIABLE id='a' value='1'/>", "cost $a", "<e v=cost $a>"},
        {"<VARIABLE id='y' value='9'/><VARIABLE id='a' value='$$y$$'/>", "$a$", "<e v=$9$>"},
    };
    for (const auto& c : cases)
    {
        // The trace gathers lines over parses, so without this each case would also see the lines
        // of the cases before it.
        trace.Clear();
        EXPECT_TRUE(Parse(std::string(c.variables) + "<e v='" + c.value + "'/>")) << c.value;
        EXPECT_EQ(trace.Lines(), (CLines{c.expected, "</e>"})) << c.variables << c.value;
    }
    // A value holding a reference is inserted as it is, not scanned again.
    trace.Clear();
    // When a is set, y is not known yet, so a stores the text $y$. By the time e is read y is 9,
    // yet the stored text comes out unchanged.
    EXPECT_TRUE(Parse("<VARIABLE id='a' value='$y$'/><VARIABLE id='y' value='9'/>"
                      "<e v='$a$'/>"));
    EXPECT_EQ(trace.Lines(), (CLines{"<e v=$y$>", "</e>"}));
}

// Division keeps its fraction, so 10/4 gives 2.5, while the whole result of 8/4 is written as 2
// without a decimal point. The last cases and 1024 to the fourth power check that whole numbers at
// and beyond the 32-bit limits keep all their digits.
TEST_F(SkinParserDirectivesTest, FormulaVariablesAreWrittenAsIntegersOrWithTwentyDigits)
{
    const struct
    {
        const char* formula;
        const char* expected;
    } cases[] = {
        {"10/4", "2.5"},
        {"8/4", "2"},
        {"1/3", "0.33333333333333331483"},
        {"1024*1024*1024*1024", "1099511627776"},
        {"-2147483648", "-2147483648"},
        {"2147483648", "2147483648"},
    };
    for (const auto& c : cases)
    {
        trace.Clear();
        EXPECT_TRUE(Parse(std::string("<VARIABLE id='f' formula='") + c.formula +
                          "'/><e v='$f$'/>"));
        EXPECT_EQ(trace.Lines(), (CLines{std::string("<e v=") + c.expected + ">", "</e>"}))
            << c.formula;
    }
}

TEST_F(SkinParserDirectivesTest, VariableErrorsAndTheRedefinitionWarning)
{
    // A missing id and an empty one are reported alike, so this single parse logs the same message
    // twice.
    EXPECT_FALSE(Parse("<VARIABLE value='1'/><VARIABLE id='' value='1'/>"));
    EXPECT_FALSE(Parse("<VARIABLE id='f' formula='1+*'/>"));
    // Each definition of v replaces the one before, with or without the override. The override
    // only silences the warning, and it does so for 'true' and '1' but not for 'yes': v=2 and v=5
    // give the two warnings. The variable n has neither value nor formula, so it stays unknown
    // without any message.
    EXPECT_TRUE(Parse("<VARIABLE id='v' value='1'/><VARIABLE id='v' value='2'/>"
                      "<VARIABLE id='v' value='3' override='true'/>"
                      "<VARIABLE id='v' value='4' override='1'/>"
                      "<VARIABLE id='v' value='5' override='yes'/><e v='$v$'/>"
                      "<VARIABLE id='n'/><e n='$n$'/>"));
    EXPECT_EQ(Messages(log),
              (CLines{"0|mandatory id for VARIABLE attribute empty or missing",
                      "0|mandatory id for VARIABLE attribute empty or missing",
                      "0|f:'1+*' is an invalid formula.",
                      "1|v variable already in use. New definition will overwrite previous one.",
                      "1|v variable already in use. New definition will overwrite previous one."}));
    EXPECT_EQ(trace.Lines(), (CLines{"<e v=5>", "</e>", "<e n=$n$>", "</e>"}));
}

// The parser reads in order, so the first $x$ comes too early to be replaced.
TEST_F(SkinParserDirectivesTest, AVariableAppliesToLaterElementsOnlyAndEndsWithTheParse)
{
    EXPECT_TRUE(Parse("<e v='$x$'/><VARIABLE id='x' value='1'/><e v='$x$'/>"));
    // A new parse starts without the x of the one before, so the reference stays as written.
    EXPECT_TRUE(Parse("<e v='$x$'/>"));
    // The trace was not cleared between the parses, so it holds two elements of the first and one
    // of the second.
    EXPECT_EQ(trace.Lines(),
              (CLines{"<e v=$x$>", "</e>", "<e v=1>", "</e>", "<e v=$x$>", "</e>"}));
}

// The failure makes Parse return false, but reading goes on: the next element arrives with its
// reference untouched, since the variable was never set.
TEST_F(SkinParserDirectivesTest, AScriptVariableNeedsAnEngine)
{
    EXPECT_FALSE(Parse("<VARIABLE id='s' script='return \"a\";'/><e v='$s$'/>"));
    EXPECT_EQ(Messages(log), (CLines{"0|<text> line 1: variable 's': no script engine to run its "
                                     "script"}));
    EXPECT_EQ(trace.Lines(), (CLines{"<e v=$s$>", "</e>"}));
}

TEST_F(SkinParserDirectivesTest, LocalVariablesLiveUntilTheEndOfTheirScope)
{
    // Each part closes a different scope (an element, a repeat, a template) and then reads the
    // name again outside it. The repeat sets r anew for each index, giving 0 and 1.
    EXPECT_TRUE(Parse("<e><LOCAL_VARIABLE id='l' value='1'/><e v='$l$'/></e><e v='$l$'/>"
                      "<REPEAT count='2'><LOCAL_VARIABLE id='r' value='$index$'/>"
                      "<e v='$r$'/></REPEAT><e v='$r$'/>"
                      "<TEMPLATE id='T'><LOCAL_VARIABLE id='t' value='7'/><e v='$t$'/></TEMPLATE>"
                      "<T/><e v='$t$'/>"
                      "<VARIABLE id='k' value='old'/><e><LOCAL_VARIABLE id='k' value='new'/></e>"
                      "<e v='$k$'/>"));
    // In the last line k reads as new: a local variable that takes the name of an existing one
    // leaves its value behind when the scope ends, and old does not return.
    EXPECT_EQ(trace.Lines(),
              (CLines{"<e>",        "<e v=1>",    "</e>",     "</e>",       "<e v=$l$>", "</e>",
                      "<e v=0>",    "</e>",       "<e v=1>",  "</e>",       "<e v=$r$>", "</e>",
                      "<e v=7>",    "</e>",       "<e v=$t$>", "</e>",      "<e>",       "</e>",
                      "<e v=new>",  "</e>"}));
}

TEST_F(SkinParserDirectivesTest, ATemplateBodysLocalVariableEndsAtTheInnerContentMarker)
{
    EXPECT_TRUE(parser.ParseFile(SkinFixture("local-variables.xml").c_str()));
    // The first line has the value from the template body. In the others $f$ and $g$ stand as
    // written, which shows that the names are unknown there.
    EXPECT_EQ(trace.Lines(), (CLines{"<e v=body>", "</e>", "<e v=$f$>", "</e>",
                                     "<e v=$f$inner>", "</e>", "<e v=$g$>", "</e>"}));
    // A reference to an unknown name is left in place without a message.
    EXPECT_TRUE(log.GetEntries().empty());
}

// The sequence number starts at 0 whatever the index is: count 3 from start 1 gives indices 1 to 3
// with numbers 0 to 2. An empty entry in index_list still counts as a round, and a count of zero
// or less plays nothing and is no error. Setting index_name renames both variables, so nested
// repeats with different names can see each other's index: 00, 01, 10, 11.
TEST_F(SkinParserDirectivesTest, RepeatReplaysItsBodyPerIndex)
{
    const struct
    {
        const char* repeat;
        const char* body;
        CLines expected;
    } cases[] = {
        {"count='3' start='1'", "<e i='$index$' s='$index_seq_number$'/>",
         {"<e i=1 s=0>", "</e>", "<e i=2 s=1>", "</e>", "<e i=3 s=2>", "</e>"}},
        {"index_list='a;b'", "<e i='$index$' s='$index_seq_number$'/>",
         {"<e i=a s=0>", "</e>", "<e i=b s=1>", "</e>"}},
        {"index_list='a;;b'", "<e i='$index$'/>",
         {"<e i=a>", "</e>", "<e i=>", "</e>", "<e i=b>", "</e>"}},
        {"count='0'", "<e/>", {}},
        {"count='-2'", "<e/>", {}},
        {"count='2' index_name='k'", "<e i='$k$' s='$k_seq_number$'/>",
         {"<e i=0 s=0>", "</e>", "<e i=1 s=1>", "</e>"}},
        {"count='2'", "<REPEAT count='2' index_name='j'><e i='$index$$j$'/></REPEAT>",
         {"<e i=00>", "</e>", "<e i=01>", "</e>", "<e i=10>", "</e>", "<e i=11>", "</e>"}},
    };
    for (const auto& c : cases)
    {
        trace.Clear();
        EXPECT_TRUE(Parse(std::string("<REPEAT ") + c.repeat + ">" + c.body + "</REPEAT>"))
            << c.repeat;
        EXPECT_EQ(trace.Lines(), c.expected) << c.repeat;
    }
    // The log was not cleared in the loop, so this holds for all the cases, the negative count
    // included.
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST_F(SkinParserDirectivesTest, RepeatCountErrorsAndTheIndexListWarning)
{
    // The list wins over the count, so the body is played once for x and not three times.
    EXPECT_TRUE(Parse("<REPEAT count='3' index_list='x'><e i='$index$'/></REPEAT>"));
    // The count is evaluated as a formula, so a malformed one fails the parse and the body is not
    // played.
    EXPECT_FALSE(Parse("<REPEAT count='1+*'><e/></REPEAT>"));
    EXPECT_EQ(Messages(log), (CLines{"1|REPEAT: index_list attribute overrides count attribute",
                                     "0|Line 1:'1+*' is an invalid formula."}));
    EXPECT_EQ(trace.Lines(), (CLines{"<e i=x>", "</e>"}));
}

// The repeat body sees both the parameter of Outer and the index, giving outer0. Inner is
// instantiated inside Outer but does not inherit p, so its reference stays as written.
TEST_F(SkinParserDirectivesTest, ARepeatIndexIsSeenInsideTheTemplateHoldingIt)
{
    EXPECT_TRUE(Parse("<TEMPLATE id='Inner'><e inner='$p$'/></TEMPLATE>"
                      "<TEMPLATE id='Outer' p='outer'>"
                      "<REPEAT count='1'><e v='$p$$index$'/><Inner/></REPEAT></TEMPLATE>"
                      "<Outer/>"));
    EXPECT_EQ(trace.Lines(), (CLines{"<e v=outer0>", "</e>", "<e inner=$p$>", "</e>"}));
}

TEST_F(SkinParserDirectivesTest, BuiltInVariablesAreSetForEveryParse)
{
    // Holds for the next parse only: the second one finds $owner$ unknown.
    parser.SetVariable("owner", "o");
    EXPECT_TRUE(Parse("<e s='$_SYSTEM_TYPE_$' a='$_PROCESSOR_ARCHITECTURE_$' "
                      "p='$_PROGRAM_FILES_PATH_$' x='$_PROGRAM_FILES_PATH_X64_$' "
                      "y='$_PROGRAM_FILES_PATH_X86_$' o='$owner$'/>"));
    EXPECT_TRUE(Parse("<e o='$owner$'/>"));
    // The 32-bit folder is often absent: its variable is empty then.
    const std::string x86 = std::filesystem::is_directory("/usr/lib32") ? "/usr/lib32" : "";
    // The trace lists the attributes sorted by name, not in the order of the skin. The expected
    // values are those of 64-bit Linux.
    EXPECT_EQ(trace.Lines(),
              (CLines{"<e a=x64 o=o p=/usr/lib s=Linux x=/usr/lib y=" + x86 + ">", "</e>",
                      "<e o=$owner$>", "</e>"}));
}

// Elements reach the handler under the type at the end of their chain. The third one arrives as
// KNOB while its base_type reads B, so attributes already present are not replaced by those from
// further along the chain.
TEST_F(SkinParserDirectivesTest, DefinitionsFillMissingAttributesAlongTheirChain)
{
    EXPECT_TRUE(parser.ParseFile(SkinFixture("definitions.xml").c_str()));
    EXPECT_EQ(trace.Lines(),
              (CLines{"<TEXT base_type=TEXT width=30>", "</TEXT>",
                      "<TEXT base_type=TEXT width=20>", "</TEXT>",
                      "<KNOB a=1 b=2 base_type=B c=a>", "</KNOB>",
                      "<e base_type=e d=def>", "</e>"}));
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST_F(SkinParserDirectivesTest, DeclarationErrorsAndUndefine)
{
    // An empty base_type on N is accepted silently, but N then yields no element. The second D
    // lacks a base_type and is reported, yet it still replaces the first, so D yields nothing
    // either. C is declared inside P and counts as a definition of its own. Undefining the unknown
    // name "never" gives no message, and Q is gone after it.
    EXPECT_FALSE(Parse("<DEFINE><N base_type=''/><D base_type='TEXT'/><D w='1'/>"
                       "<S base_type='S'/><P base_type='TEXT'><C base_type='KNOB'/></P>"
                       "<TEXT base_type='KNOB'/><DEFINE/><Q base_type='e'/></DEFINE>"
                       "<UNDEFINE><never/><Q/></UNDEFINE>"
                       "<N/><D/><S/><P/><C/><Q/>"));
    EXPECT_EQ(Messages(log),
              (CLines{"0|D: invalid definition, the mandatory 'base_type' attribute is not defined",
                      "1|D: this element has already been defined. The new definition overrides "
                      "the previous one.",
                      "0|S: base_type cannot be the same as the defined element name.",
                      "0|TEXT: you cannot redefine reserved elements. Please choose another name "
                      "for your definition",
                      "0|DEFINE: you cannot redefine reserved elements. Please choose another "
                      "name for your definition"}));
    // Of the six elements used, just P and C lead to a handled type, TEXT and KNOB.
    EXPECT_EQ(trace.Lines(), (CLines{"<TEXT base_type=TEXT>", "</TEXT>", "<KNOB base_type=KNOB>",
                                     "</KNOB>"}));
}

TEST_F(SkinParserDirectivesTest, DefinitionsTravelWithTheContext)
{
    CSkinParser other(nullptr);
    other.SetReportUnhandledElements(false);
    CElementTrace otherTrace(other, {"TEXT", "KNOB"});
    std::unique_ptr<CSkinParserContext> saved;
    // The only traced element in this skin is e, which follows the definitions, so the context is
    // saved while the parse is running and both W and V are known.
    trace.SetHook([&](const char*, const Containers::IConstNamedAttributes&) {
        saved.reset(parser.SaveContext(kSkinContextDefinitions));
    });
    EXPECT_TRUE(Parse("<DEFINE><W base_type='TEXT' w='1'/><V base_type='TEXT'/></DEFINE><e/>"));
    // The hook below dereferences the saved context, so the test has to stop here if none was
    // made.
    ASSERT_NE(saved, nullptr);
    // Restored during the parse, as a sub-skin's parser would be; the restoring parser keeps
    // its own V.
    CElementTrace restoring(other, {"r"});
    // Runs at r, after this parser has defined its own V and before W and V are used. Both the
    // order and the point within the parse matter to the result.
    restoring.SetHook([&](const char*, const Containers::IConstNamedAttributes&) {
        other.RestoreContext(*saved);
    });
    EXPECT_TRUE(other.ParseString("<skin><DEFINE><V base_type='KNOB'/></DEFINE>"
                                  "<r/><W/><V/></skin>"));
    // W came with the context and brings its attribute w. V gives KNOB, from this parser's own
    // definition, and not the TEXT of the saved one.
    EXPECT_EQ(otherTrace.Lines(), (CLines{"<TEXT base_type=TEXT w=1>", "</TEXT>",
                                          "<KNOB base_type=KNOB>", "</KNOB>"}));
}

// Adds a skin folder on disk holding a part to include, and a file beside that folder which a skin
// must not reach.
class SkinParserIncludeOnceTest : public SkinParserDirectivesTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so nothing is written when there is no
        // temporary folder.
        ASSERT_FALSE(folder.Path().empty());
        std::filesystem::create_directories(folder / "skin");
        WriteText(folder / "skin/part.xml", "<e/>");
        WriteText(folder / "outside.xml", "<e/>");
    }

    bool ParseFile(const std::string& body)
    {
        WriteText(folder / "skin/main.xml", "<skin>\n" + body + "\n</skin>");
        return parser.ParseFile((folder / "skin/main.xml").c_str());
    }

    System::Testing::CTempFolder folder;
};

// INCLUDE_ONCE remembers only what it has read itself. A plain INCLUDE before it does not count,
// and one after it reads the file again, so mixing the two gives two reads.
TEST_F(SkinParserIncludeOnceTest, AFileIsReadOncePerParse)
{
    const struct
    {
        const char* body;
        size_t reads;
    } cases[] = {
        {"<INCLUDE_ONCE file='part.xml'/><INCLUDE_ONCE file='part.xml'/>", 1},
        {"<INCLUDE file='part.xml'/><INCLUDE_ONCE file='part.xml'/>", 2},
        {"<INCLUDE_ONCE file='part.xml'/><INCLUDE file='part.xml'/>", 2},
        {"<INCLUDE_ONCE file='missing.xml' ignore_missing='true'/>", 0},
    };
    for (const auto& c : cases)
    {
        trace.Clear();
        EXPECT_TRUE(ParseFile(c.body)) << c.body;
        // Each reading of the part delivers one element, which is two lines in the trace.
        EXPECT_EQ(trace.Lines().size(), 2 * c.reads) << c.body;
        // The set is emptied for the next parse.
        EXPECT_TRUE(ParseFile(c.body)) << c.body;
        // The trace still holds the first parse, so the total doubles if the second parse reads as
        // many files again.
        EXPECT_EQ(trace.Lines().size(), 4 * c.reads) << c.body;
    }
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST_F(SkinParserIncludeOnceTest, MissingAndOutsideFilesFail)
{
    // The attribute is compared by case: 'TRUE' does not excuse the missing file as 'true' does in
    // the test above.
    EXPECT_FALSE(ParseFile("<INCLUDE_ONCE file='missing.xml' ignore_missing='TRUE'/>"));
    EXPECT_FALSE(ParseFile("<INCLUDE_ONCE file='../outside.xml'/>"));
    EXPECT_TRUE(trace.Lines().empty());
    ASSERT_EQ(log.GetEntries().size(), 2u);
    // Only the first message is compared in full, as the second belongs to the file outside the
    // folder.
    EXPECT_EQ(Messages(log)[0], "0|" + (folder / "skin/missing.xml") + ": file does not exist");
}

// Hostile skins: each ends promptly, failing the parse with its line.
TEST_F(SkinParserDirectivesTest, HostileDirectivesAreRefusedWithTheirLine)
{
    // An empty repeat delivers no element, yet each round spends from the element budget, so it
    // cannot spin two thousand million times. Four nested repeats of 1000 would play 10^12
    // elements and meet the same budget. The last case would need the index 2147483648, one more
    // than fits, and is refused before its first round.
    const struct
    {
        const char* body;
        const char* message;
    } cases[] = {
        {"<DEFINE><A base_type='B'/><B base_type='A'/></DEFINE>\n<A/>",
         "0|<text> line 2: 'A' is defined through more than 32 definitions (a cycle?): it is "
         "skipped with its content"},
        {"\n<REPEAT count='2147483647'></REPEAT>",
         "0|<text> line 2: more than 1000000 elements read and replayed: the rest of the skin is "
         "skipped"},
        {"\n<REPEAT count='1000'><REPEAT count='1000'><REPEAT count='1000'><REPEAT count='1000'>"
         "<e/></REPEAT></REPEAT></REPEAT></REPEAT>",
         "0|<text> line 2: more than 1000000 elements read and replayed: the rest of the skin is "
         "skipped"},
        {"\n<REPEAT count='2' start='2147483647'><e/></REPEAT>",
         "0|<text> line 2: REPEAT from 2147483647 2 times would pass the largest index "
         "2147483647: it is skipped with its content"},
    };
    for (const auto& c : cases)
    {
        log.Clear();
        trace.Clear();
        EXPECT_FALSE(Parse(c.body)) << c.body;
        ASSERT_FALSE(log.GetEntries().empty()) << c.body;
        // Only the last message is compared, so a case may log others before it.
        EXPECT_EQ(Messages(log).back(), c.message);
    }
}

TEST_F(SkinParserDirectivesTest, ASelfDoublingVariableStopsAtTheValueLimit)
{
    // The override keeps the redefinition warning out of the log, so its first entry is the
    // refusal.
    EXPECT_FALSE(Parse("<VARIABLE id='v' value='0123456789abcdef'/>\n"
                       "<REPEAT count='100'><VARIABLE id='v' value='$v$$v$' override='1'/>"
                       "</REPEAT>\n<e n='$v$'/>"));
    ASSERT_FALSE(log.GetEntries().empty());
    EXPECT_EQ(log.GetEntries().front().type, 0);
    ASSERT_EQ(trace.Lines().size(), 2u);
    // The last value that fitted: 16 bytes doubled 16 times.
    EXPECT_EQ(trace.Lines()[0].size(), std::string("<e n=>").size() + (size_t{16} << 16));
}

} // namespace
} // namespace Mirren::AppEngine::Testing
