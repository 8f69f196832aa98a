// The skin reader's build-time scripts over the script engine.
#include "Mirren/AngelScriptEngine/BuildTimeScriptEngine.h"

#include "Mirren/AppEngine/BuildTimeScriptEngine.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "tests/Mirren/AppEngine/SkinParserTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace Mirren::AngelScriptEngine
{
namespace
{

// Looks for an entry with the same type and exactly the same text; a message that merely contains
// the text does not count.
bool HasMessage(const CoreUtilities::CMemMessageLog& log, int32_t type, const std::string& text)
{
    for (const auto& entry : log.GetEntries())
    {
        if (entry.type == type && std::string(entry.message.c_str()) == text)
            return true;
    }
    return false;
}

TEST(BuildTimeScriptEngineTest, ASkinsScriptIsBuiltWhileTheSkinIsRead)
{
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / "build-time-script-skin";
    std::filesystem::create_directories(folder);
    // The initialiser of g calls note, so building the module is enough to print "built" without a
    // call from the skin. The temporary stream is closed at the end of the statement, so the file
    // is complete before it is read.
    std::ofstream(folder / "build.as")
        << "int g = note();\nint note() { print(\"built\"); return 1; }\n";
    // The include is a bare file name, and the script lies in the same folder as the skin.
    std::ofstream(folder / "skin.xml") << "<skin build_time_script_include='build.as'/>";

    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinParser parser(&log);
    parser.SetRootElementName("skin");
    parser.SetReportUnhandledElements(false);
    parser.SetBuildTimeScriptEngine(CreateBuildTimeScriptEngine(), true);
    EXPECT_TRUE(parser.ParseFile((folder / "skin.xml").c_str()));
    EXPECT_TRUE(HasMessage(log, Core::kMessageTypeInformation, "built"));
    std::filesystem::remove_all(folder);
}

// A program that carries the script engine gives every skin parser its build-time engine, which
// starts afresh with each parse: a variable's script sees the module of its own skin only.
TEST(BuildTimeScriptEngineTest, EveryParserOfTheProgramRunsBuildTimeScripts)
{
    // A folder of its own, so the files of the test above cannot be picked up here.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / "build-time-script-parsers";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "a.as") << "string name() { return \"first\"; }\n";
    std::ofstream(folder / "b.as") << "string other() { return \"second\"; }\n";
    const struct
    {
        const char* include;
        const char* script;
        bool isRead;
        // What $v$ becomes in the skin; not looked at when the parse is expected to fail. In the
        // first row the number is joined to the text, giving "first1".
        const char* value;
    } kCases[] = {
        {"a.as", "return name() + 1;", true, "first1"},
        {"b.as", "return other();", true, "second"},
        // The first skin's module is gone.
        {"b.as", "return name();", false, ""},
        {"", "return \"plain\";", true, "plain"},
    };
    CoreUtilities::CMemMessageLog log;
    // One parser serves the whole table. That is what lets the third row show that the name
    // function from the first skin is no longer known.
    AppEngine::CSkinParser parser(&log);
    parser.SetRootElementName("skin");
    parser.SetReportUnhandledElements(false);
    AppEngine::Testing::CElementTrace trace(parser, {"show"});
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.script);
        // Opening the file again empties it, so each case has a skin of its own. The attributes
        // use single quotes because the scripts contain double ones.
        std::ofstream(folder / "skin.xml")
            << "<skin build_time_script_include='" << c.include << "'><VARIABLE id='v' script='"
            << c.script << "'/><show text='$v$'/></skin>";
        // Drops the lines of the previous case, since only the first line is compared below.
        trace.Clear();
        EXPECT_EQ(parser.ParseFile((folder / "skin.xml").c_str()), c.isRead);
        // A refused skin need not have produced a line, and front may not be called on an empty
        // list.
        if (c.isRead)
        {
            EXPECT_EQ(trace.Lines().front(), std::string("<show text=") + c.value + ">");
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(BuildTimeScriptEngineTest, EvaluationLeavesTheTextAloneOnFailure)
{
    CoreUtilities::CMemMessageLog log;
    std::unique_ptr<AppEngine::IBuildTimeScriptEngine> engine(CreateBuildTimeScriptEngine());
    ASSERT_TRUE(engine->Initialize(&log));
    // A local array whose address serves as the mark: after the failure the pointer itself, not
    // just the characters, must be the same.
    char kept[] = "kept";
    char* text = kept;
    EXPECT_FALSE(engine->EvaluateToString("return nothing;", text, &log));
    EXPECT_EQ(text, kept);
    ASSERT_TRUE(engine->EvaluateToString("return \"v\" + 1;", text, &log));
    // On success the pointer is replaced by a new array that belongs to the caller. The old target
    // is not freed, which is why a local array may stand there.
    const std::unique_ptr<char[]> owned(text);
    EXPECT_STREQ(text, "v1");
    // After the release even a plain return of a text is refused, so an engine must be initialised
    // before it evaluates.
    engine->ReleaseEngine();
    EXPECT_FALSE(engine->EvaluateToString("return \"\";", text, &log));
}

} // namespace
} // namespace Mirren::AngelScriptEngine
