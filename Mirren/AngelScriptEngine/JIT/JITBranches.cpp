// Branches of compiled code: jumps on the value register, unconditional jumps, compares fused
// with the jump that follows them, and the computed jump of a switch statement with its table of
// native addresses. A backward branch jumps straight to its target's code; a forward branch is
// a near jump completed when the driver reaches its target. Until then the target's entry in the
// target table holds the list of jumps waiting for it.
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"

#include <cstdlib>
#include <new>

namespace Mirren::AngelScriptEngine::JIT
{

using namespace assembler;

namespace jitbranches
{

using Compilation = asCJITCompiler::Compilation;

// A target table entry naming a jump target that no compiled jump waits for yet.
constexpr uint64_t kTargetMarker = 1;

// The target of the two-word jump instruction at jump: distance counted from the next word pair.
const asDWORD* JumpTarget(const asDWORD* jump)
{
    return jump + 2 + Argument<int32_t>(jump, 4);
}

// How a jump on the value register tests it, as the interpreter does: JLowZ and JLowNZ look at
// the low byte; the others at the signed 32-bit value.
struct ValueJump
{
    AngelScript::asEBCInstr opcode;
    JumpType type;
    bool lowByte;
};

constexpr ValueJump kValueJumps[] = {
    {AngelScript::asBC_JZ, Zero, false},    {AngelScript::asBC_JNZ, NotZero, false},
    {AngelScript::asBC_JS, Sign, false},    {AngelScript::asBC_JNS, NotSign, false},
    {AngelScript::asBC_JP, Greater, false}, {AngelScript::asBC_JNP, NotGreater, false},
    {AngelScript::asBC_JLowZ, Zero, true},  {AngelScript::asBC_JLowNZ, NotZero, true},
};

// The jump of a compare fused with it: signed and unsigned forms of each condition.
struct FusedJump
{
    AngelScript::asEBCInstr opcode;
    JumpType afterSigned;
    JumpType afterUnsigned;
};

constexpr FusedJump kFusedJumps[] = {
    {AngelScript::asBC_JZ, Zero, Zero},        {AngelScript::asBC_JLowZ, Zero, Zero},
    {AngelScript::asBC_JNZ, NotZero, NotZero}, {AngelScript::asBC_JLowNZ, NotZero, NotZero},
    {AngelScript::asBC_JS, Less, Below},       {AngelScript::asBC_JNS, NotLess, NotBelow},
    {AngelScript::asBC_JP, Greater, Above},    {AngelScript::asBC_JNP, NotGreater, NotAbove},
};

// JMPP v: a table of the native addresses of the instructions after it (one per JMP that
// follows, and the instruction after those), filled as they are compiled. An entry still 0
// falls back to the interpreter at the address its own JMPP would reach.
void CompileSwitch(Compilation& c)
{
    Emitter& e = c.emitter;
    int32_t count = 1;
    for (const asDWORD* at = c.Next(c.current);
         at < c.byteCodeEnd && Opcode(at) == AngelScript::asBC_JMP; at = c.Next(at))
        ++count;
    auto* const table = static_cast<uint64_t*>(std::calloc(count, sizeof(uint64_t)));
    if (!table)
        throw std::bad_alloc();
    c.ownedBlocks->push_back(table);
    c.switchFill = {table, count, count};

    R64(e, RAX).MovPointer(table);
    Reg(e, RDX, 32).LoadSigned(Variable(e, c.current, 2, 64)); // movsxd rdx, dword [v]
    R64(e, RCX).Load(Sized(Mem(e, RAX, 0).Indexed(R64(e, RDX).Scaled(8)), 64));
    R64(e, RCX).AndReg(R64(e, RCX));
    uint8_t* const noCode = e.PrepJumpShort(Zero);
    e.JumpReg(R64(e, RCX));
    e.EndJumpShort(noCode);
    R64(e, RCX).MovPointer(c.current + 1);
    R64(e, R10).Lea(Mem(e, RCX, 0).Indexed(R64(e, RDX).Scaled(8)));
    e.JumpTo(Jump, c.vmReturnEntry);
}

} // namespace jitbranches

void asCJITCompiler::EmitBranch(Compilation& c, JumpType type)
{
    EmitBranchTo(c, type, c.current);
}

void asCJITCompiler::EmitBranchTo(Compilation& c, JumpType type, const asDWORD* jump)
{
    using namespace jitbranches;
    Emitter& e = c.emitter;
    const asDWORD* const target = JumpTarget(jump);
    // Outside the byte code (no well-formed jump goes there) the function stays interpreted.
    if (target < c.byteCode || target >= c.byteCodeEnd)
        throw EmitError{"Jump outside the byte code"};
    uint64_t& entry = c.targets[target - c.byteCode];
    if (target <= jump)
    {
        if (entry != 0 && entry != kTargetMarker)
            e.JumpTo(type, reinterpret_cast<const uint8_t*>(entry));
        else
        {
            // No code there: taken, the branch resumes the interpreter at the target.
            R64(e, R10).MovPointer(target);
            e.JumpTo(type, c.vmReturnEntry);
        }
        return;
    }
    uint8_t* const displacement = e.PrepJumpLong(type);
    c.pendingJumps.push_back({displacement, entry != 0 ? entry : kTargetMarker});
    entry = reinterpret_cast<uint64_t>(&c.pendingJumps.back());
    ++c.openJumps;
}

void asCJITCompiler::ReachInstruction(Compilation& c, uint64_t& entry, bool hasCode)
{
    using namespace jitbranches;
    Emitter& e = c.emitter;
    uint64_t waiting = entry;
    entry = reinterpret_cast<uint64_t>(e.cur);
    // Only a jump target can hold a list before it is reached; the latest jump comes first.
    while (waiting != 0 && waiting != kTargetMarker)
    {
        const auto* const node = reinterpret_cast<const Compilation::PendingJump*>(waiting);
        e.EndJumpLong(node->displacement);
        --c.openJumps;
        waiting = node->next;
    }
    Compilation::SwitchTableFill& fill = c.switchFill;
    if (fill.left > 0)
    {
        if (hasCode)
            fill.table[fill.count - fill.left] = reinterpret_cast<uint64_t>(e.cur);
        --fill.left;
    }
}

bool asCJITCompiler::CompileBranch(Compilation& c)
{
    using namespace jitbranches;
    Emitter& e = c.emitter;
    const uint8_t opcode = Opcode(c.current);
    if (opcode == AngelScript::asBC_JMP)
    {
        c.pushRemainder = 0;
        EmitBranch(c, Jump);
        return true;
    }
    if (opcode == AngelScript::asBC_JMPP)
    {
        c.pushRemainder = 0;
        if (c.options & kOptionInterpretSwitch)
            EmitReturnToVm(c, c.current, true);
        else
            CompileSwitch(c);
        return true;
    }
    for (const ValueJump& jump : kValueJumps)
    {
        if (jump.opcode != opcode)
            continue;
        c.pushRemainder = 0;
        // cmp leaves the value register whole; its upper half may still be read.
        Reg(e, RBX, jump.lowByte ? 8 : 32).CmpImm(0);
        EmitBranch(c, jump.type);
        return true;
    }
    return false;
}

int asCJITCompiler::CompileCompareAndJump(Compilation& c, const asDWORD* jump)
{
    using namespace jitbranches;
    Emitter& e = c.emitter;
    const uint8_t compare = Opcode(c.current);
    const bool isWide = compare == AngelScript::asBC_CMPi64 || compare == AngelScript::asBC_CMPu64;
    const bool isSigned = compare == AngelScript::asBC_CMPi || compare == AngelScript::asBC_CMPIi ||
                          compare == AngelScript::asBC_CMPi64;
    const bool withConstant =
        compare == AngelScript::asBC_CMPIi || compare == AngelScript::asBC_CMPIu;
    if (!isSigned && !withConstant && compare != AngelScript::asBC_CMPu &&
        compare != AngelScript::asBC_CMPu64)
        return 0;
    for (const FusedJump& fused : kFusedJumps)
    {
        if (fused.opcode != Opcode(jump))
            continue;
        c.pushRemainder = 0;
        const int32_t width = isWide ? 64 : 32;
        Reg rax(e, RAX, width);
        rax.Load(Variable(e, c.current, 2, width));
        if (withConstant)
            rax.CmpImm(Argument<int32_t>(c.current, 4));
        else
            rax.CmpMem(Variable(e, c.current, 4, width));
        EmitBranchTo(c, isSigned ? fused.afterSigned : fused.afterUnsigned, jump);
        return 2;
    }
    return 0;
}

} // namespace Mirren::AngelScriptEngine::JIT
