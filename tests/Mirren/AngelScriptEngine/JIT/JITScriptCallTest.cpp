// Script calls from compiled code: CALL runs the callee's compiled code directly (completed by a
// call patch when the callee is compiled later), RET returns to the compiled caller, and a callee
// that stops or hands back to the interpreter mid-way leaves the caller to the interpreter too.
// Each script runs interpreted and compiled, with and without kOptionInterpretScriptCalls.
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITScriptHarness.h"

#include <angelscript/scriptarray.h>
#include <gtest/gtest.h>

#include <string>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace scriptharness;

// Results are small enough to check by hand: fib(20) is 6765, the even i below 30 add up to 210 in
// g, and the three depth calls give 20000 + 999 + 1000 = 21999. In the caught-exception row,
// divide gives -6, -12, 12 and 6, and i = 0 adds 1000 from the catch, so g ends at 1000. In the
// uncaught one g stays 1, because the division by zero leaves main before g = r.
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

// Each script interpreted and compiled, with and without kOptionInterpretScriptCalls.
template<size_t N>
void ExpectCallsMatch(const ScriptCase (&cases)[N],
                      void (*registerMore)(asIScriptEngine*) = nullptr)
{
    // The braces around the option constant give both list items the type int32_t, which the loop
    // needs to deduce one element type. Option 0 goes first, so a failure seen under only one
    // value points to how script calls are made.
    for (const int32_t options : {0, int32_t{asCJITCompiler::kOptionInterpretScriptCalls}})
    {
        for (const ScriptCase& c : cases)
        {
            // Without this trace a failed comparison could not be tied to its row and option,
            // since the same checks run for the whole table.
            SCOPED_TRACE(std::string(c.name) + " options " + std::to_string(options));
            const Outcome interpreted = RunMain(c.script, nullptr, registerMore);
            // Created anew for each script, so that the two counts checked below belong to this
            // script alone.
            CountingCompiler compiler(options);
            const Outcome compiled = RunMain(c.script, &compiler, registerMore);
            // Guards against an empty pass: if nothing were compiled, both runs would be
            // interpreted and would agree whatever the compiler does.
            EXPECT_GT(compiler.compiled, 0);
            EXPECT_EQ(compiler.refused, 0);
            ExpectSame(interpreted, compiled);
        }
    }
}

TEST(JITScriptCallTest, ScriptCallsMatchTheInterpreter)
{
    ExpectCallsMatch(kScriptCalls);
}

// What the application sees of a context whose frames compiled calls pushed and popped: each
// level's function, line and first variable (an int parameter, read through the level's frame
// pointer), and a nested run of compiled calls started by a native on the running context.
void Where()
{
    // Must be called from a running script, since the active context is used without a null check.
    // Level 0 is the script function that called where(), and higher levels lead outwards to its
    // callers. For mid(1) in the table below, the text shows 3 levels: leaf with =2, mid with =1,
    // and main with no value.
    asIScriptContext* const context = asGetActiveContext();
    std::string text = "levels " + std::to_string(context->GetCallstackSize());
    for (asUINT level = 0; level < context->GetCallstackSize(); ++level)
    {
        asIScriptFunction* const function = context->GetFunction(level);
        if (!function)
        {
            text += " (nested run)"; // the level that marks where a nested run began
            continue;
        }
        text += std::string(" ") + function->GetName() + "@" +
                std::to_string(context->GetLineNumber(level));
        int typeId = 0;
        const void* const first = context->GetAddressOfVar(0, level);
        // The order of these tests matters: GetParam is asked only when a parameter exists, and it
        // fills typeId before the comparison reads it. Only then is the address read as an int. A
        // function without parameters, such as main, prints no value, because its first variable
        // would be a local and not an argument.
        if (first && function->GetParamCount() > 0 && function->GetParam(0, &typeId) >= 0 &&
            typeId == asTYPEID_INT32)
            text += "=" + std::to_string(*static_cast<const int*>(first));
    }
    // Appended rather than assigned, so the texts of several where() calls in one run stay in call
    // order, separated by semicolons.
    sPrinted += text + ";";
}

// Runs the script function inner on the context that is already executing, and returns its result.
// Failures come back as negative numbers, so that they show in the script's sum instead of
// stopping it: -1 if inner is absent or the state can't be pushed, -2 if preparing or setting the
// argument fails, and -100 - status if the run doesn't finish. An exception (status 3) thus gives
// -103.
int RunNested(int n)
{
    asIScriptContext* const context = asGetActiveContext();
    // Looked up through the function now running, so inner comes from the calling script's own
    // module, whatever that module is called.
    asIScriptFunction* const inner =
        context->GetFunction()->GetModule()->GetFunctionByDecl("int inner(int)");
    // PushState sets the outer call aside; a context that is executing can't be prepared again
    // without it. The lookup is tested first, so returning here never leaves a pushed state
    // behind.
    if (!inner || context->PushState() < 0)
        return -1;
    int result = -2;
    if (context->Prepare(inner) >= 0 && context->SetArgDWord(0, static_cast<asDWORD>(n)) >= 0)
    {
        const int status = context->Execute();
        // The return value has to be read before PopState, which puts the outer call's state back
        // in place of the nested one.
        result = status == asEXECUTION_FINISHED ? static_cast<int>(context->GetReturnDWord())
                                                : -100 - status;
    }
    // Reached on success and on failure alike once PushState has succeeded, so pushes and pops
    // stay paired and outer can continue.
    context->PopState();
    return result;
}

void RegisterCallProbes(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("void where()", asFUNCTION(Where), asCALL_CDECL);
    engine->RegisterGlobalFunction("int nested(int)", asFUNCTION(RunNested), asCALL_CDECL);
}

// These rows call where() or nested() at chosen depths, or raise with handles still unset. At the
// bottom of down(12) there are 13 frames of down plus main, so 14 levels. outer(3) adds inner(3) =
// 0 + 1 + 4 = 5 to sq(3) = 9. In the handle row, noise first leaves values on the stack; boxed(3)
// then divides by zero before h and k are assigned, so cleaning up must find them null and not
// those leftovers.
constexpr ScriptCase kContextStateCalls[] = {
    {"the call stack of nested calls",
     "int leaf(int n) { where(); return n + 1; }\n"
     "int mid(int n) { int k = n * 2; return leaf(k) + k; }\n"
     "int64 main() { int s = 0; for (int i = 0; i < 3; i++) s += mid(i); where(); return s; }"},
    {"a nested run of compiled calls",
     "int sq(int x) { return x * x; }\n"
     "int inner(int n) { int s = 0; for (int i = 0; i < n; i++) s += sq(i); where(); return s; }\n"
     "int outer(int n) { return nested(n) + sq(n); }\n"
     "int64 main() { int64 s = 0; for (int i = 0; i < 5; i++) s += outer(i); where(); "
     "return s; }"},
    {"handles of a callee cleared before it raises, over a stack another call filled",
     "class Box { int v; Box(int x) { v = x; } }\n"
     "int noise(int a) { int b = a * 3; int c = b ^ 0x5555; int d = c * 7; int e = d - 1; "
     "int f = e + a; return b + c + d + e + f; }\n"
     "int boxed(int x) { if (x == 3) { int z = 0; x = x / z; } Box@ h = Box(x); Box@ k = h; "
     "return h.v + k.v; }\n"
     "int g = 0; int64 main() { for (int i = 0; i < 5; i++) { g += noise(i * 77777); "
     "try { g += boxed(i); } catch { g += 1000; } } return g; }"},
    {"an exception deep in compiled calls, not caught",
     "int down(int n) { if (n == 0) { where(); int z = 0; return 7 / z; } "
     "return down(n - 1) * 2; }\n"
     "int64 main() { return down(12); }"},
};

TEST(JITScriptCallTest, ContextStateOfCompiledCallsMatchesTheInterpreter)
{
    // The probes have to be registered before the script is built, or its calls to where() and
    // nested() would not compile.
    ExpectCallsMatch(kContextStateCalls, RegisterCallProbes);
}

// Calls resolved at run time: methods through interfaces and class handles (CALLINTF), function
// handles and delegates (CallPtr) and imported functions (CALLBND), bound to the module "lib"
// built before the script.
void RegisterArray(asIScriptEngine* engine)
{
    // The interface row needs array<IShape@>. Passing true also makes this template the engine's
    // default array type, the one behind the T[] syntax.
    RegisterScriptArray(engine, true);
}

// A row that imports nothing has a null library. The name is used only to label failures.
struct ResolvedCallCase
{
    const char* name;
    const char* script;
    const char* library;
};

// In fails, z is x - x and so 0 for any argument, which makes the division raise every time. There
// is no function called missing or missingText here, so the unbound-import row finds nothing to
// bind to.
constexpr const char* kLibrary =
    "int twice(int x) { return x * 2; }\n"
    "int fails(int x) { int z = x - x; return x / z; }\n"
    "int deep(int n) { return n == 0 ? 0 : deep(n - 1) + 1; }\n"
    "string greet(const string &in who) { return \"hi \" + who; }\n";

// Several rows give wrong sums if the call target or object is mixed up. In the base-handle row, g
// is inherited but must call the overridden f, so an iteration adds 32 * i + 10 and the total is
// 6280. The delegate must change a itself: k climbs from 5 to 50, the results add up to 215, and
// main returns 215050. The function-handle row swaps its two targets on each pass, so a target
// remembered from the previous pass would be the wrong one.
constexpr ResolvedCallCase kResolvedCalls[] = {
    {"interface methods",
     "interface IShape { int area(); int grow(int by); }\n"
     "class Sq : IShape { int s; Sq(int x) { s = x; } int area() { return s * s; }\n"
     "  int grow(int by) { s += by; return area(); } }\n"
     "class Rect : IShape { int w; int h; Rect(int a, int b) { w = a; h = b; }\n"
     "  int area() { return w * h; } int grow(int by) { w += by; return area(); } }\n"
     "int64 main() { array<IShape@> shapes = {Sq(3), Rect(2, 5), Sq(4)}; int64 s = 0;\n"
     "  for (int i = 0; i < 30; i++) { IShape@ p = shapes[i % 3]; s += p.grow(i % 4) + p.area(); }\n"
     "  return s; }",
     nullptr},
    {"virtual methods through a base handle",
     "class Base { int f(int x) { return x + 1; } int g(int x) { return f(x) * 10; } }\n"
     "class Derived : Base { int f(int x) override { return x * 2; } }\n"
     "int64 main() { Base@ a = Base(); Base@ b = Derived(); int64 s = 0;\n"
     "  for (int i = 0; i < 20; i++) s += a.g(i) + b.g(i) + b.f(i); return s; }",
     nullptr},
    {"an interface method on a null handle, caught",
     "interface I { int get(); }\n"
     "int g = 0; int64 main() { I@ p; for (int i = 0; i < 3; i++) { try { g += p.get(); }\n"
     "  catch { g += 100; } } return g; }",
     nullptr},
    {"an interface method on a null handle, not caught",
     "interface I { int get(); }\n"
     "int g = 0; int64 main() { I@ p; g = 1;\n  return p.get(); }",
     nullptr},
    {"an exception thrown in a method and caught by the caller",
     "class C { int div(int a, int b) { return a / b; } }\n"
     "int g = 0; int64 main() { C c; for (int i = -2; i < 3; i++) { try { g += c.div(12, i); }\n"
     "  catch { g += 1000; } } return g; }",
     nullptr},
    {"methods deeper than the direct-call bound",
     "interface IDepth { int down(int n); }\n"
     "class D : IDepth { int down(int n) { return n == 0 ? 0 : down(n - 1) + 1; } }\n"
     "int64 main() { IDepth@ d = D(); return d.down(3000) + d.down(999); }",
     nullptr},
    {"function handles",
     "funcdef int Op(int);\n"
     "int twice(int x) { return x * 2; } int square(int x) { return x * x; }\n"
     "int64 main() { Op@ f = @twice; Op@ g = @square; int64 s = 0;\n"
     "  for (int i = 0; i < 25; i++) { s += f(i) + g(i); Op@ t = f; @f = g; @g = t; }\n"
     "  return s; }",
     nullptr},
    {"delegates",
     "funcdef int Op(int);\n"
     "class Acc { int k; Acc(int x) { k = x; } int add(int x) { k += x; return k; } }\n"
     "int64 main() { Acc a(5); Op@ d = Op(a.add); int64 s = 0;\n"
     "  for (int i = 0; i < 10; i++) s += d(i); return s * 1000 + a.k; }",
     nullptr},
    {"a null function handle",
     "funcdef int Op(int);\n"
     "int g = 0; int64 main() { Op@ f; for (int i = 0; i < 3; i++) { try { g += f(i); }\n"
     "  catch { g += 7; } } g += 1;\n  return f(1); }",
     nullptr},
    {"bound imports",
     "import int twice(int) from \"lib\";\n"
     "import string greet(const string &in) from \"lib\";\n"
     "int64 main() { int64 s = 0; for (int i = 0; i < 40; i++) s += twice(i);\n"
     "  return s + greet(\"you\").length(); }",
     kLibrary},
    {"a bound import that raises an exception, caught and then not",
     "import int fails(int) from \"lib\";\n"
     "int g = 0; int64 main() { try { g = fails(3); } catch { g = -1; }\n  return fails(4); }",
     kLibrary},
    {"a bound import deeper than the direct-call bound",
     "import int deep(int) from \"lib\";\n"
     "int64 main() { return deep(5000) + deep(10); }",
     kLibrary},
    {"unbound imports",
     "import int missing(int) from \"lib\";\n"
     "import string missingText(const string &in) from \"lib\";\n"
     "int g = 0; int64 main() { try { g = missing(1); } catch { g = 5; }\n"
     "  try { missingText(\"argument\"); } catch { g += 10; }\n"
     "  return missing(2); }",
     kLibrary},
};

TEST(JITScriptCallTest, ResolvedCallsMatchTheInterpreter)
{
    for (const int32_t options : {0, int32_t{asCJITCompiler::kOptionInterpretScriptCalls}})
    {
        for (const ResolvedCallCase& c : kResolvedCalls)
        {
            SCOPED_TRACE(std::string(c.name) + " options " + std::to_string(options));
            // Shared by both runs, so they differ only in the compiler. The last member, a
            // function given the context, is not needed here; the registered-function test below
            // uses it to bind its import.
            const RunSetup setup{RegisterArray, c.library, nullptr};
            const Outcome interpreted = RunMain(c.script, nullptr, setup);
            CountingCompiler compiler(options);
            const Outcome compiled = RunMain(c.script, &compiler, setup);
            EXPECT_GT(compiler.compiled, 0);
            EXPECT_EQ(compiler.refused, 0);
            ExpectSame(interpreted, compiled);
        }
    }
}

// An import bound to a registered function: the helper pushes no frame for it, and the
// interpreter makes the call at the instruction.
int NativeTripled(int x)
{
    return 3 * x;
}

void RegisterTripled(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("int nativeTripled(int)", asFUNCTION(NativeTripled),
                                   asCALL_CDECL);
}

// Needs a context that already has a function, because the module is reached through it. Index 0
// is the script's only import. The binding is made by hand, since the library has no function
// called tripled.
void BindTripledToTheNative(asIScriptContext* context)
{
    asIScriptFunction* const native = context->GetEngine()->GetGlobalFunctionByDecl(
        "int nativeTripled(int)");
    EXPECT_GE(context->GetFunction()->GetModule()->BindImportedFunction(0, native), 0);
}

TEST(JITScriptCallTest, AnImportBoundToARegisteredFunctionIsCalledByTheInterpreter)
{
    const char* const script =
        "import int tripled(int) from \"lib\";\n"
        "int64 main() { int64 s = 0; for (int i = 0; i < 20; i++) s += tripled(i) + i;\n"
        "  return s; }";
    const RunSetup setup{RegisterTripled, kLibrary, BindTripledToTheNative};
    const Outcome interpreted = RunMain(script, nullptr, setup);
    // Checks the interpreted run against a known value, so that two equally wrong runs can't pass:
    // each pass adds 3 * i + i, and 4 * (0 + ... + 19) = 4 * 190 = 760.
    EXPECT_EQ(interpreted.value, 760);
    for (const int32_t options : {0, int32_t{asCJITCompiler::kOptionInterpretScriptCalls}})
    {
        SCOPED_TRACE(options);
        CountingCompiler compiler(options);
        // The one interpreted outcome serves as the reference for both option values.
        ExpectSame(interpreted, RunMain(script, &compiler, setup));
        EXPECT_EQ(compiler.refused, 0);
    }
}

// The resolved-call instructions are compiled, not left to the interpreter: each appears in the
// byte code the compiler was given (the table above compares their results).
TEST(JITScriptCallTest, ResolvedCallInstructionsReachTheCompiler)
{
    // One compiler serves the whole table, so the opcodes add up over the rows; no single script
    // has to contain the three instructions.
    OpcodeRecordingCompiler compiler(0);
    // Outcomes are dropped on purpose, and rows that end in an exception still count, because only
    // the byte code handed to the compiler matters here.
    for (const ResolvedCallCase& c : kResolvedCalls)
        RunMain(c.script, &compiler, RunSetup{RegisterArray, c.library, nullptr});
    // Interface calls, function handles and imports in the table supply these three in turn. If
    // the rows that use one of them were removed, this check would fail instead of letting its
    // coverage vanish silently.
    for (const int opcode : {asBC_CALLINTF, asBC_CallPtr, asBC_CALLBND})
        EXPECT_EQ(compiler.opcodes.count(static_cast<uint8_t>(opcode)), 1u) << asBCInfo[opcode].name;
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
