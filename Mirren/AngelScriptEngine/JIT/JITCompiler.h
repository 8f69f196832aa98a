// The script JIT compiler the engine calls for every script function it builds: it writes each
// function's machine code into shared code blocks, hands the engine the function's entry and
// releases the code when the engine destroys the function. Instructions it does not compile hand
// control back to the interpreter at that instruction.
#pragma once

#include <angelscript.h>

#include <cstdint>
#include <map>
#include <vector>

namespace Mirren::AngelScriptEngine::JIT
{

class JITCodePage;
class JITLock;

namespace assembler
{
class Emitter;
enum JumpType : uint8_t;
} // namespace assembler

using AngelScript::asDWORD;
using AngelScript::asJITFunction;

class asCJITCompiler : public AngelScript::asIJITCompiler
{
public:
    // Compiled code tests the suspend request after native calls unless this is set.
    static constexpr int32_t kOptionSkipSuspend = 1;
    // Accepted and without effect: compiled code never uses the x87 unit, so natives always run
    // with the x87 state the interpreter's caller left, as they do when interpreted.
    static constexpr int32_t kOptionKeepFpuState = 2;
    static constexpr int32_t kOptionNoNativeTracking = 4;
    // FREE of a plain object calls the free routine without saving the program and stack
    // pointers first.
    static constexpr int32_t kOptionBareFree = 8;
    // JMPP is left to the interpreter.
    static constexpr int32_t kOptionInterpretSwitch = 16;
    // No compiled code calls compiled code: script calls are set up and left to the interpreter,
    // and RET returns to it.
    static constexpr int32_t kOptionInterpretScriptCalls = 32;
    // FREE and REFCPY do not test the suspend request after their release and add-reference
    // calls.
    static constexpr int32_t kOptionLightRefCalls = 64;
    // A block with fewer bytes left than this is replaced at the start of a compilation.
    static constexpr uint32_t kMinimumRoomBytes = 256;
    // Not RT: pageBytes is the request for each new code block (smaller only in tests).
    explicit asCJITCompiler(int32_t options, uint32_t pageBytes = 262140);
    ~asCJITCompiler() override;
    asCJITCompiler(const asCJITCompiler&) = delete;
    asCJITCompiler& operator=(const asCJITCompiler&) = delete;

    // Not RT: 0 with the entry in output; 1 for a function without byte code (output untouched);
    // negative when the function cannot be compiled: output is null and the function stays
    // interpreted.
    int CompileFunction(AngelScript::asIScriptFunction* function,
                        AngelScript::asJITFunction* output) override;
    // Not RT: compiles byteCode (length 32-bit words) as the code of function, which only names
    // it for the direct calls waiting for it (null for none); answers as CompileFunction.
    int CompileByteCode(AngelScript::asIScriptFunction* function, asDWORD* byteCode,
                        uint32_t length, asJITFunction* output);
    // Not RT: forgets a compiled function and drops the code blocks it held; when one of them is
    // the current block, the compiler drops it too and the next compilation starts a new one.
    void ReleaseJITFunction(AngelScript::asJITFunction function) override;

    // Not RT: the native call emitter's option word (SystemCallEmitter) for these options.
    [[nodiscard]] static uint32_t NativeCallOptions(int32_t compilerOptions);

    // Not RT: a direct call written into caller's code before callee had code of its own: when
    // callee is compiled, its entry goes into the 64-bit immediate at entryImmediate and its first
    // JitEntry's address into the one at firstEntryImmediate (both in caller's code). Forgotten
    // when applied or when caller is released.
    void AddCallPatch(AngelScript::asIScriptFunction* callee, asJITFunction caller,
                      uint8_t* entryImmediate, uint8_t* firstEntryImmediate);
    [[nodiscard]] size_t PendingCallPatches() const { return callPatches.size(); }
    // Not RT: a heap block (malloc) that caller's code uses for as long as it lives; freed when
    // caller is released.
    void AddFunctionBlock(asJITFunction caller, void* block);

    // Test hooks: a compilation fails as an encoder error would before the instruction with this
    // index (-1: never); the number of blocks each compiled function holds.
    int32_t failBeforeInstruction = -1;
    [[nodiscard]] size_t PagesHeldBy(AngelScript::asJITFunction function) const;
    [[nodiscard]] const JITCodePage* CurrentPage() const { return currentPage; }

    // The state of one compilation (JITCompilation.h), for the instruction families.
    struct Compilation;

    // The compiled function's frame and its ways back to the interpreter (JITFrame.cpp).
    // The entry and the shared return sequence, written once at the start of a function.
    static void EmitEntry(Compilation& c);
    // Resumes the interpreter at resumeAt; interpreterHolds becomes holds.
    static void EmitReturnToVm(Compilation& c, const void* resumeAt, bool holds = true);
    // Resumes the interpreter at the current instruction when the condition type holds.
    static void EmitReturnToVmIf(Compilation& c, assembler::JumpType type);
    // As EmitReturnToVmIf, resuming at the next instruction when next is true (the exit handed
    // to the native call emitter).
    static void ExitToVm(Compilation& c, assembler::JumpType type, bool next);
    // ExitToVm on the Compilation compilation points at, for callers that keep it untyped.
    static void ExitToVmOf(void* compilation, assembler::JumpType type, bool next);
    // Leaves the function after a call was set up for the interpreter: the register record is
    // not written (its frame belongs to the callee now).
    static void EmitVmCallExit(Compilation& c);

    // Branches (JITBranches.cpp). A jump of type to the target of the current jump instruction,
    // or of the given one; a forward jump is completed when its target is reached.
    static void EmitBranch(Compilation& c, assembler::JumpType type);
    static void EmitBranchTo(Compilation& c, assembler::JumpType type, const asDWORD* jump);
    // The driver's step on reaching an instruction, with entry its target table entry: the
    // entry becomes the current native address, the jumps waiting there are completed, and the
    // switch table being filled receives the address when hasCode (else keeps 0).
    static void ReachInstruction(Compilation& c, uint64_t& entry, bool hasCode);
    // A compare (CMPi, CMPu, CMPIi, CMPIu, CMPi64, CMPu64) with the conditional jump that
    // follows it: 2, or 0 when the pair does not fit.
    static int CompileCompareAndJump(Compilation& c, const asDWORD* jump);

private:
    using AsFunction = AngelScript::asIScriptFunction*;
    struct CallPatch
    {
        asJITFunction caller;
        uint8_t* entryImmediate;
        uint8_t* firstEntryImmediate;
    };

    void MarkJumpTargets(const asDWORD* byteCode, uint32_t length);
    int CompileInstructions(Compilation& c);
    void EnsureRoom(Compilation& c, uint32_t bytes);
    void ApplyCallPatches(AsFunction callee, asJITFunction functionEntry,
                          const uint8_t* firstEntryPoint);
    void WriteImmediate(asJITFunction caller, uint8_t* immediate, const void* value) const;
    void ForgetFunction(asJITFunction function);
    // Stack, variable and register moves (JITMoves.cpp, JITPointerMoves.cpp); false for any
    // other instruction.
    bool CompileMove(Compilation& c);
    bool CompilePointerMove(Compilation& c);
    // The jump instructions and JMPP (JITBranches.cpp); false for any other instruction.
    bool CompileBranch(Compilation& c);
    // CALLSYS and Thiscall1 through the native call emitter (JITCalls.cpp); false for any other
    // instruction.
    bool CompileSystemCall(Compilation& c);
    // CALL, CALLINTF, CALLBND, CallPtr, RET and SUSPEND (JITCalls.cpp); false for any other
    // instruction.
    bool CompileScriptCall(Compilation& c);
    // Pushes the frame of the script function callee as the interpreter does (the caller's
    // position is already in the register record, and with positionInRegisters R12, R13 and
    // resume are that position): inline when its compiled code may be entered directly, through
    // the interpreter's routine when the inline push cannot do it or the callee is left to the
    // interpreter. Then runs the callee: straight into its compiled code while the context's
    // call stack is shallow enough, else through the shared exit. The caller continues at resume.
    void EmitScriptCall(Compilation& c, AngelScript::asIScriptFunction* callee,
                        const asDWORD* resume, bool positionInRegisters);
    // A call of the script function callee whose frame has just been pushed, no deeper than the
    // direct-call bound: straight into its compiled code, else (when callee has no code yet)
    // through the shared exit. The caller continues at resume when the callee returned there.
    void EmitDirectScriptCall(Compilation& c, AngelScript::asIScriptFunction* callee,
                              const asDWORD* resume);
    // ALLOC, FREE, REFCPY, RefCpyV, the null tests, Cast and the initialisation-list
    // instructions (JITObjects.cpp); false for any other instruction and for those left to the
    // interpreter.
    bool CompileObjectOp(Compilation& c);
    bool CompileAllocation(Compilation& c);
    // Groups of instructions compiled as one (JITPatterns.cpp): the number of instructions
    // consumed, 0 when no pattern applies at the current instruction.
    int CompilePattern(Compilation& c);
    JITCodePage* NewPage(const void* nearAddress) const;

    JITCodePage* currentPage = nullptr;
    std::multimap<asJITFunction, JITCodePage*> functionPages;
    JITLock* lock;
    int32_t options;
    uint32_t pageBytes;
    std::multimap<asJITFunction, void*> functionBlocks;
    // One entry per 32-bit word of the function being compiled; kept between compilations.
    std::vector<uint64_t> targetTable;
    std::multimap<AsFunction, CallPatch> callPatches;
};

} // namespace Mirren::AngelScriptEngine::JIT
