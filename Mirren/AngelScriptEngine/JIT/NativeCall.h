// Calls from compiled script code into functions the application registered with the script
// engine, for x86-64 System V: the direct call (arguments moved from the script stack into the
// argument registers and the machine stack, the result into the value register or the memory the
// script supplied), the call through the engine's generic routine, the call of a method through
// the engine's object-method routine, and the context's bookkeeping around them.
#pragma once

#include "Mirren/AngelScriptEngine/JIT/Assembler.h"

#include <cstdint>
#include <optional>

namespace AngelScript
{
class asIScriptFunction;
class asCScriptFunction;
struct asSSystemFunctionInterface;
} // namespace AngelScript

namespace Mirren::AngelScriptEngine::JIT
{

// One per compilation. Compiled code around a call: RBP the interpreter's register record, R13
// the script stack pointer, RBX the value register, RSP at the base of the compiled frame (frame
// slots [RSP+24] and [RSP+32] are used between the bookkeeping before and after the call).
// RAX, RCX, RDX, RSI, RDI, R8 to R11 and the XMM registers are not kept across a call; compiled
// code leaves the x87 unit alone, so natives see the x87 state they see when interpreted.
class SystemCallEmitter
{
public:
    // Option bits, the constructor's word OR-ed with each call's extra bits.
    static constexpr uint32_t kNoNativeTracking = 1;  // no running-function record, no status test
    static constexpr uint32_t kNoNullTest = 2;        // the object pointer is known not to be null
    static constexpr uint32_t kNoSuspendTest = 4;     // no test of the suspend request after a call
    static constexpr uint32_t kNoResult = 16;         // results stay where the native left them
    static constexpr uint32_t kEngineObjectCall = 32; // methods on a register's object: engine call

    static constexpr int32_t kRunningNativeSlot = 24;
    static constexpr int32_t kReturnMemorySlot = 32;

    // Writes a jump (of the given condition; Jump: always) that leaves compiled code to the
    // interpreter at the current instruction, or with resumeAfter at the next one.
    using ExitOperation = void (*)(void* owner, assembler::JumpType type, bool resumeAfter);

    // Not RT: currentInstruction points at the compiler's variable holding the address of the
    // instruction being compiled.
    SystemCallEmitter(assembler::Emitter& emitter, const uint32_t* const* currentInstruction,
                      uint32_t options, ExitOperation exit, void* exitOwner)
        : emitter(emitter), currentInstruction(currentInstruction), options(options), exit(exit),
          exitOwner(exitOwner)
    {
    }

    // Not RT: a complete call of a registered function. Without objectRegister a method's object
    // pointer is taken from the script stack. Raises assembler::EmitError when the call cannot be
    // written (the function then stays interpreted).
    void EmitCall(AngelScript::asIScriptFunction* function,
                  std::optional<assembler::Reg> objectRegister = std::nullopt,
                  uint32_t extraOptions = 0);

    // The paths and the bookkeeping, each written as EmitCall would.
    void EmitGenericCall(AngelScript::asCScriptFunction* function,
                         std::optional<assembler::Reg> objectRegister);
    void EmitEngineObjectCall(assembler::Reg objectRegister,
                              AngelScript::asCScriptFunction* function);
    void EmitEnterNative(AngelScript::asCScriptFunction* function);
    void EmitLeaveNative();

    // Whether EmitCall takes the direct path for function.
    [[nodiscard]] static bool TakesDirectPath(AngelScript::asIScriptFunction* function);

private:
    enum class ObjectPlacement : uint8_t
    {
        None,
        First, // `this` and cdecl with the object first: the first argument after a return pointer
        Last
    };

    void EmitFastCall(const AngelScript::asSSystemFunctionInterface& callInterface,
                      AngelScript::asCScriptFunction* function,
                      std::optional<assembler::Reg> objectRegister, ObjectPlacement placement);
    void EmitResult(const AngelScript::asSSystemFunctionInterface& callInterface,
                    AngelScript::asCScriptFunction* function);
    void StoreCurrentPosition();

    assembler::Emitter& emitter;
    const uint32_t* const* currentInstruction;
    uint32_t options;
    uint32_t callOptions = 0;
    ExitOperation exit;
    void* exitOwner;
};

} // namespace Mirren::AngelScriptEngine::JIT
