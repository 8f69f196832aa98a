// The memory operand record and the instructions whose destination is memory: stores, constant
// stores, copies, read-modify-write and the x87 memory forms.
#include "Mirren/AngelScriptEngine/JIT/Assembler.h"

namespace Mirren::AngelScriptEngine::JIT::assembler
{
namespace
{

// Highest absolute address that still fits the positive half of a sign-extended 32-bit
// displacement. StoreImm64 compares against it to decide whether R11 is free to carry the
// constant.
constexpr uint64_t kFarAbsolute = 0x7FFFFFFF;
// C7 with a 64-bit operand sign-extends its 32-bit immediate, so 0x80000000 would arrive as
// 0xFFFFFFFF80000000. Constants up to this bound have a clear top bit.
constexpr int64_t kLargestShortConstant = 0x7FFFFFFE;

// Legacy prefix of a general-register memory form of the given width.
uint8_t SizePrefix(int32_t width)
{
    // 64 bits needs no legacy prefix, so 32 and 64 both give 0 here and the operand's own width
    // tells them apart.
    return width == 16 ? 0x66 : 0;
}

} // namespace

Mem::Mem(Emitter& emitter, uint64_t address)
    : emitter(&emitter), absolute(address), width(emitter.defaultWidth)
{
}

Mem::Mem(Emitter& emitter, uint8_t base, int32_t displacement)
    : emitter(&emitter), displacement(displacement), width(emitter.defaultWidth), base(base)
{
}

// Changes this operand and then returns a copy of it: after m.Plus(8), m itself is 8 bytes further
// on. Minus, Indexed, AsFloat and AsDouble behave the same way.
Mem Mem::Plus(int32_t n)
{
    displacement += n;
    return *this;
}

Mem Mem::Minus(int32_t n)
{
    displacement -= n;
    return *this;
}

Mem Mem::Indexed(IndexScale indexScale)
{
    index = indexScale.index;
    scale = indexScale.scale;
    return *this;
}

Mem Mem::AsFloat()
{
    width = 32;
    isFloat = true;
    return *this;
}

Mem Mem::AsDouble()
{
    width = 64;
    isFloat = true;
    return *this;
}

// The operand's width decides how much is written, not the register's: a 64-bit register stored
// through a 32-bit operand writes its low half. For XMM sources, F3 selects the single and F2 the
// double form of 0F 11.
void Mem::Store(Reg source)
{
    if (source.IsXmm())
    {
        if (width != 32 && width != 64)
            throw EmitError{"Unsupported bitmode for xmm register"};
        emitter->BeginMem(*this);
        emitter->MemOp(*this, width == 32 ? 0xF3 : 0xF2, true, source.code & 15, {0x0F, 0x11});
        return;
    }
    if (width == 8)
        emitter->CheckByteReg(Reg(*emitter, source.code, 8));
    emitter->BeginMem(*this);
    emitter->MemOp(*this, SizePrefix(width), false, source.code,
                   {width == 8 ? uint8_t(0x88) : uint8_t(0x89)});
}

void Mem::StoreImm(int32_t value)
{
    emitter->BeginMem(*this);
    emitter->MemOp(*this, SizePrefix(width), false, 0,
                   {width == 8 ? uint8_t(0xC6) : uint8_t(0xC7)});
    // The CPU derives the immediate's length from opcode and prefix, so the bytes put here must
    // match or the next instruction would be decoded from the wrong place. A 64-bit operand also
    // takes 4 bytes, sign-extended: -1 sets all 64 bits.
    if (width == 8)
        emitter->Put8(static_cast<uint8_t>(value));
    else if (width == 16)
        emitter->Put16(static_cast<uint16_t>(value));
    else
        emitter->Put32(static_cast<uint32_t>(value));
}

// Leaves this operand 64 bits wide, whatever it was before.
void Mem::StoreImm64(int64_t value)
{
    width = 64;
    emitter->BeginMem(*this);
    if (value >= 0 && value <= kLargestShortConstant)
    {
        emitter->MemOp(*this, 0, false, 0, {0xC7});
        emitter->Put32(static_cast<uint32_t>(value));
        return;
    }
    if (absolute <= kFarAbsolute)
    {
        emitter->MovR11(static_cast<uint64_t>(value));
        emitter->MemOp(*this, 0, false, R11, {0x89});
        return;
    }
    // The operand itself needs R11 for its address: two 32-bit halves.
    Mem half = *this;
    // Low half first, as x86 is little-endian: 0x1122334455667788 puts 0x55667788 at the address
    // and 0x11223344 four bytes on.
    half.width = 32;
    emitter->MemOp(half, 0, false, 0, {0xC7});
    emitter->Put32(static_cast<uint32_t>(value));
    half.absolute += 4;
    emitter->MemOp(half, 0, false, 0, {0xC7});
    emitter->Put32(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
}

// Overwrites scratch. Byte and 16-bit values are loaded zero-extended (0F B6, 0F B7), so the load
// does not depend on the register's old upper bits.
void Mem::CopyFrom(Mem source, Reg scratch)
{
    if (source.width != width || scratch.IsXmm())
        throw EmitError{nullptr};
    // Other widths emit nothing and raise no error.
    if (width != 8 && width != 16 && width != 32 && width != 64)
        return;
    emitter->BeginMem(source);
    emitter->BeginMem(*this);
    if (width == 8 || width == 16)
        emitter->MemOp(source, 0, true, scratch.code,
                       {0x0F, width == 8 ? uint8_t(0xB6) : uint8_t(0xB7)});
    else
        emitter->MemOp(source, 0, false, scratch.code, {0x8B});
    emitter->MemOp(*this, SizePrefix(width), false, scratch.code,
                   {width == 8 ? uint8_t(0x88) : uint8_t(0x89)});
}

// The mask is sign-extended for a 64-bit operand: -16 clears just the low four bits, while a
// non-negative mask also clears the upper 32.
void Mem::AndImm(int32_t value)
{
    if (width != 32 && width != 64)
        throw EmitError{nullptr};
    emitter->BeginMem(*this);
    emitter->MemOp(*this, 0, false, 4, {0x81});
    emitter->Put32(static_cast<uint32_t>(value));
}

namespace
{

// The unary group forms: 8-bit opcode for byte operands, the other for 16, 32 and 64 bits.
void UnaryMem(Mem& m, uint8_t byteOpcode, uint8_t opcode, uint8_t extension)
{
    // The extension fills the register field of the ModRM byte and picks the operation within the
    // opcode: FF with 0 increments, with 1 decrements.
    m.emitter->BeginMem(m);
    m.emitter->MemOp(m, SizePrefix(m.width), false, extension,
                     {m.width == 8 ? byteOpcode : opcode});
}

// The x87 memory forms: 32-bit opcode or 64-bit opcode; other widths have none.
void FpuMem(Mem& m, uint8_t opcode32, uint8_t opcode64, uint8_t extension)
{
    if (m.width != 32 && m.width != 64)
        throw EmitError{"Unsupported bitmode for x87 operand"};
    m.emitter->BeginMem(m);
    m.emitter->MemOp(m, 0, true, extension, {m.width == 32 ? opcode32 : opcode64});
}

} // namespace

void Mem::Inc()
{
    UnaryMem(*this, 0xFE, 0xFF, 0);
}

void Mem::Dec()
{
    UnaryMem(*this, 0xFE, 0xFF, 1);
}

void Mem::Not()
{
    UnaryMem(*this, 0xF6, 0xF7, 2);
}

void Mem::Neg()
{
    UnaryMem(*this, 0xF6, 0xF7, 3);
}

void Mem::FpuLoad()
{
    FpuMem(*this, 0xD9, 0xDD, 0);
}

void Mem::FpuLoadInt()
{
    // Works on a copy, so the caller's operand keeps its width; the load reads a signed 32-bit
    // integer regardless of that width.
    Mem m = *this;
    m.width = 32;
    FpuMem(m, 0xDB, 0xDB, 0);
}

void Mem::FpuStore(bool pop)
{
    // Extension 3 stores and pops ST0, 2 stores and leaves it on the x87 stack.
    FpuMem(*this, 0xD9, 0xDD, pop ? 3 : 2);
}

void Mem::FpuAdd()
{
    FpuMem(*this, 0xD8, 0xDC, 0);
}

void Mem::FpuSub(bool reverse)
{
    // With ST0 = 2 and 5 in memory, the plain form leaves -3 in ST0 and the reversed form 3.
    FpuMem(*this, 0xD8, 0xDC, reverse ? 5 : 4);
}

void Mem::FpuMul()
{
    FpuMem(*this, 0xD8, 0xDC, 1);
}

void Mem::FpuDiv(bool reverse)
{
    // With ST0 = 2 and 8 in memory, the plain form leaves 0.25 in ST0 and the reversed form 4.
    FpuMem(*this, 0xD8, 0xDC, reverse ? 7 : 6);
}

} // namespace Mirren::AngelScriptEngine::JIT::assembler
