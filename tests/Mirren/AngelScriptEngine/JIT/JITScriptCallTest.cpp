// Script calls from compiled code: CALL runs the callee's compiled code directly (completed by a
// call patch when the callee is compiled later), RET returns to the compiled caller, and a callee
// that stops or hands back to the interpreter mid-way leaves the caller to the interpreter too.
// Each script runs interpreted and compiled, with and without kOptionInterpretScriptCalls.
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITScriptHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace scriptharness;

constexpr ScriptCase kScriptCalls[] = {
    {"recursion",
     "int64 fib(int64 n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\n"
     "int64 main() { return fib(20); }"},
    {"mutual recursion",
     "bool isEven(int n) { return n == 0 ? true : isOdd(n - 1); }\n"
     "bool isOdd(int n) { return n == 0 ? false : isEven(n - 1); }\n"
     "int g = 0; int64 main() { for (int i = 0; i < 30; i++) if (isEven(i)) g += i; "
     "return isOdd(77) ? 1 : 0; }"},
    {"a callee declared after its caller",
     "int64 main() { int64 s = 0; for (int i = 0; i < 10; i++) s += later(i, s); return s; }\n"
     "int64 later(int i, int64 s) { print(i); return i * 3 + s / 7 + s % 7; }"},
    {"arguments of every width and a double result",
     "double mix(int8 a, int64 b, float c, double d, uint16 e) { return a + b + c * d - e; }\n"
     "double g = 0; int64 main() { g = mix(-3, 1 << 40, 1.5f, 2.25, 60000); "
     "return int64(mix(1, 2, 3, 4, 5)); }"},
    {"an exception in a callee caught by the caller",
     "int divide(int a, int b) { return a / b; }\n"
     "int g = 0; int64 main() { for (int i = -2; i < 3; i++) { try { g += divide(12, i); } "
     "catch { g += 1000; } } return g; }"},
    {"an exception in a callee not caught",
     "int depth(int n) { if (n == 0) { int z = 0; return 5 / z; } return depth(n - 1) + 1; }\n"
     "int g = 0; int64 main() { g = 1; int r = depth(5); g = r; return r; }"},
    {"a callee that hands back to the interpreter mid-way",
     "class Box { int v; Box(int x) { v = x; } }\n"
     "int make(int x) { print(x); Box b(x); return b.v * 2; }\n"
     "int64 main() { int s = 0; for (int i = 0; i < 4; i++) s += make(i); return s; }"},
    {"calls in nested loops with locals kept across them",
     "int sq(int x) { return x * x; }\n"
     "int64 main() { int64 s = 0; for (int i = 0; i < 20; i++) { int k = i * 7; "
     "for (int j = 0; j < 5; j++) s += sq(i - j) + k; } return s; }"},
    {"recursion deeper than the direct-call bound",
     "int depth(int n) { return n == 0 ? 0 : depth(n - 1) + 1; }\n"
     "int64 main() { return depth(20000) + depth(999) + depth(1000); }"},
    {"a void callee changing globals",
     "int g = 0; void bump(int by) { g += by; }\n"
     "int64 main() { for (int i = 0; i < 9; i++) bump(i); return g; }"},
};

TEST(JITScriptCallTest, ScriptCallsMatchTheInterpreter)
{
    for (const int32_t options : {0, int32_t{asCJITCompiler::kOptionInterpretScriptCalls}})
    {
        for (const ScriptCase& c : kScriptCalls)
        {
            SCOPED_TRACE(std::string(c.name) + " options " + std::to_string(options));
            const Outcome interpreted = RunMain(c.script, nullptr);
            CountingCompiler compiler(options);
            const Outcome compiled = RunMain(c.script, &compiler);
            EXPECT_GT(compiler.compiled, 0);
            EXPECT_EQ(compiler.refused, 0);
            ExpectSame(interpreted, compiled);
        }
    }
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
