// The compiler on real engines: each script of a table runs interpreted and compiled and must
// give the same value, globals, printed output and exception; the driver's code blocks (shared,
// replaced, crossed, released), a forced encoder error and the frame's x87 control word.
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"

#include "Mirren/AngelScriptEngine/JIT/JITCodePage.h"
#include "Mirren/AngelScriptEngine/JIT/JITLayoutCheck.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITScriptHarness.h"

#include <angelscript/scriptstdstring.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace AngelScript;

using namespace scriptharness;

// Scripts go through RunMain twice, first with a null compiler and then with one attached, and
// ExpectSame compares the two Outcomes. The table entries, the generated copy scripts and the long
// block-crossing script all take this path. The DriverFixture tests instead build one module, call
// CompileFunction directly and watch CurrentPage, PagesHeldBy and the block's reference count, so
// each function they compile must be handed back through ReleaseJITFunction by the test itself.
// Entries are also used by position: the control word test runs kScripts[3], so inserting a row
// before it changes which script that test runs.
const ScriptCase kScripts[] = {
    {"arithmetic on variables", "int64 main() { int a = 3; int b = 4; return a * b + 2; }"},
    {"global moves", "int g = 5; double d = 1.5;\n"
                     "int64 main() { g += 7; d *= 3; int t = g; g = t * 2; return g; }"},
    {"pushes and calls", "int f(int a, int b, int c) { return a - b * c; }\n"
                         "int64 h(int64 x, double y) { return x + int64(y); }\n"
                         "int64 main() { return f(10, 2, 3) + h(f(1, 1, 1), 2.5); }"},
    {"JitEntry reached in a loop",
     "int64 main() { int64 s = 0; for (int i = 0; i < 100; i++) s += i; return s; }"},
    {"print output", "int64 main() { print(1); for (int i = 0; i < 3; i++) print(i); return 2; }"},
    {"division by zero", "int64 main() {\n int z = 0;\n return 10 / z;\n}"},
    {"division overflow", "int64 main() {\n int a = -2147483647 - 1;\n int b = -1;\n"
                          " return a / b;\n}"},
    {"null handle", "class A { int x; }\nint64 main() {\n A@ a;\n return a.x;\n}"},
    {"push runs", "int64 f(int a, int64 b, double c, int d) { return a + b + int64(c) + d; }\n"
                  "int64 main() { int x = 3; int64 y = 5; return f(x, y, 2.5, 7) + f(1, 2, 3.0, 4); }"},
    {"variable and global moves", "int g1 = 4; int g2 = 0; int64 big = 1;\n"
                                  "int64 main() { g2 = g1; int t = g2; g1 = 9; big = 1 << 40;\n"
                                  " int64 u = big; return t * 10 + g1 + u; }"},
    {"null and object handles", "class A { int v = 2; }\n"
                                "int64 f(A@ a) { return a is null ? -1 : a.v; }\n"
                                "int64 main() { A@ n; A a; return f(n) * 10 + f(a); }"},
    {"recursion", "int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\n"
                  "int64 main() { return fib(15); }"},
    {"object fields of every width",
     "class P { int8 b = -5; uint8 ub = 128; int16 w = -300; uint16 uw = 65000; int i = 7;\n"
     " int64 q = 1; double d = 0.5; float f = 1.5f; P@ next;\n"
     " int64 sum() { return b + ub + w + uw + i + q + int64(d * 4) + int64(f * 2); } }\n"
     "P@ make(int v) { P p; p.q = v; return p; }\n"
     "int64 main() { P p; int64 before = p.sum(); p.b = 100; p.ub = 200; p.w = 30000;\n"
     " p.uw = 60000; p.i = -9; p.q = int64(1) << 40; p.d = 3.25; p.f = 2.5f;\n"
     " @p.next = make(7); int8 b = p.b; uint8 ub = p.ub; int16 w = p.w;\n"
     " return before * 1000 + p.sum() + p.next.q + b + ub + w; }"},
    {"out parameters and returned handles",
     "class B { int v = 1; }\nint gi = 3;\n"
     "void setOut(int &out a, B@ &out b) { a = gi; @b = B(); b.v = 41; }\n"
     "void twice(B &in b, int &out z) { z = b.v * 2; }\n"
     "B@ mk() { B b; b.v = 5; return b; }\n"
     "int64 main() { int a; B@ o; setOut(a, o); int z; twice(mk(), z); twice(o, z);\n"
     " return a * 10000 + o.v * 100 + z; }"},
    {"global handles and compound assignment",
     "class N { int64 q = 2; N@ next; }\nN@ gp; int gi = 3; int8 gb = 2; double gd = 1.5;\n"
     "int64 main() { N n; @n.next = N(); n.next.q = 9; @gp = n; gi += 5; gb += 1; gd *= 2;\n"
     " int64 r = gp.next.q + gp.q + gi + gb + int64(gd); @gp = null; return r; }"},
    {"strings through the add-on",
     "string g = \"ab\";\n"
     "string join(const string &in a, string b) { return a + \"-\" + b; }\n"
     "int64 main() { string s = join(g, \"cd\"); s += g.substr(1, 1);\n"
     " return int64(s.length()) * 100 + s.findFirst(\"c\"); }"},
    {"double operations with constants and conversions",
     "double gx = 3.3; double gy; double gz; float gf; double gw;\n"
     "int64 main() { double x = gx; double y = x * 2.5; double z = x + 1.0; z = z / 3.0;\n"
     " z = z - 0.75; int i = 16777217; float f = i; float h = 1.1f; double w = h;\n"
     " gy = y; gz = z; gf = f; gw = w; return int64(y * 1000); }"},
    {"writing a field through a null handle", "class A { int x; }\nint64 main() {\n A@ a;\n"
                                              " a.x = 3;\n return 0;\n}"},
    {"reading through a null global handle", "class N { int64 q; N@ next; }\nN@ gp;\n"
                                             "int64 main() {\n @gp = N();\n"
                                             " return gp.next.q;\n}"},
};

// Each value size copied between two variables, every word compared.
std::string CopyScript()
{
    std::string script = "int64 main() { int64 t = 0;\n";
    // Each size gets its own braces in the script, so the names a and b can be declared again for
    // the next size.
    for (const int size : kValueSizes)
    {
        const std::string type = "V" + std::to_string(size);
        const std::string seed = std::to_string(size);
        // b is filled with a different seed first, so a copy that does nothing leaves its old
        // contents to be noticed. With equal checksums the difference cancels, and the remainder
        // modulo 1000 still ties the result to the copied contents. Multiplying t by 3 makes the
        // order of the sizes count.
        script += " { " + type + " a; a.fill(" + seed + "); " + type + " b; b.fill(1); b = a;\n" +
                  "   t = t * 3 + b.checksum() - a.checksum() + b.checksum() % 1000; }\n";
    }
    return script + " return t; }\n";
}

// A COPY whose source or destination is a null reference: the interpreter's exception and line.
std::string NullCopyScript(int size, bool nullDestination)
{
    const std::string type = "V" + std::to_string(size);
    const std::string nullRef = "nullRef" + std::to_string(size) + "()";
    return "int64 main() {\n " + type + " a;\n a.fill(2);\n " +
           (nullDestination ? nullRef + " = a;" : "a = " + nullRef + ";") + "\n return 1;\n}\n";
}

TEST(JITCompilerTest, CompiledScriptsMatchTheInterpreter)
{
    for (const ScriptCase& c : kScripts)
    {
        SCOPED_TRACE(c.name);
        const Outcome interpreted = RunMain(c.script, nullptr);
        // A new compiler for each case keeps the compiled and refused counts from mixing with
        // those of earlier scripts.
        CountingCompiler compiler(0);
        const Outcome compiled = RunMain(c.script, &compiler);
        ExpectSame(interpreted, compiled);
        // Without this check a compiler that took no function at all would pass, because the
        // second run would then be interpreted too and match the first.
        EXPECT_GT(compiler.compiled, 0);
        EXPECT_EQ(compiler.refused, 0);
        EXPECT_EQ(compiler.CurrentPage(), nullptr) << "blocks left after the engine went";
    }
}

TEST(JITCompilerTest, CopiesMatchTheInterpreterForEverySize)
{
    std::vector<std::pair<std::string, std::string>> scripts{{"copies", CopyScript()}};
    // Five sizes with two null sides each give ten scripts, which join the one that copies all
    // sizes.
    for (const int size : {4, 8, 12, 40, 200})
    {
        for (const bool nullDestination : {false, true})
        {
            scripts.emplace_back(std::to_string(size) + (nullDestination ? " null destination"
                                                                          : " null source"),
                                 NullCopyScript(size, nullDestination));
        }
    }
    for (const auto& [name, script] : scripts)
    {
        SCOPED_TRACE(name);
        const Outcome interpreted = RunMain(script, nullptr);
        // Two runs that both end in asEXECUTION_ERROR could compare equal and prove nothing, so
        // the interpreted run is checked first. A script exception is a different state,
        // asEXECUTION_EXCEPTION, and passes here, which the null cases rely on.
        ASSERT_NE(interpreted.status, asEXECUTION_ERROR) << script;
        CountingCompiler compiler(0);
        const Outcome compiled = RunMain(script, &compiler);
        ExpectSame(interpreted, compiled);
        EXPECT_EQ(compiler.refused, 0);
    }
}

TEST(JITCompilerTest, CompiledCodeRestoresTheCallersFpuControlWord)
{
    uint16_t before = 0;
    uint16_t after = 0;
    // fnstcw stores the 16-bit x87 control word to memory without changing it. volatile keeps the
    // C++ compiler from merging this read with the identical one after the run.
    asm volatile("fnstcw %0" : "=m"(before));
    asCJITCompiler compiler(0);
    // Index 3 is the loop summing 0 to 99. Its Outcome is dropped, since only the control word
    // matters here.
    RunMain(kScripts[3].script, &compiler);
    asm volatile("fnstcw %0" : "=m"(after));
    EXPECT_EQ(after, before);
}

// One engine with a built module whose functions the test compiles itself.
class DriverFixture : public ::testing::Test
{
protected:
    // The engine is given no JIT compiler, so Build leaves every function interpreted and the
    // tests choose what to compile and when. A failed ASSERT in here skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        engine = asCreateScriptEngine();
        engine->SetMessageCallback(asFUNCTION(IgnoreMessage), nullptr, asCALL_CDECL);
        // This has to be set before Build, because it decides whether the script compiler puts
        // JitEntry instructions into the byte code.
        engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, true);
        // The module's script never calls print. It is there as a function that has no byte code.
        engine->RegisterGlobalFunction("void print(int)", asFUNCTION(Print), asCALL_CDECL);
        module = engine->GetModule("m", asGM_ALWAYS_CREATE);
        std::string script = "int64 one() { return 1; }\nint64 two() { return 2; }\n"
                             "int64 main() { int64 s = 0;\n";
        for (int i = 0; i < 200; ++i)
            script += " s += " + std::to_string(i) + ";\n";
        script += " return s; }\n";
        module->AddScriptSection("s", script.c_str());
        ASSERT_GE(module->Build(), 0);
    }
    // Locals of a test body, its compiler included, are gone before this runs, so compiled
    // functions must be released inside the test.
    void TearDown() override { engine->ShutDownAndRelease(); }

    // The pointer is borrowed from the module and needs no Release. It is null when no function,
    // or more than one, has the name.
    asIScriptFunction* Function(const char* name) { return module->GetFunctionByName(name); }

    asIScriptEngine* engine = nullptr;
    // Belongs to the engine and goes away with it, so it is not released separately.
    asIScriptModule* module = nullptr;
};

TEST_F(DriverFixture, TwoFunctionsShareABlock)
{
    asCJITCompiler compiler(0);
    asJITFunction first = nullptr;
    asJITFunction second = nullptr;
    ASSERT_EQ(compiler.CompileFunction(Function("one"), &first), 0);
    const JITCodePage* const page = compiler.CurrentPage();
    // Taken before the second compilation moves it on. The second function must start at exactly
    // this offset, with no gap after the first.
    const uint32_t usedAfterFirst = page->used;
    ASSERT_EQ(compiler.CompileFunction(Function("two"), &second), 0);
    EXPECT_EQ(compiler.CurrentPage(), page);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(second), page->page + usedAfterFirst);
    EXPECT_GT(reinterpret_cast<uint8_t*>(second), reinterpret_cast<uint8_t*>(first));
    compiler.ReleaseJITFunction(first);
    EXPECT_EQ(compiler.CurrentPage(), nullptr) << "still compiling into a block being released";
    compiler.ReleaseJITFunction(second);
}

// Three functions in one block: releasing one ends the compiler's use of the block, which stays
// mapped (and its code runs) until the last of them is released.
TEST_F(DriverFixture, SharedBlockLivesUntilItsLastFunctionIsReleased)
{
    asCJITCompiler compiler(0);
    asJITFunction functions[3] = {};
    // The functions are one, two and one again: compiling the same script function twice gives two
    // separate compiled functions, each with its own reference.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(compiler.CompileFunction(Function(i == 1 ? "two" : "one"), &functions[i]), 0);
    const JITCodePage* const shared = compiler.CurrentPage();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->references, 4) << "the compiler's reference and one per function";

    compiler.ReleaseJITFunction(functions[0]);
    EXPECT_EQ(compiler.CurrentPage(), nullptr);
    // One release takes the count from 4 to 2, because the released function's reference and the
    // compiler's own both go.
    EXPECT_EQ(shared->references, 2);
    asJITFunction later = nullptr;
    ASSERT_EQ(compiler.CompileFunction(Function("main"), &later), 0);
    EXPECT_NE(compiler.CurrentPage(), shared) << "the next compilation starts on a new block";
    EXPECT_EQ(shared->references, 2);

    compiler.ReleaseJITFunction(functions[1]);
    EXPECT_EQ(shared->references, 1);
    EXPECT_EQ(compiler.PagesHeldBy(functions[2]), 1u);
    // This drops the last reference, so shared must not be read from here on. The check that
    // follows asks the compiler by function pointer instead.
    compiler.ReleaseJITFunction(functions[2]);
    EXPECT_EQ(compiler.PagesHeldBy(functions[2]), 0u);
    compiler.ReleaseJITFunction(later);
}

TEST_F(DriverFixture, BlockReplacedWithLessThanItsMinimumLeft)
{
    // The two values sit on either side of the limit: one byte too few must bring a new block,
    // exactly the minimum must keep the old one.
    for (const uint32_t left : {asCJITCompiler::kMinimumRoomBytes - 1,
                                asCJITCompiler::kMinimumRoomBytes})
    {
        SCOPED_TRACE(left);
        asCJITCompiler compiler(0);
        asJITFunction first = nullptr;
        ASSERT_EQ(compiler.CompileFunction(Function("one"), &first), 0);
        auto* const page = const_cast<JITCodePage*>(compiler.CurrentPage());
        // Moving the fill mark forward makes the block look nearly full without compiling enough
        // code to fill it.
        page->used = page->size - left;
        asJITFunction second = nullptr;
        ASSERT_EQ(compiler.CompileFunction(Function("two"), &second), 0);
        // Kept: the second function starts on it (its code may continue on a new block).
        const auto* const start = reinterpret_cast<const uint8_t*>(second);
        // Reading page is still valid even if the compiler has moved to another block, because
        // first has not been released and holds a reference to it.
        const bool kept = start >= page->page && start < page->page + page->size;
        EXPECT_EQ(kept, left == asCJITCompiler::kMinimumRoomBytes);
        if (kept)
        {
            EXPECT_EQ(reinterpret_cast<uint8_t*>(second), page->page + page->size - left);
        }
        compiler.ReleaseJITFunction(first);
        compiler.ReleaseJITFunction(second);
    }
}

TEST_F(DriverFixture, FunctionWithoutByteCodeAnswersOne)
{
    asCJITCompiler compiler(0);
    // A marker that is never called. Finding it unchanged afterwards shows that the answer 1
    // leaves the output alone, unlike a failed compilation, which sets it to null.
    auto output = reinterpret_cast<asJITFunction>(0x1234);
    asIScriptFunction* const native = engine->GetGlobalFunctionByDecl("void print(int)");
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(compiler.CompileFunction(native, &output), 1);
    EXPECT_EQ(output, reinterpret_cast<asJITFunction>(0x1234));
    EXPECT_EQ(compiler.CurrentPage(), nullptr);
}

TEST_F(DriverFixture, ForcedErrorLeavesTheFunctionInterpretedAndTheLockFree)
{
    asCJITCompiler compiler(0);
    // Makes the compilation fail partway through main; -1 turns the forced failure off again.
    compiler.failBeforeInstruction = 2;
    auto output = reinterpret_cast<asJITFunction>(0x1234);
    EXPECT_LT(compiler.CompileFunction(Function("main"), &output), 0);
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(compiler.PagesHeldBy(nullptr), 0u);
    AngelScript::asUINT length = 0;
    const asDWORD* const byteCode = Function("main")->GetByteCode(&length);
    // The opcode is the lowest byte of the instruction's first word, and the pointer-sized entry
    // argument starts at the next word.
    ASSERT_EQ(*reinterpret_cast<const uint8_t*>(byteCode), asBC_JitEntry);
    // The interpreter passes over a JitEntry whose argument is zero. A value left from the failed
    // attempt would send it into code that was given up.
    EXPECT_EQ(*reinterpret_cast<const asPWORD*>(byteCode + 1), 0u) << "entry argument kept";

    compiler.failBeforeInstruction = -1;
    EXPECT_EQ(compiler.CompileFunction(Function("main"), &output), 0) << "lock still held";
    EXPECT_NE(output, nullptr);
    compiler.ReleaseJITFunction(output);
}

TEST(JITCompilerDriverTest, FunctionCrossingBlocksRunsAndIsReleasedOnce)
{
    std::string script = "int64 main() { int64 s = 0;\n";
    // Each step depends on the one before, so a step lost or repeated where the code changes
    // blocks would show in the result. From s = 0, the steps for i = 0, 1, 2 and 3 give 0, 3, 15
    // and 54, and the remainder keeps s below 1000003.
    for (int i = 0; i < 400; ++i)
        script += " s += " + std::to_string(i) + "; s = s * 3 % 1000003;\n";
    script += " return s; }\n";
    const Outcome interpreted = RunMain(script, nullptr);
    CountingCompiler compiler(0, 4096);
    // A small block request: the function's code continues over several blocks.
    const Outcome compiled = RunMain(script, &compiler);
    ExpectSame(interpreted, compiled);
    EXPECT_EQ(compiler.refused, 0);
    // Confirms that the code really spread over more than one block; otherwise the matching result
    // would say nothing about crossing.
    EXPECT_GE(compiler.mostPages, 2u);
    EXPECT_EQ(compiler.CurrentPage(), nullptr);
}

TEST_F(DriverFixture, LayoutCheckPassesOnTheInstalledLibraryAndCatchesAShift)
{
    EXPECT_EQ(CheckEngineLayout(engine), nullptr);
    // The second argument shifts the layout the check expects, so the same engine must now be
    // reported as a mismatch, with a text that names status.
    const char* const shifted = CheckEngineLayout(engine, 4);
    ASSERT_NE(shifted, nullptr);
    EXPECT_NE(std::string(shifted).find("status"), std::string::npos) << shifted;
    // asGM_ONLY_IF_EXISTS looks the module up without creating it, so null means the check left no
    // module of that name in the caller's engine.
    EXPECT_EQ(engine->GetModule("jit-layout-check", asGM_ONLY_IF_EXISTS), nullptr);
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
