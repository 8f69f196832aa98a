// Calls out of compiled script code. CALLSYS and Thiscall1 call the registered function through
// the native call emitter, with the compiler's options as the emitter's option word and the
// compiler's return to the interpreter as the emitter's way out. CALL, CALLINTF and CALLBND push
// the callee's frame as the interpreter does and then run the callee's compiled code directly
// while the context's call stack is shallower than a fixed bound; otherwise, and whenever the
// callee has no code, the interpreter runs the callee. CALL of a known callee that can be
// entered directly pushes the frame inline (the interpreter's own steps, written out) and takes
// the interpreter's routine only when the call stack or the script stack block must grow or the
// context processes suspension; CALLINTF and CALLBND push through the routines. CallPtr pushes
// the frame and leaves the callee to the interpreter. RET pops the frame inline the same way, and
// SUSPEND asks the context whether to stop.
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"

#include "Mirren/AngelScriptEngine/JIT/JITEngineFields.h"
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"
#include "Mirren/AngelScriptEngine/JIT/NativeCall.h"

#include <as_context.h>
#include <as_scriptfunction.h>

#include <utility>
#include <vector>

namespace Mirren::AngelScriptEngine::JIT
{

namespace jitcalls
{

using namespace assembler;

// Room for the longest native call the emitter writes (arguments, bookkeeping, result).
constexpr uint32_t kRoomForSystemCall = 512;
constexpr uint32_t kRoomForScriptCall = 256;
constexpr uint32_t kRoomForBoundCall = 512;
// Compiled code calls compiled code directly only while the context's call stack holds fewer
// levels than this, so native frames never pile up beyond it (a host's threads may have small
// stacks); deeper calls are left to the interpreter, which nests no native frames.
constexpr uint32_t kMaxDirectCallDepth = 1000;

// Register record, context and function fields used here.
using namespace displacements;

// Bytes of one saved call state on the context's call stack.
constexpr int32_t kCallStateBytes = 8 * static_cast<int32_t>(fields::kCallStateEntries);
// Script stack words an inline frame push leaves free below the callee's need; the interpreter
// keeps 4, and a larger margin only sends a call to its routine sooner.
constexpr int32_t kStackReserveWords = 8;
// Room for an inline frame push, besides one store per heap object variable of the callee.
constexpr uint32_t kRoomForFramePush = 256;
constexpr uint32_t kRoomPerClearedVariable = 16;
// Room for RET: the inline pop, the routine's call and the exit.
constexpr uint32_t kRoomForReturn = 256;

Mem Field(Emitter& e, uint8_t base, int32_t displacement, int32_t width = 64)
{
    return Sized(Mem(e, base, displacement), width);
}

// The engine function the instruction's 32-bit id at byte 4 names; null when there is none or
// the byte code belongs to no function.
AngelScript::asIScriptFunction* FunctionOfCall(const asCJITCompiler::Compilation& c)
{
    AngelScript::asIScriptFunction* const owner = c.function;
    if (!owner)
        return nullptr;
    return owner->GetEngine()->GetFunctionById(Argument<int32_t>(c.current, 4));
}

// The record's program and stack pointers as the interpreter keeps them at a call: the program
// pointer at resume, the stack and frame pointers of this function.
void StoreCallPosition(Emitter& e, const asDWORD* resume)
{
    Field(e, RBP, kProgramPointer).StoreImm64(static_cast<int64_t>(reinterpret_cast<uintptr_t>(resume)));
    Field(e, RBP, kStackPointer).Store(R64(e, R13));
    Field(e, RBP, kStackFramePointer).Store(R64(e, R12));
}

// A script function with byte code that starts with JitEntry: its compiled code can be entered
// at that JitEntry's native address.
bool CanBeEnteredDirectly(AngelScript::asIScriptFunction* function)
{
    AngelScript::asUINT length = 0;
    const asDWORD* const code = function ? function->GetByteCode(&length) : nullptr;
    return function && function->GetFuncType() == AngelScript::asFUNC_SCRIPT && code &&
           length >= 3 && Opcode(code) == AngelScript::asBC_JitEntry;
}

// Leaves through the shared exit when the condition type holds; compiled code goes on otherwise.
void VmCallExitIf(asCJITCompiler::Compilation& c, assembler::JumpType type)
{
    using namespace assembler;
    Emitter& e = c.emitter;
    // The inverse condition of every type but Jump is its neighbour in the encoding order.
    uint8_t* const skip = e.PrepJumpShort(static_cast<JumpType>(type ^ 1));
    asCJITCompiler::EmitVmCallExit(c);
    e.EndJumpShort(skip);
    c.interpreterHolds = false;
}

// Compares the context's status (through RDX, into ECX) with "active".
void CompareStatusWithActive(Emitter& e)
{
    R64(e, RDX).Load(Field(e, RBP, kContext));
    Reg(e, RCX, 32).Load(Field(e, RDX, kContextStatus, 32));
    Reg(e, RCX, 32).CmpImm(AngelScript::asEXECUTION_ACTIVE);
}

// Leaves the callee to the interpreter once the context's call stack holds the bound of direct
// calls. Uses RCX and RDX; RAX is kept.
void VmCallExitIfDeep(asCJITCompiler::Compilation& c)
{
    Emitter& e = c.emitter;
    R64(e, RDX).Load(Field(e, RBP, kContext));
    Reg(e, RCX, 32).Load(Field(e, RDX, kCallStackLength, 32));
    Reg(e, RCX, 32).CmpImm(static_cast<int32_t>(kMaxDirectCallDepth * fields::kCallStateEntries));
    VmCallExitIf(c, NotBelow);
}

// Calls the compiled function in RAX at the entry address in RDX with the register record; either
// still 0 leaves the callee, whose frame is pushed, to the interpreter (not tested when both are
// known constants).
void CallCompiledCode(asCJITCompiler::Compilation& c, bool isKnown = false)
{
    Emitter& e = c.emitter;
    if (!isKnown)
    {
        R64(e, RAX).AndReg(R64(e, RAX));
        VmCallExitIf(c, Zero);
        R64(e, RDX).AndReg(R64(e, RDX));
        VmCallExitIf(c, Zero);
    }
    const int32_t stackBytes = e.PrepareCdeclCall("rr", {R64(e, RBP), R64(e, RDX)});
    e.CallReg(R64(e, RAX));
    e.ReleaseCallStack(stackBytes);
}

// The call of the script function whose object is in RAX at run time and whose frame is pushed:
// its compiled function, and the native address its first instruction (a JitEntry) carries. A
// function that does not start with JitEntry has no such address and is left to the interpreter.
void EmitCallResolvedScript(asCJITCompiler::Compilation& c)
{
    Emitter& e = c.emitter;
    R64(e, RAX).Load(Field(e, RAX, kFunctionScriptData));
    R64(e, RDX).Load(Field(e, RAX, kScriptDataByteCode));
    Reg(e, RCX, 8).Load(Field(e, RDX, 0, 8));
    Reg(e, RCX, 8).CmpImm(AngelScript::asBC_JitEntry);
    VmCallExitIf(c, NotZero);
    R64(e, RDX).Load(Field(e, RDX, 4));
    R64(e, RAX).Load(Field(e, RAX, kScriptDataJitFunction));
    CallCompiledCode(c);
}

// After a direct call: a callee that stopped elsewhere (an exception, a suspension, a return to
// the interpreter inside it) or a context no longer running leaves the caller to the interpreter.
void EmitAfterScriptCall(asCJITCompiler::Compilation& c, const asDWORD* resume)
{
    Emitter& e = c.emitter;
    R64(e, RCX).MovPointer(resume);
    R64(e, RCX).CmpMem(Field(e, RBP, kProgramPointer));
    VmCallExitIf(c, NotZero);
    CompareStatusWithActive(e);
    VmCallExitIf(c, NotZero);
    // The callee popped its arguments and left its result in the value register; R12 came back
    // with the callee's frame.
    R64(e, R13).Load(Field(e, RBP, kStackPointer));
    R64(e, RBX).Load(Field(e, RBP, kValueRegister));
}

// The interpreter's push of a script callee's frame written out: the caller's state saved on the
// context's call stack (frame pointer, function, program pointer, stack pointer, stack block
// index), the callee made the context's current function, its frame set up on the script stack
// with its heap object variables cleared. The caller's state is the record's, or with resume
// R12, resume and R13 (the record holds them too). Answers the jumps (all of them before
// anything is written) taken when the interpreter's routine must do it: the context processes
// suspension, the call stack must grow or is as deep as the direct-call bound, or the script
// stack block lacks room for the callee.
std::vector<uint8_t*> EmitInlineFramePush(Emitter& e, AngelScript::asIScriptFunction* callee,
                                          const asDWORD* resume)
{
    const auto* const data = static_cast<AngelScript::asCScriptFunction*>(callee)->scriptData;
    std::vector<uint8_t*> toRoutine;
    Reg(e, RCX, 8).Load(Field(e, RBP, kDoProcessSuspend, 8));
    Reg(e, RCX, 8).AndReg(Reg(e, RCX, 8));
    toRoutine.push_back(e.PrepJumpLong(NotZero));
    // ECX the call stack's length, ESI its length with the new state.
    R64(e, RDX).Load(Field(e, RBP, kContext));
    Reg(e, RCX, 32).Load(Field(e, RDX, kCallStackLength, 32));
    Reg(e, RSI, 32).Copy(Reg(e, RCX, 32));
    Reg(e, RSI, 32).AddImm(static_cast<int32_t>(fields::kCallStateEntries));
    Reg(e, RSI, 32).CmpMem(Field(e, RDX, kCallStackCapacity, 32));
    toRoutine.push_back(e.PrepJumpLong(Above));
    Reg(e, RSI, 32).CmpImm(static_cast<int32_t>(kMaxDirectCallDepth * fields::kCallStateEntries));
    toRoutine.push_back(e.PrepJumpLong(NotBelow));
    // R8 the stack block index; the block starts at [R9 + 8 R8]; R10 the stack pointer.
    Reg(e, R8, 32).Load(Field(e, RDX, kStackIndex, 32));
    Reg(e, R8, 32).CmpMem(Field(e, RDX, kStackBlocksLength, 32));
    toRoutine.push_back(e.PrepJumpLong(NotBelow));
    R64(e, R9).Load(Field(e, RDX, kStackBlocksStorage));
    if (resume)
        R64(e, R10).Copy(R64(e, R13));
    else
        R64(e, R10).Load(Field(e, RBP, kStackPointer));
    R64(e, R11).Lea(Mem(e, R10, -4 * (data->stackNeeded + kStackReserveWords)));
    R64(e, R11).CmpMem(Sized(Mem(e, R9, 0).Indexed(R64(e, R8).Scaled(8)), 64));
    toRoutine.push_back(e.PrepJumpLong(Below));

    // The caller's state into the call stack's next entries.
    R64(e, RAX).Load(Field(e, RDX, kCallStackStorage));
    R64(e, RAX).Lea(Mem(e, RAX, 0).Indexed(R64(e, RCX).Scaled(8)));
    if (resume)
    {
        Field(e, RAX, 0).Store(R64(e, R12));
        Field(e, RAX, 16).StoreImm64(static_cast<int64_t>(reinterpret_cast<uintptr_t>(resume)));
    }
    else
    {
        for (const auto& [field, slot] :
             {std::pair{kStackFramePointer, 0}, std::pair{kProgramPointer, 16}})
        {
            R64(e, R11).Load(Field(e, RBP, field));
            Field(e, RAX, slot).Store(R64(e, R11));
        }
    }
    R64(e, R11).Load(Field(e, RDX, kCurrentFunction));
    Field(e, RAX, 8).Store(R64(e, R11));
    Field(e, RAX, 24).Store(R64(e, R10));
    Field(e, RAX, 32).Store(R64(e, R8)); // zero-extended by its 32-bit load
    Field(e, RDX, kCallStackLength, 32).Store(Reg(e, RSI, 32));

    // The callee current, at its first instruction, its frame on the script stack.
    Field(e, RDX, kCurrentFunction)
        .StoreImm64(static_cast<int64_t>(reinterpret_cast<uintptr_t>(callee)));
    AngelScript::asUINT length = 0;
    Field(e, RBP, kProgramPointer)
        .StoreImm64(
            static_cast<int64_t>(reinterpret_cast<uintptr_t>(callee->GetByteCode(&length))));
    Field(e, RBP, kStackFramePointer).Store(R64(e, R10));
    for (AngelScript::asUINT i = 0; i < data->objVariablesOnHeap; ++i)
        Field(e, R10, -4 * data->objVariablePos[i]).StoreImm(0);
    R64(e, R10).Lea(Mem(e, R10, -4 * static_cast<int32_t>(data->variableSpace)));
    Field(e, RBP, kStackPointer).Store(R64(e, R10));
    return toRoutine;
}

// RET's pop of the frame, the interpreter's steps written out: the caller's state back from the
// context's call stack, R13 the stack pointer it held at the call. Answers the jump taken when
// there is no caller's state (the call stack empty, or its last state the mark of a nested run):
// the routine then ends the execution.
uint8_t* EmitInlineFramePop(Emitter& e)
{
    R64(e, RDX).Load(Field(e, RBP, kContext));
    Reg(e, RCX, 32).Load(Field(e, RDX, kCallStackLength, 32));
    Reg(e, RCX, 32).SubImm(static_cast<int32_t>(fields::kCallStateEntries));
    uint8_t* const empty = e.PrepJumpShort(Below);
    R64(e, RAX).Load(Field(e, RDX, kCallStackStorage));
    R64(e, RAX).Lea(Mem(e, RAX, 0).Indexed(R64(e, RCX).Scaled(8)));
    R64(e, R8).Load(Field(e, RAX, 0));
    R64(e, R8).AndReg(R64(e, R8));
    uint8_t* const nested = e.PrepJumpShort(Zero);
    uint8_t* const pop = e.PrepJumpShort(Jump);
    e.EndJumpShort(empty);
    e.EndJumpShort(nested);
    uint8_t* const toRoutine = e.PrepJumpLong(Jump);
    e.EndJumpShort(pop);
    Field(e, RBP, kStackFramePointer).Store(R64(e, R8));
    R64(e, R8).Load(Field(e, RAX, 8));
    Field(e, RDX, kCurrentFunction).Store(R64(e, R8));
    R64(e, R8).Load(Field(e, RAX, 16));
    Field(e, RBP, kProgramPointer).Store(R64(e, R8));
    R64(e, R13).Load(Field(e, RAX, 24));
    Reg(e, R8, 32).Load(Field(e, RAX, 32, 32));
    Field(e, RDX, kStackIndex, 32).Store(Reg(e, R8, 32));
    Field(e, RDX, kCallStackLength, 32).Store(Reg(e, RCX, 32));
    return toRoutine;
}

// CALLINTF: the method of the object on top of the script stack is found and its frame pushed
// (a null object raises the null-pointer exception there); it runs directly unless script calls
// are left to the interpreter.
void CompileInterfaceCall(asCJITCompiler::Compilation& c, AngelScript::asIScriptFunction* method)
{
    Emitter& e = c.emitter;
    const asDWORD* const next = c.Next(c.current);
    StoreCallPosition(e, next);
    R64(e, RCX).Load(Field(e, RBP, kContext));
    e.CallCdecl(reinterpret_cast<const void*>(&jitCallInterfaceMethod), "rp",
                {R64(e, RCX), static_cast<const void*>(method)});
    if (c.options & asCJITCompiler::kOptionInterpretScriptCalls)
    {
        asCJITCompiler::EmitVmCallExit(c);
        return;
    }
    R64(e, RAX).AndReg(R64(e, RAX));
    VmCallExitIf(c, Zero);
    VmCallExitIfDeep(c);
    EmitCallResolvedScript(c);
    EmitAfterScriptCall(c, next);
}

// CALLBND: the function bound to the import is found and, when it is a script function, its
// frame pushed. An unbound import raises "Unbound function called" there; a bound function the
// helper does not call (a registered function or a delegate) is left to the interpreter at the
// instruction, with nothing pushed.
void CompileBoundCall(asCJITCompiler::Compilation& c)
{
    Emitter& e = c.emitter;
    const asDWORD* const next = c.Next(c.current);
    StoreCallPosition(e, next);
    R64(e, RCX).Load(Field(e, RBP, kContext));
    e.CallCdecl(reinterpret_cast<const void*>(&jitCallBound), "rc",
                {R64(e, RCX), Argument<uint32_t>(c.current, 4)});
    R64(e, RAX).AndReg(R64(e, RAX));
    uint8_t* const pushed = e.PrepJumpLong(NotZero);
    CompareStatusWithActive(e);
    VmCallExitIf(c, NotZero);
    asCJITCompiler::EmitReturnToVm(c, c.current, false);
    e.EndJumpLong(pushed);
    if (c.options & asCJITCompiler::kOptionInterpretScriptCalls)
    {
        asCJITCompiler::EmitVmCallExit(c);
        return;
    }
    VmCallExitIfDeep(c);
    EmitCallResolvedScript(c);
    EmitAfterScriptCall(c, next);
}

// CallPtr: a script function in the variable gets its frame pushed and runs in the interpreter; a
// null handle or any other kind of function resumes the interpreter at the instruction, which
// raises the exception or makes the call itself.
void CompilePointerCall(asCJITCompiler::Compilation& c)
{
    Emitter& e = c.emitter;
    R64(e, RDX).Load(Variable(e, c.current, 2, 64));
    R64(e, RDX).AndReg(R64(e, RDX));
    uint8_t* const isNull = e.PrepJumpShort(Zero);
    Reg(e, RCX, 32).Load(Field(e, RDX, kFunctionType, 32));
    Reg(e, RCX, 32).CmpImm(AngelScript::asFUNC_SCRIPT);
    uint8_t* const isScript = e.PrepJumpShort(Zero);
    e.EndJumpShort(isNull);
    asCJITCompiler::EmitReturnToVm(c, c.current, false);
    e.EndJumpShort(isScript);
    StoreCallPosition(e, c.Next(c.current));
    R64(e, RCX).Load(Field(e, RBP, kContext));
    e.CallCdecl(reinterpret_cast<const void*>(&jitCallScriptFunction), "rr",
                {R64(e, RCX), R64(e, RDX)});
    asCJITCompiler::EmitVmCallExit(c);
}

} // namespace jitcalls

bool asCJITCompiler::CompileSystemCall(Compilation& c)
{
    const uint8_t opcode = Opcode(c.current);
    if (opcode != AngelScript::asBC_CALLSYS && opcode != AngelScript::asBC_Thiscall1)
        return false;
    // Without a known callee the interpreter makes the call.
    AngelScript::asIScriptFunction* const callee = jitcalls::FunctionOfCall(c);
    if (!callee)
        return false;
    EnsureRoom(c, jitcalls::kRoomForSystemCall);
    c.pushRemainder = 0;
    SystemCallEmitter emitter(c.emitter, &c.current, NativeCallOptions(c.options), &ExitToVmOf,
                              &c);
    emitter.EmitCall(callee);
    return true;
}

void asCJITCompiler::EmitScriptCall(Compilation& c, AngelScript::asIScriptFunction* callee,
                                    const asDWORD* resume, bool positionInRegisters)
{
    using namespace jitcalls;
    Emitter& e = c.emitter;
    const auto pushThroughRoutine = [&]
    {
        R64(e, RCX).Load(Field(e, RBP, kContext));
        e.CallCdecl(reinterpret_cast<const void*>(&jitCallScriptFunction), "rp",
                    {R64(e, RCX), static_cast<const void*>(callee)});
    };
    if ((c.options & kOptionInterpretScriptCalls) || !CanBeEnteredDirectly(callee))
    {
        pushThroughRoutine();
        EmitVmCallExit(c);
        return;
    }
    const auto* const data = static_cast<AngelScript::asCScriptFunction*>(callee)->scriptData;
    EnsureRoom(c, kRoomForScriptCall + kRoomForFramePush +
                      kRoomPerClearedVariable * data->objVariablesOnHeap);
    const std::vector<uint8_t*> toRoutine =
        EmitInlineFramePush(e, callee, positionInRegisters ? resume : nullptr);
    uint8_t* const pushed = e.PrepJumpLong(Jump);
    for (uint8_t* const jump : toRoutine)
        e.EndJumpLong(jump);
    pushThroughRoutine();
    // The frame could not be pushed (the script stack overflowed): the interpreter goes on with
    // the exception.
    CompareStatusWithActive(e);
    VmCallExitIf(c, NotZero);
    VmCallExitIfDeep(c);
    e.EndJumpLong(pushed);
    EmitDirectScriptCall(c, callee, resume);
}

void asCJITCompiler::EmitDirectScriptCall(Compilation& c, AngelScript::asIScriptFunction* callee,
                                          const asDWORD* resume)
{
    using namespace jitcalls;
    Emitter& e = c.emitter;

    // The callee's compiled function and its entry address, final when it has code already,
    // else written when it is compiled.
    auto* const internal = static_cast<AngelScript::asCScriptFunction*>(callee);
    const asJITFunction compiled = internal->scriptData->jitFunction;
    AngelScript::asUINT length = 0;
    const asDWORD* const code = callee->GetByteCode(&length);
    const auto entryPoint = Argument<AngelScript::asPWORD>(code, 4);
    if (compiled && entryPoint)
    {
        R64(e, RAX).MovPointer(reinterpret_cast<const void*>(compiled));
        R64(e, RDX).MovPointer(reinterpret_cast<const void*>(entryPoint));
    }
    else
    {
        uint8_t* const compiledImmediate = R64(e, RAX).MovImmPatchable(0);
        uint8_t* const entryImmediate = R64(e, RDX).MovImmPatchable(0);
        AddCallPatch(callee, c.functionEntry, compiledImmediate, entryImmediate);
    }
    CallCompiledCode(c, compiled && entryPoint);
    EmitAfterScriptCall(c, resume);
}

bool asCJITCompiler::CompileScriptCall(Compilation& c)
{
    using namespace jitcalls;
    Emitter& e = c.emitter;
    switch (Opcode(c.current))
    {
    case AngelScript::asBC_CALL:
    {
        AngelScript::asIScriptFunction* const callee = FunctionOfCall(c);
        if (!callee)
            return false;
        EnsureRoom(c, kRoomForScriptCall);
        c.pushRemainder = 0;
        const asDWORD* const next = c.Next(c.current);
        StoreCallPosition(e, next);
        EmitScriptCall(c, callee, next, true);
        return true;
    }
    case AngelScript::asBC_CALLINTF:
    {
        AngelScript::asIScriptFunction* const method = FunctionOfCall(c);
        if (!method)
            return false;
        EnsureRoom(c, kRoomForScriptCall);
        c.pushRemainder = 0;
        CompileInterfaceCall(c, method);
        return true;
    }
    case AngelScript::asBC_CALLBND:
        EnsureRoom(c, kRoomForBoundCall);
        c.pushRemainder = 0;
        CompileBoundCall(c);
        return true;
    case AngelScript::asBC_CallPtr:
        EnsureRoom(c, kRoomForScriptCall);
        c.pushRemainder = 0;
        CompilePointerCall(c);
        return true;
    case AngelScript::asBC_RET:
    {
        if (c.options & kOptionInterpretScriptCalls)
            return false;
        EnsureRoom(c, kRoomForReturn);
        c.pushRemainder = 0;
        uint8_t* const toRoutine = EmitInlineFramePop(e);
        uint8_t* const popped = e.PrepJumpLong(Jump);
        e.EndJumpLong(toRoutine);
        R64(e, RCX).Load(Field(e, RBP, kContext));
        e.CallCdecl(reinterpret_cast<const void*>(&jitReturn), "r", {R64(e, RCX)});
        R64(e, R13).Load(Field(e, RBP, kStackPointer));
        e.EndJumpLong(popped);
        R64(e, R13).AddImm(4 * static_cast<int32_t>(Argument<uint16_t>(c.current, 2)));
        Field(e, RBP, kStackPointer).Store(R64(e, R13));
        Field(e, RBP, kValueRegister).Store(R64(e, RBX));
        EmitVmCallExit(c);
        return true;
    }
    case AngelScript::asBC_SUSPEND:
    {
        if (c.options & kOptionSkipSuspend)
            return true;
        c.pushRemainder = 0;
        Reg(e, RCX, 8).Load(Field(e, RBP, kDoProcessSuspend, 8));
        Reg(e, RCX, 8).AndReg(Reg(e, RCX, 8));
        uint8_t* const nothingAsked = e.PrepJumpLong(Zero);
        StoreCallPosition(e, c.current);
        R64(e, RCX).Load(Field(e, RBP, kContext));
        e.CallCdecl(reinterpret_cast<const void*>(&jitSuspendCheck), "r", {R64(e, RCX)});
        // Suspended: the interpreter resumes after the instruction.
        Reg(e, RAX, 8).AndReg(Reg(e, RAX, 8));
        ExitToVm(c, NotZero, true);
        e.EndJumpLong(nothingAsked);
        return true;
    }
    default:
        return false;
    }
}

} // namespace Mirren::AngelScriptEngine::JIT
