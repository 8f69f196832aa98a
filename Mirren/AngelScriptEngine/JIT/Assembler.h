// The JIT's x86-64 instruction encoder: operand records and the emitter that writes each
// instruction straight into a code block, one call per instruction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace Mirren::AngelScriptEngine::JIT
{
class JITCodePage;
}

namespace Mirren::AngelScriptEngine::JIT::assembler
{

// Raised by the encoder to end a compilation that cannot be completed; caught at the compiler's
// entry, which then leaves the function to the interpreter. message is null for a malformed
// operand combination (a fault of the compiler, not of the script).
struct EmitError
{
    const char* message;
};

// Conditions of jumps, conditional sets and loops; the values index the opcode tables.
enum JumpType : uint8_t
{
    Overflow,
    NotOverflow,
    Below,
    NotBelow,
    Zero,
    NotZero,
    NotAbove,
    Above,
    Sign,
    NotSign,
    Parity,
    NotParity,
    Less,
    NotLess,
    NotGreater,
    Greater,
    Jump
};

// Register codes: general registers 0 to 15, XMM registers 16 to 31.
enum RegCode : uint8_t
{
    RAX,
    RCX,
    RDX,
    RBX,
    RSP,
    RBP,
    RSI,
    RDI,
    R8,
    R9,
    R10,
    R11,
    R12,
    R13,
    R14,
    R15,
    XMM0,
    XMM1,
    XMM2,
    XMM3,
    XMM4,
    XMM5,
    XMM6,
    XMM7,
    XMM8,
    XMM9,
    XMM10,
    XMM11,
    XMM12,
    XMM13,
    XMM14,
    XMM15
};

class Emitter;
struct Reg;

struct IndexScale
{
    uint8_t index;
    uint8_t scale;
};

// A memory operand: an absolute address, or base (+ index x scale) + displacement.
struct Mem
{
    Mem(Emitter& emitter, uint64_t address);
    Mem(Emitter& emitter, uint8_t base, int32_t displacement);

    // These change this record as well as answering the changed copy.
    Mem Plus(int32_t n);
    Mem Minus(int32_t n);
    Mem Indexed(IndexScale indexScale);
    Mem AsFloat();
    Mem AsDouble();

    void Store(Reg source);
    void StoreImm(int32_t value);
    // A 64-bit constant; other values than 0..0x7FFFFFFE travel through R11.
    void StoreImm64(int64_t value);
    // This <- source through scratch; both widths must be equal. 8 and 16 bits are zero-extended
    // into the scratch register, so nothing is read past the source.
    void CopyFrom(Mem source, Reg scratch);
    void AndImm(int32_t value);
    void Inc();
    void Dec();
    void Not();
    void Neg();
    void FpuLoad();
    void FpuLoadInt();
    void FpuStore(bool pop);
    void FpuAdd();
    void FpuSub(bool reverse);
    void FpuMul();
    void FpuDiv(bool reverse);

    Emitter* emitter;
    uint64_t absolute = 0;
    int32_t displacement = 0;
    int32_t width;
    uint8_t base = RSP;
    uint8_t index = 0;
    uint8_t regField = 0;
    uint8_t scale = 0;
    bool isFloat = false;
};

// A register operand; width 0 means the emitter's defaultWidth. An 8-bit operand may not be
// RSP, RBP, RSI or RDI: without a REX byte their codes name AH, CH, DH and BH.
struct Reg
{
    Reg(Emitter& emitter, uint8_t code, int32_t width = 0)
        : emitter(&emitter), code(code), width(width)
    {
    }

    [[nodiscard]] bool IsXmm() const { return code >= XMM0; }
    [[nodiscard]] Mem Deref() const;
    [[nodiscard]] IndexScale Scaled(uint8_t scale) const { return {code, scale}; }

    void MovImm(uint64_t value);
    // Answers the address of the immediate, for a later patch.
    uint8_t* MovImmPatchable(uint64_t value);
    // Sets this record's width: 32 for null (a shorter form), else 64.
    void MovPointer(const void* pointer);
    // General: width from the register, else the memory; REX.W from the memory's width.
    void Load(Mem source);
    void Copy(Reg source);
    // Sign extension: the register's width (else the memory's) is the source width; a 64-bit
    // memory width asks for a 64-bit result.
    void LoadSigned(Mem source);
    void ZeroExtendByte(Reg source);
    void Lea(Mem address);
    void Exchange(Reg other);
    void ExchangeMem(Mem other);

    void AddImm(int32_t value);
    void SubImm(int32_t value);
    void AndImm(int32_t value);
    void CmpImm(int32_t value);
    void AddMem(Mem m);
    void SubMem(Mem m);
    void AndMem(Mem m);
    void OrMem(Mem m);
    void XorMem(Mem m);
    void CmpMem(Mem m);
    void IMulMem(Mem m);
    void IMulMemImm(Mem m, int32_t value);
    void AndReg(Reg source);
    void XorReg(Reg source);
    void Neg();
    void Not();
    void Div();
    void IDiv();
    void ShlCL(Reg count);
    void ShrCL(Reg count);
    void SarCL(Reg count);
    void SetIf(uint8_t type);

    Emitter* emitter;
    uint8_t code;
    int32_t width;
};

// One argument of a described call: a register (`r`), a memory operand (`m`) or a constant (`p`
// 64-bit, `c` 32-bit); the call's format letter says which member is meant.
struct CallArgument
{
    CallArgument(Reg r) : reg(r) {}
    CallArgument(Mem m) : memory(m) {}
    CallArgument(const void* pointer) : constant(reinterpret_cast<uint64_t>(pointer)) {}
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
    CallArgument(T value) : constant(static_cast<uint64_t>(value))
    {
    }

    union
    {
        Reg reg;
        Mem memory;
        uint64_t constant;
    };
};

// The encoder state of one compilation, used on one thread under the compiler's lock. Code
// addresses (cur, start, targets, the displacement fields of open jumps) are those of the
// executable views; bytes go through the pages' writable views. No instruction is begun unless it
// fits before the end of the current page: past it the compilation ends with "Page exceeded",
// nothing written beyond.
class Emitter
{
public:
    // The longest single operation (a 64-bit constant stored to a far absolute address).
    static constexpr uint32_t kMaxInstructionBytes = 40;
    // Room kept in an old page for each near forward jump still open at a page change.
    static constexpr uint32_t kTrampolineReserveBytes = 16;

    // Not RT: writes from page.page + page.used on; the page must be usable.
    Emitter(JITCodePage& page, int32_t defaultWidth);

    // System V arguments, counted per class: RDI, RSI, RDX, RCX, R8, R9 and XMM0 to XMM7.
    [[nodiscard]] Reg IntArg(int i);
    [[nodiscard]] Reg IntArgOr(int i, Reg fallback);
    [[nodiscard]] Reg FloatArg(int i);
    [[nodiscard]] static bool IsArgInRegister(int i, bool isFloat);
    [[nodiscard]] Reg IntReturn() { return Reg(*this, RAX); }
    [[nodiscard]] Reg FloatReturn() { return Reg(*this, XMM0); }

    uint8_t* Push(Reg r);
    void Pop(Reg r);
    void PushMem(Mem m);
    void FpuInit();
    void FpuLoadOne();
    void FpuNegate();
    void FpuPop();
    void FpuCompare(uint8_t i, bool pop);
    uint8_t* StringCopy(int step);
    void SetStringDirection(bool forward);
    void Ret();

    // Control transfer (JITJumps.cpp).
    void JumpTo(JumpType type, const uint8_t* target);
    // A forward jump: Prep writes the opcode and answers its displacement field, End fills the
    // field with the distance to the current position.
    uint8_t* PrepJumpShort(JumpType type);
    void EndJumpShort(uint8_t* field);
    uint8_t* PrepJumpLong(JumpType type);
    void EndJumpLong(uint8_t* field);
    uint8_t* Loop(JumpType type, const uint8_t* target);
    // Ends the code on oldPage (the current page) with a jump to newPage and writes on there.
    void ContinueOnPage(JITCodePage& oldPage, JITCodePage& newPage);
    void Call(const void* target);
    void CallReg(Reg r);
    void JumpReg(Reg r);
    void AlignCallStack(int32_t bytes);
    void ReleaseCallStack(int32_t bytes);

    // Described calls (CdeclCall.cpp): places the arguments for a System V call in one parallel
    // move (every source is read before its register is written) and answers the bytes of
    // stack arguments; CallCdecl adds the call and the release of those bytes and the padding.
    int32_t PrepareCdeclCall(const char* format, std::initializer_list<CallArgument> arguments);
    // The same for an argument list built at compile time (count arguments, one per letter).
    int32_t PrepareCdeclCall(const char* format, const CallArgument* arguments,
                             size_t argumentCount);
    void CallCdecl(const void* target, const char* format,
                   std::initializer_list<CallArgument> arguments);

    // Shared encoding steps.
    void EmitMemPrefix(Mem& m, uint8_t legacyPrefix, bool noW);
    void EmitMemOperand(const Mem& m);
    void EmitRegRex(uint8_t legacyPrefix, uint8_t regField, uint8_t rm);

    // Internal steps of the operand records.
    [[nodiscard]] int32_t WidthOf(const Reg& r) const { return r.width ? r.width : defaultWidth; }
    // Refuses (before anything is written) an instruction that might not fit in the page.
    void Begin(uint32_t maxBytes = kMaxInstructionBytes);
    void BeginMem(const Mem& m);
    void CheckByteReg(const Reg& r) const;
    void Put8(uint8_t byte);
    void Put16(uint16_t value);
    void Put32(uint32_t value);
    void Put64(uint64_t value);
    void PutRex(int32_t width, uint8_t regField, uint8_t rm);
    void PutModRmReg(uint8_t regField, uint8_t rm) { Put8(0xC0 | (regField & 7) << 3 | (rm & 7)); }
    // A whole memory-form instruction: prefixes, opcode bytes (1 to 3), ModRM, SIB, displacement.
    void MemOp(Mem m, uint8_t legacyPrefix, bool noW, uint8_t regField,
               std::initializer_list<uint8_t> opcode);
    void MovR11(uint64_t value);
    // The writable address of code in any page of this compilation; null when none holds it.
    [[nodiscard]] uint8_t* WritableAt(const uint8_t* code) const;
    [[nodiscard]] const uint8_t* End() const { return end; }

    uint8_t* cur;
    uint8_t* start;
    int32_t defaultWidth;
    int32_t stackOffset = 8;
    uint32_t farJumpReserve = 0;
    uint8_t* farJumpArea = nullptr;

private:
    // Trampolines of one page left behind: written from next up to end.
    struct FarJumpArea
    {
        JITCodePage* page;
        uint8_t* next;
        uint8_t* end;
    };

    void WriteTrampoline(uint8_t* field);
    // FF /2 (call) or FF /4 (jump) through a general register.
    void TransferThroughRegister(Reg r, uint8_t extension);

    uint8_t* end;                    // end of the current page's usable bytes
    std::vector<JITCodePage*> pages; // every page of this compilation, current last
    std::vector<FarJumpArea> areas;  // one per page left, oldest first
};

} // namespace Mirren::AngelScriptEngine::JIT::assembler
