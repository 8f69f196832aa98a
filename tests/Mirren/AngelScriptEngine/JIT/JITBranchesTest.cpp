// Branches of compiled code: scripts with loops, conditions and switch statements compared with
// the interpreter, and hand-written byte code for each jump on the value register, compares fused
// with their jump, forward jumps waiting for their target, backward jumps to compiled code and to
// a return-only entry, and the computed jump's table with its fallback to the interpreter.
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITByteCodeMachine.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITScriptHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace AngelScript;
using namespace bytecodemachine;
using namespace scriptharness;

const ScriptCase kBranchScripts[] = {
    {"if/else chains", "int64 main() { int64 s = 0; for (int i = -3; i < 10; i++) {\n"
                       " if (i < 0) s += 1; else if (i == 0) s += 10; else if (i > 5) s += 100;\n"
                       " else s += 1000; } return s; }"},
    {"while with break and continue",
     "int64 main() { int i = 0; int64 s = 0; while (true) { i++;\n"
     " if (i % 3 == 0) continue; if (i > 20) break; s += i; } return s * 100 + i; }"},
    {"do-while with the condition at the bottom",
     "int64 main() { int i = 10; int64 s = 0; do { s = s * 2 + i; i--; } while (i > 0);\n"
     " return s; }"},
    {"nested for loops with break and continue",
     "int64 main() { int64 s = 0; for (int i = 0; i < 10; i++) { for (int j = 0; j < 10; j++) {\n"
     " if (j > i) break; if ((i + j) % 2 == 1) continue; s += i * j; } s += 1000; }\n"
     " return s; }"},
    {"two forward jumps to one target",
     "int64 main() { int64 s = 0; for (int a = -2; a < 3; a++) for (int b = -2; b < 3; b++) {\n"
     " if (a < 0 || b < 0) s += 1; else s += 100; if (a > 0 && b > 0) s += 10000; }\n"
     " return s; }"},
    {"signed and unsigned compares at the limits",
     "int64 main() { uint u = 0xFFFFFFFF; int n = -1; int64 s = 0;\n"
     " if (u > 1) s += 1; if (n < 1) s += 10; if (u >= 0xFFFFFFFF) s += 100;\n"
     " if (n <= -2147483647 - 1) s += 1000; uint w = 0xFFFFFFF0; while (w != 0) { w++; s++; }\n"
     " for (uint k = 3; k >= 1 && k < 10; k--) s += 100000; return s; }"},
    {"compare results stored as bools and tested",
     "bool gb; int64 main() { int64 s = 0; for (int i = 0; i < 8; i++) {\n"
     " bool lt = i < 4; bool eq = i == 5; gb = !lt; if (lt) s += 1; if (!eq) s += 10;\n"
     " if (gb) s += 100; s += (i > 2 ? 1000 : 0) + (lt == gb ? 1 : 0); } return s; }"},
    {"compares and conditions nested as values",
     "int sign(int a, int b) { return a < b ? -1 : (a == b ? 0 : 1); }\n"
     "int64 main() { int64 s = 0; for (int i = -3; i < 4; i++) s = s * 3 + sign(i, 0) + 1;\n"
     " return s; }"},
    {"an exception inside a loop", "int64 main() {\n int64 s = 0;\n for (int i = 0; i < 10; i++)\n"
                                   "  s += 10 / (5 - i);\n return s;\n}"},
    {"a dense switch", "int64 main() { int64 s = 0; for (int v = -1; v < 6; v++) {\n"
                       " switch (v) { case 0: s += 1; break; case 1: s += 2; break;\n"
                       " case 2: s += 4; break; case 3: s += 8; break; } s *= 3; } return s; }"},
    {"a switch with gaps, fall-through and a default",
     "int64 main() { int64 s = 0; for (int v = -2; v < 12; v++) { switch (v) {\n"
     " case 1: s += 1; case 3: s += 3; break; case 4: s += 40; break; case 7: s += 700;\n"
     " break; case 10: s += 10000; break; default: s += 1000000; } s %= 1000000007; }\n"
     " return s; }"},
    {"a switch of three cases and a default",
     "int64 main() { int64 s = 0; for (int v = 0; v < 5; v++) { switch (v) {\n"
     " case 0: s += 1; break; case 1: s += 2; break; case 2: s += 4; break;\n"
     " default: s += 9; } } return s; }"},
    {"a sparse switch over large values",
     "int64 main() { int64 s = 0; for (int i = 0; i < 5; i++) {\n"
     " int v = i == 0 ? -2147483647 - 1 : (i == 1 ? 1000 : (i == 2 ? 2147483647 : i));\n"
     " switch (v) { case -2147483647 - 1: s += 1;\n"
     " break; case 1000: s += 20; break; case 2147483647: s += 300; break;\n"
     " default: s += 4000; } } return s; }"},
    {"a field read through a null local handle",
     "class N { int64 q = 3; N@ next; }\nint64 main() {\n N a;\n @a.next = N();\n N@ n = a;\n"
     " int64 s = n.next.q;\n @n = null;\n return s + n.next.q;\n}"},
    {"a field read through a null handle read from a field",
     "class N { int64 q = 3; N@ next; }\nint64 main() {\n N a;\n N@ n = a;\n"
     " return n.next.q;\n}"},
};

TEST(JITBranchesTest, BranchingScriptsMatchTheInterpreterWithEitherSwitchOption)
{
    for (const ScriptCase& c : kBranchScripts)
    {
        const Outcome interpreted = RunMain(c.script, nullptr);
        ASSERT_NE(interpreted.status, asEXECUTION_ERROR) << c.script;
        for (const int32_t options : {0, asCJITCompiler::kOptionInterpretSwitch})
        {
            SCOPED_TRACE(std::string(c.name) + (options ? " (switch interpreted)" : ""));
            CountingCompiler compiler(options);
            const Outcome compiled = RunMain(c.script, &compiler);
            ExpectSame(interpreted, compiled);
            EXPECT_GT(compiler.compiled, 0);
            EXPECT_EQ(compiler.refused, 0) << "a function left without compiled code";
        }
    }
}

// Forward jumps left open when a function's code continues on a new block are completed through
// the old block's trampolines; backward jumps reach code on an earlier block.
TEST(JITBranchesTest, BranchesAcrossCodeBlocksMatchTheInterpreter)
{
    std::string script = "int64 main() { int64 s = 0; for (int i = 0; i < 40; i++) {\n"
                         " switch (i % 4) { case 0: s += 1; break; case 1: s += 2; break;\n"
                         " case 2: s += 3; break; default: s -= 1; }\n";
    for (int k = 2; k < 120; ++k)
    {
        const std::string n = std::to_string(k);
        script += " if (i % " + n + " == 1) s += " + n + "; else if (s > " + n + ") s -= 1;\n";
    }
    script += " } return s; }\n";
    const Outcome interpreted = RunMain(script, nullptr);
    CountingCompiler compiler(0, 4096);
    const Outcome compiled = RunMain(script, &compiler);
    ExpectSame(interpreted, compiled);
    EXPECT_EQ(compiler.refused, 0);
    EXPECT_GE(compiler.mostPages, 2u);
}

// The byte code of a switch of three cases: JMPP followed by three JMPs, so the script rows above
// reach the computed jump's table.
TEST(JITBranchesTest, ThreeCaseSwitchIsAComputedJumpFollowedByThreeJumps)
{
    asIScriptEngine* const engine = asCreateScriptEngine();
    engine->SetMessageCallback(asFUNCTION(IgnoreMessage), nullptr, asCALL_CDECL);
    asIScriptModule* const module = engine->GetModule("m", asGM_ALWAYS_CREATE);
    module->AddScriptSection("s", "int f(int v) { switch (v) { case 0: return 1; case 1: return 2;"
                                  " case 2: return 4; default: return 9; } return 0; }");
    ASSERT_GE(module->Build(), 0);
    asUINT length = 0;
    const asDWORD* const byteCode = module->GetFunctionByName("f")->GetByteCode(&length);
    std::string opcodes;
    for (asUINT at = 0; at < length;)
    {
        const asBYTE opcode = *reinterpret_cast<const asBYTE*>(byteCode + at);
        opcodes += std::string(asBCInfo[opcode].name) + " ";
        at += asBCTypeSize[asBCInfo[opcode].type];
    }
    EXPECT_NE(opcodes.find("JMPP JMP JMP JMP "), std::string::npos) << opcodes;
    engine->ShutDownAndRelease();
}

// The distance of the jump instruction from to the instruction to: counted in words from the
// word after the jump.
void PointJump(ByteCode& code, size_t from, size_t to)
{
    const auto distance = static_cast<int32_t>(code.starts.at(to) - code.starts.at(from) - 2);
    std::memcpy(code.At(from) + 1, &distance, sizeof distance);
}

constexpr asQWORD kUpperBits = 0x5555555500000000ull;

// Compiles code with the options, runs it on m from its instruction entry (a JitEntry) and
// releases it; false when it did not compile.
bool RunOnce(ByteCode& code, Machine& m, int32_t options = 0, size_t entry = 0)
{
    asCJITCompiler compiler(options);
    const asJITFunction compiled = CompileAndRun(compiler, code, m, entry);
    if (compiled)
        compiler.ReleaseJITFunction(compiled);
    return compiled != nullptr;
}

// Each jump on the value register tests what the interpreter tests: the signed 32-bit value, or
// its low byte for JLowZ and JLowNZ; the upper half never counts and is left as it was.
TEST_F(InstructionFixture, JumpsOnTheValueRegisterTestWhatTheInterpreterTests)
{
    struct Row
    {
        asEBCInstr opcode;
        std::function<bool(int32_t)> taken;
    };
    const Row rows[] = {
        {asBC_JZ, [](int32_t v) { return v == 0; }},
        {asBC_JNZ, [](int32_t v) { return v != 0; }},
        {asBC_JS, [](int32_t v) { return v < 0; }},
        {asBC_JNS, [](int32_t v) { return v >= 0; }},
        {asBC_JP, [](int32_t v) { return v > 0; }},
        {asBC_JNP, [](int32_t v) { return v <= 0; }},
        {asBC_JLowZ, [](int32_t v) { return (v & 0xFF) == 0; }},
        {asBC_JLowNZ, [](int32_t v) { return (v & 0xFF) != 0; }},
    };
    for (const Row& row : rows)
    {
        for (const uint32_t value : {0xFFFFFFFFu, 1u, 0u, 0x100u, 0x80000000u})
        {
            SCOPED_TRACE(std::string(asBCInfo[row.opcode].name) + " on " + std::to_string(value));
            ByteCode code;
            code.Op(asBC_JitEntry).Op(row.opcode);
            code.Op(asBC_SetV4).W(1).Arg<asDWORD>(4, 1);
            code.Op(asBC_SetV4).W(2).Arg<asDWORD>(4, 2);
            PointJump(code, 1, 3);
            Machine m;
            m.registers.valueRegister = kUpperBits | value;
            ASSERT_TRUE(RunOnce(code, m));
            const bool taken = row.taken(static_cast<int32_t>(value));
            EXPECT_EQ(m.Variable(1), taken ? 0xEEEEEEEEu : 1u);
            EXPECT_EQ(m.Variable(2), 2u);
            EXPECT_EQ(m.registers.valueRegister, kUpperBits | value);
            EXPECT_EQ(m.registers.programPointer, code.End());
        }
    }
}

// A compare followed by a conditional jump is one compare and one jump of the compare's
// signedness; the value register keeps what it held.
TEST_F(InstructionFixture, ComparesFusedWithTheirJumpBranchByTheCompareAndLeaveTheValueRegister)
{
    struct Jump
    {
        asEBCInstr opcode;
        std::function<bool(int)> taken; // on the compare's result -1, 0 or 1
    };
    const Jump jumps[] = {
        {asBC_JZ, [](int r) { return r == 0; }},  {asBC_JLowZ, [](int r) { return r == 0; }},
        {asBC_JNZ, [](int r) { return r != 0; }}, {asBC_JLowNZ, [](int r) { return r != 0; }},
        {asBC_JS, [](int r) { return r < 0; }},   {asBC_JNS, [](int r) { return r >= 0; }},
        {asBC_JP, [](int r) { return r > 0; }},   {asBC_JNP, [](int r) { return r <= 0; }},
    };
    const std::pair<uint32_t, uint32_t> operands[] = {
        {0xFFFFFFFFu, 1u}, {1u, 0xFFFFFFFFu}, {5u, 5u}, {0x80000000u, 0x7FFFFFFFu}};
    for (const asEBCInstr compare : {asBC_CMPi, asBC_CMPu, asBC_CMPIi, asBC_CMPIu})
    {
        const bool isSigned = compare == asBC_CMPi || compare == asBC_CMPIi;
        const bool withConstant = compare == asBC_CMPIi || compare == asBC_CMPIu;
        for (const Jump& jump : jumps)
        {
            for (const auto& [a, b] : operands)
            {
                SCOPED_TRACE(std::string(asBCInfo[compare].name) + " " +
                             asBCInfo[jump.opcode].name + " " + std::to_string(a) + ", " +
                             std::to_string(b));
                ByteCode code;
                code.Op(asBC_JitEntry).Op(compare).W(1);
                if (withConstant)
                    code.Arg<uint32_t>(4, b);
                else
                    code.W2(2);
                code.Op(jump.opcode);
                code.Op(asBC_SetV4).W(3).Arg<asDWORD>(4, 1);
                code.Op(asBC_SetV4).W(4).Arg<asDWORD>(4, 2);
                PointJump(code, 2, 4);
                Machine m;
                m.Variable(1) = a;
                m.Variable(2) = b;
                ASSERT_TRUE(RunOnce(code, m));
                const int result = isSigned
                                       ? (static_cast<int32_t>(a) > static_cast<int32_t>(b)) -
                                             (static_cast<int32_t>(a) < static_cast<int32_t>(b))
                                       : (a > b) - (a < b);
                EXPECT_EQ(m.Variable(3), jump.taken(result) ? 0xEEEEEEEEu : 1u);
                EXPECT_EQ(m.Variable(4), 2u);
                EXPECT_EQ(m.registers.valueRegister, 0x5555555555555555ull);
                EXPECT_EQ(m.registers.programPointer, code.End());
            }
        }
    }
}

// 64-bit compares: fused with a following jump they branch on all 64 bits with the compare's
// signedness and leave the value register; alone they leave -1, 0 or 1 in it. Operands that
// differ only in their upper halves catch a 32-bit compare.
TEST_F(InstructionFixture, WideComparesBranchAndCompareOnAllSixtyFourBits)
{
    const std::pair<uint64_t, uint64_t> operands[] = {
        {~0ull, 1ull},
        {1ull, ~0ull},
        {5ull, 5ull},
        {0x8000000000000000ull, 0x7FFFFFFFFFFFFFFFull},
        {0x100000000ull, 1ull},
        {1ull, 0x100000001ull},
        {0xFFFFFFFF00000000ull, 0x00000000FFFFFFFFull},
    };
    for (const asEBCInstr compare : {asBC_CMPi64, asBC_CMPu64})
    {
        for (const auto& [a, b] : operands)
        {
            const int result = compare == asBC_CMPi64
                                   ? (static_cast<int64_t>(a) > static_cast<int64_t>(b)) -
                                         (static_cast<int64_t>(a) < static_cast<int64_t>(b))
                                   : (a > b) - (a < b);
            for (const asEBCInstr jump : {asBC_JS, asBC_JNS, asBC_JP, asBC_JNP, asBC_JZ, asBC_JNZ})
            {
                SCOPED_TRACE(std::string(asBCInfo[compare].name) + " " + asBCInfo[jump].name + " " +
                             std::to_string(a) + ", " + std::to_string(b));
                ByteCode code;
                code.Op(asBC_JitEntry).Op(compare).W(2).W2(4).Op(jump);
                code.Op(asBC_SetV4).W(5).Arg<asDWORD>(4, 1);
                code.Op(asBC_SetV4).W(6).Arg<asDWORD>(4, 2);
                PointJump(code, 2, 4);
                Machine m;
                std::memcpy(&m.Variable(2), &a, sizeof a);
                std::memcpy(&m.Variable(4), &b, sizeof b);
                ASSERT_TRUE(RunOnce(code, m));
                const bool taken = jump == asBC_JS    ? result < 0
                                   : jump == asBC_JNS ? result >= 0
                                   : jump == asBC_JP  ? result > 0
                                   : jump == asBC_JNP ? result <= 0
                                   : jump == asBC_JZ  ? result == 0
                                                      : result != 0;
                EXPECT_EQ(m.Variable(5), taken ? 0xEEEEEEEEu : 1u);
                EXPECT_EQ(m.Variable(6), 2u);
                EXPECT_EQ(m.registers.valueRegister, 0x5555555555555555ull);
            }
            SCOPED_TRACE(std::string(asBCInfo[compare].name) + " alone " + std::to_string(a) +
                         ", " + std::to_string(b));
            ByteCode code;
            code.Op(asBC_JitEntry).Op(compare).W(2).W2(4);
            Machine m;
            std::memcpy(&m.Variable(2), &a, sizeof a);
            std::memcpy(&m.Variable(4), &b, sizeof b);
            ASSERT_TRUE(RunOnce(code, m));
            EXPECT_EQ(static_cast<int32_t>(m.registers.valueRegister), result);
            EXPECT_EQ(m.registers.programPointer, code.End());
        }
    }
}

// A compare whose jump is itself a jump target is not fused: the compare writes the value
// register and the jump tests it.
TEST_F(InstructionFixture, CompareWhoseJumpIsATargetWritesTheValueRegister)
{
    ByteCode code;
    code.Op(asBC_JitEntry).Op(asBC_JNZ);          // 1: to the JS, not taken
    code.Op(asBC_CMPIi).W(1).Arg<int32_t>(4, 10); // 2
    code.Op(asBC_JS);                             // 3: to 5
    code.Op(asBC_SetV4).W(2).Arg<asDWORD>(4, 1);  // 4
    code.Op(asBC_SetV4).W(3).Arg<asDWORD>(4, 2);  // 5
    PointJump(code, 1, 3);
    PointJump(code, 3, 5);
    machine.registers.valueRegister = 0;
    machine.Variable(1) = 3;
    Run(code);
    EXPECT_EQ(static_cast<int32_t>(machine.registers.valueRegister), -1);
    EXPECT_EQ(machine.Variable(2), 0xEEEEEEEEu) << "3 < 10 jumps";
    EXPECT_EQ(machine.Variable(3), 2u);
    EXPECT_EQ(machine.registers.programPointer, code.End());
}

// Two forward jumps to one target both arrive there, whichever is taken.
TEST_F(InstructionFixture, TwoForwardJumpsToOneTargetAreBothCompleted)
{
    for (const asQWORD value : {0ull, 1ull})
    {
        SCOPED_TRACE(value);
        ByteCode code;
        code.Op(asBC_JitEntry).Op(asBC_JZ).Op(asBC_JNZ);
        code.Op(asBC_SetV4).W(1).Arg<asDWORD>(4, 1);
        code.Op(asBC_SetV4).W(2).Arg<asDWORD>(4, 2);
        PointJump(code, 1, 4);
        PointJump(code, 2, 4);
        Machine m;
        m.registers.valueRegister = value;
        ASSERT_TRUE(RunOnce(code, m));
        EXPECT_EQ(m.Variable(1), 0xEEEEEEEEu);
        EXPECT_EQ(m.Variable(2), 2u);
        EXPECT_EQ(m.registers.programPointer, code.End());
    }
}

// Forward jumps over code and a backward jump into code already compiled, all without the
// interpreter.
TEST_F(InstructionFixture, BackwardJumpGoesToTheTargetsCompiledCode)
{
    ByteCode code;
    code.Op(asBC_JitEntry).Op(asBC_JMP);                      // 1: to 4
    code.Op(asBC_SetV4).W(1).Arg<asDWORD>(4, 7).Op(asBC_JMP); // 2, 3: to 6
    code.Op(asBC_SetV4).W(2).Arg<asDWORD>(4, 8).Op(asBC_JMP); // 4, 5: back to 2
    code.Op(asBC_SetV4).W(3).Arg<asDWORD>(4, 9);              // 6
    PointJump(code, 1, 4);
    PointJump(code, 3, 6);
    PointJump(code, 5, 2);
    Run(code);
    EXPECT_EQ(machine.Variable(1), 7u);
    EXPECT_EQ(machine.Variable(2), 8u);
    EXPECT_EQ(machine.Variable(3), 9u);
    EXPECT_EQ(machine.registers.programPointer, code.End());
}

// A target met while the interpreter held control has only a return-only entry; a backward jump there
// resumes the interpreter at the target.
TEST_F(InstructionFixture, BackwardJumpToAReturnOnlyEntryResumesTheInterpreterThere)
{
    for (const asQWORD value : {0ull, 1ull})
    {
        SCOPED_TRACE(value);
        ByteCode code;
        code.Op(asBC_JitEntry).Op(asBC_STR).W(0);    // 1: not compiled
        code.Op(asBC_SetV4).W(1).Arg<asDWORD>(4, 3); // 2: target, return only
        code.Op(asBC_JitEntry).Op(asBC_JZ);          // 3, 4: back to 2 when zero
        code.Op(asBC_SetV4).W(2).Arg<asDWORD>(4, 4); // 5
        PointJump(code, 4, 2);
        Machine m;
        m.registers.valueRegister = value;
        ASSERT_TRUE(RunOnce(code, m, 0, 3));
        EXPECT_EQ(m.Variable(1), 0xEEEEEEEEu);
        EXPECT_EQ(m.Variable(2), value == 0 ? 0xEEEEEEEEu : 4u);
        EXPECT_EQ(m.registers.programPointer, value == 0 ? code.At(2) : code.End());
    }
}

// JMPP v; three JMPs; then the code of each case. Case v stores 10 (v + 1) into variable 2; the
// instruction after the JMPs (table entry 3) stores 40. Variable 3 marks the common end.
ByteCode SwitchByteCode()
{
    ByteCode code;
    code.Op(asBC_JitEntry).Op(asBC_JMPP).W(1);                 // 0, 1
    code.Op(asBC_JMP).Op(asBC_JMP).Op(asBC_JMP);               // 2, 3, 4
    code.Op(asBC_SetV4).W(2).Arg<asDWORD>(4, 40).Op(asBC_JMP); // 5, 6
    code.Op(asBC_SetV4).W(2).Arg<asDWORD>(4, 10).Op(asBC_JMP); // 7, 8
    code.Op(asBC_SetV4).W(2).Arg<asDWORD>(4, 20).Op(asBC_JMP); // 9, 10
    code.Op(asBC_SetV4).W(2).Arg<asDWORD>(4, 30);              // 11
    code.Op(asBC_SetV4).W(3).Arg<asDWORD>(4, 1);               // 12
    PointJump(code, 2, 7);
    PointJump(code, 3, 9);
    PointJump(code, 4, 11);
    for (const size_t jump : {6, 8, 10})
        PointJump(code, jump, 12);
    return code;
}

TEST_F(InstructionFixture, ComputedJumpDispatchesThroughItsTable)
{
    for (const int32_t value : {0, 1, 2, 3})
    {
        SCOPED_TRACE(value);
        ByteCode code = SwitchByteCode();
        Machine m;
        m.Variable(1) = static_cast<asDWORD>(value);
        ASSERT_TRUE(RunOnce(code, m));
        EXPECT_EQ(m.Variable(2), static_cast<asDWORD>(value == 3 ? 40 : 10 * (value + 1)));
        EXPECT_EQ(m.Variable(3), 1u);
        EXPECT_EQ(m.registers.programPointer, code.End());
    }
}

// An entry without code (0) resumes the interpreter where its own JMPP would continue: 2 words
// per unit of the value after the JMPP. The table is found through the code's first instruction,
// mov rax, table.
TEST_F(InstructionFixture, ComputedJumpWithAnEmptyEntryResumesTheInterpreter)
{
    ByteCode code = SwitchByteCode();
    machine.Variable(1) = 2;
    Run(code);
    ASSERT_EQ(machine.Variable(2), 30u);
    asPWORD start = 0;
    std::memcpy(&start, code.At(0) + 1, sizeof start);
    const auto* const first = reinterpret_cast<const uint8_t*>(start);
    ASSERT_EQ(first[0], 0x48);
    ASSERT_EQ(first[1], 0xB8);
    uint64_t* table = nullptr;
    std::memcpy(&table, first + 2, sizeof table);
    table[2] = 0;

    Machine again;
    again.Variable(1) = 2;
    compiled(&again.registers, start);
    EXPECT_EQ(again.Variable(2), 0xEEEEEEEEu);
    EXPECT_EQ(again.registers.programPointer, code.At(4)) << "JMPP + 1 + 2 x 2 words";
}

TEST(JITBranchesTest, ComputedJumpLeftToTheInterpreterWhenAsked)
{
    ByteCode code = SwitchByteCode();
    Machine m;
    m.Variable(1) = 1;
    ASSERT_TRUE(RunOnce(code, m, asCJITCompiler::kOptionInterpretSwitch));
    EXPECT_EQ(m.Variable(2), 0xEEEEEEEEu);
    EXPECT_EQ(m.registers.programPointer, code.At(1));
}

// The instructions of from, from its instruction first on, appended to to.
void Append(ByteCode& to, const ByteCode& from, size_t first)
{
    for (size_t i = first; i < from.starts.size(); ++i)
    {
        const size_t end = i + 1 < from.starts.size() ? from.starts[i + 1] : from.words.size();
        to.starts.push_back(to.words.size());
        to.words.insert(to.words.end(), from.words.begin() + static_cast<long>(from.starts[i]),
                        from.words.begin() + static_cast<long>(end));
    }
}

// What a run leaves, the stack pointer relative to the stack and the program pointer counted
// back from the end of the code.
std::string MachineState(const Machine& m, const ByteCode& code)
{
    std::string state;
    for (const asDWORD word : m.frame)
        state += std::to_string(word) + ",";
    state += "|";
    for (const asDWORD word : m.stack)
        state += std::to_string(word) + ",";
    const asDWORD* const end = code.words.data() + code.words.size();
    return state + "|sp " + std::to_string(m.registers.stackPointer - m.stack.data()) + " pp end-" +
           std::to_string(end - m.registers.programPointer) + " value " +
           std::to_string(m.registers.valueRegister);
}

// Each instruction group entered by a jump at its second or third instruction is not compiled
// as one: the run leaves what running the group from that instruction on leaves.
TEST(JITBranchesTest, GroupsWithAJumpTargetInsideAreNotFused)
{
    static char object[32] = {};
    static char* const field = object + 8;
    std::memcpy(object + 16, &field, sizeof field);
    static uint32_t global = 0x6162;
    struct Group
    {
        const char* name;
        std::function<void(ByteCode&)> add;
        std::function<void(Machine&)> setUp;
    };
    const auto nonZeroValue = [](Machine& m) { m.registers.valueRegister = 0x100000001ull; };
    const Group groups[] = {
        {"pointer read",
         [](ByteCode& b) { b.Op(asBC_PshVPtr).W(2).Op(asBC_ADDSi).W(16).Op(asBC_RDSPtr); },
         [&](Machine& m)
         {
             nonZeroValue(m);
             m.SetPointerVariable(2, object);
             m.Push(object); // what a jump past the PshVPtr finds on the stack
         }},
        {"three equal constants",
         [](ByteCode& b)
         {
             for (const int16_t v : {4, 5, 6})
                 b.Op(asBC_SetV4).W(v).Arg<asDWORD>(4, 5);
         },
         nonZeroValue},
        {"double with a constant",
         [](ByteCode& b)
         {
             b.Op(asBC_SetV8).W(2).Arg<double>(4, 2.5);
             b.Op(asBC_MULd).W(2).W2(6).Arg<int16_t>(6, 2).Op(asBC_CpyVtoV8).W(8).W2(2);
         },
         [&](Machine& m)
         {
             nonZeroValue(m);
             const double x = 3.25;
             std::memcpy(&m.Variable(6), &x, sizeof x);
         }},
        {"offset read", [](ByteCode& b) { b.Op(asBC_ADDSi).W(16).Op(asBC_RDSPtr); },
         [&](Machine& m)
         {
             nonZeroValue(m);
             m.Push(object);
         }},
        {"int copied and converted",
         [](ByteCode& b) { b.Op(asBC_CpyVtoV4).W(4).W2(3).Op(asBC_iTOf).W(4); },
         [&](Machine& m)
         {
             nonZeroValue(m);
             m.Variable(3) = 16777217;
         }},
        {"float copied and widened",
         [](ByteCode& b) { b.Op(asBC_CpyVtoV4).W(6).W2(5).Op(asBC_fTOd).W(8).W2(6); },
         [&](Machine& m)
         {
             nonZeroValue(m);
             m.Variable(5) = 0x3F8CCCCD;
         }},
        {"value register stored and copied",
         [](ByteCode& b) { b.Op(asBC_CpyRtoV4).W(10).Op(asBC_CpyVtoV4).W(11).W2(10); },
         nonZeroValue},
        {"read pushed at once",
         [](ByteCode& b)
         { b.Op(asBC_RDR4).W(9).Op(asBC_PshV4).W(9).Op(asBC_PshC4).Arg<asDWORD>(4, 7); },
         [&](Machine& m) { m.registers.valueRegister = reinterpret_cast<asQWORD>(&global); }},
    };
    for (const Group& group : groups)
    {
        ByteCode body;
        group.add(body);
        for (size_t entered = 1; entered < body.starts.size(); ++entered)
        {
            SCOPED_TRACE(std::string(group.name) + " entered at " + std::to_string(entered));
            ByteCode jumped;
            jumped.Op(asBC_JitEntry).Op(asBC_JNZ);
            Append(jumped, body, 0);
            PointJump(jumped, 1, 2 + entered);
            ByteCode direct;
            direct.Op(asBC_JitEntry);
            Append(direct, body, entered);

            std::string states[2];
            ByteCode* const codes[2] = {&jumped, &direct};
            for (int i = 0; i < 2; ++i)
            {
                Machine m;
                group.setUp(m);
                ASSERT_NE(static_cast<uint32_t>(m.registers.valueRegister), 0u);
                ASSERT_TRUE(RunOnce(*codes[i], m)) << "a group fused over a jump target";
                states[i] = MachineState(m, *codes[i]);
            }
            EXPECT_EQ(states[0], states[1]);
        }
    }
}

// A double an instruction leaves in XMM0 is used by the next one in place of its variable, but
// never by an instruction that is a jump target: reached by the jump, it reads the variable. Each
// consumer follows an ADDd into v4 (1.5 + 2.25 straight through; 5.0 preset when jumped over) and
// leaves its result in v8 (CMPd's compare with 4.0 through the value register).
TEST(JITBranchesTest, DoublesLeftInXmm0AreReadAgainAtJumpTargets)
{
    struct Consumer
    {
        const char* name;
        std::function<void(ByteCode&)> add;
        std::function<double(double)> expected; // of v4
    };
    const Consumer consumers[] = {
        {"MULd", [](ByteCode& b) { b.Op(asBC_MULd).W(8).W2(4).Arg<int16_t>(6, 4); },
         [](double v) { return v * v; }},
        {"CpyVtoV8", [](ByteCode& b) { b.Op(asBC_CpyVtoV8).W(8).W2(4); },
         [](double v) { return v; }},
        {"CMPd", [](ByteCode& b) { b.Op(asBC_CMPd).W(6).W2(4).Op(asBC_CpyRtoV4).W(8); },
         [](double v) { return static_cast<double>((4.0 > v) - (4.0 < v)); }},
        {"a double with a constant",
         [](ByteCode& b)
         {
             b.Op(asBC_SetV8).W(10).Arg<double>(4, 0.5);
             b.Op(asBC_SUBd).W(10).W2(4).Arg<int16_t>(6, 10).Op(asBC_CpyVtoV8).W(8).W2(10);
         },
         [](double v) { return v - 0.5; }},
    };
    for (const Consumer& consumer : consumers)
    {
        for (const bool jumpOver : {false, true})
        {
            SCOPED_TRACE(std::string(consumer.name) + (jumpOver ? " jumped to" : " straight"));
            ByteCode code;
            code.Op(asBC_JitEntry).Op(asBC_JNZ);
            code.Op(asBC_ADDd).W(4).W2(2).Arg<int16_t>(6, 12);
            consumer.add(code);
            PointJump(code, 1, 3);
            Machine m;
            m.registers.valueRegister = jumpOver ? 1 : 0;
            const std::pair<int, double> inputs[] = {{2, 1.5}, {12, 2.25}, {4, 5.0}, {6, 4.0}};
            for (const auto& [v, value] : inputs)
                std::memcpy(&m.Variable(v), &value, sizeof value);
            ASSERT_TRUE(RunOnce(code, m));
            const double expected = consumer.expected(jumpOver ? 5.0 : 3.75);
            if (*reinterpret_cast<const uint8_t*>(code.At(3)) == asBC_CMPd)
            {
                EXPECT_EQ(static_cast<int32_t>(m.Variable(8)), static_cast<int32_t>(expected));
                continue;
            }
            double result = 0;
            std::memcpy(&result, &m.Variable(8), sizeof result);
            EXPECT_EQ(result, expected);
        }
    }
}

// A jump out of the byte code or into the middle of an instruction leaves the function to the
// interpreter.
TEST(JITBranchesTest, JumpsToNoInstructionLeaveTheFunctionInterpreted)
{
    for (const int32_t distance : {100, -100, 1})
    {
        SCOPED_TRACE(distance);
        ByteCode code;
        code.Op(asBC_JitEntry).Op(asBC_JMP).Arg<int32_t>(4, distance);
        code.Op(asBC_SetV4).W(1).Arg<asDWORD>(4, 1).Op(asBC_SetV4).W(2).Arg<asDWORD>(4, 2);
        asCJITCompiler compiler(0);
        asJITFunction function = reinterpret_cast<asJITFunction>(0x1234);
        EXPECT_LT(compiler.CompileByteCode(nullptr, code.words.data(),
                                           static_cast<uint32_t>(code.words.size()), &function),
                  0);
        EXPECT_EQ(function, nullptr);
    }
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
