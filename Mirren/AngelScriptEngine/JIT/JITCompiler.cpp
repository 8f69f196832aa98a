// The compilation driver: code blocks for each function, the marking of jump targets, the loop
// over the byte code, the direct calls completed when their callee is compiled, and the release
// of compiled functions with their blocks. An error while compiling leaves the function to the
// interpreter.
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"

#include "Mirren/AngelScriptEngine/JIT/Assembler.h"
#include "Mirren/AngelScriptEngine/JIT/JITArithmetic.h"
#include "Mirren/AngelScriptEngine/JIT/JITCodePage.h"
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"
#include "Mirren/AngelScriptEngine/JIT/NativeCall.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

namespace Mirren::AngelScriptEngine::JIT
{

using namespace assembler;
using AngelScript::asDWORD;
using AngelScript::asJITFunction;
using AngelScript::asPWORD;

namespace jitcompiler
{

// Bytes EnsureRoom must find before code is written: per instruction, before the integer and float
// families are tried, and for a jump target that only returns to the interpreter.
constexpr uint32_t kRoomPerInstruction = 64;
constexpr uint32_t kRoomForArithmetic = 128;
constexpr uint32_t kRoomForTargetReturn = 48;
// A target table entry: 0, a jump target not reached yet, or the target's native address.
constexpr uint64_t kJumpTarget = 1;

// The branches whose 32-bit offset MarkJumpTargets reads. JMPP is not among them, so it marks no
// target itself.
bool IsJump(uint8_t opcode)
{
    switch (opcode)
    {
    case AngelScript::asBC_JMP:
    case AngelScript::asBC_JZ:
    case AngelScript::asBC_JNZ:
    case AngelScript::asBC_JS:
    case AngelScript::asBC_JNS:
    case AngelScript::asBC_JP:
    case AngelScript::asBC_JNP:
    case AngelScript::asBC_JLowZ:
    case AngelScript::asBC_JLowNZ:
        return true;
    default:
        return false;
    }
}

} // namespace jitcompiler

asCJITCompiler::asCJITCompiler(int32_t options, uint32_t pageBytes)
    : lock(new JITLock), options(options), pageBytes(pageBytes)
{
}

asCJITCompiler::~asCJITCompiler()
{
    // Each map entry owns one reference, so a block shared by three functions is dropped three
    // times here, and once more below if it is the current one.
    for (auto& [function, page] : functionPages)
        page->Drop();
    if (currentPage)
        currentPage->Drop();
    delete lock;
}

// The caller receives the block's first reference. Failure is thrown as EmitError, which
// CompileByteCode turns into a failed compilation.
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
    return CompileByteCode(function, byteCode, length, output);
}

// Answers 0 when compiled, -1 on failure with *output null, and 1 when there is no byte code,
// leaving *output untouched. The byte code is changed in place: each compiled JitEntry gets its
// native address as argument.
int asCJITCompiler::CompileByteCode(AngelScript::asIScriptFunction* function, asDWORD* byteCode,
                                    uint32_t length, asJITFunction* output)
{
    using namespace jitcompiler;
    if (!byteCode || length == 0)
        return 1;
    lock->Enter();
    // Declared outside the try block so that the failure path can still undo what was recorded
    // before the throw.
    std::vector<asPWORD*> writtenEntries;
    std::vector<void*> ownedBlocks;
    asJITFunction registered = nullptr;
    bool compiled = false;
    try
    {
        // The table never shrinks. Only the first length entries are cleared, because marks of an
        // earlier compilation would otherwise pass for targets of this one.
        if (targetTable.size() < length)
            targetTable.assign(length, 0);
        else
            std::fill_n(targetTable.begin(), length, 0);
        MarkJumpTargets(byteCode, length);
        if (!currentPage || currentPage->size - currentPage->used < kMinimumRoomBytes)
        {
            // Mapped before the old block is dropped: if NewPage throws, currentPage is still
            // valid and still owned.
            JITCodePage* const page = NewPage(reinterpret_cast<const void*>(&jitReturn));
            if (currentPage)
                currentPage->Drop();
            currentPage = page;
        }
        const auto functionEntry =
            reinterpret_cast<asJITFunction>(currentPage->page + currentPage->used);
        // The map entry owns the reference taken by Grab. registered is set only afterwards, so
        // the failure path calls ForgetFunction only when there is an entry to remove.
        functionPages.emplace(functionEntry, currentPage);
        currentPage->Grab();
        registered = functionEntry;

        Compilation c(*currentPage, functionEntry);
        c.function = function;
        c.writtenEntries = &writtenEntries;
        c.ownedBlocks = &ownedBlocks;
        c.byteCode = byteCode;
        c.byteCodeEnd = byteCode + length;
        c.targets = targetTable.data();
        c.options = options;
        EmitEntry(c);
        // Counts passes of this loop, not instructions: a group of three compiled together
        // advances index by one, and failBeforeInstruction is compared with that count.
        int32_t index = 0;
        for (const asDWORD* bc = byteCode; bc < c.byteCodeEnd; ++index)
        {
            if (index == failBeforeInstruction)
                throw EmitError{"Forced failure"};
            if (jitInstructionLength(Opcode(bc)) == 0)
                throw EmitError{"Unknown instruction"};
            c.current = bc;
            // A group may consume several instructions; an answer of 3 moves bc over three of
            // them.
            for (int consumed = CompileInstructions(c); consumed > 0; --consumed)
                bc = c.Next(bc);
        }
        // A forward jump into the middle of an instruction was never completed.
        if (c.openJumps != 0)
            throw EmitError{"Jump to no instruction"};
        // Native code still in control after the last instruction must not run on into whatever
        // bytes follow, so it returns to the interpreter at the end of the byte code.
        if (!c.interpreterHolds)
        {
            c.current = c.byteCodeEnd;
            EnsureRoom(c, kRoomPerInstruction);
            EmitReturnToVm(c, c.byteCodeEnd);
        }
        // If EnsureRoom changed blocks, only the last one is updated. The earlier blocks are no
        // longer current, so no further code is appended to them. Until this store the space does
        // not count as taken.
        const auto end = static_cast<uint32_t>(c.emitter.cur - currentPage->page);
        if (end > currentPage->used && end <= currentPage->size)
            currentPage->used = end;
        for (void* block : ownedBlocks)
            functionBlocks.emplace(functionEntry, block);
        ownedBlocks.clear();
        // Comes after the last check that can reject the code, so waiting callers are never
        // pointed at a compilation that is then refused.
        ApplyCallPatches(function, functionEntry, c.firstEntryPoint);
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
        // These arguments hold addresses in blocks that ForgetFunction may unmap below. Zero makes
        // the interpreter carry on by itself at that JitEntry.
        for (asPWORD* argument : writtenEntries)
            *argument = 0;
        for (void* block : ownedBlocks)
            std::free(block);
        if (registered)
            ForgetFunction(registered);
        *output = nullptr;
    }
    lock->Leave();
    return compiled ? 0 : -1;
}

// Every jump target of the branches gets the marker; the entries start at 0.
void asCJITCompiler::MarkJumpTargets(const asDWORD* byteCode, uint32_t length)
{
    using namespace jitcompiler;
    for (uint32_t at = 0; at < length;)
    {
        const uint8_t opcode = Opcode(byteCode + at);
        const int size = jitInstructionLength(opcode);
        if (size == 0)
            return; // refused by the instruction loop
        if (IsJump(opcode) && at + 2 <= length)
        {
            // Offsets count words from the end of the jump: at word 10, with size 2 and offset -5,
            // the target is word 7. The 64-bit sum keeps a large offset from wrapping into the
            // valid range; a target outside the byte code gets no marker.
            const int64_t target = int64_t{at} + size + Argument<int32_t>(byteCode + at, 4);
            if (target >= 0 && target < length)
                targetTable[static_cast<size_t>(target)] = kJumpTarget;
        }
        at += static_cast<uint32_t>(size);
    }
}

// Takes the lock that ForgetFunction itself must not take: CompileByteCode calls that method with
// the lock held, and std::mutex is not recursive.
void asCJITCompiler::ReleaseJITFunction(asJITFunction function)
{
    lock->Enter();
    ForgetFunction(function);
    lock->Leave();
}

void asCJITCompiler::ForgetFunction(asJITFunction function)
{
    // Patches are keyed by callee, so finding those of a caller takes a full scan. They go first
    // because their immediates lie in the blocks dropped below; a later ApplyCallPatches must not
    // find them.
    for (auto it = callPatches.begin(); it != callPatches.end();)
        it = it->second.caller == function ? callPatches.erase(it) : std::next(it);
    const auto [firstBlock, lastBlock] = functionBlocks.equal_range(function);
    for (auto it = firstBlock; it != lastBlock; ++it)
        std::free(it->second);
    functionBlocks.erase(firstBlock, lastBlock);

    bool heldCurrent = false;
    const auto [first, last] = functionPages.equal_range(function);
    for (auto it = first; it != last; ++it)
    {
        // Only compares pointers. The compiler's own reference keeps the current block alive
        // through this loop, even when this function held the only other one.
        heldCurrent = heldCurrent || it->second == currentPage;
        it->second->Drop();
    }
    functionPages.erase(first, last);
    // A released function that had code in the current block ends the compiler's use of it: the
    // block lives on with its other functions, and the next compilation starts on a new one.
    if (heldCurrent)
    {
        currentPage->Drop();
        currentPage = nullptr;
    }
}

// Records a call whose callee has no native address yet. Both immediates are addresses in the
// executable view; WriteImmediate translates them when the callee is compiled.
void asCJITCompiler::AddCallPatch(AngelScript::asIScriptFunction* callee, asJITFunction caller,
                                  uint8_t* entryImmediate, uint8_t* firstEntryImmediate)
{
    callPatches.emplace(callee, CallPatch{caller, entryImmediate, firstEntryImmediate});
}

// Passes ownership of block to the function. It must come from malloc, since ForgetFunction
// releases it with std::free.
void asCJITCompiler::AddFunctionBlock(asJITFunction caller, void* block)
{
    functionBlocks.emplace(caller, block);
}

void asCJITCompiler::ApplyCallPatches(AsFunction callee, asJITFunction functionEntry,
                                      const uint8_t* firstEntryPoint)
{
    // A callee without a compiled JitEntry has no first entry point; its patches stay in the map,
    // waiting.
    if (!functionEntry || !firstEntryPoint)
        return;
    const auto [first, last] = callPatches.equal_range(callee);
    for (auto it = first; it != last; ++it)
    {
        WriteImmediate(it->second.caller, it->second.entryImmediate,
                       reinterpret_cast<const void*>(functionEntry));
        WriteImmediate(it->second.caller, it->second.firstEntryImmediate, firstEntryPoint);
    }
    // Each patch is applied once. Calls recorded after this wait for the next successful
    // compilation of the callee.
    callPatches.erase(first, last);
}

// An 8-byte store through the writable view of the caller's block that holds the immediate.
void asCJITCompiler::WriteImmediate(asJITFunction caller, uint8_t* immediate,
                                    const void* value) const
{
    const auto [first, last] = functionPages.equal_range(caller);
    for (auto it = first; it != last; ++it)
    {
        // A function spread over several blocks has one entry for each. Testing the first and the
        // eighth byte ensures that the whole store falls within one block; if none holds it,
        // nothing is written.
        if (it->second->Contains(immediate) && it->second->Contains(immediate + 7))
        {
            std::memcpy(it->second->WritableAt(immediate), &value, sizeof value);
            return;
        }
    }
}

uint32_t asCJITCompiler::NativeCallOptions(int32_t compilerOptions)
{
    uint32_t word = 0;
    if (compilerOptions & kOptionNoNativeTracking)
        word |= SystemCallEmitter::kNoNativeTracking;
    if (compilerOptions & kOptionSkipSuspend)
        word |= SystemCallEmitter::kNoSuspendTest;
    return word;
}

// One entry exists per block, so a function continued once onto a new block answers 2, and a
// released one answers 0.
size_t asCJITCompiler::PagesHeldBy(asJITFunction function) const
{
    return functionPages.count(function);
}

// Keeps farJumpReserve free beyond the request: with a reserve of 16, asking for 64 needs 80 bytes
// left. The emitter may stand in another block afterwards, so a native address to be recorded must
// be read after this call.
void asCJITCompiler::EnsureRoom(Compilation& c, uint32_t bytes)
{
    Emitter& e = c.emitter;
    const auto left = static_cast<int64_t>(currentPage->size) - (e.cur - currentPage->page);
    if (left >= static_cast<int64_t>(bytes + e.farJumpReserve))
        return;
    // The search starts from the end of the current block, so the new one is tried just above it.
    JITCodePage* const page = NewPage(currentPage->page + currentPage->size);
    functionPages.emplace(c.functionEntry, page); // this entry owns the block's first reference
    e.ContinueOnPage(*currentPage, *page);
    // Drops only the compiler's reference; the function's map entry still holds the old block. The
    // new block ends with two references, one for the entry and one for currentPage.
    currentPage->Drop();
    currentPage = page;
    currentPage->Grab();
}

// Step of the instruction loop: a jump target met while the interpreter holds control gets only
// a return to the interpreter; otherwise a group of instructions or the one instruction is
// compiled, and an instruction no family compiles hands back to the interpreter. Answers the
// number of instructions consumed.
int asCJITCompiler::CompileInstructions(Compilation& c)
{
    using namespace jitcompiler;
    Emitter& e = c.emitter;
    auto* const bc = const_cast<asDWORD*>(c.current);
    const uint8_t opcode = Opcode(bc);
    uint64_t& target = c.targets[bc - c.byteCode];
    const bool isTarget = target != 0;
    // Control can reach a jump target from elsewhere with other register contents, so nothing the
    // previous instruction left may be relied on there.
    c.cacheIn = isTarget ? RegisterCache{} : c.cacheOut;
    c.cacheOut = {};
    // JitEntry is excepted because it is where native code takes over again, even when it is also
    // a jump target.
    if (isTarget && c.interpreterHolds && opcode != AngelScript::asBC_JitEntry)
    {
        EnsureRoom(c, kRoomForTargetReturn);
        ReachInstruction(c, target, false);
        c.pushRemainder = 0;
        EmitReturnToVm(c, bc);
        return 1;
    }
    EnsureRoom(c, kRoomPerInstruction);
    ReachInstruction(c, target, true);
    switch (opcode)
    {
    case AngelScript::asBC_JitEntry:
    {
        // The argument follows the opcode word. It is recorded before being overwritten, so a
        // failed compilation can set it back to zero.
        auto* const argument = reinterpret_cast<asPWORD*>(bc + 1);
        c.writtenEntries->push_back(argument);
        *argument = reinterpret_cast<asPWORD>(e.cur);
        if (!c.firstEntryPoint)
            c.firstEntryPoint = e.cur;
        c.interpreterHolds = false;
        return 1;
    }
    case AngelScript::asBC_ClrHi:
        if (c.interpreterHolds)
            break;
        // Keeps only the low byte: 0xFFFFFF01 in EBX becomes 0x00000001. Writing a 32-bit register
        // also clears the upper half of RBX.
        Reg(e, RBX, 32).ZeroExtendByte(Reg(e, RBX, 8));
        return 1;
    default:
        if (c.interpreterHolds)
            break;
        // The first family that accepts the instruction ends the search. Patterns are tried before
        // single moves and arithmetic, which would otherwise take the first instruction of a group
        // alone.
        if (CompileBranch(c) || CompileSystemCall(c) || CompileScriptCall(c) ||
            CompileObjectOp(c))
            return 1;
        if (const int consumed = CompilePattern(c))
            return consumed;
        if (CompileMove(c) || CompilePointerMove(c))
            return 1;
        // Divisions, remainders and powers test and call out: more than an instruction's room.
        EnsureRoom(c, kRoomForArithmetic);
        if (CompileIntegerOp(c) || CompileFloatOp(c))
            return 1;
        break;
    }
    // Reached when no family accepts the instruction, or when the interpreter already holds
    // control. Neither a pending push run nor cached registers may carry over to the next
    // instruction.
    c.pushRemainder = 0;
    c.cacheOut = {};
    EmitReturnToVm(c, bc);
    return 1;
}

} // namespace Mirren::AngelScriptEngine::JIT
