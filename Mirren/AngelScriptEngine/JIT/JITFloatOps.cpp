// Compiled code of the float and double instructions: arithmetic, remainders, powers, compares
// into the value register and the conversions. Computed on scalar SSE, as the interpreter computes
// them, so results agree bit for bit (the x87 unit rounds twice below the normal range); the x87
// register stack is never used. A zero divisor and a power that overflows hand the instruction to
// the interpreter, which raises the script's exception.
#include "Mirren/AngelScriptEngine/JIT/JITArithmetic.h"

#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"

#include <cstdint>

namespace Mirren::AngelScriptEngine::JIT
{

using namespace assembler;

namespace jitfloatops
{

using Compilation = asCJITCompiler::Compilation;

// The step of INCf, DECf, INCd and DECd, read in place.
const float kFloatStep = 1.0f;
const double kDoubleStep = 1.0;

// Second opcode bytes after 0F of the scalar SSE instructions used here.
constexpr uint8_t kSseAdd = 0x58;
constexpr uint8_t kSseMul = 0x59;
constexpr uint8_t kSseSub = 0x5C;
constexpr uint8_t kSseDiv = 0x5E;
constexpr uint8_t kSseCompare = 0x2E;  // ucomiss, ucomisd (66)
constexpr uint8_t kSseTruncate = 0x2C; // cvttss2si, cvttsd2si

// The prefix of the single (F3) or double (F2) form.
uint8_t ScalarPrefix(bool isDouble)
{
    return isDouble ? 0xF2 : 0xF3;
}

Mem Var(Compilation& c, size_t byteOffset, int32_t width)
{
    return Variable(c.emitter, c.current, byteOffset, width);
}

// XMM0 <- [w] op [x] (or the constant in the instruction at byte 8), stored into v. A double
// [w] the previous instruction left in XMM0 is not read again; the double result stays there.
void CompileArithmetic(Compilation& c, uint8_t opcode, bool isDouble, bool withConstant)
{
    Emitter& e = c.emitter;
    const int32_t width = isDouble ? 64 : 32;
    Reg xmm0(e, XMM0);
    if (!isDouble || !c.DoubleVariableInXmm0(Argument<int16_t>(c.current, 4)))
        xmm0.Load(Var(c, 4, width));
    const Mem operand = withConstant
                            ? Mem(e, reinterpret_cast<uint64_t>(c.current) + 8).AsFloat()
                            : Var(c, 6, width);
    EmitSseMem(e, ScalarPrefix(isDouble), opcode, XMM0, operand, false);
    Var(c, 2, width).Store(xmm0);
    if (isDouble)
        c.LeaveDoubleVariable(Argument<int16_t>(c.current, 2));
}

// A divisor of +0 or -0 (the integer bits doubled are 0) resumes the interpreter, which raises
// its division-by-zero exception.
void EmitZeroDivisorExit(Compilation& c, bool isDouble)
{
    Emitter& e = c.emitter;
    Reg(e, RAX, isDouble ? 64 : 32).Load(Var(c, 6, isDouble ? 64 : 32));
    e.Begin();
    if (isDouble)
        e.Put8(0x48);
    e.Put8(0x01); // add eax, eax (rax)
    e.Put8(0xC0);
    uint8_t* const nonZero = e.PrepJumpShort(NotZero);
    asCJITCompiler::EmitReturnToVm(c, c.current, false);
    e.EndJumpShort(nonZero);
}

void CompileRemainder(Compilation& c, bool isDouble)
{
    Emitter& e = c.emitter;
    EmitZeroDivisorExit(c, isDouble);
    R64(e, RDI).Lea(Var(c, 4, 64));
    R64(e, RSI).Lea(Var(c, 6, 64));
    e.CallCdecl(isDouble ? reinterpret_cast<const void*>(&jitModDouble)
                         : reinterpret_cast<const void*>(&jitModFloat),
                "rr", {R64(e, RDI), R64(e, RSI)});
    Var(c, 2, isDouble ? 64 : 32).Store(Reg(e, XMM0));
}

void CompilePower(Compilation& c, uint8_t opcode)
{
    Emitter& e = c.emitter;
    R64(e, RDI).Lea(Var(c, 4, 64));
    R64(e, RDX).Lea(Mem(e, RSP, 0));
    R64(e, RCX).Lea(Var(c, 2, 64));
    if (opcode == AngelScript::asBC_POWdi)
        e.CallCdecl(reinterpret_cast<const void*>(&jitPowDoubleInt), "rmrr",
                    {R64(e, RDI), Var(c, 6, 32), R64(e, RDX), R64(e, RCX)});
    else
    {
        R64(e, RSI).Lea(Var(c, 6, 64));
        e.CallCdecl(opcode == AngelScript::asBC_POWf
                        ? reinterpret_cast<const void*>(&jitPowFloat)
                        : reinterpret_cast<const void*>(&jitPowDouble),
                    "rrrr", {R64(e, RDI), R64(e, RSI), R64(e, RDX), R64(e, RCX)});
    }
    EmitPowerOverflowExit(c);
}

// CMPf, CMPd, CMPIf: [w] (or the constant at byte 4) compared with [v]: equal 0, [v] less -1,
// greater or unordered 1, as the interpreter's two tests give.
void CompileCompare(Compilation& c, bool isDouble, bool withConstant)
{
    Emitter& e = c.emitter;
    const int32_t width = isDouble ? 64 : 32;
    Reg xmm0(e, XMM0);
    const auto w = Argument<int16_t>(c.current, 4);
    if (!isDouble || !c.DoubleVariableInXmm0(w))
        xmm0.Load(withConstant ? Mem(e, reinterpret_cast<uint64_t>(c.current) + 4).AsFloat()
                               : Var(c, 4, width));
    EmitSseMem(e, isDouble ? 0x66 : 0, kSseCompare, XMM0, Var(c, 2, width), false);
    // Below: [w] below [v] or unordered; above: [v] below [w].
    EmitCompareResult(e, Below, Above);
    if (isDouble)
        c.LeaveDoubleVariable(w);
}

// INCf, DECf, INCd, DECd on the value the value register points at.
void CompileStep(Compilation& c, bool isDouble, bool up)
{
    Emitter& e = c.emitter;
    const int32_t width = isDouble ? 64 : 32;
    Reg xmm0(e, XMM0);
    Mem target = Sized(Mem(e, RBX, 0), width);
    xmm0.Load(target);
    const auto step = isDouble ? reinterpret_cast<uint64_t>(&kDoubleStep)
                               : reinterpret_cast<uint64_t>(&kFloatStep);
    EmitSseMem(e, ScalarPrefix(isDouble), up ? kSseAdd : kSseSub, XMM0, Mem(e, step), false);
    target.Store(xmm0);
}

// NEGf, NEGd: the sign bit flipped in place, every other bit kept (NaNs included).
void CompileNegate(Compilation& c, bool isDouble)
{
    Emitter& e = c.emitter;
    Mem signByte = Sized(Var(c, 2, 32).Plus(isDouble ? 7 : 3), 8);
    e.BeginMem(signByte);
    e.MemOp(signByte, 0, true, 6, {0x80}); // xor byte [v + n], 0x80
    e.Put8(0x80);
}

// An unsigned 64-bit [w] to float (u64TOf v, w) or double (u64TOd v, converted in place),
// rounded once: values with bit 63 set are halved
// keeping the lowest bit (so the rounding is unchanged), converted and doubled.
void CompileUnsigned64ToFloat(Compilation& c, bool isDouble)
{
    Emitter& e = c.emitter;
    const uint8_t prefix = ScalarPrefix(isDouble);
    const size_t source = isDouble ? 2 : 4;
    Reg rax = R64(e, RAX);
    rax.Load(Var(c, source, 64));
    rax.AndReg(rax);
    uint8_t* const large = e.PrepJumpShort(Sign);
    EmitSseMem(e, prefix, kSseFromInt, XMM0, Var(c, source, 64), true);
    uint8_t* const done = e.PrepJumpShort(Jump);
    e.EndJumpShort(large);
    R64(e, RCX).Copy(rax);
    e.Begin();
    for (const uint8_t byte : {0x48, 0xD1, 0xE9,                   // shr rcx, 1
                               0x83, 0xE0, 0x01,                   // and eax, 1
                               0x48, 0x09, 0xC1,                   // or rcx, rax
                               int(prefix), 0x48, 0x0F, 0x2A, 0xC1, // cvtsi2s? xmm0, rcx
                               int(prefix), 0x0F, 0x58, 0xC0})     // adds? xmm0, xmm0
        e.Put8(static_cast<uint8_t>(byte));
    e.EndJumpShort(done);
    Var(c, 2, isDouble ? 64 : 32).Store(Reg(e, XMM0));
}

// Conversions by one SSE instruction: [source] converted into a register, stored into v.
struct Conversion
{
    uint8_t opcode;
    uint8_t prefix;
    uint8_t sseOpcode;
    uint8_t sourceOffset; // byte of the source variable's argument
    bool wideInteger;     // REX.W: 64-bit integer source or destination
    int32_t resultWidth;  // bits stored into v
    bool toXmm;           // the result is in XMM0 (else in EAX / RAX)
};

// The interpreter converts float and double to uint through int (values from 2^31 on give the
// truncation's indefinite value), and to uint64 through int64.
constexpr Conversion kConversions[] = {
    {AngelScript::asBC_iTOf, 0xF3, kSseFromInt, 2, false, 32, true},
    {AngelScript::asBC_iTOd, 0xF2, kSseFromInt, 4, false, 64, true},
    {AngelScript::asBC_fTOd, 0xF3, kSseWidthSwap, 4, false, 64, true},
    {AngelScript::asBC_dTOf, 0xF2, kSseWidthSwap, 4, false, 32, true},
    {AngelScript::asBC_uTOf, 0xF3, kSseFromInt, 2, true, 32, true},
    {AngelScript::asBC_uTOd, 0xF2, kSseFromInt, 4, true, 64, true},
    {AngelScript::asBC_i64TOf, 0xF3, kSseFromInt, 4, true, 32, true},
    {AngelScript::asBC_i64TOd, 0xF2, kSseFromInt, 2, true, 64, true},
    {AngelScript::asBC_fTOi, 0xF3, kSseTruncate, 2, false, 32, false},
    {AngelScript::asBC_fTOu, 0xF3, kSseTruncate, 2, false, 32, false},
    {AngelScript::asBC_dTOi, 0xF2, kSseTruncate, 4, false, 32, false},
    {AngelScript::asBC_dTOu, 0xF2, kSseTruncate, 4, false, 32, false},
    {AngelScript::asBC_fTOi64, 0xF3, kSseTruncate, 4, true, 64, false},
    {AngelScript::asBC_fTOu64, 0xF3, kSseTruncate, 4, true, 64, false},
    {AngelScript::asBC_dTOi64, 0xF2, kSseTruncate, 2, true, 64, false},
    {AngelScript::asBC_dTOu64, 0xF2, kSseTruncate, 2, true, 64, false},
};

void CompileConversion(Compilation& c, const Conversion& row)
{
    Emitter& e = c.emitter;
    const bool unsignedSource =
        Opcode(c.current) == AngelScript::asBC_uTOf || Opcode(c.current) == AngelScript::asBC_uTOd;
    if (unsignedSource)
    {
        // Zero-extended into RAX and converted as a 64-bit integer.
        Reg(e, RAX, 32).Load(Var(c, row.sourceOffset, 32));
        e.Begin();
        for (const uint8_t byte : {row.prefix, uint8_t(0x48), uint8_t(0x0F), kSseFromInt,
                                   uint8_t(0xC0)}) // cvtsi2s? xmm0, rax
            e.Put8(byte);
    }
    else
        EmitSseMem(e, row.prefix, row.sseOpcode, row.toXmm ? XMM0 : RAX,
                   Var(c, row.sourceOffset, 32), row.wideInteger);
    const Mem destination = Var(c, 2, row.resultWidth);
    if (row.toXmm)
    {
        Mem(destination).Store(Reg(e, XMM0));
        if (row.resultWidth == 64)
            c.LeaveDoubleVariable(Argument<int16_t>(c.current, 2));
    }
    else
        Mem(destination).Store(Reg(e, RAX, row.resultWidth));
}

// Integer widening and narrowing between 32 and 64 bits.
bool CompileIntegerWidth(Compilation& c, uint8_t opcode)
{
    Emitter& e = c.emitter;
    switch (opcode)
    {
    case AngelScript::asBC_i64TOi:
        Reg(e, RAX, 32).Load(Var(c, 4, 32));
        Var(c, 2, 32).Store(Reg(e, RAX, 32));
        return true;
    case AngelScript::asBC_uTOi64:
        Reg(e, RAX, 32).Load(Var(c, 4, 32));
        Var(c, 2, 64).Store(R64(e, RAX));
        return true;
    case AngelScript::asBC_iTOi64:
        Reg(e, RAX, 32).LoadSigned(Var(c, 4, 64)); // movsxd rax, dword [w]
        Var(c, 2, 64).Store(R64(e, RAX));
        return true;
    default:
        return false;
    }
}

struct ArithmeticRow
{
    uint8_t opcode;
    uint8_t sseOpcode;
    bool isDouble;
    bool withConstant;
};

constexpr ArithmeticRow kArithmetic[] = {
    {AngelScript::asBC_ADDf, kSseAdd, false, false},
    {AngelScript::asBC_SUBf, kSseSub, false, false},
    {AngelScript::asBC_MULf, kSseMul, false, false},
    {AngelScript::asBC_ADDd, kSseAdd, true, false},
    {AngelScript::asBC_SUBd, kSseSub, true, false},
    {AngelScript::asBC_MULd, kSseMul, true, false},
    {AngelScript::asBC_ADDIf, kSseAdd, false, true},
    {AngelScript::asBC_SUBIf, kSseSub, false, true},
    {AngelScript::asBC_MULIf, kSseMul, false, true},
};

bool CompileOther(Compilation& c, uint8_t opcode)
{
    using namespace AngelScript;
    switch (opcode)
    {
    case asBC_DIVf:
    case asBC_DIVd:
        EmitZeroDivisorExit(c, opcode == asBC_DIVd);
        CompileArithmetic(c, kSseDiv, opcode == asBC_DIVd, false);
        return true;
    case asBC_MODf:
    case asBC_MODd:
        CompileRemainder(c, opcode == asBC_MODd);
        return true;
    case asBC_POWf:
    case asBC_POWd:
    case asBC_POWdi:
        CompilePower(c, opcode);
        return true;
    case asBC_CMPf:
    case asBC_CMPd:
        CompileCompare(c, opcode == asBC_CMPd, false);
        return true;
    case asBC_CMPIf:
        CompileCompare(c, false, true);
        return true;
    case asBC_NEGf:
    case asBC_NEGd:
        CompileNegate(c, opcode == asBC_NEGd);
        return true;
    case asBC_INCf:
    case asBC_DECf:
        CompileStep(c, false, opcode == asBC_INCf);
        return true;
    case asBC_INCd:
    case asBC_DECd:
        CompileStep(c, true, opcode == asBC_INCd);
        return true;
    case asBC_u64TOf:
    case asBC_u64TOd:
        CompileUnsigned64ToFloat(c, opcode == asBC_u64TOd);
        return true;
    default:
        return CompileIntegerWidth(c, opcode);
    }
}

} // namespace jitfloatops

void EmitSseMem(Emitter& e, uint8_t prefix, uint8_t opcode, uint8_t reg, Mem m, bool wideInteger)
{
    m.width = wideInteger ? 64 : 32;
    e.BeginMem(m);
    e.MemOp(m, prefix, !wideInteger, static_cast<uint8_t>(reg & 15), {0x0F, opcode});
}

bool CompileFloatOp(asCJITCompiler::Compilation& c)
{
    using namespace jitfloatops;
    const uint8_t opcode = Opcode(c.current);
    for (const ArithmeticRow& row : kArithmetic)
    {
        if (row.opcode == opcode)
        {
            CompileArithmetic(c, row.sseOpcode, row.isDouble, row.withConstant);
            return true;
        }
    }
    for (const Conversion& row : kConversions)
    {
        if (row.opcode == opcode)
        {
            CompileConversion(c, row);
            return true;
        }
    }
    return CompileOther(c, opcode);
}

} // namespace Mirren::AngelScriptEngine::JIT
