// Compiled code of the instructions that only move data: pushes (a run of them lowers R13 once),
// pops, and copies between variables, the value register and global memory. Variable v lives at
// [R12 - 4v]; RBX is the value register.
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"

#include <cstring>

namespace Mirren::AngelScriptEngine::JIT
{

using namespace assembler;

namespace
{

template <typename T>
T Argument(const asDWORD* bc, size_t byteOffset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(bc) + byteOffset, sizeof value);
    return value;
}

Mem Variable(Emitter& e, const asDWORD* bc, size_t byteOffset, int32_t width)
{
    return Sized(Mem(e, R12, -4 * Argument<int16_t>(bc, byteOffset)), width);
}

Mem Global(Emitter& e, const asDWORD* bc, int32_t width)
{
    return Sized(Mem(e, Argument<uint64_t>(bc, 4)), width);
}

// The slot of the next push of the run, starting the run when none is open.
Mem PushSlot(asCJITCompiler::Compilation& c, int32_t bytes)
{
    Emitter& e = c.emitter;
    if (c.pushRemainder == 0)
    {
        c.pushRemainder = jitPushRunBytes(c.current, c.byteCodeEnd);
        R64(e, R13).SubImm(c.pushRemainder);
    }
    c.pushRemainder -= bytes;
    return Sized(Mem(e, R13, c.pushRemainder), bytes * 8);
}

bool CompilePush(asCJITCompiler::Compilation& c, uint8_t opcode)
{
    Emitter& e = c.emitter;
    const asDWORD* const bc = c.current;
    switch (opcode)
    {
    case AngelScript::asBC_PshC4:
    case AngelScript::asBC_TYPEID:
        PushSlot(c, 4).StoreImm(Argument<int32_t>(bc, 4));
        return true;
    case AngelScript::asBC_PshV4:
        Reg(e, RAX, 32).Load(Variable(e, bc, 2, 32));
        PushSlot(c, 4).Store(Reg(e, RAX, 32));
        return true;
    case AngelScript::asBC_PshG4:
        Reg(e, RAX, 32).Load(Global(e, bc, 32));
        PushSlot(c, 4).Store(Reg(e, RAX, 32));
        return true;
    case AngelScript::asBC_PSF:
        R64(e, RAX).Lea(Variable(e, bc, 2, 64));
        PushSlot(c, 8).Store(R64(e, RAX));
        return true;
    case AngelScript::asBC_PshVPtr:
    case AngelScript::asBC_PshV8:
        R64(e, RAX).Load(Variable(e, bc, 2, 64));
        PushSlot(c, 8).Store(R64(e, RAX));
        return true;
    case AngelScript::asBC_PshGPtr:
        R64(e, RAX).Load(Global(e, bc, 64));
        PushSlot(c, 8).Store(R64(e, RAX));
        return true;
    case AngelScript::asBC_PshC8:
    case AngelScript::asBC_OBJTYPE:
    case AngelScript::asBC_PGA:
    case AngelScript::asBC_FuncPtr:
        PushSlot(c, 8).StoreImm64(Argument<int64_t>(bc, 4));
        return true;
    case AngelScript::asBC_VAR:
        PushSlot(c, 8).StoreImm64(Argument<int16_t>(bc, 2));
        return true;
    case AngelScript::asBC_PshRPtr:
        PushSlot(c, 8).Store(R64(e, RBX));
        return true;
    case AngelScript::asBC_PshNull:
        PushSlot(c, 8).StoreImm64(0);
        return true;
    default:
        return false;
    }
}

} // namespace

bool asCJITCompiler::CompileMove(Compilation& c)
{
    Emitter& e = c.emitter;
    const asDWORD* const bc = c.current;
    const auto opcode = *reinterpret_cast<const uint8_t*>(bc);
    if (CompilePush(c, opcode))
        return true;
    c.pushRemainder = 0;
    switch (opcode)
    {
    case AngelScript::asBC_PopPtr:
        R64(e, R13).AddImm(8);
        return true;
    case AngelScript::asBC_PopRPtr:
        R64(e, RBX).Load(Sized(Mem(e, R13, 0), 64));
        R64(e, R13).AddImm(8);
        return true;
    case AngelScript::asBC_SetV4:
        Variable(e, bc, 2, 32).StoreImm(Argument<int32_t>(bc, 4));
        return true;
    case AngelScript::asBC_SetV8:
        Variable(e, bc, 2, 64).StoreImm64(Argument<int64_t>(bc, 4));
        return true;
    case AngelScript::asBC_ClrVPtr:
        Variable(e, bc, 2, 64).StoreImm64(0);
        return true;
    case AngelScript::asBC_CpyVtoV4:
        Variable(e, bc, 2, 32).CopyFrom(Variable(e, bc, 4, 32), Reg(e, RAX, 32));
        return true;
    case AngelScript::asBC_CpyVtoV8:
        Variable(e, bc, 2, 64).CopyFrom(Variable(e, bc, 4, 64), R64(e, RAX));
        return true;
    case AngelScript::asBC_CpyVtoR4:
        Reg(e, RBX, 32).Load(Variable(e, bc, 2, 32));
        return true;
    case AngelScript::asBC_CpyVtoR8:
        R64(e, RBX).Load(Variable(e, bc, 2, 64));
        return true;
    case AngelScript::asBC_CpyRtoV4:
        Variable(e, bc, 2, 32).Store(Reg(e, RBX, 32));
        return true;
    case AngelScript::asBC_CpyRtoV8:
        Variable(e, bc, 2, 64).Store(R64(e, RBX));
        return true;
    case AngelScript::asBC_CpyVtoG4:
        Global(e, bc, 32).CopyFrom(Variable(e, bc, 2, 32), Reg(e, RAX, 32));
        return true;
    case AngelScript::asBC_CpyGtoV4:
        Variable(e, bc, 2, 32).CopyFrom(Global(e, bc, 32), Reg(e, RAX, 32));
        return true;
    case AngelScript::asBC_SetG4:
        Global(e, bc, 32).StoreImm(Argument<int32_t>(bc, 12));
        return true;
    case AngelScript::asBC_LDG:
        R64(e, RBX).MovImm(Argument<uint64_t>(bc, 4));
        return true;
    case AngelScript::asBC_LDV:
        R64(e, RBX).Lea(Variable(e, bc, 2, 64));
        return true;
    default:
        return false;
    }
}

} // namespace Mirren::AngelScriptEngine::JIT
