// The compiled frame's ways back to the interpreter run on a register record of the test's own
// (conditional returns at the instruction or the next one, the shared exit that leaves the record
// alone), and the driver's bookkeeping: direct calls completed when their callee is compiled and
// forgotten with their caller, push runs ending at jump targets, the native call option word.
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"
#include "Mirren/AngelScriptEngine/JIT/JITCodePage.h"
#include "Mirren/AngelScriptEngine/JIT/NativeCall.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace AngelScript;
using namespace assembler;

// Three one-word instructions; the frame code treats the middle one as current.
struct FrameFixture : public ::testing::Test
{
    FrameFixture()
    {
        for (asDWORD& word : byteCode)
            word = asBC_PopPtr;
        c.byteCode = byteCode;
        c.byteCodeEnd = byteCode + 3;
        c.current = byteCode + 1;
        entry = reinterpret_cast<asJITFunction>(c.emitter.cur);
        asCJITCompiler::EmitEntry(c);
    }

    void Run(const uint8_t* start) { entry(&registers, reinterpret_cast<asPWORD>(start)); }

    asDWORD byteCode[3];
    testing::TestPage page;
    asCJITCompiler::Compilation c{*page, nullptr};
    asJITFunction entry = nullptr;
    asSVMRegisters registers{};
};

// Four saved registers and 40 bytes of slots: the stack is 16-byte aligned inside the function
// and the slots end where the saved registers begin.
TEST_F(FrameFixture, EntryReservesFortyBytesOfSlotsOnAnAlignedStack)
{
    EXPECT_EQ(c.emitter.stackOffset, 80);
    const auto lines = testing::Disassemble(page.Bytes(reinterpret_cast<const uint8_t*>(entry),
                                                       c.vmReturnEntry));
    if (lines.empty())
        GTEST_SKIP() << "objdump is not available";
    bool reserved = false;
    for (const auto& [offset, text] : lines)
        reserved = reserved || text == "sub rsp,0x28";
    EXPECT_TRUE(reserved) << "no sub rsp, 40 in the entry code";
}

TEST_F(FrameFixture, ConditionalReturnsResumeWhereAskedWhenTheConditionHolds)
{
    struct Case
    {
        JumpType type;
        int64_t value;
        bool next;
        int resumeAt; // instruction index; 3 is the end
    };
    const Case cases[] = {
        {Zero, 0, false, 1},   {Zero, 7, false, 3},  {NotZero, 7, true, 2},
        {NotZero, 0, true, 3}, {Sign, -1, false, 1}, {Sign, 1, false, 3},
        {Jump, 1, true, 2},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.type) + " " + std::to_string(k.value));
        Emitter& e = c.emitter;
        const uint8_t* const start = e.cur;
        R64(e, RBX).AndReg(R64(e, RBX));
        // As the native call emitter reaches it.
        asCJITCompiler::ExitToVmOf(&c, k.type, k.next);
        asCJITCompiler::EmitReturnToVm(c, byteCode + 3);
        registers.valueRegister = static_cast<asQWORD>(k.value);
        Run(start);
        EXPECT_EQ(registers.programPointer, byteCode + k.resumeAt);
        EXPECT_EQ(registers.valueRegister, static_cast<asQWORD>(k.value));
    }
}

TEST_F(FrameFixture, SharedExitIsWrittenOnceAndLeavesTheRecordAlone)
{
    Emitter& e = c.emitter;
    const uint8_t* const first = e.cur;
    asCJITCompiler::EmitVmCallExit(c);
    EXPECT_EQ(c.vmCallExit, first);
    EXPECT_TRUE(c.interpreterHolds);

    const uint8_t* const second = e.cur;
    R64(e, RBX).MovImm(77);
    R64(e, R12).XorReg(R64(e, R12));
    const uint8_t* const exit = e.cur;
    c.interpreterHolds = false;
    asCJITCompiler::EmitVmCallExit(c);
    EXPECT_EQ(c.vmCallExit, first);
    EXPECT_TRUE(c.interpreterHolds);
    const auto lines = testing::Disassemble(page.Bytes(exit, e.cur));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.begin()->second.rfind("jmp", 0), 0u) << lines.begin()->second;

    asDWORD frame[4];
    asDWORD* const resumeAt = byteCode + 2;
    registers.programPointer = resumeAt;
    registers.stackFramePointer = frame;
    registers.stackPointer = frame + 1;
    registers.valueRegister = 5;
    uint16_t before = 0;
    uint16_t after = 0;
    asm volatile("fnstcw %0" : "=m"(before));
    Run(second);
    asm volatile("fnstcw %0" : "=m"(after));
    EXPECT_EQ(registers.programPointer, resumeAt);
    EXPECT_EQ(registers.stackFramePointer, frame);
    EXPECT_EQ(registers.stackPointer, frame + 1);
    EXPECT_EQ(registers.valueRegister, 5u);
    EXPECT_EQ(after, before);
}

// Byte code of n constant stores after a JitEntry.
std::vector<asDWORD> Stores(int n)
{
    std::vector<asDWORD> code(3 + 2 * n, 0);
    code[0] = asBC_JitEntry;
    for (int i = 0; i < n; ++i)
    {
        code[3 + 2 * i] = asBC_SetV4 | (static_cast<asDWORD>(i + 1) << 16);
        code[4 + 2 * i] = static_cast<asDWORD>(i);
    }
    return code;
}

uint64_t Read64(const asCJITCompiler& compiler, const uint8_t* code)
{
    uint64_t value = 0;
    std::memcpy(&value, compiler.CurrentPage()->WritableAt(code), sizeof value);
    return value;
}

TEST(JITDriverBookkeepingTest, DirectCallsAreCompletedWhenTheCalleeIsCompiledAndOnlyThen)
{
    int calleeName = 0;
    auto* const callee = reinterpret_cast<asIScriptFunction*>(&calleeName);
    asCJITCompiler compiler(0);
    std::vector<asDWORD> callerCode = Stores(8);
    asJITFunction caller = nullptr;
    ASSERT_EQ(compiler.CompileByteCode(nullptr, callerCode.data(),
                                       static_cast<uint32_t>(callerCode.size()), &caller),
              0);
    // Two immediates inside the caller's code (never run here).
    auto* const immediates = reinterpret_cast<uint8_t*>(caller) + 16;
    compiler.AddCallPatch(callee, caller, immediates, immediates + 8);
    compiler.AddFunctionBlock(caller, std::malloc(32));
    EXPECT_EQ(compiler.PendingCallPatches(), 1u);

    std::vector<asDWORD> calleeCode = Stores(1);
    asJITFunction compiledCallee = nullptr;
    ASSERT_EQ(compiler.CompileByteCode(callee, calleeCode.data(),
                                       static_cast<uint32_t>(calleeCode.size()), &compiledCallee),
              0);
    asPWORD calleeFirstEntry = 0;
    std::memcpy(&calleeFirstEntry, &calleeCode[1], sizeof calleeFirstEntry);
    EXPECT_EQ(Read64(compiler, immediates), reinterpret_cast<uint64_t>(compiledCallee));
    EXPECT_EQ(Read64(compiler, immediates + 8), calleeFirstEntry);
    EXPECT_EQ(compiler.PendingCallPatches(), 0u) << "a patch kept after it was applied";

    // A patch whose caller went first is forgotten with it: compiling the callee again writes
    // into no released code.
    compiler.AddCallPatch(callee, caller, immediates, immediates + 8);
    compiler.ReleaseJITFunction(caller);
    EXPECT_EQ(compiler.PendingCallPatches(), 0u);
    compiler.ReleaseJITFunction(compiledCallee);
    EXPECT_EQ(compiler.CurrentPage(), nullptr);
    asJITFunction again = nullptr;
    ASSERT_EQ(compiler.CompileByteCode(callee, calleeCode.data(),
                                       static_cast<uint32_t>(calleeCode.size()), &again),
              0);
    compiler.ReleaseJITFunction(again);
}

// A push run ends at the next jump target: the pushes after it lower the stack once more.
TEST(JITDriverBookkeepingTest, PushRunsEndAtJumpTargets)
{
    struct Case
    {
        const char* name;
        int32_t jumpBack; // words from the end of the JMP back to its target; 0 for no JMP
        size_t lowerings;
    };
    const Case cases[] = {
        {"three pushes in a run", 0, 1},
        {"the second push a jump target", -6, 2},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        std::vector<asDWORD> code = {asBC_JitEntry, 0, 0,   asBC_PshC4, 1,
                                     asBC_PshC4,    2, asBC_PshC4, 3};
        if (k.jumpBack != 0)
        {
            code.push_back(asBC_JMP);
            code.push_back(static_cast<asDWORD>(k.jumpBack));
        }
        asCJITCompiler compiler(0);
        asJITFunction function = nullptr;
        ASSERT_EQ(compiler.CompileByteCode(nullptr, code.data(),
                                           static_cast<uint32_t>(code.size()), &function),
                  0);
        const auto* const start = reinterpret_cast<const uint8_t*>(function);
        const uint8_t* const end = compiler.CurrentPage()->page + compiler.CurrentPage()->used;
        const uint8_t* const writable = compiler.CurrentPage()->WritableAt(start);
        const auto lines = testing::Disassemble(std::vector<uint8_t>(writable,
                                                                     writable + (end - start)));
        if (lines.empty())
            GTEST_SKIP() << "objdump is not available";
        size_t lowerings = 0;
        for (const auto& [offset, text] : lines)
            lowerings += text.rfind("sub r13,", 0) == 0 ? 1 : 0;
        EXPECT_EQ(lowerings, k.lowerings);
        compiler.ReleaseJITFunction(function);
    }
}

TEST(JITDriverBookkeepingTest, NativeCallOptionsFollowTheCompilersOptions)
{
    using C = asCJITCompiler;
    using N = SystemCallEmitter;
    const std::pair<int32_t, uint32_t> cases[] = {
        {0, 0},
        {C::kOptionSkipSuspend, N::kNoSuspendTest},
        {C::kOptionKeepFpuState, 0},
        {C::kOptionNoNativeTracking, N::kNoNativeTracking},
        {C::kOptionSkipSuspend | C::kOptionKeepFpuState | C::kOptionNoNativeTracking,
         N::kNoSuspendTest | N::kNoNativeTracking},
        {C::kOptionBareFree | C::kOptionInterpretSwitch | C::kOptionInterpretScriptCalls |
             C::kOptionLightRefCalls,
         0},
    };
    for (const auto& [options, expected] : cases)
        EXPECT_EQ(C::NativeCallOptions(options), expected) << options;
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
