// Compiled instructions on byte code written by hand, run on a register record, frame and stack
// of the test's own: what each move leaves in variables, stack, registers and the record, and
// where the interpreter resumes (a null pointer resumes it at the instruction itself).
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITByteCodeMachine.h"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace AngelScript;

using namespace bytecodemachine;

// The three reads use one address and differ only in width. The bytes have their top bits set so
// that a sign-extending read would show: the byte 0x80 would come back as 0xFFFFFF80 and the word
// 0x8080 as 0xFFFF8080.
TEST_F(InstructionFixture, ReadsThroughTheValueRegisterZeroExtend)
{
    const uint8_t bytes[4] = {0x80, 0x80, 0xFF, 0xFF};
    machine.registers.valueRegister = reinterpret_cast<asQWORD>(bytes);
    ByteCode code;
    // No read may change the value register, since RDR2 and RDR4 go through the address that RDR1
    // used without loading it again.
    code.Op(asBC_JitEntry).Op(asBC_RDR1).W(1).Op(asBC_RDR2).W(2).Op(asBC_RDR4).W(3);
    Run(code);
    EXPECT_EQ(machine.Variable(1), 0x80u);
    EXPECT_EQ(machine.Variable(2), 0x8080u);
    EXPECT_EQ(machine.Variable(3), 0xFFFF8080u);
    EXPECT_EQ(machine.registers.programPointer, code.End());
}

// Each target starts as all ones and receives the same source, 0x12345678, so the ones left over
// show how many bytes were written: one byte gives 0xFFFFFF78, two give 0xFFFF5678 and four
// replace the whole value.
TEST_F(InstructionFixture, WritesThroughTheValueRegisterTouchOnlyTheirWidth)
{
    uint32_t targets[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    machine.Variable(1) = 0x12345678;
    ByteCode code;
    code.Op(asBC_JitEntry);
    for (const asEBCInstr write : {asBC_WRTV1, asBC_WRTV2, asBC_WRTV4})
    {
        // The list of starts holds the JitEntry and two instructions for each earlier round, so
        // its size is 1, 3, then 5 and the index comes out as 0, 1, then 2. This must be worked
        // out before the round adds its own instructions.
        const auto index = static_cast<int>(code.starts.size() - 1) / 2;
        // LDG leaves the target's address in the value register, and the write after it goes
        // through that register.
        code.Op(asBC_LDG).Arg<uint64_t>(4, reinterpret_cast<uint64_t>(&targets[index]));
        code.Op(write).W(1);
    }
    Run(code);
    EXPECT_EQ(targets[0], 0xFFFFFF78u);
    EXPECT_EQ(targets[1], 0xFFFF5678u);
    EXPECT_EQ(targets[2], 0x12345678u);
}

// A slot nobody has written reads 0xEEEEEEEE here, so a store of only one byte would leave
// 0xEEEEEEFD in variable 1. The expected 0xFD and 0xFFFF show that the upper bits are cleared too.
TEST_F(InstructionFixture, ByteAndWordConstantsFillTheWholeSlotAsTheInterpreterDoes)
{
    ByteCode code;
    code.Op(asBC_JitEntry)
        .Op(asBC_SetV1).W(1).Arg<asDWORD>(4, 0xFD)
        .Op(asBC_SetV2).W(2).Arg<asDWORD>(4, 0xFFFF);
    Run(code);
    EXPECT_EQ(machine.Variable(1), 0xFDu);
    EXPECT_EQ(machine.Variable(2), 0xFFFFu);
}

// LoadThisR and LoadRObjR read a pointer from a variable and add a byte offset to it, while
// LoadVObjR adds its offset to the address of the variable itself. CpyRtoV8 saves each result in a
// variable before the next load overwrites the register; the last result is read from the register
// directly.
TEST_F(InstructionFixture, ObjectPointersIntoTheValueRegister)
{
    char object[64];
    machine.SetPointerVariable(0, object); // the object pointer of a method
    machine.SetPointerVariable(4, object);
    ByteCode code;
    code.Op(asBC_JitEntry).Op(asBC_LoadThisR).W(0).Op(asBC_CpyRtoV8).W(6);
    code.Op(asBC_LoadThisR).W(12).Op(asBC_CpyRtoV8).W(8);
    code.Op(asBC_LoadRObjR).W(4).W2(20).Op(asBC_CpyRtoV8).W(10);
    code.Op(asBC_LoadVObjR).W(4).W2(8);
    Run(code);
    EXPECT_EQ(machine.PointerVariable(6), object);
    EXPECT_EQ(machine.PointerVariable(8), object + 12);
    EXPECT_EQ(machine.PointerVariable(10), object + 20);
    EXPECT_EQ(machine.registers.valueRegister,
              reinterpret_cast<asQWORD>(&machine.Variable(4)) + 8);
}

// A null pointer leaves the interpreter to repeat an instruction and raise its exception, with
// the stack as the interpreter would have it there.
TEST_F(InstructionFixture, NullPointersResumeTheInterpreterAtTheInstruction)
{
    // One row writes the instructions between the JitEntry and a final SetV4 that must not be
    // reached, and says where the interpreter has to take over.
    struct Case
    {
        const char* name;
        std::function<void(ByteCode&)> write;
        // The JitEntry counts as 0, so the first instruction a row writes is 1.
        size_t resumeAt; // instruction index
        // Counted in 4-byte stack words still pushed at the resume point, so a pointer takes 2 and
        // the PshC4 constant takes 1.
        int pushedWords;
    };
    // Where ADDSi and RDSPtr stand together, the resume point is ADDSi, because null plus 8 would
    // no longer look null to RDSPtr. In the row that starts with PshC4, the JitEntry is 0, the
    // pushes are 1 and 2 and ADDSi is 3, with 1 + 2 words on the stack. COPY takes its size in
    // 4-byte words, so W(10) is 40 bytes, and finds the destination on top of the source, so the
    // pointer pushed last is the destination.
    const Case cases[] = {
        {"LoadThisR", [](ByteCode& c) { c.Op(asBC_LoadThisR).W(8); }, 1, 0},
        {"LoadRObjR", [](ByteCode& c) { c.Op(asBC_LoadRObjR).W(2).W2(4); }, 1, 0},
        {"RDSPtr", [](ByteCode& c) { c.Op(asBC_PshVPtr).W(2).Op(asBC_RDSPtr); }, 2, 2},
        {"ADDSi", [](ByteCode& c) { c.Op(asBC_PshVPtr).W(2).Op(asBC_ADDSi).W(8); }, 2, 2},
        {"ADDSi and RDSPtr",
         [](ByteCode& c) { c.Op(asBC_PshVPtr).W(2).Op(asBC_SetV4).W(9).Arg<asDWORD>(4, 1)
                               .Op(asBC_ADDSi).W(8).Op(asBC_RDSPtr); },
         3, 2},
        {"PshVPtr, ADDSi and RDSPtr",
         [](ByteCode& c) { c.Op(asBC_PshVPtr).W(2).Op(asBC_ADDSi).W(8).Op(asBC_RDSPtr); }, 2, 2},
        {"the same after a push",
         [](ByteCode& c) { c.Op(asBC_PshC4).Arg<asDWORD>(4, 3).Op(asBC_PshVPtr).W(2)
                               .Op(asBC_ADDSi).W(8).Op(asBC_RDSPtr); },
         3, 3},
        {"COPY of 8, null destination",
         [](ByteCode& c) { c.Op(asBC_PSF).W(6).Op(asBC_PshVPtr).W(2).Op(asBC_COPY).W(2); }, 3, 4},
        {"COPY of 40, null source",
         [](ByteCode& c) { c.Op(asBC_PshVPtr).W(2).Op(asBC_PSF).W(20).Op(asBC_COPY).W(10); }, 3,
         4},
        {"COPY of 200, null source",
         [](ByteCode& c) { c.Op(asBC_PshVPtr).W(2).Op(asBC_PSF).W(20).Op(asBC_COPY).W(50); }, 3,
         4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every row gets a fresh machine, as a stack or variable left by the row before would
        // spoil the checks on pushed words and on variable 11.
        Machine m;
        // LoadThisR takes its pointer from variable 0 and the other rows take theirs from variable
        // 2, so both are null.
        m.SetPointerVariable(0, nullptr);
        m.SetPointerVariable(2, nullptr);
        ByteCode code;
        code.Op(asBC_JitEntry);
        c.write(code);
        code.Op(asBC_SetV4).W(11).Arg<asDWORD>(4, 7); // must not run
        asCJITCompiler local(0);
        const asJITFunction function = CompileAndRun(local, code, m);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(m.registers.programPointer, code.At(c.resumeAt));
        // The stack grows downwards, so pushed words lie below the base. A group that stops
        // halfway must first have written the pushes that come before the faulting instruction.
        EXPECT_EQ(m.registers.stackPointer, &m.stack[Machine::kStackBase] - c.pushedWords);
        // The null pointer must really be in stack memory, not just in a machine register, because
        // the interpreter reads it from there. COPY is left out because with a null source the
        // word on top is the valid destination.
        if (c.pushedWords >= 2 && *reinterpret_cast<uint8_t*>(code.At(c.resumeAt)) != asBC_COPY)
        {
            EXPECT_EQ(m.PointerAt(m.registers.stackPointer), nullptr);
        }
        // Variable 11 still holds its initial fill, so the SetV4 after the faulting instruction
        // did not run.
        EXPECT_EQ(m.Variable(11), 0xEEEEEEEEu);
        local.ReleaseJITFunction(function);
    }
}

// Groups compiled as one leave what their instructions one by one would.
TEST_F(InstructionFixture, InstructionGroupsLeaveWhatSingleInstructionsWould)
{
    // The object holds at offset 16 a pointer to its own offset 8. Pushing the object, adding 16
    // and reading through the result must therefore end with the address of offset 8 on the stack,
    // which differs from both addresses used on the way.
    char object[32] = {};
    char* const field = object + 8;
    // The char array need not be aligned for a pointer, so the pointer is copied in as bytes.
    std::memcpy(object + 16, &field, sizeof field);
    machine.SetPointerVariable(2, object);
    uint32_t global = 0x6162;
    ByteCode code;
    // The constants cover equal values, a different one and zeros, in neighbouring slots and in
    // slot 12 apart from the rest. The load of the global is followed at once by a push of the
    // loaded variable, and the pointer push by the add and the read through it. The two copies at
    // the end use what those sequences leave behind.
    code.Op(asBC_JitEntry)
        .Op(asBC_SetV4).W(4).Arg<asDWORD>(4, 5)
        .Op(asBC_SetV4).W(5).Arg<asDWORD>(4, 5)
        .Op(asBC_SetV4).W(6).Arg<asDWORD>(4, 6)
        .Op(asBC_SetV4).W(7).Arg<asDWORD>(4, 0)
        .Op(asBC_SetV4).W(8).Arg<asDWORD>(4, 0)
        .Op(asBC_SetV4).W(12).Arg<asDWORD>(4, 0)
        .Op(asBC_LDG).Arg<uint64_t>(4, reinterpret_cast<uint64_t>(&global))
        .Op(asBC_RDR4).W(9)
        .Op(asBC_PshV4).W(9)
        .Op(asBC_PshC4).Arg<asDWORD>(4, 0x99)
        .Op(asBC_PshVPtr).W(2)
        .Op(asBC_ADDSi).W(16)
        .Op(asBC_RDSPtr)
        .Op(asBC_CpyRtoV4).W(10)
        .Op(asBC_CpyVtoV4).W(11).W2(10);
    Run(code);
    EXPECT_EQ(machine.Variable(4), 5u);
    EXPECT_EQ(machine.Variable(5), 5u);
    EXPECT_EQ(machine.Variable(6), 6u);
    EXPECT_EQ(machine.Variable(7), 0u);
    EXPECT_EQ(machine.Variable(8), 0u);
    EXPECT_EQ(machine.Variable(12), 0u);
    EXPECT_EQ(machine.Variable(9), 0x6162u);
    const asDWORD* const top = machine.registers.stackPointer;
    // One word each for PshV4 and PshC4 and two for the pointer make 4. ADDSi and RDSPtr replace
    // the top in place and push nothing.
    EXPECT_EQ(top, &machine.stack[Machine::kStackBase] - 4);
    EXPECT_EQ(top[3], 0x6162u);
    EXPECT_EQ(top[2], 0x99u);
    EXPECT_EQ(machine.PointerAt(top), field);
    // LDG put the global's address in the value register and nothing after it may disturb it, so
    // CpyRtoV4 stores the low 32 bits of that address, not the value 0x6162 that was read.
    EXPECT_EQ(machine.Variable(10), static_cast<asDWORD>(reinterpret_cast<uintptr_t>(&global)));
    EXPECT_EQ(machine.Variable(11), machine.Variable(10));
    EXPECT_EQ(machine.registers.programPointer, code.End());
}

TEST_F(InstructionFixture, CopiesEverySizeAndLeaveTheDestinationOnTop)
{
    // The sizes are in 4-byte words, so they run from 4 to 200 bytes and include odd counts and
    // the neighbours 32 and 33, where a copy done in larger units has a remainder to handle.
    for (const uint16_t words : {1, 2, 3, 4, 5, 10, 32, 33, 50})
    {
        SCOPED_TRACE(words);
        Machine m;
        std::vector<asDWORD> source(words + 2);
        // The two spare words keep their fill unless the copy runs too far; the source has other
        // values in the same places, so an overrun would show.
        std::vector<asDWORD> destination(words + 2, 0xCCCCCCCC);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<asDWORD>(0x1000 + i);
        // COPY expects the destination on top, so the source goes first.
        m.Push(source.data());
        m.Push(destination.data());
        asDWORD* const before = m.registers.stackPointer;
        ByteCode code;
        code.Op(asBC_JitEntry).Op(asBC_COPY).W(static_cast<int16_t>(words));
        asCJITCompiler local(0);
        const asJITFunction function = CompileAndRun(local, code, m);
        ASSERT_NE(function, nullptr);
        for (size_t i = 0; i < words; ++i)
            EXPECT_EQ(destination[i], source[i]) << i;
        EXPECT_EQ(destination[words], 0xCCCCCCCCu) << "copied past the end";
        // COPY removes one of the two pointers, which is 2 words, and the destination stays as the
        // new top.
        EXPECT_EQ(m.registers.stackPointer, before + 2);
        EXPECT_EQ(m.PointerAt(m.registers.stackPointer), destination.data());
        EXPECT_EQ(m.registers.programPointer, code.End());
        local.ReleaseJITFunction(function);
    }
}

// The pushes mix a constant, a variable and an 8-byte value. Before the swap the words from the
// top down the list are 0x44445555, 0x22223333, 0xABCD and 0x1111: the value pushed last lies at
// the lowest address, with its low half first.
TEST_F(InstructionFixture, PushRunPlacesEachValueAsSeparatePushesWould)
{
    machine.Variable(3) = 0xABCD;
    ByteCode code;
    code.Op(asBC_JitEntry)
        .Op(asBC_PshC4).Arg<asDWORD>(4, 0x1111)
        .Op(asBC_PshV4).W(3)
        .Op(asBC_PshC8).Arg<uint64_t>(4, 0x2222333344445555ull)
        .Op(asBC_SwapPtr);
    Run(code);
    const asDWORD* const top = machine.registers.stackPointer;
    EXPECT_EQ(top, &machine.stack[Machine::kStackBase] - 4);
    // SwapPtr exchanged the 8-byte constant with the two 4-byte values below it.
    EXPECT_EQ(top[0], 0xABCDu);
    EXPECT_EQ(top[1], 0x1111u);
    EXPECT_EQ(top[2], 0x44445555u);
    EXPECT_EQ(top[3], 0x22223333u);
}

// A double operation with a constant: x op q into t, and into y when the copy reads t, rounded
// as the interpreter rounds it (below the normal range too).
TEST_F(InstructionFixture, DoubleOperationsWithAConstantMatchTheInterpreter)
{
    struct Case
    {
        asEBCInstr op;
        double x;
        double q;
        // With 2 the copy reads the result t; with 4 it reads an unrelated variable that holds -1,
        // so y must not receive the result.
        int16_t copySource;
    };
    // The operands 10 and 4 show a swapped order, since 10 / 4 is 2.5 and 4 / 10 is 0.4. In the
    // first small quotient the exponents -500 and 523 give a result near 2 to the power -1023,
    // below the smallest normal double at 2 to the power -1022, so fewer bits remain and the
    // rounding must happen once, at that shorter length.
    const Case cases[] = {
        {asBC_ADDd, 10.0, 4.0, 2},
        {asBC_SUBd, 10.0, 4.0, 2},
        {asBC_MULd, 10.0, 4.0, 2},
        {asBC_DIVd, 10.0, 4.0, 2},
        {asBC_SUBd, 10.0, 4.0, 4},
        // Quotients and products below the normal range, where rounding twice goes wrong.
        {asBC_DIVd, 0x1.e0d18fef7debcp-500, 0x1.222f42ac62892p+523, 2},
        {asBC_DIVd, 0x1.d7d5c734f94edp-475, 0x1.2bf96496e6cbap+549, 2},
        {asBC_MULd, 0x1.e0d18fef7debcp-500, 0x1.c3e2d4b1b9a2bp-524, 2},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.op) + " " + std::to_string(k.x) + " copy of " +
                     std::to_string(k.copySource));
        // Reading the operands through volatile keeps the compiler from working out the expected
        // result at build time, so it is computed at run time like the compiled one.
        const volatile double x = k.x;
        const volatile double q = k.q;
        double expected = 0;
        if (k.op == asBC_ADDd)
            expected = x + q;
        else if (k.op == asBC_SUBd)
            expected = x - q;
        else if (k.op == asBC_MULd)
            expected = x * q;
        else
            expected = x / q;
        Machine m;
        std::memcpy(&m.Variable(6), &k.x, sizeof k.x);
        const double other = -1.0;
        std::memcpy(&m.Variable(4), &other, sizeof other);
        ByteCode code;
        // Variable 2 holds the constant q first and then the result, so the operation must read q
        // before it writes t. The 8-byte variables 2, 4, 6 and 8 are two slots apart and do not
        // overlap.
        code.Op(asBC_JitEntry)
            .Op(asBC_SetV8).W(2).Arg<double>(4, k.q)
            .Op(k.op).W(2).W2(6).Arg<int16_t>(6, 2)
            .Op(asBC_CpyVtoV8).W(8).W2(k.copySource);
        asCJITCompiler local(0);
        const asJITFunction function = CompileAndRun(local, code, m);
        ASSERT_NE(function, nullptr);
        uint64_t t = 0;
        uint64_t y = 0;
        uint64_t expectedBits = 0;
        uint64_t otherBits = 0;
        std::memcpy(&t, &m.Variable(2), sizeof t);
        std::memcpy(&y, &m.Variable(8), sizeof y);
        // The results are compared as bits, so that a difference in the last place or in the sign
        // of a zero counts.
        std::memcpy(&expectedBits, &expected, sizeof expected);
        std::memcpy(&otherBits, &other, sizeof other);
        EXPECT_EQ(t, expectedBits);
        EXPECT_EQ(y, k.copySource == 2 ? expectedBits : otherBits);
        EXPECT_EQ(m.registers.programPointer, code.End());
        local.ReleaseJITFunction(function);
    }
}

// The copy and the conversion after it may be compiled together, yet the copied variable must end
// with what separate instructions leave. For iTOf, which converts variable 4 in place, that is the
// float; for fTOd, which writes to variable 8, variable 6 must still hold the raw copy.
TEST_F(InstructionFixture, CopiesConvertedAfterwardsKeepTheCopiedBits)
{
    const int32_t big = 16777217; // rounds to 16777216 as a float
    // A floating-point conversion turns a signalling NaN into a quiet one, so a copy that passed
    // through such a step would not keep these bits.
    const uint32_t signallingNan = 0x7FA00000;
    machine.Variable(3) = static_cast<asDWORD>(big);
    machine.Variable(5) = signallingNan;
    ByteCode code;
    code.Op(asBC_JitEntry)
        .Op(asBC_CpyVtoV4).W(4).W2(3)
        .Op(asBC_iTOf).W(4)
        .Op(asBC_CpyVtoV4).W(6).W2(5)
        .Op(asBC_fTOd).W(8).W2(6);
    Run(code);
    float converted = 0;
    std::memcpy(&converted, &machine.Variable(4), sizeof converted);
    EXPECT_EQ(converted, 16777216.0f);
    EXPECT_EQ(machine.Variable(6), signallingNan) << "the copy changed the float's bits";
    double widened = 0;
    std::memcpy(&widened, &machine.Variable(8), sizeof widened);
    EXPECT_TRUE(std::isnan(widened));
}

// The copy-and-convert groups give what the interpreter's conversions give (C++'s own, under
// the rounding mode in force): ints at the edges of float's precision and range rounded once by
// the current mode, and floats at the edges (infinities, NaNs, values below the normal range,
// negative zero) widened exactly.
TEST_F(InstructionFixture, CopiesConvertedAsTheInterpreterConverts)
{
    // 16777217 lies halfway between the floats 16777216 and 16777218, and 16777219 halfway between
    // 16777218 and 16777220. Rounding to nearest takes the first down and the second up, as ties
    // go to the even significand. The smallest int is written as a subtraction because 2147483648
    // does not fit an int literal.
    const int32_t ints[] = {
        0, 1, -1, 16777217, -16777217, 16777219, 2147483647, -2147483647 - 1, 123456789};
    const uint32_t floats[] = {0x00000000, 0x80000000, 0x3F8CCCCD, 0x7F800000,
                               0xFF800000, 0x7FC00001, 0x7FA00000, 0xFFA00000,
                               0x00000001, 0x807FFFFF, 0x7F7FFFFF};
    // The mode changes the expected value: upward makes 16777217 into 16777218, while downward and
    // toward zero give 16777216. For -16777217, downward gives -16777218 and toward zero gives
    // -16777216.
    for (const int mode : {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD})
    {
        // The rounding mode belongs to the whole thread, so it is put back after each round;
        // otherwise later tests would compute under it.
        const int previousMode = std::fegetround();
        std::fesetround(mode);
        for (const int32_t value : ints)
        {
            SCOPED_TRACE("int " + std::to_string(value) + " mode " + std::to_string(mode));
            machine.Variable(3) = static_cast<asDWORD>(value);
            ByteCode code;
            code.Op(asBC_JitEntry).Op(asBC_CpyVtoV4).W(4).W2(3).Op(asBC_iTOf).W(4);
            Run(code);
            // The volatile read makes the conversion happen at run time under the mode just set,
            // not at build time under the default one.
            const volatile int32_t source = value;
            const float expected = static_cast<float>(source);
            uint32_t expectedBits = 0;
            std::memcpy(&expectedBits, &expected, sizeof expected);
            EXPECT_EQ(machine.Variable(4), expectedBits);
            EXPECT_EQ(machine.registers.programPointer, code.End());
        }
        // Every float has an exact double, so the rounding mode must make no difference here. The
        // comparison is on bits because a NaN is unequal to itself and negative zero equals zero.
        for (const uint32_t bits : floats)
        {
            SCOPED_TRACE("float bits " + std::to_string(bits) + " mode " + std::to_string(mode));
            machine.Variable(5) = bits;
            ByteCode code;
            code.Op(asBC_JitEntry).Op(asBC_CpyVtoV4).W(6).W2(5).Op(asBC_fTOd).W(8).W2(6);
            Run(code);
            volatile float source = 0;
            std::memcpy(const_cast<float*>(&source), &bits, sizeof bits);
            const double expected = source;
            uint64_t expectedBits = 0;
            uint64_t widenedBits = 0;
            std::memcpy(&expectedBits, &expected, sizeof expected);
            std::memcpy(&widenedBits, &machine.Variable(8), sizeof widenedBits);
            EXPECT_EQ(widenedBits, expectedBits);
            EXPECT_EQ(machine.Variable(6), bits) << "the copy changed the float's bits";
        }
        std::fesetround(previousMode);
    }
}

// Two 4-byte pushes that make up a pointer: the pointer read that follows reads all 8 bytes at
// the top, not what the last push left in RAX.
TEST_F(InstructionFixture, FourBytePushesLeaveNoPointerInRax)
{
    // The 8-byte value built on the stack is the address of the variable pointer, so reading
    // through it must give the address of target.
    char target = 0;
    char* const pointer = &target;
    const char* const* const slot = &pointer;
    uint32_t halves[2];
    std::memcpy(halves, &slot, sizeof halves);
    machine.Variable(3) = halves[0];
    ByteCode code;
    // The high half is pushed first because the stack grows downwards, which puts the low half at
    // the lower address as a little-endian pointer needs. If the read took its address from the
    // last push alone, it would have only the low 32 bits.
    code.Op(asBC_JitEntry)
        .Op(asBC_PshC4).Arg<asDWORD>(4, halves[1])
        .Op(asBC_PshV4).W(3)
        .Op(asBC_RDSPtr);
    Run(code);
    EXPECT_EQ(machine.PointerAt(machine.registers.stackPointer), pointer);
    EXPECT_EQ(machine.registers.programPointer, code.End());
}

// Each VAR pushes a variable's number in a pointer-sized entry of 2 words. The later instructions
// name an entry by its distance from the top in words, so 4, 2 and 0 mean the first, second and
// third VAR, and they replace it in place without moving the stack pointer.
TEST_F(InstructionFixture, StackReferencesReplaceVariableOffsets)
{
    char object[8];
    machine.SetPointerVariable(2, object);
    machine.SetPointerVariable(4, object + 1);
    ByteCode code;
    code.Op(asBC_JitEntry)
        .Op(asBC_VAR).W(2)
        .Op(asBC_VAR).W(4)
        .Op(asBC_VAR).W(6)
        .Op(asBC_GETOBJ).W(4)    // the first VAR: the pointer, variable 2 cleared
        .Op(asBC_GETOBJREF).W(2) // the second: the pointer, variable 4 kept
        .Op(asBC_GETREF).W(0);   // the third: the address of variable 6
    Run(code);
    const asDWORD* const top = machine.registers.stackPointer;
    EXPECT_EQ(machine.PointerAt(top + 4), object);
    EXPECT_EQ(machine.PointerVariable(2), nullptr);
    EXPECT_EQ(machine.PointerAt(top + 2), object + 1);
    EXPECT_EQ(machine.PointerVariable(4), object + 1);
    EXPECT_EQ(machine.PointerAt(top), &machine.Variable(6));
}

// LOADOBJ moves the pointer into the object register and clears the variable, and STOREOBJ moves
// it on and clears the register. At no point do two places hold the object, which would let it be
// released twice.
TEST_F(InstructionFixture, ObjectRegisterMovesOwnership)
{
    char object[8];
    machine.SetPointerVariable(2, object);
    // This made-up value only has to be non-null, so that the null found afterwards must have been
    // written by LOADOBJ.
    machine.registers.objectType = reinterpret_cast<asITypeInfo*>(0x1234);
    ByteCode code;
    // The copy to variable 6 records variable 2 as it stands right after LOADOBJ, so a clear that
    // came too late would show.
    code.Op(asBC_JitEntry).Op(asBC_LOADOBJ).W(2).Op(asBC_CpyVtoV8).W(6).W2(2);
    code.Op(asBC_STOREOBJ).W(4);
    Run(code);
    EXPECT_EQ(machine.registers.objectType, nullptr);
    EXPECT_EQ(machine.registers.objectRegister, nullptr);
    EXPECT_EQ(machine.PointerVariable(6), nullptr) << "LOADOBJ left the variable set";
    EXPECT_EQ(machine.PointerVariable(4), object);
}

// Compilation writes into each JitEntry's argument the value by which the interpreter enters
// there. This run starts at instruction 2, the second JitEntry, so the SetV4 before it must be
// skipped.
TEST_F(InstructionFixture, EachJitEntryCarriesItsOwnAddress)
{
    machine.registers.valueRegister = 0xABCDEF1234;
    int global = 0x77;
    ByteCode code;
    code.Op(asBC_JitEntry).Op(asBC_SetV4).W(1).Arg<asDWORD>(4, 11);
    code.Op(asBC_JitEntry).Op(asBC_LdGRdR4).W(2).Arg<uint64_t>(4, reinterpret_cast<uint64_t>(&global));
    code.Op(asBC_ClrHi);
    Run(code, 2);
    asPWORD first = 0;
    asPWORD second = 0;
    // The argument begins one 4-byte word after the opcode and is copied as bytes, since that
    // place need not be aligned for 8 bytes.
    std::memcpy(&first, code.At(0) + 1, sizeof first);
    std::memcpy(&second, code.At(2) + 1, sizeof second);
    // The interpreter takes a zero argument to mean that there is no compiled code to enter, so
    // even the first entry needs a value other than zero.
    EXPECT_NE(first, 0u);
    EXPECT_GT(second, first);
    EXPECT_EQ(machine.Variable(1), 0xEEEEEEEEu) << "entered at the first JitEntry";
    EXPECT_EQ(machine.Variable(2), 0x77u);
    // LdGRdR4 left the global's address in the value register; ClrHi kept its low byte.
    EXPECT_EQ(machine.registers.valueRegister, reinterpret_cast<asQWORD>(&global) & 0xFF);
}

// STR is instruction 2. Compilation still succeeds, the SetV4 before STR runs compiled, and the
// one after it is left to the interpreter, so variable 2 keeps its fill.
TEST_F(InstructionFixture, AnInstructionNotCompiledResumesTheInterpreterThere)
{
    ByteCode code;
    code.Op(asBC_JitEntry).Op(asBC_SetV4).W(1).Arg<asDWORD>(4, 11).Op(asBC_STR).W(0);
    code.Op(asBC_SetV4).W(2).Arg<asDWORD>(4, 22);
    Run(code);
    EXPECT_EQ(machine.Variable(1), 11u);
    EXPECT_EQ(machine.Variable(2), 0xEEEEEEEEu);
    EXPECT_EQ(machine.registers.programPointer, code.At(2));
}

// With the suspend-processing byte clear, SUSPEND calls nothing and compiled code goes on.
TEST_F(InstructionFixture, SuspendWithNothingAskedGoesOn)
{
    // The run must reach the end of the byte code, which shows that SUSPEND did not hand control
    // back to the interpreter.
    ByteCode code;
    code.Op(asBC_JitEntry).Op(asBC_SUSPEND).Op(asBC_SetV4).W(2).Arg<asDWORD>(4, 22);
    machine.registers.doProcessSuspend = false;
    Run(code);
    EXPECT_EQ(machine.Variable(2), 22u);
    EXPECT_EQ(machine.registers.programPointer, code.words.data() + code.words.size());
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
