// The script engine: initialisation in both bindings, the message and exception callbacks, and
// the global functions of scripts.
#include "Mirren/AngelScriptEngine/ASEngine.h"

#include "tests/Mirren/AngelScriptEngine/ScriptTestEngine.h"

#include <angelscript.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace Mirren::AngelScriptEngine
{
namespace
{

using Testing::CScriptTestEngine;

// The parameter is handed to CScriptTestEngine and must come back from UsesGenericCalls: false
// stands for native calls, true for generic ones.
class ASEngineBindingTest : public testing::TestWithParam<bool>
{
};

TEST_P(ASEngineBindingTest, EveryRegistrationSucceedsAndTheGlobalsWork)
{
    CScriptTestEngine script(GetParam());
    ASSERT_TRUE(script.isReady) << script.Messages();
    EXPECT_EQ(script.engine.UsesGenericCalls(), GetParam());
    // Checked before a script runs, so an error counted here comes from setting up the engine and
    // not from the cases below.
    EXPECT_EQ(script.log.GetCount(Core::kMessageTypeError), 0u) << script.Messages();
    const struct
    {
        // The body of a function that returns a string, so numbers and truth values are turned
        // into text in the script. rand(5, 5) leaves a single possible result, and the text from
        // system keeps the line end that echo writes.
        const char* code;
        const char* expected;
    } kCases[] = {
        {R"(int v; eval("1+2").retrieve(v); return "" + v;)", "3"},
        {R"(return exec("int x = 1;") ? "yes" : "no";)", "yes"},
        {R"(bytecode@ b = compile("int y = 2;"); return exec(b) ? "ran" : "no";)", "ran"},
        {R"(bytecode@ b = compileEval("6*7"); int v; eval(b).retrieve(v); return "" + v;)", "42"},
        {R"(return "" + rand(5, 5);)", "5"},
        {R"(string text; int r = system("echo hi", text); return r + ":" + text;)", "0:hi\n"},
        {R"(XmlNode@ n = XmlParse("<a x='1'/>"); return n is null ? "null" : n.name;)", "a"},
        {R"(return "" + utf8::length("ab");)", "2"},
        {R"(StopWatch w; return w.elapsed == 0 ? "zero" : "not";)", "zero"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(script.Evaluate(c.code), c.expected) << script.Messages();
    }
}

INSTANTIATE_TEST_SUITE_P(NativeAndGeneric, ASEngineBindingTest, testing::Values(false, true));

TEST(ASEngineTest, InitializeStartsAfreshAndClearTwiceIsHarmless)
{
    CScriptTestEngine script;
    ASSERT_TRUE(script.isReady);
    // The section only supplies source. BuildModule must follow before g exists for the evaluated
    // code.
    ASSERT_TRUE(script.engine.AddScriptSection("a", "int g = 5;", &script.log, 0));
    ASSERT_TRUE(script.engine.BuildModule(&script.log));
    EXPECT_EQ(script.Evaluate(R"(return "" + g;)"), "5");

    // Initialising an engine that is already running drops its module, so the same expression that
    // gave "5" no longer compiles.
    ASSERT_TRUE(script.engine.Initialize(&script.log, true, true));
    EXPECT_EQ(script.engine.GetModule(), nullptr);
    EXPECT_EQ(script.Evaluate(R"(return "" + g;)"), "<failed>");
    // The quoted name in the message shows that the failure is about the missing variable and not
    // about something else.
    EXPECT_TRUE(script.HasMessage(Core::kMessageTypeError, "'g'")) << script.Messages();

    script.engine.Clear();
    script.engine.Clear();
    EXPECT_EQ(script.engine.GetScriptEngine(), nullptr);
    EXPECT_EQ(script.Evaluate(R"(return "x";)"), "<failed>");
    // An engine that was cleared can be started again, here without a message log.
    ASSERT_TRUE(script.engine.Initialize(nullptr, false, false));
    EXPECT_EQ(script.Evaluate(R"(return "again";)"), "again");
}

TEST(ASEngineTest, JitRunsOnlyWhenTheLibraryLayoutMatches)
{
    // Adds 0 to 9, which is 45. The same text runs with and without the JIT, so the results can be
    // compared.
    const char* const kLoop = R"(int s = 0; for (int i = 0; i < 10; i++) s += i; return "" + s;)";
    CScriptTestEngine script(false, true);
    ASSERT_TRUE(script.isReady) << script.Messages();
    EXPECT_TRUE(script.engine.IsJitRunning()) << script.Messages();
    EXPECT_EQ(script.Evaluate(kLoop), "45");

    // Makes the layout check fail on purpose. The shift is set before Initialize, which is where
    // the JIT is then turned down.
    script.engine.SetJitLayoutShiftForTesting(4);
    ASSERT_TRUE(script.engine.Initialize(&script.log, true, true));
    EXPECT_FALSE(script.engine.IsJitRunning());
    EXPECT_TRUE(script.HasMessage(Core::kMessageTypeWarning, "Warning: script JIT off: "))
        << script.Messages();
    // Turning the JIT down costs a warning and no more: the engine is initialised and the script
    // still gives 45.
    EXPECT_EQ(script.Evaluate(kLoop), "45");
}

TEST(ASEngineTest, RegisterModuleAnswersFalseForUnknownNamesAndAnEngineNotInitialised)
{
    CScriptTestEngine script;
    for (const char* name : {"opengl", "Mn::graphics", "Mn::GUI::", "Graphics", ""})
        EXPECT_FALSE(script.engine.RegisterModule(name)) << name;
    EXPECT_FALSE(script.engine.RegisterModule(nullptr));
    // Initialize was not called on this engine, so there is nothing to register into and the
    // answer must be false, not a crash.
    CASEngine cleared;
    EXPECT_FALSE(cleared.RegisterModule("OpenGL"));
}

// Scripts reach files and processes only through what is registered: an add-on that brings
// more shows here.
TEST(ASEngineTest, GlobalFunctionsAndTypesAreTheKnownOnes)
{
    CScriptTestEngine script;
    ASSERT_TRUE(script.isReady);
    AngelScript::asIScriptEngine* engine = script.engine.GetScriptEngine();
    // The set sorts the entries and drops duplicates, so the list does not depend on the order of
    // registration.
    std::set<std::string> found;
    // Declarations are taken with their namespace but without parameter names, so renaming a
    // parameter does not change the list.
    for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i)
        found.insert(engine->GetGlobalFunctionByIndex(i)->GetDeclaration(true, true, false));
    for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i)
    {
        AngelScript::asITypeInfo* type = engine->GetObjectTypeByIndex(i);
        const std::string space = type->GetNamespace();
        // The prefix keeps types apart from functions, and the namespace with its "::" is added
        // only when there is one.
        found.insert("type " + (space.empty() ? "" : space + "::") + type->GetName());
    }
    std::string list;
    for (const std::string& entry : found)
        list += entry + "\n";
    // The included text must hold the entries in the set's byte order, each followed by a line
    // end, since the whole list is compared as one string.
    const char* const kExpected =
#include "GlobalsList.inc"
        ;
    EXPECT_EQ(list, kExpected);
}

} // namespace
} // namespace Mirren::AngelScriptEngine
