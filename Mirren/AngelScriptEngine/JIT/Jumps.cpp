// Control transfer of the encoder: jumps to known targets, forward jumps patched later, loops,
// calls, call-stack alignment, and the continuation of a function's code on a new page with
// trampolines for the forward jumps left open in the old one.
#include "Mirren/AngelScriptEngine/JIT/Assembler.h"

#include "Mirren/AngelScriptEngine/JIT/JITCodePage.h"

#include <cstring>

namespace Mirren::AngelScriptEngine::JIT::assembler
{
namespace
{

constexpr uint8_t kShortOpcode[17] = {0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78,
                                      0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0xEB};
constexpr uint8_t kNearOpcode[17] = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88,
                                     0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0xE9};
constexpr uint32_t kTrampolineBytes = 13;
// mov r11, imm64 (10 bytes) and jmp r11 (3 bytes): the far form of a jump.
constexpr uint8_t kFarJumpBytes = 13;

bool FitsInt32(int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

int64_t Distance(const uint8_t* to, const uint8_t* from)
{
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(to) -
                                reinterpret_cast<uintptr_t>(from));
}

void CheckType(JumpType type)
{
    if (type > Jump)
        throw EmitError{nullptr};
}

} // namespace

void Emitter::JumpTo(JumpType type, const uint8_t* target)
{
    CheckType(type);
    Begin(type == Jump ? kFarJumpBytes : kFarJumpBytes + 2);
    const int64_t d = Distance(target, cur);
    if (d >= -126 && d <= 129)
    {
        Put8(kShortOpcode[type]);
        Put8(static_cast<uint8_t>(d - 2));
        return;
    }
    const int64_t nearDisplacement = type == Jump ? d - 5 : d - 6;
    if (FitsInt32(nearDisplacement))
    {
        if (type != Jump)
            Put8(0x0F);
        Put8(kNearOpcode[type]);
        Put32(static_cast<uint32_t>(nearDisplacement));
        return;
    }
    // Beyond 2 GB: a condition skips the register jump when it does not hold (the inverted
    // condition is the type with its lowest bit flipped).
    if (type != Jump)
    {
        Put8(kShortOpcode[type ^ 1]);
        Put8(kFarJumpBytes);
    }
    MovR11(reinterpret_cast<uint64_t>(target));
    Put8(0x49);
    Put8(0xFF);
    Put8(0xE3);
}

uint8_t* Emitter::PrepJumpShort(JumpType type)
{
    CheckType(type);
    Begin();
    Put8(kShortOpcode[type]);
    uint8_t* const field = cur;
    Put8(0);
    return field;
}

void Emitter::EndJumpShort(uint8_t* field)
{
    const int64_t d = Distance(cur, field) - 1;
    if (d < -128 || d > 127)
        throw EmitError{"Short jump too long."};
    *WritableAt(field) = static_cast<uint8_t>(d);
}

uint8_t* Emitter::PrepJumpLong(JumpType type)
{
    CheckType(type);
    Begin();
    if (type != Jump)
        Put8(0x0F);
    Put8(kNearOpcode[type]);
    uint8_t* const field = cur;
    Put32(0);
    farJumpReserve += kTrampolineReserveBytes;
    return field;
}

void Emitter::EndJumpLong(uint8_t* field)
{
    const bool isInBlock = start <= field && field < cur;
    const int64_t d = Distance(cur, field) - 4;
    if (FitsInt32(d))
    {
        const int32_t displacement = static_cast<int32_t>(d);
        std::memcpy(WritableAt(field), &displacement, sizeof displacement);
    }
    else if (isInBlock)
        throw EmitError{"Inside-page long jump too long."};
    else
        WriteTrampoline(field);
    if (isInBlock)
        farJumpReserve -= kTrampolineReserveBytes;
}

void Emitter::WriteTrampoline(uint8_t* field)
{
    // The trampoline goes into the far-jump area of the page that holds the jump: room for it
    // was reserved there when that page was left, and it stays reserved however many page
    // changes follow, and the trampoline is always within reach of the jump.
    FarJumpArea* area = nullptr;
    for (FarJumpArea& candidate : areas)
    {
        if (candidate.page->Contains(field))
            area = &candidate;
    }
    if (area == nullptr || area->end - area->next < kTrampolineBytes)
        throw EmitError{"Multi-page drifting! Can't recover from this."};
    const int64_t d = Distance(area->next, field) - 4;
    if (!FitsInt32(d))
        throw EmitError{"Multi-page drifting! Can't recover from this."};
    uint8_t trampoline[kTrampolineBytes] = {0x49, 0xBB};
    const uint64_t target = reinterpret_cast<uint64_t>(cur);
    std::memcpy(trampoline + 2, &target, sizeof target);
    trampoline[10] = 0x49;
    trampoline[11] = 0xFF;
    trampoline[12] = 0xE3;
    std::memcpy(WritableAt(area->next), trampoline, sizeof trampoline);
    const int32_t displacement = static_cast<int32_t>(d);
    std::memcpy(WritableAt(field), &displacement, sizeof displacement);
    area->next += kTrampolineBytes;
    farJumpArea = area->next;
}

uint8_t* Emitter::Loop(JumpType type, const uint8_t* target)
{
    const int64_t d = Distance(target, cur);
    if (d < -126 || d > 129)
        throw EmitError{"Loop offset too far."};
    uint8_t opcode = 0;
    if (type == Zero)
        opcode = 0xE1;
    else if (type == NotZero)
        opcode = 0xE0;
    else if (type == Jump)
        opcode = 0xE2;
    else
        throw EmitError{"Unsupported loop type."};
    Begin();
    Put8(opcode);
    uint8_t* const displacement = cur;
    Put8(static_cast<uint8_t>(d - 2));
    return displacement;
}

void Emitter::ContinueOnPage(JITCodePage& oldPage, JITCodePage& newPage)
{
    if (!newPage.IsUsable() || newPage.used > newPage.size)
        throw EmitError{"Page exceeded: no new page to continue on"};
    // The continuation jump and the trampoline room must both fit in the old page.
    if (end - cur < static_cast<std::ptrdiff_t>(kFarJumpBytes + farJumpReserve))
        throw EmitError{"Page exceeded: no room for the far-jump area"};
    uint8_t* const next = newPage.page + newPage.used;
    JumpTo(Jump, next);
    farJumpArea = cur;
    cur += farJumpReserve;
    areas.push_back({&oldPage, farJumpArea, cur});
    const uint32_t taken = static_cast<uint32_t>(cur - oldPage.page);
    if (taken > oldPage.used && taken <= oldPage.size)
        oldPage.used = taken;
    pages.push_back(&newPage);
    cur = next;
    start = next;
    end = newPage.page + newPage.size;
    farJumpReserve = 0;
}

void Emitter::Call(const void* target)
{
    Begin();
    const uint8_t* const to = static_cast<const uint8_t*>(target);
    const int64_t d = Distance(to, cur) - 5;
    if (FitsInt32(d))
    {
        Put8(0xE8);
        Put32(static_cast<uint32_t>(d));
        return;
    }
    const uint64_t address = reinterpret_cast<uint64_t>(target);
    if (address <= UINT32_MAX)
    {
        Put8(0x41);
        Put8(0xBB);
        Put32(static_cast<uint32_t>(address));
    }
    else
        MovR11(address);
    Put8(0x49);
    Put8(0xFF);
    Put8(0xD3);
}

void Emitter::CallReg(Reg r)
{
    TransferThroughRegister(r, 2);
}

void Emitter::JumpReg(Reg r)
{
    TransferThroughRegister(r, 4);
}

void Emitter::TransferThroughRegister(Reg r, uint8_t extension)
{
    if (r.IsXmm())
        throw EmitError{nullptr};
    Begin();
    if (r.code & 8)
        Put8(0x41);
    Put8(0xFF);
    PutModRmReg(extension, r.code);
}

void Emitter::AlignCallStack(int32_t bytes)
{
    const int32_t r = (stackOffset + bytes) % 16;
    if (r != 0)
        Reg(*this, RSP, 64).SubImm(16 - r);
}

void Emitter::ReleaseCallStack(int32_t bytes)
{
    const int32_t r = (stackOffset + bytes) % 16;
    if (r != 0)
        bytes += 16 - r;
    if (bytes != 0)
        Reg(*this, RSP, 64).AddImm(bytes);
}

} // namespace Mirren::AngelScriptEngine::JIT::assembler
