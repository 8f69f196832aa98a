// Compiling and running scripts: messages with their positions, the previous log back on every
// path, eval's wrapping, compiled scripts and commands, system, and the time limit.
#include "Mirren/AngelScriptEngine/ASCommand.h"
#include "Mirren/AngelScriptEngine/ASEngine.h"
#include "Mirren/AngelScriptEngine/SystemCommand.h"

#include "tests/Mirren/AngelScriptEngine/ScriptTestEngine.h"

#include <angelscript.h>
#include <angelscript/scriptany.h>

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AngelScriptEngine
{
namespace
{

using Testing::CScriptTestEngine;

// Tests the sizes first because the subtraction is unsigned: a text shorter than end would wrap
// round to a huge start, and compare throws when its start lies past the end of the string.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ScriptRunTest, BadScriptsReportTheirPositionAndRunNothing)
{
    const struct
    {
        const char* code;
        int lineOffset;
        const char* position;
    } kCases[] = {
        {"void f() { int x = ; }", 0, "bad.as(1:20)"},
        {"void f() {\n  unknownName = 1;\n}", 0, "bad.as(2:3)"},
        {"void f() {\n  int x = \"text\";\n}", 0, "bad.as(2:11)"},
        {"void f() { string s = \"open; }", 0, "bad.as(1:23)"},
        {"void f() {}\nvoid f() {}", 0, "bad.as(2:1)"},
        {"void f() { int x = ; }", 10, "bad.as(11:20)"},
    };
    for (const auto& c : kCases)
    for (const bool isJit : {false, true})
    {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(isJit ? "compiled" : "interpreted");
        // A new engine for each case and mode keeps the log and the broken section of one round
        // out of the next.
        CScriptTestEngine script(false, isJit);
        // Adding a section succeeds even for code that cannot compile; the errors appear only when
        // the module is built.
        ASSERT_TRUE(script.engine.AddScriptSection("bad.as", c.code, &script.log, c.lineOffset));
        // The initialiser of g calls ran(), so a build that ran the initialisers of its good
        // sections despite the error would leave "ran" in the log.
        ASSERT_TRUE(script.engine.AddScriptSection("ran.as", "int g = ran();\nint ran() { print(\"ran\"); return 1; }",
                                                   &script.log, 0));
        EXPECT_FALSE(script.engine.BuildModule(&script.log));
        // The build may log more than one message, so any error entry with the right start and end
        // will do. The compiler's wording between them is left open.
        bool isFound = false;
        for (const auto& entry : script.log.GetEntries())
        {
            const std::string text = entry.message.c_str();
            if (entry.type == Core::kMessageTypeError && text.rfind("Error: ", 0) == 0
                && EndsWith(text, c.position))
                isFound = true;
        }
        EXPECT_TRUE(isFound) << script.Messages();
        EXPECT_FALSE(script.HasMessage(Core::kMessageTypeInformation, "ran")) << script.Messages();
    }
}

TEST(ScriptRunTest, WarningsAndExceptionsAreLoggedWithTheirPosition)
{
    CScriptTestEngine script;
    ASSERT_TRUE(script.engine.AddScriptSection("w.as", "void f() { int x; int y = x; }", &script.log, 0));
    ASSERT_TRUE(script.engine.BuildModule(&script.log));
    // The text stops after the line number, so the column stays free. The build above succeeded,
    // so a warning does not fail it.
    EXPECT_TRUE(script.HasMessage(Core::kMessageTypeWarning, "Warning: 'x' is not initialized. in w.as(1:"))
        << script.Messages();

    // A non-null start value shows that a failed evaluation sets the pointer to null itself. The
    // value is no real address and must not be read or deleted.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_FALSE(script.engine.EvaluateToString("int z = 0;\nint q = 1 / z;\nreturn \"\";", text, &script.log));
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(script.HasMessage(Core::kMessageTypeError, "Exception: Divide by zero in _LocalScript_(2:"))
        << script.Messages();
}

// A log given to a call is in force for that call only, nested runs included.
TEST(ScriptRunTest, ThePreviousLogIsBackOnEveryPath)
{
    CScriptTestEngine script;
    CoreUtilities::CMemMessageLog inner;
    std::unique_ptr<IASScript> nested(script.engine.CompileFunction("print(\"nested\");", &script.log, "n", 0));
    ASSERT_NE(nested, nullptr);
    // With false the command only borrows the script, which nested deletes. Passing true here
    // would delete it twice.
    CASCommand command(nested.get(), false, &inner);
    // Succeeding, failing to compile and throwing all leave the engine's log as it was.
    const char* const kCodes[] = {"return \"ok\";", "return nothing;", "int z = 0; z = 1 / z; return \"\";"};
    for (const char* code : kCodes)
    {
        SCOPED_TRACE(code);
        // Starting from null keeps the delete[] below valid for the two codes that fail, since no
        // text is handed over then.
        char* text = nullptr;
        script.engine.EvaluateToString(code, text, &inner);
        delete[] text;
        // Null is the expected state because the engine keeps no log between calls, not even the
        // one the fixture gave to Initialize.
        EXPECT_EQ(script.engine.GetMessageLog(), nullptr);
    }
    command.Execute();
    EXPECT_EQ(script.engine.GetMessageLog(), nullptr);
    // The single information entry is the command's "nested": Execute takes no log, so it must
    // have used the one given to the constructor. The failures before it were logged under another
    // type.
    EXPECT_EQ(inner.GetCount(Core::kMessageTypeInformation), 1u);
}

TEST(ScriptRunTest, EvalWrapsCodeWithoutReturn)
{
    // One semicolon is dropped only when it is the very last character, so "1+2; " keeps its own
    // and becomes code that does not compile. The search for "return" is a plain text search:
    // "noreturnhere" contains those letters and is left unwrapped.
    const struct
    {
        const char* code;
        const char* wrapped;
    } kCases[] = {
        {"1+2", "return any(1+2);"},
        {"1+2;", "return any(1+2);"},
        {"1+2; ", "return any(1+2; );"},
        {"return any(5);", "return any(5);"},
        {"noreturnhere", "noreturnhere"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(WrapEvalCode(c.code), c.wrapped) << c.code;

    CScriptTestEngine script;
    EXPECT_EQ(script.Evaluate(R"(int v; eval("1+2;").retrieve(v); return "" + v;)"), "3");
    EXPECT_EQ(script.Evaluate(R"(int v; eval("return any(5);").retrieve(v); return "" + v;)"), "5");
    // The unwrapped code fails to compile, which gives the calling script a null handle and an
    // error in the log. The outer script itself carries on and returns its text.
    EXPECT_EQ(script.Evaluate(R"(return eval("noreturnhere") is null ? "null" : "any";)"), "null");
    EXPECT_TRUE(script.HasMessage(Core::kMessageTypeError, "Error: ")) << script.Messages();
}

TEST(ScriptRunTest, CompiledScriptsAndResults)
{
    CScriptTestEngine script;
    // The same type id is used to compile and to run, as the result is written through an untyped
    // pointer and must match what the caller provides.
    const int anyType = script.engine.GetAnyHandleTypeId();
    std::unique_ptr<IASScript> typed(script.engine.CompileTypedFunction("return any(1);", anyType, &script.log));
    ASSERT_NE(typed, nullptr);
    CScriptAny* result = nullptr;
    ASSERT_TRUE(typed->RunWithResult(&result, anyType, &script.log));
    ASSERT_NE(result, nullptr);
    asINT64 value = 0;
    EXPECT_TRUE(result->Retrieve(value));
    EXPECT_EQ(value, 1);
    // The run hands over a reference of its own, so the caller has to release it, and does so
    // while the engine still exists.
    result->Release();

    std::unique_ptr<IASScript> plain(script.engine.CompileFunction("int local = 3;", &script.log, nullptr, 0));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->Run(nullptr));
    // This marker address is only compared, never followed. A script compiled without a result
    // type must refuse RunWithResult and leave the caller's variable alone.
    void* untouched = reinterpret_cast<void*>(0x1234);
    EXPECT_FALSE(plain->RunWithResult(&untouched, anyType, nullptr));
    EXPECT_EQ(untouched, reinterpret_cast<void*>(0x1234));

    // exec from inside a script nests on the engine's context and leaves the outer run intact.
    EXPECT_EQ(script.Evaluate(R"(int a = 1; bool r = exec("int b = 2;"); return r + ":" + a;)"), "true:1");
    // A bytecode held twice by scripts is freed once; counts are checked by the allocator.
    EXPECT_EQ(script.Evaluate(R"(bytecode@ b = compile("int c;"); bytecode@ d = b; @b = null; return exec(d) ? "y" : "n";)"), "y");
}

TEST(ScriptRunTest, SectionsAndFilesAreAddedOnce)
{
    CScriptTestEngine script;
    ASSERT_TRUE(script.engine.AddScriptSection("s", "int g = 1;", &script.log, 0));
    // A name already taken counts as success, but its new text is ignored. If both texts were
    // compiled, g would be defined twice and the build would fail; the value 1 read below shows
    // that the first one stays.
    ASSERT_TRUE(script.engine.AddScriptSection("s", "int g = 2;", &script.log, 0));
    const std::string path = testing::TempDir() + "script-once.as";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("int h = 7;\n", file);
    // Closing flushes the buffered text, which must be on disk before the engine reads the file.
    std::fclose(file);
    ASSERT_TRUE(script.engine.AddScriptFile(path.c_str(), &script.log));
    ASSERT_TRUE(script.engine.AddScriptFile(path.c_str(), &script.log));
    ASSERT_TRUE(script.engine.BuildModule(&script.log)) << script.Messages();
    EXPECT_EQ(script.Evaluate(R"(return g + ":" + h;)"), "1:7");
    std::remove(path.c_str());
}

// Counts deletions through a reference to the test's variable, so the number can still be read
// once the script is gone. The variable must outlive each script.
class CCountedScript : public IASScript
{
public:
    explicit CCountedScript(int& deleted) : deleted(deleted) {}
    ~CCountedScript() override { ++deleted; }
    bool Run(Core::IMessageLog*) override { return true; }
    bool RunWithResult(void*, int, Core::IMessageLog*) override { return true; }

private:
    int& deleted;
};

TEST(ScriptRunTest, CommandOwnsItsScript)
{
    int deleted = 0;
    auto* first = new CCountedScript(deleted);
    {
        CASCommand command(first, true, nullptr);
        // Setting the script already held must not delete it, or the command would be left with a
        // dangling pointer.
        command.SetScript(first, true);
        EXPECT_EQ(deleted, 0);
        // Replacing an owned script deletes the old one at once; the new one goes with the command
        // at the end of the block, which makes two.
        command.SetScript(new CCountedScript(deleted), true);
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_EQ(deleted, 2);
}

TEST(ScriptRunTest, RandStaysInItsRange)
{
    CScriptTestEngine script;
    // Both ends of the range are allowed, so exactly 0 and exactly 1 pass. One value outside it
    // ends the loop with "out".
    EXPECT_EQ(script.Evaluate(R"(for (int i = 0; i < 10000; ++i) { double r = rand(); if (r < 0 || r > 1) return "out"; } return "in";)"), "in");
    EXPECT_EQ(script.Evaluate(R"(return "" + rand(5, 5);)"), "5");
}

TEST(ScriptRunTest, PrintGoesToTheLogOrStandardOutput)
{
    CScriptTestEngine script;
    EXPECT_EQ(script.Evaluate(R"(print(""); return "";)"), "");
    // An empty print still makes an entry in a log. The assertion must come before back(), which
    // is undefined on an empty list.
    ASSERT_EQ(script.log.GetCount(Core::kMessageTypeInformation), 1u);
    EXPECT_STREQ(script.log.GetEntries().back().message.c_str(), "");

    std::unique_ptr<IASScript> printing(script.engine.CompileFunction("print(\"out\"); print(\"\");", nullptr, nullptr, 0));
    ASSERT_NE(printing, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(printing->Run(nullptr));
    // Without a log the text goes out as it is: no line break is added, and the empty print leaves
    // no trace.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "out");
}

TEST(SystemCommandTest, StatusOutputAndDescriptors)
{
    // The old content shows that the output is replaced and not appended to.
    std::string output = "stale";
    EXPECT_EQ(RunSystemCommand("exit 3", nullptr), 3);
    // Both streams end up in the one output, in the order they were written.
    EXPECT_EQ(RunSystemCommand("echo err 1>&2; echo out", &output), 0);
    EXPECT_EQ(output, "err\nout\n");
    EXPECT_EQ(RunSystemCommand("no-such-command-here", &output), 127);
    // The shell kills itself here. Death by a signal is reported as 128 plus its number, so 9
    // gives 137, which keeps it apart from the plain exit status 3 above.
    EXPECT_EQ(RunSystemCommand("kill -9 $$", nullptr), 128 + 9);
    // The shell lists its own descriptors: only 0 to 2 (the listing's own is 3 at most).
    ASSERT_EQ(RunSystemCommand("cd /proc/self/fd && echo *", &output), 0);
    EXPECT_EQ(output, "0 1 2 3\n");
}

TEST(SystemCommandTest, ATimeoutKillsTheCommandGroup)
{
    std::string output;
    // The sleep is a child of the shell. Killing the shell alone would leave it running with the
    // output still open, and a reader waiting for the end could hang for the full minute.
    EXPECT_EQ(RunSystemCommand("sleep 60 & wait", &output, 100), 128 + 9);
    EXPECT_EQ(RunSystemCommand("sleep 60", nullptr, 100), 128 + 9);
}

// Each case runs interpreted and with the JIT.
class ScriptTimeLimitTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // A constructor cannot report failure to the test framework, so readiness is asserted
        // here; a fatal failure in SetUp skips the test body.
        ASSERT_TRUE(script.isReady);
        script.engine.SetTimeLimitMs(200);
    }

    bool IsStopped() const
    {
        // The 200 is part of the message and must follow the limit set in SetUp.
        return script.HasMessage(Core::kMessageTypeError, "Error: script stopped after 200 ms in ");
    }

    CScriptTestEngine script{false, GetParam()};
};

INSTANTIATE_TEST_SUITE_P(InterpretedAndCompiled, ScriptTimeLimitTest, testing::Bool());

TEST_P(ScriptTimeLimitTest, EndlessLoopsStopAndTheNextScriptRuns)
{
    // A nested run shares the time of the outer one. In the last code exec's loop uses it up, and
    // the outer script must stop as well; were it allowed to go on, it would return "stopped"
    // instead of failing.
    const char* const kLoops[] = {
        "while (true) {} return \"\";",
        R"(exec("while (true) {}"); while (true) {} return "";)",
        R"(bool r = exec("for (;;) {}"); return r ? "finished" : "stopped";)",
    };
    for (const char* code : kLoops)
    {
        SCOPED_TRACE(code);
        // Without this, the message of the previous round would satisfy IsStopped.
        script.log.Clear();
        EXPECT_EQ(script.Evaluate(code), "<failed>");
        EXPECT_TRUE(IsStopped()) << script.Messages();
        // The next run gets a fresh budget and is not stopped by the one just spent.
        EXPECT_EQ(script.Evaluate(R"(return "next";)"), "next");
    }
}

TEST_P(ScriptTimeLimitTest, ACommandAndAGlobalInitialiserStop)
{
    std::unique_ptr<IASScript> loop(script.engine.CompileFunction("while (true) {}", nullptr, nullptr, 0));
    ASSERT_NE(loop, nullptr);
    CASCommand command(loop.get(), false, &script.log);
    command.Execute();
    EXPECT_TRUE(IsStopped()) << script.Messages();

    script.log.Clear();
    // The initialiser of g runs as part of the build, so the limit has to apply there too, and the
    // build fails.
    ASSERT_TRUE(script.engine.AddScriptSection("g.as", "int g = forever();\nint forever() { while (true) {} return 1; }", &script.log, 0));
    EXPECT_FALSE(script.engine.BuildModule(&script.log));
    EXPECT_TRUE(IsStopped()) << script.Messages();
    EXPECT_EQ(script.Evaluate(R"(return "next";)"), "next");
}

TEST_P(ScriptTimeLimitTest, WaitsEndWithTheBudget)
{
    // Both waits return at the limit; the run they were in is then stopped by the wait itself,
    // before the script's next statement, however late the watchdog thread is scheduled.
    EXPECT_EQ(script.Evaluate(R"(system("sleep 60"); return "";)"), "<failed>");
    EXPECT_TRUE(IsStopped()) << script.Messages();
    script.log.Clear();
    // The thread function must be in the built module before the evaluated code can name it.
    ASSERT_TRUE(script.engine.AddScriptSection("t.as", "void spin() { while (true) {} }", &script.log, 0));
    ASSERT_TRUE(script.engine.BuildModule(&script.log));
    EXPECT_EQ(script.Evaluate(R"(Thread@ t = Thread::CreateThread(spin); t.run(); return "" + t.wait();)"),
              "<failed>");
    EXPECT_TRUE(IsStopped()) << script.Messages();
    // Clearing the engine ends the looping thread.
    script.engine.Clear();
}

TEST_P(ScriptTimeLimitTest, EndlessRecursionEndsInStackOverflow)
{
    // Zero switches the limit off, so the recursion has to end by the stack and not by the clock.
    script.engine.SetTimeLimitMs(0);
    ASSERT_TRUE(script.engine.AddScriptSection("r.as", "int down(int n) { return down(n + 1) + 1; }", &script.log, 0));
    ASSERT_TRUE(script.engine.BuildModule(&script.log));
    EXPECT_EQ(script.Evaluate(R"(down(0); return "";)"), "<failed>");
    EXPECT_TRUE(script.HasMessage(Core::kMessageTypeError, "Exception: Stack overflow")) << script.Messages();
}

} // namespace
} // namespace Mirren::AngelScriptEngine
