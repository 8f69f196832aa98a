// The runtime helpers that generated script code calls for conversions, 64-bit compares and
// division, powers with overflow, remainders, allocation, script calls, returns and suspension.
// Ordinary functions of the platform's calling convention; values travel by pointer.
#pragma once

#include <cstdint>

namespace AngelScript
{
class asIScriptContext;
class asIScriptEngine;
class asIScriptFunction;
class asIScriptObject;
class asITypeInfo;
struct asSSystemFunctionInterface;
struct asSVMRegisters;
} // namespace AngelScript

namespace Mirren::AngelScriptEngine::JIT
{

// Conversions: the destination receives the converted source; the value is also returned.
// Truncations toward zero that the processor cannot represent give its "indefinite" value
// (0x80000000 or 0x8000000000000000), never undefined behaviour.
int64_t jitInt32ToInt64(const int32_t* from, int64_t* to);
float jitUInt32ToFloat(const uint32_t* from, float* to);
double jitUInt32ToDouble(const uint32_t* from, double* to);
uint64_t jitUInt32ToUInt64(const uint32_t* from, uint64_t* to);
int32_t jitFloatToInt32(const float* from, int32_t* to);
uint32_t jitFloatToUInt32(const float* from, uint32_t* to);
int64_t jitFloatToInt64(const float* from, int64_t* to);
uint64_t jitFloatToUInt64(const float* from, uint64_t* to);
int32_t jitDoubleToInt32(const double* from, int32_t* to);
uint32_t jitDoubleToUInt32(const double* from, uint32_t* to);
int64_t jitDoubleToInt64(const double* from, int64_t* to);
uint64_t jitDoubleToUInt64(const double* from, uint64_t* to);
int32_t jitInt64ToInt32(const int64_t* from, int32_t* to);
float jitInt64ToFloat(const int64_t* from, float* to);
double jitInt64ToDouble(const int64_t* from, double* to);
float jitUInt64ToFloat(const uint64_t* from, float* to);
double jitUInt64ToDouble(const uint64_t* from, double* to);

// 0 when equal, -1 when a < b, 1 otherwise.
int jitCompareInt64(const int64_t* a, const int64_t* b);
int jitCompareUInt64(const uint64_t* a, const uint64_t* b);
// Signed division truncated toward zero. Compiled code hands a zero divisor and the smallest
// value divided by -1 to the interpreter (which raises the script's exceptions); should one
// arrive here anyway, a zero divisor leaves result untouched and answers 0, and the overflow
// wraps, so the process never traps.
int64_t jitDivInt64(const int64_t* a, const int64_t* b, int64_t* result);
// Stores the remainder (with the sign of a); answers the quotient. Same guards as jitDivInt64.
int64_t jitModInt64(const int64_t* a, const int64_t* b, int64_t* result);
double jitModDouble(const double* a, const double* b);
float jitModFloat(const float* a, const float* b);

// Powers: *overflow becomes 1 (result untouched) when the value overflows (+infinity for the
// floating forms), else 0 with the value stored. NaN and -infinity are results, not overflow.
double jitPowDoubleInt(const double* base, int32_t exponent, uint8_t* overflow, double* result);
double jitPowDouble(const double* base, const double* exponent, uint8_t* overflow, double* result);
float jitPowFloat(const float* base, const float* exponent, uint8_t* overflow, float* result);
int64_t jitPowInt64(const int64_t* base, const int64_t* exponent, uint8_t* overflow,
                    int64_t* result);
uint64_t jitPowUInt64(const uint64_t* base, const uint64_t* exponent, uint8_t* overflow,
                      uint64_t* result);

// Allocation and objects, through the script engine.
void* jitAllocZeroed(uint32_t bytes);
void* jitAllocScriptObject(AngelScript::asITypeInfo* type,
                           AngelScript::asIScriptFunction* constructor,
                           AngelScript::asIScriptEngine* engine,
                           AngelScript::asSVMRegisters* registers);
void* jitAllocObject(AngelScript::asIScriptEngine* engine, AngelScript::asITypeInfo* type);
void jitCallObjectMethod(AngelScript::asIScriptEngine* engine, void* object,
                         AngelScript::asIScriptFunction* method);
void jitDestroyAndFree(AngelScript::asIScriptEngine* engine, void* object,
                       AngelScript::asIScriptFunction* destructor);
void jitFree(AngelScript::asIScriptEngine* engine, void* object);
void jitFreeList(AngelScript::asIScriptEngine* engine, AngelScript::asITypeInfo* listPatternType,
                 void* buffer);
void jitCallMethodThroughInterface(AngelScript::asIScriptEngine* engine, void* object,
                                   AngelScript::asSSystemFunctionInterface* callInterface,
                                   AngelScript::asIScriptFunction* method);
// The object with one more reference when its type derives from or implements target; null
// otherwise, and for a null object.
AngelScript::asIScriptObject* jitCastHandle(AngelScript::asIScriptObject* object,
                                            AngelScript::asITypeInfo* target);

// Script calls and control, on the context that runs the compiled code.
void jitCallScriptFunction(AngelScript::asIScriptContext* context,
                           AngelScript::asIScriptFunction* function);
// The function now running, or null when the context stopped executing (an exception).
AngelScript::asIScriptFunction* jitCallInterfaceMethod(AngelScript::asIScriptContext* context,
                                                       AngelScript::asIScriptFunction* method);
AngelScript::asIScriptFunction* jitCallBound(AngelScript::asIScriptContext* context,
                                             uint32_t importIndex);
void jitReturn(AngelScript::asIScriptContext* context);
// True when the context was suspended here (its program pointer moved past the suspend
// instruction).
bool jitSuspendCheck(AngelScript::asIScriptContext* context);

// Compile time: an instruction's length in 32-bit words, and the script-stack bytes pushed by
// the run of push instructions at the start of [first, end).
int jitInstructionLength(uint32_t instruction);
int jitPushRunBytes(const uint32_t* first, const uint32_t* end);

} // namespace Mirren::AngelScriptEngine::JIT
