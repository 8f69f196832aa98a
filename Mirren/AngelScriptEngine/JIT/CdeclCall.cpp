// Described calls: the arguments of a call into a runtime helper or an engine routine, given as
// registers, memory operands and constants, placed as System V x86-64 wants them (integer and
// float registers counted apart, the rest on the machine stack, last pushed first). Register
// arguments are placed in one parallel move, so a source that sits in another argument's
// register is read before that register is written; a cycle goes through a scratch register.
#include "Mirren/AngelScriptEngine/JIT/Assembler.h"

#include <cstddef>
#include <vector>

namespace Mirren::AngelScriptEngine::JIT::assembler
{
namespace
{

// Caller-saved registers tried as scratch, the ones no argument can use first.
constexpr uint8_t kGeneralScratch[] = {R11, R10, RAX, R9, R8, RCX, RDX, RSI, RDI};
constexpr uint8_t kFloatScratch[] = {XMM15, XMM14, XMM13, XMM12, XMM11, XMM10, XMM9, XMM8};

// One argument with its place: a register (dest) or a stack slot (dest 0xFF).
struct Placement
{
    char letter;
    bool isFloat;
    uint8_t dest;
    CallArgument argument;
};

constexpr uint8_t kOnStack = 0xFF;

bool Reads(const Placement& p, uint8_t code)
{
    if (p.letter == 'r')
        return p.argument.reg.code == code;
    if (p.letter == 'm')
    {
        const Mem& m = p.argument.memory;
        return m.absolute == 0 && (m.base == code || (m.scale != 0 && m.index == code));
    }
    return false;
}

void Substitute(Placement& p, uint8_t from, uint8_t to)
{
    if (p.letter == 'r' && p.argument.reg.code == from)
        p.argument.reg.code = to;
    if (p.letter == 'm' && p.argument.memory.absolute == 0)
    {
        Mem& m = p.argument.memory;
        if (m.base == from)
            m.base = to;
        if (m.scale != 0 && m.index == from)
            m.index = to;
    }
}

bool IsRspBased(const Mem& m)
{
    return m.absolute == 0 && m.base == RSP;
}

int32_t Padding(const Emitter& e, int32_t area)
{
    const int32_t r = (e.stackOffset + area) % 16;
    return r != 0 ? 16 - r : 0;
}

// The first candidate that no argument reads and, when avoidWritten, that no register argument
// writes.
template <std::size_t N>
uint8_t PickScratch(const uint8_t (&candidates)[N], const std::vector<Placement>& all,
                    bool avoidWritten)
{
    for (const uint8_t candidate : candidates)
    {
        bool free = true;
        for (const Placement& p : all)
            if (Reads(p, candidate) || (avoidWritten && p.dest == candidate))
                free = false;
        if (free)
            return candidate;
    }
    throw EmitError{"No scratch register for cdecl call wrapper."};
}

int32_t GeneralWidth(Emitter& e, const Reg& r)
{
    const int32_t width = e.WidthOf(r);
    return width < 32 ? 32 : width;
}

void PushConstant(Emitter& e, uint64_t value, bool wide, uint8_t scratch)
{
    const auto asInt = static_cast<int64_t>(value);
    if (!wide || (asInt >= INT32_MIN && asInt <= INT32_MAX))
    {
        const auto low = static_cast<int32_t>(value);
        e.Begin();
        if (low >= 0 && low <= 127)
        {
            e.Put8(0x6A);
            e.Put8(static_cast<uint8_t>(low));
            return;
        }
        e.Put8(0x68);
        e.Put32(static_cast<uint32_t>(low));
        return;
    }
    Reg(e, scratch, 64).MovImm(value);
    e.Push(Reg(e, scratch, 64));
}

// Not RT: one stack argument; pushed counts the bytes RSP has moved since the builder began.
void PushArgument(Emitter& e, const Placement& p, int32_t pushed, uint8_t scratch)
{
    switch (p.letter)
    {
    case 'r':
        if (p.argument.reg.IsXmm())
        {
            Reg(e, RSP, 64).SubImm(8);
            Mem slot(e, RSP, 0);
            slot.width = e.WidthOf(p.argument.reg) == 32 ? 32 : 64;
            slot.Store(p.argument.reg);
            return;
        }
        e.Push(Reg(e, p.argument.reg.code, 64));
        return;
    case 'm':
    {
        Mem m = p.argument.memory;
        if (IsRspBased(m))
            m.displacement += pushed;
        if (m.width == 64)
        {
            e.PushMem(m);
            return;
        }
        m.isFloat = false;
        Reg(e, scratch, m.width < 32 ? 32 : m.width).Load(m);
        e.Push(Reg(e, scratch, 64));
        return;
    }
    default:
        PushConstant(e, p.argument.constant, p.letter == 'p', scratch);
    }
}

// Not RT: one register argument, all its sources still intact; pushed as for PushArgument.
void PlaceArgument(Emitter& e, const Placement& p, int32_t pushed)
{
    switch (p.letter)
    {
    case 'r':
        if (p.argument.reg.IsXmm())
            Reg(e, p.dest, 64).Copy(Reg(e, p.argument.reg.code, 64));
        else
        {
            const int32_t width = GeneralWidth(e, p.argument.reg);
            Reg(e, p.dest, width).Copy(Reg(e, p.argument.reg.code, width));
        }
        return;
    case 'm':
    {
        Mem m = p.argument.memory;
        if (IsRspBased(m))
            m.displacement += pushed;
        Reg(e, p.dest, p.isFloat ? 0 : m.width).Load(m);
        return;
    }
    case 'p':
        Reg(e, p.dest, 64).MovImm(p.argument.constant);
        return;
    default:
        Reg(e, p.dest, 32).MovImm(static_cast<uint32_t>(p.argument.constant));
    }
}

// Not RT: places the register arguments so that no register is written while a pending argument
// still reads it; when every pending argument's register is read by another (a cycle), one of
// them is first copied to a scratch register and its readers read that instead.
void ParallelMove(Emitter& e, std::vector<Placement> pending, int32_t pushed)
{
    const std::vector<Placement> all = pending;
    while (!pending.empty())
    {
        std::size_t ready = pending.size();
        for (std::size_t i = 0; i < pending.size() && ready == pending.size(); ++i)
        {
            bool blocked = false;
            for (std::size_t j = 0; j < pending.size(); ++j)
                if (j != i && Reads(pending[j], pending[i].dest))
                    blocked = true;
            if (!blocked)
                ready = i;
        }
        if (ready != pending.size())
        {
            PlaceArgument(e, pending[ready], pushed);
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(ready));
            continue;
        }
        const uint8_t held = pending.front().dest;
        const bool isXmm = held >= XMM0;
        std::vector<Placement> readers = all;
        readers.insert(readers.end(), pending.begin(), pending.end());
        const uint8_t scratch = isXmm ? PickScratch(kFloatScratch, readers, true)
                                      : PickScratch(kGeneralScratch, readers, true);
        Reg(e, scratch, 64).Copy(Reg(e, held, 64));
        for (Placement& p : pending)
            Substitute(p, held, scratch);
    }
}

} // namespace

int32_t Emitter::PrepareCdeclCall(const char* format, std::initializer_list<CallArgument> arguments)
{
    return PrepareCdeclCall(format, arguments.begin(), arguments.size());
}

int32_t Emitter::PrepareCdeclCall(const char* format, const CallArgument* arguments,
                                  std::size_t argumentCount)
{
    std::vector<Placement> onStack;
    std::vector<Placement> inRegisters;
    int intCount = 0;
    int floatCount = 0;
    const CallArgument* argument = arguments;
    for (const char* letter = format; *letter; ++letter, ++argument)
    {
        if (argument == arguments + argumentCount)
            throw EmitError{nullptr};
        bool isFloat = false;
        switch (*letter)
        {
        case 'r':
            if (argument->reg.code == RSP)
                throw EmitError{"Cannot use this register for cdecl call wrapper."};
            isFloat = argument->reg.IsXmm();
            break;
        case 'm':
            isFloat = argument->memory.isFloat;
            break;
        case 'p':
        case 'c':
            break;
        default:
            throw EmitError{nullptr};
        }
        int& count = isFloat ? floatCount : intCount;
        Placement p{*letter, isFloat, kOnStack, *argument};
        if (IsArgInRegister(count, isFloat))
        {
            p.dest = isFloat ? FloatArg(count).code : IntArg(count).code;
            inRegisters.push_back(p);
        }
        else
            onStack.push_back(p);
        ++count;
    }
    if (argument != arguments + argumentCount)
        throw EmitError{nullptr};

    const auto area = static_cast<int32_t>(8 * onStack.size());
    int32_t pushed = Padding(*this, area);
    if (pushed != 0)
        Reg(*this, RSP, 64).SubImm(pushed);
    if (!onStack.empty())
    {
        std::vector<Placement> all = onStack;
        all.insert(all.end(), inRegisters.begin(), inRegisters.end());
        const uint8_t scratch = PickScratch(kGeneralScratch, all, false);
        for (auto p = onStack.rbegin(); p != onStack.rend(); ++p, pushed += 8)
            PushArgument(*this, *p, pushed, scratch);
    }
    ParallelMove(*this, inRegisters, pushed);
    return area;
}

void Emitter::CallCdecl(const void* target, const char* format,
                        std::initializer_list<CallArgument> arguments)
{
    const int32_t area = PrepareCdeclCall(format, arguments);
    Call(target);
    const int32_t release = area + Padding(*this, area);
    if (release != 0)
        Reg(*this, RSP, 64).AddImm(release);
}

} // namespace Mirren::AngelScriptEngine::JIT::assembler
