// Described calls run for real: generated functions call C probes that record what arrived,
// with sources sitting in each other's argument registers, memory operands based on argument
// registers and on RSP, constants, and more arguments than the registers of either class.
#include "Mirren/AngelScriptEngine/JIT/Assembler.h"

#include "tests/Mirren/AngelScriptEngine/JIT/JITTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace assembler;
using testing::TestPage;

// The probes leave what they received in these variables, because the generated code calls them as
// plain functions and returns nothing to the test.
uint64_t sIntegers[6];
uintptr_t sFrame;

// Must not be inlined, or the frame address would be that of a caller. With the stack aligned to
// 16 at the call, the return address and the saved RBP take 16 bytes, so the frame address is a
// multiple of 16 as well.
__attribute__((noinline)) void ProbeSix(uint64_t a, uint64_t b, uint64_t c, uint64_t d,
                                        uint64_t e, uint64_t f)
{
    const uint64_t values[] = {a, b, c, d, e, f};
    std::memcpy(sIntegers, values, sizeof values);
    sFrame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

// The generated functions' inputs: RDI points at kWords, RSI at kWords[2], RDX to R9 hold
// kInputs[2..5].
constexpr uint64_t kWords[] = {0xA0A0A0A0A0, 0xA1A1A1A1A1, 0xA2A2A2A2A2, 0xA3A3A3A3A3};
// The index is the position of the argument. The first two are unused zeros because RDI and RSI
// carry pointers, and 2 to 5 are RDX, RCX, R8 and R9.
constexpr uint64_t kInputs[] = {0, 0, 0x2222222222, 0x3333333333, 0x4444444444,
                                0x5555555555};
const auto kWordsAddress = reinterpret_cast<uint64_t>(kWords);
// Two elements of 8 bytes each make the 16.
const uint64_t kRsi = kWordsAddress + 16; // RSI points at kWords[2]

struct SixCase
{
    const char* name;
    // Emits the call under test, with any set-up it needs, into the given emitter. The loop below
    // adds the return.
    std::function<void(Emitter&)> call;
    // The arguments the probe must see, from the first on. Those not listed are not checked.
    std::vector<uint64_t> expected;
};

Reg R64(Emitter& e, uint8_t code)
{
    return Reg(e, code, 64);
}

// The width is set by hand, so that the operand stands for a load of 8 bytes.
Mem M64(Emitter& e, uint8_t base, int32_t displacement)
{
    Mem m(e, base, displacement);
    m.width = 64;
    return m;
}

// In the letters "r" is a register, "m" memory, "c" a 32-bit constant and "p" a 64-bit one. In the
// case "rm", RDI receives RSI while the second argument is loaded from RDI + 8. Done in that
// order, the load would find kWords[3] in place of kWords[1].
TEST(JITCdeclCallTest, SourcesInEachOthersRegistersAreReadBeforeWritten)
{
    const void* const probe = reinterpret_cast<const void*>(&ProbeSix);
    const std::vector<SixCase> cases = {
        {"RSI and RDI swapped",
         [&](Emitter& e) { e.CallCdecl(probe, "rr", {R64(e, RSI), R64(e, RDI)}); },
         {kRsi, kWordsAddress}},
        {"rrc with RAX and RDX",
         [&](Emitter& e)
         {
             // RAX is no argument register, so it is only a source. RDX is both the source of the
             // second argument and the target of the constant 7, so it has to be read before the 7
             // is written.
             R64(e, RAX).Copy(R64(e, RCX));
             e.CallCdecl(probe, "rrc", {R64(e, RAX), R64(e, RDX), 7});
         },
         {kInputs[3], kInputs[2], 7}},
        {"three-register cycle",
         [&](Emitter& e)
         { e.CallCdecl(probe, "rrr", {R64(e, RSI), R64(e, RDX), R64(e, RDI)}); },
         {kRsi, kInputs[2], kWordsAddress}},
        {"six-register rotation",
         [&](Emitter& e)
         {
             // Each of the six registers is the source of one argument and the target of another.
             // None can be written first without losing a value, so one has to be kept elsewhere
             // meanwhile.
             e.CallCdecl(probe, "rrrrrr",
                         {R64(e, R9), R64(e, RDI), R64(e, RSI), R64(e, RDX), R64(e, RCX),
                          R64(e, R8)});
         },
         {kInputs[5], kWordsAddress, kRsi, kInputs[2], kInputs[3], kInputs[4]}},
        {"memory based on a register written later",
         [&](Emitter& e) { e.CallCdecl(probe, "rm", {R64(e, RSI), M64(e, RDI, 8)}); },
         {kRsi, kWords[1]}},
        {"memory base in a cycle",
         [&](Emitter& e) { e.CallCdecl(probe, "mr", {M64(e, RSI, 0), R64(e, RDI)}); },
         {kWords[2], kWordsAddress}},
        {"scaled index written by another argument",
         [&](Emitter& e)
         {
             R64(e, RAX).MovImm(3);
             // The address is kWords + 3 * 8, which is kWords[3]. Its base RDI is also the target
             // of the first argument, so the load has to use the old value.
             Mem m = M64(e, RDI, 0).Indexed(R64(e, RAX).Scaled(8));
             e.CallCdecl(probe, "rrm", {R64(e, RAX), R64(e, RAX), m});
         },
         {3, 3, kWords[3]}},
        {"32-bit constant and 64-bit constant",
         [&](Emitter& e)
         { e.CallCdecl(probe, "cpr", {-1, uint64_t{0x8877665544332211}, R64(e, RDI)}); },
         {0xFFFFFFFF, 0x8877665544332211, kWordsAddress}},
        {"RSP-based memory after padding",
         [&](Emitter& e)
         {
             e.Push(R64(e, RCX));
             // The emitter is told by hand about the 8 bytes just pushed, since it needs the true
             // stack position to align the call.
             e.stackOffset += 8;
             // Displacement 0 means the pushed RCX as seen here. If the call lowers RSP for
             // padding, the operand has to be moved by the same amount to reach it still.
             e.CallCdecl(probe, "mr", {M64(e, RSP, 0), R64(e, RSI)});
             // Takes the pushed value off again; otherwise Ret would use it as the return address.
             e.Pop(R64(e, RCX));
             e.stackOffset -= 8;
         },
         {kInputs[3], kRsi}},
    };
    for (const SixCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestPage page;
        Emitter e(*page, 32);
        uint8_t* const entry = e.cur;
        c.call(e);
        e.Ret();
        // Cleared for each case, so values left by the case before cannot make this one pass.
        std::memset(sIntegers, 0, sizeof sIntegers);
        // The parameter types put the two pointers into RDI and RSI and the four numbers into RDX,
        // RCX, R8 and R9, as the cases assume.
        const auto function = reinterpret_cast<void (*)(const uint64_t*, const uint64_t*, uint64_t,
                                                        uint64_t, uint64_t, uint64_t)>(entry);
        function(kWords, &kWords[2], kInputs[2], kInputs[3], kInputs[4], kInputs[5]);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(sIntegers[i], c.expected[i]) << "argument " << i;
        EXPECT_EQ(sFrame % 16, 0u) << "call not 16-byte aligned";
    }
}

// Eight integer and ten float arguments in all: the last of each class on the machine stack.
struct ManyRecord
{
    // The digit in a name is the position within its class, with pointers counted among the
    // integers. Positions 0 to 5 of the integers and 0 to 7 of the floats travel in registers, so
    // i6 to i9, d8 and f9 come from the stack.
    int32_t i0;
    double d0;
    const void* p1;
    float f1;
    int64_t i2;
    int32_t i3;
    // Element k is float argument k + 2.
    double d2to7[6];
    int64_t i4;
    int64_t i5;
    int64_t i6;
    double d8;
    int64_t i7;
    float f9;
    int32_t i8;
    int32_t i9;
};
ManyRecord sMany;

// Integer and float parameters are mixed on purpose: each class counts its registers separately,
// and what is left over shares the stack in the order of the parameters.
__attribute__((noinline)) void ProbeMany(int32_t i0, double d0, const void* p1, float f1,
                                         int64_t i2, int32_t i3, double d2, double d3, int64_t i4,
                                         int64_t i5, double d4, double d5, double d6, double d7,
                                         int64_t i6, double d8, int64_t i7, float f9, int32_t i8,
                                         int32_t i9)
{
    // The values follow the order of the members, not of the parameters: i4 and i5 stand after the
    // six doubles here.
    sMany = {i0, d0, p1, f1, i2, i3, {d2, d3, d4, d5, d6, d7}, i4, i5, i6, d8, i7, f9, i8, i9};
    sFrame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

struct Inputs
{
    float f1 = 1.5F;
    int32_t i3 = -123456;
    // Negative and wider than 32 bits, so a load that is cut short or wrongly extended changes it.
    int64_t i2 = -0x123456789A;
    double d[5] = {3.25, 4.25, 5.25, 6.25, 7.25};
    int64_t i6 = 0x0606060606;
    float f9 = -9.5F;
};

TEST(JITCdeclCallTest, MixedArgumentsBeyondTheRegistersOfBothClasses)
{
    TestPage page;
    Emitter e(*page, 32);
    uint8_t* const entry = e.cur;
    // Describes a field of Inputs relative to RDI. RDI is also the target of the first argument,
    // the constant -5, so these loads depend on it being overwritten only after them. isFloat
    // decides which class of register the value counts towards.
    auto field = [&](size_t offset, int32_t width, bool isFloat)
    {
        Mem m(e, RDI, static_cast<int32_t>(offset));
        m.width = width;
        m.isFloat = isFloat;
        return m;
    };
    // In: RDI = inputs, XMM0 = x0, XMM1 = x1.
    e.CallCdecl(reinterpret_cast<const void*>(&ProbeMany), "crrmmmrmpcmmmmmrpmcc",
                {-5, Reg(e, XMM1, 64), R64(e, RDI), field(offsetof(Inputs, f1), 32, true),
                 field(offsetof(Inputs, i2), 64, false), field(offsetof(Inputs, i3), 32, false),
                 Reg(e, XMM0, 64), field(offsetof(Inputs, d), 64, true),
                 uint64_t{0x1122334455667788}, 100, field(offsetof(Inputs, d) + 8, 64, true),
                 field(offsetof(Inputs, d) + 16, 64, true),
                 field(offsetof(Inputs, d) + 24, 64, true),
                 field(offsetof(Inputs, d) + 32, 64, true),
                 field(offsetof(Inputs, i6), 64, false), Reg(e, XMM0, 64),
                 uint64_t{0x8877665544332211}, field(offsetof(Inputs, f9), 32, true), -7, 3});
    e.Ret();
    const Inputs in;
    sMany = {};
    // 0.125 arrives in XMM0 and -2.5 in XMM1. The call needs XMM0 as the target of d0 and twice as
    // a source, for d2 and d8, so its old value must survive the move from XMM1.
    reinterpret_cast<void (*)(const Inputs*, double, double)>(entry)(&in, 0.125, -2.5);
    EXPECT_EQ(sMany.i0, -5);
    EXPECT_EQ(sMany.d0, -2.5);
    EXPECT_EQ(sMany.p1, &in);
    EXPECT_EQ(sMany.f1, 1.5F);
    EXPECT_EQ(sMany.i2, in.i2);
    EXPECT_EQ(sMany.i3, in.i3);
    EXPECT_EQ(sMany.d2to7[0], 0.125);
    // Shifted by one because element 0 came from XMM0; the five doubles in memory are arguments 3
    // to 7.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sMany.d2to7[i + 1], in.d[i]) << "double " << i + 3;
    EXPECT_EQ(sMany.i4, 0x1122334455667788);
    EXPECT_EQ(sMany.i5, 100);
    EXPECT_EQ(sMany.i6, in.i6);
    EXPECT_EQ(sMany.d8, 0.125);
    // The member is signed and the constant is above the largest int64_t, so the comparison is
    // made unsigned.
    EXPECT_EQ(static_cast<uint64_t>(sMany.i7), 0x8877665544332211);
    EXPECT_EQ(sMany.f9, -9.5F);
    EXPECT_EQ(sMany.i8, -7);
    EXPECT_EQ(sMany.i9, 3);
    EXPECT_EQ(sFrame % 16, 0u);
}

double sFloats[2];

__attribute__((noinline)) void ProbeTwoDoubles(double a, double b)
{
    sFloats[0] = a;
    sFloats[1] = b;
}

TEST(JITCdeclCallTest, SwappedFloatRegistersGoThroughAFloatScratch)
{
    TestPage page;
    Emitter e(*page, 32);
    uint8_t* const entry = e.cur;
    // Each register is the other's target, so moving either first would leave the same value in
    // both. The two different inputs make that visible.
    e.CallCdecl(reinterpret_cast<const void*>(&ProbeTwoDoubles), "rr",
                {Reg(e, XMM1, 64), Reg(e, XMM0, 64)});
    e.Ret();
    reinterpret_cast<void (*)(double, double)>(entry)(1.25, -8.75);
    EXPECT_EQ(sFloats[0], -8.75);
    EXPECT_EQ(sFloats[1], 1.25);
}

TEST(JITCdeclCallTest, RefusalsWriteNothing)
{
    struct Refusal
    {
        const char* name;
        std::function<void(Emitter&)> call;
        // Null where the error is expected to carry no text.
        const char* message;
    };
    // The target may be null because none of this code is run. In the first two rows the leading
    // constant is valid, so the error must be found before even that argument is emitted.
    const std::vector<Refusal> refusals = {
        {"RSP as a register argument",
         [](Emitter& e) { e.CallCdecl(nullptr, "cr", {1, R64(e, RSP)}); },
         "Cannot use this register for cdecl call wrapper."},
        {"unknown letter", [](Emitter& e) { e.CallCdecl(nullptr, "cx", {1, 2}); }, nullptr},
        {"fewer arguments than letters", [](Emitter& e) { e.CallCdecl(nullptr, "cc", {1}); },
         nullptr},
        {"more arguments than letters", [](Emitter& e) { e.CallCdecl(nullptr, "c", {1, 2}); },
         nullptr},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        TestPage page;
        Emitter e(*page, 32);
        // The write position before the call. It must be unchanged after the error, so a refused
        // call leaves no half-written code behind.
        uint8_t* const before = e.cur;
        try
        {
            refusal.call(e);
            // Reached only if the call did not throw.
            ADD_FAILURE() << "no error";
        }
        catch (const EmitError& error)
        {
            if (refusal.message)
                EXPECT_STREQ(error.message, refusal.message);
            else
                EXPECT_EQ(error.message, nullptr);
        }
        EXPECT_EQ(e.cur, before);
    }
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
