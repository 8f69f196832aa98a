// Compiled code of the instructions that move data through pointers: reads and writes through
// the value register, the stack references that VAR prepared, the object pointers with their
// null tests, and the block copy COPY. A null pointer resumes the interpreter at the instruction,
// which raises the script's exception itself.
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"

#include <cstring>

namespace Mirren::AngelScriptEngine::JIT
{

using namespace assembler;

namespace jitpointermoves
{

// Copies up to this many bytes inline; more through memcpy.
constexpr int32_t kInlineCopyBytes = 128;
// Inline copies of more steps than this loop instead of repeating the string move.
constexpr int32_t kUnrolledCopySteps = 4;
constexpr uint32_t kRoomForCopy = 128;

Mem StackTop(Emitter& e)
{
    return Sized(Mem(e, R13, 0), 64);
}

// movzx eax, byte or word [source].
void LoadZeroExtended(Emitter& e, Mem source, int32_t width)
{
    e.BeginMem(source);
    e.MemOp(source, 0, true, RAX, {0x0F, width == 8 ? uint8_t(0xB6) : uint8_t(0xB7)});
}

// The pointer in reg is tested; a null one resumes the interpreter at the current instruction.
void ReturnToVmIfNull(asCJITCompiler::Compilation& c, uint8_t reg)
{
    Emitter& e = c.emitter;
    R64(e, reg).AndReg(R64(e, reg));
    uint8_t* const notNull = e.PrepJumpShort(NotZero);
    asCJITCompiler::EmitReturnToVm(c, c.current, false);
    e.EndJumpShort(notNull);
}

// Writes (WRTV*) and reads (RDR*) through the pointer in RBX.
bool CompileValueRegisterAccess(asCJITCompiler::Compilation& c, uint8_t opcode)
{
    Emitter& e = c.emitter;
    const asDWORD* const bc = c.current;
    const auto v = Argument<int16_t>(bc, 2);
    const Mem target = Mem(e, RBX, 0);
    switch (opcode)
    {
    case AngelScript::asBC_WRTV1:
    case AngelScript::asBC_WRTV2:
    case AngelScript::asBC_WRTV4:
    {
        const int32_t width = opcode == AngelScript::asBC_WRTV1   ? 8
                              : opcode == AngelScript::asBC_WRTV2 ? 16
                                                                   : 32;
        if (!c.VariableInEax(v))
            Reg(e, RAX, 32).Load(Variable(e, bc, 2, 32));
        Sized(target, width).Store(Reg(e, RAX, width));
        c.LeaveVariable(v);
        return true;
    }
    case AngelScript::asBC_WRTV8:
        Sized(target, 64).CopyFrom(Variable(e, bc, 2, 64), R64(e, RAX));
        return true;
    case AngelScript::asBC_RDR1:
    case AngelScript::asBC_RDR2:
        LoadZeroExtended(e, target, opcode == AngelScript::asBC_RDR1 ? 8 : 16);
        Variable(e, bc, 2, 32).Store(Reg(e, RAX, 32));
        c.LeaveVariable(v);
        return true;
    case AngelScript::asBC_RDR4:
        Reg(e, RAX, 32).Load(Sized(target, 32));
        Variable(e, bc, 2, 32).Store(Reg(e, RAX, 32));
        c.LeaveVariable(v);
        return true;
    case AngelScript::asBC_RDR8:
        Variable(e, bc, 2, 64).CopyFrom(Sized(target, 64), R64(e, RAX));
        return true;
    default:
        return false;
    }
}

// GETREF, GETOBJREF and GETOBJ: the stack slot n words above the top holds a variable offset
// (pushed by VAR); it becomes the variable's address, the pointer in the variable, or that
// pointer with the variable cleared.
bool CompileStackReference(asCJITCompiler::Compilation& c, uint8_t opcode)
{
    Emitter& e = c.emitter;
    if (opcode != AngelScript::asBC_GETREF && opcode != AngelScript::asBC_GETOBJREF &&
        opcode != AngelScript::asBC_GETOBJ)
        return false;
    const int32_t n = Argument<uint16_t>(c.current, 2);
    Mem slot = Sized(Mem(e, RAX, 0), 64);
    R64(e, RAX).Lea(Mem(e, R13, 4 * n));
    const uint8_t offset = opcode == AngelScript::asBC_GETOBJ ? RDX : RCX;
    R64(e, offset).Load(slot);
    R64(e, offset).Neg();
    const Mem variable = Sized(Mem(e, R12, 0).Indexed(R64(e, offset).Scaled(4)), 64);
    if (opcode == AngelScript::asBC_GETREF)
    {
        R64(e, RCX).Lea(variable);
        slot.Store(R64(e, RCX));
    }
    else if (opcode == AngelScript::asBC_GETOBJREF)
    {
        R64(e, RDX).Load(variable);
        slot.Store(R64(e, RDX));
    }
    else
    {
        R64(e, RCX).Lea(variable);
        R64(e, RDX).Load(Sized(Mem(e, RCX, 0), 64));
        slot.Store(R64(e, RDX));
        R64(e, RDX).XorReg(R64(e, RDX));
        Sized(Mem(e, RCX, 0), 64).Store(R64(e, RDX));
    }
    return true;
}

// RDSPtr, ADDSi, LoadThisR, LoadRObjR and LoadVObjR: object pointers from the stack or a
// variable, null-tested, into the stack top or the value register.
bool CompileObjectPointer(asCJITCompiler::Compilation& c, uint8_t opcode)
{
    Emitter& e = c.emitter;
    const asDWORD* const bc = c.current;
    switch (opcode)
    {
    case AngelScript::asBC_RDSPtr:
    case AngelScript::asBC_ADDSi:
        if (!c.StackTopInRax())
            R64(e, RAX).Load(StackTop(e));
        ReturnToVmIfNull(c, RAX);
        if (opcode == AngelScript::asBC_RDSPtr)
            R64(e, RAX).Load(Sized(Mem(e, RAX, 0), 64));
        else
            R64(e, RAX).AddImm(Argument<int16_t>(bc, 2));
        StackTop(e).Store(R64(e, RAX));
        c.LeaveStackTop();
        return true;
    case AngelScript::asBC_LoadThisR:
    {
        R64(e, RBX).Load(Sized(Mem(e, R12, 0), 64));
        ReturnToVmIfNull(c, RBX);
        const int32_t offset = Argument<int16_t>(bc, 2);
        if (offset > 0)
            R64(e, RBX).AddImm(offset);
        else
            R64(e, RBX).SubImm(-offset);
        return true;
    }
    case AngelScript::asBC_LoadRObjR:
        R64(e, RBX).Load(Variable(e, bc, 2, 64));
        ReturnToVmIfNull(c, RBX);
        R64(e, RBX).AddImm(Argument<int16_t>(bc, 4));
        return true;
    case AngelScript::asBC_LoadVObjR:
        R64(e, RBX).Lea(Variable(e, bc, 2, 64).Plus(Argument<int16_t>(bc, 4)));
        return true;
    default:
        return false;
    }
}

// RSI <- source (RDX), RDI <- destination (RAX), count string moves of step bytes, both restored
// after (RDX and RAX keep their old values meanwhile).
void CopyByStringMoves(Emitter& e, int32_t bytes)
{
    R64(e, RDX).Exchange(R64(e, RSI));
    R64(e, RAX).Exchange(R64(e, RDI));
    const int step = bytes % 8 == 0 ? 8 : 4;
    const int32_t count = bytes / step;
    e.SetStringDirection(true);
    if (count > kUnrolledCopySteps)
    {
        Reg(e, RCX, 32).MovImm(static_cast<uint32_t>(count));
        const uint8_t* const move = e.cur;
        e.StringCopy(step);
        e.Loop(Jump, move);
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
            e.StringCopy(step);
    }
    R64(e, RSI).Copy(R64(e, RDX));
    R64(e, RDI).Copy(R64(e, RAX));
}

// COPY n: n words from the object the second stack entry points to into the one the top points
// to; the top is popped and the destination replaces the source. Either pointer null: the stack
// is left as it was and the interpreter resumes at the COPY.
void CompileCopy(asCJITCompiler::Compilation& c)
{
    Emitter& e = c.emitter;
    const int32_t bytes = 4 * Argument<uint16_t>(c.current, 2);
    if (!c.StackTopInRax())
        R64(e, RAX).Load(StackTop(e));
    R64(e, R13).AddImm(8);
    uint8_t* failures[2];
    if (bytes > kInlineCopyBytes)
    {
        R64(e, RDX).Load(StackTop(e));
        R64(e, RAX).AndReg(R64(e, RAX));
        failures[0] = e.PrepJumpShort(Zero);
        R64(e, RDX).AndReg(R64(e, RDX));
        failures[1] = e.PrepJumpShort(Zero);
        StackTop(e).Store(R64(e, RAX));
        e.CallCdecl(reinterpret_cast<const void*>(&std::memcpy), "rrc",
                    {R64(e, RAX), R64(e, RDX), bytes});
    }
    else
    {
        R64(e, RAX).AndReg(R64(e, RAX));
        failures[0] = e.PrepJumpShort(Zero);
        R64(e, RDX).Load(StackTop(e));
        R64(e, RDX).AndReg(R64(e, RDX));
        failures[1] = e.PrepJumpShort(Zero);
        StackTop(e).Store(R64(e, RAX));
        if (bytes == 4 || bytes == 8)
        {
            Reg(e, RCX, bytes * 8).Load(Sized(Mem(e, RDX, 0), bytes * 8));
            Sized(Mem(e, RAX, 0), bytes * 8).Store(Reg(e, RCX, bytes * 8));
        }
        else if (bytes > 0)
            CopyByStringMoves(e, bytes);
    }
    uint8_t* const done = e.PrepJumpShort(Jump);
    for (uint8_t* failure : failures)
        e.EndJumpShort(failure);
    R64(e, R13).SubImm(8);
    asCJITCompiler::EmitReturnToVm(c, c.current, false);
    e.EndJumpShort(done);
}

} // namespace jitpointermoves

bool asCJITCompiler::CompilePointerMove(Compilation& c)
{
    using namespace jitpointermoves;
    const uint8_t opcode = Opcode(c.current);
    c.pushRemainder = 0;
    if (opcode == AngelScript::asBC_COPY)
    {
        EnsureRoom(c, kRoomForCopy);
        CompileCopy(c);
        return true;
    }
    return CompileValueRegisterAccess(c, opcode) || CompileStackReference(c, opcode) ||
           CompileObjectPointer(c, opcode);
}

} // namespace Mirren::AngelScriptEngine::JIT
