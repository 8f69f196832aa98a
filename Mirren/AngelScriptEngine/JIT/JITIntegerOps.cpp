// Compiled code of the integer instructions: 32- and 64-bit arithmetic and bitwise operations on
// variables, increments through the value register, shifts, divisions, compares into the value
// register and the tests that turn a compare into a boolean, the narrowing and widening of small
// integers, and the integer powers. A zero divisor, a quotient that does not fit and a power
// that overflows hand the instruction to the interpreter, which raises the script's exception.
#include "Mirren/AngelScriptEngine/JIT/JITArithmetic.h"

#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"

#include <cstdint>
#include <limits>

// The script engine's 32-bit integer powers (exported by the library).
namespace AngelScript
{
int as_powi(int base, int exponent, bool& isOverflow);
asDWORD as_powu(asDWORD base, asDWORD exponent, bool& isOverflow);
} // namespace AngelScript

namespace Mirren::AngelScriptEngine::JIT
{

using namespace assembler;

namespace jitintegerops
{

using Compilation = asCJITCompiler::Compilation;
using AngelScript::asDWORD;

// The power routines' overflow flag: the byte at [RSP+0] of the frame.
constexpr int32_t kOverflowFlagSlot = 0;

// EAX <- [w] (the variable at byteOffset) unless the previous instruction left it there.
void LoadEax(Compilation& c, size_t byteOffset)
{
    Emitter& e = c.emitter;
    if (!c.VariableInEax(Argument<int16_t>(c.current, byteOffset)))
        Reg(e, RAX, 32).Load(Variable(e, c.current, byteOffset, 32));
}

// cdq / cqo: the sign of EAX (RAX) into EDX (RDX).
void SignExtendIntoRdx(Emitter& e, bool wide)
{
    e.Begin();
    if (wide)
        e.Put8(0x48);
    e.Put8(0x99);
}

// A jump forward to the return to the interpreter at the current instruction.
struct ExitJumps
{
    uint8_t* fields[2] = {nullptr, nullptr};
    int count = 0;

    void Add(uint8_t* field) { fields[count++] = field; }
};

// The divisor [x] into ECX (RCX) with the jumps of the cases the interpreter must take: a zero
// divisor, and -1 with the smallest dividend (the hardware division would trap). Answers with
// the jumps open; the caller writes the division after EmitDivisionExit.
ExitJumps EmitDivisionGuards(Compilation& c, bool wide)
{
    Emitter& e = c.emitter;
    const int32_t width = wide ? 64 : 32;
    Reg rcx(e, RCX, width);
    Reg rax(e, RAX, width);
    ExitJumps exits;
    rcx.Load(Variable(e, c.current, 6, width));
    rcx.AndReg(rcx);
    exits.Add(e.PrepJumpShort(Zero));
    rcx.CmpImm(-1);
    uint8_t* const notMinusOne = e.PrepJumpShort(NotZero);
    if (wide)
        rax.MovImm(static_cast<uint64_t>(std::numeric_limits<int64_t>::min()));
    else
        rax.MovImm(static_cast<uint32_t>(std::numeric_limits<int32_t>::min()));
    rax.CmpMem(Variable(e, c.current, 4, width));
    exits.Add(e.PrepJumpShort(Zero));
    e.EndJumpShort(notMinusOne);
    return exits;
}

// Only the zero divisor for the unsigned divisions.
ExitJumps EmitZeroDivisorGuard(Compilation& c, bool wide)
{
    Emitter& e = c.emitter;
    Reg rcx(e, RCX, wide ? 64 : 32);
    ExitJumps exits;
    rcx.Load(Variable(e, c.current, 6, wide ? 64 : 32));
    rcx.AndReg(rcx);
    exits.Add(e.PrepJumpShort(Zero));
    return exits;
}

// Jumps over the return to the interpreter that the guards' jumps land on.
void EmitDivisionExit(Compilation& c, const ExitJumps& exits, uint8_t*& skip)
{
    Emitter& e = c.emitter;
    skip = e.PrepJumpShort(Jump);
    for (int i = 0; i < exits.count; ++i)
        e.EndJumpShort(exits.fields[i]);
    asCJITCompiler::EmitReturnToVm(c, c.current, false);
    e.EndJumpShort(skip);
}

void CompileDivision(Compilation& c, bool isSigned, bool wide, bool remainder)
{
    Emitter& e = c.emitter;
    const int32_t width = wide ? 64 : 32;
    const ExitJumps exits =
        isSigned ? EmitDivisionGuards(c, wide) : EmitZeroDivisorGuard(c, wide);
    uint8_t* skip = nullptr;
    EmitDivisionExit(c, exits, skip);
    if (isSigned && wide)
    {
        // The guards leave only divisions that the helper computes exactly.
        R64(e, RDI).Lea(Variable(e, c.current, 4, 64));
        R64(e, RSI).Lea(Variable(e, c.current, 6, 64));
        R64(e, RDX).Lea(Variable(e, c.current, 2, 64));
        e.CallCdecl(reinterpret_cast<const void*>(remainder ? &jitModInt64 : &jitDivInt64),
                    "rrr", {R64(e, RDI), R64(e, RSI), R64(e, RDX)});
        return;
    }
    Reg rax(e, RAX, width);
    Reg rdx(e, RDX, width);
    rax.Load(Variable(e, c.current, 4, width));
    if (isSigned)
    {
        SignExtendIntoRdx(e, false);
        Reg(e, RCX, width).IDiv();
    }
    else
    {
        Reg(e, RDX, 32).XorReg(Reg(e, RDX, 32));
        Reg(e, RCX, width).Div();
    }
    Variable(e, c.current, 2, width).Store(remainder ? rdx : rax);
}

void CompilePower(Compilation& c, bool isSigned, bool wide)
{
    Emitter& e = c.emitter;
    if (!wide)
    {
        // The routines set the flag whatever the outcome.
        R64(e, RDX).Lea(Mem(e, RSP, kOverflowFlagSlot));
        const void* const routine = isSigned ? reinterpret_cast<const void*>(&AngelScript::as_powi)
                                             : reinterpret_cast<const void*>(&AngelScript::as_powu);
        e.CallCdecl(routine, "mmr",
                    {Variable(e, c.current, 4, 32), Variable(e, c.current, 6, 32), R64(e, RDX)});
        EmitPowerOverflowExit(c);
        Variable(e, c.current, 2, 32).Store(Reg(e, RAX, 32));
        return;
    }
    R64(e, RDI).Lea(Variable(e, c.current, 4, 64));
    R64(e, RSI).Lea(Variable(e, c.current, 6, 64));
    R64(e, RDX).Lea(Mem(e, RSP, kOverflowFlagSlot));
    R64(e, RCX).Lea(Variable(e, c.current, 2, 64));
    e.CallCdecl(isSigned ? reinterpret_cast<const void*>(&jitPowInt64)
                         : reinterpret_cast<const void*>(&jitPowUInt64),
                "rrrr", {R64(e, RDI), R64(e, RSI), R64(e, RDX), R64(e, RCX)});
    EmitPowerOverflowExit(c);
}

// v <- [w] op [x] for the two-register forms: which operation.
enum class BinaryOp : uint8_t
{
    Add,
    Sub,
    Mul,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    Sar
};

void ApplyBinary(Emitter& e, Reg accumulator, BinaryOp op, Mem x)
{
    switch (op)
    {
    case BinaryOp::Add:
        accumulator.AddMem(x);
        break;
    case BinaryOp::Sub:
        accumulator.SubMem(x);
        break;
    case BinaryOp::Mul:
        accumulator.IMulMem(x);
        break;
    case BinaryOp::And:
        accumulator.AndMem(x);
        break;
    case BinaryOp::Or:
        accumulator.OrMem(x);
        break;
    case BinaryOp::Xor:
        accumulator.XorMem(x);
        break;
    case BinaryOp::Shl:
    case BinaryOp::Shr:
    case BinaryOp::Sar:
    {
        // Only CL counts; the count variable is 32 bits for every width.
        Reg(e, RCX, 32).Load(Sized(x, 32));
        const Reg cl(e, RCX, 8);
        if (op == BinaryOp::Shl)
            accumulator.ShlCL(cl);
        else if (op == BinaryOp::Shr)
            accumulator.ShrCL(cl);
        else
            accumulator.SarCL(cl);
        break;
    }
    }
}

// BAND, ADDi, BSLL ... (32 bits: [w] may come from the cache) and their 64-bit forms.
void CompileBinary(Compilation& c, BinaryOp op, bool wide)
{
    Emitter& e = c.emitter;
    const int32_t width = wide ? 64 : 32;
    Reg accumulator(e, RAX, width);
    if (wide)
        accumulator.Load(Variable(e, c.current, 4, 64));
    else
        LoadEax(c, 4);
    ApplyBinary(e, accumulator, op, Variable(e, c.current, 6, width));
    const auto v = Argument<int16_t>(c.current, 2);
    Variable(e, c.current, 2, width).Store(accumulator);
    const bool leavesResult = op != BinaryOp::Add && op != BinaryOp::Sub && op != BinaryOp::Mul;
    if (!wide && leavesResult)
        c.LeaveVariable(v);
}

// CMPi, CMPu, CMPIi, CMPIu and CmpPtr: [v] against [w] or the constant at byte 4.
void CompileCompare(Compilation& c, bool isSigned, bool withConstant, bool pointer)
{
    Emitter& e = c.emitter;
    if (pointer)
    {
        Reg rax = R64(e, RAX);
        rax.Load(Variable(e, c.current, 2, 64));
        rax.CmpMem(Variable(e, c.current, 4, 64));
    }
    else
    {
        LoadEax(c, 2);
        Reg eax(e, RAX, 32);
        if (withConstant)
            eax.CmpImm(Argument<int32_t>(c.current, 4));
        else
            eax.CmpMem(Variable(e, c.current, 4, 32));
    }
    EmitCompareResult(e, isSigned ? Greater : Above, isSigned ? Less : Below);
}

// CMPi64, CMPu64: one 64-bit compare of the two variables.
void CompileCompare64(Compilation& c, bool isSigned)
{
    Emitter& e = c.emitter;
    R64(e, RAX).Load(Variable(e, c.current, 2, 64));
    R64(e, RAX).CmpMem(Variable(e, c.current, 4, 64));
    EmitCompareResult(e, isSigned ? Greater : Above, isSigned ? Less : Below);
}

// TZ, TNZ, TS, TNS, TP, TNP: the 32-bit value register tested, the boolean in all 32 bits.
void CompileTest(Compilation& c, JumpType condition)
{
    Emitter& e = c.emitter;
    Reg ebx(e, RBX, 32);
    ebx.CmpImm(0);
    Reg(e, RBX, 8).SetIf(condition);
    ebx.ZeroExtendByte(Reg(e, RBX, 8));
}

// NOT v: 1 when the variable's low byte is 0, else 0, in the whole 32-bit slot.
void CompileNot(Compilation& c)
{
    Emitter& e = c.emitter;
    Reg al(e, RAX, 8);
    al.Load(Variable(e, c.current, 2, 8));
    al.AndReg(al);
    al.SetIf(Zero);
    Reg(e, RAX, 32).ZeroExtendByte(al);
    Variable(e, c.current, 2, 32).Store(Reg(e, RAX, 32));
    c.LeaveVariable(Argument<int16_t>(c.current, 2));
}

// ADDIi, SUBIi, MULIi v, w, k (k at byte 8).
void CompileWithConstant(Compilation& c, uint8_t opcode)
{
    Emitter& e = c.emitter;
    Reg eax(e, RAX, 32);
    const auto k = Argument<int32_t>(c.current, 8);
    if (opcode == AngelScript::asBC_MULIi)
        eax.IMulMemImm(Variable(e, c.current, 4, 32), k);
    else
    {
        LoadEax(c, 4);
        if (opcode == AngelScript::asBC_ADDIi)
            eax.AddImm(k);
        else
            eax.SubImm(k);
    }
    Variable(e, c.current, 2, 32).Store(eax);
    c.LeaveVariable(Argument<int16_t>(c.current, 2));
}

// sbTOi, swTOi: the variable's low byte (word) sign-extended over the slot.
void CompileSignExtend(Compilation& c, int32_t fromWidth)
{
    Emitter& e = c.emitter;
    Reg(e, RAX).LoadSigned(Variable(e, c.current, 2, fromWidth));
    Variable(e, c.current, 2, 32).Store(Reg(e, RAX, 32));
}

// Increments and decrements of the value the value register points at.
void CompileStep(Compilation& c, int32_t width, bool up)
{
    Emitter& e = c.emitter;
    Mem target = Sized(Mem(e, RBX, 0), width);
    if (up)
        target.Inc();
    else
        target.Dec();
}

bool CompileBinaryFamily(Compilation& c, uint8_t opcode)
{
    struct Row
    {
        uint8_t opcode;
        BinaryOp op;
        bool wide;
    };
    static constexpr Row kRows[] = {
        {AngelScript::asBC_ADDi, BinaryOp::Add, false},
        {AngelScript::asBC_SUBi, BinaryOp::Sub, false},
        {AngelScript::asBC_MULi, BinaryOp::Mul, false},
        {AngelScript::asBC_BAND, BinaryOp::And, false},
        {AngelScript::asBC_BOR, BinaryOp::Or, false},
        {AngelScript::asBC_BXOR, BinaryOp::Xor, false},
        {AngelScript::asBC_BSLL, BinaryOp::Shl, false},
        {AngelScript::asBC_BSRL, BinaryOp::Shr, false},
        {AngelScript::asBC_BSRA, BinaryOp::Sar, false},
        {AngelScript::asBC_ADDi64, BinaryOp::Add, true},
        {AngelScript::asBC_SUBi64, BinaryOp::Sub, true},
        {AngelScript::asBC_MULi64, BinaryOp::Mul, true},
        {AngelScript::asBC_BAND64, BinaryOp::And, true},
        {AngelScript::asBC_BOR64, BinaryOp::Or, true},
        {AngelScript::asBC_BXOR64, BinaryOp::Xor, true},
        {AngelScript::asBC_BSLL64, BinaryOp::Shl, true},
        {AngelScript::asBC_BSRL64, BinaryOp::Shr, true},
        {AngelScript::asBC_BSRA64, BinaryOp::Sar, true},
    };
    for (const Row& row : kRows)
    {
        if (row.opcode == opcode)
        {
            CompileBinary(c, row.op, row.wide);
            return true;
        }
    }
    return false;
}

bool CompileOther(Compilation& c, uint8_t opcode)
{
    using namespace AngelScript;
    Emitter& e = c.emitter;
    const Mem v32 = Variable(e, c.current, 2, 32);
    const Mem v64 = Variable(e, c.current, 2, 64);
    switch (opcode)
    {
    case asBC_NOT:
        CompileNot(c);
        return true;
    case asBC_NEGi:
        Mem(v32).Neg();
        return true;
    case asBC_NEGi64:
        Mem(v64).Neg();
        return true;
    case asBC_IncVi:
        Mem(v32).Inc();
        return true;
    case asBC_DecVi:
        Mem(v32).Dec();
        return true;
    case asBC_BNOT:
        Mem(v32).Not();
        return true;
    case asBC_BNOT64:
        Mem(v64).Not();
        return true;
    case asBC_ADDIi:
    case asBC_SUBIi:
    case asBC_MULIi:
        CompileWithConstant(c, opcode);
        return true;
    case asBC_sbTOi:
        CompileSignExtend(c, 8);
        return true;
    case asBC_swTOi:
        CompileSignExtend(c, 16);
        return true;
    case asBC_ubTOi:
    case asBC_iTOb:
        Mem(v32).AndImm(0xFF);
        return true;
    case asBC_uwTOi:
    case asBC_iTOw:
        Mem(v32).AndImm(0xFFFF);
        return true;
    case asBC_INCi8:
    case asBC_DECi8:
        CompileStep(c, 8, opcode == asBC_INCi8);
        return true;
    case asBC_INCi16:
    case asBC_DECi16:
        CompileStep(c, 16, opcode == asBC_INCi16);
        return true;
    case asBC_INCi:
    case asBC_DECi:
        CompileStep(c, 32, opcode == asBC_INCi);
        return true;
    case asBC_INCi64:
    case asBC_DECi64:
        CompileStep(c, 64, opcode == asBC_INCi64);
        return true;
    case asBC_DIVi:
    case asBC_MODi:
        CompileDivision(c, true, false, opcode == asBC_MODi);
        return true;
    case asBC_DIVu:
    case asBC_MODu:
        CompileDivision(c, false, false, opcode == asBC_MODu);
        return true;
    case asBC_DIVi64:
    case asBC_MODi64:
        CompileDivision(c, true, true, opcode == asBC_MODi64);
        return true;
    case asBC_DIVu64:
    case asBC_MODu64:
        CompileDivision(c, false, true, opcode == asBC_MODu64);
        return true;
    case asBC_CMPi:
        CompileCompare(c, true, false, false);
        return true;
    case asBC_CMPu:
        CompileCompare(c, false, false, false);
        return true;
    case asBC_CMPIi:
        CompileCompare(c, true, true, false);
        return true;
    case asBC_CMPIu:
        CompileCompare(c, false, true, false);
        return true;
    case asBC_CmpPtr:
        CompileCompare(c, false, false, true);
        return true;
    case asBC_CMPi64:
    case asBC_CMPu64:
        CompileCompare64(c, opcode == asBC_CMPi64);
        return true;
    case asBC_TZ:
        CompileTest(c, Zero);
        return true;
    case asBC_TNZ:
        CompileTest(c, NotZero);
        return true;
    case asBC_TS:
        CompileTest(c, Less);
        return true;
    case asBC_TNS:
        CompileTest(c, NotLess);
        return true;
    case asBC_TP:
        CompileTest(c, Greater);
        return true;
    case asBC_TNP:
        CompileTest(c, NotGreater);
        return true;
    case asBC_POWi:
    case asBC_POWu:
        CompilePower(c, opcode == asBC_POWi, false);
        return true;
    case asBC_POWi64:
    case asBC_POWu64:
        CompilePower(c, opcode == asBC_POWi64, true);
        return true;
    default:
        return false;
    }
}

} // namespace jitintegerops

void EmitPowerOverflowExit(asCJITCompiler::Compilation& c)
{
    Emitter& e = c.emitter;
    Reg cl(e, RCX, 8);
    cl.Load(Sized(Mem(e, RSP, jitintegerops::kOverflowFlagSlot), 8));
    cl.AndReg(cl);
    asCJITCompiler::EmitReturnToVmIf(c, NotZero);
}

void EmitCompareResult(Emitter& e, JumpType greater, JumpType less)
{
    Reg(e, RAX, 8).SetIf(greater);
    Reg(e, RBX, 8).SetIf(less);
    e.Begin();
    e.Put8(0x28); // sub al, bl
    e.Put8(0xD8);
    e.Put8(0x0F); // movsx ebx, al
    e.Put8(0xBE);
    e.Put8(0xD8);
}

bool CompileIntegerOp(asCJITCompiler::Compilation& c)
{
    using namespace jitintegerops;
    const uint8_t opcode = Opcode(c.current);
    return CompileBinaryFamily(c, opcode) || CompileOther(c, opcode);
}

} // namespace Mirren::AngelScriptEngine::JIT
