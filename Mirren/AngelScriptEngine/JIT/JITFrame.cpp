// The compiled function's frame: the entry the interpreter calls (RDI the register record, RSI
// the native address to start at), the shared return that stores the registers back with R10 the
// byte-code address to resume at, the conditional returns and the shared exit for calls set up for
// the interpreter. RBP holds the record, R12 the frame pointer, R13 the stack pointer and RBX the
// value register while compiled code runs.
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"

#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"

#include <algorithm>
#include <iterator>

namespace Mirren::AngelScriptEngine::JIT
{

using namespace assembler;

namespace jitframe
{

// Native frame: four saved registers and five 8-byte slots for the instructions, [RSP+0] to
// [RSP+39]; with the return address that keeps RSP 16-byte aligned at calls. Compiled code
// computes on SSE and never touches the x87 unit, whose state stays the caller's.
constexpr int32_t kFrameSlotBytes = 40;
constexpr uint8_t kSavedRegisters[] = {R13, R12, RBX, RBP};

// Register record fields (asSVMRegisters).
constexpr int32_t kProgramPointer = 0;
constexpr int32_t kStackFramePointer = 8;
constexpr int32_t kStackPointer = 16;
constexpr int32_t kValueRegister = 24;

Mem Field(Emitter& e, int32_t displacement)
{
    return Sized(Mem(e, RBP, displacement), 64);
}

// The slots released, the saved registers popped, return.
void LeaveFrame(Emitter& e)
{
    R64(e, RSP).AddImm(kFrameSlotBytes);
    for (auto it = std::rbegin(kSavedRegisters); it != std::rend(kSavedRegisters); ++it)
        e.Pop(R64(e, *it));
    e.Ret();
}

} // namespace jitframe

void asCJITCompiler::EmitEntry(Compilation& c)
{
    using namespace jitframe;
    Emitter& e = c.emitter;
    for (const uint8_t code : kSavedRegisters)
        e.Push(R64(e, code));
    R64(e, RSP).SubImm(kFrameSlotBytes);
    e.stackOffset += 4 * 8 + kFrameSlotBytes;
    R64(e, RBP).Copy(R64(e, RDI));
    R64(e, RAX).Copy(R64(e, RSI));
    R64(e, R12).Load(Field(e, kStackFramePointer));
    R64(e, R13).Load(Field(e, kStackPointer));
    R64(e, RBX).Load(Field(e, kValueRegister));
    e.JumpReg(R64(e, RAX));

    c.vmReturnEntry = e.cur;
    Field(e, kProgramPointer).Store(R64(e, R10));
    Field(e, kStackFramePointer).Store(R64(e, R12));
    Field(e, kStackPointer).Store(R64(e, R13));
    Field(e, kValueRegister).Store(R64(e, RBX));
    LeaveFrame(e);
}

void asCJITCompiler::EmitReturnToVm(Compilation& c, const void* resumeAt, bool holds)
{
    Emitter& e = c.emitter;
    R64(e, R10).MovPointer(resumeAt);
    e.JumpTo(Jump, c.vmReturnEntry);
    c.interpreterHolds = holds;
}

void asCJITCompiler::EmitReturnToVmIf(Compilation& c, JumpType type)
{
    ExitToVm(c, type, false);
}

void asCJITCompiler::ExitToVm(Compilation& c, JumpType type, bool next)
{
    Emitter& e = c.emitter;
    const void* const resumeAt = next ? c.Next(c.current) : c.current;
    if (type == Jump)
    {
        EmitReturnToVm(c, resumeAt);
        return;
    }
    if (type == Zero)
    {
        uint8_t* const skip = e.PrepJumpShort(NotZero);
        R64(e, R10).MovPointer(resumeAt);
        e.JumpTo(Jump, c.vmReturnEntry);
        e.EndJumpShort(skip);
        return;
    }
    // R10 is written whether or not the jump is taken.
    R64(e, R10).MovPointer(resumeAt);
    e.JumpTo(type, c.vmReturnEntry);
}

void asCJITCompiler::ExitToVmOf(void* compilation, JumpType type, bool next)
{
    ExitToVm(*static_cast<Compilation*>(compilation), type, next);
}

void asCJITCompiler::EmitVmCallExit(Compilation& c)
{
    Emitter& e = c.emitter;
    if (c.vmCallExit)
        e.JumpTo(Jump, c.vmCallExit);
    else
    {
        c.vmCallExit = e.cur;
        jitframe::LeaveFrame(e);
    }
    c.interpreterHolds = true;
}

const asDWORD* asCJITCompiler::Compilation::Next(const asDWORD* bc) const
{
    // The driver refuses byte code with an instruction of no length before it gets here.
    return bc + std::max(1, jitInstructionLength(Opcode(bc)));
}

const asDWORD* asCJITCompiler::Compilation::RunEnd(const asDWORD* bc) const
{
    const asDWORD* at = Next(bc);
    while (at < byteCodeEnd && !IsJumpTarget(at) && jitPushRunBytes(at, Next(at)) > 0)
        at = Next(at);
    return at;
}

} // namespace Mirren::AngelScriptEngine::JIT
