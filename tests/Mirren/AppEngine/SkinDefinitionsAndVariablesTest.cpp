// Variables set by a build-time script, formula variables under a comma locale, the documents
// folder variable, and definitions stored and read back into a parser that has its own.
#include "Mirren/AppEngine/DefineParser.h"
#include "Mirren/AppEngine/SkinParser.h"

#include "Mirren/AppEngine/BuildTimeScriptEngine.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/AppEngine/SkinParserTestSupport.h"
#include "tests/Mirren/Core/CommaLocale.h"
#include "tests/Mirren/System/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CLines = std::vector<std::string>;

// Answers "<code>!" for any code but "fail", which fails with a message.
class CEchoScriptEngine : public IBuildTimeScriptEngine
{
public:
    bool Initialize(Core::IMessageLog*) override { return true; }
    bool AddScriptFile(const char*, Core::IMessageLog*) override { return true; }
    bool BuildScriptModule(Core::IMessageLog*) override { return true; }
    bool EvaluateToString(const char* code, char*& text, Core::IMessageLog* log) override
    {
        // Only the exact string "fail" takes the failing path, which leaves text untouched and
        // needs a log, since it is used without a null check.
        if (std::strcmp(code, "fail") == 0)
        {
            log->Log(Core::kMessageTypeError, "script failed", Core::kMessageLevelEssential);
            return false;
        }
        // The CCharString is a temporary that ends with this statement, so text has to point to a
        // duplicate of its characters.
        text = Core::CCharString((std::string(code) + "!").c_str()).Duplicate();
        return true;
    }
    void ReleaseEngine() override {}
};

// The first VARIABLE carries both a script and a formula, and the expected go! shows that the
// script decides. The second one fails despite its override, so s still reads go! in the last
// element. ParseString returns false, yet the elements after the failure are still handled.
TEST(SkinVariablesTest, AScriptSetsTheVariableAndAFailedOneKeepsTheOldValue)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    // The log is compared as a whole below, so it must hold nothing but the script's message.
    parser.SetReportUnhandledElements(false);
    parser.SetBuildTimeScriptEngine(new CEchoScriptEngine(), true);
    CElementTrace trace(parser, {"e"});
    EXPECT_FALSE(parser.ParseString("<skin><VARIABLE id='s' script='go' formula='1'/>"
                                    "<e v='$s$'/><VARIABLE id='s' script='fail' override='1'/>"
                                    "<e v='$s$'/></skin>"));
    EXPECT_EQ(trace.Lines(), (CLines{"<e v=go!>", "</e>", "<e v=go!>", "</e>"}));
    EXPECT_EQ(Messages(log), (CLines{"0|script failed"}));
}

class SkinVariablesCommaLocaleTest : public Core::CCommaLocaleTest
{
};

// A decimal comma from the locale would give 0,333... in the attribute. The expected text has 20
// decimals, so its tail shows the double nearest to 1/3 rather than endless threes.
TEST_F(SkinVariablesCommaLocaleTest, FormulaVariablesAreWrittenWithAPoint)
{
    CSkinParser parser(nullptr);
    CElementTrace trace(parser, {"e"});
    EXPECT_TRUE(parser.ParseString("<e><VARIABLE id='f' formula='1/3'/><e v='$f$'/></e>"));
    EXPECT_EQ(trace.Lines(), (CLines{"<e>", "<e v=0.33333333333333331483>", "</e>", "</e>"}));
}

TEST(SkinVariablesTest, TheDocumentsFolderFollowsTheHome)
{
    System::Testing::CTempFolder home;
    System::Testing::CScopedEnvironment environment;
    environment.Set("HOME", home.Path().c_str());
    // The expected path is built from HOME alone, so a documents folder set in the environment of
    // the test run must not take part.
    environment.Set("XDG_DOCUMENTS_DIR", nullptr);
    CSkinParser parser(nullptr);
    CElementTrace trace(parser, {"e"});
    EXPECT_TRUE(parser.ParseString("<e v='$_USER_DOCUMENTS_PATH_$'/>"));
    EXPECT_EQ(trace.Lines(), (CLines{"<e v=" + (home / "Documents") + ">", "</e>"}));
}

TEST(SkinDefinitionsTest, StoredDefinitionsJoinAParserThatKeepsItsOwn)
{
    CDefineParser written(nullptr);
    Containers::CNamedAttributes attributes;
    attributes.SetValue("base_type", "TEXT");
    attributes.SetValue("width", "20");
    ASSERT_TRUE(written.Define("W", attributes));
    // The same attributes object serves both definitions: V becomes a KNOB that also has width 20,
    // while W must stay the TEXT it was when defined.
    attributes.SetValue("base_type", "KNOB");
    ASSERT_TRUE(written.Define("V", attributes));
    Serialization::CMemDataObject record;
    ASSERT_TRUE(written.Serialize(record));

    CDefineParser read(nullptr);
    Containers::CNamedAttributes own;
    own.SetValue("base_type", "SLIDER");
    ASSERT_TRUE(read.Define("V", own));
    ASSERT_TRUE(read.DeSerialize(record));
    // V exists on both sides and counts once; W is the one added, which makes two.
    EXPECT_EQ(read.GetCount(), 2);
    EXPECT_STREQ(read.GetBaseType("V"), "SLIDER");
    Containers::CNamedAttributes element;
    element.SetValue("height", "5");
    // The element keeps its own height of 5 and gains the base type and the width of 20 from W.
    EXPECT_STREQ(read.ApplyDefinition("W", element), "TEXT");
    EXPECT_EQ(DescribeAttributes(element), " base_type=TEXT height=5 width=20");

    // Merging straight from another parser follows the same rule as reading a record: the SLIDER
    // already here wins over the incoming KNOB, and W is added.
    CDefineParser merged(nullptr);
    ASSERT_TRUE(merged.Define("V", own));
    merged.MergeDefinitionsFrom(written);
    EXPECT_STREQ(merged.GetBaseType("V"), "SLIDER");
    EXPECT_STREQ(merged.GetBaseType("W"), "TEXT");
    // Undefine reports whether the name was there; once W is removed, its base type reads as null.
    EXPECT_FALSE(merged.Undefine("X"));
    EXPECT_TRUE(merged.Undefine("W"));
    EXPECT_EQ(merged.GetBaseType("W"), nullptr);
}

} // namespace
} // namespace Mirren::AppEngine::Testing
