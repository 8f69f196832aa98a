// Calls out of compiled script code. CALLSYS and Thiscall1 call the registered function through
// the native call emitter, with the compiler's options as the emitter's option word and the
// compiler's return to the interpreter as the emitter's way out. CALL, CALLINTF and CALLBND push
// the callee's frame through the interpreter's own routines and then run the callee's compiled
// code directly while the context's call stack is shallower than a fixed bound; otherwise, and
// whenever the callee has no code, the interpreter runs the callee. CallPtr pushes the frame and
// leaves the callee to the interpreter. RET pops the frame the same way, and SUSPEND asks the
// context whether to stop.
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"

#include "Mirren/AngelScriptEngine/JIT/JITEngineFields.h"
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"
#include "Mirren/AngelScriptEngine/JIT/NativeCall.h"

#include <as_context.h>
#include <as_scriptfunction.h>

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
// still 0 leaves the callee, whose frame is pushed, to the interpreter.
void CallCompiledCode(asCJITCompiler::Compilation& c)
{
    Emitter& e = c.emitter;
    R64(e, RAX).AndReg(R64(e, RAX));
    VmCallExitIf(c, Zero);
    R64(e, RDX).AndReg(R64(e, RDX));
    VmCallExitIf(c, Zero);
    const int32_t stackBytes = e.PrepareCdeclCall("rr", {R64(e, RBP), R64(e, RDX)});
    e.CallReg(R64(e, RAX));
    e.ReleaseCallStack(stackBytes);
}

// The call of the script function whose object is in RAX at run time and whose frame is pushed:
// its compiled function, and the native address its first instruction (a JitEntry) carries. A
// function that does not start with JitEntry has no such address and is left to the interpreter.
void CallResolvedScript(asCJITCompiler::Compilation& c)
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
void AfterScriptCall(asCJITCompiler::Compilation& c, const asDWORD* resume)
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
    CallResolvedScript(c);
    AfterScriptCall(c, next);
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
    CallResolvedScript(c);
    AfterScriptCall(c, next);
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
                                    const asDWORD* resume)
{
    using namespace jitcalls;
    Emitter& e = c.emitter;
    R64(e, RCX).Load(Field(e, RBP, kContext));
    e.CallCdecl(reinterpret_cast<const void*>(&jitCallScriptFunction), "rp",
                {R64(e, RCX), static_cast<const void*>(callee)});
    if ((c.options & kOptionInterpretScriptCalls) || !CanBeEnteredDirectly(callee))
        EmitVmCallExit(c);
    else
        EmitDirectScriptCall(c, callee, resume);
}

void asCJITCompiler::EmitDirectScriptCall(Compilation& c, AngelScript::asIScriptFunction* callee,
                                          const asDWORD* resume)
{
    using namespace jitcalls;
    Emitter& e = c.emitter;
    // The frame could not be pushed (the script stack overflowed): the interpreter goes on with
    // the exception.
    CompareStatusWithActive(e);
    VmCallExitIf(c, NotZero);
    VmCallExitIfDeep(c);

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
        AddCallPatch(callee, c.entry, compiledImmediate, entryImmediate);
    }
    CallCompiledCode(c);
    AfterScriptCall(c, resume);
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
        EmitScriptCall(c, callee, next);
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
        c.pushRemainder = 0;
        R64(e, RCX).Load(Field(e, RBP, kContext));
        e.CallCdecl(reinterpret_cast<const void*>(&jitReturn), "r", {R64(e, RCX)});
        R64(e, R13).Load(Field(e, RBP, kStackPointer));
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
