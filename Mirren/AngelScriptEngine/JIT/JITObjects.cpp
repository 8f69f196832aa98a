// Object and handle instructions of compiled script code: ALLOC and FREE, the handle copies
// REFCPY and RefCpyV with their reference counting, the null tests, the handle cast and the
// initialisation-list buffer. Types are read at compile time from the engine's type object; the
// add-reference, release and constructor calls go through the native call emitter, allocation,
// freeing and casting through the runtime helpers. Every instruction either completes or leaves
// the interpreter a state it can go on from: no way out is taken half-way through one.
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"

#include "Mirren/AngelScriptEngine/JIT/JITEngineFields.h"
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"
#include "Mirren/AngelScriptEngine/JIT/NativeCall.h"

#include <as_context.h>
#include <as_objecttype.h>
#include <as_scriptengine.h>
#include <as_scriptfunction.h>

#include <vector>

namespace Mirren::AngelScriptEngine::JIT
{

namespace jitobjects
{

using namespace assembler;
using AngelScript::asCObjectType;

constexpr uint32_t kRoomForObjectCall = 512;
constexpr uint32_t kRoomForFree = 128;

// Frame slots of these instructions: the handle and its destination across REFCPY's calls, the
// new object across ALLOC's constructor.
constexpr int32_t kHandleSlot = 0;
constexpr int32_t kDestinationSlot = 8;
constexpr int32_t kNewObjectSlot = 16;

using namespace displacements;

// The add-reference and release calls: no null test (the handle was tested), no result, methods
// the direct path does not take through the engine's object-method routine, and, as the
// interpreter calls them, no running-function record and no suspend test, so that the emitter
// writes no way out between the calls of one instruction.
constexpr uint32_t kReferenceCallOptions =
    SystemCallEmitter::kNoNativeTracking | SystemCallEmitter::kNoNullTest |
    SystemCallEmitter::kNoSuspendTest | SystemCallEmitter::kNoResult |
    SystemCallEmitter::kEngineObjectCall;

Mem Slot(Emitter& e, uint8_t base, int32_t displacement, int32_t width = 64)
{
    return Sized(Mem(e, base, displacement), width);
}

asCObjectType* TypeArgument(const asDWORD* bc)
{
    return reinterpret_cast<asCObjectType*>(Argument<AngelScript::asPWORD>(bc, 4));
}

AngelScript::asIScriptFunction* FunctionOf(asCObjectType* type, int id)
{
    return id == 0 ? nullptr : type->GetEngine()->GetFunctionById(id);
}

// The interpreter's program, stack and (when withFrame) frame pointers at this instruction.
void StorePosition(asCJITCompiler::Compilation& c, bool withFrame)
{
    Emitter& e = c.emitter;
    Slot(e, RBP, kProgramPointer)
        .StoreImm64(static_cast<int64_t>(reinterpret_cast<uintptr_t>(c.current)));
    Slot(e, RBP, kStackPointer).Store(R64(e, R13));
    if (withFrame)
        Slot(e, RBP, kStackFramePointer).Store(R64(e, R12));
}

// After the reference calls of an instruction that has completed: a suspension the application
// asked for meanwhile stops the script after the instruction, as the native call emitter's
// leave sequence would after each call.
void EmitSuspendTestAfter(asCJITCompiler::Compilation& c)
{
    if (c.options & asCJITCompiler::kOptionLightRefCalls)
        return;
    Emitter& e = c.emitter;
    Reg(e, RCX, 8).Load(Slot(e, RBP, kDoProcessSuspend, 8));
    Reg(e, RCX, 8).AndReg(Reg(e, RCX, 8));
    uint8_t* const nothingAsked = e.PrepJumpLong(Zero);
    R64(e, RAX).Load(Slot(e, RBP, kContext));
    Reg(e, RCX, 8).Load(Slot(e, RAX, kContextDoSuspend, 8));
    Reg(e, RCX, 8).AndReg(Reg(e, RCX, 8));
    uint8_t* const noSuspend = e.PrepJumpLong(Zero);
    Slot(e, RAX, kContextStatus, 32).StoreImm(AngelScript::asEXECUTION_SUSPENDED);
    asCJITCompiler::ExitToVm(c, Jump, true);
    e.EndJumpLong(noSuspend);
    e.EndJumpLong(nothingAsked);
    c.interpreterHolds = false;
}

// The way out handed to the emitter for ALLOC's constructor: a null object resumes the
// interpreter at the ALLOC (nothing was changed yet); a stop after the constructor (an
// exception, a suspension) first completes the ALLOC, as the interpreter does, before leaving.
struct ConstructorExits
{
    asCJITCompiler::Compilation* compilation;
    std::vector<uint8_t*> afterCall;

    static void Take(void* owner, JumpType type, bool resumeAfter)
    {
        auto& exits = *static_cast<ConstructorExits*>(owner);
        if (!resumeAfter)
            asCJITCompiler::ExitToVm(*exits.compilation, type, false);
        else
            exits.afterCall.push_back(exits.compilation->emitter.PrepJumpLong(type));
    }
};

// Pops the address of the variable that receives the new object (in RAX) and stores it there
// when the address is not null.
void EmitStoreNewObject(Emitter& e)
{
    R64(e, RCX).Load(Slot(e, R13, 0));
    R64(e, R13).AddImm(8);
    R64(e, RCX).AndReg(R64(e, RCX));
    uint8_t* const noTarget = e.PrepJumpShort(Zero);
    Slot(e, RCX, 0).Store(R64(e, RAX));
    e.EndJumpShort(noTarget);
}

// ALLOC's completion after its constructor stopped the script: on an exception the object was
// never made, so its memory is freed and the receiving variable cleared; otherwise (suspended)
// it is stored. Then the interpreter goes on after the ALLOC.
void EmitConstructorStop(asCJITCompiler::Compilation& c, const ConstructorExits& exits,
                         AngelScript::asIScriptEngine* engine)
{
    Emitter& e = c.emitter;
    uint8_t* const skip = e.PrepJumpLong(Jump);
    for (uint8_t* const jump : exits.afterCall)
        e.EndJumpLong(jump);
    R64(e, RAX).Load(Slot(e, RSP, kNewObjectSlot));
    R64(e, RDX).Load(Slot(e, RBP, kContext));
    Reg(e, RDX, 32).Load(Slot(e, RDX, kContextStatus, 32));
    Reg(e, RDX, 32).CmpImm(AngelScript::asEXECUTION_EXCEPTION);
    uint8_t* const notException = e.PrepJumpLong(NotZero);
    R64(e, RCX).Load(Slot(e, R13, 0));
    R64(e, R13).AddImm(8);
    R64(e, RCX).AndReg(R64(e, RCX));
    uint8_t* const noTarget = e.PrepJumpShort(Zero);
    Slot(e, RCX, 0).StoreImm64(0);
    e.EndJumpShort(noTarget);
    e.CallCdecl(reinterpret_cast<const void*>(&jitFree), "pr",
                {static_cast<const void*>(engine), R64(e, RAX)});
    uint8_t* const leave = e.PrepJumpLong(Jump);
    e.EndJumpLong(notException);
    EmitStoreNewObject(e);
    e.EndJumpLong(leave);
    asCJITCompiler::ExitToVm(c, Jump, true);
    e.EndJumpLong(skip);
    c.interpreterHolds = false;
}

} // namespace jitobjects

bool asCJITCompiler::CompileAllocation(Compilation& c)
{
    using namespace jitobjects;
    Emitter& e = c.emitter;
    asCObjectType* const type = TypeArgument(c.current);
    AngelScript::asIScriptEngine* const engine = type->GetEngine();
    AngelScript::asIScriptFunction* const constructor =
        FunctionOf(type, Argument<int32_t>(c.current, 12));
    c.pushRemainder = 0;
    if (type->flags & AngelScript::asOBJ_SCRIPT_OBJECT)
    {
        // A script object is always made by a script constructor.
        if (!constructor)
            return false;
        // The helper makes the object, hands it to its variable and pushes it for the
        // constructor, with the program pointer moved past the ALLOC; the constructor is then
        // called as a script function.
        StorePosition(c, true);
        e.CallCdecl(reinterpret_cast<const void*>(&jitAllocScriptObject), "pppr",
                    {static_cast<const void*>(type), static_cast<const void*>(constructor),
                     static_cast<const void*>(engine), R64(e, RBP)});
        EmitScriptCall(c, constructor, c.Next(c.current), false);
        return true;
    }
    e.CallCdecl(reinterpret_cast<const void*>(&jitAllocObject), "pp",
                {static_cast<const void*>(engine), static_cast<const void*>(type)});
    if (!constructor)
    {
        EmitStoreNewObject(e);
        return true;
    }
    Slot(e, RSP, kNewObjectSlot).Store(R64(e, RAX));
    R64(e, RCX).Copy(R64(e, RAX));
    ConstructorExits exits{&c, {}};
    SystemCallEmitter emitter(e, &c.current, NativeCallOptions(c.options), &ConstructorExits::Take,
                              &exits);
    emitter.EmitCall(constructor, R64(e, RCX));
    R64(e, RAX).Load(Slot(e, RSP, kNewObjectSlot));
    EmitStoreNewObject(e);
    if (!exits.afterCall.empty())
        EmitConstructorStop(c, exits, engine);
    return true;
}

namespace jitobjects
{

void CompileFree(asCJITCompiler::Compilation& c)
{
    Emitter& e = c.emitter;
    asCObjectType* const type = TypeArgument(c.current);
    const Mem variable = Variable(e, c.current, 2, 64);
    const AngelScript::asDWORD flags = type->flags;
    const bool isReference = (flags & AngelScript::asOBJ_REF) != 0;
    AngelScript::asIScriptFunction* const release =
        isReference ? FunctionOf(type, type->beh.release) : nullptr;
    // A reference without a release behaviour (an uncounted one) only loses the handle.
    if (isReference && !release)
    {
        Mem(variable).StoreImm64(0);
        return;
    }
    R64(e, RDX).Load(variable);
    R64(e, RDX).AndReg(R64(e, RDX));
    uint8_t* const isNull = e.PrepJumpLong(Zero);
    AngelScript::asIScriptFunction* const destructor =
        isReference ? nullptr : FunctionOf(type, type->beh.destruct);
    if (release)
    {
        SystemCallEmitter emitter(e, &c.current, asCJITCompiler::NativeCallOptions(c.options),
                                  &asCJITCompiler::ExitToVmOf, &c);
        emitter.EmitCall(release, R64(e, RDX), kReferenceCallOptions);
    }
    else if (destructor)
    {
        StorePosition(c, false);
        e.CallCdecl(reinterpret_cast<const void*>(&jitDestroyAndFree), "prp",
                    {static_cast<const void*>(type->GetEngine()), R64(e, RDX),
                     static_cast<const void*>(destructor)});
    }
    else if (flags & AngelScript::asOBJ_LIST_PATTERN)
    {
        StorePosition(c, false);
        e.CallCdecl(reinterpret_cast<const void*>(&jitFreeList), "ppr",
                    {static_cast<const void*>(type->GetEngine()), static_cast<const void*>(type),
                     R64(e, RDX)});
    }
    else
    {
        if (!(c.options & asCJITCompiler::kOptionBareFree))
            StorePosition(c, false);
        e.CallCdecl(reinterpret_cast<const void*>(&jitFree), "pr",
                    {static_cast<const void*>(type->GetEngine()), R64(e, RDX)});
    }
    Mem(variable).StoreImm64(0);
    if (release)
        EmitSuspendTestAfter(c);
    e.EndJumpLong(isNull);
}

void CompileHandleCopy(asCJITCompiler::Compilation& c)
{
    Emitter& e = c.emitter;
    const bool toVariable = Opcode(c.current) == AngelScript::asBC_RefCpyV;
    asCObjectType* const type = TypeArgument(c.current);
    // The destination's address into RAX; REFCPY pops it.
    const auto loadDestination = [&] {
        if (toVariable)
            R64(e, RAX).Lea(Variable(e, c.current, 2, 64));
        else
        {
            R64(e, RAX).Load(Slot(e, R13, 0));
            R64(e, R13).AddImm(8);
        }
    };
    if (type->flags & (AngelScript::asOBJ_NOCOUNT | AngelScript::asOBJ_VALUE))
    {
        loadDestination();
        R64(e, RCX).Load(Slot(e, R13, 0));
        Slot(e, RAX, 0).Store(R64(e, RCX));
        return;
    }
    loadDestination();
    Slot(e, RBP, kProgramPointer)
        .StoreImm64(static_cast<int64_t>(reinterpret_cast<uintptr_t>(c.current)));
    Slot(e, RBP, kStackPointer).Store(R64(e, R13));
    Slot(e, RSP, kDestinationSlot).Store(R64(e, RAX));
    R64(e, RCX).Load(Slot(e, R13, 0));
    Slot(e, RSP, kHandleSlot).Store(R64(e, RCX));
    SystemCallEmitter emitter(e, &c.current, asCJITCompiler::NativeCallOptions(c.options),
                              &asCJITCompiler::ExitToVmOf, &c);
    // The new handle gains its reference before the old one loses its own, so that copying a
    // handle onto itself never destroys the object.
    if (AngelScript::asIScriptFunction* const addRef = FunctionOf(type, type->beh.addref))
    {
        R64(e, RCX).AndReg(R64(e, RCX));
        uint8_t* const isNull = e.PrepJumpLong(Zero);
        emitter.EmitCall(addRef, R64(e, RCX), kReferenceCallOptions);
        e.EndJumpLong(isNull);
    }
    if (AngelScript::asIScriptFunction* const release = FunctionOf(type, type->beh.release))
    {
        R64(e, RCX).Load(Slot(e, RSP, kDestinationSlot));
        R64(e, RCX).Load(Slot(e, RCX, 0));
        R64(e, RCX).AndReg(R64(e, RCX));
        uint8_t* const isNull = e.PrepJumpLong(Zero);
        emitter.EmitCall(release, R64(e, RCX), kReferenceCallOptions);
        e.EndJumpLong(isNull);
    }
    R64(e, RAX).Load(Slot(e, RSP, kHandleSlot));
    R64(e, RDX).Load(Slot(e, RSP, kDestinationSlot));
    Slot(e, RDX, 0).Store(R64(e, RAX));
    EmitSuspendTestAfter(c);
}

// Null tests: a null resumes the interpreter at the instruction, which raises the exception.
// Those reading 32 bits only cost a trip to the interpreter for a pointer whose low half is 0.
void CompileNullTest(asCJITCompiler::Compilation& c)
{
    Emitter& e = c.emitter;
    switch (Opcode(c.current))
    {
    case AngelScript::asBC_CHKREF:
    {
        if (!c.StackTopInRax())
            R64(e, RAX).Load(Slot(e, R13, 0));
        R64(e, RAX).AndReg(R64(e, RAX));
        c.LeaveStackTop();
        break;
    }
    case AngelScript::asBC_ChkRefS:
        if (!c.StackTopInRax())
            R64(e, RAX).Load(Slot(e, R13, 0));
        Reg(e, RAX, 32).Load(Slot(e, RAX, 0, 32));
        Reg(e, RAX, 32).AndReg(Reg(e, RAX, 32));
        break;
    case AngelScript::asBC_ChkNullV:
    {
        const auto v = Argument<int16_t>(c.current, 2);
        if (!c.VariableInEax(v) && !c.PointerVariableInRax(v))
            Reg(e, RAX, 32).Load(Variable(e, c.current, 2, 32));
        Reg(e, RAX, 32).AndReg(Reg(e, RAX, 32));
        break;
    }
    default: // ChkNullS w: the stack entry w words above the top
    {
        const auto w = Argument<uint16_t>(c.current, 2);
        if (w != 0 || !c.StackTopInRax())
            Reg(e, RAX, 32).Load(Slot(e, R13, 4 * w, 32));
        Reg(e, RAX, 32).AndReg(Reg(e, RAX, 32));
        break;
    }
    }
    asCJITCompiler::EmitReturnToVmIf(c, Zero);
}

bool CompileCast(asCJITCompiler::Compilation& c)
{
    Emitter& e = c.emitter;
    // The target type is looked up through the function's engine.
    AngelScript::asITypeInfo* const target =
        c.function ? c.function->GetEngine()->GetTypeInfoById(Argument<int32_t>(c.current, 4))
                   : nullptr;
    if (!target)
        return false;
    R64(e, RCX).Load(Slot(e, R13, 0));
    R64(e, RCX).AndReg(R64(e, RCX));
    uint8_t* const noReference = e.PrepJumpLong(Zero);
    R64(e, RCX).Load(Slot(e, RCX, 0));
    R64(e, RCX).AndReg(R64(e, RCX));
    uint8_t* const noObject = e.PrepJumpLong(Zero);
    e.CallCdecl(reinterpret_cast<const void*>(&jitCastHandle), "rp",
                {R64(e, RCX), static_cast<const void*>(target)});
    R64(e, RAX).AndReg(R64(e, RAX));
    uint8_t* const notCast = e.PrepJumpShort(Zero);
    // The object register holds the cast handle, with no type of its own, as the interpreter
    // leaves it.
    Slot(e, RBP, kObjectRegister).Store(R64(e, RAX));
    Slot(e, RBP, kObjectType).StoreImm64(0);
    e.EndJumpShort(notCast);
    e.EndJumpLong(noObject);
    e.EndJumpLong(noReference);
    R64(e, R13).AddImm(8);
    return true;
}

// The initialisation-list buffer, addressed through the pointer in variable v.
void CompileListOp(asCJITCompiler::Compilation& c)
{
    Emitter& e = c.emitter;
    const auto v = Argument<int16_t>(c.current, 2);
    const auto offset = Argument<int32_t>(c.current, 4);
    const uint8_t opcode = Opcode(c.current);
    if (opcode == AngelScript::asBC_AllocMem)
    {
        e.CallCdecl(reinterpret_cast<const void*>(&jitAllocZeroed), "c", {offset});
        Variable(e, c.current, 2, 64).Store(R64(e, RAX));
        c.LeavePointerVariable(v);
        return;
    }
    if (!c.PointerVariableInRax(v))
        R64(e, RAX).Load(Variable(e, c.current, 2, 64));
    if (opcode == AngelScript::asBC_PshListElmnt)
    {
        R64(e, R13).SubImm(8);
        R64(e, RAX).Lea(Mem(e, RAX, offset));
        Slot(e, R13, 0).Store(R64(e, RAX));
        c.LeaveStackTop();
        return;
    }
    // SetListSize and SetListType: the 32-bit value at byte 8 into the buffer at the offset.
    Slot(e, RAX, offset, 32).StoreImm(Argument<int32_t>(c.current, 8));
    c.LeavePointerVariable(v);
}

} // namespace jitobjects

bool asCJITCompiler::CompileObjectOp(Compilation& c)
{
    using namespace jitobjects;
    switch (Opcode(c.current))
    {
    case AngelScript::asBC_ALLOC:
        EnsureRoom(c, kRoomForObjectCall);
        return CompileAllocation(c);
    case AngelScript::asBC_FREE:
        EnsureRoom(c, kRoomForFree);
        CompileFree(c);
        return true;
    case AngelScript::asBC_REFCPY:
    case AngelScript::asBC_RefCpyV:
        EnsureRoom(c, kRoomForObjectCall);
        CompileHandleCopy(c);
        return true;
    case AngelScript::asBC_CHKREF:
    case AngelScript::asBC_ChkRefS:
    case AngelScript::asBC_ChkNullV:
    case AngelScript::asBC_ChkNullS:
        CompileNullTest(c);
        return true;
    case AngelScript::asBC_Cast:
        EnsureRoom(c, kRoomForObjectCall);
        return CompileCast(c);
    case AngelScript::asBC_AllocMem:
    case AngelScript::asBC_SetListSize:
    case AngelScript::asBC_SetListType:
    case AngelScript::asBC_PshListElmnt:
        CompileListOp(c);
        return true;
    default:
        return false;
    }
}

} // namespace Mirren::AngelScriptEngine::JIT
