// The compilation driver: code blocks for each function, the compiled function's frame (entry,
// the shared return to the interpreter), the loop over the byte code and the release of compiled
// functions. An error while compiling leaves the function to the interpreter.
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"

#include "Mirren/AngelScriptEngine/JIT/Assembler.h"
#include "Mirren/AngelScriptEngine/JIT/JITCodePage.h"
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"

#include <new>

namespace Mirren::AngelScriptEngine::JIT
{

using namespace assembler;
using AngelScript::asDWORD;
using AngelScript::asJITFunction;
using AngelScript::asPWORD;

namespace
{

// Native frame: four saved registers and this many bytes of slots; [RSP+0] to [RSP+39] belong
// to the instructions, [RSP+40] holds the caller's x87 control word and [RSP+48] ours.
constexpr int32_t kFrameSlotBytes = 56;
constexpr int32_t kCallerFpuWordSlot = 40;
constexpr int32_t kJitFpuWordSlot = 48;

// Register record fields (asSVMRegisters).
constexpr int32_t kProgramPointer = 0;
constexpr int32_t kStackFramePointer = 8;
constexpr int32_t kStackPointer = 16;
constexpr int32_t kValueRegister = 24;

constexpr uint32_t kRoomPerInstruction = 64;

Mem Field(Emitter& e, uint8_t base, int32_t displacement)
{
    return Sized(Mem(e, base, displacement), 64);
}

// fnstcw / fldcw on a frame slot.
void FpuControlWord(Emitter& e, int32_t slot, bool load)
{
    Mem m(e, RSP, slot);
    e.BeginMem(m);
    e.MemOp(m, 0, true, load ? 5 : 7, {0xD9});
}

} // namespace

asCJITCompiler::asCJITCompiler(int32_t options, uint32_t pageBytes)
    : lock(new JITLock), options(options), pageBytes(pageBytes)
{
}

asCJITCompiler::~asCJITCompiler()
{
    for (auto& [function, page] : functionPages)
        page->Drop();
    if (currentPage)
        currentPage->Drop();
    delete lock;
}

JITCodePage* asCJITCompiler::NewPage(const void* nearAddress) const
{
    auto* const page = new JITCodePage(pageBytes, nearAddress);
    if (!page->IsUsable())
    {
        page->Drop();
        throw EmitError{"No memory for compiled code"};
    }
    return page;
}

int asCJITCompiler::CompileFunction(AngelScript::asIScriptFunction* function,
                                    asJITFunction* output)
{
    AngelScript::asUINT length = 0;
    asDWORD* const byteCode = function ? function->GetByteCode(&length) : nullptr;
    if (!byteCode || length == 0)
        return 1;
    lock->Enter();
    std::vector<asPWORD*> writtenEntries;
    asJITFunction registered = nullptr;
    bool compiled = false;
    try
    {
        if (!currentPage || currentPage->size - currentPage->used < kMinimumRoomBytes)
        {
            JITCodePage* const page = NewPage(reinterpret_cast<const void*>(&jitReturn));
            if (currentPage)
                currentPage->Drop();
            currentPage = page;
        }
        const auto entry = reinterpret_cast<asJITFunction>(currentPage->page + currentPage->used);
        functionPages.emplace(entry, currentPage);
        currentPage->Grab();
        registered = entry;

        Compilation c(*currentPage, entry);
        c.writtenEntries = &writtenEntries;
        c.byteCodeEnd = byteCode + length;
        EmitEntry(c);
        int32_t index = 0;
        for (asDWORD* bc = byteCode; bc < byteCode + length; ++index)
        {
            if (index == failBeforeInstruction)
                throw EmitError{"Forced failure"};
            c.current = bc;
            EnsureRoom(c, kRoomPerInstruction);
            CompileInstructions(c);
            const auto opcode = *reinterpret_cast<const uint8_t*>(bc);
            bc += AngelScript::asBCTypeSize[AngelScript::asBCInfo[opcode].type];
        }
        if (!c.interpreterHolds)
        {
            c.current = byteCode + length;
            EnsureRoom(c, kRoomPerInstruction);
            EmitReturnToVm(c, byteCode + length);
        }
        const auto end = static_cast<uint32_t>(c.emitter.cur - currentPage->page);
        if (end > currentPage->used && end <= currentPage->size)
            currentPage->used = end;
        compiled = true;
    }
    catch (const EmitError&)
    {
    }
    catch (const std::bad_alloc&)
    {
    }
    if (compiled)
        *output = registered;
    else
    {
        for (asPWORD* argument : writtenEntries)
            *argument = 0;
        if (registered)
            ForgetFunction(registered);
        *output = nullptr;
    }
    lock->Leave();
    return compiled ? 0 : -1;
}

void asCJITCompiler::ReleaseJITFunction(asJITFunction function)
{
    lock->Enter();
    ForgetFunction(function);
    lock->Leave();
}

void asCJITCompiler::ForgetFunction(asJITFunction function)
{
    bool heldCurrent = false;
    const auto [first, last] = functionPages.equal_range(function);
    for (auto it = first; it != last; ++it)
    {
        heldCurrent = heldCurrent || it->second == currentPage;
        it->second->Drop();
    }
    functionPages.erase(first, last);
    // The current block freed of its last function is given back too.
    if (heldCurrent && currentPage->references == 1)
    {
        currentPage->Drop();
        currentPage = nullptr;
    }
}

size_t asCJITCompiler::PagesHeldBy(asJITFunction function) const
{
    return functionPages.count(function);
}

// Entry (RDI the register record, RSI the native address to start at) and the shared return:
// R10 holds the byte-code address the interpreter resumes at.
void asCJITCompiler::EmitEntry(Compilation& c)
{
    Emitter& e = c.emitter;
    for (const uint8_t code : {R13, R12, RBX, RBP})
        e.Push(R64(e, code));
    R64(e, RSP).SubImm(kFrameSlotBytes);
    e.stackOffset += 4 * 8 + kFrameSlotBytes;
    FpuControlWord(e, kCallerFpuWordSlot, false);
    Mem(e, RSP, kJitFpuWordSlot).StoreImm(kFpuControlWord);
    FpuControlWord(e, kJitFpuWordSlot, true);
    R64(e, RBP).Copy(R64(e, RDI));
    R64(e, RAX).Copy(R64(e, RSI));
    R64(e, R12).Load(Field(e, RBP, kStackFramePointer));
    R64(e, R13).Load(Field(e, RBP, kStackPointer));
    R64(e, RBX).Load(Field(e, RBP, kValueRegister));
    e.JumpReg(R64(e, RAX));

    c.vmReturnEntry = e.cur;
    Field(e, RBP, kProgramPointer).Store(R64(e, R10));
    Field(e, RBP, kStackFramePointer).Store(R64(e, R12));
    Field(e, RBP, kStackPointer).Store(R64(e, R13));
    Field(e, RBP, kValueRegister).Store(R64(e, RBX));
    FpuControlWord(e, kCallerFpuWordSlot, true);
    R64(e, RSP).AddImm(kFrameSlotBytes);
    for (const uint8_t code : {RBP, RBX, R12, R13})
        e.Pop(R64(e, code));
    e.Ret();
}

void asCJITCompiler::EmitReturnToVm(Compilation& c, const void* resumeAt)
{
    Emitter& e = c.emitter;
    R64(e, R10).MovPointer(resumeAt);
    e.JumpTo(Jump, c.vmReturnEntry);
    c.interpreterHolds = true;
}

void asCJITCompiler::EnsureRoom(Compilation& c, uint32_t bytes)
{
    Emitter& e = c.emitter;
    const auto left = static_cast<int64_t>(currentPage->size) - (e.cur - currentPage->page);
    if (left >= static_cast<int64_t>(bytes + e.farJumpReserve))
        return;
    JITCodePage* const page = NewPage(currentPage->page + currentPage->size);
    functionPages.emplace(c.entry, page); // this entry owns the block's first reference
    e.ContinueOnPage(*currentPage, *page);
    currentPage->Drop();
    currentPage = page;
    currentPage->Grab();
}

// The instructions compiled so far move no data; every other one hands back to the interpreter.
void asCJITCompiler::CompileInstructions(Compilation& c)
{
    Emitter& e = c.emitter;
    auto* const bc = const_cast<asDWORD*>(c.current);
    switch (*reinterpret_cast<const uint8_t*>(bc))
    {
    case AngelScript::asBC_JitEntry:
    {
        auto* const argument = reinterpret_cast<asPWORD*>(bc + 1);
        c.writtenEntries->push_back(argument);
        *argument = reinterpret_cast<asPWORD>(e.cur);
        if (!c.firstEntryPoint)
            c.firstEntryPoint = bc;
        c.interpreterHolds = false;
        return;
    }
    case AngelScript::asBC_ClrHi:
        if (c.interpreterHolds)
            break;
        Reg(e, RBX, 32).ZeroExtendByte(Reg(e, RBX, 8));
        return;
    default:
        if (!c.interpreterHolds && CompileMove(c))
            return;
        break;
    }
    c.pushRemainder = 0;
    EmitReturnToVm(c, bc);
}

} // namespace Mirren::AngelScriptEngine::JIT
