// The register operand record and the instructions whose destination is a register: moves,
// loads, arithmetic, logic, shifts and conditional sets.
#include "Mirren/AngelScriptEngine/JIT/Assembler.h"

namespace Mirren::AngelScriptEngine::JIT::assembler
{
namespace
{

// Encodes x86-64 instructions that name a register, mostly as their destination, into the
// emitter's code buffer. The public operations are thin: they pick an opcode and an extension, and
// the helpers in the unnamed namespace check the operands, choose the form for the width and write
// the bytes. Checks that can throw EmitError stand before Begin or BeginMem, so a refused operand
// leaves no half-written instruction from here. After that the byte order is fixed by the
// processor: prefix and REX, opcode, ModRM, then any immediate.
constexpr uint8_t kRcx = RCX;

uint8_t SizePrefix(int32_t width)
{
    return width == 16 ? 0x66 : 0;
}

// Refuses what the general-register forms cannot encode: XMM registers and 8-bit AH..BH codes.
void CheckGeneral(const Reg& r)
{
    if (r.IsXmm())
        throw EmitError{nullptr};
    r.emitter->CheckByteReg(r);
}

// 32 or 64 bits only (the forms without 8- and 16-bit encodings here).
void CheckWide(int32_t width)
{
    if (width != 32 && width != 64)
        throw EmitError{nullptr};
}

// op reg, r/m with the register in the reg field and the memory width choosing REX.W.
void RegMemOp(const Reg& r, Mem m, std::initializer_list<uint8_t> opcode)
{
    // The register's own width plays no part in the encoding here; the memory operand's width
    // decides it, so a 32-bit operand gives a 32-bit operation even on a register marked 64.
    CheckGeneral(r);
    CheckWide(m.width);
    r.emitter->BeginMem(m);
    r.emitter->MemOp(m, 0, false, r.code, opcode);
}

// A unary group instruction on a register: F6/F7 (or another pair) with an extension.
void UnaryReg(const Reg& r, uint8_t byteOpcode, uint8_t opcode, uint8_t extension)
{
    CheckGeneral(r);
    Emitter& e = *r.emitter;
    const int32_t width = e.WidthOf(r);
    // A byteOpcode of 0 marks an operation not offered at 8 bits, such as Neg, Div and IDiv; the
    // throw keeps that 0 from being written as an opcode.
    if (width == 8 && byteOpcode == 0)
        throw EmitError{nullptr};
    e.Begin();
    e.PutRex(width, 0, r.code);
    e.Put8(width == 8 ? byteOpcode : opcode);
    e.PutModRmReg(extension, r.code);
}

// Add or subtract an immediate: the accumulator form, the sign-extended byte form for values
// up to 127 (taken as unsigned) or the 32-bit form.
void AddSubImm(const Reg& r, int32_t value, uint8_t accumulatorOpcode, uint8_t extension)
{
    CheckGeneral(r);
    Emitter& e = *r.emitter;
    const int32_t width = e.WidthOf(r);
    CheckWide(width);
    // Adding or subtracting 0 writes no instruction at all, so the flags also stay as they were;
    // code that tests flags afterwards cannot count on this call having set them.
    if (value == 0)
        return;
    e.Begin();
    e.PutRex(width, 0, r.code);
    if (r.code == RAX)
    {
        e.Put8(accumulatorOpcode);
        e.Put32(static_cast<uint32_t>(value));
        return;
    }
    // The cast sends negative values to the long form: 8 on ECX with extension 5 becomes 83 E9 08,
    // while -1 is seen as 0xFFFFFFFF and takes 81 with four bytes, which a 64-bit operation
    // sign-extends.
    const bool isShort = static_cast<uint32_t>(value) <= 127;
    e.Put8(isShort ? 0x83 : 0x81);
    e.PutModRmReg(extension, r.code);
    if (isShort)
        e.Put8(static_cast<uint8_t>(value));
    else
        e.Put32(static_cast<uint32_t>(value));
}

// And or compare with an immediate: 80 ib, 66 81 iw or 81 id (accumulatorOpcode 0: no short
// accumulator form).
void GroupImm(const Reg& r, int32_t value, uint8_t accumulatorOpcode, uint8_t extension)
{
    CheckGeneral(r);
    Emitter& e = *r.emitter;
    const int32_t width = e.WidthOf(r);
    e.Begin();
    e.PutRex(width, 0, r.code);
    if (width == 8)
    {
        e.Put8(0x80);
        e.PutModRmReg(extension, r.code);
        e.Put8(static_cast<uint8_t>(value));
        return;
    }
    if (width == 16)
    {
        e.Put8(0x81);
        e.PutModRmReg(extension, r.code);
        e.Put16(static_cast<uint16_t>(value));
        return;
    }
    // There is no short immediate at 32 and 64 bits: 15 on ECX with extension 4 is 81 E1 0F 00 00
    // 00. At 64 bits the processor sign-extends the value, so a mask of -16 keeps the upper half
    // and a positive mask clears it.
    if (r.code == RAX && accumulatorOpcode != 0)
        e.Put8(accumulatorOpcode);
    else
    {
        e.Put8(0x81);
        e.PutModRmReg(extension, r.code);
    }
    e.Put32(static_cast<uint32_t>(value));
}

void ShiftCL(const Reg& r, const Reg& count, uint8_t extension)
{
    // The instruction has no field for the count, it reads CL implicitly; any other register would
    // be silently ignored by the encoding, hence the refusal. The processor uses only the low five
    // bits of the count, or six for a 64-bit operand.
    if (count.code != kRcx)
        throw EmitError{"Can only rotate by ECX"};
    UnaryReg(r, 0xD2, 0xD3, extension);
}

// reg op reg with the source in the reg field (ModRM 11 source destination).
void RegRegOp(const Reg& destination, const Reg& source, uint8_t byteOpcode, uint8_t opcode)
{
    CheckGeneral(destination);
    // The source is checked at the destination's width, since that width is what gets encoded: a
    // source marked 64 bits still needs a valid byte code when the destination is 8 bits wide.
    CheckGeneral(Reg(*destination.emitter, source.code, destination.emitter->WidthOf(destination)));
    Emitter& e = *destination.emitter;
    const int32_t width = e.WidthOf(destination);
    e.Begin();
    e.PutRex(width, source.code, destination.code);
    e.Put8(width == 8 ? byteOpcode : opcode);
    e.PutModRmReg(source.code, destination.code);
}

} // namespace

Mem Reg::Deref() const
{
    return Mem(*emitter, code, 0);
}

void Reg::MovImm(uint64_t value)
{
    MovImmPatchable(value);
}

// Answers the address of the immediate inside the written code, so that the caller can overwrite
// it later. The form depends on the width alone and never shrinks for small values, which leaves
// room for a whole new value of that width. The low three bits of the code go into the opcode: R9
// at 32 bits gives B8 + 1 = B9, with the fourth bit in REX.
uint8_t* Reg::MovImmPatchable(uint64_t value)
{
    CheckGeneral(*this);
    const int32_t w = emitter->WidthOf(*this);
    emitter->Begin();
    emitter->PutRex(w, 0, code);
    emitter->Put8(static_cast<uint8_t>((w == 8 ? 0xB0 : 0xB8) + (code & 7)));
    uint8_t* const immediate = emitter->cur;
    if (w == 8)
        emitter->Put8(static_cast<uint8_t>(value));
    else if (w == 16)
        emitter->Put16(static_cast<uint16_t>(value));
    else if (w == 32)
        emitter->Put32(static_cast<uint32_t>(value));
    else
        emitter->Put64(value);
    return immediate;
}

void Reg::MovPointer(const void* pointer)
{
    // A null pointer needs only the 32-bit form, because writing a 32-bit register clears the
    // upper half. The width is stored in this operand, so later operations through the same Reg
    // use it too.
    width = pointer ? 64 : 32;
    MovImm(reinterpret_cast<uint64_t>(pointer));
}

void Reg::Load(Mem source)
{
    if (IsXmm())
    {
        if (source.width != 32 && source.width != 64)
            throw EmitError{"Unsupported bitmode for xmm register"};
        // F3 0F 10 loads a float and F2 0F 10 a double; from memory both clear the rest of the XMM
        // register.
        emitter->BeginMem(source);
        emitter->MemOp(source, source.width == 32 ? 0xF3 : 0xF2, true, code & 15, {0x0F, 0x10});
        return;
    }
    // A width set on the register wins over that of the memory operand. Loads of 8 and 16 bits
    // leave the upper bits of the register as they were.
    const int32_t w = width ? width : source.width;
    CheckGeneral(Reg(*emitter, code, w));
    emitter->BeginMem(source);
    emitter->MemOp(source, SizePrefix(w), false, code, {w == 8 ? uint8_t(0x8A) : uint8_t(0x8B)});
}

void Reg::Copy(Reg source)
{
    if (IsXmm() != source.IsXmm())
        throw EmitError{nullptr};
    // A copy onto itself writes nothing, so at 32 bits it does not clear the upper half as a real
    // move would.
    if (source.code == code)
        return;
    if (!IsXmm())
    {
        RegRegOp(*this, source, 0x88, 0x89);
        return;
    }
    const int32_t w = width ? width : emitter->WidthOf(source);
    if (w != 32 && w != 64)
        return;
    emitter->Begin();
    // F3 or F2 is part of the opcode and has to stand before REX. Between registers this move
    // replaces only the low 32 or 64 bits of the destination and keeps the rest.
    emitter->EmitRegRex(w == 32 ? 0xF3 : 0xF2, code & 15, source.code & 15);
    emitter->Put8(0x0F);
    emitter->Put8(0x10);
    emitter->PutModRmReg(code, source.code);
}

void Reg::LoadSigned(Mem source)
{
    // The width is that of the value read, not of the result: it selects the 8-bit, 16-bit or
    // 32-bit extending opcode, and at 64 bits nothing is left to extend, so a plain load does.
    const int32_t sourceWidth = width ? width : source.width;
    if (sourceWidth == 64)
    {
        Reg(*emitter, code, 64).Load(source);
        return;
    }
    CheckGeneral(Reg(*emitter, code, 32));
    emitter->BeginMem(source);
    if (sourceWidth == 8)
        emitter->MemOp(source, 0, false, code, {0x0F, 0xBE});
    else if (sourceWidth == 16)
        emitter->MemOp(source, 0, false, code, {0x0F, 0xBF});
    else
        emitter->MemOp(source, 0, false, code, {0x63});
}

void Reg::ZeroExtendByte(Reg source)
{
    const int32_t w = emitter->WidthOf(*this);
    if (w == 8 || w == 16 || IsXmm())
        throw EmitError{nullptr};
    // Only the low byte of the source is read whatever its width, so it must be encodable as a
    // byte register.
    CheckGeneral(Reg(*emitter, source.code, 8));
    emitter->Begin();
    emitter->PutRex(emitter->WidthOf(source) == 64 ? 64 : 32, code, source.code);
    emitter->Put8(0x0F);
    emitter->Put8(0xB6);
    emitter->PutModRmReg(code, source.code);
}

void Reg::Lea(Mem address)
{
    CheckGeneral(Reg(*emitter, code, 64));
    // REX.W follows the memory operand's width, so 64 is forced to keep the whole address. No
    // memory is read, and the caller's operand is a copy and stays unchanged.
    address.width = 64;
    emitter->BeginMem(address);
    emitter->MemOp(address, 0, false, code, {0x8D});
}

void Reg::Exchange(Reg other)
{
    if (other.code == code)
        return;
    const int32_t w = emitter->WidthOf(other);
    CheckGeneral(Reg(*emitter, code, w));
    CheckGeneral(Reg(*emitter, other.code, w));
    if (code == RAX || other.code == RAX)
    {
        // With RAX on one side the other register fits into the opcode: RAX and RDX give 90 + 2 =
        // 92.
        const uint8_t r = code == RAX ? other.code : code;
        emitter->Begin();
        emitter->PutRex(w, 0, r);
        emitter->Put8(static_cast<uint8_t>(0x90 + (r & 7)));
        return;
    }
    RegRegOp(Reg(*emitter, other.code, w), *this, 0x86, 0x87);
}

// The processor locks the bus for an exchange with memory even without a lock prefix, which makes
// this atomic but slower than a plain move.
void Reg::ExchangeMem(Mem other)
{
    CheckGeneral(Reg(*emitter, code, other.width));
    emitter->BeginMem(other);
    emitter->MemOp(other, SizePrefix(other.width), false, code,
                   {other.width == 8 ? uint8_t(0x86) : uint8_t(0x87)});
}

void Reg::AddImm(int32_t value)
{
    AddSubImm(*this, value, 0x05, 0);
}

void Reg::SubImm(int32_t value)
{
    AddSubImm(*this, value, 0x2D, 5);
}

void Reg::AndImm(int32_t value)
{
    GroupImm(*this, value, 0x25, 4);
}

void Reg::CmpImm(int32_t value)
{
    GroupImm(*this, value, 0, 7);
}

void Reg::AddMem(Mem m)
{
    RegMemOp(*this, m, {0x03});
}

void Reg::SubMem(Mem m)
{
    RegMemOp(*this, m, {0x2B});
}

void Reg::AndMem(Mem m)
{
    RegMemOp(*this, m, {0x23});
}

void Reg::OrMem(Mem m)
{
    RegMemOp(*this, m, {0x0B});
}

void Reg::XorMem(Mem m)
{
    RegMemOp(*this, m, {0x33});
}

void Reg::IMulMem(Mem m)
{
    RegMemOp(*this, m, {0x0F, 0xAF});
}

void Reg::CmpMem(Mem m)
{
    CheckGeneral(Reg(*emitter, code, m.width));
    emitter->BeginMem(m);
    emitter->MemOp(m, SizePrefix(m.width), false, code,
                   {m.width == 8 ? uint8_t(0x3A) : uint8_t(0x3B)});
}

void Reg::IMulMemImm(Mem m, int32_t value)
{
    const int32_t w = emitter->defaultWidth;
    if (w == 8)
        return;
    CheckGeneral(*this);
    emitter->BeginMem(m);
    // Values from -128 to 127 take one sign-extended byte: 100 is written as 64, while 200 would
    // read back as -56 and so needs the long form.
    const bool isShort = value >= -128 && value <= 127;
    emitter->MemOp(m, SizePrefix(w), false, code, {isShort ? uint8_t(0x6B) : uint8_t(0x69)});
    if (isShort)
        emitter->Put8(static_cast<uint8_t>(value));
    else if (w == 16)
        emitter->Put16(static_cast<uint16_t>(value));
    else
        emitter->Put32(static_cast<uint32_t>(value));
}

void Reg::AndReg(Reg source)
{
    if (IsXmm() || source.IsXmm())
        throw EmitError{nullptr};
    RegRegOp(*this, source, 0x20, 0x21);
}

void Reg::XorReg(Reg source)
{
    if (IsXmm() || source.IsXmm())
        throw EmitError{nullptr};
    RegRegOp(*this, source, 0x30, 0x31);
}

void Reg::Neg()
{
    UnaryReg(*this, 0, 0xF7, 3);
}

void Reg::Not()
{
    UnaryReg(*this, 0xF6, 0xF7, 2);
}

// Divides the unsigned pair RDX:RAX (EDX:EAX at 32 bits) by this register, leaving the quotient in
// RAX and the remainder in RDX. RDX must be set up beforehand; a zero divisor or a quotient too
// large for RAX faults.
void Reg::Div()
{
    UnaryReg(*this, 0, 0xF7, 6);
}

// The signed counterpart of Div: RDX must hold the sign extension of RAX rather than zero.
void Reg::IDiv()
{
    UnaryReg(*this, 0, 0xF7, 7);
}

void Reg::ShlCL(Reg count)
{
    ShiftCL(*this, count, 4);
}

void Reg::ShrCL(Reg count)
{
    ShiftCL(*this, count, 5);
}

void Reg::SarCL(Reg count)
{
    ShiftCL(*this, count, 7);
}

void Reg::SetIf(uint8_t type)
{
    // The condition is added to the opcode, so 4 gives 0F 94, set if equal; anything above 15
    // would run into other instructions. Only the low byte is written, and the upper bits keep
    // their old content until ZeroExtendByte clears them.
    if (type > 15)
        throw EmitError{nullptr};
    CheckGeneral(Reg(*emitter, code, 8));
    emitter->Begin();
    emitter->PutRex(32, 0, code);
    emitter->Put8(0x0F);
    emitter->Put8(static_cast<uint8_t>(0x90 + type));
    emitter->PutModRmReg(0, code);
}

} // namespace Mirren::AngelScriptEngine::JIT::assembler
