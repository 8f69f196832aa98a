// The instruction encoder byte for byte, each encoding also read back by binutils' disassembler,
// and the errors that end a compilation without writing anything.
#include "Mirren/AngelScriptEngine/JIT/Assembler.h"

#include "tests/Mirren/AngelScriptEngine/JIT/JITTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace assembler;
using testing::TestPage;

// Builds a base-plus-displacement operand whose width is given in bits. Cases that go on to
// AsFloat or AsDouble pass 0, because those calls settle the operand size: the expected bytes are
// the movss and movsd forms.
Mem At(Emitter& e, uint8_t base, int32_t displacement, int32_t width)
{
    Mem m(e, base, displacement);
    // The width on the memory side picks the operand size of a store. With Reg(e, RCX) given no
    // width, the table expects cl, cx, ecx or rcx for widths 8, 16, 32 and 64. LoadSigned splits
    // the roles: the register's width is that of the source in memory and this one is the width
    // extended to, so Reg(e, RAX, 8) with a 64-bit operand gives movsx rax,BYTE PTR.
    m.width = width;
    return m;
}

// Builds an operand at a fixed address with no base register. Such an address fits the instruction
// only while it survives sign extension from 32 bits. The table holds both sides of that limit:
// 0x7FFFFFFF is encoded in place as a disp32, while 0x80000000 would extend to a negative address
// and so is first loaded into R11.
Mem Absolute(Emitter& e, uint64_t address, int32_t width)
{
    Mem m(e, address);
    m.width = width;
    return m;
}

// Far from any code of the process: every transfer to it needs R11.
constexpr uint64_t kFarTarget = 0x100000000000;
// Below 4 GB but more than 2 GB from the test's pages.
constexpr uint64_t kLowFarTarget = 0xC0000000;

// One row of the table: a piece of emitter code with two independent expectations. The bytes pin
// the exact encoding, and the text checks that those bytes mean what was intended, so a mistake
// made in both the encoder and the expected bytes still shows up in the disassembly.
struct EncodingCase
{
    // Passed to SCOPED_TRACE in both passes, so a failure names its row.
    const char* name;
    // Runs with the cursor at the start of the case, so an expression such as e.cur + 129 is
    // worked out before any byte is written and means 129 bytes from the case's own offset. That
    // is the same origin the {+N} marks in the text use.
    std::function<void(Emitter&)> emit;
    // Empty when the emitter is expected to write nothing, as for adding 0 or copying a register
    // onto itself; the text is then empty too. Rows whose bytes start with 0x49, 0xBB load R11 as
    // a scratch register, so code using far addresses, far transfers or some 64-bit immediates
    // must not keep a live value there.
    std::vector<uint8_t> bytes;
    // Instructions joined by "; "; {+N} or {-N} stands for the case's own offset plus N.
    std::string text;
};

// Returns the table by reference to a static built on the first call, so the two passes of the
// test see the same rows in the same order and can pair them by index. The rows pin the chosen
// form as well as the meaning: and r8,7 has to carry a four-byte immediate although x86 also has a
// one-byte form for it, so a change that shortens an encoding must change its row.
const std::vector<EncodingCase>& EncodingCases()
{
    // Branch displacements count from the end of the instruction, which is why the limits look
    // lopsided. A short jump is 2 bytes, so +129 stores 127 (0x7F) and -126 stores -128 (0x80),
    // the ends of a signed byte. One step further takes the 5-byte form: +130 stores 125 (0x7D)
    // and -127 stores -132 (0xFFFFFF7C). A far conditional jump inverts its condition and skips 13
    // bytes, the 10-byte load of R11 and the 3-byte jump, hence je {+15}.
    static const std::vector<EncodingCase> kCases = {
        // Addressing forms.
        {"[rsp]",
         [](Emitter& e) { Reg(e, RAX, 32).Load(At(e, RSP, 0, 32)); },
         {0x8B, 0x04, 0x24},
         "mov eax,DWORD PTR [rsp]"},
        {"[rbp] takes disp8 0",
         [](Emitter& e) { Reg(e, RAX, 32).Load(At(e, RBP, 0, 32)); },
         {0x8B, 0x45, 0x00},
         "mov eax,DWORD PTR [rbp+0x0]"},
        {"[r13] takes disp8 0",
         [](Emitter& e) { Reg(e, RAX, 32).Load(At(e, R13, 0, 32)); },
         {0x41, 0x8B, 0x45, 0x00},
         "mov eax,DWORD PTR [r13+0x0]"},
        {"[r12] takes SIB",
         [](Emitter& e) { Reg(e, RAX, 32).Load(At(e, R12, 0, 32)); },
         {0x41, 0x8B, 0x04, 0x24},
         "mov eax,DWORD PTR [r12]"},
        {"disp 127",
         [](Emitter& e) { Reg(e, RAX, 32).Load(At(e, RBX, 127, 32)); },
         {0x8B, 0x43, 0x7F},
         "mov eax,DWORD PTR [rbx+0x7f]"},
        {"disp 128",
         [](Emitter& e) { Reg(e, RAX, 32).Load(At(e, RBX, 128, 32)); },
         {0x8B, 0x83, 0x80, 0x00, 0x00, 0x00},
         "mov eax,DWORD PTR [rbx+0x80]"},
        {"disp -128",
         [](Emitter& e) { Reg(e, RAX, 32).Load(At(e, RBX, -128, 32)); },
         {0x8B, 0x43, 0x80},
         "mov eax,DWORD PTR [rbx-0x80]"},
        {"disp -129",
         [](Emitter& e) { Reg(e, RAX, 32).Load(At(e, RBX, -129, 32)); },
         {0x8B, 0x83, 0x7F, 0xFF, 0xFF, 0xFF},
         "mov eax,DWORD PTR [rbx-0x81]"},
        {"[rsp+8]",
         [](Emitter& e) { Reg(e, RAX, 32).Load(At(e, RSP, 8, 32)); },
         {0x8B, 0x44, 0x24, 0x08},
         "mov eax,DWORD PTR [rsp+0x8]"},
        {"[r12+disp32]",
         [](Emitter& e) { Reg(e, RAX, 32).Load(At(e, R12, 0x1000, 32)); },
         {0x41, 0x8B, 0x84, 0x24, 0x00, 0x10, 0x00, 0x00},
         "mov eax,DWORD PTR [r12+0x1000]"},
        {"base+index*8+disp8",
         [](Emitter& e)
         { Reg(e, RAX, 32).Load(At(e, RAX, 16, 32).Indexed(Reg(e, RCX).Scaled(8))); },
         {0x8B, 0x44, 0xC8, 0x10},
         "mov eax,DWORD PTR [rax+rcx*8+0x10]"},
        {"r8+r9*4",
         [](Emitter& e) { Reg(e, RAX, 32).Load(At(e, R8, 0, 32).Indexed(Reg(e, R9).Scaled(4))); },
         {0x43, 0x8B, 0x04, 0x88},
         "mov eax,DWORD PTR [r8+r9*4]"},
        {"rbp+index takes disp8 0",
         [](Emitter& e) { Reg(e, RAX, 32).Load(At(e, RBP, 0, 32).Indexed(Reg(e, RAX).Scaled(2))); },
         {0x8B, 0x44, 0x45, 0x00},
         "mov eax,DWORD PTR [rbp+rax*2+0x0]"},
        {"absolute 0x7FFFFFFF",
         [](Emitter& e) { Reg(e, RAX, 32).Load(Absolute(e, 0x7FFFFFFF, 32)); },
         {0x8B, 0x04, 0x25, 0xFF, 0xFF, 0xFF, 0x7F},
         "mov eax,DWORD PTR ds:0x7fffffff"},
        {"absolute 0x80000000",
         [](Emitter& e) { Reg(e, RAX, 32).Load(Absolute(e, 0x80000000, 32)); },
         {0x49, 0xBB, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x41, 0x8B, 0x03},
         "movabs r11,0x80000000; mov eax,DWORD PTR [r11]"},
        {"64-bit load into r9",
         [](Emitter& e) { Reg(e, R9, 64).Load(At(e, RDI, 8, 64)); },
         {0x4C, 0x8B, 0x4F, 0x08},
         "mov r9,QWORD PTR [rdi+0x8]"},
        // Immediate arithmetic.
        {"add rsp 127",
         [](Emitter& e) { Reg(e, RSP, 64).AddImm(127); },
         {0x48, 0x83, 0xC4, 0x7F},
         "add rsp,0x7f"},
        {"add rsp 128",
         [](Emitter& e) { Reg(e, RSP, 64).AddImm(128); },
         {0x48, 0x81, 0xC4, 0x80, 0x00, 0x00, 0x00},
         "add rsp,0x80"},
        {"add rax 1",
         [](Emitter& e) { Reg(e, RAX, 64).AddImm(1); },
         {0x48, 0x05, 0x01, 0x00, 0x00, 0x00},
         "add rax,0x1"},
        {"add ecx -1 takes 81",
         [](Emitter& e) { Reg(e, RCX, 32).AddImm(-1); },
         {0x81, 0xC1, 0xFF, 0xFF, 0xFF, 0xFF},
         "add ecx,0xffffffff"},
        {"add 0 writes nothing", [](Emitter& e) { Reg(e, RCX, 32).AddImm(0); }, {}, ""},
        {"sub rax 8",
         [](Emitter& e) { Reg(e, RAX, 64).SubImm(8); },
         {0x48, 0x2D, 0x08, 0x00, 0x00, 0x00},
         "sub rax,0x8"},
        {"sub eax 8",
         [](Emitter& e) { Reg(e, RAX, 32).SubImm(8); },
         {0x2D, 0x08, 0x00, 0x00, 0x00},
         "sub eax,0x8"},
        {"sub r10 16",
         [](Emitter& e) { Reg(e, R10, 64).SubImm(16); },
         {0x49, 0x83, 0xEA, 0x10},
         "sub r10,0x10"},
        {"and eax",
         [](Emitter& e) { Reg(e, RAX, 32).AndImm(0xFF); },
         {0x25, 0xFF, 0x00, 0x00, 0x00},
         "and eax,0xff"},
        {"and dl", [](Emitter& e) { Reg(e, RDX, 8).AndImm(1); }, {0x80, 0xE2, 0x01}, "and dl,0x1"},
        {"and cx",
         [](Emitter& e) { Reg(e, RCX, 16).AndImm(0x1234); },
         {0x66, 0x81, 0xE1, 0x34, 0x12},
         "and cx,0x1234"},
        {"and r8",
         [](Emitter& e) { Reg(e, R8, 64).AndImm(7); },
         {0x49, 0x81, 0xE0, 0x07, 0x00, 0x00, 0x00},
         "and r8,0x7"},
        {"cmp eax",
         [](Emitter& e) { Reg(e, RAX, 32).CmpImm(5); },
         {0x81, 0xF8, 0x05, 0x00, 0x00, 0x00},
         "cmp eax,0x5"},
        {"cmp bl", [](Emitter& e) { Reg(e, RBX, 8).CmpImm(0); }, {0x80, 0xFB, 0x00}, "cmp bl,0x0"},
        {"cmp cx",
         [](Emitter& e) { Reg(e, RCX, 16).CmpImm(3); },
         {0x66, 0x81, 0xF9, 0x03, 0x00},
         "cmp cx,0x3"},
        // Moves of every width.
        {"mov al", [](Emitter& e) { Reg(e, RAX, 8).MovImm(0x12); }, {0xB0, 0x12}, "mov al,0x12"},
        {"mov cx",
         [](Emitter& e) { Reg(e, RCX, 16).MovImm(0x1234); },
         {0x66, 0xB9, 0x34, 0x12},
         "mov cx,0x1234"},
        {"mov edx",
         [](Emitter& e) { Reg(e, RDX, 32).MovImm(42); },
         {0xBA, 0x2A, 0x00, 0x00, 0x00},
         "mov edx,0x2a"},
        {"mov r9 64",
         [](Emitter& e) { Reg(e, R9, 64).MovImm(1); },
         {0x49, 0xB9, 0x01, 0, 0, 0, 0, 0, 0, 0},
         "movabs r9,0x1"},
        {"null pointer",
         [](Emitter& e) { Reg(e, RCX).MovPointer(nullptr); },
         {0xB9, 0x00, 0x00, 0x00, 0x00},
         "mov ecx,0x0"},
        {"load byte",
         [](Emitter& e) { Reg(e, RAX, 8).Load(At(e, RSI, 0, 8)); },
         {0x8A, 0x06},
         "mov al,BYTE PTR [rsi]"},
        {"load word",
         [](Emitter& e) { Reg(e, RAX, 16).Load(At(e, RSI, 0, 16)); },
         {0x66, 0x8B, 0x06},
         "mov ax,WORD PTR [rsi]"},
        {"load float",
         [](Emitter& e) { Reg(e, XMM0).Load(At(e, RSP, 8, 0).AsFloat()); },
         {0xF3, 0x0F, 0x10, 0x44, 0x24, 0x08},
         "movss xmm0,DWORD PTR [rsp+0x8]"},
        {"load double xmm9",
         [](Emitter& e) { Reg(e, XMM9).Load(At(e, RBP, 16, 0).AsDouble()); },
         {0xF2, 0x44, 0x0F, 0x10, 0x4D, 0x10},
         "movsd xmm9,QWORD PTR [rbp+0x10]"},
        {"store byte",
         [](Emitter& e) { At(e, RBX, 0, 8).Store(Reg(e, RCX)); },
         {0x88, 0x0B},
         "mov BYTE PTR [rbx],cl"},
        {"store word",
         [](Emitter& e) { At(e, RBX, 0, 16).Store(Reg(e, RCX)); },
         {0x66, 0x89, 0x0B},
         "mov WORD PTR [rbx],cx"},
        {"store dword",
         [](Emitter& e) { At(e, RBX, 0, 32).Store(Reg(e, RCX)); },
         {0x89, 0x0B},
         "mov DWORD PTR [rbx],ecx"},
        {"store qword",
         [](Emitter& e) { At(e, RBX, 0, 64).Store(Reg(e, RCX)); },
         {0x48, 0x89, 0x0B},
         "mov QWORD PTR [rbx],rcx"},
        {"store r15 at r12+4",
         [](Emitter& e) { At(e, R12, 4, 64).Store(Reg(e, R15)); },
         {0x4D, 0x89, 0x7C, 0x24, 0x04},
         "mov QWORD PTR [r12+0x4],r15"},
        {"store float",
         [](Emitter& e) { At(e, RAX, 0, 0).AsFloat().Store(Reg(e, XMM1)); },
         {0xF3, 0x0F, 0x11, 0x08},
         "movss DWORD PTR [rax],xmm1"},
        {"copy r8 to rax",
         [](Emitter& e) { Reg(e, RAX, 64).Copy(Reg(e, R8, 64)); },
         {0x4C, 0x89, 0xC0},
         "mov rax,r8"},
        {"copy onto itself", [](Emitter& e) { Reg(e, RAX, 64).Copy(Reg(e, RAX, 64)); }, {}, ""},
        {"copy xmm10 to xmm2",
         [](Emitter& e) { Reg(e, XMM2, 64).Copy(Reg(e, XMM10, 64)); },
         {0xF2, 0x41, 0x0F, 0x10, 0xD2},
         "movsd xmm2,xmm10"},
        {"sign-extend byte to 64",
         [](Emitter& e) { Reg(e, RAX, 8).LoadSigned(At(e, RCX, 0, 64)); },
         {0x48, 0x0F, 0xBE, 0x01},
         "movsx rax,BYTE PTR [rcx]"},
        {"sign-extend word",
         [](Emitter& e) { Reg(e, RAX, 16).LoadSigned(At(e, RCX, 0, 32)); },
         {0x0F, 0xBF, 0x01},
         "movsx eax,WORD PTR [rcx]"},
        {"sign-extend dword to 64",
         [](Emitter& e) { Reg(e, RAX, 32).LoadSigned(At(e, RCX, 0, 64)); },
         {0x48, 0x63, 0x01},
         "movsxd rax,DWORD PTR [rcx]"},
        {"zero-extend byte",
         [](Emitter& e) { Reg(e, RAX, 32).ZeroExtendByte(Reg(e, RCX, 8)); },
         {0x0F, 0xB6, 0xC1},
         "movzx eax,cl"},
        {"lea",
         [](Emitter& e) { Reg(e, RDI, 64).Lea(At(e, RSP, 16, 32)); },
         {0x48, 0x8D, 0x7C, 0x24, 0x10},
         "lea rdi,[rsp+0x10]"},
        {"store imm8",
         [](Emitter& e) { At(e, RBP, -4, 8).StoreImm(7); },
         {0xC6, 0x45, 0xFC, 0x07},
         "mov BYTE PTR [rbp-0x4],0x7"},
        {"store imm16",
         [](Emitter& e) { At(e, RBP, -4, 16).StoreImm(7); },
         {0x66, 0xC7, 0x45, 0xFC, 0x07, 0x00},
         "mov WORD PTR [rbp-0x4],0x7"},
        {"store imm32",
         [](Emitter& e) { At(e, RBP, -4, 32).StoreImm(7); },
         {0xC7, 0x45, 0xFC, 0x07, 0x00, 0x00, 0x00},
         "mov DWORD PTR [rbp-0x4],0x7"},
        {"store imm32 sign-extended to 64",
         [](Emitter& e) { At(e, RBP, -4, 64).StoreImm(-1); },
         {0x48, 0xC7, 0x45, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF},
         "mov QWORD PTR [rbp-0x4],0xffffffffffffffff"},
        {"store imm64 5",
         [](Emitter& e) { At(e, RBP, 8, 32).StoreImm64(5); },
         {0x48, 0xC7, 0x45, 0x08, 0x05, 0x00, 0x00, 0x00},
         "mov QWORD PTR [rbp+0x8],0x5"},
        {"store imm64 -1",
         [](Emitter& e) { At(e, RBP, 8, 32).StoreImm64(-1); },
         {0x49, 0xBB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x4C, 0x89, 0x5D, 0x08},
         "movabs r11,0xffffffffffffffff; mov QWORD PTR [rbp+0x8],r11"},
        {"store imm64 at a far address",
         [](Emitter& e) { Absolute(e, 0x80000000, 64).StoreImm64(0x100000002); },
         {0x49, 0xBB, 0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0, 0x41, 0xC7, 0x03, 0x02, 0, 0, 0,
          0x49, 0xBB, 0x04, 0x00, 0x00, 0x80, 0, 0, 0, 0, 0x41, 0xC7, 0x03, 0x01, 0, 0, 0},
         "movabs r11,0x80000000; mov DWORD PTR [r11],0x2; "
         "movabs r11,0x80000004; mov DWORD PTR [r11],0x1"},
        {"copy byte",
         [](Emitter& e) { At(e, RDI, 0, 8).CopyFrom(At(e, RSI, 0, 8), Reg(e, RAX)); },
         {0x0F, 0xB6, 0x06, 0x88, 0x07},
         "movzx eax,BYTE PTR [rsi]; mov BYTE PTR [rdi],al"},
        {"copy word",
         [](Emitter& e) { At(e, RDI, 0, 16).CopyFrom(At(e, RSI, 0, 16), Reg(e, RAX)); },
         {0x0F, 0xB7, 0x06, 0x66, 0x89, 0x07},
         "movzx eax,WORD PTR [rsi]; mov WORD PTR [rdi],ax"},
        {"copy dword",
         [](Emitter& e) { At(e, RDI, 0, 32).CopyFrom(At(e, RSI, 0, 32), Reg(e, RAX)); },
         {0x8B, 0x06, 0x89, 0x07},
         "mov eax,DWORD PTR [rsi]; mov DWORD PTR [rdi],eax"},
        {"copy qword",
         [](Emitter& e) { At(e, RDI, 0, 64).CopyFrom(At(e, RSI, 0, 64), Reg(e, RAX)); },
         {0x48, 0x8B, 0x06, 0x48, 0x89, 0x07},
         "mov rax,QWORD PTR [rsi]; mov QWORD PTR [rdi],rax"},
        {"exchange with rax",
         [](Emitter& e) { Reg(e, RAX, 64).Exchange(Reg(e, RCX, 64)); },
         {0x48, 0x91},
         "xchg rcx,rax"},
        {"exchange",
         [](Emitter& e) { Reg(e, RBX, 32).Exchange(Reg(e, RDX, 32)); },
         {0x87, 0xDA},
         "xchg edx,ebx"},
        {"exchange memory",
         [](Emitter& e) { Reg(e, RAX).ExchangeMem(At(e, RCX, 0, 32)); },
         {0x87, 0x01},
         "xchg DWORD PTR [rcx],eax"},
        {"push r12", [](Emitter& e) { e.Push(Reg(e, R12)); }, {0x41, 0x54}, "push r12"},
        {"pop rbp", [](Emitter& e) { e.Pop(Reg(e, RBP)); }, {0x5D}, "pop rbp"},
        {"push memory",
         [](Emitter& e) { e.PushMem(At(e, RAX, 8, 64)); },
         {0xFF, 0x70, 0x08},
         "push QWORD PTR [rax+0x8]"},
        // Register and memory arithmetic.
        {"add mem",
         [](Emitter& e) { Reg(e, RAX).AddMem(At(e, RBP, 8, 32)); },
         {0x03, 0x45, 0x08},
         "add eax,DWORD PTR [rbp+0x8]"},
        {"sub mem 64",
         [](Emitter& e) { Reg(e, RAX).SubMem(At(e, RBP, 8, 64)); },
         {0x48, 0x2B, 0x45, 0x08},
         "sub rax,QWORD PTR [rbp+0x8]"},
        {"and mem",
         [](Emitter& e) { Reg(e, RAX).AndMem(At(e, RBP, 8, 32)); },
         {0x23, 0x45, 0x08},
         "and eax,DWORD PTR [rbp+0x8]"},
        {"or mem",
         [](Emitter& e) { Reg(e, R10).OrMem(At(e, RBP, 8, 32)); },
         {0x44, 0x0B, 0x55, 0x08},
         "or r10d,DWORD PTR [rbp+0x8]"},
        {"xor mem",
         [](Emitter& e) { Reg(e, RAX).XorMem(At(e, RBP, 8, 32)); },
         {0x33, 0x45, 0x08},
         "xor eax,DWORD PTR [rbp+0x8]"},
        {"imul mem",
         [](Emitter& e) { Reg(e, RAX).IMulMem(At(e, RBP, 8, 32)); },
         {0x0F, 0xAF, 0x45, 0x08},
         "imul eax,DWORD PTR [rbp+0x8]"},
        {"cmp mem byte",
         [](Emitter& e) { Reg(e, RAX).CmpMem(At(e, RBP, 8, 8)); },
         {0x3A, 0x45, 0x08},
         "cmp al,BYTE PTR [rbp+0x8]"},
        {"cmp mem word",
         [](Emitter& e) { Reg(e, RAX).CmpMem(At(e, RBP, 8, 16)); },
         {0x66, 0x3B, 0x45, 0x08},
         "cmp ax,WORD PTR [rbp+0x8]"},
        {"imul mem imm8",
         [](Emitter& e) { Reg(e, RCX).IMulMemImm(At(e, RBP, 8, 32), 3); },
         {0x6B, 0x4D, 0x08, 0x03},
         "imul ecx,DWORD PTR [rbp+0x8],0x3"},
        {"imul mem imm32",
         [](Emitter& e) { Reg(e, RCX).IMulMemImm(At(e, RBP, 8, 32), 1000); },
         {0x69, 0x4D, 0x08, 0xE8, 0x03, 0x00, 0x00},
         "imul ecx,DWORD PTR [rbp+0x8],0x3e8"},
        {"null test 64",
         [](Emitter& e) { Reg(e, RAX, 64).AndReg(Reg(e, RAX, 64)); },
         {0x48, 0x21, 0xC0},
         "and rax,rax"},
        {"null test 8",
         [](Emitter& e) { Reg(e, RAX, 8).AndReg(Reg(e, RAX, 8)); },
         {0x20, 0xC0},
         "and al,al"},
        {"xor edx",
         [](Emitter& e) { Reg(e, RDX).XorReg(Reg(e, RDX)); },
         {0x31, 0xD2},
         "xor edx,edx"},
        {"xor r8",
         [](Emitter& e) { Reg(e, R8, 64).XorReg(Reg(e, R8, 64)); },
         {0x4D, 0x31, 0xC0},
         "xor r8,r8"},
        {"neg", [](Emitter& e) { Reg(e, RAX).Neg(); }, {0xF7, 0xD8}, "neg eax"},
        {"not byte", [](Emitter& e) { Reg(e, RCX, 8).Not(); }, {0xF6, 0xD1}, "not cl"},
        {"div r9", [](Emitter& e) { Reg(e, R9, 64).Div(); }, {0x49, 0xF7, 0xF1}, "div r9"},
        {"idiv", [](Emitter& e) { Reg(e, RCX).IDiv(); }, {0xF7, 0xF9}, "idiv ecx"},
        {"shl", [](Emitter& e) { Reg(e, RAX).ShlCL(Reg(e, RCX)); }, {0xD3, 0xE0}, "shl eax,cl"},
        {"shr 64",
         [](Emitter& e) { Reg(e, RDX, 64).ShrCL(Reg(e, RCX)); },
         {0x48, 0xD3, 0xEA},
         "shr rdx,cl"},
        {"sar", [](Emitter& e) { Reg(e, RAX).SarCL(Reg(e, RCX)); }, {0xD3, 0xF8}, "sar eax,cl"},
        {"setl", [](Emitter& e) { Reg(e, RAX).SetIf(Less); }, {0x0F, 0x9C, 0xC0}, "setl al"},
        {"sete r10",
         [](Emitter& e) { Reg(e, R10).SetIf(Zero); },
         {0x41, 0x0F, 0x94, 0xC2},
         "sete r10b"},
        {"and memory imm",
         [](Emitter& e) { At(e, RAX, 0, 32).AndImm(0xFF); },
         {0x81, 0x20, 0xFF, 0x00, 0x00, 0x00},
         "and DWORD PTR [rax],0xff"},
        {"inc byte",
         [](Emitter& e) { At(e, RAX, 0, 8).Inc(); },
         {0xFE, 0x00},
         "inc BYTE PTR [rax]"},
        {"dec word",
         [](Emitter& e) { At(e, RAX, 0, 16).Dec(); },
         {0x66, 0xFF, 0x08},
         "dec WORD PTR [rax]"},
        {"inc qword",
         [](Emitter& e) { At(e, RAX, 0, 64).Inc(); },
         {0x48, 0xFF, 0x00},
         "inc QWORD PTR [rax]"},
        {"not dword",
         [](Emitter& e) { At(e, RAX, 0, 32).Not(); },
         {0xF7, 0x10},
         "not DWORD PTR [rax]"},
        {"neg byte",
         [](Emitter& e) { At(e, RAX, 0, 8).Neg(); },
         {0xF6, 0x18},
         "neg BYTE PTR [rax]"},
        // x87.
        {"fninit", [](Emitter& e) { e.FpuInit(); }, {0xDB, 0xE3}, "fninit"},
        {"fld1", [](Emitter& e) { e.FpuLoadOne(); }, {0xD9, 0xE8}, "fld1"},
        {"fchs", [](Emitter& e) { e.FpuNegate(); }, {0xD9, 0xE0}, "fchs"},
        {"fstp st0", [](Emitter& e) { e.FpuPop(); }, {0xDD, 0xD8}, "fstp st(0)"},
        {"fucomip", [](Emitter& e) { e.FpuCompare(1, true); }, {0xDF, 0xE9}, "fucomip st,st(1)"},
        {"fucomi", [](Emitter& e) { e.FpuCompare(2, false); }, {0xDB, 0xEA}, "fucomi st,st(2)"},
        {"fld float",
         [](Emitter& e) { At(e, RBP, 8, 32).FpuLoad(); },
         {0xD9, 0x45, 0x08},
         "fld DWORD PTR [rbp+0x8]"},
        {"fld double",
         [](Emitter& e) { At(e, RBP, 8, 64).FpuLoad(); },
         {0xDD, 0x45, 0x08},
         "fld QWORD PTR [rbp+0x8]"},
        {"fild",
         [](Emitter& e) { At(e, RBP, 8, 32).FpuLoadInt(); },
         {0xDB, 0x45, 0x08},
         "fild DWORD PTR [rbp+0x8]"},
        {"fstp double",
         [](Emitter& e) { At(e, RBP, 8, 64).FpuStore(true); },
         {0xDD, 0x5D, 0x08},
         "fstp QWORD PTR [rbp+0x8]"},
        {"fst float",
         [](Emitter& e) { At(e, RBP, 8, 32).FpuStore(false); },
         {0xD9, 0x55, 0x08},
         "fst DWORD PTR [rbp+0x8]"},
        {"fadd double",
         [](Emitter& e) { At(e, RBP, 8, 64).FpuAdd(); },
         {0xDC, 0x45, 0x08},
         "fadd QWORD PTR [rbp+0x8]"},
        {"fsub float",
         [](Emitter& e) { At(e, RBP, 8, 32).FpuSub(false); },
         {0xD8, 0x65, 0x08},
         "fsub DWORD PTR [rbp+0x8]"},
        {"fsubr double",
         [](Emitter& e) { At(e, RBP, 8, 64).FpuSub(true); },
         {0xDC, 0x6D, 0x08},
         "fsubr QWORD PTR [rbp+0x8]"},
        {"fmul float",
         [](Emitter& e) { At(e, RBP, 8, 32).FpuMul(); },
         {0xD8, 0x4D, 0x08},
         "fmul DWORD PTR [rbp+0x8]"},
        {"fdiv double",
         [](Emitter& e) { At(e, RBP, 8, 64).FpuDiv(false); },
         {0xDC, 0x75, 0x08},
         "fdiv QWORD PTR [rbp+0x8]"},
        {"fdivr double",
         [](Emitter& e) { At(e, RBP, 8, 64).FpuDiv(true); },
         {0xDC, 0x7D, 0x08},
         "fdivr QWORD PTR [rbp+0x8]"},
        // String copy, direction, return.
        {"movsb",
         [](Emitter& e) { e.StringCopy(1); },
         {0xA4},
         "movs BYTE PTR es:[rdi],BYTE PTR ds:[rsi]"},
        {"movsw",
         [](Emitter& e) { e.StringCopy(2); },
         {0x66, 0xA5},
         "movs WORD PTR es:[rdi],WORD PTR ds:[rsi]"},
        {"movsd",
         [](Emitter& e) { e.StringCopy(4); },
         {0xA5},
         "movs DWORD PTR es:[rdi],DWORD PTR ds:[rsi]"},
        {"movsq",
         [](Emitter& e) { e.StringCopy(8); },
         {0x48, 0xA5},
         "movs QWORD PTR es:[rdi],QWORD PTR ds:[rsi]"},
        {"cld", [](Emitter& e) { e.SetStringDirection(true); }, {0xFC}, "cld"},
        {"std", [](Emitter& e) { e.SetStringDirection(false); }, {0xFD}, "std"},
        {"ret", [](Emitter& e) { e.Ret(); }, {0xC3}, "ret"},
        // Jumps, loops and calls.
        {"jump +129 short",
         [](Emitter& e) { e.JumpTo(Jump, e.cur + 129); },
         {0xEB, 0x7F},
         "jmp {+129}"},
        {"jump +130 near",
         [](Emitter& e) { e.JumpTo(Jump, e.cur + 130); },
         {0xE9, 0x7D, 0x00, 0x00, 0x00},
         "jmp {+130}"},
        {"jump -126 short",
         [](Emitter& e) { e.JumpTo(Jump, e.cur - 126); },
         {0xEB, 0x80},
         "jmp {-126}"},
        {"jump -127 near",
         [](Emitter& e) { e.JumpTo(Jump, e.cur - 127); },
         {0xE9, 0x7C, 0xFF, 0xFF, 0xFF},
         "jmp {-127}"},
        {"jl +200 near",
         [](Emitter& e) { e.JumpTo(Less, e.cur + 200); },
         {0x0F, 0x8C, 0xC2, 0x00, 0x00, 0x00},
         "jl {+200}"},
        {"je +5 short", [](Emitter& e) { e.JumpTo(Zero, e.cur + 5); }, {0x74, 0x03}, "je {+5}"},
        {"jump far",
         [](Emitter& e) { e.JumpTo(Jump, reinterpret_cast<uint8_t*>(kFarTarget)); },
         {0x49, 0xBB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x49, 0xFF, 0xE3},
         "movabs r11,0x100000000000; rex.WB jmp r11"},
        {"conditional jump far",
         [](Emitter& e) { e.JumpTo(NotZero, reinterpret_cast<uint8_t*>(kFarTarget)); },
         {0x74, 0x0D, 0x49, 0xBB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x49, 0xFF, 0xE3},
         "je {+15}; movabs r11,0x100000000000; rex.WB jmp r11"},
        {"loop to itself", [](Emitter& e) { e.Loop(Jump, e.cur); }, {0xE2, 0xFE}, "loop {+0}"},
        {"loope", [](Emitter& e) { e.Loop(Zero, e.cur + 10); }, {0xE1, 0x08}, "loope {+10}"},
        {"loopne", [](Emitter& e) { e.Loop(NotZero, e.cur - 126); }, {0xE0, 0x80}, "loopne {-126}"},
        {"call near",
         [](Emitter& e) { e.Call(e.cur + 4096); },
         {0xE8, 0xFB, 0x0F, 0x00, 0x00},
         "call {+4096}"},
        {"call far below 4 GB",
         [](Emitter& e) { e.Call(reinterpret_cast<void*>(kLowFarTarget)); },
         {0x41, 0xBB, 0x00, 0x00, 0x00, 0xC0, 0x49, 0xFF, 0xD3},
         "mov r11d,0xc0000000; rex.WB call r11"},
        {"call far",
         [](Emitter& e) { e.Call(reinterpret_cast<void*>(kFarTarget)); },
         {0x49, 0xBB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x49, 0xFF, 0xD3},
         "movabs r11,0x100000000000; rex.WB call r11"},
        {"call rax", [](Emitter& e) { e.CallReg(Reg(e, RAX)); }, {0xFF, 0xD0}, "call rax"},
        {"call r11", [](Emitter& e) { e.CallReg(Reg(e, R11)); }, {0x41, 0xFF, 0xD3}, "call r11"},
        {"jmp r11", [](Emitter& e) { e.JumpReg(Reg(e, R11)); }, {0x41, 0xFF, 0xE3}, "jmp r11"},
        // Stack alignment around calls.
        {"align 8 at offset 8",
         [](Emitter& e)
         {
             // The rows in this group set stackOffset themselves, since the emitter is shared and
             // keeps the value left by the row before. Here 8 bytes already on the stack and 8
             // bytes of arguments make 16, the alignment System V asks for at a call, so no
             // padding is written.
             e.stackOffset = 8;
             e.AlignCallStack(8);
         },
         {},
         ""},
        {"align 8 at offset 0",
         [](Emitter& e)
         {
             // With nothing on the stack yet, 8 bytes of arguments would leave it 8 short of a
             // multiple of 16, so 8 bytes of padding are reserved.
             e.stackOffset = 0;
             // The argument is the number of bytes the call's arguments will take, not the padding
             // wanted. The padding has to go in before the arguments are pushed, so that they end
             // up next to the return address.
             e.AlignCallStack(8);
         },
         {0x48, 0x83, 0xEC, 0x08},
         "sub rsp,0x8"},
        {"release 8 at offset 0",
         [](Emitter& e)
         {
             // Mirrors the align row at the same offset: one add removes the 8 bytes of arguments
             // together with the 8 bytes of padding, 16 in all. Both calls work from stackOffset,
             // so it must hold the same value at the release as it did at the alignment, or the
             // stack pointer comes back wrong.
             e.stackOffset = 0;
             e.ReleaseCallStack(8);
         },
         {0x48, 0x83, 0xC4, 0x10},
         "add rsp,0x10"},
        {"release 8 at offset 8",
         [](Emitter& e)
         {
             // No padding was needed at this offset, so just the 8 bytes of arguments are
             // released.
             e.stackOffset = 8;
             e.ReleaseCallStack(8);
         },
         {0x48, 0x83, 0xC4, 0x08},
         "add rsp,0x8"},
    };
    return kCases;
}

// Replaces each {+N} / {-N} by the hexadecimal offset caseOffset + N, as the disassembler prints
// jump targets.
std::string WithTargets(const std::string& text, size_t caseOffset)
{
    // Text without braces skips the loop and comes back unchanged from the final substr. With
    // caseOffset 512, "je {+15}; ret" becomes "je 0x20f; ret", because 512 + 15 is 527.
    std::string result;
    size_t from = 0;
    // Each search resumes at from, just behind the previous mark, so one text can hold several
    // marks and the replaced digits are not scanned again.
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', from))
    {
        const size_t close = text.find('}', open);
        result += text.substr(from, open - from);
        // The sign is part of the number: stol reads "+15" as 15 and "-126" as -126. The length
        // close - open - 1 leaves out both braces.
        const long relative = std::stol(text.substr(open + 1, close - open - 1));
        // Room for "0x", the 16 digits of the largest 64-bit offset and the terminator, 19
        // characters in all.
        char hex[32];
        // The sum is formed as a signed long so that a negative N subtracts, and is converted to
        // size_t for %zx afterwards. It must not fall below zero, or the conversion would wrap to
        // a huge offset.
        std::snprintf(hex, sizeof hex, "0x%zx",
                      static_cast<size_t>(static_cast<long>(caseOffset) + relative));
        result += hex;
        // Moves past the closing brace, so every opening brace in the table needs its partner.
        from = close + 1;
    }
    return result + text.substr(from);
}

// Works in two passes. The first emits all the cases back to back into one page, compares each
// one's bytes and notes where it lies. The second disassembles the whole page in a single run and
// compares the instructions found in each case's range. Disassembling from the page start makes
// the printed jump targets page offsets, which is what WithTargets produces.
TEST(JITEncoderTest, EncodingsAreExactAndDisassembleAsIntended)
{
    TestPage page;
    // An assertion rather than an expectation, because without a page there is nowhere for the
    // cases to write.
    ASSERT_TRUE(page->IsUsable());
    // One emitter serves all the cases, so its cursor and stackOffset carry over from row to row.
    // The one-byte returns written next put 160 bytes in front of the first case, more than the
    // 127 bytes that the farthest backward jump in the table reaches.
    Emitter e(*page, 32);
    // Backward targets of the table must stay inside the page.
    for (int i = 0; i < 160; ++i)
        e.Ret();
    // The range of one case as offsets from the page start, with to exclusive. Since the cases are
    // contiguous, to is also where the next case begins.
    struct Span
    {
        size_t from;
        size_t to;
    };
    // Gets one entry per case, in table order. The second pass indexes this vector and the table
    // together, so a case must not be skipped here.
    std::vector<Span> spans;
    for (const EncodingCase& c : EncodingCases())
    {
        SCOPED_TRACE(c.name);
        // Kept because emitting moves the cursor; it marks both the start of the bytes to compare
        // and the origin of the case's relative targets.
        uint8_t* const from = e.cur;
        c.emit(e);
        // A case that writes nothing leaves the cursor at from, and the empty range matches its
        // empty list. As this is an expectation and not an assertion, a mismatch still lets the
        // span be recorded and the later cases run.
        EXPECT_EQ(page.Bytes(from, e.cur), c.bytes);
        spans.push_back(
            {static_cast<size_t>(from - page->page), static_cast<size_t>(e.cur - page->page)});
    }
    // Without it the end of the last span would be the end of the buffer, where no disassembled
    // line starts, and the boundary check for that case would fail.
    e.Ret(); // an instruction boundary after the last case
    // The map goes from an instruction's offset to its text. The bytes are taken from the page
    // start, not from the first case, so that these keys can be compared directly with the spans.
    const std::map<size_t, std::string> lines = testing::Disassemble(page.Bytes(page->page, e.cur));
    // Stops here when there is no disassembly, since otherwise nearly every row would report a
    // misleading text mismatch.
    ASSERT_FALSE(lines.empty()) << "objdump did not run";
    for (size_t i = 0; i < spans.size(); ++i)
    {
        const EncodingCase& c = EncodingCases()[i];
        SCOPED_TRACE(c.name);
        std::string text;
        // Collects the instructions that start inside the span, joined as in the table. For an
        // empty span from equals to, so the first line found already lies at or beyond the end and
        // the text stays empty. Should an earlier encoding have swallowed the first bytes of this
        // case, its first instruction is missing and the comparison fails.
        for (auto it = lines.lower_bound(spans[i].from);
             it != lines.end() && it->first < spans[i].to; ++it)
            text += (text.empty() ? "" : "; ") + it->second;
        // The expected text follows objdump's own spelling. The far jump through R11 carries a
        // redundant REX.W bit, so it reads "rex.WB jmp r11", while JumpReg gives plain "jmp r11".
        EXPECT_EQ(text, WithTargets(c.text, spans[i].from));
        // The case's last instruction ends exactly where the next begins.
        EXPECT_EQ(lines.count(spans[i].to), 1u);
    }
}

// An emitter call that has to throw EmitError, with the message it must carry.
struct ErrorCase
{
    const char* name;
    std::function<void(Emitter&)> emit;
    const char* message; // null: a malformed operand combination
};

// A caller that catches EmitError has to find the page as it was before the failing instruction,
// so operands must be checked before the first byte goes out. Each case is tested for three
// things: the error and its message, a cursor that has not moved, and bytes that are still zero.
TEST(JITEncoderTest, ErrorsEndTheCompilationBeforeAnyByte)
{
    // Several rows fix how a check is made. R9 shares its low three encoding bits with RCX, so a
    // shift check looking at those bits alone would let it through. Loop tests the range before
    // the type: Less at +200 reports the distance, while Less at the cursor itself reports the
    // type. A target at +130 needs a displacement of 128 after the 2-byte instruction, one more
    // than a signed byte holds. Byte operations on RSI and RDI are refused because without a REX
    // prefix their codes mean dh and bh.
    const ErrorCase kCases[] = {
        {"shift by rdx", [](Emitter& e) { Reg(e, RAX).ShlCL(Reg(e, RDX)); },
         "Can only rotate by ECX"},
        {"shift 64 by r9", [](Emitter& e) { Reg(e, RAX, 64).SarCL(Reg(e, R9)); },
         "Can only rotate by ECX"},
        {"string copy 3", [](Emitter& e) { e.StringCopy(3); }, "Invalid string copy step size."},
        {"xmm store of 16 bits", [](Emitter& e) { At(e, RAX, 0, 16).Store(Reg(e, XMM0)); },
         "Unsupported bitmode for xmm register"},
        {"xmm load of 8 bits", [](Emitter& e) { Reg(e, XMM0).Load(At(e, RAX, 0, 8)); },
         "Unsupported bitmode for xmm register"},
        {"seventh integer argument", [](Emitter& e) { (void)e.IntArg(6); },
         "Integer64 argument index out of bounds"},
        {"ninth float argument", [](Emitter& e) { (void)e.FloatArg(8); },
         "Float64 argument index out of bounds"},
        {"loop too far", [](Emitter& e) { e.Loop(Jump, e.cur + 130); }, "Loop offset too far."},
        {"loop type", [](Emitter& e) { e.Loop(Less, e.cur); }, "Unsupported loop type."},
        {"loop range before type", [](Emitter& e) { e.Loop(Less, e.cur + 200); },
         "Loop offset too far."},
        {"general with xmm copy", [](Emitter& e) { Reg(e, RAX).Copy(Reg(e, XMM1)); }, nullptr},
        {"xor of xmm", [](Emitter& e) { Reg(e, XMM0).XorReg(Reg(e, XMM0)); }, nullptr},
        {"scale 3",
         [](Emitter& e) {
             // The index is written out as a register and a scale. A SIB byte has two bits for the
             // scale, which can express 1, 2, 4 and 8 but not 3.
             Reg(e, RAX).Load(At(e, RAX, 0, 32).Indexed({RCX, 3}));
         },
         nullptr},
        {"index rsp",
         [](Emitter& e) {
             // RSP cannot be an index on x86: its code in the index field of a SIB byte means that
             // there is no index.
             Reg(e, RAX).Load(At(e, RAX, 0, 32).Indexed({RSP, 1}));
         },
         nullptr},
        {"index r12",
         [](Emitter& e) {
             // R12 has the same low three bits as RSP and is refused as well, although x86 can
             // encode it as an index with a REX prefix. Code that scales an index therefore has to
             // keep it in another register.
             Reg(e, RAX).Load(At(e, RAX, 0, 32).Indexed({R12, 2}));
         },
         nullptr},
        {"set type 16", [](Emitter& e) { Reg(e, RAX).SetIf(16); }, nullptr},
        {"copy of unequal widths",
         [](Emitter& e) { At(e, RDI, 0, 32).CopyFrom(At(e, RSI, 0, 64), Reg(e, RAX)); }, nullptr},
        {"zero-extend into 16 bits",
         [](Emitter& e) { Reg(e, RAX, 16).ZeroExtendByte(Reg(e, RCX, 8)); }, nullptr},
        {"sil as a byte register", [](Emitter& e) { Reg(e, RSI, 8).MovImm(1); }, nullptr},
        {"dil as a byte store", [](Emitter& e) { At(e, RAX, 0, 8).Store(Reg(e, RDI)); }, nullptr},
        {"dh as a set target", [](Emitter& e) { Reg(e, RSI).SetIf(Zero); }, nullptr},
    };
    TestPage page;
    // Shared by all the cases, which also shows that the emitter can go on being used after an
    // error. As a refused case leaves the cursor alone, each one starts at the same place.
    Emitter e(*page, 32);
    for (const ErrorCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        uint8_t* const before = e.cur;
        try
        {
            c.emit(e);
            // Reached only if the call returned normally. The cursor and byte checks below still
            // run and show whether anything was written.
            ADD_FAILURE() << "no error";
        }
        catch (const EmitError& error)
        {
            // A null message is an expected result of its own, not a missing one, so it is
            // compared as a pointer; STREQ compares the characters of the others.
            if (c.message)
                EXPECT_STREQ(error.message, c.message);
            else
                EXPECT_EQ(error.message, nullptr);
        }
        // Checked apart from the bytes, since either can go wrong alone: a cursor moved with
        // nothing stored, or bytes stored before the throw with the cursor left in place.
        EXPECT_EQ(e.cur, before);
        // Relies on a new page being filled with zeros. The cases look at the same 16 bytes, so
        // one that does write something will make the ones after it fail here too; the first
        // failure is the one to look at.
        EXPECT_EQ(page.Bytes(before, before + 16), std::vector<uint8_t>(16, 0));
    }
}

// Tests the room check from both sides. With one byte less than kMaxInstructionBytes left, the
// instruction is refused and nothing changes; with exactly that many left, it is written.
TEST(JITEncoderTest, NoInstructionCrossesThePageEnd)
{
    TestPage page(4096);
    Emitter e(*page, 32);
    // Leaves kMaxInstructionBytes - 1 bytes up to the page end, the largest amount of room that
    // must still be refused. The position comes from page->size and not from the 4096 asked for,
    // so it holds whatever size the page reports.
    e.cur = page->page + page->size - Emitter::kMaxInstructionBytes + 1;
    uint8_t* const before = e.cur;
    try
    {
        Reg(e, RAX, 64).MovImm(1);
        ADD_FAILURE() << "no error";
    }
    catch (const EmitError& error)
    {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(std::string(error.message).rfind("Page exceeded", 0), 0u);
    }
    EXPECT_EQ(e.cur, before);
    // Covers everything from the cursor to the end of the page, which is exactly the
    // kMaxInstructionBytes - 1 bytes left free above.
    EXPECT_EQ(page.Bytes(before, page->page + page->size),
              std::vector<uint8_t>(Emitter::kMaxInstructionBytes - 1, 0));
    // One instruction earlier there is room.
    e.cur = before - 1;
    // The cursor now stands one byte before the refused position, so kMaxInstructionBytes are free
    // and the same instruction goes through.
    Reg(e, RAX, 64).MovImm(1);
    // A 64-bit immediate move takes 10 bytes: a REX prefix, the opcode and 8 bytes of immediate.
    // Starting at before - 1, it ends at before + 9.
    EXPECT_EQ(e.cur, before + 9);
}

// System V argument registers, counted per class.
TEST(JITEncoderTest, ArgumentRegisters)
{
    TestPage page;
    Emitter e(*page, 32);
    // The order is fixed by the calling convention and does not follow the register numbers, so it
    // has to be listed. Called functions look for their arguments in exactly these registers.
    const uint8_t kIntegers[] = {RDI, RSI, RDX, RCX, R8, R9};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(e.IntArg(i).code, kIntegers[i]);
        EXPECT_TRUE(Emitter::IsArgInRegister(i, false));
    }
    // Indices count from zero, so 6 is the seventh integer argument and the first to travel on the
    // stack. IntArg throws for it, so callers ask here first or use IntArgOr.
    EXPECT_FALSE(Emitter::IsArgInRegister(6, false));
    // Beyond the sixth argument IntArgOr hands back the register it was given instead of throwing,
    // which lets a caller prepare a stack argument in a scratch register with the same code.
    EXPECT_EQ(e.IntArgOr(6, Reg(e, R10)).code, R10);
    for (int i = 0; i < 8; ++i)
    {
        // Floating-point arguments use consecutive registers and have an index of their own: the
        // first one goes in XMM0 however many integer arguments come before it.
        EXPECT_EQ(e.FloatArg(i).code, XMM0 + i);
        EXPECT_TRUE(Emitter::IsArgInRegister(i, true));
    }
    // Eight registers serve this class against six for integers, so the same index can be in a
    // register for one and on the stack for the other: 6 and 7 are such indices.
    EXPECT_FALSE(Emitter::IsArgInRegister(8, true));
    // RAX and XMM0 carry the results. XMM0 is also the first floating-point argument register, so
    // a call that returns a float or double overwrites that argument.
    EXPECT_EQ(e.IntReturn().code, RAX);
    EXPECT_EQ(e.FloatReturn().code, XMM0);
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
