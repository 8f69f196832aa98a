// Byte positions of the script engine's internal fields that generated code reads and writes
// directly, taken from the internal headers of the library version the JIT is built for. Only
// the JIT's own sources (which have those headers) include this.
#pragma once

#include <as_context.h>
#include <as_scriptfunction.h>

#include <cstddef>
#include <cstdint>

namespace Mirren::AngelScriptEngine::JIT::fields
{

// The call stack's storage pointer, length and capacity are protected members of the library's
// array; so are those of the script stack's blocks.
struct CallStackArray : AngelScript::asCArray<size_t>
{
    using AngelScript::asCArray<size_t>::array;
    using AngelScript::asCArray<size_t>::length;
    using AngelScript::asCArray<size_t>::maxLength;
};
struct StackBlockArray : AngelScript::asCArray<AngelScript::asDWORD*>
{
    using AngelScript::asCArray<AngelScript::asDWORD*>::array;
    using AngelScript::asCArray<AngelScript::asDWORD*>::length;
};
// Likewise the storage pointer of a function's byte code.
struct ByteCodeArray : AngelScript::asCArray<AngelScript::asDWORD>
{
    using AngelScript::asCArray<AngelScript::asDWORD>::array;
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
inline constexpr size_t kContextCallStackCapacity =
    offsetof(asCContext, m_callStack) + offsetof(CallStackArray, maxLength);
inline constexpr size_t kContextStackBlocksStorage =
    offsetof(asCContext, m_stackBlocks) + offsetof(StackBlockArray, array);
inline constexpr size_t kContextStackBlocksLength =
    offsetof(asCContext, m_stackBlocks) + offsetof(StackBlockArray, length);
inline constexpr size_t kContextStackIndex = offsetof(asCContext, m_stackIndex);
inline constexpr size_t kContextRegisters = offsetof(asCContext, m_regs);

// A function object's type (asEFuncType, 32 bits) and script data; in the script data, the byte
// code's storage and the compiled function.
using AngelScript::asCScriptFunction;
inline constexpr size_t kFunctionType = offsetof(asCScriptFunction, funcType);
inline constexpr size_t kFunctionScriptData = offsetof(asCScriptFunction, scriptData);
inline constexpr size_t kScriptDataByteCode =
    offsetof(asCScriptFunction::ScriptFunctionData, byteCode) + offsetof(ByteCodeArray, array);
inline constexpr size_t kScriptDataJitFunction =
    offsetof(asCScriptFunction::ScriptFunctionData, jitFunction);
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

// The same positions as the 32-bit displacements of generated code.
namespace Mirren::AngelScriptEngine::JIT::displacements
{

constexpr int32_t At(size_t position)
{
    return static_cast<int32_t>(position);
}

inline constexpr int32_t kProgramPointer = At(fields::kRegistersProgramPointer);
inline constexpr int32_t kStackFramePointer = At(fields::kRegistersStackFramePointer);
inline constexpr int32_t kStackPointer = At(fields::kRegistersStackPointer);
inline constexpr int32_t kValueRegister = At(fields::kRegistersValue);
inline constexpr int32_t kObjectRegister = At(fields::kRegistersObject);
inline constexpr int32_t kObjectType = At(fields::kRegistersObjectType);
inline constexpr int32_t kDoProcessSuspend = At(fields::kRegistersDoProcessSuspend);
inline constexpr int32_t kContext = At(fields::kRegistersContext);
inline constexpr int32_t kContextStatus = At(fields::kContextStatus);
inline constexpr int32_t kContextDoSuspend = At(fields::kContextDoSuspend);
inline constexpr int32_t kCallStackLength = At(fields::kContextCallStackLength);
inline constexpr int32_t kCallStackStorage = At(fields::kContextCallStackStorage);
inline constexpr int32_t kCallStackCapacity = At(fields::kContextCallStackCapacity);
inline constexpr int32_t kStackBlocksStorage = At(fields::kContextStackBlocksStorage);
inline constexpr int32_t kStackBlocksLength = At(fields::kContextStackBlocksLength);
inline constexpr int32_t kStackIndex = At(fields::kContextStackIndex);
inline constexpr int32_t kCurrentFunction = At(fields::kContextCurrentFunction);
inline constexpr int32_t kFunctionType = At(fields::kFunctionType);
inline constexpr int32_t kFunctionScriptData = At(fields::kFunctionScriptData);
inline constexpr int32_t kScriptDataByteCode = At(fields::kScriptDataByteCode);
inline constexpr int32_t kScriptDataJitFunction = At(fields::kScriptDataJitFunction);

} // namespace Mirren::AngelScriptEngine::JIT::displacements
