// Compiled code of the instructions that only move data: pushes (a run of them lowers R13 once),
// pops, and copies between variables, the value register, the object register and global
// memory. Variable v lives at [R12 - 4v]; RBX is the value register; RBP the register record.
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"

namespace Mirren::AngelScriptEngine::JIT
{

using namespace assembler;

namespace jitmoves
{

// Register record fields of the object register and its type.
constexpr int32_t kObjectRegister = 32;
constexpr int32_t kObjectType = 40;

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
        c.pushRemainder = jitPushRunBytes(c.current, c.RunEnd(c.current));
        R64(e, R13).SubImm(c.pushRemainder);
    }
    c.pushRemainder -= bytes;
    return Sized(Mem(e, R13, c.pushRemainder), bytes * 8);
}

// Stores RAX (or EAX) as the next push. An 8-byte push that lands at [R13] leaves the stack top
// in RAX; a 4-byte one does not (RAX's upper half is not the word above it).
void PushRax(asCJITCompiler::Compilation& c, int32_t bytes)
{
    Emitter& e = c.emitter;
    PushSlot(c, bytes).Store(Reg(e, RAX, bytes * 8));
    if (c.pushRemainder == 0 && bytes == 8)
        c.LeaveStackTop();
}

// EAX <- the 32-bit variable at byteOffset, unless the previous instruction left it there.
void LoadVariableToEax(asCJITCompiler::Compilation& c, size_t byteOffset)
{
    Emitter& e = c.emitter;
    if (!c.VariableInEax(Argument<int16_t>(c.current, byteOffset)))
        Reg(e, RAX, 32).Load(Variable(e, c.current, byteOffset, 32));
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
        LoadVariableToEax(c, 2);
        PushRax(c, 4);
        return true;
    case AngelScript::asBC_PshG4:
        Reg(e, RAX, 32).Load(Global(e, bc, 32));
        PushRax(c, 4);
        return true;
    case AngelScript::asBC_PSF:
        R64(e, RAX).Lea(Variable(e, bc, 2, 64));
        PushRax(c, 8);
        return true;
    case AngelScript::asBC_PshVPtr:
        R64(e, RAX).Load(Variable(e, bc, 2, 64));
        PushRax(c, 8);
        return true;
    case AngelScript::asBC_PshV8:
        R64(e, RAX).Load(Variable(e, bc, 2, 64));
        PushSlot(c, 8).Store(R64(e, RAX));
        return true;
    case AngelScript::asBC_PshGPtr:
        R64(e, RAX).Load(Global(e, bc, 64));
        PushRax(c, 8);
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
        R64(e, RAX).XorReg(R64(e, RAX));
        PushRax(c, 8);
        return true;
    default:
        return false;
    }
}

// The object register and its type (LOADOBJ, STOREOBJ).
bool CompileObjectRegisterMove(asCJITCompiler::Compilation& c, uint8_t opcode)
{
    Emitter& e = c.emitter;
    const asDWORD* const bc = c.current;
    Mem objectRegister = Sized(Mem(e, RBP, kObjectRegister), 64);
    switch (opcode)
    {
    case AngelScript::asBC_LOADOBJ:
        R64(e, RAX).Load(Variable(e, bc, 2, 64));
        R64(e, RCX).XorReg(R64(e, RCX));
        Sized(Mem(e, RBP, kObjectType), 64).Store(R64(e, RCX));
        objectRegister.Store(R64(e, RAX));
        Variable(e, bc, 2, 64).Store(R64(e, RCX));
        return true;
    case AngelScript::asBC_STOREOBJ:
        R64(e, RCX).XorReg(R64(e, RCX));
        R64(e, RAX).Load(objectRegister);
        Variable(e, bc, 2, 64).Store(R64(e, RAX));
        objectRegister.Store(R64(e, RCX));
        return true;
    default:
        return false;
    }
}

} // namespace jitmoves

bool asCJITCompiler::CompileMove(Compilation& c)
{
    using namespace jitmoves;
    Emitter& e = c.emitter;
    const asDWORD* const bc = c.current;
    const uint8_t opcode = Opcode(bc);
    if (CompilePush(c, opcode))
        return true;
    c.pushRemainder = 0;
    if (CompileObjectRegisterMove(c, opcode))
        return true;
    switch (opcode)
    {
    case AngelScript::asBC_PopPtr:
        R64(e, R13).AddImm(8);
        return true;
    case AngelScript::asBC_PopRPtr:
        R64(e, RBX).Load(Sized(Mem(e, R13, 0), 64));
        R64(e, R13).AddImm(8);
        return true;
    case AngelScript::asBC_SwapPtr:
    {
        if (!c.StackTopInRax())
            R64(e, RAX).Load(Sized(Mem(e, R13, 0), 64));
        R64(e, RAX).ExchangeMem(Sized(Mem(e, R13, 8), 64));
        Sized(Mem(e, R13, 0), 64).Store(R64(e, RAX));
        c.LeaveStackTop();
        return true;
    }
    // The interpreter writes the whole 32-bit slot for the byte and word forms as well; their
    // argument holds the value zero-extended.
    case AngelScript::asBC_SetV4:
    case AngelScript::asBC_SetV1:
    case AngelScript::asBC_SetV2:
        Variable(e, bc, 2, 32).StoreImm(Argument<int32_t>(bc, 4));
        return true;
    case AngelScript::asBC_SetV8:
        Variable(e, bc, 2, 64).StoreImm64(Argument<int64_t>(bc, 4));
        return true;
    case AngelScript::asBC_ClrVPtr:
        Variable(e, bc, 2, 64).StoreImm64(0);
        return true;
    case AngelScript::asBC_CpyVtoV4:
        LoadVariableToEax(c, 4);
        Variable(e, bc, 2, 32).Store(Reg(e, RAX, 32));
        return true;
    case AngelScript::asBC_CpyVtoV8:
        // A double the previous instruction left in XMM0 is stored from there, and stays.
        if (c.DoubleVariableInXmm0(Argument<int16_t>(bc, 4)))
        {
            Variable(e, bc, 2, 64).AsDouble().Store(Reg(e, XMM0));
            c.LeaveDoubleVariable(Argument<int16_t>(bc, 2));
            return true;
        }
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
        LoadVariableToEax(c, 2);
        Global(e, bc, 32).Store(Reg(e, RAX, 32));
        c.LeaveVariable(Argument<int16_t>(bc, 2));
        return true;
    case AngelScript::asBC_CpyGtoV4:
        Variable(e, bc, 2, 32).CopyFrom(Global(e, bc, 32), Reg(e, RAX, 32));
        c.LeaveVariable(Argument<int16_t>(bc, 2));
        return true;
    case AngelScript::asBC_LdGRdR4:
        R64(e, RBX).MovImm(Argument<uint64_t>(bc, 4));
        Reg(e, RAX, 32).Load(Sized(Mem(e, RBX, 0), 32));
        Variable(e, bc, 2, 32).Store(Reg(e, RAX, 32));
        c.LeaveVariable(Argument<int16_t>(bc, 2));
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
