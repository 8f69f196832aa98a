// The float and double instructions compiled: scripts run interpreted and compiled with the same
// values bit for bit (NaN and equal compares, conversions at the edges of their ranges, values
// below the normal range, remainders of negative values, divisions by zero, power overflows),
// and hand-written byte code for a constant read from the byte code each time, a power overflow
// leaving its variable alone, and an empty x87 stack afterwards.
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITByteCodeMachine.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITScriptHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace AngelScript;

struct FloatScript
{
    const char* name;
    const char* script;
};

const FloatScript kFloatScripts[] = {
    {"NaN and equal compares",
     "double nan = 0; double two = 2.0; float fnan = 0; bool lt; bool gt; bool eq; bool ne;\n"
     "bool flt; bool fgt; bool two_eq; int branches;\n"
     "int64 main() { double n = nan / nan; float fn = fnan / fnan; double t = two;\n"
     " double t2 = 2.0; lt = n < t; gt = n > t; eq = n == n; ne = n != t; flt = fn < 1.5f;\n"
     " fgt = fn > 1.5f; two_eq = t == t2; if (n < t) branches += 1; if (n > t) branches += 10;\n"
     " if (t >= t2) branches += 100; if (fn <= 3.0f) branches += 1000; x87Empty();\n"
     " return branches; }"},
    {"conversions at the edges",
     "float f39 = 3.9f; float fm39 = -3.9f; double d39 = 3.9; double dm39 = -3.9;\n"
     "double p63 = 9223372036854775808.0; float f1e19 = 1e19f; uint umax = 0xFFFFFFFF;\n"
     "double m1 = -1.0; float fm1 = -1.0f; uint64 u64max = 0xFFFFFFFFFFFFFFFF; double big = 3e9;\n"
     "float fbig = 3e9f; uint64 u64odd = 0x8000000000000C01; int64 i64 = -9007199254740993;\n"
     "int a; int b; int c; int d; uint64 e; uint64 f; float g; uint h; uint i; double j;\n"
     "float k; uint l; uint m; int64 n; int64 o; double p; float q; double r; float s; int t;\n"
     "double u; int64 v; uint w; double x; float y;\n"
     "int64 main() { a = int(f39); b = int(fm39); c = int(d39); d = int(dm39);\n"
     " e = uint64(p63); f = uint64(f1e19); g = float(umax); h = uint(m1); i = uint(fm1);\n"
     " j = double(u64max); k = float(u64max); l = uint(big); m = uint(fbig); n = int64(big);\n"
     " o = int64(fbig); p = double(u64odd); q = float(u64odd); r = double(i64); s = float(i64);\n"
     " t = int(p63); u = double(umax); v = int64(-fbig); w = uint(f39); x = float(d39);\n"
     " y = float(dm39); x87Empty(); return a + b; }"},
    {"arithmetic below the normal range and at the limits",
     "double tiny = 2.2250738585072014e-308; double third = 3.0; float ftiny = 1.1754944e-38f;\n"
     "float fthird = 3.0f; double big = 1.7976931348623157e308; double q; double p; float fq;\n"
     "float fp; double s; double o; float fs; double neg; float fneg; double nz;\n"
     "int64 main() { double t = tiny; q = t / third; p = t * (1.0 / third); float ft = ftiny;\n"
     " fq = ft / fthird; fp = ft * 0.3f; s = big + big; o = big - -big; fs = ft - ftiny * 0.5f;\n"
     " neg = -t; fneg = -ft; double z = 0; nz = -z; x87Empty(); return 0; }"},
    {"float constants and steps",
     "float x = 1.25f; float a; float b; float c; double d; float e; bool f;\n"
     "int64 main() { float v = x; a = v + 0.1f; b = v - 0.3f; c = v * 1.7f; d = v;\n"
     " v++; v++; --v; e = v; double w = d; w++; w--; w++; d = w; f = v < 2.5f;\n"
     " x87Empty(); return 0; }"},
    {"remainders of negative values",
     "double a = -7.5; double b = 2.0; float fa = -7.5f; float fb = -2.0f; double r1; double r2;\n"
     "float r3; float r4; double r5;\n"
     "int64 main() { r1 = a % b; r2 = -a % -b; r3 = fa % fb; r4 = -fa % fb; r5 = a % 0.3;\n"
     " x87Empty(); return 0; }"},
    {"powers within range",
     "double b = 1.5; double e = 20.3; float fb = 1.5f; float fe = 2.5f; int ie = -3;\n"
     "double p; float fp; double pi; double sq;\n"
     "int64 main() { p = b ** e; fp = fb ** fe; pi = b ** ie; int two = 2; sq = b ** two;\n"
     " x87Empty(); return 0; }"},
    {"float power overflow", "float b = 10; float e = 50; float p = 1;\n"
                             "int64 main() {\n float x = b;\n p = x ** e;\n return 0;\n}"},
    {"double power overflow", "double b = 10; double e = 400; double p = 1;\n"
                              "int64 main() {\n double x = b;\n p = x ** e;\n return 0;\n}"},
    {"double power with int overflow",
     "double b = 10; int e = 400; double p = 1;\n"
     "int64 main() {\n double x = b;\n p = x ** e;\n return 0;\n}"},
    {"float division by zero", "float a = 1; float z = -0.0f; float r = 5;\n"
                               "int64 main() {\n float x = a;\n r = x / z;\n return 0;\n}"},
    {"double division by zero", "double a = 1; double z = 0; double r = 5;\n"
                                "int64 main() {\n double x = a;\n r = x / z;\n return 0;\n}"},
    {"float remainder by zero", "float a = 1; float z = 0; float r = 5;\n"
                                "int64 main() {\n float x = a;\n r = x % z;\n return 0;\n}"},
    {"double remainder by zero", "double a = 1; double z = -0.0; double r = 5;\n"
                                 "int64 main() {\n double x = a;\n r = x % z;\n return 0;\n}"},
};

TEST(JITFloatTest, ScriptsMatchTheInterpreterBitForBit)
{
    for (const FloatScript& row : kFloatScripts)
    {
        SCOPED_TRACE(row.name);
        scriptharness::ExpectSameOutcome(row.script);
    }
}

// A double operation with a constant on either side of it (the constant read in place, the
// other operand possibly left in XMM0 by the instruction before), on values at the edges: NaN,
// infinities, values below the normal range, zeros. The division of a constant by zero raises the
// script's exception (caught, so that every value runs).
TEST(JITFloatTest, DoublesWithAConstantOnEitherSideMatchTheInterpreterBitForBit)
{
    const char* const operations[] = {"v * 0.001", "3.5 * v",         "v - 2.25",
                                      "1.125 - v", "v / 4.0",         "v + 0.5",
                                      "-0.0 + v",  "(v * v) * 1e300", "2.5e-320 / (v + 1.0)",
                                      "4.0 / v"};
    const char* const values[] = {"0.7", "n", "inf", "-inf", "4.9e-324", "-0.0", "-3.0e-310"};
    std::string globals = "double big = 1e308; int caught = 0;\n";
    std::string body = "int64 main() { double inf = big * 10; double n = inf - inf;\n";
    int index = 0;
    for (const char* const value : values)
    {
        body += " try { double v = " + std::string(value) + ";\n";
        for (const char* const operation : operations)
        {
            const std::string name = "r" + std::to_string(index++);
            globals += "double " + name + ";\n";
            body += "  " + name + " = " + operation + ";\n";
        }
        body += " } catch { caught++; }\n";
    }
    body += " return caught; }";
    const scriptharness::Outcome interpreted = scriptharness::ExpectSameOutcome(globals + body);
    EXPECT_EQ(interpreted.status, asEXECUTION_FINISHED);
    EXPECT_GE(interpreted.value, 1) << "4.0 / -0.0 divides by zero";
}

using bytecodemachine::ByteCode;
using bytecodemachine::InstructionFixture;

bool X87StackEmpty()
{
    uint16_t status = 0;
    asm volatile("fnstsw %0" : "=m"(status));
    struct
    {
        uint16_t control, r0, status, r1, tag, r2;
        uint32_t rest[4];
    } environment{};
    asm volatile("fnstenv %0\n\tfldcw %0" : "+m"(environment));
    return environment.tag == 0xFFFF && ((status >> 11) & 7) == 0;
}

float FloatVariable(bytecodemachine::Machine& m, int v)
{
    float value;
    std::memcpy(&value, &m.Variable(v), sizeof value);
    return value;
}

// ADDIf v, w, k: the constant is read from the byte code when the code runs, not copied into it.
TEST_F(InstructionFixture, FloatConstantIsReadFromTheByteCodeEachTime)
{
    const float one = 1.0f;
    std::memcpy(&machine.Variable(2), &one, sizeof one);
    ByteCode code;
    code.Op(asBC_JitEntry).Op(asBC_ADDIf).W(1).W2(2).Arg<float>(8, 0.5f);
    Run(code);
    EXPECT_EQ(FloatVariable(machine, 1), 1.5f);
    reinterpret_cast<float*>(code.At(1))[2] = 2.25f;
    asPWORD start = 0;
    std::memcpy(&start, code.At(0) + 1, sizeof start);
    bytecodemachine::Machine again;
    std::memcpy(&again.Variable(2), &one, sizeof one);
    compiled(&again.registers, start);
    EXPECT_EQ(FloatVariable(again, 1), 3.25f);
    EXPECT_TRUE(X87StackEmpty());
}

// A division by a constant zero written by hand (the script compiler refuses one) is not computed
// with the constant in place: the division's own test resumes the interpreter at the DIVd, which
// raises the exception, with the constant stored by the SetV8.
TEST_F(InstructionFixture, DivisionByAConstantZeroResumesTheInterpreterAtTheDivision)
{
    for (const double zero : {0.0, -0.0})
    {
        SCOPED_TRACE(zero);
        const double five = 5.0;
        std::memcpy(&machine.Variable(6), &five, sizeof five);
        machine.Variable(4) = 0x12345678;
        ByteCode code;
        code.Op(asBC_JitEntry).Op(asBC_SetV8).W(2).Arg<double>(4, zero);
        code.Op(asBC_DIVd).W(4).W2(6).Arg<int16_t>(6, 2);
        Run(code);
        EXPECT_EQ(machine.registers.programPointer, code.At(2));
        EXPECT_EQ(machine.Variable(4), 0x12345678u);
        double stored = 1;
        std::memcpy(&stored, &machine.Variable(2), sizeof stored);
        EXPECT_EQ(std::signbit(stored), std::signbit(zero));
        EXPECT_EQ(stored, 0.0);
    }
}

// POWf of 10 to the 50th: the variable keeps its value and the interpreter resumes at the POWf.
TEST_F(InstructionFixture, FloatPowerOverflowResumesTheInterpreterAtThePower)
{
    const float ten = 10.0f;
    const float fifty = 50.0f;
    machine.Variable(1) = 0x12345678;
    std::memcpy(&machine.Variable(2), &ten, sizeof ten);
    std::memcpy(&machine.Variable(3), &fifty, sizeof fifty);
    ByteCode code;
    code.Op(asBC_JitEntry).Op(asBC_POWf).W(1).W2(2).Arg<int16_t>(6, 3);
    Run(code);
    EXPECT_EQ(machine.Variable(1), 0x12345678u);
    EXPECT_EQ(machine.registers.programPointer, code.At(1));
    EXPECT_TRUE(X87StackEmpty());
}

// Unordered counts as greater, as the interpreter's "equal, else less, else greater" gives.
TEST_F(InstructionFixture, FloatComparesFillTheLowWordOfTheValueRegister)
{
    struct Row
    {
        asEBCInstr compare;
        double a;
        double b;
        int32_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {asBC_CMPd, 2.0, 2.0, 0},  {asBC_CMPd, 1.0, 2.0, -1}, {asBC_CMPd, 3.0, 2.0, 1},
        {asBC_CMPd, nan, 2.0, 1},  {asBC_CMPd, 2.0, nan, 1},  {asBC_CMPf, -0.0, 0.0, 0},
        {asBC_CMPf, nan, 1.0, 1},  {asBC_CMPf, -1.0, 1.0, -1}, {asBC_CMPIf, 0.5, 0.75, -1},
        {asBC_CMPIf, nan, 0.75, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message()
                     << asBCInfo[row.compare].name << " " << row.a << " " << row.b);
        bytecodemachine::Machine m;
        m.registers.valueRegister = 0xFFFFFF00FFFFFF00ull;
        ByteCode code;
        code.Op(asBC_JitEntry).Op(row.compare).W(2);
        if (row.compare == asBC_CMPd)
        {
            std::memcpy(&m.Variable(3), &row.a, 8);
            std::memcpy(&m.Variable(5), &row.b, 8);
            code.W(3).W2(5);
        }
        else
        {
            const float a = static_cast<float>(row.a);
            const float b = static_cast<float>(row.b);
            std::memcpy(&m.Variable(2), &a, 4);
            std::memcpy(&m.Variable(3), &b, 4);
            if (row.compare == asBC_CMPIf)
                code.Arg<float>(4, b);
            else
                code.W2(3);
        }
        asCJITCompiler jit(0);
        const asJITFunction f = bytecodemachine::CompileAndRun(jit, code, m);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(static_cast<int32_t>(m.registers.valueRegister), row.expected);
        EXPECT_TRUE(X87StackEmpty());
        jit.ReleaseJITFunction(f);
    }
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
