// The state of one compilation, shared by the compiler's driver and its instruction families.
#pragma once

#include "Mirren/AngelScriptEngine/JIT/Assembler.h"
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"

#include <cstring>
#include <deque>
#include <vector>

namespace Mirren::AngelScriptEngine::JIT
{

using AngelScript::asDWORD;
using AngelScript::asJITFunction;
using AngelScript::asPWORD;

// What the previous instruction left in a register: nothing known, the 8 bytes at [R13], the
// 32-bit variable `variable` in EAX, the 64-bit (pointer) variable `variable` in RAX, or the
// double variable `variable` in XMM0.
struct RegisterCache
{
    enum Kind : uint8_t
    {
        None,
        StackTop,
        Variable,
        PointerVariable,
        DoubleVariable
    };
    Kind kind = None;
    int16_t variable = 0;
};

struct asCJITCompiler::Compilation
{
    Compilation(JITCodePage& page, asJITFunction functionEntry)
        : emitter(page, 32), functionEntry(functionEntry)
    {
    }

    assembler::Emitter emitter;
    // Where the compiled function starts: the value handed to the engine.
    asJITFunction functionEntry;
    // The function compiled; null for byte code compiled on its own (tests).
    AngelScript::asIScriptFunction* function = nullptr;
    const uint8_t* vmReturnEntry = nullptr;
    // The shared exit for calls set up for the interpreter; null until first written.
    const uint8_t* vmCallExit = nullptr;
    const asDWORD* current = nullptr;
    // Native address of the first JitEntry compiled; null until one is met.
    const uint8_t* firstEntryPoint = nullptr;
    bool interpreterHolds = true;
    std::vector<asPWORD*>* writtenEntries = nullptr;
    // Heap blocks (malloc) the code of this function uses while it lives.
    std::vector<void*>* ownedBlocks = nullptr;
    int32_t options = 0;
    const asDWORD* byteCode = nullptr;
    const asDWORD* byteCodeEnd = nullptr;
    // One entry per 32-bit word of the byte code (the compiler's target table).
    uint64_t* targets = nullptr;
    // Bytes of the current push run still to be stored below the lowered R13.
    int32_t pushRemainder = 0;
    // The cache the previous instruction left (cacheIn) and the one this instruction leaves.
    RegisterCache cacheIn;
    RegisterCache cacheOut;

    // A forward jump waiting for its target: the displacement field of its near jump, and the
    // next node of the target's list (the target marker at its end).
    struct PendingJump
    {
        uint8_t* displacement;
        uint64_t next;
    };
    // The nodes of every waiting list; they live as long as the compilation.
    std::deque<PendingJump> pendingJumps;
    // Forward jumps not completed yet.
    int32_t openJumps = 0;
    // The native-address table of the last JMPP, filled as the instructions after it are
    // compiled: entry count - left is the next one.
    struct SwitchTableFill
    {
        uint64_t* table = nullptr;
        int32_t count = 0;
        int32_t left = 0;
    };
    SwitchTableFill switchFill;

    [[nodiscard]] bool StackTopInRax() const { return cacheIn.kind == RegisterCache::StackTop; }
    [[nodiscard]] bool VariableInEax(int16_t v) const
    {
        return cacheIn.kind == RegisterCache::Variable && cacheIn.variable == v;
    }
    [[nodiscard]] bool PointerVariableInRax(int16_t v) const
    {
        return cacheIn.kind == RegisterCache::PointerVariable && cacheIn.variable == v;
    }
    [[nodiscard]] bool DoubleVariableInXmm0(int16_t v) const
    {
        return cacheIn.kind == RegisterCache::DoubleVariable && cacheIn.variable == v;
    }
    void LeaveStackTop() { cacheOut = {RegisterCache::StackTop, 0}; }
    void LeaveDoubleVariable(int16_t v) { cacheOut = {RegisterCache::DoubleVariable, v}; }
    void LeaveVariable(int16_t v) { cacheOut = {RegisterCache::Variable, v}; }
    void LeavePointerVariable(int16_t v) { cacheOut = {RegisterCache::PointerVariable, v}; }
    // The instruction after current; whether the instruction at bc is a jump target.
    [[nodiscard]] const asDWORD* Next(const asDWORD* bc) const;
    [[nodiscard]] bool IsJumpTarget(const asDWORD* bc) const
    {
        return bc < byteCodeEnd && targets[bc - byteCode] != 0;
    }
    // The end of the push run that may start at bc: the next jump target or the end.
    [[nodiscard]] const asDWORD* RunEnd(const asDWORD* bc) const;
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

// An instruction's argument of type T at byteOffset.
template <typename T>
T Argument(const asDWORD* bc, size_t byteOffset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(bc) + byteOffset, sizeof value);
    return value;
}

// The variable named by the signed 16-bit argument at byteOffset: [R12 - 4v].
inline assembler::Mem Variable(assembler::Emitter& e, const asDWORD* bc, size_t byteOffset,
                               int32_t width)
{
    return Sized(assembler::Mem(e, assembler::R12, -4 * Argument<int16_t>(bc, byteOffset)),
                 width);
}

inline uint8_t Opcode(const asDWORD* bc)
{
    return *reinterpret_cast<const uint8_t*>(bc);
}

} // namespace Mirren::AngelScriptEngine::JIT
