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
}

class asCJITCompiler : public AngelScript::asIJITCompiler
{
public:
    // Compiled code tests the suspend request after native calls unless this is set.
    static constexpr int32_t kOptionSkipSuspend = 1;
    static constexpr int32_t kOptionKeepFpuState = 2;
    static constexpr int32_t kOptionNoNativeTracking = 4;
    // A block with fewer bytes left than this is replaced at the start of a compilation.
    static constexpr uint32_t kMinimumRoomBytes = 256;
    // x87 control word of compiled code: 53-bit precision, round to nearest, all masked, so
    // float and double results round as SSE arithmetic does.
    static constexpr uint16_t kFpuControlWord = 0x027F;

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
    // Not RT: forgets a compiled function and drops the code blocks it held.
    void ReleaseJITFunction(AngelScript::asJITFunction function) override;

    // Test hooks: a compilation fails as an encoder error would before the instruction with this
    // index (-1: never); the number of blocks each compiled function holds.
    int32_t failBeforeInstruction = -1;
    [[nodiscard]] size_t PagesHeldBy(AngelScript::asJITFunction function) const;
    [[nodiscard]] const JITCodePage* CurrentPage() const { return currentPage; }

    // The state of one compilation (JITCompilation.h), for the instruction families.
    struct Compilation;

private:

    void CompileInstructions(Compilation& c);
    void EmitEntry(Compilation& c);
    void EmitReturnToVm(Compilation& c, const void* resumeAt);
    void EnsureRoom(Compilation& c, uint32_t bytes);
    void ForgetFunction(AngelScript::asJITFunction function);
    // Stack, variable and register moves (JITMoves.cpp); false for any other instruction.
    bool CompileMove(Compilation& c);
    JITCodePage* NewPage(const void* nearAddress) const;

    JITCodePage* currentPage = nullptr;
    std::multimap<AngelScript::asJITFunction, JITCodePage*> functionPages;
    JITLock* lock;
    int32_t options;
    uint32_t pageBytes;
};

} // namespace Mirren::AngelScriptEngine::JIT
