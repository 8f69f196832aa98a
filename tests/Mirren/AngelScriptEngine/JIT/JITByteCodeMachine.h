// Byte code written by hand for the JIT tests, and a register record, frame and stack of the
// test's own to run its compiled code on.
#pragma once

#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace Mirren::AngelScriptEngine::JIT::bytecodemachine
{

using namespace AngelScript;

// Byte code written instruction by instruction; arguments at their byte offsets.
class ByteCode
{
public:
    ByteCode& Op(asEBCInstr opcode)
    {
        starts.push_back(words.size());
        words.resize(words.size() + asBCTypeSize[asBCInfo[opcode].type], 0);
        std::memcpy(&words[starts.back()], &opcode, 1);
        return *this;
    }
    template <typename T>
    ByteCode& Arg(size_t byteOffset, T value)
    {
        std::memcpy(reinterpret_cast<uint8_t*>(&words[starts.back()]) + byteOffset, &value,
                    sizeof value);
        return *this;
    }
    ByteCode& W(int16_t v) { return Arg<int16_t>(2, v); }
    ByteCode& W2(int16_t v) { return Arg<int16_t>(4, v); }

    asDWORD* At(size_t instruction) { return &words[starts.at(instruction)]; }
    asDWORD* End() { return words.data() + words.size(); }

    std::vector<asDWORD> words;
    std::vector<size_t> starts;
};

// A frame of variables (variable v at frame[kFrameBase - v]), a script stack and the record.
struct Machine
{
    static constexpr int kFrameBase = 32;
    static constexpr int kStackBase = 48;

    Machine()
    {
        frame.fill(0xEEEEEEEE);
        stack.fill(0xDDDDDDDD);
        registers.stackFramePointer = &frame[kFrameBase];
        registers.stackPointer = &stack[kStackBase];
        registers.valueRegister = 0x5555555555555555ull;
    }

    asDWORD& Variable(int v) { return frame[kFrameBase - v]; }
    void SetPointerVariable(int v, const void* p) { std::memcpy(&Variable(v), &p, sizeof p); }
    void* PointerVariable(int v) const
    {
        void* p;
        std::memcpy(&p, &frame[kFrameBase - v], sizeof p);
        return p;
    }
    // The stack word count from the top before the run.
    asDWORD* Top() const { return registers.stackPointer; }
    void Push(const void* p)
    {
        registers.stackPointer -= 2;
        std::memcpy(registers.stackPointer, &p, sizeof p);
    }
    void* PointerAt(const asDWORD* at) const
    {
        void* p;
        std::memcpy(&p, at, sizeof p);
        return p;
    }

    std::array<asDWORD, 64> frame{};
    std::array<asDWORD, 64> stack{};
    asSVMRegisters registers{};
};

// Compiles code with compiler and runs it on m from its instruction entryInstruction (a
// JitEntry); the compiled function, null when the compilation failed.
inline asJITFunction CompileAndRun(asCJITCompiler& compiler, ByteCode& code, Machine& m,
                            size_t entryInstruction = 0)
{
    asJITFunction function = nullptr;
    if (compiler.CompileByteCode(nullptr, code.words.data(),
                                 static_cast<uint32_t>(code.words.size()), &function) != 0)
        return nullptr;
    asPWORD start = 0;
    std::memcpy(&start, code.At(entryInstruction) + 1, sizeof start);
    EXPECT_NE(start, 0u) << "no entry address at the JitEntry";
    if (start != 0)
        function(&m.registers, start);
    return function;
}

class InstructionFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (compiled)
            compiler.ReleaseJITFunction(compiled);
    }

    void Run(ByteCode& code, size_t entryInstruction = 0)
    {
        compiled = CompileAndRun(compiler, code, machine, entryInstruction);
        ASSERT_NE(compiled, nullptr);
    }

    asCJITCompiler compiler{0};
    asJITFunction compiled = nullptr;
    Machine machine;
};

} // namespace Mirren::AngelScriptEngine::JIT::bytecodemachine
