// Calls of registered functions from compiled script code (CALLSYS and Thiscall1): scripts
// calling natives of every kind run interpreted and compiled with the same outcome, and the
// compiled run reaches the natives straight from compiled code.
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITScriptHarness.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace scriptharness;

// A registered reference type without counting; scripts reach the one instance through the
// global `counter`.
struct Counter
{
    // The virtual members give each Counter a vtable pointer, so total and slots lie behind it and
    // not at the object's address.
    virtual ~Counter() = default;
    int Add(int step)
    {
        // The total carries over from call to call, so a native call skipped, repeated or moved by
        // the compiled run changes later results as well as its own.
        total += step;
        return total;
    }
    int Get() const { return total; }
    double Scaled(double factor, int offset) const { return total * factor + offset; }
    // A pointer to a virtual member holds a vtable position instead of a code address, so a caller
    // has to look the function up in the object's vtable first.
    virtual int Twice(int value) const { return 2 * value + total; }
    // A reference-returning method of one int argument: the script calls it with Thiscall1.
    int& Slot(int index) { return slots[index & 3]; }
    int total = 0;
    // Slot masks its index with 3, so any int stays inside the array: slot(7) is slots[3], and so
    // is slot(-1).
    int slots[4] = {};
};

// Engines get only this object's address, and the type is registered without counting, so
// releasing script handles never destroys it.
Counter sCounter;

// The object comes after the script's argument here and before it in CounterMultiplyFirst;
// exchanging the two registrations would pass the step as the pointer.
int CounterSubtractLast(int step, Counter* counter)
{
    counter->total -= step;
    return counter->total;
}

int CounterMultiplyFirst(Counter* counter, int factor)
{
    counter->total *= factor;
    return counter->total;
}

int Add3(int a, int b, int c)
{
    // Each argument has its own decimal weight, so small arguments in the wrong order show in the
    // result: add3(1, 2, 3) is 123 and add3(3, 2, 1) is 321.
    return a * 100 + b * 10 + c;
}

// Eight integer and ten float arguments: some of each go on the machine stack.
double Mix(int a, double b, int64_t c, float d, double e, int f, double g, double h, double i,
           double j, double k, double l, int m, int n, int o, double p, int q, float r)
{
    // The weights 1 to 18 follow the parameter order, so a misplaced argument normally shifts the
    // sum. Under the System V x86-64 convention q is past the six integer registers, and l, p and
    // r are past the eight floating-point ones.
    return a + 2 * b + 3 * static_cast<double>(c) + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i +
           10 * j + 11 * k + 12 * l + 13 * m + 14 * n + 15 * o + 16 * p + 17 * q + 18 * r;
}

int8_t Narrow(int value)
{
    // The caller must sign-extend the low byte, as the register bits above it are unspecified:
    // narrow(180) is -76.
    return static_cast<int8_t>(value);
}

uint16_t NarrowUnsigned(int value)
{
    // Here the caller must zero-extend instead: narrowUnsigned(-1) is 65535.
    return static_cast<uint16_t>(value);
}

bool IsOdd(int value)
{
    return (value & 1) != 0;
}

int64_t Big(int64_t value)
{
    // The result needs all 64 bits: big(-5) is -15 - 1099511627776 = -1099511627791.
    return value * 3 - (int64_t{1} << 40);
}

float Half(float value)
{
    return value / 2;
}

// Raises a script exception for a code other than 0.
void Raise(int code)
{
    // SetException only marks the context and returns here, so the code that called the native has
    // to notice the exception afterwards. Code 0 leaves the context alone, which lets a loop call
    // this harmlessly until the chosen pass.
    if (code != 0)
        asGetActiveContext()->SetException(("raised " + std::to_string(code)).c_str());
}

void Pause()
{
    // This only requests the suspension; RunMain then executes the context again and adds
    // "suspended;" to the printed text, so the number and place of the suspensions are compared
    // too.
    asGetActiveContext()->Suspend();
}

// 1 when the caller's code lies outside every loaded object (compiled script code), else 0.
__attribute__((noinline)) int CallSite()
{
    // noinline keeps return address 0 that of the code calling the native. In an interpreted run
    // that is the library's own calling code, which belongs to a loaded object, so the answer is
    // 0.
    Dl_info info{};
    return dladdr(__builtin_return_address(0), &info) == 0 ? 1 : 0;
}

void RegisterNatives(asIScriptEngine* engine)
{
    // The object outlives each engine, so without this reset the second run of a pair would start
    // from the totals and slots the first one left.
    sCounter = Counter{};
    // The type has to be known before the methods, the global property and the scripts that name
    // it. Size 0 goes with a reference type, whose instances the engine does not lay out itself.
    engine->RegisterObjectType("Counter", 0, asOBJ_REF | asOBJ_NOCOUNT);
    engine->RegisterObjectMethod("Counter", "int add(int)", asMETHOD(Counter, Add),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Counter", "int get() const", asMETHOD(Counter, Get),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Counter", "double scaled(double, int) const",
                                 asMETHOD(Counter, Scaled), asCALL_THISCALL);
    engine->RegisterObjectMethod("Counter", "int twice(int) const", asMETHOD(Counter, Twice),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Counter", "int& slot(int)", asMETHOD(Counter, Slot),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Counter", "int subtract(int)",
                                 asFUNCTION(CounterSubtractLast), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("Counter", "int multiply(int)",
                                 asFUNCTION(CounterMultiplyFirst), asCALL_CDECL_OBJFIRST);
    engine->RegisterGlobalProperty("Counter counter", &sCounter);
    engine->RegisterGlobalFunction("int add3(int, int, int)", asFUNCTION(Add3), asCALL_CDECL);
    // asFUNCTION drops the C++ signature, so this declaration must match Mix parameter by
    // parameter; a mismatch would not be caught when compiling the test.
    engine->RegisterGlobalFunction(
        "double mix(int, double, int64, float, double, int, double, double, double, double, "
        "double, double, int, int, int, double, int, float)",
        asFUNCTION(Mix), asCALL_CDECL);
    engine->RegisterGlobalFunction("int8 narrow(int)", asFUNCTION(Narrow), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint16 narrowUnsigned(int)", asFUNCTION(NarrowUnsigned),
                                   asCALL_CDECL);
    engine->RegisterGlobalFunction("bool isOdd(int)", asFUNCTION(IsOdd), asCALL_CDECL);
    engine->RegisterGlobalFunction("int64 big(int64)", asFUNCTION(Big), asCALL_CDECL);
    engine->RegisterGlobalFunction("float half(float)", asFUNCTION(Half), asCALL_CDECL);
    engine->RegisterGlobalFunction("void raise(int)", asFUNCTION(Raise), asCALL_CDECL);
    engine->RegisterGlobalFunction("void pause()", asFUNCTION(Pause), asCALL_CDECL);
    engine->RegisterGlobalFunction("int callSite()", asFUNCTION(CallSite), asCALL_CDECL);
}

// A script calling natives. outsideOptions: the compiler options whose contract the row lies
// outside (a native raising an exception is noticed only with the context's status test, absent
// under kOptionNoNativeTracking; a native suspending the context only with the suspend tests,
// absent under kOptionSkipSuspend).
struct SystemCallCase
{
    const char* name;
    const char* script;
    // Option bits, tested with a bitwise and; 0 keeps the row in every pass.
    int32_t outsideOptions = 0;
};

// Rows leave partial results in globals so that the point where a run stopped is visible. With
// raise(7) on the pass i == 3, g has reached 0 + 1 + 2 + 3 = 6; in the caught variant one quiet
// pass and three raising ones give 301. In the string row s becomes "abcdedede", t is "cded" and
// "dd" is not found, so g is 4 * 10 - 1 = 39 and the result 9.
constexpr SystemCallCase kSystemCalls[] = {
    {"integer arguments and results in a loop",
     "int g = 0; int64 main() { for (int i = 0; i < 7; i++) g += add3(i, g % 10, 3) + "
     "narrow(i * 60) + narrowUnsigned(-i) + (isOdd(i) ? 1000 : 0); return g; }"},
    {"int64, float and double results",
     "double d = 0; float f = 0; int64 main() { f = half(3.5f) + half(-0.0f); "
     "d = mix(1, 2.5, 3000000000, 4.25f, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16.5, 17, 18.5f);"
     " return big(1 << 30) + big(-5); }"},
    {"results used at once by arithmetic",
     "int g = 0; int64 main() { g = add3(1, 2, 3) * add3(3, 2, 1) - add3(0, 0, 9); "
     "return g + big(g); }"},
    {"methods of every convention",
     "int g = 0; double d = 0; int64 main() { for (int i = 1; i < 5; i++) g += counter.add(i); "
     "g += counter.subtract(3) + counter.multiply(2) + counter.twice(g) + counter.get(); "
     "d = counter.scaled(0.5, 7); return g; }"},
    {"a method through a handle",
     "int64 main() { Counter@ c = @counter; int s = 0; for (int i = 0; i < 3; i++) "
     "s += c.add(i * 2); return s; }"},
    {"a reference-returning method of one int argument",
     "int g = 0; int64 main() { counter.slot(1) = 5; for (int i = 0; i < 6; i++) "
     "counter.slot(i) += counter.slot(1) + i; g = counter.slot(2) + counter.slot(7); "
     "return counter.slot(0); }"},
    {"a reference-returning method through a null handle",
     "int g = 1; int64 main() { Counter@ c = null; g = 2; c.slot(1) = 3; g = 3; return 0; }"},
    {"a method through a null handle",
     "int g = 1; int64 main() { Counter@ c = null; g = 2; int s = c.add(3); g = s; return 0; }"},
    {"a native raising an exception",
     "int g = 0; int64 main() { for (int i = 0; i < 5; i++) { g += i; raise(i == 3 ? 7 : 0); } "
     "return g; }",
     asCJITCompiler::kOptionNoNativeTracking},
    {"a native exception caught by the script",
     "int g = 0; int64 main() { for (int i = 0; i < 4; i++) { try { raise(i); g += 1; } "
     "catch { g += 100; } } return g; }",
     asCJITCompiler::kOptionNoNativeTracking},
    {"a native suspending the context",
     "int g = 0; int64 main() { for (int i = 0; i < 3; i++) { g += add3(i, 1, 2); "
     "pause(); print(g); } return g; }",
     asCJITCompiler::kOptionSkipSuspend},
    {"strings returned in memory and methods with string arguments",
     "int g = 0; int64 main() { string s = \"abc\"; for (int i = 0; i < 3; i++) s += \"de\"; "
     "string t = s.substr(2, 4); g = t.length() * 10 + s.findFirst(\"dd\"); "
     "return s.length(); }"},
    {"calls of the generic convention",
     "int g = 0; int64 main() { V12 v; v.fill(3); V200 w; w.fill(5); "
     "g = v.checksum() + w.checksum(); return g; }"},
};

TEST(JITSystemCallTest, NativeCallsMatchTheInterpreter)
{
    // Each option is tried alone, after a pass with none set. The casts give the list one element
    // type, which its deduction requires.
    for (const int32_t options : {0, int32_t{asCJITCompiler::kOptionSkipSuspend},
                                  int32_t{asCJITCompiler::kOptionNoNativeTracking},
                                  int32_t{asCJITCompiler::kOptionKeepFpuState}})
    {
        for (const SystemCallCase& c : kSystemCalls)
        {
            if (options & c.outsideOptions)
                continue;
            SCOPED_TRACE(std::string(c.name) + " options " + std::to_string(options));
            const Outcome interpreted = RunMain(c.script, nullptr, RegisterNatives);
            // A new compiler for each row keeps the counts below to this script's functions. It
            // must outlive the engine using it, which RunMain shuts down before returning.
            CountingCompiler compiler(options);
            const Outcome compiled = RunMain(c.script, &compiler, RegisterNatives);
            // A function without compiled code still runs in the interpreter and would match
            // trivially, so the comparison means something only with these two counts.
            EXPECT_GT(compiler.compiled, 0);
            EXPECT_EQ(compiler.refused, 0);
            ExpectSame(interpreted, compiled);
        }
    }
}

// CALLSYS and Thiscall1 are compiled, and the natives are called by compiled code itself.
TEST(JITSystemCallTest, CompiledCodeCallsTheNativeItself)
{
    // Both calls of callSite must answer 1 to make site 11, as the first is weighted by 10. The
    // result is 5 from the reset total plus 2 from the slot, 7.
    const char* const script =
        "int site = 0; int64 main() { counter.slot(2) = 2; site = callSite() * 10 + callSite(); "
        "return counter.add(5) + counter.slot(2); }";
    const Outcome interpreted = RunMain(script, nullptr, RegisterNatives);
    OpcodeRecordingCompiler compiler(0);
    const Outcome compiled = RunMain(script, &compiler, RegisterNatives);
    EXPECT_EQ(interpreted.Globals(), "0;");
    EXPECT_EQ(compiled.Globals(), "11;");
    // The fixed number guards against both runs agreeing on a wrong result.
    EXPECT_EQ(compiled.value, 7);
    EXPECT_EQ(compiled.value, interpreted.value);
    // The opcodes are a set, so the count is 1 however often the instruction occurs in the byte
    // code handed to the compiler.
    EXPECT_EQ(compiler.opcodes.count(AngelScript::asBC_CALLSYS), 1u);
    EXPECT_EQ(compiler.opcodes.count(AngelScript::asBC_Thiscall1), 1u);
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
