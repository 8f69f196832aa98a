// The integer instructions compiled: scripts run interpreted and compiled with the same values,
// globals and exceptions (divisions by zero, quotients that do not fit, power overflows, shifts
// past the width, compares at the limits consumed as tests, jumps and stored booleans), and hand
// written byte code for what scripts cannot reach: the compare result in the whole 32-bit value
// register, NOT of a slot with upper bits set, and where the interpreter resumes.
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITByteCodeMachine.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITScriptHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace AngelScript;

// The script is a whole module: its globals hold inputs and results, and main returns a value that
// sums up the run.
struct IntegerScript
{
    const char* name;
    const char* script;
};

// Operands sit in globals so that the script compiler cannot fold the operations into constants.
// Some results: -7 / 2 truncates to -3 with remainder -1, so the first main returns -31. In the
// compare row the branches taken add 1, 10, 1000, 10000 and 100000, which gives 111011. In the
// narrowing row -101 - 100 wraps to 55 as an int8. For powers, 3 ** 39 still fits an int64 and 3
// ** 41 does not, and 2 ** 32 and 2 ** 64 are the first powers of two too large for their types.
// The overflow scripts keep the power on a line of its own, so the exception's line identifies it.
const IntegerScript kIntegerScripts[] = {
    {"negative dividends truncate",
     "int a = -7; int b = 2; int q; int r; int64 qa = -7; int64 qb = 2; int64 q64; int64 r64;\n"
     "uint ua = 0xFFFFFFF9; uint ub = 2; uint uq; uint ur; uint64 uqa = 0xFFFFFFFFFFFFFFF9;\n"
     "uint64 uq64; uint64 ur64;\n"
     "int64 main() { q = a / b; r = a % b; q64 = qa / qb; r64 = qa % qb; uq = ua / ub;\n"
     " ur = ua % ub; uq64 = uqa / 2; ur64 = uqa % 3; return q * 10 + r; }"},
    {"shifts by 0, 31, 32, 33 and 63",
     "int x = -5; int64 y = -5; uint u = 0x80000001; int c0 = 0; int c31 = 31; int c32 = 32;\n"
     "int c33 = 33; int c63 = 63; int s0; int s31; int s32; int s33; int r31; int r33;\n"
     "int a31; int a33; int64 l63; int64 l33; int64 r63; int64 a63; uint u31;\n"
     "int64 main() { s0 = x << c0; s31 = x << c31; s32 = x << c32; s33 = x << c33;\n"
     " r31 = x >> c31; r33 = x >> c33; a31 = x >>> c31; a33 = x >>> c33; l63 = y << c63;\n"
     " l33 = y << c33; r63 = y >> c63; a63 = y >>> c63; u31 = u >> c31; return s33; }"},
    {"signed and unsigned compares at the limits",
     "int mn = -2147483647 - 1; int one = 1; uint big = 0xFFFFFFFF; uint uone = 1;\n"
     "int64 m64 = -9223372036854775807 - 1; uint64 b64 = 0xFFFFFFFFFFFFFFFF;\n"
     "bool lt; bool gtu; bool eq; bool le64; bool gtu64; bool ne; int branches;\n"
     "int64 main() { lt = mn < one; gtu = big > uone; eq = big == uone; ne = mn != one;\n"
     " le64 = m64 <= int64(one); gtu64 = b64 > uint64(uone);\n"
     " if (big > uone) branches += 1; if (mn < one) branches += 10;\n"
     " if (mn > one) branches += 100; if (!(big < uone)) branches += 1000;\n"
     " if (m64 < 0) branches += 10000; if (b64 >= uint64(2)) branches += 100000;\n"
     " return branches; }"},
    {"compare results consumed by tests, loops and stored booleans",
     "int ga = 5; int gb = 3; bool s1; bool s2; bool s3; int loops;\n"
     "bool less(int a, int b) { return a < b; }\n"
     "int64 main() { int a = ga; int b = gb; s1 = a > b; s2 = !(a <= b); s3 = less(a, b);\n"
     " for (int i = 0; i < a; i++) { if (i >= b) loops += 100; else loops += 1; }\n"
     " int j = 10; while (j > b) { j--; if (j == 7) continue; loops += 1000; }\n"
     " bool k = a != b; if (k) loops += 1; if (k == s1) loops += 2; return loops; }"},
    {"narrowing and widening",
     "int big = 0x12345F8A; int8 i8; int16 i16; uint8 u8; uint16 u16; int w8; int w16;\n"
     "int uw8; int uw16; int64 w64; uint64 uw64; int back; int8 neg = -100;\n"
     "int64 main() { i8 = int8(big); i16 = int16(big); u8 = uint8(big); u16 = uint16(big);\n"
     " w8 = i8; w16 = i16; uw8 = u8; uw16 = u16; w64 = big; uw64 = uint(big);\n"
     " int64 q = int64(big) << 8; back = int(q); int8 n = neg; n--; n -= 100; int16 m = i16;\n"
     " m++; i16 = m; return w8 + w16 + n; }"},
    {"int64 arithmetic",
     "int64 a = 0x7FFFFFFF00000001; int64 b = -3; int64 s; int64 d; int64 p; int64 n; int64 x;\n"
     "int64 o; int64 an; int64 inv; uint64 ua = 0xFFFFFFFFFFFFFFFF; uint64 us;\n"
     "int64 main() { s = a + b; d = b - a; p = a * b; n = -a; x = a ^ b; o = a | b; an = a & b;\n"
     " inv = ~a; us = ua + 2; int64 i = a; i++; i += 5; --i; return i - a; }"},
    {"32-bit arithmetic with constants",
     "int a = 2147483600; int r1; int r2; int r3; int r4; int r5; int r6; int r7; int r8;\n"
     "int64 main() { int x = a; r1 = x + 100; r2 = x - -100; r3 = x * 3; r4 = x * -7;\n"
     " r5 = ~x; r6 = -x; r7 = x & 0xF0F0; r8 = (x | 15) ^ 0x55; x++; x--; ++x; return x; }"},
    {"powers without overflow",
     "int b = -3; int e = 5; uint ub = 7; uint ue = 11; int64 lb = -3; int64 le = 39;\n"
     "uint64 ulb = 3; uint64 ule = 40; int p; uint up; int64 lp; uint64 ulp; int neg;\n"
     "int64 main() { p = b ** e; up = ub ** ue; lp = lb ** le; ulp = ulb ** ule;\n"
     " int m = -2; neg = b ** m; return p; }"},
    {"int power overflow", "int b = 2; int e = 40; int p = 1;\n"
                           "int64 main() {\n int x = b;\n p = x ** e;\n return p;\n}"},
    {"uint power overflow", "uint b = 2; uint e = 32; uint p = 1;\n"
                            "int64 main() {\n uint x = b;\n p = x ** e;\n return p;\n}"},
    {"int64 power overflow", "int64 b = 3; int64 e = 41; int64 p = 1;\n"
                             "int64 main() {\n int64 x = b;\n p = x ** e;\n return p;\n}"},
    {"uint64 power overflow", "uint64 b = 2; uint64 e = 64; uint64 p = 1;\n"
                              "int64 main() {\n uint64 x = b;\n p = x ** e;\n return p;\n}"},
};

// The rows give no expected values, as the interpreted run supplies them. A new row therefore
// needs only a script, but it must store in globals or return whatever it wants compared.
TEST(JITIntegerTest, ScriptsMatchTheInterpreter)
{
    for (const IntegerScript& row : kIntegerScripts)
    {
        SCOPED_TRACE(row.name);
        scriptharness::ExpectSameOutcome(row.script);
    }
}

// Every width and sign divided and reduced by a zero divisor, and the smallest value of the
// signed widths by -1: the interpreter raises its exception on the division's line.
TEST(JITIntegerTest, DivisionFaultsRaiseTheInterpretersException)
{
    // The signed dividends are the smallest value of their type, the only dividend whose quotient
    // by -1 does not fit: 2147483648 is one more than the largest int. The same dividends serve
    // for the zero divisor.
    struct Type
    {
        const char* name;
        const char* dividend;
        bool isSigned;
    };
    const Type types[] = {{"int", "-2147483647 - 1", true},
                          {"uint", "0xFFFFFFFF", false},
                          {"int64", "-9223372036854775807 - 1", true},
                          {"uint64", "0xFFFFFFFFFFFFFFFF", false}};
    for (const Type& type : types)
    {
        for (const char* op : {"/", "%"})
        {
            for (const char* divisor : {"0", "-1"})
            {
                // For an unsigned type -1 would become the largest value, an ordinary divisor that
                // raises nothing. This leaves 8 signed and 4 unsigned scripts.
                if (!type.isSigned && std::string(divisor) == "-1")
                    continue;
                const std::string t = type.name;
                const std::string script = t + " gd = " + type.dividend + "; " + t + " gz = " +
                                           divisor + "; " + t + " r = 5;\nint64 main() {\n " + t +
                                           " a = gd;\n " + t + " z = gz;\n r = a " + op +
                                           " z;\n return 1;\n}";
                SCOPED_TRACE(script);
                scriptharness::CountingCompiler compiler(0);
                const scriptharness::Outcome compiled = scriptharness::RunMain(script, &compiler);
                // The exception is checked here on its own, because a comparison of the two runs
                // would also pass if neither of them raised one.
                EXPECT_EQ(compiled.status, asEXECUTION_EXCEPTION);
                EXPECT_EQ(compiled.line, 5);
                scriptharness::ExpectSameOutcome(script);
            }
        }
    }
}

using bytecodemachine::ByteCode;
using bytecodemachine::InstructionFixture;

// The compare's -1, 0 or 1 fills the low 32 bits of the value register (the interpreter's JZ and
// tests read all of them); the test after it writes the boolean over those bits.
TEST_F(InstructionFixture, ComparesFillTheLowWordOfTheValueRegister)
{
    // The operands are given as unsigned bits, and the instruction decides how they are read:
    // 0x80000000 against 1 is less for the signed compares, while 0xFFFFFFFF against 1 is greater
    // for the unsigned ones.
    struct Row
    {
        asEBCInstr compare;
        uint32_t a;
        uint32_t b;
        int32_t expected;
    };
    const Row rows[] = {
        {asBC_CMPi, 5, 3, 1},
        {asBC_CMPi, 3, 5, -1},
        {asBC_CMPi, 7, 7, 0},
        {asBC_CMPi, 0x80000000, 1, -1},
        {asBC_CMPu, 0xFFFFFFFF, 1, 1},
        {asBC_CMPu, 1, 0xFFFFFFFF, -1},
        {asBC_CMPIi, 0x80000000, 1, -1},
        {asBC_CMPIu, 0xFFFFFFFF, 1, 1},
        {asBC_CMPIu, 4, 4, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << asBCInfo[row.compare].name << " " << row.a << " "
                                        << row.b);
        bytecodemachine::Machine m;
        // The old contents have ones above the low byte, so a compare that wrote only one byte
        // would leave 0xFFFFFF01 for a result of 1 and 0xFFFFFF00 for 0.
        m.registers.valueRegister = 0xFFFFFF00FFFFFF00ull;
        m.Variable(1) = row.a;
        m.Variable(2) = row.b;
        ByteCode code;
        code.Op(asBC_JitEntry).Op(row.compare).W(1);
        // CMPIi and CMPIu carry the second operand in the instruction as a 4-byte constant, while
        // the other two name a second variable. Variable 2 is set in both cases but matters only
        // for the latter.
        if (row.compare == asBC_CMPIi || row.compare == asBC_CMPIu)
            code.Arg<uint32_t>(4, row.b);
        else
            code.W2(2);
        asCJITCompiler jit(0);
        const asJITFunction f = bytecodemachine::CompileAndRun(jit, code, m);
        ASSERT_NE(f, nullptr);
        // The cast keeps the low 32 bits, so the test asks nothing of the upper half of the
        // register.
        EXPECT_EQ(static_cast<int32_t>(m.registers.valueRegister), row.expected);
        jit.ReleaseJITFunction(f);
    }
}

// The value register is set by hand, so the tests see values that a compare, with its -1, 0 or 1,
// does not produce. This shows whether a test looks at all 32 bits or just at the low byte.
TEST_F(InstructionFixture, TestsReadTheWholeLowWord)
{
    struct Row
    {
        asEBCInstr test;
        uint32_t value;
        uint32_t expected;
    };
    // 0x100 has a zero low byte but is not zero; 0x80000000 is negative.
    const Row rows[] = {
        {asBC_TZ, 0x100, 0},          {asBC_TZ, 0, 1},          {asBC_TNZ, 0x100, 1},
        {asBC_TS, 0x80000000, 1},     {asBC_TS, 0xFF, 0},       {asBC_TNS, 0x80000000, 0},
        {asBC_TP, 0x100, 1},          {asBC_TP, 0xFFFFFFFF, 0}, {asBC_TNP, 0, 1},
        {asBC_TNP, 0x7FFFFFFF, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << asBCInfo[row.test].name << " " << row.value);
        bytecodemachine::Machine m;
        m.registers.valueRegister = row.value;
        ByteCode code;
        code.Op(asBC_JitEntry).Op(row.test);
        asCJITCompiler jit(0);
        const asJITFunction f = bytecodemachine::CompileAndRun(jit, code, m);
        ASSERT_NE(f, nullptr);
        // The expected 0 or 1 has to fill the low 32 bits: for TZ on 0x100, clearing only the low
        // byte would leave 0x100 behind.
        EXPECT_EQ(static_cast<uint32_t>(m.registers.valueRegister), row.expected);
        jit.ReleaseJITFunction(f);
    }
}

// NOT looks at the low byte alone, unlike the tests on the value register, which read 32 bits.
// 0x100 has a zero low byte and so counts as false, and the result 1 replaces the whole slot,
// leaving nothing of the old upper bits.
TEST_F(InstructionFixture, NotOfASlotWithAZeroLowByteIsTrue)
{
    machine.Variable(1) = 0x100;
    machine.Variable(2) = 0x3;
    ByteCode code;
    code.Op(asBC_JitEntry).Op(asBC_NOT).W(1).Op(asBC_NOT).W(2);
    Run(code);
    EXPECT_EQ(machine.Variable(1), 1u);
    EXPECT_EQ(machine.Variable(2), 0u);
}

// A zero divisor and the smallest value by -1 stop before the division: the interpreter resumes
// at the instruction with the destination untouched.
TEST_F(InstructionFixture, DivisionFaultsResumeTheInterpreterAtTheDivision)
{
    // The wide flag selects 8-byte operands and the slots that hold them. The smallest value by -1
    // must be caught before the division because the processor's signed divide faults on a
    // quotient that does not fit, even where only the remainder is wanted.
    struct Row
    {
        asEBCInstr op;
        uint64_t dividend;
        uint64_t divisor;
        bool wide;
    };
    const Row rows[] = {
        {asBC_DIVi, 0x80000000, 0xFFFFFFFF, false},
        {asBC_MODi, 0x80000000, 0xFFFFFFFF, false},
        {asBC_DIVi, 5, 0, false},
        {asBC_MODu, 5, 0, false},
        {asBC_DIVi64, 0x8000000000000000, ~0ull, true},
        {asBC_MODi64, 0x8000000000000000, ~0ull, true},
        {asBC_DIVu64, 5, 0, true},
        {asBC_MODi64, 5, 0, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(asBCInfo[row.op].name);
        bytecodemachine::Machine m;
        // Wide operands take two slots each, so they go to variables 3 and 5, and narrow ones to 2
        // and 3. Copying 4 bytes of the 64-bit field takes its low half on a little-endian
        // machine, so 0x80000000 arrives as the smallest int.
        std::memcpy(&m.Variable(row.wide ? 3 : 2), &row.dividend, row.wide ? 8 : 4);
        std::memcpy(&m.Variable(row.wide ? 5 : 3), &row.divisor, row.wide ? 8 : 4);
        ByteCode code;
        code.Op(asBC_JitEntry)
            .Op(row.op)
            .W(1)
            .W2(row.wide ? 3 : 2)
            .Arg<int16_t>(6, row.wide ? 5 : 3);
        asCJITCompiler jit(0);
        const asJITFunction f = bytecodemachine::CompileAndRun(jit, code, m);
        ASSERT_NE(f, nullptr);
        // Instruction 1 is the division itself, not the one after it: the interpreter has to run
        // it again to raise the exception.
        EXPECT_EQ(m.registers.programPointer, code.At(1));
        EXPECT_EQ(m.Variable(1), 0xEEEEEEEEu);
        jit.ReleaseJITFunction(f);
    }
}

// A division is longer than an ordinary instruction's room: after a run of jumps and as the last
// instruction (no group looked for, so no group's room made), wherever the block ends, it moves
// to the next block rather than failing the compilation.
TEST(JITIntegerBlockTest, LongLastInstructionNearABlockEndStillCompiles)
{
    // Each round makes the code before the division longer by one SetV4, so over 70 lengths the
    // division falls at different distances from the end of a block.
    for (int fillers = 400; fillers < 470; ++fillers)
    {
        SCOPED_TRACE(fillers);
        bytecodemachine::Machine m;
        const int64_t dividend = -100;
        const int64_t divisor = 7;
        std::memcpy(&m.Variable(3), &dividend, 8);
        std::memcpy(&m.Variable(5), &divisor, 8);
        ByteCode code;
        code.Op(asBC_JitEntry);
        // The fillers write only variable 9, clear of the operands in 3 and 5 and the quotient in
        // 1.
        for (int i = 0; i < fillers; ++i)
            code.Op(asBC_SetV4).W(9).Arg<asDWORD>(4, static_cast<asDWORD>(i));
        // A jump distance of 0 leads to the next instruction, so the twelve jumps add code without
        // changing what runs.
        for (int i = 0; i < 12; ++i)
            code.Op(asBC_JMP).Arg<int32_t>(4, 0);
        code.Op(asBC_DIVi64).W(1).W2(3).Arg<int16_t>(6, 5);
        asCJITCompiler jit(0, 4096);
        const asJITFunction f = bytecodemachine::CompileAndRun(jit, code, m);
        ASSERT_NE(f, nullptr);
        int64_t quotient = 0;
        std::memcpy(&quotient, &m.Variable(1), 8);
        // -100 / 7 truncates toward zero to -14; rounding down would give -15. A correct quotient
        // also shows that control reached the division after it moved to another block.
        EXPECT_EQ(quotient, -14);
        EXPECT_EQ(m.registers.programPointer, code.End());
        jit.ReleaseJITFunction(f);
    }
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
