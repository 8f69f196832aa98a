// The arithmetic instruction families of the script compiler: integer arithmetic, compares and
// tests (JITIntegerOps.cpp), floating point and conversions (JITFloatOps.cpp).
#pragma once

#include "Mirren/AngelScriptEngine/JIT/Assembler.h"
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"

namespace Mirren::AngelScriptEngine::JIT
{

// Not RT: write the code of the current instruction when it belongs to the family; false (and
// nothing written) otherwise.
bool CompileIntegerOp(asCJITCompiler::Compilation& c);
bool CompileFloatOp(asCJITCompiler::Compilation& c);

// Second opcode bytes after 0F of the scalar SSE conversions.
constexpr uint8_t kSseFromInt = 0x2A;   // cvtsi2ss (F3), cvtsi2sd (F2)
constexpr uint8_t kSseWidthSwap = 0x5A; // cvtss2sd (F3), cvtsd2ss (F2)

// Not RT: prefix 0F opcode with reg (an XMM register or a general one) and a memory operand;
// wideInteger sets REX.W (a 64-bit integer source or destination).
void EmitSseMem(assembler::Emitter& e, uint8_t prefix, uint8_t opcode, uint8_t reg,
                assembler::Mem m, bool wideInteger);

// Not RT: after a compare whose flags are set, EBX becomes 1 when the greater condition holds,
// -1 when the less condition holds and 0 otherwise, all 32 bits written as the interpreter
// writes them (its JZ, JNZ and tests read the whole 32-bit value). RAX is clobbered.
void EmitCompareResult(assembler::Emitter& e, assembler::JumpType greater,
                       assembler::JumpType less);

// Not RT: after a power routine that set the overflow flag byte at [RSP+0], resumes the
// interpreter at the current instruction, which repeats it and raises the overflow exception.
void EmitPowerOverflowExit(asCJITCompiler::Compilation& c);

} // namespace Mirren::AngelScriptEngine::JIT
