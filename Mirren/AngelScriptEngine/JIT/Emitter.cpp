// The encoder's shared steps (room, prefixes, ModRM and SIB) and the instructions without a
// register record of their own: stack, x87 control, string copy and return.
#include "Mirren/AngelScriptEngine/JIT/Assembler.h"

#include "Mirren/AngelScriptEngine/JIT/JITCodePage.h"

namespace Mirren::AngelScriptEngine::JIT::assembler
{
namespace
{

constexpr uint8_t kRexBase = 0x40;
constexpr uint8_t kRexW = 0x08;
constexpr uint8_t kRexR = 0x04;
constexpr uint8_t kRexX = 0x02;
constexpr uint8_t kRexB = 0x01;
// The processor sign-extends a 32-bit displacement, so an absolute address up to this value is
// encoded as it stands; a larger one goes through R11.
constexpr uint32_t kFarAbsolute = 0x7FFFFFFF;
constexpr uint8_t kIntArgs[] = {RDI, RSI, RDX, RCX, R8, R9};
constexpr int kFloatArgs = 8;

bool FitsDisp8(int32_t value)
{
    return value >= -128 && value <= 127;
}

// The default stands for 8: BeginMem has already refused other nonzero scales for operands without
// an absolute address.
uint8_t ScaleBits(uint8_t scale)
{
    switch (scale)
    {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    default:
        return 3;
    }
}

} // namespace

Emitter::Emitter(JITCodePage& page, int32_t defaultWidth)
    : cur(page.page + page.used), start(cur), defaultWidth(defaultWidth),
      end(page.page + page.size), pages{&page}
{
    // A page without memory takes no instruction: the first one ends the compilation.
    if (!page.IsUsable())
        cur = start = end = nullptr;
}

Reg Emitter::IntArg(int i)
{
    if (i < 0 || i >= static_cast<int>(sizeof kIntArgs))
        throw EmitError{"Integer64 argument index out of bounds"};
    return Reg(*this, kIntArgs[i]);
}

// Unlike IntArg this doesn't throw: a negative index, or one past the six integer registers,
// yields fallback.
Reg Emitter::IntArgOr(int i, Reg fallback)
{
    return IsArgInRegister(i, false) ? IntArg(i) : fallback;
}

Reg Emitter::FloatArg(int i)
{
    if (i < 0 || i >= kFloatArgs)
        throw EmitError{"Float64 argument index out of bounds"};
    return Reg(*this, static_cast<uint8_t>(XMM0 + i));
}

bool Emitter::IsArgInRegister(int i, bool isFloat)
{
    return i >= 0 && i < (isFloat ? kFloatArgs : static_cast<int>(sizeof kIntArgs));
}

// Checked before the first byte, so a refused instruction leaves cur where it was. With the null
// pointers of an unusable page the room is 0.
void Emitter::Begin(uint32_t maxBytes)
{
    if (cur < start || end - cur < static_cast<std::ptrdiff_t>(maxBytes))
        throw EmitError{"Page exceeded: no room for the next instruction"};
}

void Emitter::BeginMem(const Mem& m)
{
    if (m.absolute == 0 && m.scale != 0)
    {
        // Low index bits 4 are refused, which covers both RSP and R12; in a SIB byte without REX.X
        // that value means no index.
        const bool knownScale = m.scale == 1 || m.scale == 2 || m.scale == 4 || m.scale == 8;
        if (!knownScale || (m.index & 7) == 4)
            throw EmitError{nullptr};
    }
    Begin();
}

// Without a REX prefix, byte codes 4 to 7 select AH, CH, DH and BH instead of the low bytes of RSP
// to RDI, and PutRex writes no bare 0x40 to change that.
void Emitter::CheckByteReg(const Reg& r) const
{
    if (WidthOf(r) == 8 && r.code >= RSP && r.code <= RDI)
        throw EmitError{nullptr};
}

void Emitter::Put8(uint8_t byte)
{
    // Begin proved the room for the whole instruction; this guards the proof.
    if (cur >= end)
        throw EmitError{"Page exceeded: no room for the next instruction"};
    *WritableAt(cur) = byte;
    ++cur;
}

// Low byte first, as x86 reads immediates: 0x1234 becomes 34 12. Put32 and Put64 build on the same
// order.
void Emitter::Put16(uint16_t value)
{
    Put8(static_cast<uint8_t>(value));
    Put8(static_cast<uint8_t>(value >> 8));
}

void Emitter::Put32(uint32_t value)
{
    Put16(static_cast<uint16_t>(value));
    Put16(static_cast<uint16_t>(value >> 16));
}

void Emitter::Put64(uint64_t value)
{
    Put32(static_cast<uint32_t>(value));
    Put32(static_cast<uint32_t>(value >> 32));
}

// The 0x66 prefix has to precede REX, which must stand directly before the opcode. Width 64 with
// regField 9 and rm 0 gives 0x40 | 0x08 | 0x04 = 0x4C; width 32 with both codes below 8 writes
// nothing.
void Emitter::PutRex(int32_t width, uint8_t regField, uint8_t rm)
{
    if (width == 16)
        Put8(0x66);
    uint8_t rex = kRexBase;
    if (width == 64)
        rex |= kRexW;
    if (regField & 8)
        rex |= kRexR;
    if (rm & 8)
        rex |= kRexB;
    if (rex != kRexBase)
        Put8(rex);
}

void Emitter::MovR11(uint64_t value)
{
    Put8(0x49);
    Put8(0xBB);
    Put64(value);
}

// Loading a far address is a complete instruction of its own, so it comes before the prefixes of
// the real one. It overwrites R11, which therefore can't carry a live value across such an access.
void Emitter::EmitMemPrefix(Mem& m, uint8_t legacyPrefix, bool noW)
{
    uint8_t base = m.base;
    if (m.absolute > kFarAbsolute)
    {
        MovR11(m.absolute);
        base = R11;
    }
    if (legacyPrefix != 0)
        Put8(legacyPrefix);
    uint8_t rex = kRexBase;
    if (!noW && m.width == 64)
        rex |= kRexW;
    if (m.absolute > kFarAbsolute || (m.absolute == 0 && (base & 8)))
        rex |= kRexB;
    if (m.absolute == 0 && m.scale != 0 && (m.index & 8))
        rex |= kRexX;
    if (m.regField & 8)
        rex |= kRexR;
    if (rex != kRexBase)
        Put8(rex);
}

// Must agree with EmitMemPrefix on the form chosen, since that wrote the high register bits and
// any R11 load. For base RAX, index RDX, scale 8, no displacement and regField RCX, the bytes are
// 0x0C and 0xD0.
void Emitter::EmitMemOperand(const Mem& m)
{
    const uint8_t reg = static_cast<uint8_t>((m.regField & 7) << 3);
    if (m.absolute != 0)
    {
        if (m.absolute > kFarAbsolute)
        {
            Put8(reg | 3); // [R11], loaded by the prefix
            return;
        }
        // A SIB byte of 0x25 means neither base nor index; the shorter form without SIB would be
        // relative to RIP in 64-bit mode.
        Put8(reg | 4);
        Put8(0x25);
        Put32(static_cast<uint32_t>(m.absolute));
        return;
    }
    const uint8_t base = m.base & 7;
    uint8_t mod = 0x80;
    // Base bits 5 (RBP, R13) with mod 0 mean something else, so a zero displacement is still
    // written there as one byte.
    if (m.displacement == 0 && base != 5)
        mod = 0x00;
    else if (FitsDisp8(m.displacement))
        mod = 0x40;
    if (m.scale != 0)
    {
        Put8(mod | reg | 4);
        Put8(static_cast<uint8_t>(ScaleBits(m.scale) << 6 | (m.index & 7) << 3 | base));
    }
    else
    {
        Put8(mod | reg | base);
        // Base bits 4 (RSP, R12) announce a SIB byte; 0x24 names that base with no index.
        if (base == 4)
            Put8(0x24);
    }
    if (mod == 0x40)
        Put8(static_cast<uint8_t>(m.displacement));
    else if (mod == 0x80)
        Put32(static_cast<uint32_t>(m.displacement));
}

// Width 0 keeps PutRex from adding 0x66 or REX.W, leaving just the register extension bits.
void Emitter::EmitRegRex(uint8_t legacyPrefix, uint8_t regField, uint8_t rm)
{
    Put8(legacyPrefix);
    PutRex(0, regField, rm);
}

// Works on its own copy of m, so setting regField doesn't reach the caller. It reserves no room:
// BeginMem comes first, as in PushMem.
void Emitter::MemOp(Mem m, uint8_t legacyPrefix, bool noW, uint8_t regField,
                    std::initializer_list<uint8_t> opcode)
{
    m.regField = regField;
    EmitMemPrefix(m, legacyPrefix, noW);
    for (const uint8_t byte : opcode)
        Put8(byte);
    EmitMemOperand(m);
}

// Maps a code address to the address its byte is written through, trying the last page in the list
// first.
uint8_t* Emitter::WritableAt(const uint8_t* code) const
{
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
    {
        if (uint8_t* const writable = (*it)->WritableAt(code))
            return writable;
    }
    throw EmitError{"Write outside the pages of the compilation"};
}

// Returns the address of the opcode byte, past any prefix: R12 gives 41 54 and the result points
// at 54.
uint8_t* Emitter::Push(Reg r)
{
    Begin();
    if (r.code & 8)
        Put8(0x41);
    uint8_t* const opcode = cur;
    Put8(static_cast<uint8_t>(0x50 + (r.code & 7)));
    return opcode;
}

void Emitter::Pop(Reg r)
{
    Begin();
    if (r.code & 8)
        Put8(0x41);
    Put8(static_cast<uint8_t>(0x58 + (r.code & 7)));
}

void Emitter::PushMem(Mem m)
{
    BeginMem(m);
    // The 6 is part of the opcode, not a register. REX.W is left out because this push is 64 bits
    // wide by default.
    MemOp(m, 0, true, 6, {0xFF});
}

void Emitter::FpuInit()
{
    Begin();
    Put8(0xDB);
    Put8(0xE3);
}

void Emitter::FpuLoadOne()
{
    Begin();
    Put8(0xD9);
    Put8(0xE8);
}

void Emitter::FpuNegate()
{
    Begin();
    Put8(0xD9);
    Put8(0xE0);
}

void Emitter::FpuPop()
{
    Begin();
    Put8(0xDD);
    Put8(0xD8);
}

// Compares ST(0) with ST(i) and sets the processor flags, so an ordinary conditional jump can
// follow. An i above 7 would run into the opcodes of another instruction.
void Emitter::FpuCompare(uint8_t i, bool pop)
{
    if (i > 7)
        throw EmitError{nullptr};
    Begin();
    Put8(pop ? 0xDF : 0xDB);
    Put8(static_cast<uint8_t>(0xE8 + i));
}

// Copies one element from [RSI] to [RDI] and moves both by step. The result points past the size
// prefix, at the opcode.
uint8_t* Emitter::StringCopy(int step)
{
    if (step != 1 && step != 2 && step != 4 && step != 8)
        throw EmitError{"Invalid string copy step size."};
    Begin();
    if (step == 2)
        Put8(0x66);
    else if (step == 8)
        Put8(0x48);
    uint8_t* const opcode = cur;
    Put8(step == 1 ? 0xA4 : 0xA5);
    return opcode;
}

// Backward copying leaves the direction flag set; the calling convention expects it clear, so set
// it forward again before calling native code.
void Emitter::SetStringDirection(bool forward)
{
    Begin();
    Put8(forward ? 0xFC : 0xFD);
}

void Emitter::Ret()
{
    Begin();
    Put8(0xC3);
}

} // namespace Mirren::AngelScriptEngine::JIT::assembler
