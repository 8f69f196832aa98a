// The state of one compilation, shared by the compiler's driver and its instruction families.
#pragma once

#include "Mirren/AngelScriptEngine/JIT/Assembler.h"
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"

#include <vector>

namespace Mirren::AngelScriptEngine::JIT
{

using AngelScript::asDWORD;
using AngelScript::asJITFunction;
using AngelScript::asPWORD;

struct asCJITCompiler::Compilation
{
    Compilation(JITCodePage& page, asJITFunction entry) : emitter(page, 32), entry(entry) {}

    assembler::Emitter emitter;
    asJITFunction entry;
    const uint8_t* vmReturnEntry = nullptr;
    const asDWORD* current = nullptr;
    const asDWORD* firstEntryPoint = nullptr;
    bool interpreterHolds = true;
    std::vector<asPWORD*>* writtenEntries = nullptr;
    const asDWORD* byteCodeEnd = nullptr;
    // Bytes of the current push run still to be stored below the lowered R13.
    int32_t pushRemainder = 0;
};

// A 64-bit register operand; a memory operand of the given width.
inline assembler::Reg R64(assembler::Emitter& e, uint8_t code)
{
    return assembler::Reg(e, code, 64);
}

inline assembler::Mem Sized(assembler::Mem m, int32_t width)
{
    m.width = width;
    return m;
}

} // namespace Mirren::AngelScriptEngine::JIT
