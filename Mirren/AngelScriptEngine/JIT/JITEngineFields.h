// Byte positions of the script engine's internal fields that generated code reads and writes
// directly, taken from the internal headers of the library version the JIT is built for. Only
// the JIT's own sources (which have those headers) include this.
#pragma once

#include <as_context.h>

#include <cstddef>

namespace Mirren::AngelScriptEngine::JIT::fields
{

// The call stack's storage pointer and length are protected members of the library's array.
struct CallStackArray : AngelScript::asCArray<size_t>
{
    using AngelScript::asCArray<size_t>::array;
    using AngelScript::asCArray<size_t>::length;
};

// The context and the array are not standard-layout classes (they have virtual functions), but
// neither has a virtual base, so the compiler places their fields at fixed positions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
using AngelScript::asCContext;
inline constexpr size_t kContextStatus = offsetof(asCContext, m_status);
inline constexpr size_t kContextDoSuspend = offsetof(asCContext, m_doSuspend);
inline constexpr size_t kContextCurrentFunction = offsetof(asCContext, m_currentFunction);
inline constexpr size_t kContextLineCallback = offsetof(asCContext, m_lineCallback);
inline constexpr size_t kContextCallStackStorage =
    offsetof(asCContext, m_callStack) + offsetof(CallStackArray, array);
inline constexpr size_t kContextCallStackLength =
    offsetof(asCContext, m_callStack) + offsetof(CallStackArray, length);
inline constexpr size_t kContextRegisters = offsetof(asCContext, m_regs);
#pragma GCC diagnostic pop

// The interpreter's register record (public, standard layout).
using AngelScript::asSVMRegisters;
inline constexpr size_t kRegistersProgramPointer = offsetof(asSVMRegisters, programPointer);
inline constexpr size_t kRegistersStackFramePointer = offsetof(asSVMRegisters, stackFramePointer);
inline constexpr size_t kRegistersStackPointer = offsetof(asSVMRegisters, stackPointer);
inline constexpr size_t kRegistersValue = offsetof(asSVMRegisters, valueRegister);
inline constexpr size_t kRegistersObject = offsetof(asSVMRegisters, objectRegister);
inline constexpr size_t kRegistersObjectType = offsetof(asSVMRegisters, objectType);
inline constexpr size_t kRegistersDoProcessSuspend = offsetof(asSVMRegisters, doProcessSuspend);
inline constexpr size_t kRegistersContext = offsetof(asSVMRegisters, ctx);

// Pointer-sized entries of one saved call state on the context's call stack.
inline constexpr unsigned kCallStateEntries = 9;

} // namespace Mirren::AngelScriptEngine::JIT::fields
