// The arithmetic instruction families of the script compiler: integer arithmetic, compares and
// tests (JITIntegerOps.cpp), floating point and conversions (JITFloatOps.cpp).
#pragma once

#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"

namespace Mirren::AngelScriptEngine::JIT
{

// Not RT: write the code of the current instruction when it belongs to the family; false (and
// nothing written) otherwise.
bool CompileIntegerOp(asCJITCompiler::Compilation& c);
bool CompileFloatOp(asCJITCompiler::Compilation& c);

// Not RT: after a compare whose flags are set, EBX becomes 1 when the greater condition holds,
// -1 when the less condition holds and 0 otherwise, all 32 bits written as the interpreter
// writes them (its JZ, JNZ and tests read the whole 32-bit value). RAX is clobbered.
void EmitCompareResult(assembler::Emitter& e, assembler::JumpType greater,
                       assembler::JumpType less);

// Not RT: after a power routine that set the overflow flag byte at [RSP+0], resumes the
// interpreter at the current instruction, which repeats it and raises the overflow exception.
void EmitPowerOverflowExit(asCJITCompiler::Compilation& c);

} // namespace Mirren::AngelScriptEngine::JIT
