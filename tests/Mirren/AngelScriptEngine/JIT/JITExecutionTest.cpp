// Compiled code under the context's control: a direct call completed when its callee is compiled
// later, loops suspended by the application and resumed, deep and endless recursion on a thread
// with a small native stack, threads running one compiled function while another compiles, and
// the release of everything a discarded module's functions held.
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"

#include "tests/Mirren/AngelScriptEngine/JIT/JITScriptHarness.h"

#include <as_scriptfunction.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace scriptharness;

// An engine with JIT instructions but no compiler of its own: the test compiles functions itself
// and hands their code to the engine.
class ManualJitFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = asCreateScriptEngine();
        engine->SetMessageCallback(asFUNCTION(IgnoreMessage), nullptr, asCALL_CDECL);
        engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, true);
        module = engine->GetModule("m", asGM_ALWAYS_CREATE);
        module->AddScriptSection(
            "s", "int64 main() { int64 s = 0; for (int i = 0; i < 50; i++) s += later(i, s);\n"
                 "  return s; }\n"
                 "int64 later(int i, int64 s) { return i * 3 + s % 11; }\n");
        ASSERT_GE(module->Build(), 0);
    }
    void TearDown() override
    {
        // The engine has no compiler to release them: they are released here.
        for (asIScriptFunction* function : {Function("main"), Function("later")})
        {
            auto& jitFunction = static_cast<asCScriptFunction*>(function)->scriptData->jitFunction;
            if (jitFunction)
                compiler.ReleaseJITFunction(jitFunction);
            jitFunction = nullptr;
        }
        engine->ShutDownAndRelease();
    }

    asIScriptFunction* Function(const char* name) { return module->GetFunctionByName(name); }

    void Compile(const char* name)
    {
        asJITFunction output = nullptr;
        ASSERT_EQ(compiler.CompileFunction(Function(name), &output), 0);
        static_cast<asCScriptFunction*>(Function(name))->scriptData->jitFunction = output;
    }

    int64_t RunMainFunction()
    {
        asIScriptContext* const context = engine->CreateContext();
        context->Prepare(Function("main"));
        EXPECT_EQ(context->Execute(), asEXECUTION_FINISHED);
        const auto value = static_cast<int64_t>(context->GetReturnQWord());
        context->Release();
        return value;
    }

    asCJITCompiler compiler{0};
    asIScriptEngine* engine = nullptr;
    asIScriptModule* module = nullptr;
};

TEST_F(ManualJitFixture, ACallCompiledBeforeItsCalleeRunsInterpretedUntilThePatch)
{
    const int64_t interpreted = RunMainFunction();
    Compile("main");
    EXPECT_EQ(compiler.PendingCallPatches(), 1u);
    // The call's immediates are still 0: the interpreter runs the callee.
    EXPECT_EQ(RunMainFunction(), interpreted);
    Compile("later");
    EXPECT_EQ(compiler.PendingCallPatches(), 0u);
    EXPECT_EQ(RunMainFunction(), interpreted);
}

TEST_F(ManualJitFixture, ACallerReleasedBeforeItsCalleeDropsItsPatch)
{
    Compile("main");
    ASSERT_EQ(compiler.PendingCallPatches(), 1u);
    auto& jitFunction = static_cast<asCScriptFunction*>(Function("main"))->scriptData->jitFunction;
    compiler.ReleaseJITFunction(jitFunction);
    jitFunction = nullptr;
    EXPECT_EQ(compiler.PendingCallPatches(), 0u);
    // Compiling the callee now writes into no released code.
    Compile("later");
    EXPECT_EQ(compiler.PendingCallPatches(), 0u);
}

// Loops whose SUSPEND instructions the application's line callback turns into suspensions every
// few passes; the harness resumes each run with Execute until it ends.
constexpr ScriptCase kSuspendedLoops[] = {
    {"an integer loop", "int g = 0; int64 main() { int64 s = 0;\n"
                        "  for (int i = 0; i < 500; i++) { s += i * i % 7; g = i; } return s; }"},
    {"nested loops with calls",
     "int f(int x) { int r = 0; for (int k = 0; k < x % 5; k++) r += k; return r; }\n"
     "int64 main() { int64 s = 0; for (int i = 0; i < 40; i++) for (int j = 0; j < 9; j++)\n"
     "  s += f(i + j); return s; }"},
    {"a double loop", "double d = 0; int64 main() { double x = 0.5;\n"
                      "  for (int i = 0; i < 300; i++) { x = x * 3.9 * (1 - x); d += x; }\n"
                      "  return int64(d * 1000); }"},
};

int sLineCalls = 0;

void SuspendEveryFewLines(asIScriptContext* context, void*)
{
    if (++sLineCalls % 37 == 0)
        context->Suspend();
}

void SuspendFromLineCallback(asIScriptContext* context)
{
    sLineCalls = 0;
    context->SetLineCallback(asFUNCTION(SuspendEveryFewLines), nullptr, asCALL_CDECL);
}

TEST(JITExecutionTest, LoopsSuspendedByTheApplicationResumeWithTheInterpretedResult)
{
    const RunSetup setup{nullptr, nullptr, SuspendFromLineCallback};
    for (const ScriptCase& c : kSuspendedLoops)
    {
        SCOPED_TRACE(c.name);
        const Outcome interpreted = RunMain(c.script, nullptr, setup);
        CountingCompiler compiler(0);
        const Outcome compiled = RunMain(c.script, &compiler, setup);
        EXPECT_EQ(compiler.refused, 0);
        EXPECT_NE(interpreted.printed.find("suspended;"), std::string::npos);
        ExpectSame(interpreted, compiled);
    }
}

// Runs work on a thread whose native stack is only stackBytes, as a host's threads may have.
void RunOnSmallStack(size_t stackBytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    auto entry = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        asThreadCleanup();
        return nullptr;
    };
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, entry, const_cast<std::function<void()>*>(&work)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// The context's call stack grows by a few levels at a time, so an endless recursion is stopped
// at a bound that keeps the run short; the library raises its stack-overflow exception there.
void LimitCallDepth(asIScriptEngine* engine)
{
    engine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, 5000);
}

TEST(JITExecutionTest, DeepAndEndlessRecursionOnASmallThreadStack)
{
    constexpr size_t kStackBytes = 256 * 1024;
    struct Recursion
    {
        const char* name;
        const char* script;
        void (*registerMore)(asIScriptEngine*);
        int64_t value;
        const char* exception;
    };
    const Recursion kRecursions[] = {
        {"20,000 levels", "int depth(int n) { return n == 0 ? 0 : depth(n - 1) + 1; }\n"
                          "int64 main() { return depth(20000); }",
         nullptr, 20000, ""},
        {"endless", "int down(int n) { return down(n + 1) + 1; }\n"
                    "int64 main() { return down(0); }",
         LimitCallDepth, 0, "Stack overflow"},
    };
    for (const Recursion& c : kRecursions)
    {
        SCOPED_TRACE(c.name);
        Outcome interpreted;
        Outcome compiled;
        RunOnSmallStack(kStackBytes, [&] {
            const RunSetup setup{c.registerMore, nullptr, nullptr};
            interpreted = RunMain(c.script, nullptr, setup);
            CountingCompiler compiler(0);
            compiled = RunMain(c.script, &compiler, setup);
        });
        EXPECT_EQ(interpreted.value, c.value);
        EXPECT_EQ(interpreted.exception, c.exception);
        ExpectSame(interpreted, compiled);
    }
}

constexpr const char* kThreadScript =
    "int64 step(int64 x) { return (x * 1103515245 + 12345) % 2147483648; }\n"
    "int64 work(int64 seed) { int64 s = seed; for (int i = 0; i < 2000; i++) {\n"
    "  s = step(s); switch (s % 4) { case 0: s += 3; break; case 1: s ^= 5; break;\n"
    "  default: s -= 1; } } return s; }\n";

int64_t RunWork(asIScriptContext* context, asIScriptFunction* work, int64_t seed)
{
    context->Prepare(work);
    context->SetArgQWord(0, static_cast<asQWORD>(seed));
    if (context->Execute() != asEXECUTION_FINISHED)
        return -1;
    return static_cast<int64_t>(context->GetReturnQWord());
}

asIScriptEngine* NewThreadEngine(asIJITCompiler* compiler)
{
    asIScriptEngine* const engine = asCreateScriptEngine();
    engine->SetMessageCallback(asFUNCTION(IgnoreMessage), nullptr, asCALL_CDECL);
    engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, true);
    if (compiler)
        engine->SetJITCompiler(compiler);
    return engine;
}

// Two threads run the same compiled function on contexts of their own while a third builds and
// compiles other modules with the same compiler (run under the thread sanitizer).
TEST(JITExecutionTest, TwoThreadsRunOneCompiledFunctionWhileAThirdCompiles)
{
    constexpr int kRuns = 20;
    ASSERT_GE(asPrepareMultithread(), 0);
    std::vector<int64_t> expected;
    {
        asIScriptEngine* const engine = NewThreadEngine(nullptr);
        asIScriptModule* const module = engine->GetModule("m", asGM_ALWAYS_CREATE);
        module->AddScriptSection("s", kThreadScript);
        ASSERT_GE(module->Build(), 0);
        asIScriptContext* const context = engine->CreateContext();
        for (int run = 0; run < kRuns; ++run)
            expected.push_back(RunWork(context, module->GetFunctionByName("work"), run));
        context->Release();
        engine->ShutDownAndRelease();
    }

    CountingCompiler compiler(0);
    asIScriptEngine* const engine = NewThreadEngine(&compiler);
    asIScriptModule* const module = engine->GetModule("m", asGM_ALWAYS_CREATE);
    module->AddScriptSection("s", kThreadScript);
    ASSERT_GE(module->Build(), 0);
    asIScriptFunction* const work = module->GetFunctionByName("work");
    std::latch start(3);
    std::atomic<int> mismatches{0};
    auto runner = [&] {
        asIScriptContext* const context = engine->CreateContext();
        start.arrive_and_wait();
        for (int run = 0; run < kRuns; ++run)
            if (RunWork(context, work, run) != expected[static_cast<size_t>(run)])
                ++mismatches;
        context->Release();
        asThreadCleanup();
    };
    std::atomic<int> builds{0};
    auto builder = [&] {
        asIScriptEngine* const other = NewThreadEngine(&compiler);
        start.arrive_and_wait();
        for (int round = 0; round < 10; ++round)
        {
            asIScriptModule* const built = other->GetModule("b", asGM_ALWAYS_CREATE);
            built->AddScriptSection("s", kThreadScript);
            if (built->Build() >= 0)
                ++builds;
            built->Discard();
        }
        other->ShutDownAndRelease();
        asThreadCleanup();
    };
    std::thread first(runner);
    std::thread second(runner);
    std::thread third(builder);
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(builds.load(), 10);
    EXPECT_EQ(compiler.refused, 0);
    engine->ShutDownAndRelease();
    asUnprepareMultithread();
}

// A module with calls and a switch (whose table is a heap block of the caller's code), run,
// discarded and rebuilt: every function's code is given back with the module (the sanitizer's
// leak check and valgrind see the blocks and tables), and the rebuilt module compiles again.
TEST(JITExecutionTest, ADiscardedModuleReleasesItsCodeAndARebuiltOneCompilesAgain)
{
    const char* const script =
        "int pick(int x) { int r = 2; switch (x % 5) { case 0: r = 7; break;\n"
        "  case 1: r = 1; break; case 2: r = 4; break; case 3: r = 9; break; } return r; }\n"
        "int64 main() { int64 s = 0; for (int i = 0; i < 100; i++) s += pick(i) * i;\n"
        "  return s; }\n";
    CountingCompiler compiler(0);
    asIScriptEngine* const engine = NewThreadEngine(&compiler);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        asIScriptModule* const module = engine->GetModule("m", asGM_ALWAYS_CREATE);
        module->AddScriptSection("s", script);
        ASSERT_GE(module->Build(), 0);
        EXPECT_NE(compiler.CurrentPage(), nullptr);
        asIScriptContext* const context = engine->CreateContext();
        context->Prepare(module->GetFunctionByName("main"));
        EXPECT_EQ(context->Execute(), asEXECUTION_FINISHED);
        EXPECT_EQ(context->GetReturnQWord(), 22730u);
        context->Release();
        module->Discard();
        engine->GarbageCollect();
        EXPECT_EQ(compiler.CurrentPage(), nullptr) << "code kept after the discard";
    }
    EXPECT_EQ(compiler.compiled, 4);
    EXPECT_EQ(compiler.refused, 0);
    engine->ShutDownAndRelease();
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
