// Calls out of compiled script code: CALLSYS and Thiscall1 call the registered function through
// the native call emitter, with the compiler's options as the emitter's option word and the
// compiler's return to the interpreter as the emitter's way out.
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"

#include "Mirren/AngelScriptEngine/JIT/NativeCall.h"

namespace Mirren::AngelScriptEngine::JIT
{

namespace jitcalls
{

// Room for the longest native call the emitter writes (arguments, bookkeeping, result).
constexpr uint32_t kRoomForSystemCall = 512;

// The engine function the instruction's 32-bit id at byte 4 names; null when there is none or
// the byte code belongs to no function.
AngelScript::asIScriptFunction* FunctionOfCall(const asCJITCompiler::Compilation& c)
{
    AngelScript::asIScriptFunction* const owner = c.function;
    if (!owner)
        return nullptr;
    return owner->GetEngine()->GetFunctionById(Argument<int32_t>(c.current, 4));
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

} // namespace Mirren::AngelScriptEngine::JIT
