// Groups of instructions that the script compiler emits together, compiled as one shorter
// sequence: a compare with the jump that follows it (JITBranches.cpp), a constant stored into two
// or three variables, a pointer read with its null test, the value register stored and copied
// on, a read through the value register pushed at once, a double operation with a constant (as
// its second operand, or on either side of it), and a copy converted from int to float or float
// to double.
// A group is never entered in its middle: its later instructions are no jump targets.
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"

#include "Mirren/AngelScriptEngine/JIT/JITArithmetic.h"
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"

#include <cmath>

namespace Mirren::AngelScriptEngine::JIT
{

using namespace assembler;

namespace jitpatterns
{

using Compilation = asCJITCompiler::Compilation;

constexpr uint32_t kRoomForGroup = 128;

bool Is(const asDWORD* bc, AngelScript::asEBCInstr opcode)
{
    return Opcode(bc) == opcode;
}

// mov rax, [rax + offset]; mov [r13], rax: the pointer at offset into the object in RAX
// replaces the stack top, which RAX then holds.
void ReadPointerAtOffset(Compilation& c, int16_t offset)
{
    Emitter& e = c.emitter;
    R64(e, RAX).Load(Sized(Mem(e, RAX, offset), 64));
    Sized(Mem(e, R13, 0), 64).Store(R64(e, RAX));
    c.LeaveStackTop();
}

// PshVPtr v; ADDSi offset; RDSPtr. A null pointer is pushed as the interpreter would have
// pushed it, and the interpreter resumes at the ADDSi, whose null test raises the exception.
void CompilePointerRead(Compilation& c, const asDWORD* addsi)
{
    Emitter& e = c.emitter;
    R64(e, RAX).Load(Variable(e, c.current, 2, 64));
    if (c.pushRemainder != 0)
        c.pushRemainder = 0; // the last push of a run already measured: its slot is [R13]
    else
        R64(e, R13).SubImm(8);
    R64(e, RAX).AndReg(R64(e, RAX));
    uint8_t* const notNull = e.PrepJumpShort(NotZero);
    Sized(Mem(e, R13, 0), 64).Store(R64(e, RAX));
    asCJITCompiler::EmitReturnToVm(c, addsi, false);
    e.EndJumpShort(notNull);
    ReadPointerAtOffset(c, Argument<int16_t>(addsi, 2));
}

// ADDSi offset; RDSPtr on the pointer at the stack top.
void CompileOffsetRead(Compilation& c)
{
    Emitter& e = c.emitter;
    if (!c.StackTopInRax())
        R64(e, RAX).Load(Sized(Mem(e, R13, 0), 64));
    R64(e, RAX).AndReg(R64(e, RAX));
    uint8_t* const notNull = e.PrepJumpShort(NotZero);
    asCJITCompiler::EmitReturnToVm(c, c.current, false);
    e.EndJumpShort(notNull);
    ReadPointerAtOffset(c, Argument<int16_t>(c.current, 2));
}

// The same constant into the variables of count SetV4 instructions from the current one.
void CompileRepeatedConstant(Compilation& c, int count)
{
    Emitter& e = c.emitter;
    const auto k = Argument<int32_t>(c.current, 4);
    if (k == 0)
        Reg(e, RAX, 32).XorReg(Reg(e, RAX, 32));
    else
        Reg(e, RAX, 32).MovImm(static_cast<uint32_t>(k));
    const asDWORD* bc = c.current;
    for (int i = 0; i < count; ++i, bc = c.Next(bc))
        Variable(e, bc, 2, 32).Store(Reg(e, RAX, 32));
}

bool SameConstant(const asDWORD* a, const asDWORD* b)
{
    return Is(a, AngelScript::asBC_SetV4) && Is(b, AngelScript::asBC_SetV4) &&
           Argument<int32_t>(a, 4) == Argument<int32_t>(b, 4);
}

// RDR4 v; PshV4 v: the value read is pushed from EAX, starting the push run at the PshV4. No
// cache after: a 4-byte value does not make RAX the 8 bytes at the stack top.
void CompileReadAndPush(Compilation& c, const asDWORD* push)
{
    Emitter& e = c.emitter;
    Reg(e, RAX, 32).Load(Sized(Mem(e, RBX, 0), 32));
    Variable(e, c.current, 2, 32).Store(Reg(e, RAX, 32));
    const int32_t total = jitPushRunBytes(push, c.RunEnd(push));
    R64(e, R13).SubImm(total);
    c.pushRemainder = total - 4;
    Sized(Mem(e, R13, c.pushRemainder), 32).Store(Reg(e, RAX, 32));
}

// SetV8 t, q; op t, x, t; CpyVtoV8 d, s (op ADDd, SUBd, MULd or DIVd, x not t): x op q with q
// read in place from the SetV8's argument, into t, and into d as well when the copy's source is
// t (the copy is then consumed). Scalar SSE as the interpreter computes it: the x87 unit, even at
// 53-bit precision, rounds twice where a product or quotient falls below the normal range. The
// instructions consumed, 0 when the group does not apply.
// The second opcode byte of the scalar SSE form of ADDd, MULd, SUBd and DIVd; 0 for others.
constexpr uint8_t kSseAdd = 0x58;
constexpr uint8_t kSseMul = 0x59;
constexpr uint8_t kSseSub = 0x5C;
constexpr uint8_t kSseDiv = 0x5E;

uint8_t DoubleOperationOf(const asDWORD* op)
{
    if (Is(op, AngelScript::asBC_ADDd))
        return kSseAdd;
    if (Is(op, AngelScript::asBC_MULd))
        return kSseMul;
    if (Is(op, AngelScript::asBC_SUBd))
        return kSseSub;
    if (Is(op, AngelScript::asBC_DIVd))
        return kSseDiv;
    return 0;
}

int CompileDoubleWithConstant(Compilation& c, const asDWORD* op, const asDWORD* copy)
{
    Emitter& e = c.emitter;
    const auto t = Argument<int16_t>(c.current, 2);
    const uint8_t opcode = DoubleOperationOf(op);
    if (opcode == 0 || !Is(copy, AngelScript::asBC_CpyVtoV8) || Argument<int16_t>(op, 2) != t ||
        Argument<int16_t>(op, 6) != t || Argument<int16_t>(op, 4) == t)
        return 0;
    c.pushRemainder = 0;
    Reg xmm0(e, XMM0);
    if (!c.DoubleVariableInXmm0(Argument<int16_t>(op, 4)))
        xmm0.Load(Variable(e, op, 4, 64).AsDouble());
    Mem constant = Mem(e, reinterpret_cast<uint64_t>(c.current) + 4).AsDouble();
    e.BeginMem(constant);
    e.MemOp(constant, 0xF2, true, 0, {0x0F, opcode}); // addsd, mulsd, subsd, divsd xmm0, [q]
    Variable(e, c.current, 2, 64).AsDouble().Store(xmm0);
    c.LeaveDoubleVariable(t);
    if (Argument<int16_t>(copy, 4) != t)
        return 2;
    Variable(e, copy, 2, 64).AsDouble().Store(xmm0);
    return 3;
}

// SetV8 t, q; op d, a, b (ADDd, SUBd, MULd or DIVd) with t just one of the operands: the
// operation reads q in place from the SetV8's argument instead of from t, which still receives
// q (before d, which may be t). The other operand is read from XMM0 when the instruction before
// the SetV8 left it there. q first is computed as other op q only where that gives the same bits
// (an addition or product with q not a NaN); a subtraction from q loads q first; a division of
// or by q is left to the instructions alone unless q is the divisor and not zero (the division's
// own code raises the exception). Answers 2, or 0 when the pair does not fit.
int CompileConstantOperand(Compilation& c, const asDWORD* op)
{
    Emitter& e = c.emitter;
    const auto t = Argument<int16_t>(c.current, 2);
    const uint8_t opcode = DoubleOperationOf(op);
    const auto a = Argument<int16_t>(op, 4);
    const auto b = Argument<int16_t>(op, 6);
    if (opcode == 0 || (a == t) == (b == t))
        return 0;
    const auto q = Argument<double>(c.current, 4);
    const bool isCommutative = opcode == kSseAdd || opcode == kSseMul;
    const bool constantSecond = b == t || (isCommutative && !std::isnan(q));
    if (opcode == kSseDiv && (b != t || q == 0.0))
        return 0;
    c.pushRemainder = 0;
    Reg xmm0(e, XMM0);
    Mem constant = Mem(e, reinterpret_cast<uint64_t>(c.current) + 4).AsDouble();
    if (constantSecond)
    {
        const int16_t other = b == t ? a : b;
        if (!c.DoubleVariableInXmm0(other))
            xmm0.Load(Sized(Mem(e, R12, -4 * other), 64).AsDouble());
        EmitSseMem(e, 0xF2, opcode, XMM0, constant, false);
    }
    else
    {
        xmm0.Load(constant);
        EmitSseMem(e, 0xF2, opcode, XMM0, Sized(Mem(e, R12, -4 * b), 64), false);
    }
    Variable(e, c.current, 2, 64).StoreImm64(Argument<int64_t>(c.current, 4));
    Variable(e, op, 2, 64).AsDouble().Store(xmm0);
    c.LeaveDoubleVariable(Argument<int16_t>(op, 2));
    return 2;
}

// CpyVtoV4 d, s followed by iTOf d (the integer converted in place) or by fTOd e, d (the float
// widened into e): converted straight from s on scalar SSE, as the interpreter converts (rounded
// to float by the current rounding mode; a signalling NaN widened quiet). d receives what the
// copy gives it.
int CompileCopyAndConvert(Compilation& c, const asDWORD* convert)
{
    Emitter& e = c.emitter;
    const asDWORD* const copy = c.current;
    const auto d = Argument<int16_t>(copy, 2);
    Reg xmm0(e, XMM0);
    if (Is(convert, AngelScript::asBC_iTOf) && Argument<int16_t>(convert, 2) == d)
    {
        EmitSseMem(e, 0xF3, kSseFromInt, XMM0, Variable(e, copy, 4, 32), false);
        Variable(e, copy, 2, 32).AsFloat().Store(xmm0);
        return 2;
    }
    if (Is(convert, AngelScript::asBC_fTOd) && Argument<int16_t>(convert, 4) == d)
    {
        // The copy keeps the float's bits as they are (a signalling NaN included).
        Variable(e, copy, 2, 32).CopyFrom(Variable(e, copy, 4, 32), Reg(e, RAX, 32));
        EmitSseMem(e, 0xF3, kSseWidthSwap, XMM0, Variable(e, copy, 4, 32), false);
        Variable(e, convert, 2, 64).AsDouble().Store(xmm0);
        return 2;
    }
    return 0;
}

int CompileThree(Compilation& c, const asDWORD* i2, const asDWORD* i3)
{
    const asDWORD* const i1 = c.current;
    if (Is(i1, AngelScript::asBC_PshVPtr) && Is(i2, AngelScript::asBC_ADDSi) &&
        Is(i3, AngelScript::asBC_RDSPtr))
    {
        CompilePointerRead(c, i2);
        return 3;
    }
    if (SameConstant(i1, i2) && SameConstant(i2, i3))
    {
        c.pushRemainder = 0;
        CompileRepeatedConstant(c, 3);
        return 3;
    }
    if (Is(i1, AngelScript::asBC_SetV8))
        return CompileDoubleWithConstant(c, i2, i3);
    return 0;
}

int CompileTwo(Compilation& c, const asDWORD* i2)
{
    Emitter& e = c.emitter;
    const asDWORD* const i1 = c.current;
    if (SameConstant(i1, i2))
    {
        c.pushRemainder = 0;
        CompileRepeatedConstant(c, 2);
        return 2;
    }
    if (const int consumed = asCJITCompiler::CompileCompareAndJump(c, i2))
        return consumed;
    if (Is(i1, AngelScript::asBC_ADDSi) && Is(i2, AngelScript::asBC_RDSPtr))
    {
        c.pushRemainder = 0;
        CompileOffsetRead(c);
        return 2;
    }
    if (Is(i1, AngelScript::asBC_CpyRtoV4) && Is(i2, AngelScript::asBC_CpyVtoV4) &&
        Argument<int16_t>(i2, 4) == Argument<int16_t>(i1, 2))
    {
        c.pushRemainder = 0;
        Variable(e, i1, 2, 32).Store(Reg(e, RBX, 32));
        Variable(e, i2, 2, 32).Store(Reg(e, RBX, 32));
        return 2;
    }
    if (Is(i1, AngelScript::asBC_CpyVtoV4))
    {
        if (const int consumed = CompileCopyAndConvert(c, i2))
            return consumed;
    }
    if (Is(i1, AngelScript::asBC_SetV8))
    {
        if (const int consumed = CompileConstantOperand(c, i2))
            return consumed;
    }
    if (Is(i1, AngelScript::asBC_RDR4) && Is(i2, AngelScript::asBC_PshV4) &&
        Argument<int16_t>(i2, 2) == Argument<int16_t>(i1, 2))
    {
        c.pushRemainder = 0;
        CompileReadAndPush(c, i2);
        return 2;
    }
    return 0;
}

} // namespace jitpatterns

int asCJITCompiler::CompilePattern(Compilation& c)
{
    using namespace jitpatterns;
    const asDWORD* const i2 = c.Next(c.current);
    if (i2 >= c.byteCodeEnd || c.IsJumpTarget(i2))
        return 0;
    // A group writes more than one instruction's room.
    EnsureRoom(c, kRoomForGroup);
    const asDWORD* const i3 = c.Next(i2);
    if (i3 < c.byteCodeEnd && !c.IsJumpTarget(i3))
    {
        if (const int consumed = CompileThree(c, i2, i3))
            return consumed;
    }
    return CompileTwo(c, i2);
}

} // namespace Mirren::AngelScriptEngine::JIT
